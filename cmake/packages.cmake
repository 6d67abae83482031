# The system libraries the game is built on, found once for the whole
# build, each as one imported target that every folder links by name:
#   PkgConfig::SDL, PkgConfig::SDL_IMAGE, PkgConfig::SDL_MIXER,
#   PkgConfig::SDL_TTF   SDL 1.2 and its image, mixer and font libraries
#   PkgConfig::LUA       the Lua 5.4 core
#   lib3ds::lib3ds       lib3ds 1.3 (it has no pkg-config file)
#   OpenGL::GL           the system's OpenGL
# A target carries its include folders and compile flags with it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET GLOBAL sdl)
pkg_check_modules(SDL_IMAGE REQUIRED IMPORTED_TARGET GLOBAL SDL_image)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET GLOBAL SDL_mixer)
pkg_check_modules(SDL_TTF REQUIRED IMPORTED_TARGET GLOBAL SDL_ttf)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET GLOBAL lua5.4)

find_path(QUORVEL_LIB3DS_INCLUDE lib3ds/file.h REQUIRED)
find_library(QUORVEL_LIB3DS NAMES 3ds REQUIRED)
add_library(lib3ds::lib3ds UNKNOWN IMPORTED GLOBAL)
set_target_properties(lib3ds::lib3ds PROPERTIES
  IMPORTED_LOCATION ${QUORVEL_LIB3DS}
  INTERFACE_INCLUDE_DIRECTORIES ${QUORVEL_LIB3DS_INCLUDE})

find_package(OpenGL REQUIRED)
