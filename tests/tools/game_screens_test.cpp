// The assembled game on the generated data set, drawn by OpenGL under an X
// server: a human throw seen by the orbit camera, the dice at rest seen
// from above while the player chooses, the cursor over the table, and the
// rules screen. Each picture is saved (screen_<name>.png in the test's
// build folder) to be looked at; the checks read the same pixels.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>

#include "render/shots/screenshot.h"
#include "data_set.h"
#include "game/play/game_at_menus.h"
#include "game/play/game_runtime.h"
#include "game/rules/dice_throw.h"

namespace {

struct Shot {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  const uint8_t *at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Pixels of the die's ivory: bright and nearly grey (the felt is green, the
// wood brown, the sky blue).
bool ivory(const uint8_t *p) {
  int lo = std::min(p[0], std::min(p[1], p[2])), hi = std::max(p[0], std::max(p[1], p[2]));
  return lo > 150 && hi - lo < 60;
}

// Ivory pixels on the table, outside the score grid (top left) and the
// player's panel (top right), whose pale parts would count too.
int ivoryPixelsOnTable(const Shot &s) {
  int n = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      float fx = float(x) / float(s.width), fy = float(y) / float(s.height);
      if ((fx < 0.22f && fy < 0.72f) || (fx > 0.83f && fy < 0.45f))
        continue;
      n += ivory(s.at(x, y)) ? 1 : 0;
    }
  return n;
}

// The pixels five dice cover when each shows a square of side at least
// fraction x the screen height, allowing half of it for pips and shade.
int fiveDiceOf(const Shot &s, float fraction) {
  float side = fraction * float(s.height);
  return static_cast<int>(5 * side * side * 0.5f);
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  float aspect() const { return float(right - left + 1) / float(bottom - top + 1); }
};

// The box of the table's green felt seen from above, leaving out the
// player's panel (top right), whose dark green has lighter spots.
Box feltBox(const Shot &s) {
  Box b;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const uint8_t *p = s.at(x, y);
      bool panel = float(x) / float(s.width) > 0.83f && float(y) / float(s.height) < 0.45f;
      if (!panel && p[1] > p[0] + 40 && p[1] > p[2] + 15)
        b = Box{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
  return b;
}

// The outer edge of the gold frame of a panel that fills most of the
// screen: the first gold pixel from each edge of the screen inwards, along
// the middle row and the middle column.
Box goldFrame(const Shot &s) {
  auto gold = [&](int x, int y) {
    const uint8_t *p = s.at(x, y);
    return p[0] > 120 && p[0] > p[2] + 50 && p[1] > p[2] + 20;
  };
  const int row = s.height / 2, column = s.width / 2;
  Box b{0, 0, s.width - 1, s.height - 1};
  while (b.left < column && !gold(b.left, row))
    ++b.left;
  while (b.right > column && !gold(b.right, row))
    --b.right;
  while (b.top < row && !gold(column, b.top))
    ++b.top;
  while (b.bottom > row && !gold(column, b.bottom))
    --b.bottom;
  return b;
}

// Mesa's software driver keeps a few blocks in its own globals until the
// process ends; when SDL unloads it at its end those blocks would be
// reported as leaks of an unknown module. Held loaded, they are seen as
// what they are: the driver's.
void keepGlDriverLoaded() {
  static void *driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
  (void)driver;
}

class GameScreens : public ::testing::Test {
protected:
  std::string home, config;

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    keepGlDriverLoaded();
    ASSERT_FALSE(dataDir().empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    ASSERT_EQ(chdir((dataDir() + "/..").c_str()), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    unsetenv("QUORVEL_DISPLAY_MODE");
    if (!config.empty())
      std::remove(config.c_str());
    if (!home.empty() && chdir(home.c_str()) != 0)
      ADD_FAILURE();
  }

  // One human player with one column at width x height, music off; the
  // display offers that size alone.
  void writeConfig(int width, int height) {
    setenv("QUORVEL_DISPLAY_MODE", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 1);
    config = "/tmp/quorvel_table_config_" + std::to_string(getpid()) + ".ini";
    FILE *f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "*SCREEN_X %d\n*SCREEN_Y %d\n*MUSIC 0\n*SOUND 0\n*NBPLAYER 1\n*NBCOLUMN 1\n", width,
                 height);
    std::fclose(f);
  }

  // The game on the configuration written last, at its main menu without
  // the intro: look (game, runtime) plays with it; it is shut down after.
  template <class Look> void atTheMenus(Look look) { playAtTheMenus(config, look); }

  // Draws a frame and reads it back; saved as screen_<name>.png unless the
  // name is empty.
  static Shot shoot(GameApp &game, GameRuntime &runtime, const std::string &name) {
    game.renderFrame();
    Shot s;
    EXPECT_TRUE(runtime.screenSize(s.width, s.height));
    s.rgba = readBackBuffer(s.width, s.height);
    if (!name.empty())
      writeScreenshot(std::string(SHOT_DIR) + "/screen_" + name + ".png", s.rgba, s.width, s.height);
    return s;
  }

  // Takes into SDL's queue every event the X server owes the window. The
  // full-screen window's start moves the real pointer to its middle; on a
  // loaded machine the server may send that motion only after events the
  // test has pushed, and the game, seeing the pointer leave the button
  // between press and release, rightly drops the click.
  static void takeInPendingServerEvents() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
      info.info.x11.lock_func();
      XSync(info.info.x11.display, False);
      info.info.x11.unlock_func();
    }
    SDL_PumpEvents();
  }

