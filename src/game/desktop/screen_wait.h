// Waiting for the screen before a full-screen mode is asked for. SDL's X11
// driver takes the pointer grab for a full-screen window and, while another
// program holds it, tries again every 100 ms without end: no window shows,
// and the quit signals, whose handler only queues a quit event, are not
// heard. Here the grab is tried first on our own connection, for a bounded
// time, and a queued quit ends the wait.
#ifndef QUORVEL_GAME_SCREEN_WAIT_H
#define QUORVEL_GAME_SCREEN_WAIT_H

class GameDisplay;

enum ScreenWait {
  SCREEN_FREE,  // the pointer could be grabbed (or there is no X server to ask)
  SCREEN_HELD,  // another program held it for the whole wait
  SCREEN_QUIT,  // a quit was asked for during the wait; it stays queued
};

// Gives back the grab of the game's own window (SDL takes it again with
// the new mode), then tries the grab for up to waitMs.
ScreenWait waitForScreen(GameDisplay &display, int waitMs);

#endif
