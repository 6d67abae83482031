// Loaded into the game's program before SDL (LD_PRELOAD) by the test that
// plays a whole game: SDL_GetTicks runs QUORVEL_CLOCK_FACTOR times faster
// than the real clock from its first call. The game then lives through
// its computer delays, dice throws and animations in a fraction of their
// time, with every frame still drawn and every step still taken.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

namespace {

using TicksFunction = uint32_t (*)();

TicksFunction realTicks() {
  static TicksFunction real = reinterpret_cast<TicksFunction>(dlsym(RTLD_NEXT, "SDL_GetTicks"));
  return real;
}

uint32_t clockFactor() {
  static uint32_t factor = [] {
    const char *text = std::getenv("QUORVEL_CLOCK_FACTOR");
    long value = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
    return static_cast<uint32_t>(value >= 1 && value <= 100 ? value : 1);
  }();
  return factor;
}

}  // namespace

extern "C" uint32_t SDL_GetTicks() {
  TicksFunction real = realTicks();
  if (real == nullptr)
    return 0;
  static uint32_t start = real();
  return start + (real() - start) * clockFactor();
}
