// States of the layer that GL's fixed function lacks, probed on pixels:
// point lights cut at their range, texture wrapping, vertical sync.
#include "render/gfx/gl_fixture.h"

#include <cstring>

namespace {

class GlStateGaps : public GlFixture {
protected:
  void begin() {
    renderer->beginFrame();
    renderer->clear();
  }
  // A right-angled field of view from the origin and an ambient of 0.2.
  void viewForPointLights() {
    renderer->focalLength = H / 2;
    renderer->setPerspective();
    Matrix4 view;
    renderer->setViewMatrix(view);
    renderer->setAmbient(0.2f, 0.2f, 0.2f);
  }
  // A white point light of range 2 a unit before the eye on a white
  // material, untextured, both faces drawn.
  void lightOfRange2() {
    renderer->setState(STATE_TEXTURE, 0);
    renderer->setState(STATE_LIGHTING, 1);
    renderer->setPointLight(0, Vector3(0, 0, 1), Colour(1, 1, 1), 0, 2.0f);
    renderer->enableLight(0);
    GfxMaterial m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    device->setMaterial(m);
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  }
};

struct LitVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Two quads facing a point light of range 2: the one within range is lit,
// the one beyond it keeps only the ambient colour, however bright the
// light would be there without its range.
TEST_F(GlStateGaps, PointLightsStopAtTheirRange) {
  viewForPointLights();
  begin();
  lightOfRange2();
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1);
  // Left quad at depth 2 (distance 1 from the light), right one at depth 4
  // (distance 3), both facing the eye.
  auto quad = [&](float x0, float x1, float z) {
    float s = z;  // keep the same size on screen
    LitVertex v[6] = {{x0 * s, -0.2f * s, z, 0, 0, -1, 0, 0}, {x1 * s, -0.2f * s, z, 0, 0, -1, 0, 0},
                      {x1 * s, 0.2f * s, z, 0, 0, -1, 0, 0},  {x0 * s, -0.2f * s, z, 0, 0, -1, 0, 0},
                      {x1 * s, 0.2f * s, z, 0, 0, -1, 0, 0},  {x0 * s, 0.2f * s, z, 0, 0, -1, 0, 0}};
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(LitVertex));
  };
  quad(-0.4f, -0.05f, 2.0f);
  quad(0.05f, 0.4f, 4.0f);
  Rgba nearQuad = pixel(W / 2 - 10, H / 2), farQuad = pixel(W / 2 + 10, H / 2);
  EXPECT_GT(nearQuad.r, 200) << nearQuad;
  EXPECT_TRUE(near(farQuad, 51, 51, 51, 3)) << farQuad << ": ambient only";
  renderer->setState(STATE_LIGHTING, 0);
}

// One draw holding a quad within a point light's range and one beyond it,
// in either order: the one beyond still keeps only the ambient colour.
TEST_F(GlStateGaps, APointLightsRangeHoldsForEveryVertexOfADraw) {
  viewForPointLights();
  auto quad = [](LitVertex *out, float x0, float x1, float z) {
    const float corners[6][2] = {{x0, -0.2f}, {x1, -0.2f}, {x1, 0.2f}, {x0, -0.2f}, {x1, 0.2f}, {x0, 0.2f}};
    for (int k = 0; k < 6; k++)
      out[k] = {corners[k][0] * z, corners[k][1] * z, z, 0, 0, -1, 0, 0};
  };
  for (bool nearFirst : {true, false}) {
    begin();
    lightOfRange2();
    device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1);
    LitVertex v[12];
    quad(nearFirst ? v : v + 6, -0.4f, -0.05f, 2.0f);  // distance 1 from the light
    quad(nearFirst ? v + 6 : v, 0.05f, 0.4f, 4.0f);    // distance 3
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 4, v, sizeof(LitVertex));
    Rgba nearQuad = pixel(W / 2 - 10, H / 2), farQuad = pixel(W / 2 + 10, H / 2);
    EXPECT_GT(nearQuad.r, 200) << nearQuad << (nearFirst ? "" : ", drawn second");
    EXPECT_TRUE(near(farQuad, 51, 51, 51, 3))
        << farQuad << ": ambient only" << (nearFirst ? "" : ", drawn first");
  }
  renderer->setState(STATE_LIGHTING, 0);
}

