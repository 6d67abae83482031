// The full-screen window in each of the game's video modes, mode changes
// (which may destroy the GL context) and a lost context found by
// RenderCore::beginFrame.
#include "render/gfx/gl_fixture.h"

#include <SDL.h>

namespace {

class GlVideoMode : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
  }
  void TearDown() override {
    renderer.releaseAll();
    platform->closeWindow();
  }

  Rgba pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, platform->windowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
  }

  // One frame with a textured quad; the pixel at its centre.
  Rgba drawTextured(GfxTexture *t) {
    renderer.beginFrame();
    renderer.clear();
    renderer.setState(STATE_TEXTURE, 1);
    renderer.device->setTexture(0, t);
    renderer.drawQuad2D(ScreenRect(10, 10, 20, 20), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    Rgba p = pixel(20, 20);
    renderer.device->setTexture(0, nullptr);
    renderer.endFrame();
    renderer.present();
    return p;
  }

  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(true);
  RenderCore renderer{platform.get()};
};

TEST_F(GlVideoMode, EachGameModeOpensAndATextureSurvivesEveryChange) {
  ASSERT_EQ(renderer.setVideoMode(800, 600, 1), 1);
  renderer.setupViewportMatrix();
  EXPECT_EQ(renderer.screenWidth, 800);
  EXPECT_EQ(renderer.screenHeight, 600);
  GfxTexture *t = nullptr;
  ASSERT_EQ(renderer.device->createTexture(4, 4, 1, 0, GFX_FMT_R5G6B5, GFX_POOL_MANAGED, &t), GFX_OK);
  GfxLockedRect r;
  ASSERT_EQ(t->lockRect(0, &r), GFX_OK);
  for (int i = 0; i < 4 * 4; i++)
    static_cast<uint16_t *>(r.bits)[i] = 0x07e0;  // green
  t->unlockRect(0);
  EXPECT_TRUE(near(drawTextured(t), 0, 255, 0, 4));

  // A mode larger than the display becomes the largest listed one that fits.
  GfxDisplayMode listed[64];
  int count = 0;
  GfxModeListKind kind = platform->listModes(listed, 64, &count);
  const int modes[][2] = {{1024, 768}, {1280, 1024}, {800, 600}};
  for (const auto &m : modes) {
    int w = 0, h = 0;
    chooseScreenMode(listed, count < 64 ? count : 64, kind, m[0], m[1], &w, &h);
    ASSERT_EQ(renderer.setVideoMode(m[0], m[1], 1), 1) << m[0] << "x" << m[1];
    renderer.setupViewportMatrix();
    EXPECT_EQ(renderer.screenWidth, w);
    EXPECT_EQ(renderer.screenHeight, h);
    EXPECT_EQ(platform->windowWidth(), w);
    EXPECT_EQ(platform->windowHeight(), h);
    EXPECT_EQ(renderer.device->testCooperativeLevel(), GFX_OK);
    EXPECT_TRUE(near(drawTextured(t), 0, 255, 0, 4)) << m[0] << "x" << m[1];
  }
  t->release();
}

// Something else reopening the window (without GL, then with GL again)
// takes the context away: the next frame resets the device and is skipped,
// the one after draws again.
TEST_F(GlVideoMode, LostContextIsResetByBeginFrame) {
  ASSERT_EQ(renderer.setVideoMode(800, 600, 1), 1);
  renderer.setupViewportMatrix();
  ASSERT_NE(SDL_SetVideoMode(800, 600, 0, SDL_SWSURFACE), nullptr);
  ASSERT_TRUE(platform->setVideoMode(800, 600, 16));
  EXPECT_EQ(renderer.device->testCooperativeLevel(), GFX_DEVICE_NOT_RESET);
  EXPECT_FALSE(renderer.beginFrame());
  renderer.endFrame();
  EXPECT_TRUE(renderer.beginFrame());
  renderer.clear();
  renderer.setState(STATE_TEXTURE, 0);
  renderer.drawQuad2D(ScreenRect(0, 0, 50, 50), UvRect(0, 0, 1, 1), Colour(1, 0, 0));
  EXPECT_TRUE(near(pixel(25, 25), 255, 0, 0, 8)) << pixel(25, 25);
  renderer.endFrame();
}

}  // namespace
