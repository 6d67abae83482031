// A small menu scene drawn by OpenGL under an X server: its widgets appear
// where the camera puts them (the pixels the mouse would pick each widget
// at show that widget's texture), a hidden widget shows nowhere, and the
// picture is saved for a look (menu_scene.png in the test's build folder).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/core/render_core.h"
#include "scene/menu_draw.h"
#include "scene/menu_scene.h"
#include "scene/menu_script.h"
#include "scene/widgets.h"
#include "model_fixture.h"
#include "scene_data.h"
#include "script_fixture.h"

namespace {

const int W = 800, H = 600;

bool savePng(const std::string &path, const std::vector<unsigned char> &rgba, int w, int h) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++)
    png_write_row(png, const_cast<unsigned char *>(&rgba[size_t(y) * w * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  return true;
}

class MenuScreenshot : public ::testing::Test {
protected:
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = nullptr;
  RenderedScene scene;
  std::vector<unsigned char> image;  // top row first

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    renderer = new RenderCore(platform.get());
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    renderer->setupViewportMatrix();
    scene.renderer = renderer;
  }
  void TearDown() override {
    scene.clear();
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    platform->closeWindow();
  }
  void grab() {
    image.assign(size_t(W) * H * 4, 0);
    std::vector<unsigned char> rows(image.size());
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < H; y++)
      std::copy(&rows[size_t(H - 1 - y) * W * 4], &rows[size_t(H - y) * W * 4], &image[size_t(y) * W * 4]);
  }
  // The share of pixels in the box around (x, y) that are near colour.
  double share(int x, int y, int r, int g, int b, int half = 10) {
    int n = 0, in = 0;
    for (int j = y - half; j <= y + half; j++)
      for (int i = x - half; i <= x + half; i++) {
        const unsigned char *p = &image[(size_t(j) * W + i) * 4];
        n++;
        if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40)
          in++;
      }
    return double(in) / n;
  }
};

