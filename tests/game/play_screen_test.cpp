// The game's own screens drawn for real on OpenGL: the rules text in its
// band, scrolled by the keys. Screenshots are saved beside the test.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <dlfcn.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/game_runtime.h"
#include "render/shots/screenshot.h"

namespace {

// Pixels brighter than black in rows [top, bottom).
int litPixels(const std::vector<uint8_t> &rgba, int width, int top, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t *p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (p[0] + p[1] + p[2] > 60) ++lit;
    }
  return lit;
}

std::string utf16(const std::string &text) {
  std::string out = "\xFF\xFE";
  for (char c : text) out += std::string{c, '\0'};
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
    std::system(("mkdir -p '" + dir + "/data' && cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" +
                 dir + "/data/font.ttf'").c_str());
    char cwd[4096];
    home = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (chdir(home.c_str()) != 0) ADD_FAILURE();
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
    for (int i = 0; i < 200; ++i) game.handleEvent(InputEvent::keyDown(KEY_DOWN));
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

}  // namespace
