// Render-target textures on the OpenGL backend: what is drawn into one
// shows, upright, on a quad drawn with it; culling and the vertex-shader
// path agree with the window's; the textures come back after a video-mode
// change and a lost device, without leaving objects behind. Pictures go to
// render_target_*.png in the build folder's screenshots/.
#include "render/gfx/gl_fixture.h"
#include "render/shots/screenshot.h"

#include "render/effect/effect_runtime.h"

#include <SDL.h>

#include <sys/stat.h>

#include <cstring>

namespace {

class GlRenderTarget : public GlFixture {
protected:
  int before = 0;  // the backend's objects before the renderer was made

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    before = gfxGlLiveObjects();
    renderer = new RenderCore(platform.get());
    renderer->setState(STATE_RENDER_TARGETS, 39);  // two slots
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    renderer->setupViewportMatrix();
    device = renderer->device;
    ASSERT_TRUE(renderer->renderTargetsOn) << "render targets switched themselves off";
    ASSERT_NE(renderer->renderTargets[0].texture, nullptr);
    ASSERT_NE(renderer->renderTargets[1].texture, nullptr);
  }

  // Four coloured quarters into target slot 0 (128 x 128): red top left,
  // green top right, blue bottom left, white bottom right.
  void drawQuarters() {
    renderer->setState(STATE_RENDER_TARGET, 14);
    ASSERT_EQ(renderer->currentTarget, 14);
    renderer->clear();
    int side = renderer->renderTargetSize[0];
    float h = static_cast<float>(side) / 2;
    rect(0, 0, h, h, 1, 0, 0);
    rect(h, 0, h, h, 0, 1, 0);
    rect(0, h, h, h, 0, 0, 1);
    rect(h, h, h, h, 1, 1, 1);
    renderer->setState(STATE_RENDER_TARGET, 13);
  }

  // Target slot 0 on a quad over the whole window.
  void showTarget() {
    renderer->clear();
    renderer->setState(STATE_TEXTURE, 1);
    renderer->bindTexture(-1);
    renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    renderer->flush2D();
  }

  void expectQuarters(const char *when) {
    EXPECT_TRUE(near(pixel(16, 16), 255, 0, 0, 8)) << when << " " << pixel(16, 16);
    EXPECT_TRUE(near(pixel(48, 16), 0, 255, 0, 8)) << when << " " << pixel(48, 16);
    EXPECT_TRUE(near(pixel(16, 48), 0, 0, 255, 8)) << when << " " << pixel(16, 48);
    EXPECT_TRUE(near(pixel(48, 48), 255, 255, 255, 8)) << when << " " << pixel(48, 48);
  }

  void frame(const char *when, const std::string &shot) {
    ASSERT_TRUE(renderer->beginFrame()) << when;
    drawQuarters();
    showTarget();
    expectQuarters(when);
    writeScreenshot(buildScreenshotPath(shot), readBackBuffer(W, H), W, H);
    renderer->endFrame();
    renderer->present();
  }
};

TEST_F(GlRenderTarget, WhatIsDrawnIntoATargetShowsUprightOnAQuad) {
  frame("first frame", "render_target_quarters");
  // Back on the window, drawing goes there again.
  renderer->beginFrame();
  renderer->clear();
  rect(0, 0, 8, 8, 0, 1, 1);
  EXPECT_TRUE(near(pixel(4, 4), 0, 255, 255, 8));
  renderer->endFrame();
}

