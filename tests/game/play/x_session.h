// The X server the game's window is on, as a test sees it: synthetic
// mouse clicks and keys through its XTest extension, and the screen read
// back as RGBA rows.
#ifndef QUORVEL_TESTS_GAME_X_SESSION_H
#define QUORVEL_TESTS_GAME_X_SESSION_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

void pauseMs(int ms);

struct ScreenPoint {
  int x, y;
};

// The screen at one moment, top row first.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t *at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  // Mean of each channel over the box [x0, x1) x [y0, y1).
  void mean(int x0, int y0, int x1, int y1, double out[3]) const;
  // The wood of a plate around p: reddish brown, red well above blue.
  bool woodAt(ScreenPoint p) const;
  // Near-white pixels (dice, light text) inside the box.
  int whitePixels(int x0, int y0, int x1, int y1) const;
};

class XSession {
public:
  // Opens the display of DISPLAY, or the one named.
  XSession();
  explicit XSession(const char *displayName);
  ~XSession();
  XSession(const XSession &) = delete;
  XSession &operator=(const XSession &) = delete;

  // Open, with XTest, and a screen of at least width x height.
  bool usable(int width, int height) const;
  // Points are taken in the game's picture: the mapped window of the size
  // last grabbed (on a larger screen the game's full-screen picture stands
  // in its middle), or the screen while there is none.
  //
  // The pointer moves to p first, so the widget under it has seen the
  // mouse come over it when the button goes down.
  void click(ScreenPoint p, int button = 1);
  // Moves the pointer to p.
  void move(ScreenPoint p);
  // Presses and releases the key of an X key symbol.
  void key(unsigned long keySymbol);
  // The picture of width x height (or the top left of the screen).
  Shot grab(int width, int height);
  // The server's state in words, for a test that failed: the input this
  // session gave last, where the pointer is and over which window, which
  // window has the keyboard, whether another client holds the pointer, and
  // the windows with their places.
  std::string describe();

private:
  Display *display;
  int pictureWidth = 0, pictureHeight = 0;
  std::deque<std::string> given;  // the last input given, a line each
  void note(const char *what, long a, long b);
  // Where the picture's top left corner is on the screen now.
  ScreenPoint pictureOrigin();
};

// One of the game's top-level windows on d: the full-screen one (its
// picture in a child), or the one with the caption, which the window
// manager would know; 0 when there is none.
unsigned long gameTopWindow(Display *d, bool caption);

// Grabs the width x height picture every 100 ms until ready holds for it,
// up to ms; the last picture is left in shot.
template <class Ready> bool grabUntil(XSession &x, int width, int height, int ms, Ready ready, Shot &shot) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    shot = x.grab(width, height);
    if (ready(shot))
      return true;
    pauseMs(100);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

#endif
