// A texture of the main manager on the OpenGL backend keeps its pixels
// through a mode change, and when a mode change or another window takes the
// GL context away: the engine does nothing for it, the texture's own copy
// is uploaded again in a new context.
#include "render/gfx/gl_fixture.h"
#include "render/texture/texture_manager.h"

#include <SDL.h>

#include <vector>

namespace {

class TextureGl : public GlFixture {
protected:
  // Left half red, right half blue.
  int makeHalves() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++)
        px.insert(px.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    renderer->setOption("Texture : 32bits", 1);
    return renderer->makeTexture(4, px.data(), 4, 0);
  }

  // One frame with the texture over the whole screen; true when both halves
  // show their colour.
  bool drawsHalves(int id) {
    renderer->beginFrame();
    renderer->clear();
    renderer->setState(STATE_TEXTURE, 1);
    renderer->bindTexture(id);
    int w = renderer->screenWidth, h = renderer->screenHeight;
    renderer->drawQuad2D(ScreenRect(0, 0, float(w), float(h)), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    renderer->flush2D();
    Rgba left = pixel(w / 4, h / 2), right = pixel(3 * w / 4, h / 2);
    renderer->endFrame();
    renderer->present();
    EXPECT_TRUE(near(left, 255, 0, 0, 4)) << left;
    EXPECT_TRUE(near(right, 0, 0, 255, 4)) << right;
    return near(left, 255, 0, 0, 4) && near(right, 0, 0, 255, 4);
  }
};

// A new size (or depth): SDL resizes the window and keeps the GL context,
// whose texture is drawn as it is. A window without GL set in between ends
// the context: the device is lost, and the texture is made again in the
// next one.
TEST_F(TextureGl, ManagerTextureSurvivesModeChangeAndLostContext) {
  int id = makeHalves();
  ASSERT_EQ(id, 0);
  ASSERT_NE(renderer->textureManager->get(id)->texture, nullptr);
  ASSERT_TRUE(drawsHalves(id));

  int generation = platform->contextGeneration();
  ASSERT_EQ(renderer->setVideoMode(96, 80, 2), 1);
  renderer->setupViewportMatrix();
  EXPECT_EQ(platform->contextGeneration(), generation) << "the context is kept";
  EXPECT_TRUE(drawsHalves(id)) << "after the mode change";
  ASSERT_EQ(renderer->setVideoMode(80, 64, 1), 1);
  renderer->setupViewportMatrix();
  EXPECT_TRUE(drawsHalves(id)) << "in 16-bit colour";

  // Another window set by someone else: the frame that resets is skipped.
  ASSERT_NE(SDL_SetVideoMode(renderer->screenWidth, renderer->screenHeight, 0, SDL_SWSURFACE), nullptr);
  ASSERT_TRUE(platform->setVideoMode(renderer->screenWidth, renderer->screenHeight, 24));
  EXPECT_NE(platform->contextGeneration(), generation);
  EXPECT_FALSE(renderer->beginFrame());
  renderer->endFrame();
  renderer->setupViewportMatrix();
  EXPECT_TRUE(drawsHalves(id)) << "after the lost context";
}

}  // namespace
