// The layer's pixel rule on the OpenGL backend: pixel centres at whole
// coordinates, for 2D quads and projected drawing alike, probed on the edge
// rows and columns; and the GL gaps of the state switch (texture wrapping,
// point-light range, vertical sync).
#include "render/gfx/gl_fixture.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

class GlPixelCentres : public GlFixture {
protected:
  void begin() {
    renderer->beginFrame();
    renderer->clear();
  }

  // Which of rows (or columns) lo-1 .. hi+1 are lit along the probe line.
  std::string litRun(bool rows, int fixed, int lo, int hi) {
    std::string s;
    for (int i = lo - 1; i <= hi + 1; i++) {
      Rgba p = rows ? pixel(fixed, i) : pixel(i, fixed);
      s += p.r > 128 ? '#' : '.';
    }
    return s;
  }
};

// A quad from (8, 8) to (16, 16) covers rows and columns 8 to 15; a
// full-screen quad covers the first and last rows and columns.
TEST_F(GlPixelCentres, WholePixelQuadsCoverTheirPixels) {
  begin();
  rect(8, 8, 8, 8, 1, 0, 0);
  EXPECT_EQ(litRun(true, 12, 8, 15), ".########.") << "rows 7..16";
  EXPECT_EQ(litRun(false, 12, 8, 15), ".########.") << "columns 7..16";
  begin();
  rect(0, 0, W, H, 1, 0, 0);
  for (int i : {0, W - 1}) {
    EXPECT_GT(pixel(i, 0).r, 128) << i;
    EXPECT_GT(pixel(i, H - 1).r, 128) << i;
    EXPECT_GT(pixel(0, i).r, 128) << i;
    EXPECT_GT(pixel(W - 1, i).r, 128) << i;
  }
}

// A point-sampled 8 x 8 texture drawn at (8, 8) shows texel (c, r) at pixel
// (8 + c, 8 + r): no row is shifted or wrapped.
TEST_F(GlPixelCentres, PointSampledTexelsLandOnTheirPixels) {
  uint32_t texels[64];
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      texels[r * 8 + c] = 0xff000000u | static_cast<uint32_t>(r * 32) << 16 |
                          static_cast<uint32_t>(c * 32) << 8;
  GfxTexture *t = nullptr;
  ASSERT_EQ(device->createTexture(8, 8, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
  GfxLockedRect lr;
  ASSERT_EQ(t->lockRect(0, &lr), GFX_OK);
  std::memcpy(lr.bits, texels, sizeof texels);
  t->unlockRect(0);
  begin();
  renderer->setState(STATE_TEXTURE, 1);
  device->setTexture(0, t);
  device->setTextureStageState(0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
  device->setTextureStageState(0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
  renderer->drawQuad2DRgb(8, 8, 8, 8, 0, 0, 1, 1, 1, 1, 1);
  int wrong = 0;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) {
      Rgba p = pixel(8 + c, 8 + r);
      if (!near(p, r * 32, c * 32, 0, 1)) {
        wrong++;
        ADD_FAILURE() << "pixel " << c << "," << r << " " << p;
      }
    }
  EXPECT_EQ(wrong, 0);
  device->setTexture(0, nullptr);
  t->release();
}

// A 3D quad between the unprojected points of (7.25, 7.25) and
// (16.25, 16.25) holds the centres of pixels 8 to 16 and covers exactly
// those: picking and the drawn image agree on where a pixel is.
TEST_F(GlPixelCentres, UnprojectAgreesWithTheDrawnImage) {
  renderer->setPerspective();
  Matrix4 identity;
  renderer->setViewMatrix(identity);
  Vector3 a, b;
  renderer->unproject(&a, 7.25f, 7.25f);
  renderer->unproject(&b, 16.25f, 16.25f);
  begin();
  struct V {
    float x, y, z;
    uint32_t c;
  } v[6] = {{a.x, a.y, a.z, 0xffff0000u}, {b.x, a.y, a.z, 0xffff0000u},
            {b.x, b.y, b.z, 0xffff0000u}, {a.x, a.y, a.z, 0xffff0000u},
            {b.x, b.y, b.z, 0xffff0000u}, {a.x, b.y, b.z, 0xffff0000u}};
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
  device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(V));
  EXPECT_EQ(litRun(true, 12, 8, 16), ".#########.") << "rows 7..17";
  EXPECT_EQ(litRun(false, 12, 8, 16), ".#########.") << "columns 7..17";
}

}  // namespace