  // A left click, as SDL gives it, on the point (mx, my) of the menus'
  // layout (1024 x 768, origin in the middle, y upwards), which the screen
  // shows whole and unstretched; then the frames that let the menus react.
  static void click(GameApp &game, GameRuntime &runtime, float mx, float my) {
    int w = 0, h = 0;
    runtime.screenSize(w, h);
    const float scale = std::min(float(w) / 1024.0f, float(h) / 768.0f);
    Uint16 x = static_cast<Uint16>(float(w) / 2 + mx * scale),
           y = static_cast<Uint16>(float(h) / 2 - my * scale);
    takeInPendingServerEvents();
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    runFrames(game, 3);
    for (Uint8 type : {Uint8(SDL_MOUSEBUTTONDOWN), Uint8(SDL_MOUSEBUTTONUP)}) {
      e = {};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
      runFrames(game, 3);
    }
  }

  static void runFrames(GameApp &game, int frames) {
    for (int f = 0; f < frames; ++f) {
      game.updateFrame();
      game.renderFrame();
    }
  }

  // Frames until the dice lie still and a click reads them; false once
  // they have been simulated for a minute. The bound is the game's time,
  // not the clock's: the game steps the dice by at most
  // MAX_DICE_INCREMENTS increments a frame, so on a loaded machine, whose
  // frames are slow, the dice get less time than the clock shows.
  static bool playUntilChoosing(GameApp &game) {
    const float mostPerFrame = MAX_DICE_INCREMENTS * DICE_INCREMENT_MS;
    float simulatedMs = 0;
    while (game.turnPhase == ROLLING) {
      if (simulatedMs > 60000)
        return false;
      const unsigned before = game.totalMs;
      game.updateFrame();
      simulatedMs += std::min(static_cast<float>(game.totalMs - before), mostPerFrame);
      game.renderFrame();
      game.onGameClick();
    }
    return true;
  }
};

