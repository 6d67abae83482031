// The game's own screens drawn for real on OpenGL: the rules text in its
// band, scrolled by the keys; the dice picked where they are drawn in both
// views of the table; the hint after the first throw. Screenshots are
// saved beside the test.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <SDL_ttf.h>

#include "game/play/game_runtime.h"
#include "game_at_menus.h"
#include "menu_layout.h"
#include "scene/scene.h"
#include "render/shots/screenshot.h"
#include "table_view.h"
#include "tools/data_set.h"

namespace {

// Pixels brighter than black in rows [top, bottom).
int litPixels(const std::vector<uint8_t> &rgba, int width, int top, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t *p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (p[0] + p[1] + p[2] > 60)
        ++lit;
    }
  return lit;
}

std::string utf16(const std::string &text) {
  std::string out = "\xFF\xFE";
  for (char c : text)
    out += std::string{c, '\0'};
  return out;
}

// Mesa's software driver keeps a few blocks in its own globals until the
// process ends; when SDL unloads it at its end those blocks would be
// reported as leaks of an unknown module. Held loaded, they are seen as
// what they are: the driver's.
void keepGlDriverLoaded() {
  static void *driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
  (void)driver;
}

struct PlayScreen : ::testing::Test {
  std::string dir, home;
  void SetUp() override {
    keepGlDriverLoaded();
    char pattern[] = "/tmp/quorvel_screen_XXXXXX";
    dir = mkdtemp(pattern);
    std::system(("mkdir -p '" + dir + "/data' && cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir +
                 "/data/font.ttf'")
                    .c_str());
    char cwd[4096];
    home = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (chdir(home.c_str()) != 0)
      ADD_FAILURE();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  void write(const std::string &name, const std::string &bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
};

TEST_F(PlayScreen, TheRulesTextIsDrawnInItsBandAndScrolls) {
  write("data/config.ini", "*SCREEN_X 800 *SCREEN_Y 600 *MUSIC 0\n");
  std::string text;
  for (int p = 1; p <= 30; ++p)
    text += "Rule " + std::to_string(p) + ": the dice are thrown up to three times a turn.\n";
  write("data/rules.txt", utf16(text));
  write("data/menu.lub", "createNull('MENU_MAIN')\n");
  // The table and the die, without which the game does not start.
  ASSERT_FALSE(dataDir().empty());
  for (const char *model : {"decor.3ds", "dice.3ds"})
    ASSERT_EQ(std::system(("cp '" + dataDir() + "/" + model + "' '" + dir + "/data/'").c_str()), 0);
  testing::internal::CaptureStderr();
  {
    GameApp game("./data/config.ini");
    GameRuntime runtime(game);
    game.init();
    ASSERT_TRUE(runtime.fatalError.empty()) << runtime.fatalError;
    ASSERT_EQ(game.rulesLineCount, 60);  // each rule wraps once
    game.onMenuMessage("BUTTON_RULE");
    ASSERT_EQ(game.appState, RULES);
    game.renderFrame();
    int w, h;
    ASSERT_TRUE(runtime.screenSize(w, h));
    std::vector<uint8_t> top = readBackBuffer(w, h);
    writeScreenshot(std::string(SCREENSHOT_DIR) + "/rules_top.png", top, w, h);
    // Text from the first line down to the bottom band, nothing outside it.
    EXPECT_GT(litPixels(top, w, 100, 120), 100);
    EXPECT_GT(litPixels(top, w, 500, 550), 100);
    EXPECT_EQ(litPixels(top, w, 0, 80), 0);
    EXPECT_EQ(litPixels(top, w, h - 50 + 20, h), 0);

    // Scrolled to its end: the last line stands where the limit puts it.
    for (int i = 0; i < 200; ++i)
      game.handleEvent(InputEvent::keyDown(KEY_DOWN));
    EXPECT_EQ(game.rulesScroll, rulesScrollLimit(60));
    game.renderFrame();
    std::vector<uint8_t> end = readBackBuffer(w, h);
    writeScreenshot(std::string(SCREENSHOT_DIR) + "/rules_end.png", end, w, h);
    int lastY = rulesLineY(game.rulesScroll, 59);
    EXPECT_GT(litPixels(end, w, lastY, lastY + 20), 50);
    EXPECT_EQ(litPixels(end, w, lastY + 25, h), 0);
    game.shutdown();
  }
  testing::internal::GetCapturedStderr();
}

// The game on the generated data set, one human player, drawn in this
// process: the tests stage a turn through the game's own fields and read
// back what each frame drew.
struct TableScreen : ::testing::Test {
  std::string home, config;
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    keepGlDriverLoaded();
    ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
    char cwd[4096];
    home = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir((dataDir() + "/..").c_str()), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    config = "/tmp/quorvel_table_screen_" + std::to_string(getpid()) + ".ini";
  }
  void TearDown() override {
    std::remove(config.c_str());
    if (chdir(home.c_str()) != 0)
      ADD_FAILURE();
  }
  // kinds: the column kinds, as the configuration numbers them.
  void writeConfig(int width, int height, const std::vector<int> &kinds, bool coefficients = false) {
    std::ofstream out(config);
    out << "*SCREEN_X " << width << "\n*SCREEN_Y " << height << "\n*MUSIC 0\n*SOUND 0\n*NBPLAYER 1\n*COEFF "
        << (coefficients ? 1 : 0) << "\n"
        << "*CTRL_1 0\n*NBCOLUMN " << kinds.size() << "\n";
    for (size_t k = 0; k < kinds.size(); ++k)
      out << "*IDCOL" << k + 1 << " " << kinds[k] << "\n";
  }
  static Shot draw(GameApp &game, GameRuntime &runtime, const std::string &name = "") {
    game.renderFrame();
    Shot shot;
    EXPECT_TRUE(runtime.screenSize(shot.width, shot.height));
    shot.rgba = readBackBuffer(shot.width, shot.height);
    if (!name.empty())
      writeScreenshot(std::string(SCREENSHOT_DIR) + "/" + name + ".png", shot.rgba, shot.width, shot.height);
    return shot;
  }
  // Frames of the menus without the window's own events: the pointer of
  // the X server, wherever an earlier test left it, takes no part.
  static void menuFrames(GameApp &game, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      game.handleGuiActions(16.0f);
      game.renderFrame();
    }
  }
  // A left click on the point of the menus' layout (a virtual 1024 x 768
  // screen, origin in the middle, y upwards), given to the game as its
  // events, and the frames that let the menus react. The menus pick with
  // the camera of the frame last drawn.
  static void clickMenu(GameApp &game, GameRuntime &runtime, int x, int y) {
    int width = 0, height = 0;
    runtime.screenSize(width, height);
    ScreenPoint p = menuPoint(width, height, x, y);
    int px = p.x, py = p.y;
    for (const InputEvent &e : {InputEvent::mouseMotion(px, py), InputEvent::mouseDown(BUTTON_LEFT, px, py),
                                InputEvent::mouseUp(BUTTON_LEFT, px, py)}) {
      menuFrames(game, 3);
      game.handleEvent(e);
    }
    menuFrames(game, 3);
  }
  // Play and Start: the game's first turn.
  static bool startGame(GameApp &game, GameRuntime &runtime) {
    clickMenu(game, runtime, 0, 125);
    clickMenu(game, runtime, 330, -310);
    return game.appState == GAME;
  }
  // The first throw released and run until a click reads it.
  static bool throwAndRead(GameApp &game) {
    game.onGameClick();
    for (int step = 0; step < 5000 && game.turnPhase == ROLLING; ++step) {
      game.stepDice(16.0f);
      if (step % 25 == 24)
        game.onGameClick();
    }
    return game.turnPhase != ROLLING;
  }
  // The game at width x height with the columns of kinds (and coefficient
  // rolls when asked), started from the menus, then look at it; the game
  // ends after.
  template <class Look>
  void inGame(int width, int height, const std::vector<int> &kinds, bool coefficients, Look look) {
    writeConfig(width, height, kinds, coefficients);
    playAtTheMenus(config, [&](GameApp &game, GameRuntime &runtime) {
      bool started = startGame(game, runtime);
      EXPECT_TRUE(started) << "the game never started";
      if (started)
        look(game, runtime);
    });
  }

