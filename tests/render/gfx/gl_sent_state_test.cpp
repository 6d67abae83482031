// The backend sends GL only what changed since the last draw: what a draw
// shows must still follow every change of the device's records between
// draws, probed on pixels.
#include "render/gfx/gl_fixture.h"

namespace {

class GlSentState : public GlFixture {
protected:
  // A lit scene: eye at the origin looking down +z, ambient off, the
  // material white unless a test says otherwise.
  void beginLit() {
    renderer->focalLength = H / 2;
    renderer->setPerspective();
    Matrix4 view;
    renderer->setViewMatrix(view);
    renderer->setAmbient(0, 0, 0);
    renderer->beginFrame();
    renderer->clear();
    renderer->setState(STATE_TEXTURE, 0);
    renderer->setState(STATE_LIGHTING, 1);
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxMaterial m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    device->setMaterial(m);
    renderer->setPointLight(0, Vector3(0, 0, 0), Colour(1, 1, 1), 0, 100);
    renderer->enableLight(0);
  }

  // A quad facing the eye at depth 2 over the screen's columns x0..x1 (in
  // -0.5..0.5 of the width), with or without a vertex colour.
  void quad(float x0, float x1, bool coloured, uint32_t argb) {
    struct V {
      float x, y, z, nx, ny, nz;
      uint32_t c;
    };
    struct W {
      float x, y, z, nx, ny, nz;
    };
    const float z = 2, s = 2 * z, y = 0.4f * z;
    const float corners[6][2] = {{x0 * s, -y}, {x1 * s, -y}, {x1 * s, y},
                                 {x0 * s, -y}, {x1 * s, y},  {x0 * s, y}};
    if (coloured) {
      V v[6];
      for (int i = 0; i < 6; i++)
        v[i] = {corners[i][0], corners[i][1], z, 0, 0, -1, argb};
      device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE);
      device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(V));
    } else {
      W v[6];
      for (int i = 0; i < 6; i++)
        v[i] = {corners[i][0], corners[i][1], z, 0, 0, -1};
      device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL);
      device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(W));
    }
  }

  int makeTexture(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t p[4 * 4 * 4];
    for (int i = 0; i < 16; i++)
      p[4 * i] = r, p[4 * i + 1] = g, p[4 * i + 2] = b, p[4 * i + 3] = 255;
    return renderer->makeTexture(4, p, 4, 0);
  }
};

// GL writes a vertex colour into its material; the next lit draw without
// colours shows the material again, and a changed material or light shows
// at once.
TEST_F(GlSentState, LightsAndMaterialFollowEveryChange) {
  beginLit();
  quad(-0.45f, -0.25f, true, 0xffff0000u);  // red by its vertices
  GfxMaterial blue;
  blue.diffuse = blue.ambient = {0, 0, 1, 1};
  quad(-0.2f, -0.05f, false, 0);  // the white material
  device->setMaterial(blue);
  quad(0.05f, 0.2f, false, 0);
  renderer->setPointLight(0, Vector3(0, 0, 0), Colour(0, 1, 0), 0,
                          100);  // a green light on the blue material
  quad(0.25f, 0.45f, false, 0);
  renderer->setState(STATE_LIGHTING, 0);
  Rgba red = pixel(W / 2 - 22, H / 2), white = pixel(W / 2 - 8, H / 2);
  Rgba blueQuad = pixel(W / 2 + 8, H / 2), dark = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(red.r > 150 && red.g < 30 && red.b < 30) << red;
  EXPECT_TRUE(white.r > 150 && white.g > 150 && white.b > 150) << white;
  EXPECT_TRUE(blueQuad.r < 30 && blueQuad.g < 30 && blueQuad.b > 150) << blueQuad;
  EXPECT_TRUE(near(dark, 0, 0, 0, 10)) << dark << ": a green light on a blue material";
}

// A texture released and another made in its place (GL may give it the
// same name) is drawn with its own texels, and a texture replaced on a
// stage between two draws of the same texture coordinates is seen.
TEST_F(GlSentState, TexturesFollowReleaseAndRebinding) {
  renderer->beginFrame();
  renderer->clear();
  int red = makeTexture(255, 0, 0);
  renderer->setState(STATE_TEXTURE, 1);
  renderer->bindTexture(red);
  renderer->drawQuad2D(ScreenRect(0, 0, 16, 16), UvRect(0, 0, 1, 1), Colour(1, 1, 1));
  renderer->flush2D();
  renderer->freeTexture(red);
  int green = makeTexture(0, 255, 0), blue = makeTexture(0, 0, 255);
  renderer->bindTexture(green);
  renderer->drawQuad2D(ScreenRect(16, 0, 16, 16), UvRect(0, 0, 1, 1), Colour(1, 1, 1));
  renderer->flush2D();
  renderer->bindTexture(blue);
  renderer->drawQuad2D(ScreenRect(32, 0, 16, 16), UvRect(0, 0, 1, 1), Colour(1, 1, 1));
  renderer->flush2D();
  renderer->setState(STATE_TEXTURE, 0);
  renderer->drawQuad2D(ScreenRect(48, 0, 16, 16), UvRect(0, 0, 1, 1), Colour(1, 1, 0));  // untextured yellow
  renderer->flush2D();
  EXPECT_TRUE(near(pixel(8, 8), 255, 0, 0)) << pixel(8, 8);
  EXPECT_TRUE(near(pixel(24, 8), 0, 255, 0)) << pixel(24, 8);
  EXPECT_TRUE(near(pixel(40, 8), 0, 0, 255)) << pixel(40, 8);
  EXPECT_TRUE(near(pixel(56, 8), 255, 255, 0)) << pixel(56, 8);
}

}  // namespace