// The throw and the choosing view at the smallest and a large screen: the
// dice in the hand are seen by the orbit camera, and once at rest from
// above, each big enough to read its face.
TEST_F(GameScreens, DiceAreSeenClearlyInBothViews) {
  struct Size {
    int width, height;
  };
  std::vector<float> panelAspects;
  for (Size size : {Size{800, 600}, Size{1280, 1024}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    writeConfig(size.width, size.height);
    testing::internal::CaptureStderr();
    {
      GameApp game(config.c_str());
      GameRuntime runtime(game);
      runtime.playsIntro = false;
      game.init();
      ASSERT_TRUE(runtime.fatalError.empty()) << runtime.fatalError;
      int w = 0, h = 0;
      ASSERT_TRUE(runtime.screenSize(w, h));
      ASSERT_EQ(w * 10000 + h, size.width * 10000 + size.height) << "drawn at " << w << " x " << h;
      std::string tag = std::to_string(size.width);
      // Play, then to the game with the settings as they are.
      click(game, runtime, 0, 125);  // Play
      Shot players = shoot(game, runtime, "players_" + tag);
      panelAspects.push_back(goldFrame(players).aspect());
      click(game, runtime, 330, -310);  // to the game
      ASSERT_EQ(game.appState, GAME);
      Shot hand = shoot(game, runtime, "hand_" + tag);
      game.onGameClick();  // the dice fall
      for (int f = 0; f < 8; ++f)
        game.updateFrame();
      Shot falling = shoot(game, runtime, "throw_" + tag);
      ASSERT_TRUE(playUntilChoosing(game));
      Shot choosing = shoot(game, runtime, "choosing_" + tag);
      game.shutdown();

      // In the hand and falling the dice are about 0.27 from the eye; at
      // rest, seen from above, a die is 0.01 of the 0.35-high view.
      EXPECT_GT(ivoryPixelsOnTable(hand), fiveDiceOf(hand, 0.03f));
      EXPECT_GT(ivoryPixelsOnTable(falling), fiveDiceOf(falling, 0.03f));
      EXPECT_GT(ivoryPixelsOnTable(choosing), fiveDiceOf(choosing, 0.02f));
      // Seen from above the round table is round on every screen.
      Box felt = feltBox(choosing);
      EXPECT_NEAR(felt.aspect(), 1.0f, 0.015f)
          << "felt " << felt.right - felt.left + 1 << " x " << felt.bottom - felt.top + 1;

      // The cursor's square is transparent beside the arrow: its top right
      // corner shows the table as the pixels just right of the square do.
      const int x = game.mouseX, y = game.mouseY;
      ASSERT_LT(x + 30, choosing.width);
      const uint8_t *inside = choosing.at(x + 22, y + 3), *outside = choosing.at(x + 29, y + 3);
      EXPECT_GT(inside[0] + inside[1] + inside[2], 60) << "black square around the cursor";
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(inside[c], outside[c], 40) << c;
    }
    testing::internal::GetCapturedStderr();
  }
  // The menus keep their shape whatever the screen's: the new game's
  // panel is as wide for its height at 5:4 as at 4:3.
  ASSERT_EQ(panelAspects.size(), 2u);
  EXPECT_NEAR(panelAspects[1] / panelAspects[0], 1.0f, 0.01f) << panelAspects[0] << " " << panelAspects[1];
}

// Hue (degrees) and saturation (0 to 1) of a pixel.
void hueSaturation(const uint8_t *p, double *hue, double *saturation) {
  const double r = p[0], g = p[1], b = p[2];
  const double hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b)), d = hi - lo;
  *saturation = hi > 0 ? d / hi : 0;
  if (d <= 0)
    *hue = 0;
  else if (hi == r)
    *hue = std::fmod(60 * (g - b) / d + 360, 360);
  else if (hi == g)
    *hue = 60 * (b - r) / d + 120;
  else
    *hue = 60 * (r - g) / d + 240;
}

// Where the camera can be during a game: the orbit over the range of
// elevations a drag allows, at azimuths all round, and the view from
// above (elevation -1 here).
struct CameraPlace {
  float elevation, azimuth;
};

std::vector<CameraPlace> cameraPlaces() {
  std::vector<CameraPlace> places;
  for (float elevation : {312.0f, 326.5f, 341.0f, 355.5f, 370.0f})
    for (float azimuth : {0.0f, 90.0f, 180.0f, 270.0f})
      places.push_back(CameraPlace{elevation, azimuth});
  places.push_back(CameraPlace{-1, 0});
  return places;
}

