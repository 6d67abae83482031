#include "game/desktop/x_errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Set by the program's main while its settings and streams exist.
std::function<void(const char *)> lostDisplayEnd;
XIOErrorHandler ioHandlerBefore = nullptr;
bool ioHandlerSet = false;

// Xlib allows no return: the process ends here. Nothing in this path asks
// the server anything, so a second broken connection cannot come back in.
int endOnLostDisplay(Display *display) {
  char line[256];
  std::snprintf(line, sizeof line, "The connection to the X server %s was lost: the game ends",
                DisplayString(display));
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
  if (lostDisplayEnd)
    lostDisplayEnd(line);
  _exit(1);
}

struct WindowErrorFilter {
  XErrorHandler before = nullptr;
  bool set = false;
  std::vector<Display *> game;
  Display *side = nullptr;
  std::vector<unsigned long> windows;
  int refused = 0;
};
WindowErrorFilter filter;

int passOverGoneWindows(Display *display, XErrorEvent *error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  const bool followed = std::find(filter.windows.begin(), filter.windows.end(), error->resourceid) !=
                        filter.windows.end();
  if (gone && followed && display == filter.side) {
    ++filter.refused;
    return 0;
  }
  if (gone && followed && std::find(filter.game.begin(), filter.game.end(), display) != filter.game.end())
    return 0;
  return filter.before ? filter.before(display, error) : 0;
}

}  // namespace

void onLostDisplay(std::function<void(const char *line)> end) { lostDisplayEnd = std::move(end); }

void catchLostDisplay() {
  if (ioHandlerSet)
    return;
  ioHandlerBefore = XSetIOErrorHandler(endOnLostDisplay);
  ioHandlerSet = true;
}

void releaseLostDisplay() {
  if (!ioHandlerSet)
    return;
  XIOErrorHandler current = XSetIOErrorHandler(ioHandlerBefore);
  if (current != endOnLostDisplay)
    XSetIOErrorHandler(current);
  ioHandlerSet = false;
  ioHandlerBefore = nullptr;
}

void passOverErrorsOn(const std::vector<Display *> &game, Display *side, const std::vector<unsigned long> &windows) {
  if (!filter.set) {
    filter.before = XSetErrorHandler(passOverGoneWindows);
    filter.set = true;
  }
  filter.game = game;
  filter.side = side;
  filter.windows = windows;
}

int refusedOnSide() { return filter.refused; }

void stopPassingOver() {
  // Put back only over our own: SDL may have put its own back at its end.
  if (filter.set) {
    XErrorHandler current = XSetErrorHandler(filter.before);
    if (current != passOverGoneWindows)
      XSetErrorHandler(current);
  }
  filter = WindowErrorFilter();
}
