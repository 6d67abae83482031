# Cost of the render-state switch and of a full 2D batch, through the
# OpenGL backend and through the recording backend.
quorvel_bench(render_core_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_bench.cpp
  DEPENDS quorvel_render)