  // The same with the first throw read.
  template <class Look>
  void afterFirstThrow(int width, int height, const std::vector<int> &kinds, Look look) {
    inGame(width, height, kinds, false, [&](GameApp &game, GameRuntime &runtime) {
      bool thrown = throwAndRead(game);
      EXPECT_TRUE(thrown) << "the first throw was never read";
      if (thrown)
        look(game, runtime);
    });
  }
  static int keptCount(const GameApp &game) {
    int n = 0;
    for (int k : game.kept)
      n += k;
    return n;
  }
};

// The dice at rest drawn by the orbit camera (as while they roll) and from
// above (as while the player chooses), at the smallest and a large screen:
// the mouse on each die's pixels, the next frame records the ray, and a
// click keeps exactly one die, the one whose pixels leave the table.
TEST_F(TableScreen, TheDieUnderTheMouseIsTheOneKeptInBothViews) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{800, 600}, Size{1280, 1024}}) {
    std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(tag);
    afterFirstThrow(size.width, size.height, {FREE}, [&](GameApp &game, GameRuntime &runtime) {
      ASSERT_EQ(game.turnPhase, CHOOSING);
      for (bool orbit : {false, true}) {
        std::string view = orbit ? "orbit" : "above";
        // The orbit camera draws the table while the phase is the throw's.
        int phase = orbit ? ROLLING : CHOOSING;
        for (int &k : game.kept)
          k = 0;
        game.turnPhase = phase;
        Shot before = draw(game, runtime, "table_pick_" + view + "_" + tag);
        int side = orbit ? obliqueSide(size.width) : sideFromAbove(size.height);
        auto diceOf = [&](const Shot &shot) {
          return orbit ? diceSeenObliquely(shot, size.width, size.height)
                       : diceFromAbove(shot, size.width, size.height);
        };
        std::vector<DieOnScreen> dice = diceOf(before);
        EXPECT_GE(dice.size(), 2u) << view << ": too few dice lie apart";
        for (size_t k = 0; k < dice.size(); ++k) {
          game.mouseX = dice[k].centre.x;
          game.mouseY = dice[k].centre.y;
          draw(game, runtime);
          game.turnPhase = CHOOSING;
          game.onGameClick();
          game.turnPhase = phase;
          EXPECT_EQ(keptCount(game), int(k) + 1)
              << view << ": die " << k << " at (" << dice[k].centre.x << ", " << dice[k].centre.y << ")";
          game.mouseX = game.mouseY = 0;
          Shot after = draw(game, runtime, "table_pick_" + view + "_" + tag + "_" + std::to_string(k + 1));
          std::vector<DieOnScreen> left = diceOf(after);
          for (size_t j = 0; j < dice.size(); ++j)
            EXPECT_EQ(dieNear(left, dice[j].centre, side) >= 0, j > k)
                << view << ": after " << k + 1 << " clicks, die " << j << " at (" << dice[j].centre.x << ", "
                << dice[j].centre.y << ")";
        }
      }
    });
  }
}

