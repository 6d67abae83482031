// Keeping dice by clicking them where they are drawn, on the real program
// under an X server at 800 x 600 and 1280 x 1024: the game is started with
// one human player on one free column, the dice are thrown, each die is
// found on the screen in the view from above and clicked through XTest,
// and exactly that die must leave the table for the tray. At 800 x 600 the
// main menu's Quit is answered No first: Quit must not stay highlighted.
// Screenshots of each stage go to the build folder's screenshots/.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game_process.h"
#include "menu_layout.h"
#include "render/shots/screenshot.h"
#include "table_view.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's picture at one screen size, and where things are drawn in it.
struct Screen {
  int width, height;

  // A point of the menu script's layout.
  ScreenPoint layout(int x, int y) const { return menuPoint(width, height, x, y); }
  // The table's rim below the felt: no die, no tray, no panel.
  ScreenPoint table() const { return ScreenPoint{width / 2, height - 68 * height / 768}; }
  int dieSide() const { return sideFromAbove(height); }

  // The orbit camera shows a strip of sky along the top; the view from
  // above shows the wood of the floor there.
  bool skyOnTop(const Shot &shot) const {
    double m[3];
    shot.mean(width * 24 / 100, 4, width * 45 / 100, 30, m);
    return m[2] > m[0] + 10;
  }
  std::vector<DieOnScreen> dice(const Shot &shot) const { return diceFromAbove(shot, width, height); }
};

class PickClick : public ::testing::Test {
protected:
  XSession x;
  std::string shotDir = SCREENSHOT_DIR;
  Screen screen{0, 0};

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.usable(1280, 1024)) << "the X server needs XTest and a 1280 x 1024 screen";
    mkdir(shotDir.c_str(), 0755);
  }

  std::string sized(const std::string &name) const {
    return name + "_" + std::to_string(screen.width) + "x" + std::to_string(screen.height);
  }
  void save(const Shot &shot, const std::string &name) {
    EXPECT_TRUE(writeScreenshot(shotDir + "/" + sized(name) + ".png", shot.rgba, screen.width, screen.height))
        << name;
  }
  Shot grab() { return x.grab(screen.width, screen.height); }

  // Grabs the screen every 100 ms until ready holds, up to ms; on time out
  // the last screen is saved under the name of what was awaited.
  template <class Ready> bool waitFor(const char *what, int ms, Ready ready, Shot &shot) {
    if (grabUntil(x, screen.width, screen.height, ms, ready, shot))
      return true;
    save(shot, std::string("timed_out_") + what);
    ADD_FAILURE() << "timed out waiting for " << what << " at " << screen.width << " x " << screen.height
                  << "\n"
                  << x.describe();
    return false;
  }

  // Clicks the table until the dice thrown from the hand have been read:
  // the view from above then shows them.
  bool throwAndRead(Shot &shot) {
    bool sawThrow = false;
    return waitFor(
        "the dice read", 60000,
        [&](const Shot &s) {
          if (screen.skyOnTop(s))
            sawThrow = true;
          else if (sawThrow && !screen.dice(s).empty())
            return true;
          x.click(screen.table());
          return false;
        },
        shot);
  }

  void playAt(int width, int height);
};

// The mean colour of a box on the left of a main-menu plate, clear of its
// label: the OVER picture and the grown plate of a highlighted button
// change it.
void plateColour(const Shot &shot, ScreenPoint plate, int width, double out[3]) {
  int dx = 130 * width / 1024;
  shot.mean(plate.x - dx - 8, plate.y - 6, plate.x - dx + 8, plate.y + 6, out);
}

double colourDistance(const double a[3], const double b[3]) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

