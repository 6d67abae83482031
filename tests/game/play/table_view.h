// What the dice table shows, read off a screenshot of the game: the dice
// lying on the table and the dice in the tray of kept ones.
#ifndef QUORVEL_TESTS_GAME_TABLE_VIEW_H
#define QUORVEL_TESTS_GAME_TABLE_VIEW_H

#include <vector>

#include "x_session.h"

struct DieOnScreen {
  ScreenPoint centre;  // the middle of its bright pixels
  int pixels = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // its box, inclusive
};

// A die's side in pixels in the view from above on a screen height pixels
// high: the view is 0.35 high and a die 0.01 wide.
inline int sideFromAbove(int height) { return height * 2 / 70; }

// The dice on the table seen from above on a width x height screen, right
// of the score grid, left of the player's panel, above the tray: blobs of
// die-white pixels of about a die's size, its dark pips inside it. Dice
// touching each other make one blob too large to be a die and are left
// out, as are smaller bright spots (letters, glints).
std::vector<DieOnScreen> diceFromAbove(const Shot &shot, int width, int height);

// A die's width in pixels as the orbit camera shows it at rest on a screen
// width pixels wide, its top and two sides together.
inline int obliqueSide(int width) { return width * 35 / 1000; }

// The dice on the table as the orbit camera shows them, found as
// diceFromAbove finds them, below the sky and left of the panel.
std::vector<DieOnScreen> diceSeenObliquely(const Shot &shot, int width, int height);

// Whether much of the box [x0, x1) x [y0, y1) is one bright colour, as
// the felt is where its picture is missing (the dice finders look past it).
bool plainBrightSurfaceIn(const Shot &shot, int x0, int y0, int x1, int y1);

// The die of dice nearest to p within side pixels, or -1.
int dieNear(const std::vector<DieOnScreen> &dice, ScreenPoint p, int side);

// How many of the tray's slots show a die on a width x height screen: the
// slots stand from the right, the first 100 pixels from the right edge,
// then 60 apart, 75 above the bottom, 50 x 50.
int diceInTray(const Shot &shot, int width, int height);

#endif
