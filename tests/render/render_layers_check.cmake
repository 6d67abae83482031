# The renderer's layering, checked on the sources (run with
# -DSOURCE_DIR=<repository>):
# - game, scene and intro see the renderer only through its public face:
#   they include nothing from render/core, render/gfx or render/effect,
#   neither themselves nor through the headers they include, and name none
#   of the core's types or records;
# - no header of src/render outside core/ includes the core's header, so the
#   wide record does not reach them through a public header either;
# - the core includes nothing from the layers above it (mesh, texture, text,
#   model) and calls none of them by name;
# - texture/ defines no method of the renderer.
cmake_minimum_required(VERSION 3.16)

set(failures "")

# Appends "file: line" for every line of the files that matches the pattern.
function(forbid pattern what)
  foreach(path IN LISTS ARGN)
    file(STRINGS "${path}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      # A ';' in the source splits its line in two items; the part after
      # it is empty or already shown.
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${path}")
      list(APPEND failures "${shown}: ${what}: ${line}")
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE users
  "${SOURCE_DIR}/src/game/*.cpp" "${SOURCE_DIR}/src/game/*.h"
  "${SOURCE_DIR}/src/scene/*.cpp" "${SOURCE_DIR}/src/scene/*.h"
  "${SOURCE_DIR}/src/intro/*.cpp" "${SOURCE_DIR}/src/intro/*.h")
forbid("#include \"render/(core|gfx|effect)/" "includes below the renderer's face" ${users})

# The headers of the tree the users include, followed to their own
# includes: a header below the renderer's face reached that way is named
# with the chain that reaches it. via_<header> holds the file that first
# brought a header in.
include(${SOURCE_DIR}/cmake/include_walk.cmake)
set(below "^${SOURCE_DIR}/src/render/(core|gfx|effect)/")
quorvel_walk_includes(edges ROOTS ${users} DIRS "${SOURCE_DIR}/src" STOP_PATHS "${below}")
foreach(edge IN LISTS edges)
  quorvel_include_edge("${edge}")
  if(edge_found STREQUAL "")
    continue()
  endif()
  string(MD5 key "${edge_found}")
  if(NOT DEFINED via_${key})
    set(via_${key} "${edge_file}")
  endif()
  if(NOT edge_found MATCHES "${below}" OR edge_file IN_LIST users)
    continue()
  endif()
  # The chain back to a file of game, scene or intro.
  file(RELATIVE_PATH chain "${SOURCE_DIR}/src" "${edge_found}")
  set(step "${edge_file}")
  while(NOT step IN_LIST users)
    file(RELATIVE_PATH stepShown "${SOURCE_DIR}/src" "${step}")
    set(chain "${stepShown} -> ${chain}")
    string(MD5 stepKey "${step}")
    set(step "${via_${stepKey}}")
  endwhile()
  file(RELATIVE_PATH userShown "${SOURCE_DIR}" "${step}")
  list(APPEND failures "${userShown}: reaches below the renderer's face: ${chain}")
endforeach()
forbid("(RenderCore|coreOf|globalRenderer|globalDevice)" "names the renderer's insides" ${users})

file(GLOB_RECURSE renderHeaders "${SOURCE_DIR}/src/render/*.h")
list(FILTER renderHeaders EXCLUDE REGEX "/src/render/core/")
forbid("#include \"render/core/render_core.h\"" "public header includes the core" ${renderHeaders})

file(GLOB core "${SOURCE_DIR}/src/render/core/*")
forbid("#include \"render/(mesh|texture|text|model)/" "core includes a layer above it" ${core})
forbid("#include \"render/renderer.cpp\"" "core includes the assembly" ${core})
forbid("(MeshRegistry|TextureManager::|TextAtlas|SceneModel)" "core calls a layer above it" ${core})

file(GLOB texture "${SOURCE_DIR}/src/render/texture/*.cpp")
forbid("^[A-Za-z][^/(]*[ *&](Renderer|RenderCore)::" "texture/ defines a renderer method" ${texture})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "render layering broken:\n  ${text}")
endif()
list(LENGTH users count)
message(STATUS "render layering holds (${count} sources of game, scene and intro)")
