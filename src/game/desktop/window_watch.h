// Whether the game's window is still there. Another program may destroy it
// (XDestroyWindow, a window tool's close); SDL does not report it, and the
// game would draw into nothing for ever. Our own connection follows the
// structure events of the windows SDL made for the current mode.
#ifndef QUORVEL_GAME_WINDOW_WATCH_H
#define QUORVEL_GAME_WINDOW_WATCH_H

#include <vector>

#include "game/desktop/game_display.h"

class WindowWatch {
public:
  explicit WindowWatch(GameDisplay &display) : display(display) {}
  ~WindowWatch();
  WindowWatch(const WindowWatch &) = delete;
  WindowWatch &operator=(const WindowWatch &) = delete;

  // Follows the windows of the video mode just set (none without X11).
  void follow();
  // True once one of them has been destroyed.
  bool gone();
  // Before SDL's video ends, so that it does not wait for a window gone.
  void endSdlWaits();
  // Follows nothing more; after SDL's end, which still makes requests on
  // the windows.
  void stop();

private:
  GameDisplay &display;
  std::vector<unsigned long> windows;
  std::vector<unsigned long> gonePast;  // followed windows destroyed
  bool destroyed = false;
  bool followed(unsigned long id) const;
  void passOverTheirErrors(const GameWindows &sdl, Display *side);
};

#endif
