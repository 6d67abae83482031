#include "game/desktop/window_watch.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

#include "game/desktop/x_errors.h"

WindowWatch::~WindowWatch() { stop(); }

void WindowWatch::stop() {
  stopPassingOver();
  windows.clear();
  gonePast.clear();
}

bool WindowWatch::followed(unsigned long id) const {
  return std::find(windows.begin(), windows.end(), id) != windows.end();
}

// The windows of this mode and those another program destroyed earlier,
// which SDL may still name until its end.
void WindowWatch::passOverTheirErrors(const GameWindows &sdl, Display *side) {
  std::vector<unsigned long> named = windows;
  named.insert(named.end(), gonePast.begin(), gonePast.end());
  passOverErrorsOn({sdl.display, sdl.graphics}, side, named);
}

// The drawn window, its full-screen parent and the one the window manager
// knows (with the caption): the game is gone with any of them.
void WindowWatch::follow() {
  windows.clear();
  const GameWindows sdl = gameWindows();
  Display *side = sdl.display != nullptr ? display.connect() : nullptr;
  if (side == nullptr)
    return;
  for (unsigned long id : {sdl.drawn, sdl.fullScreen, sdl.managed})
    if (id != 0 && !followed(id))
      windows.push_back(id);
  passOverTheirErrors(sdl, side);
  // A window already gone refuses the event mask: its error comes back
  // with the round trip.
  const int refusedBefore = refusedOnSide();
  for (unsigned long id : windows)
    XSelectInput(side, id, StructureNotifyMask);
  XSync(side, False);
  if (refusedOnSide() != refusedBefore)
    destroyed = true;
}

// The windows of an earlier mode that SDL destroyed itself are no longer
// followed: their events are passed over. A broken connection does not
// come back from here: the IO-error handler ends the game.
bool WindowWatch::gone() {
  Display *side = display.connection();
  if (side == nullptr || windows.empty())
    return destroyed;
  while (XPending(side) > 0) {
    XEvent event;
    XNextEvent(side, &event);
    if (event.type == DestroyNotify && followed(event.xdestroywindow.window)) {
      destroyed = true;
      gonePast.push_back(event.xdestroywindow.window);
    }
  }
  return destroyed;
}

// SDL's end takes its full-screen window down and waits for the unmap
// event, which a destroyed window never sends: it would wait for ever.
// Each window that is gone is given that event in SDL's queue.
void WindowWatch::endSdlWaits() {
  gone();
  const GameWindows sdl = gameWindows();
  if (gonePast.empty() || sdl.display == nullptr)
    return;
  sdl.lock();
  for (unsigned long id : gonePast) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xunmap.type = UnmapNotify;
    event.xunmap.display = sdl.display;
    event.xunmap.event = id;
    event.xunmap.window = id;
    XPutBackEvent(sdl.display, &event);
  }
  sdl.unlock();
}