// The felt keeps its green wherever the camera is: no highlight washes it
// out. Which pixels are felt is told by drawing every view twice, on the
// generated data set and on a copy whose felt is plain magenta: the pixels
// magenta there and not here are the felt's (the dice are out of the way). Of those (the
// gold ring aside) nearly all keep a green hue and a saturation of at least
// 0.6 (the felt seen right has 0.86 from everywhere; lit, washed out, 0.23).
TEST_F(GameScreens, TheFeltKeepsItsGreenFromEveryView) {
  const int W = 800, H = 600;
  writeConfig(W, H);
  const std::string plainFelt = generateInto("data");
  ASSERT_FALSE(plainFelt.empty());
  std::vector<uint8_t> magenta(512 * 512 * 4);
  for (size_t i = 0; i < magenta.size(); i += 4) {
    magenta[i] = magenta[i + 2] = magenta[i + 3] = 255;
    magenta[i + 1] = 0;
  }
  ASSERT_TRUE(writeScreenshot(plainFelt + "/felt.png", magenta, 512, 512));
  const std::vector<CameraPlace> places = cameraPlaces();
  std::vector<Shot> shots[2];
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(chdir(((pass == 0 ? dataDir() : plainFelt) + "/..").c_str()), 0);
    atTheMenus([&](GameApp &game, GameRuntime &runtime) {
      click(game, runtime, 0, 125);     // Play
      click(game, runtime, 330, -310);  // to the game: the dice in the hand
      ASSERT_EQ(game.appState, GAME);
      // No die on the table: their shadows, wherever the hand holds them,
      // would darken the felt by a different amount in every game.
      for (int &d : game.toThrow)
        d = 0;
      for (const CameraPlace &place : places) {
        const bool above = place.elevation < 0;
        // The view from above shows the table before the first throw.
        game.turnPhase = above ? CHOOSING : ROLLING;
        if (!above) {
          game.cameraElevation = place.elevation;
          game.cameraAzimuth = place.azimuth;
        }
        game.renderFrame();
        std::string name;
        if (pass == 0 && (above || place.azimuth == 0))
          name = above ? "felt_above" : "felt_" + std::to_string(int(place.elevation));
        shots[pass].push_back(shoot(game, runtime, name));
      }
      game.turnPhase = ROLLING;
    });
  }
  ASSERT_EQ(chdir((dataDir() + "/..").c_str()), 0);

  double lowestSaturation = 1, lowestHue = 360, highestHue = 0;
  for (size_t v = 0; v < places.size(); ++v) {
    const Shot &felt = shots[0][v], &plain = shots[1][v];
    std::vector<double> saturations;
    int feltPixels = 0, green = 0;
    double hueSum = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Felt: magenta in the copy's frame, and not so in the data set's
        // (each game shows other portraits in the player's panel).
        const uint8_t *p = felt.at(x, y), *q = plain.at(x, y);
        const bool magenta = q[0] > q[1] + 60 && q[2] > q[1] + 60;
        if (!magenta || std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 60)
          continue;
        ++feltPixels;
        double hue, saturation;
        hueSaturation(p, &hue, &saturation);
        if (hue >= 90 && hue <= 170) {
          ++green;
          hueSum += hue;
        }
        saturations.push_back(saturation);
      }
    std::string where = places[v].elevation < 0 ? std::string("from above")
                                                : "elevation " + std::to_string(places[v].elevation) +
                                                      ", azimuth " + std::to_string(places[v].azimuth);
    ASSERT_GT(feltPixels, W * H / 50) << where << ": no felt seen";
    std::sort(saturations.begin(), saturations.end());
    // The weakest twentieth: the ring, the shadows and the felt's edge.
    const double saturation = saturations[saturations.size() / 20];
    const double hue = green > 0 ? hueSum / green : 0;
    lowestSaturation = std::min(lowestSaturation, saturation);
    lowestHue = std::min(lowestHue, hue);
    highestHue = std::max(highestHue, hue);
    std::printf("felt %s: %d pixels, %.1f%% green, mean hue %.0f, saturation of the weakest 5%% %.2f\n",
                where.c_str(), feltPixels, 100.0 * green / feltPixels, hue, saturation);
    EXPECT_GE(green, feltPixels * 9 / 10) << where << ": the felt is not green";
    EXPECT_GE(saturation, 0.6) << where << ": the felt is washed out";
  }
  std::printf("felt over every view: mean hue %.0f to %.0f, saturation at least %.2f\n", lowestHue,
              highestHue, lowestSaturation);
}

