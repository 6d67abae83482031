#include "game/desktop/window_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Xlib has one error handler for the whole process. Requests on a window
// another program destroyed (the frame's picture put into it, the focus
// given to it) fail with BadWindow or BadDrawable, and Xlib's default
// handler, which SDL passes them on to, ends the process with status 1 and
// the settings unsaved. While the game follows its windows these errors
// are passed over: the window's end is read from its destroy event, and
// the game then ends as a close ends it. Set while a watch follows.
XErrorHandler handlerBefore = nullptr;
bool handlerSet = false;

int passOverGoneWindows(Display *display, XErrorEvent *error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable)
    return 0;
  return handlerBefore ? handlerBefore(display, error) : 0;
}

}  // namespace

WindowWatch::~WindowWatch() { stop(); }

void WindowWatch::stop() {
  // Put back only over our own: SDL may have put its own back at its end.
  if (handlerSet) {
    XErrorHandler current = XSetErrorHandler(handlerBefore);
    if (current != passOverGoneWindows)
      XSetErrorHandler(current);
  }
  handlerSet = false;
  handlerBefore = nullptr;
  if (connection)
    xcb_disconnect(connection);
  connection = nullptr;
  windows.clear();
  gonePast.clear();
}

// The drawn window, its full-screen parent and the one the window manager
// knows (with the caption): the game is gone with any of them.
void WindowWatch::follow() {
  windows.clear();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
    return;
  if (!connection) {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      connection = nullptr;
      return;
    }
  }
  if (!handlerSet) {
    handlerBefore = XSetErrorHandler(passOverGoneWindows);
    handlerSet = true;
  }
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  for (Window w : {info.info.x11.window, info.info.x11.fswindow, info.info.x11.wmwindow}) {
    const uint32_t id = static_cast<uint32_t>(w);
    if (id == 0 || std::find(windows.begin(), windows.end(), id) != windows.end())
      continue;
    windows.push_back(id);
    // A window already gone refuses the event mask.
    xcb_generic_error_t *error =
        xcb_request_check(connection, xcb_change_window_attributes_checked(connection, id, XCB_CW_EVENT_MASK, &mask));
    if (error)
      destroyed = true;
    std::free(error);
  }
}

// The windows of an earlier mode that SDL destroyed itself are no longer
// followed: their events are passed over.
bool WindowWatch::gone() {
  if (!connection)
    return destroyed;
  while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
    if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
      const uint32_t id = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
      if (std::find(windows.begin(), windows.end(), id) != windows.end()) {
        destroyed = true;
        gonePast.push_back(id);
      }
    }
    std::free(event);
  }
  // A broken connection to the server means the window is gone with it.
  return destroyed || xcb_connection_has_error(connection);
}

// SDL's end takes its full-screen window down and waits for the unmap
// event, which a destroyed window never sends: it would wait for ever.
// Each window that is gone is given that event in SDL's queue.
void WindowWatch::endSdlWaits() {
  gone();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (gonePast.empty() || SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
    return;
  info.info.x11.lock_func();
  for (uint32_t id : gonePast) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = info.info.x11.display;
    event.xunmap.event = id;
    event.xunmap.window = id;
    XPutBackEvent(info.info.x11.display, &event);
  }
  info.info.x11.unlock_func();
}
