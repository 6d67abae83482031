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
      texels[r * 8 + c] =
          0xff000000u | static_cast<uint32_t>(r * 32) << 16 | static_cast<uint32_t>(c * 32) << 8;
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
  renderer->drawQuad2D(ScreenRect(8, 8, 8, 8), UvRect(0, 0, 1, 1), Colour(1, 1, 1));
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
  } v[6] = {{a.x, a.y, a.z, 0xffff0000u}, {b.x, a.y, a.z, 0xffff0000u}, {b.x, b.y, b.z, 0xffff0000u},
            {a.x, a.y, a.z, 0xffff0000u}, {b.x, b.y, b.z, 0xffff0000u}, {a.x, b.y, b.z, 0xffff0000u}};
  renderer->setState(STATE_TEXTURE, 0);
  device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  device->setRenderState(GFX_RS_ZENABLE, 0);
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
  device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(V));
  EXPECT_EQ(litRun(true, 12, 8, 16), ".#########.") << "rows 7..17";
  EXPECT_EQ(litRun(false, 12, 8, 16), ".#########.") << "columns 7..17";
}

// A quad between the rays of pixels (20.25, 40.25) and (30.25, 52.25),
// taken half-way along them, covers exactly columns 21 to 30 and rows 41
// to 52 of the picture drawn with the same transforms: a tilted view under
// a perspective and under a wide orthographic projection, on a screen
// wider than high. (A ray mirrored about the middle row would light rows
// 11 to 22.)
TEST_F(GlPixelCentres, ScreenRaysAgreeWithTheDrawnImage) {
  const int width = 96, height = 64;
  ASSERT_EQ(renderer->setVideoMode(width, height, 2), 1);
  renderer->setupViewportMatrix();
  Matrix4 view;
  view.setIdentity();
  Vector3 eye(0.3f, 1.0f, -0.4f), direction(-0.3f, -1.0f, 0.4f);
  direction.normalize();
  view.lookAt(eye, direction, 10.0f);
  Matrix4 ortho;
  ortho.set(3.0f, 0, 0, 0, 0, 4.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.005f, 1);
  for (int projection = 0; projection < 2; projection++) {
    if (projection == 0) {
      renderer->nearPlane = 0.01f;
      renderer->farPlane = 10.0f;
      renderer->focalLength = 80.0f;
      renderer->setPerspective();
    } else {
      renderer->setProjectionMatrix(ortho);
    }
    renderer->setViewMatrix(view);
    const float corner[4][2] = {{20.25f, 40.25f}, {30.25f, 40.25f}, {30.25f, 52.25f}, {20.25f, 52.25f}};
    struct V {
      float x, y, z;
      uint32_t c;
    } quad[4];
    for (int k = 0; k < 4; k++) {
      Vector3 a, b;
      ASSERT_TRUE(renderer->screenRay(corner[k][0], corner[k][1], &a, &b));
      Vector3 m = a + (b - a) * 0.5f;
      quad[k] = V{m.x, m.y, m.z, 0xffff0000u};
    }
    V v[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    begin();
    renderer->setState(STATE_TEXTURE, 0);
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->setRenderState(GFX_RS_ZENABLE, 0);
    Matrix4 identity;
    identity.setIdentity();
    renderer->setWorldMatrix(identity);
    device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(V));
    EXPECT_EQ(litRun(true, 25, 41, 52), ".############.") << "projection " << projection << ", rows 40..53";
    EXPECT_EQ(litRun(false, 46, 21, 30), ".##########.") << "projection " << projection << ", columns 20..31";
  }
  // A projection that cannot be inverted gives no ray.
  Matrix4 flat;
  flat.set(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  renderer->setProjectionMatrix(flat);
  Vector3 a(7, 7, 7), b(7, 7, 7);
  EXPECT_FALSE(renderer->screenRay(10, 10, &a, &b));
  EXPECT_EQ(a.x, 7.0f);
  EXPECT_EQ(b.z, 7.0f);
}

}  // namespace
