// The X server the game's window is on. SDL opened the game's connection
// and its windows; what SDL tells of them is read here. The questions SDL
// does not ask (is the pointer free, is a window destroyed) go through one
// connection of our own to the same server, through the same client
// library (Xlib), so that its errors reach the same handlers.
#ifndef QUORVEL_GAME_GAME_DISPLAY_H
#define QUORVEL_GAME_GAME_DISPLAY_H

typedef struct _XDisplay Display;

// SDL's connections and the windows of its current video mode. SDL has
// two: one for its events and requests (the pointer grab among them), one
// the drawing goes through (OpenGL's).
struct GameWindows {
  Display *display = nullptr;  // null without SDL's video on an X server
  Display *graphics = nullptr;
  // The drawn window, its full-screen parent and the one the window
  // manager knows (with the caption); 0 before the first mode.
  unsigned long drawn = 0, fullScreen = 0, managed = 0;
  // Around requests of ours on SDL's connection for events.
  void (*lock)() = nullptr;
  void (*unlock)() = nullptr;
};

GameWindows gameWindows();

// Our own connection, opened at its first use on the server SDL is on
// (or DISPLAY's before SDL's video started), and kept until close().
class GameDisplay {
public:
  GameDisplay() = default;
  ~GameDisplay() { close(); }
  GameDisplay(const GameDisplay &) = delete;
  GameDisplay &operator=(const GameDisplay &) = delete;

  // Opened if it is not; null when the server cannot be reached (SDL
  // finds the same and says so).
  Display *connect();
  // As it is, without opening it.
  Display *connection() const { return side; }
  void close();

private:
  Display *side = nullptr;
};

#endif
