// A display of one mode, for the tests: SDL_ListModes offers only the one
// full-screen mode of QUORVEL_DISPLAY_MODE ("<width>x<height>"), as a
// display of that size would; without the variable SDL's own list stands.
// Loaded into the game's program before SDL (LD_PRELOAD), or linked into a
// test program that starts the game itself.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

using ListModesFunction = SDL_Rect **(*)(SDL_PixelFormat *, Uint32);

SDL_Rect mode;
SDL_Rect *modes[2] = {&mode, nullptr};

// Read at each call: a test may change it between two starts of the game.
bool modeGiven() {
  const char *text = std::getenv("QUORVEL_DISPLAY_MODE");
  int w = 0, h = 0;
  if (text == nullptr || std::sscanf(text, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 ||
      h > 16384)
    return false;
  mode.w = static_cast<Uint16>(w);
  mode.h = static_cast<Uint16>(h);
  return true;
}

}  // namespace

extern "C" SDL_Rect **SDL_ListModes(SDL_PixelFormat *format, Uint32 flags) {
  if (modeGiven())
    return modes;
  static ListModesFunction real = reinterpret_cast<ListModesFunction>(dlsym(RTLD_NEXT, "SDL_ListModes"));
  return real != nullptr ? real(format, flags) : nullptr;
}
