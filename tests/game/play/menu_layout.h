// Where the menus are drawn, for the tests that click them: the menu
// script lays them out on a virtual 1024 x 768 screen (origin in the
// middle, y upwards), which any screen shows whole at one scale, centred.
#ifndef QUORVEL_TESTS_GAME_MENU_LAYOUT_H
#define QUORVEL_TESTS_GAME_MENU_LAYOUT_H

#include <algorithm>
#include <cmath>

#include "x_session.h"

// The pixel of a width x height screen that shows the layout's point (x, y).
inline ScreenPoint menuPoint(int width, int height, double x, double y) {
  const double scale = std::min(width / 1024.0, height / 768.0);
  return ScreenPoint{static_cast<int>(std::lround(width / 2.0 + x * scale)),
                     static_cast<int>(std::lround(height / 2.0 - y * scale))};
}

#endif
