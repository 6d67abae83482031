# Checks that a library stays on its side of a seam: what it links and
# what it includes.

# The targets and files target links, directly or through the targets it
# links, appended to the list named out.
function(quorvel_link_closure target out)
  set(seen ${${out}})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # A private dependency of a static library is listed as
    # $<LINK_ONLY:name>; a link made from another folder is bracketed by
    # ::@(directory) markers.
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "^::@" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links "${item}" ${property})
      if(links)
        list(APPEND queue ${links})
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# quorvel_isolation_test(name TARGETS t... FORBIDDEN_LINKS regex
#                        FORBIDDEN_INCLUDES regex): a CTest test that fails
# when one of the targets links, directly or not, a target or library whose
# name matches FORBIDDEN_LINKS, or when one of their sources, or a header
# of the source tree they include, names a header matching
# FORBIDDEN_INCLUDES. The links are read once every folder is configured,
# so a link added after this call is seen too.
function(quorvel_isolation_test name)
  cmake_parse_arguments(ARG "" "FORBIDDEN_LINKS;FORBIDDEN_INCLUDES" "TARGETS" ${ARGN})
  if(QUORVEL_FUZZ)
    return()
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_BINARY_DIR}/${name}.cmake
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_isolation.cmake)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
      quorvel_write_isolation_check [[${CMAKE_CURRENT_BINARY_DIR}/${name}.cmake]]
      [[${ARG_FORBIDDEN_LINKS}]] [[${ARG_FORBIDDEN_INCLUDES}]] ${ARG_TARGETS})")
endfunction()

# Writes what check_isolation.cmake reads: the targets' link closure, their
# sources, the folders quoted includes are looked up in, and the patterns.
function(quorvel_write_isolation_check file forbidden_links forbidden_includes)
  set(links)
  set(sources)
  foreach(target IN LISTS ARGN)
    quorvel_link_closure(${target} links)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(target_sources ${target} SOURCES)
    foreach(source IN LISTS target_sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      list(APPEND sources "${source}")
    endforeach()
  endforeach()
  file(WRITE ${file}
    "set(TARGETS [[${ARGN}]])\n"
    "set(LINKS [[${links}]])\n"
    "set(SOURCES [[${sources}]])\n"
    "set(INCLUDE_DIRS [[${PROJECT_SOURCE_DIR}/src;${PROJECT_SOURCE_DIR}/tests]])\n"
    "set(FORBIDDEN_LINKS [[${forbidden_links}]])\n"
    "set(FORBIDDEN_INCLUDES [[${forbidden_includes}]])\n")
endfunction()
