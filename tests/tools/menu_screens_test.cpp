// The generated menus drawn by OpenGL under an X server, each menu on its
// own as the game shows it: every button appears where the mouse picks it,
// and each screen is saved (menu_<name>.png in the test's build folder) to
// be looked at.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data_set.h"
#include "gen/png_write.h"
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/core/render_core.h"
#include "scene/menu_scene.h"
#include "scene/menu_script.h"
#include "scene/widgets.h"

namespace {

const int W = 1024, H = 768;

class MenuScreens : public ::testing::Test {
protected:
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = nullptr;
  MenuScene scene;
  std::vector<uint8_t> image;  // RGB, top row first

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    ASSERT_FALSE(dataDir().empty());
    renderer = new RenderCore(platform.get());
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    renderer->setupViewportMatrix();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((dataDir() + "/..").c_str()), 0);
    scene.bindRenderer(renderer);
    testing::internal::CaptureStderr();
    bool loaded = loadMenuScript(scene, "./data/menu.lub", "./data/menu.txt");
    std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(messages, "");
    scene.processEvents(0);
    // What the game does after the script: widgets laid out for 800 x 600
    // moved to the 1024 x 768 screen.
    for (const char *n : {"MENU_GRID", "GRAPH_PHOTO_INTER", "TXT_NAME_INTER", "GRAPH_AUTOMATIC"}) {
      Node *node = scene.findNodeByName(n);
      node->position[0] += node->position[0] > 0 ? 112 : -112;
      node->position[1] += node->position[1] > 0 ? 84 : -84;
    }
    for (const char *n : {"GRAPH_NBSHOOT_INTER", "TXT_NBSHOOT_INTER", "BUT_NXTSHOOT", "GRA_NXTSHOOTN"}) {
      Node *node = scene.findNodeByName(n);
      node->position[0] *= 0.0025f * W / 2;
      node->position[1] *= 0.0033333334f * H / 2;
    }
  }
  void TearDown() override {
    scene.clear();
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    platform->closeWindow();
  }

  void show(const char *name, bool on) {
    Node *n = scene.findNodeByName(name);
    ASSERT_NE(n, nullptr) << name;
    if (on)
      n->flags |= NODE_VISIBLE | NODE_ACTIVE;
    else
      n->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  }

  void draw() {
    scene.processEvents(0);
    ASSERT_TRUE(renderer->beginFrame());
    renderer->clear();
    // The states the game's frame leaves before it draws the menus.
    renderer->setState(STATE_LIGHTING, 0);
    renderer->setState(STATE_CULL, 4);
    renderer->setState(STATE_TEXTURE, 1);
    renderer->setState(STATE_BLEND, 0);
    renderer->setState(STATE_SPECULAR, 0);
    renderer->setState(STATE_ZBUFFER, 0);
    scene.render();
    std::vector<uint8_t> rows(size_t(W) * H * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    renderer->endFrame();
    image.assign(size_t(W) * H * 3, 0);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        for (int c = 0; c < 3; c++)
          image[(size_t(y) * W + x) * 3 + c] = rows[(size_t(H - 1 - y) * W + x) * 4 + c];
  }
};

TEST_F(MenuScreens, EveryMenuShowsItsButtonsWhereTheyArePicked) {
  const char *menus[] = {"MENU_MAIN",       "MENU_OPTION", "MENU_PLAYER",  "MENU_CREDIT",
                         "MENU_SURETOQUIT", "MENU_PAUSE",  "MENU_ENDGAME", "GAME"};
  for (const char *menu : menus) {
    for (const char *m : menus)
      show(m, false);
    show("MENU", std::string(menu) != "GAME");
    show(menu, true);
    if (std::string(menu) == "GAME")
      for (const char *n : {"MENU_GRID", "MENU_INTERFACE", "GRAPH_INTERF_TEXT", "BUT_COL1_MINI"})
        show(n, true);
    draw();
    std::string shot = std::string(SHOT_DIR) + "/menu_" + menu + ".png";
    EXPECT_TRUE(writePng(shot, W, H, PNG_RGB, image)) << shot;
    // Each shown button with a picture is picked at its centre and drawn
    // there (not the cleared background).
    int buttons = 0;
    for (int i = 0;; i++) {
      Node *n = scene.findNodeById(i + 1);
      if (!n && i > 2000)
        break;
      Button *b = dynamic_cast<Button *>(n);
      if (!b || !isWidgetShown(b) || b->stateTextures[0] < 0 ||
          std::string(b->name).rfind("BUTTON_PHOTO", 0) == 0)
        continue;
      float x = b->position[0], y = b->position[1];
      for (Node *f = b->father; f; f = f->father) {
        x += f->position[0];
        y += f->position[1];
      }
      int sx = W / 2 + int(x), sy = H / 2 - int(y);
      EXPECT_TRUE(b->hitTest(sx, sy)) << menu << ": " << b->name << " is not picked at " << sx << ", " << sy;
      const uint8_t *p = &image[(size_t(sy) * W + sx) * 3];
      EXPECT_GT(p[0] + p[1] + p[2], 30) << menu << ": " << b->name << " is not drawn at " << sx << ", " << sy;
      buttons++;
    }
    if (std::string(menu) != "MENU_CREDIT") {  // a click anywhere closes the credits
      EXPECT_GT(buttons, 0) << menu;
    }
  }
}

}  // namespace