TEST_F(MenuScreenshot, WidgetsShowWhereTheCameraPutsThem) {
  std::string square = scratchPath("shot_square.3ds");
  ASSERT_TRUE(writeSquare3ds(square));
  auto widget = [&](const char *name, const char *texture, float x, float y, float z) {
    return std::string("createButton('") + name + "') loadMesh('" + square + "') setTexture('" +
           sceneData(texture) +
           "', 'ID_BUTTON_NORMAL') setRotation(-90, 0, 0) setScale(60, 60, 60) setPosition(" +
           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ") ";
  };
  // A perspective camera 500 in front of the widgets plane, and a nearer
  // white widget that overlaps the green one and must cover it.
  std::string script = "createCamera('CAMERA', 10, 2000, 0, 60) setPosition(0, 0, 500) " +
                       widget("RED", "red.png", -200, 100, 0) + widget("GREEN", "green.png", 200, -100, 0) +
                       widget("WHITE", "white.png", 260, -100, 100) + widget("HIDDEN", "blue.png", 0, 0, 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(runMenuScriptText(scene, script.data(), script.size(), "shot.lub"));
  std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_EQ(messages, "");
  scene.findNodeByName("HIDDEN")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  scene.processEvents(0.0f);

  ASSERT_TRUE(renderer->beginFrame());
  renderer->clear();
  drawMenuScene(scene, *renderer);
  grab();
  renderer->endFrame();
  std::string shot = std::string(SHOT_DIR) + "/menu_scene.png";
  EXPECT_TRUE(savePng(shot, image, W, H));

  // Find each widget's centre on the screen by the pick: scan the screen
  // for the pixels that hit it, and compare with the colours drawn there.
  struct Want {
    const char *name;
    int r, g, b;
  };
  for (Want w : {Want{"RED", 255, 0, 0}, Want{"WHITE", 255, 255, 255}}) {
    Button *b = dynamic_cast<Button *>(scene.findNodeByName(w.name));
    long sx = 0, sy = 0, hits = 0;
    for (int y = 0; y < H; y += 4)
      for (int x = 0; x < W; x += 4)
        if (b->hitTest(x, y)) {
          sx += x;
          sy += y;
          hits++;
        }
    ASSERT_GT(hits, 20) << w.name;
    int cx = int(sx / hits), cy = int(sy / hits);
    EXPECT_GT(share(cx, cy, w.r, w.g, w.b), 0.9) << w.name << " at " << cx << ", " << cy;
  }
  // The green widget shows only beside the white one that covers its
  // right part; the hidden blue one and the screen centre show nothing.
  Button *green = dynamic_cast<Button *>(scene.findNodeByName("GREEN"));
  int gx = -1, gy = -1;
  for (int y = 0; y < H && gx < 0; y += 2)
    for (int x = 0; x < W && gx < 0; x += 2)
      if (green->hitTest(x, y) && green->hitTest(x + 12, y + 12) &&
          !scene.findNodeByName("WHITE")->hitTest(x + 24, y + 12))
        gx = x + 12, gy = y + 12;
  ASSERT_GE(gx, 0);
  EXPECT_GT(share(gx, gy, 0, 255, 0, 4), 0.9) << gx << ", " << gy;
  EXPECT_GT(share(W / 2, H / 2, 0, 0, 0), 0.99);
}

// The same through MenuScene with a real font: a white button shows its
// black text centred on it, and the text field below it its own.
TEST(MenuSceneShot, TextsShowCentredOnTheirWidgets) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = new RenderCore(platform.get());
  ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
  renderer->setupViewportMatrix();
  std::string square = scratchPath("shot_upright.3ds");
  SquareShape upright;
  upright.upright = true;
  upright.halfWidth = 120.0f;
  upright.halfHeight = 40.0f;
  ASSERT_TRUE(writeSquare3ds(square, upright));
  std::vector<unsigned char> image(size_t(W) * H * 4);
  {
    MenuScene scene;
    scene.bindRenderer(renderer);
    std::string script =
        "createCamera('CAMERA', 10, 2000, 0, 60) setPosition(0, 0, 500) "
        "loadFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 40, 0,0,0, 0,0,0, 0,0,0, 0, 0, 1, "
        "'BOLD') "
        "createButton('BUTTON') loadMesh('" +
        square + "') setTexture('" + sceneData("white.png") +
        "', "
        "'ID_BUTTON_NORMAL') setPosition(0, 100, 0) "
        "createText('FIELD') loadMesh('" +
        square + "') setTexture('" + sceneData("white.png") +
        "', "
        "'ID_TEXT_NORMAL') setPosition(0, -100, 0) setNbChar(12)";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(runMenuScriptText(scene, script.data(), script.size(), "shot.lub"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    writeNodeText(scene, scene.findNodeByName("BUTTON"), u"Menu");
    writeNodeText(scene, scene.findNodeByName("FIELD"), u"Name");
    scene.processEvents(0.0f);
    ASSERT_TRUE(renderer->beginFrame());
    renderer->clear();
    scene.render();
    std::vector<unsigned char> rows(image.size());
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < H; y++)
      std::copy(&rows[size_t(H - 1 - y) * W * 4], &rows[size_t(H - y) * W * 4], &image[size_t(y) * W * 4]);
    renderer->endFrame();
    EXPECT_TRUE(savePng(std::string(SHOT_DIR) + "/menu_texts.png", image, W, H));

    // Within each widget (found by the pick) the dark pixels of its text
    // sit around the widget's centre, with white around them.
    for (const char *name : {"BUTTON", "FIELD"}) {
      Node *widget = scene.findNodeByName(name);
      long wx = 0, wy = 0, wn = 0, dx = 0, dy = 0, dn = 0, white = 0;
      for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; x += 2) {
          if (!widget->hitTest(x, y))
            continue;
          wx += x, wy += y, wn++;
          const unsigned char *p = &image[(size_t(y) * W + x) * 4];
          if (p[0] < 100 && p[1] < 100 && p[2] < 100)
            dx += x, dy += y, dn++;
          else if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            white++;
        }
      ASSERT_GT(wn, 100) << name;
      EXPECT_GT(dn, 20) << name << ": no text drawn";
      EXPECT_GT(white, dn) << name;
      if (dn > 0) {
        EXPECT_NEAR(double(dx) / dn, double(wx) / wn, 15.0) << name;
        EXPECT_NEAR(double(dy) / dn, double(wy) / wn, 15.0) << name;
      }
    }
    scene.clear();
  }
  renderer->releaseAll();
  delete renderer;
  platform->closeWindow();
}

}  // namespace
