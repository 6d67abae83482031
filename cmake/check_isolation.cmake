# cmake -DCHECK=<file written by quorvel_isolation_test> -P check_isolation.cmake
# Fails naming every forbidden link and every include of a forbidden
# header, with the file that includes it.
cmake_minimum_required(VERSION 3.20)
include(${CHECK})

set(failures)
foreach(link IN LISTS LINKS)
  if(link MATCHES "${FORBIDDEN_LINKS}")
    list(APPEND failures "links ${link}")
  endif()
endforeach()

# Every source, then every header of the tree they include; a forbidden
# header is named and not followed.
include(${CMAKE_CURRENT_LIST_DIR}/include_walk.cmake)
quorvel_walk_includes(edges ROOTS ${SOURCES} DIRS ${INCLUDE_DIRS} STOP_NAMES "${FORBIDDEN_INCLUDES}")
foreach(edge IN LISTS edges)
  quorvel_include_edge("${edge}")
  if(edge_header MATCHES "${FORBIDDEN_INCLUDES}")
    list(APPEND failures "${edge_file} includes ${edge_header}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${TARGETS} cross the seam:\n  ${text}")
endif()
list(LENGTH edges_files file_count)
list(LENGTH LINKS link_count)
message(STATUS "${TARGETS}: ${file_count} files and ${link_count} links checked")
