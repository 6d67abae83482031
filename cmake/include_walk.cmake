# quorvel_walk_includes(out ROOTS files... DIRS folders...
#                       [STOP_NAMES regex] [STOP_PATHS regex]), for the
# checks run as scripts (cmake -P): every root, then every header of the
# tree they include, once each. A quoted name is looked up beside the
# including file, then in DIRS; one not found there, or written in angle
# brackets, is a system header and is not followed. Neither is a header
# whose written name matches STOP_NAMES or whose path matches STOP_PATHS.
# out receives one entry per include line, in the order of the walk:
# "<including file>|<quote or <>|<written name>|<path found, or empty>";
# out_files the files walked.
function(quorvel_walk_includes out)
  cmake_parse_arguments(WALK "" "STOP_NAMES;STOP_PATHS" "ROOTS;DIRS" ${ARGN})
  set(edges)
  set(queue ${WALK_ROOTS})
  set(seen)
  while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    get_filename_component(here "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      set(found "")
      if(quote STREQUAL "\"")
        foreach(dir IN ITEMS "${here}" ${WALK_DIRS})
          if(EXISTS "${dir}/${header}")
            get_filename_component(found "${dir}/${header}" REALPATH)
            break()
          endif()
        endforeach()
      endif()
      list(APPEND edges "${file}|${quote}|${header}|${found}")
      if(found STREQUAL "" OR (WALK_STOP_NAMES AND header MATCHES "${WALK_STOP_NAMES}")
         OR (WALK_STOP_PATHS AND found MATCHES "${WALK_STOP_PATHS}"))
        continue()
      endif()
      list(APPEND queue "${found}")
    endforeach()
  endwhile()
  set(${out} "${edges}" PARENT_SCOPE)
  set(${out}_files "${seen}" PARENT_SCOPE)
endfunction()

# The parts of one entry of quorvel_walk_includes.
macro(quorvel_include_edge edge)
  string(REPLACE "|" ";" _quorvel_parts "${edge}")
  list(GET _quorvel_parts 0 edge_file)
  list(GET _quorvel_parts 1 edge_quote)
  list(GET _quorvel_parts 2 edge_header)
  list(LENGTH _quorvel_parts _quorvel_count)
  set(edge_found "")
  if(_quorvel_count GREATER 3)
    list(GET _quorvel_parts 3 edge_found)
  endif()
endmacro()