// A triangle wound clockwise on the screen, drawn under each cull mode, is
// kept or culled alike in the window and in a target texture; so is one
// through a vertex shader (the path the effects take).
TEST_F(GlRenderTarget, CullingAndShadersMatchTheWindow) {
  GfxEffect *effect = nullptr;
  const char *text =
      "TECHNIQUE T0 { PASS P0 {\n"
      "  VertexShader = decl { stream 0; float v0[4]; d3dcolor v5[1]; float v7[2]; }\n"
      "  asm { vs.1.1\n mov oPos, v0\n mov oD0, v5\n };\n"
      "} }\n";
  ASSERT_EQ(createTextEffect(device, text, static_cast<int>(std::strlen(text)), &effect), GFX_OK);
  // Corners as fractions of the target's side, y down: the fixed-function
  // triangle at the top left, the shader's at the top right.
  const float corners[3][2] = {{0, 0}, {0.45f, 0}, {0, 0.45f}};
  for (int cull : {0, 4, 5}) {
    bool kept = cull != 4;  // 4 culls clockwise triangles
    for (int target = 0; target < 2; target++) {
      SCOPED_TRACE(std::string(target ? "target" : "window") + ", cull " + std::to_string(cull));
      renderer->beginFrame();
      if (target)
        renderer->setState(STATE_RENDER_TARGET, 39);  // slot 1, 256 x 256
      renderer->clear();
      float side = static_cast<float>(target ? renderer->renderTargetSize[1] : W);
      Vertex2D screen[3], clip[3];
      for (int i = 0; i < 3; i++) {
        screen[i] = {corners[i][0] * side, corners[i][1] * side, 0.5f, 1, 0xffffff00, 0, 0};
        clip[i] = {2 * (corners[i][0] + 0.5f) - 1, 1 - 2 * corners[i][1], 0.5f, 1, 0xffffff00, 0, 0};
      }
      renderer->setState(STATE_TEXTURE, 0);
      renderer->setState(STATE_CULL, cull);
      device->setVertexShader(FVF_VERTEX2D);
      device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, screen, sizeof(Vertex2D));
      int passes = 0;
      effect->begin(&passes);
      effect->pass(0);
      device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, clip, sizeof(Vertex2D));
      effect->end();
      renderer->setState(STATE_CULL, 0);
      if (target) {
        renderer->setState(STATE_RENDER_TARGET, 13);
        renderer->clear();
        renderer->setState(STATE_TEXTURE, 1);
        renderer->bindTexture(-2);
        renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
        renderer->flush2D();
      }
      EXPECT_EQ(near(pixel(6, 6), 255, 255, 0, 12), kept) << "fixed function " << pixel(6, 6);
      EXPECT_EQ(near(pixel(38, 6), 255, 255, 0, 12), kept) << "vertex shader " << pixel(38, 6);
      renderer->endFrame();
    }
  }
  effect->release();
}

// A mode change (SDL resizes the window and keeps its GL context) and a
// lost device, reset by beginFrame (a window without GL set in between ends
// the context): both times the targets are made again, draw as before, and
// the backend holds as many objects as before.
TEST_F(GlRenderTarget, TargetsSurviveAModeChangeAndALostDevice) {
  frame("before", "render_target_before");
  int live = gfxGlLiveObjects();

  ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
  renderer->setupViewportMatrix();
  ASSERT_TRUE(renderer->renderTargetsOn);
  EXPECT_EQ(gfxGlLiveObjects(), live) << "after the mode change";
  frame("after the mode change", "render_target_after_mode_change");

  // Someone else sets a window without GL, then opens one with GL again.
  ASSERT_NE(SDL_SetVideoMode(W, H, 0, SDL_SWSURFACE), nullptr);
  ASSERT_TRUE(platform->setVideoMode(W, H, 32));
  EXPECT_EQ(device->testCooperativeLevel(), GFX_DEVICE_NOT_RESET);
  EXPECT_FALSE(renderer->beginFrame());
  renderer->endFrame();
  ASSERT_TRUE(renderer->renderTargetsOn);
  EXPECT_EQ(gfxGlLiveObjects(), live) << "after the lost device";
  frame("after the lost device", "render_target_after_lost_device");

  renderer->releaseAll();
  delete renderer;
  renderer = nullptr;
  EXPECT_EQ(gfxGlLiveObjects(), before) << "objects left after the renderer went";
}

}  // namespace