// The mean spread between the strongest and weakest channel over every
// 16th pixel: about 35 for the menus over their sky, near 0 in grey.
double meanSaturation(const Shot &s) {
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i + 2 < s.rgba.size(); i += 4 * 16, ++n) {
    const uint8_t *p = &s.rgba[i];
    sum += std::max(p[0], std::max(p[1], p[2])) - std::min(p[0], std::min(p[1], p[2]));
  }
  return n > 0 ? sum / n : 0;
}

// What the intro leaves behind does not change the menus: the main menu
// after the logo (cut short by a key) and the title picture (skipped by
// Escape) is drawn as a game started without them draws it, and in the
// seconds after no frame loses its colours (the whole menu was once seen
// in grey after Escape had skipped the picture).
TEST_F(GameScreens, TheIntroLeavesTheMenusAsTheyAre) {
  writeConfig(1024, 768);
  std::vector<Shot> first;
  for (bool intro : {false, true}) {
    SCOPED_TRACE(intro ? "after the intro" : "without it");
    testing::internal::CaptureStderr();
    GameApp game(config.c_str());
    GameRuntime runtime(game);
    runtime.playsIntro = intro;
    // A key release cuts the logo short; Escape, pressed again and again
    // from another thread until the game is started, skips the picture.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Event up = {};
    up.type = SDL_KEYUP;
    up.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&up);
    std::atomic<bool> started{false};
    std::thread escape([&] {
      while (intro && !started) {
        SDL_Event down = {};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&down);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    game.init();
    started = true;
    escape.join();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    ASSERT_TRUE(runtime.fatalError.empty()) << runtime.fatalError;
    ASSERT_EQ(game.appState, MENUS);
    // The sky is seen through the view the frame before left.
    game.renderFrame();
    first.push_back(shoot(game, runtime, intro ? "menu_after_intro" : "menu_without_intro"));
    const double colour = meanSaturation(first.back());
    EXPECT_GT(colour, 20.0);
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(3);) {
      game.updateFrame();
      Shot s = shoot(game, runtime, "");
      EXPECT_GT(meanSaturation(s), 0.8 * colour) << "a frame of the menus in grey";
    }
    game.shutdown();
    testing::internal::GetCapturedStderr();
  }
  ASSERT_EQ(first.size(), 2u);
  int differing = 0;
  for (size_t i = 0; i < first[0].rgba.size(); ++i)
    differing += std::abs(first[0].rgba[i] - first[1].rgba[i]) > 8 ? 1 : 0;
  EXPECT_EQ(differing, 0) << "the menus differ after the intro";
}

// The relative luminance of a pixel (its sRGB channels made linear).
double luminance(const uint8_t *p) {
  double l = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int c = 0; c < 3; ++c) {
    double v = p[c] / 255.0;
    l += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return l;
}

// The band of shade behind the rules: the columns where the frame is
// darker than the sky alone (drawn in the start-up state, which shows
// nothing over it) over rows [top, bottom).
Box shadeBand(const Shot &rules, const Shot &sky, int top, int bottom) {
  Box band;
  for (int x = 0; x < rules.width; ++x) {
    int darker = 0, lit = 0;
    for (int y = top; y < bottom; ++y) {
      const uint8_t *r = rules.at(x, y), *s = sky.at(x, y);
      if (s[0] + s[1] + s[2] < 45)
        continue;  // too dark a sky to tell
      ++lit;
      darker += r[0] + r[1] + r[2] < (s[0] + s[1] + s[2]) * 3 / 4 ? 1 : 0;
    }
    if (lit > 20 && darker * 2 > lit)
      band = Box{std::min(band.left, x), top, std::max(band.right, x), bottom - 1};
  }
  return band;
}