void PickClick::playAt(int width, int height) {
  screen = Screen{width, height};
  std::string dir = dataDir() + "/..";
  // One human player on one free column, no coefficients, no sound.
  std::ofstream(dataDir() + "/config.ini")
      << "*SCREEN_X " << width << "\n*SCREEN_Y " << height
      << "\n*MUSIC 0\n*SOUND 0\n*NBPLAYER 1\n*NBCOLUMN 1\n*COEFF 0\n*IDCOL1 4\n*CTRL_1 0\n";
  GameProcess game(dir, "");
  ASSERT_TRUE(game.started());
  const ScreenPoint play = screen.layout(0, 125), credits = screen.layout(0, -75),
                    quit = screen.layout(0, -125);
  const ScreenPoint no = screen.layout(120, -40), toGame = screen.layout(330, -310);
  Shot shot;

  // A key shortens the logo, a click skips the title picture.
  ASSERT_TRUE(waitFor(
      "the main menu", 180000,
      untilMainMenu(x, width, height),
      shot));
  // The plates slide in: a click is taken where a plate stands once it
  // stands still, so the menu is awaited at rest (its plate of Quit the
  // same in two grabs a quarter of a second apart).
  auto plateMean = [&](const Shot &s, double out[3]) {
    int dx = 100 * width / 1024, dy = 12 * width / 1024;
    s.mean(quit.x - dx, quit.y - dy, quit.x + dx, quit.y + dy, out);
  };
  double before[3] = {-1, -1, -1};
  ASSERT_TRUE(waitFor(
      "the main menu at rest", 20000,
      [&](const Shot &s) {
        double now[3];
        plateMean(s, now);
        bool still = true;
        for (int c = 0; c < 3; ++c)
          still = still && std::fabs(now[c] - before[c]) < 1.0;
        std::copy(now, now + 3, before);
        pauseMs(150);
        return still;
      },
      shot));

  if (width == 800) {
    // Quit, No: the main menu again, Quit drawn as the untouched Credits
    // plate is. The pointer stays on No, off every plate. Over Quit, the
    // highlight shows.
    const ScreenPoint yes = screen.layout(-120, -40);
    x.click(quit);
    ASSERT_TRUE(waitFor(
        "the quit question", 20000,
        [&](const Shot &s) {
          return s.woodAt({yes.x - 50 * width / 1024, yes.y}) && s.woodAt({no.x + 50 * width / 1024, no.y});
        },
        shot));
    x.click(no);
    ASSERT_TRUE(waitFor(
        "the main menu after No", 20000,
        [&](const Shot &s) {
          return s.woodAt({quit.x - 110 * width / 1024, quit.y}) &&
                 !s.woodAt({yes.x - 50 * width / 1024, yes.y});
        },
        shot));
    // Quit's plate shrinks back from its highlight over a few frames.
    double quitColour[3], creditsColour[3];
    auto quitLikeCredits = [&](const Shot &s) {
      plateColour(s, quit, width, quitColour);
      plateColour(s, credits, width, creditsColour);
      return colourDistance(quitColour, creditsColour) < 12;
    };
    waitFor("Quit drawn as Credits", 20000, quitLikeCredits, shot);
    save(shot, "menu_after_quit_no");
    EXPECT_LT(colourDistance(quitColour, creditsColour), 12) << "Quit is still highlighted";
    x.move(quit);
    Shot over;
    double hovered[3];
    waitFor(
        "Quit highlighted", 20000,
        [&](const Shot &s) {
          plateColour(s, quit, width, hovered);
          return colourDistance(hovered, creditsColour) > 20;
        },
        over);
    EXPECT_GT(colourDistance(hovered, creditsColour), 20) << "the highlight cannot be told";
  }

  x.click(play);
  // The Start plate on the menu's dark panel (the table's wood would be
  // all round it).
  const ScreenPoint aboveStart = screen.layout(330, -260);
  auto newGameMenu = [&](const Shot &s) {
    return s.woodAt({toGame.x - 60 * width / 1024, toGame.y}) && !s.woodAt(aboveStart);
  };
  ASSERT_TRUE(waitFor("the new-game menu", 20000, newGameMenu, shot));
  // One click on Start, and the game's view before any click on the table
  // (a click the game reads while the menu is up is the menu's).
  x.click(toGame);
  ASSERT_TRUE(waitFor(
      "the game started", 60000, [&](const Shot &s) { return !newGameMenu(s); }, shot));

  // Up to three throws until at least two dice lie apart from the others.
  std::vector<DieOnScreen> dice;
  for (int attempt = 0; attempt < 3 && dice.size() < 2; ++attempt) {
    if (attempt > 0)
      x.click(screen.layout(425, 100));  // throw again
    ASSERT_TRUE(throwAndRead(shot));
    pauseMs(300);
    shot = grab();
    dice = screen.dice(shot);
  }
  save(shot, "pick_before");
  ASSERT_GE(dice.size(), 2u) << "the dice never lay apart";
  ASSERT_EQ(diceInTray(shot, width, height), 0);

  // Each die in turn: clicked on its pixels, it leaves the table for the
  // tray, and every other die stays where it was.
  const int side = screen.dieSide();
  for (size_t k = 0; k < dice.size(); ++k) {
    x.click(dice[k].centre);
    bool moved = false;
    Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    while (!moved && Clock::now() < until) {
      pauseMs(100);
      shot = grab();
      moved = diceInTray(shot, width, height) == int(k) + 1;
    }
    save(shot, "pick_after_" + std::to_string(k + 1));
    ASSERT_TRUE(moved) << "die " << k << " clicked at (" << dice[k].centre.x << ", " << dice[k].centre.y
                       << ") did not reach the tray";
    std::vector<DieOnScreen> left = screen.dice(shot);
    for (size_t j = 0; j < dice.size(); ++j)
      EXPECT_EQ(dieNear(left, dice[j].centre, side) >= 0, j > k)
          << "after " << k + 1 << " clicks, die " << j << " at (" << dice[j].centre.x << ", "
          << dice[j].centre.y << ")";
  }

  // Escape, Quit, Yes: the game ends cleanly. Each click waits for the
  // menu it is given to.
  const ScreenPoint resume = screen.layout(0, 10), pauseQuit = screen.layout(0, -70),
                    yes = screen.layout(-120, -40);
  const int plateHalf = 70 * width / 1024, answerHalf = 50 * width / 1024;
  x.key(XK_Escape);
  ASSERT_TRUE(waitFor(
      "the pause menu", 20000,
      [&](const Shot &s) {
        return s.woodAt({resume.x - plateHalf, resume.y}) && s.woodAt({pauseQuit.x - plateHalf, pauseQuit.y});
      },
      shot));
  x.click(pauseQuit);
  ASSERT_TRUE(waitFor(
      "the quit question", 20000,
      [&](const Shot &s) {
        return s.woodAt({yes.x - answerHalf, yes.y}) && s.woodAt({no.x + answerHalf, no.y});
      },
      shot));
  x.click(yes);
  EXPECT_EQ(game.waitForEnd(20000), 0);
  EXPECT_EQ(game.terminalText(), "");
}

TEST_F(PickClick, AClickedDieIsTheOneKeptAt800x600) {
  ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
  playAt(800, 600);
}

TEST_F(PickClick, AClickedDieIsTheOneKeptAt1280x1024) {
  ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
  playAt(1280, 1024);
}

}  // namespace
