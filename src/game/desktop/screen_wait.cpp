#include "game/desktop/screen_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "game/desktop/signals.h"

namespace {

const int TRY_EVERY_MS = 100;

// The grab of our own full-screen window would read as another program's.
void releaseOwnGrab() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetVideoSurface() == nullptr || SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
    return;
  info.info.x11.lock_func();
  XUngrabPointer(info.info.x11.display, CurrentTime);
  XSync(info.info.x11.display, False);
  info.info.x11.unlock_func();
}

// A close request queued, or a quit signal the loop has not yet read.
bool quitQueued() {
  SDL_Event event;
  return quitSignalled() || SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

// Takes and at once gives back the pointer grab on the root window.
bool pointerFree(xcb_connection_t *connection, xcb_window_t root) {
  xcb_grab_pointer_cookie_t cookie =
      xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME);
  xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(connection, cookie, nullptr);
  const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(reply);
  if (granted) {
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
  }
  return granted;
}

xcb_window_t rootOf(xcb_connection_t *connection, int screenNumber) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
    xcb_screen_next(&it);
  return it.rem > 0 ? it.data->root : XCB_NONE;
}

}  // namespace

ScreenWait waitForScreen(int waitMs) {
  releaseOwnGrab();
  int screenNumber = 0;
  xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
  // Without a connection SDL finds the same problem and names it.
  xcb_window_t root = xcb_connection_has_error(connection) ? XCB_NONE : rootOf(connection, screenNumber);
  ScreenWait result = SCREEN_FREE;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (root != XCB_NONE) {
    if (quitQueued()) {
      result = SCREEN_QUIT;
      break;
    }
    if (pointerFree(connection, root))
      break;
    if (std::chrono::steady_clock::now() >= until) {
      result = SCREEN_HELD;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(TRY_EVERY_MS));
  }
  xcb_disconnect(connection);
  return result;
}
