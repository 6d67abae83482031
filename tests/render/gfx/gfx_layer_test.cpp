// The shared parts of the graphics layer: vertex layouts, matrix helpers and
// reference counts.
#include "render/gfx/gfx_layer.h"
#include "render/gfx/recording/gfx_recording.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks byte offsets, matrix arithmetic and vertex counts on plain values, then object lifetime
// against the recording backend. The first three tests are pure calculations with no shared state.
// The last is one ordered sequence in which each count depends on the references taken and dropped
// before it.
TEST(GfxLayer, VertexLayoutsOfTheEngine) {
  const struct {
    uint32_t fvf;
    // Byte offsets, with -1 for an absent element. In the XYZB5 row with a normal, 12 bytes of
    // position and 5 * 4 of blend data put the normal at 32, the coordinates at 44 and the end at
    // 52.
    int stride, normal, diffuse, tex0;
  } cases[] = {
      {GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, 24, -1, 12, 16},
      {GFX_FVF_XYZ | GFX_FVF_DIFFUSE, 16, -1, 12, -1},
      {GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX2, 32, -1, 12, 16},
      {GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX1, 32, 12, -1, 24},
      {GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX3, 40, -1, 12, 16},
      {GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX2, 44, 12, 24, 28},
      {GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_DIFFUSE | GFX_FVF_TEX4, 60, 12, 24, 28},
      {GFX_FVF_XYZB5 | GFX_FVF_LASTBETA_UBYTE4 | GFX_FVF_NORMAL | GFX_FVF_TEX1, 52, 32, -1, 44},
      {GFX_FVF_XYZB5 | GFX_FVF_LASTBETA_UBYTE4 | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, 44, -1, 32, 36},
      {GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1, 28, -1, 16, 20},
  };
  for (const auto &k : cases) {
    GfxVertexLayout l = gfxVertexLayout(k.fvf);
    EXPECT_EQ(l.stride, k.stride) << std::hex << k.fvf;
    EXPECT_EQ(l.normal, k.normal) << std::hex << k.fvf;
    EXPECT_EQ(l.diffuse, k.diffuse) << std::hex << k.fvf;
    EXPECT_EQ(l.texCoord[0], k.tex0) << std::hex << k.fvf;
  }
}

TEST(GfxLayer, InverseTimesMatrixIsIdentity) {
  GfxMatrix m;
  const float values[16] = {0.9f, 0.1f, -0.3f, 0, 0.2f, 1.1f, 0.4f, 0, 0.3f, -0.5f, 0.8f, 0, 10, -20, 30, 1};
  for (int i = 0; i < 16; i++)
    m.m[i] = values[i];
  GfxMatrix inverse, product;
  ASSERT_TRUE(gfxMatrixInverse(&inverse, m));
  gfxMatrixMultiply(&product, m, inverse);
  // Indices 0, 5, 10 and 15 are the diagonal.
  for (int i = 0; i < 16; i++)
    EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
  // Equal rows make the determinant zero, so no inverse exists.
  GfxMatrix singular;
  for (float &v : singular.m)
    v = 1.0f;
  // Copied before the failing call, which must leave its output alone.
  GfxMatrix untouched = inverse;
  EXPECT_FALSE(gfxMatrixInverse(&inverse, singular));
  EXPECT_EQ(inverse.m[12], untouched.m[12]);
}

// The perspective maps view depth near..far to clip depth 0..w.
TEST(GfxLayer, PerspectiveDepthRange) {
  GfxMatrix p;
  // Half of 0.9273 radians has a tangent of about 0.5, so the y scale is 1 / 0.5 = 2 and the x
  // scale 2 / (4/3) = 1.5.
  gfxMatrixPerspectiveFovLH(&p, 0.9273f, 4.0f / 3.0f, 0.1f, 3000.0f);
  // Clip z over w for a row vector (0, 0, z, 1).
  auto depth = [&](float z) { return (z * p.m[10] + p.m[14]) / (z * p.m[11] + p.m[15]); };
  EXPECT_NEAR(depth(0.1f), 0.0f, 1e-6f);
  EXPECT_NEAR(depth(3000.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(p.m[5], 2.0f, 1e-4f);
  EXPECT_NEAR(p.m[0], 1.5f, 1e-4f);
}

TEST(GfxLayer, ReferenceCountsAndLocks) {
  GfxRecording rec;
  GfxSystem *system = rec.createSystem();
  GfxDevice *device = nullptr;
  GfxPresentParams params;
  ASSERT_EQ(system->createDevice(0, GFX_DEVTYPE_HAL, nullptr, 0, params, &device), GFX_OK);
  GfxTexture *t = nullptr;
  // The chain is 8x4, 4x2, 2x1, 1x1, so valid levels are 0 to 3.
  ASSERT_EQ(device->createTexture(8, 4, 4, 0, GFX_FMT_A4R4G4B4, GFX_POOL_MANAGED, &t), GFX_OK);
  EXPECT_EQ(t->levelCount(), 4);
  GfxLockedRect r;
  ASSERT_EQ(t->lockRect(3, &r), GFX_OK);
  EXPECT_EQ(r.pitch, 2);  // 1 x 1 at the end of the chain
  // A level that is already locked refuses a second lock.
  EXPECT_EQ(t->lockRect(3, &r), GFX_FAIL);
  EXPECT_EQ(t->unlockRect(3), GFX_OK);
  EXPECT_EQ(t->lockRect(4, &r), GFX_FAIL);
  device->setTexture(0, t);
  EXPECT_EQ(t->referenceCount(), 2);
  GfxTexture *back = nullptr;
  // The getter adds a reference that the caller must release.
  device->getTexture(0, &back);
  EXPECT_EQ(back, t);
  EXPECT_EQ(t->referenceCount(), 3);
  // These two releases leave only the device's binding, which goes with the device.
  back->release();
  t->release();
  EXPECT_GT(rec.liveObjects, 0);
  device->release();
  system->release();
  EXPECT_EQ(rec.liveObjects, 0);
  // A fan needs n + 2 vertices, a list 3n.
  EXPECT_EQ(gfxPrimitiveVertexCount(GFX_PT_TRIANGLEFAN, 2), 4);
  EXPECT_EQ(gfxPrimitiveVertexCount(GFX_PT_TRIANGLELIST, 512), 1536);
}

}  // namespace