// The rules screen from the main menu at each size the options offer: the
// generated rules in the game's italic font, in the band between the
// margins, light grey with no hue, the band of shade behind them and the
// text in the middle of the screen. They can be read over every part of
// the turning sky: at twelve of its angles the text's colour stands out
// at least 4.5 : 1 from the brightest pixel behind any part of the text
// (the frame drawn again without the text tells what is behind it).
TEST_F(GameScreens, RulesAreDrawnInTheirBandAndCanBeRead) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{800, 600}, Size{1024, 768}, Size{1280, 1024}}) {
    const std::string tag = std::to_string(size.width);
    SCOPED_TRACE(tag + "x" + std::to_string(size.height));
    writeConfig(size.width, size.height);
    atTheMenus([&](GameApp &game, GameRuntime &runtime) {
      ASSERT_GT(game.rulesLineCount, 20);
      click(game, runtime, 0, 25);  // Rules
      ASSERT_EQ(game.appState, RULES);
      Shot rules = shoot(game, runtime, "rules_" + tag);
      ASSERT_EQ(rules.width * 10000 + rules.height, size.width * 10000 + size.height);
      auto grey = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
          for (int x = 0; x < rules.width; ++x) {
            const uint8_t *p = rules.at(x, y);
            int lo = std::min(p[0], std::min(p[1], p[2])), hi = std::max(p[0], std::max(p[1], p[2]));
            n += hi - lo < 10 && lo > 150 ? 1 : 0;
          }
        return n;
      };
      EXPECT_GT(grey(85, 110), 200);  // the first line, centred on y = 100
      EXPECT_LT(grey(0, 45), 20);

      for (int a = 0; a < 12; ++a) {
        // Each frame sees the sky through the view the one before left: a
        // first frame at the angle settles it.
        game.backgroundAngle = 120.0f * float(a);
        game.renderFrame();
        // Two of the angles are kept to be looked at.
        const std::string name = a == 0 || a == 6 ? "rules_" + tag + "_sky_" + std::to_string(a * 120) : "";
        Shot text = shoot(game, runtime, name);
        std::vector<int> lines;
        std::swap(lines, game.rulesTextures);
        Shot behind = shoot(game, runtime, name.empty() ? name : name + "_behind");
        std::swap(lines, game.rulesTextures);
        // The text's pixels, its colour (its brightest pixel: the fully
        // covered ones show it), and the box they lie in.
        Box box;
        double textLuminance = 0;
        for (int y = 0; y < text.height; ++y)
          for (int x = 0; x < text.width; ++x) {
            const uint8_t *t = text.at(x, y), *b = behind.at(x, y);
            if (std::abs(t[0] - b[0]) + std::abs(t[1] - b[1]) + std::abs(t[2] - b[2]) < 30)
              continue;
            box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                      std::max(box.bottom, y)};
            textLuminance = std::max(textLuminance, luminance(t));
          }
        ASSERT_GT(box.right, box.left) << "no text at angle " << game.backgroundAngle;
        double brightest = 0;
        for (int y = box.top; y <= box.bottom; ++y)
          for (int x = box.left; x <= box.right; ++x)
            brightest = std::max(brightest, luminance(behind.at(x, y)));
        double contrast = (textLuminance + 0.05) / (brightest + 0.05);
        EXPECT_GE(contrast, 4.5) << "sky angle " << game.backgroundAngle << ": text " << textLuminance
                                 << ", brightest behind it " << brightest;
        if (a != 0)
          continue;
        // The band and the text in the middle of the screen, the text inside
        // the band: the sky alone, at the same angle, shows where the band is.
        game.appState = STARTUP;
        game.renderFrame();
        Shot sky = shoot(game, runtime, "");
        game.appState = RULES;
        Box band = shadeBand(behind, sky, box.top, box.bottom + 1);
        ASSERT_GT(band.right, band.left) << "no band of shade behind the rules";
        const double middle = (rules.width - 1) / 2.0;
        const double bandOffset = (band.left + band.right) / 2.0 - middle,
                     textOffset = (box.left + box.right) / 2.0 - middle;
        std::printf(
            "rules at %dx%d: band %d-%d (centre off by %.1f), text %d-%d (off by %.1f), contrast %.1f\n",
            size.width, size.height, band.left, band.right, bandOffset, box.left, box.right, textOffset,
            contrast);
        EXPECT_LE(std::fabs(bandOffset), 3.0) << "band " << band.left << "-" << band.right;
        // The widest line fills the column; the italic lean moves its ink by
        // a pixel or two.
        EXPECT_LE(std::fabs(textOffset), 6.0) << "text " << box.left << "-" << box.right;
        EXPECT_GT(box.left, band.left);
        EXPECT_LT(box.right, band.right);
      }
    });
  }
}

}  // namespace
