// Where the menus are drawn, for the tests that click them: the menu
// script lays them out on a virtual 1024 x 768 screen (origin in the
// middle, y upwards), which any screen shows whole at one scale, centred.
#ifndef QUORVEL_TESTS_GAME_MENU_LAYOUT_H
#define QUORVEL_TESTS_GAME_MENU_LAYOUT_H

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "x_session.h"

// The pixel of a width x height screen that shows the layout's point (x, y).
inline ScreenPoint menuPoint(int width, int height, double x, double y) {
  const double scale = std::min(width / 1024.0, height / 768.0);
  return ScreenPoint{static_cast<int>(std::lround(width / 2.0 + x * scale)),
                     static_cast<int>(std::lround(height / 2.0 - y * scale))};
}

// The menus' dark green panel around the pixel p.
inline bool panelAt(const Shot &shot, ScreenPoint p) {
  double m[3];
  shot.mean(p.x - 4, p.y - 3, p.x + 4, p.y + 3, m);
  return m[1] > m[0] + 10 && m[1] > m[2] && m[1] < 80;
}

// The main menu's dark green panel in the gap below its first plate, on a
// width x height screen. Wood or gold where the plates stand is not enough
// to tell the menu: some frames of the logo's glow show them there, and a
// test that took such a frame for the menu clicked into the intro (the
// title picture took the press, the menu only the release) or walked on
// through screens it only thought it saw.
inline bool mainPanelOn(const Shot &shot, int width, int height) {
  return panelAt(shot, menuPoint(width, height, 0, 75));
}

// The main menu on a width x height screen: the wood at the left end of
// its first and last plates, and its panel.
inline bool mainMenuOn(const Shot &shot, int width, int height) {
  const double scale = std::min(width / 1024.0, height / 768.0);
  const int plateEnd = static_cast<int>(std::lround(110 * scale));
  const ScreenPoint play = menuPoint(width, height, 0, 125), quit = menuPoint(width, height, 0, -125);
  return mainPanelOn(shot, width, height) && shot.woodAt({play.x - plateEnd, play.y}) &&
         shot.woodAt({quit.x - plateEnd, quit.y});
}

// The options on a width x height screen: wood at the left ends of the
// screen and music plates, which reach farther out than the main menu's,
// and the panel between them. A glance at one spot of wood took frames of
// the logo's glow for the menus, and a test then clicked its way through
// the intro's screens instead of the options.
inline bool optionsMenuOn(const Shot &shot, int width, int height) {
  return shot.woodAt(menuPoint(width, height, -205, 100)) && shot.woodAt(menuPoint(width, height, -205, 30)) &&
         panelAt(shot, menuPoint(width, height, 0, 65));
}

// A key shortens the logo, a click skips the title picture, as a player
// would.
inline void skipIntro(XSession &x) {
  x.key(XK_space);
  x.click({20, 20});
}

// A check for grabUntil: true once the main menu shows on a width x height
// screen, and the intro skipped at each look until then.
inline auto untilMainMenu(XSession &x, int width, int height) {
  return [&x, width, height](const Shot &s) {
    if (mainMenuOn(s, width, height))
      return true;
    skipIntro(x);
    return false;
  };
}

#endif
