# The device side of the engine: the OpenGL backend of the graphics layer
# opens its window through SDL 1.2 and draws through the system's OpenGL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVEL_SDL REQUIRED IMPORTED_TARGET sdl)
find_package(OpenGL REQUIRED)
target_link_libraries(quorvel_render PUBLIC PkgConfig::QUORVEL_SDL OpenGL::GL)