// A cell of the grid as drawn, read against the same cell drawn with each
// text it can hold: the box where those drawings differ, and each of them.
struct CellReader {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  std::vector<Shot> drawings;  // blank, then 1, 2, 3

  void widen(const Shot &a, const Shot &b) {
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const uint8_t *p = a.at(x, y), *q = b.at(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x), bottom = std::max(bottom, y);
        }
      }
  }
  // The index of the drawing the shot's cell is nearest to.
  int read(const Shot &shot) const {
    int best = -1;
    long bestDifference = 0;
    for (size_t d = 0; d < drawings.size(); ++d) {
      long difference = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
          for (int c = 0; c < 3; ++c)
            difference += std::abs(shot.at(x, y)[c] - drawings[d].at(x, y)[c]);
      if (best < 0 || difference < bestDifference)
        best = int(d), bestDifference = difference;
    }
    return best;
  }
};

// With coefficient rolls on three columns, a human's coefficients show as
// they are rolled: after each roll the coefficient cell of that roll's
// column shows what the die gave (the face's coefficient, 1 to 3), the
// cells rolled before keep theirs, and those still to roll stay blank.
TEST_F(TableScreen, EachCoefficientShowsAsSoonAsItIsRolled) {
  const int columns = 3;
  inGame(1024, 768, {FREE, FREE, FREE}, true, [&](GameApp &game, GameRuntime &runtime) {
    ASSERT_EQ(game.turnPhase, MESSAGE) << "the coefficient rolls are announced";
    game.onGameClick();  // read: the die in the hand
    Scene *scene = dynamic_cast<Scene *>(SceneSingleton::instance);
    ASSERT_NE(scene, nullptr);

    // Each column's coefficient cell drawn blank and with 1, 2 and 3 (the
    // sky is seen through the view of the frame before: a first frame of
    // the table settles it).
    std::vector<CellReader> cells(columns);
    draw(game, runtime);
    Shot blank = draw(game, runtime, "coefficients_blank");
    for (int c = 0; c < columns; ++c) {
      Node *cell = scene->findNodeByName(("TXT_COL" + std::to_string(c + 1) + "_COEF1").c_str());
      ASSERT_NE(cell, nullptr);
      cells[size_t(c)].drawings.push_back(blank);
      for (const char16_t *text : {u"1", u"2", u"3"}) {
        writeNodeText(*scene, cell, text);
        cells[size_t(c)].drawings.push_back(draw(game, runtime));
        cells[size_t(c)].widen(blank, cells[size_t(c)].drawings.back());
      }
      writeNodeText(*scene, cell, u" ");
      ASSERT_GT(cells[size_t(c)].right, cells[size_t(c)].left)
          << "column " << c + 1 << "'s cell shows no text";
    }

    std::vector<int> rolled;
    for (int roll = 0; roll < columns; ++roll) {
      SCOPED_TRACE("roll " + std::to_string(roll + 1));
      // Turned in the hand for a while (each roll a different while, so the
      // die can show different faces), released, then clicked every 25
      // steps until a click reads it.
      for (int step = 0; step < 17 * roll; ++step)
        game.stepDice(16.0f);
      game.onGameClick();
      for (int step = 0; step < 5000 && game.players[0].columns[roll].slots[COEF1] == EMPTY_SLOT; ++step) {
        game.stepDice(16.0f);
        if (step % 25 == 24)
          game.onGameClick();
      }
      ASSERT_NE(game.players[0].columns[roll].slots[COEF1], EMPTY_SLOT) << "the roll was never read";
      rolled.push_back((game.diceFaces[0] - 1) % 3 + 1);
      std::printf("coefficient roll %d: face %d, coefficient %d\n", roll + 1, game.diceFaces[0],
                  rolled.back());
      Shot shot = draw(game, runtime, "coefficient_roll_" + std::to_string(roll + 1));
      for (int c = 0; c < columns; ++c)
        EXPECT_EQ(cells[size_t(c)].read(shot), c <= roll ? rolled[size_t(c)] : 0)
            << "column " << c + 1 << "'s coefficient cell";
    }
  });
}

