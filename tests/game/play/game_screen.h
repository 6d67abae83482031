// The game's screens at 1024 x 768 as a program driving it through the X
// server sees them: where the menu script lays out the widgets it clicks
// (a virtual 1024 x 768 screen, origin in the middle, y upwards, which at
// that size is the screen itself) and what the table view shows, read off
// a screenshot.
#ifndef QUORVEL_TESTS_GAME_GAME_SCREEN_H
#define QUORVEL_TESTS_GAME_GAME_SCREEN_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "menu_layout.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

const int GAME_WIDTH = 1024, GAME_HEIGHT = 768;

inline ScreenPoint layout(int x, int y) { return ScreenPoint{GAME_WIDTH / 2 + x, GAME_HEIGHT / 2 - y}; }

// ---- Where the widgets are ------------------------------------------------

const ScreenPoint PLAY = layout(0, 125);
const ScreenPoint RULES = layout(0, 25);
const ScreenPoint QUIT = layout(0, -125);
const ScreenPoint PLAYER_COUNT = layout(-230, 265);
const ScreenPoint COLUMN_COUNT = layout(270, 265);
// With two players their slots stand at x -120 and 120 (y 130); the
// control button is at (40, 26) in its slot.
const ScreenPoint SECOND_CONTROL = layout(120 + 40, 130 + 26);
const ScreenPoint TO_GAME = layout(330, -310);
const ScreenPoint RESULTS_OK = layout(0, -190);
const ScreenPoint YES = layout(-120, -40);
const ScreenPoint NO = layout(120, -40);
// The pause menu's Resume and Quit, and the player's panel's Throw again.
const ScreenPoint RESUME = layout(0, 10);
const ScreenPoint PAUSE_QUIT = layout(0, -70);
const ScreenPoint THROW_AGAIN = layout(425, 100);
// The table's rim below the felt: no die, no tray, no panel.
const ScreenPoint TABLE = {GAME_WIDTH / 2, GAME_HEIGHT - 68};

// The kind button of column k (1-based).
inline ScreenPoint columnKindButton(int k) { return layout(-376 + 188 * (k - 1), -182 - 48); }

// The centre of a grid cell: the grid's top left corner is anchored at
// (10, 10); the label strip is 130 wide, the cells 40 x 26 under a 30-high
// header; the rows are the coefficient, the six faces, the upper total
// and bonus, then the seven lower categories.
inline ScreenPoint gridCell(int column, int category) {
  int row = category < 6 ? category + 1 : category + 3;
  return ScreenPoint{10 + 130 + 20 + 40 * column, 10 + 30 + 13 + 26 * row};
}

// ---- What the game shows ------------------------------------------------

// The main menu (menu_layout.h).
inline bool mainMenuShown(const Shot &shot) { return mainMenuOn(shot, GAME_WIDTH, GAME_HEIGHT); }

// A plate drawn on a menu's dark panel: its wood left of its label.
inline bool plateAt(const Shot &shot, ScreenPoint p, int halfWidth) {
  return shot.woodAt({p.x - halfWidth, p.y});
}

// The logo skipped by a key, the title picture by a click, up to the main
// menu (two minutes: a loaded machine under the sanitizers); the last
// screen seen is written to shotPath. False when the menu never showed.
inline bool reachMainMenu(XSession &x, const std::string &shotPath) {
  Shot shot;
  bool shown = grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 120000, untilMainMenu(x, GAME_WIDTH, GAME_HEIGHT), shot);
  writeScreenshot(shotPath, shot.rgba, GAME_WIDTH, GAME_HEIGHT);
  return shown;
}

// A test of the real program on the test's X server, at the game's size,
// with the generated data set; screenshots go to SCREENSHOT_DIR.
struct GameOnScreen : ::testing::Test {
  XSession x;
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.usable(GAME_WIDTH, GAME_HEIGHT));
    ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
  }
  // Up to the main menu, its screen saved as name in the build's screenshots.
  bool atMainMenu(const char *name) {
    return reachMainMenu(x, buildScreenshotPath(name));
  }
};

// The new-game menu: its start plate.
inline bool newGameMenuShown(const Shot &shot) { return plateAt(shot, TO_GAME, 80); }

// The question "Quit the game?": its Yes and No plates.
inline bool quitQuestionShown(const Shot &shot) { return plateAt(shot, YES, 50) && plateAt(shot, NO, 50); }

// The label strip of the score grid is light paper; the table's sky or
// wood behind it are far darker.
inline bool gridShown(const Shot &shot) {
  double m[3];
  shot.mean(25, 225, 125, 245, m);
  return (m[0] + m[1] + m[2]) / 3 > 100;
}

// A human player's throw is seen from the orbit camera, with a strip of
// sky along the top of the screen; every other view of the table looks down
// on its wood. (The grid alone does not tell: it is hidden for a frame at
// the start of the computer's turn too.) The box is clear of the turn
// messages and the computer's sign, which stand over the top of the table.
inline bool humanThrowing(const Shot &shot) {
  double m[3];
  shot.mean(240, 4, 460, 30, m);
  return !gridShown(shot) && m[2] > m[0] + 10;
}

// Throw again is a wooden plate on the player's dark panel.
inline bool throwAgainShown(const Shot &shot) { return shot.woodAt({THROW_AGAIN.x - 65, THROW_AGAIN.y}); }

// A cell offered to the player shows its button, amber over the paper:
// less blue for its red than the bare paper.
inline bool cellOffered(const Shot &shot, ScreenPoint cell) {
  double m[3];
  shot.mean(cell.x - 16, cell.y - 9, cell.x - 10, cell.y - 4, m);
  return m[0] > 60 && m[2] / m[0] < 0.75;
}

#endif