// A quad in a vertex buffer drawn within a point light's range, then
// written again beyond it and drawn from the same buffer: the second draw
// keeps only the ambient colour (what the first draw found of the
// buffer's vertices holds only until they are written).
TEST_F(GlStateGaps, APointLightsRangeHoldsForABufferWrittenAgain) {
  viewForPointLights();
  begin();
  lightOfRange2();
  GfxVertexBuffer *vb = nullptr;
  const uint32_t fvf = GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1;
  ASSERT_EQ(device->createVertexBuffer(6 * sizeof(LitVertex), 0, fvf, GFX_POOL_MANAGED, &vb), GFX_OK);
  auto fill = [&](float x0, float x1, float z) {
    const float corners[6][2] = {{x0, -0.2f}, {x1, -0.2f}, {x1, 0.2f}, {x0, -0.2f}, {x1, 0.2f}, {x0, 0.2f}};
    LitVertex v[6];
    for (int k = 0; k < 6; k++)
      v[k] = {corners[k][0] * z, corners[k][1] * z, z, 0, 0, -1, 0, 0};
    void *p = nullptr;
    ASSERT_EQ(vb->lock(0, sizeof v, &p), GFX_OK);
    std::memcpy(p, v, sizeof v);
    vb->unlock();
  };
  device->setVertexShader(fvf);
  device->setStreamSource(0, vb, sizeof(LitVertex));
  fill(-0.4f, -0.05f, 2.0f);  // distance 1 from the light
  EXPECT_EQ(device->drawPrimitive(GFX_PT_TRIANGLELIST, 0, 2), GFX_OK);
  EXPECT_EQ(device->drawPrimitive(GFX_PT_TRIANGLELIST, 0, 2), GFX_OK);
  fill(0.05f, 0.4f, 4.0f);  // distance 3
  EXPECT_EQ(device->drawPrimitive(GFX_PT_TRIANGLELIST, 0, 2), GFX_OK);
  device->setStreamSource(0, nullptr, 0);
  vb->release();
  Rgba nearQuad = pixel(W / 2 - 10, H / 2), farQuad = pixel(W / 2 + 10, H / 2);
  EXPECT_GT(nearQuad.r, 200) << nearQuad;
  EXPECT_TRUE(near(farQuad, 51, 51, 51, 3)) << farQuad << ": ambient only, after the buffer was written";
  renderer->setState(STATE_LIGHTING, 0);
}

// With WRAP0 on, a quad whose u runs from 0.8 to 0.2 goes the short way
// (through 1.0); without it, through the middle of the texture.
TEST_F(GlStateGaps, WrapTakesTheShortWayRound) {
  const uint32_t columns[4] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu};
  GfxTexture *t = nullptr;
  ASSERT_EQ(device->createTexture(4, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
  GfxLockedRect r;
  ASSERT_EQ(t->lockRect(0, &r), GFX_OK);
  std::memcpy(r.bits, columns, sizeof columns);
  t->unlockRect(0);
  for (int wrap : {1, 0}) {
    begin();
    device->setTexture(0, t);
    renderer->setState(STATE_TEXTURE, 1);
    device->setTextureStageState(0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    device->setTextureStageState(0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    device->setRenderState(GFX_RS_WRAP0, wrap ? GFX_WRAP_U : 0);
    Vertex2D v[6] = {{0, 0, 0.5f, 1, 0xffffffffu, 0.8f, 0},   {64, 0, 0.5f, 1, 0xffffffffu, 0.2f, 0},
                     {64, 64, 0.5f, 1, 0xffffffffu, 0.2f, 1}, {0, 0, 0.5f, 1, 0xffffffffu, 0.8f, 0},
                     {64, 64, 0.5f, 1, 0xffffffffu, 0.2f, 1}, {0, 64, 0.5f, 1, 0xffffffffu, 0.8f, 1}};
    device->setVertexShader(FVF_VERTEX2D);
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(Vertex2D));
    Rgba quarter = pixel(16, 32);
    if (wrap) {
      EXPECT_TRUE(near(quarter, 255, 255, 255)) << quarter << ": u 0.95";
    } else {
      EXPECT_TRUE(near(quarter, 0, 0, 255)) << quarter << ": u 0.65";
    }
  }
  device->setRenderState(GFX_RS_WRAP0, 0);
  device->setTexture(0, nullptr);
  t->release();
}

// "Synchro VBL" reaches the window system when the window opens.
TEST_F(GlStateGaps, SynchroVblChoosesTheSwapInterval) {
  EXPECT_EQ(platform->swapInterval(), 1);
  const int cases[][2] = {{69, 0}, {73, 2}, {68, 1}};
  for (const auto &c : cases) {
    renderer->setState(STATE_SYNCHRO_VBL, c[0]);
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    EXPECT_EQ(platform->swapInterval(), c[1]) << c[0];
  }
}

}  // namespace