// The columns of ivory text in the turn message's band, right of the grid
// and left of the panel: the width of the hint as drawn. (The message's
// gold frame has far less blue.)
int hintWidth(const Shot &shot) {
  int first = -1, last = -1;
  for (int x = shot.width * 23 / 100; x < shot.width * 83 / 100; ++x)
    for (int y = 30; y < 80; ++y) {
      const uint8_t *p = shot.at(x, y);
      if (p[0] > 170 && p[1] > 155 && p[2] > 120) {
        if (first < 0)
          first = x;
        last = x;
        break;
      }
    }
  return first < 0 ? 0 : last - first + 1;
}

// After the first throw with an announced column open the message says
// what a click on a cell does: beside a free column, announce or score;
// alone, announce. The two hints drawn stand in the proportion of their
// texts in the message font.
TEST_F(TableScreen, TheFirstThrowHintSaysWhatAClickOnACellDoes) {
  const std::vector<std::vector<int>> games = {{ANNOUNCED}, {ANNOUNCED, FREE}};
  const char *const expected[] = {"Click a cell to announce it", "Announce a cell, or score now"};
  int drawn[2] = {0, 0};
  for (int g = 0; g < 2; ++g)
    afterFirstThrow(1024, 768, games[size_t(g)], [&](GameApp &game, GameRuntime &runtime) {
      ASSERT_EQ(game.turnPhase, MESSAGE);
      menuFrames(game, 1);  // the scene takes up the message's choice
      drawn[g] = hintWidth(draw(game, runtime, g == 0 ? "hint_announced_only" : "hint_announced_and_free"));
    });
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font *font = TTF_OpenFont("./data/font.ttf", 17);
  ASSERT_NE(font, nullptr);
  int text[2] = {0, 0}, height = 0;
  for (int g = 0; g < 2; ++g)
    TTF_SizeUTF8(font, expected[g], &text[g], &height);
  TTF_CloseFont(font);
  TTF_Quit();
  ASSERT_GT(drawn[1], 100);
  EXPECT_NEAR(double(drawn[0]) / drawn[1], double(text[0]) / text[1], 0.04)
      << "drawn " << drawn[0] << " and " << drawn[1] << " pixels wide, texts " << text[0] << " and "
      << text[1];
}

}  // namespace
