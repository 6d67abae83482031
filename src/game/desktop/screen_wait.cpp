#include "game/desktop/screen_wait.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "game/desktop/game_display.h"
#include "game/desktop/signals.h"

namespace {

const int TRY_EVERY_MS = 100;

// The grab of our own full-screen window would read as another program's.
void releaseOwnGrab() {
  const GameWindows sdl = gameWindows();
  if (SDL_GetVideoSurface() == nullptr || sdl.display == nullptr)
    return;
  sdl.lock();
  XUngrabPointer(sdl.display, CurrentTime);
  XSync(sdl.display, False);
  sdl.unlock();
}

// A close request queued, or a quit signal the loop has not yet read.
bool quitQueued() {
  SDL_Event event;
  return quitSignalled() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

// Takes and at once gives back the pointer grab on the root window.
bool pointerFree(Display *side) {
  if (XGrabPointer(side, DefaultRootWindow(side), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                   CurrentTime) != GrabSuccess)
    return false;
  XUngrabPointer(side, CurrentTime);
  XFlush(side);
  return true;
}

}  // namespace

ScreenWait waitForScreen(GameDisplay &display, int waitMs) {
  releaseOwnGrab();
  // Without a connection SDL finds the same problem and names it.
  Display *side = display.connect();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (side != nullptr) {
    if (quitQueued())
      return SCREEN_QUIT;
    if (pointerFree(side))
      return SCREEN_FREE;
    if (std::chrono::steady_clock::now() >= until)
      return SCREEN_HELD;
    std::this_thread::sleep_for(std::chrono::milliseconds(TRY_EVERY_MS));
  }
  return SCREEN_FREE;
}
