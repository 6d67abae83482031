# The renderer core against the recording backend, and the OpenGL backend's
# conventions probed with glReadPixels under an X server.
quorvel_test(render_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/renderer_options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_states_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_transforms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gfx_layer_test.cpp
  DEPENDS quorvel_render)
quorvel_test(render_gl_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/gl_conventions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_video_mode_test.cpp
  DEPENDS quorvel_render
  DISPLAY)
