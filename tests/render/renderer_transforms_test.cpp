// Transforms with the mirrored view, the perspective and its inverse for
// picking, colours, light slots and the 2D quads with their batch.
#include "render/gfx/recording_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using Calls = std::vector<std::string>;

// Checks the packing into one 32-bit value, alpha in the top byte, then red, green and blue. A
// channel is multiplied by 255 and cut off: 0.5 gives 127.5, so 7f and not 80.
TEST(PackColor, ChannelsTruncateAndClamp) {
  const struct {
    float r, g, b, a;
    // In the third row 0.2, 0.4, 0.6 and 0.8 become 33, 66, 99 and cc, with alpha moved to the
    // front. The NaN row expects 00 for that channel.
    uint32_t packed;
  } cases[] = {
      {1, 0.5f, 0, 1, 0xffff7f00u},     {0, 0, 1, 0, 0x000000ffu}, {0.2f, 0.4f, 0.6f, 0.8f, 0xcc336699u},
      {2, -1, 0.5f, 1.5f, 0xffff007fu},  // out of range: limited, never wrapped
      {NAN, 1, 1, 1, 0xff00ffffu},
  };
  for (const auto &k : cases)
    EXPECT_EQ(packColor(k.r, k.g, k.b, k.a), k.packed) << k.r << " " << k.g << " " << k.b;
}

// Adds a way to read a transform back from the device, so tests can compare what the device got
// with the copy the renderer keeps.
class RendererTransforms : public RecordingFixture {
protected:
  GfxMatrix deviceTransform(GfxTransform which) {
    GfxMatrix m;
    renderer->device->getTransform(which, &m);
    return m;
  }
};

// The mirror is a negated second column. With row vectors that column yields y, so view-space y
// changes sign on its way to the device.
TEST_F(RendererTransforms, ViewIsMirroredOnTheDeviceOnly) {
  open();
  Matrix4 m;
  // Rotation about three axes plus a shift fills the matrix unevenly, so a swapped row and column
  // or a wrongly negated one shows up.
  m.rotateEuler(10, 20, 30);
  m.translate(1, 2, 3);
  renderer->setViewMatrix(m);
  GfxMatrix d = deviceTransform(GFX_TS_VIEW);
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++)
      EXPECT_EQ(d.m[row * 4 + col], col == 1 ? -m.m[row][col] : m.m[row][col]);
  // The renderer's own copy must stay unmirrored, or setting it again would mirror it twice.
  EXPECT_EQ(std::memcmp(renderer->viewMatrix.data(), m.data(), sizeof(float) * 16), 0);
  renderer->setWorldMatrix(m);
  renderer->setProjectionMatrix(m);
  // World and projection reach the device bit for bit; the mirror belongs to the view.
  EXPECT_EQ(std::memcmp(deviceTransform(GFX_TS_WORLD).m, m.data(), sizeof(float) * 16), 0);
  EXPECT_EQ(std::memcmp(deviceTransform(GFX_TS_PROJECTION).m, m.data(), sizeof(float) * 16), 0);
}

TEST_F(RendererTransforms, PerspectiveFromTheScreenFields) {
  open(1024, 768);
  renderer->setPerspective();
  GfxMatrix p = deviceTransform(GFX_TS_PROJECTION);
  // fovy = 2 atan(768 / (2 * 768)) = 0.9273: y scale 1 / tan(0.4636) = 2.
  EXPECT_NEAR(p.m[5], 2.0f, 1e-5f);
  // The x scale is the y scale divided by the aspect: 2 * 768 / 1024 = 1.5.
  EXPECT_NEAR(p.m[0], 2.0f * 768.0f / 1024.0f, 1e-5f);
  float n = renderer->nearPlane, f = renderer->farPlane;
  // Together with the next check this maps depth to 0..1: at z = n the sum is 0, and at z = f it
  // is f, which divided by w = f gives 1.
  EXPECT_NEAR(p.m[10], f / (f - n), 1e-5f);
  EXPECT_NEAR(p.m[14], -n * f / (f - n), 1e-5f);
  // Copies view-space z into w, so the divide shrinks things with distance.
  EXPECT_EQ(p.m[11], 1.0f);
  EXPECT_EQ(std::memcmp(renderer->projectionMatrix.data(), p.m, sizeof p.m), 0);
  GfxMatrix identity;
  // The device view is a plain identity here, without the negated column that setViewMatrix would
  // give.
  EXPECT_EQ(std::memcmp(deviceTransform(GFX_TS_VIEW).m, identity.m, sizeof identity.m), 0);

  // On a render-target texture with option "Screen" 0 the aspect is 1.
  renderer->currentTarget = 14;
  // Value 37 sets the option "Screen" to 0, and 36 below sets it to 1.
  renderer->setState(STATE_RENDER_TARGETS, 37);
  renderer->setPerspective();
  p = deviceTransform(GFX_TS_PROJECTION);
  EXPECT_NEAR(p.m[0], p.m[5], 1e-6f);
  renderer->setState(STATE_RENDER_TARGETS, 36);
  renderer->setPerspective();
  // With "Screen" 1 the screen's aspect applies even on a texture, so 1.5 is back.
  EXPECT_NEAR(deviceTransform(GFX_TS_PROJECTION).m[0], 1.5f, 1e-5f);
  // The target was set by hand without saving any surfaces, so it is put back by hand too.
  renderer->currentTarget = TARGET_BACK_BUFFER;
}

// The unprojected point lies one unit in front of the eye along the ray of
// its pixel: projected back, it lands on that pixel.
TEST_F(RendererTransforms, UnprojectRoundTripsThroughTheDeviceMatrices) {
  open(800, 600);
  // The perspective comes first and the view after it, since setPerspective is tested above to
  // leave an identity view on the device.
  renderer->setPerspective();
  Matrix4 view;
  view.rotateEuler(15, -30, 5);
  view.translate(3, -2, 40);
  renderer->setViewMatrix(view);
  // Taken from the device, so the mirrored column takes part in the round trip as it does in
  // drawing.
  GfxMatrix v = deviceTransform(GFX_TS_VIEW), p = deviceTransform(GFX_TS_PROJECTION), vp;
  gfxMatrixMultiply(&vp, v, p);
  const float pixels[][2] = {{400, 300}, {0, 0}, {799, 599}, {100, 500}, {650, 20}};
  for (const auto &px : pixels) {
    Vector3 world;
    renderer->unproject(&world, px[0], px[1]);
    const float *m = vp.m;
    // Row vector times matrix with an implied w of 1, hence the steps of 4 and the added last row.
    float x = world.x * m[0] + world.y * m[4] + world.z * m[8] + m[12];
    float y = world.x * m[1] + world.y * m[5] + world.z * m[9] + m[13];
    float w = world.x * m[3] + world.y * m[7] + world.z * m[11] + m[15];
    // From -1..1 to pixels: half the width is 400 and half the height 300. Pixel y grows
    // downwards, so y is subtracted: pixel (0, 0) is x/w = -1, y/w = 1.
    EXPECT_NEAR((x / w + 1) * 400, px[0], 1e-2f);
    EXPECT_NEAR((1 - y / w) * 300, px[1], 1e-2f);
    // One unit ahead in view space.
    float viewZ = world.x * v.m[2] + world.y * v.m[6] + world.z * v.m[10] + v.m[14];
    // The unit is depth along the view axis, not length along the ray, so it holds for corner
    // pixels as well.
    EXPECT_NEAR(viewZ, 1.0f, 1e-4f);
  }
  Vector3 centre;
  renderer->unproject(&centre, 400, 300);
  GfxMatrix inverse;
  ASSERT_TRUE(gfxMatrixInverse(&inverse, v));
  // The centre pixel is (0, 0, 1) in view space. Through the inverse view that is its third row
  // plus its fourth, the view direction added to the eye position.
  EXPECT_NEAR(centre.x, inverse.m[8] + inverse.m[12], 1e-4f);
  EXPECT_NEAR(centre.y, inverse.m[9] + inverse.m[13], 1e-4f);
  EXPECT_NEAR(centre.z, inverse.m[10] + inverse.m[14], 1e-4f);
}

TEST_F(RendererTransforms, AmbientAndLights) {
  open();
  // Half green becomes 7f, and the logged ambient has alpha 00.
  renderer->setAmbient(1, 0.5f, 0);
  renderer->setPointLight(5, Vector3(1, 2, 3), Colour(0.5f, 0.25f, 1), 0.125f, 50);
  renderer->enableLight(5);
  // Slot 1023 is the last valid one. The direction has length 5 and must be normalised: (0, 3, 4)
  // becomes (0, 0.6, 0.8).
  renderer->setDirectionalLight(1023, Vector3(0, 3, 4), Colour(1, 1, 1));
  renderer->disableLight(1023);
  Calls expected = {
      "SetRenderState(AMBIENT, 00ff7f00)",
      "SetLight(5, POINT, diffuse 0.5 0.25 1 0, specular 1 1 1 0, ambient 0 0 0 0, position 1 2 "
      "3, direction 0 0 0, range 50, falloff 0, attenuation 1 0.125 0, theta 0, phi 0)",
      "LightEnable(5, TRUE)",
      "SetLight(1023, DIRECTIONAL, diffuse 1 1 1 0, specular 1 1 1 0, ambient 0 0 0 0, position "
      "0 0 0, direction 0 0.6 0.8, range 0, falloff 0, attenuation 0 0 0, theta 0, phi 0)",
      "LightEnable(1023, FALSE)"};
  EXPECT_EQ(rec.calls, expected) << joinCalls(rec.calls);
  EXPECT_EQ(renderer->lightUsed[5], 1);
  EXPECT_EQ(renderer->lights[5].enabled, 1);
  EXPECT_EQ(renderer->lights[1023].directional, 1);
  // A directional light keeps its normalised direction in the position field.
  EXPECT_FLOAT_EQ(renderer->lights[1023].position.y, 0.6f);
  EXPECT_EQ(renderer->lights[5].ones[4], 1.0f);
  EXPECT_EQ(renderer->ambient[1], 0.5f);

  // Slots outside the table are ignored.
  rec.clearCalls();
  // One below the table, the first slot past its end, and one far outside.
  const int bad[] = {-1, 1024, 5000};
  for (int slot : bad) {
    renderer->setPointLight(slot, Vector3(0, 0, 0), Colour(1, 1, 1), 0, 1);
    renderer->setDirectionalLight(slot, Vector3(0, 0, 1), Colour(1, 1, 1));
    renderer->enableLight(slot);
    renderer->disableLight(slot);
  }
  EXPECT_TRUE(rec.calls.empty());
}

// A directional light set over a point light keeps the point's diffuse in
// the slot, but comes back after a reset as a directional light in its
// new colour.
TEST_F(RendererTransforms, DirectionalOverPointAfterReset) {
  open();
  renderer->setPointLight(2, Vector3(1, 1, 1), Colour(0.5f, 0.5f, 0.5f), 0, 10);
  // The zero direction has no length to divide by; the check on position below makes sure no NaN
  // comes out.
  renderer->setDirectionalLight(2, Vector3(0, 0, 0), Colour(0, 1, 0));
  renderer->enableLight(2);
  // Red is still the point light's 0.5, although the new colour has 0 there.
  EXPECT_EQ(renderer->lights[2].diffuse[0], 0.5f);
  EXPECT_EQ(renderer->lights[2].position.x, 0.0f);  // zero direction stays zero
  // Makes the next beginFrame find a lost device and reset it, after which the lights must be sent
  // again.
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  rec.clearCalls();
  renderer->beginFrame();
  int light = rec.findCall("SetLight(2, ");
  ASSERT_GE(light, 0);
  // rfind from position 0 is a prefix test: type and colour count here, the rest of the text
  // doesn't.
  EXPECT_EQ(rec.calls[static_cast<size_t>(light)].rfind("SetLight(2, DIRECTIONAL, diffuse 0 1 0 0", 0), 0u)
      << rec.calls[static_cast<size_t>(light)];
  // The enabled state is restored too, right after the light it belongs to.
  EXPECT_EQ(rec.calls[static_cast<size_t>(light) + 1], "LightEnable(2, TRUE)");
}

// The setters take the material as a pointer. The two calls with null at the end have no result to
// check; they must simply return.
TEST_F(RendererTransforms, TextureMaterialSetters) {
  TextureMaterial m;
  TextureMaterial::setAmbient(&m, 0.1f, 0.2f, 0.3f, 0.4f);
  TextureMaterial::setDiffuse(&m, 1, 0, 0, 1);
  TextureMaterial::setSpecular(&m, 0, 1, 0, 1);
  TextureMaterial::setPower(&m, 7);
  EXPECT_EQ(m.ambient[3], 0.4f);
  EXPECT_EQ(m.diffuse[0], 1.0f);
  EXPECT_EQ(m.specular[1], 1.0f);
  EXPECT_EQ(m.power, 7);
  TextureMaterial::setAmbient(nullptr, 1, 1, 1, 1);
  TextureMaterial::setPower(nullptr, 1);
}

TEST_F(RendererTransforms, ImmediateQuadIsAFanInThe2DLayout) {
  open();
  renderer->drawQuad2D(ScreenRect(10, 20, 30, 40), UvRect(0.25f, 0.5f, 0.75f, 1), Colour(1, 0.5f, 0, 1));
  // Without batching the quad is drawn at once, as a fan of two triangles over four corners.
  EXPECT_EQ(rec.calls, (Calls{"SetVertexShader(0x144)", "DrawPrimitiveUP(TRIANGLEFAN, 2, 28)"}));
  EXPECT_EQ(gfxVertexStride(FVF_VERTEX2D), 28);
  ASSERT_EQ(rec.lastUpVertices.size(), 4 * sizeof(Vertex2D));
  Vertex2D v[4];
  std::memcpy(v, rec.lastUpVertices.data(), sizeof v);
  // The screen rectangle is position and size, so 10 + 30 = 40 and 20 + 40 = 60 are the far edges.
  // The texture rectangle holds two corners and is used as it is.
  const float expected[4][4] = {
      {10, 20, 0.25f, 0.5f}, {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 1}, {10, 60, 0.25f, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_EQ(v[i].u, expected[i][2]) << i;
    EXPECT_EQ(v[i].v, expected[i][3]) << i;
    EXPECT_EQ(v[i].z, 0.01f);
    // Differs from the batched quads, which use nearPlane + 0.1.
    EXPECT_EQ(v[i].rhw, 2.0f / (renderer->farPlane + renderer->nearPlane));
    EXPECT_EQ(v[i].color, 0xffff7f00u);
  }
  rec.clearCalls();
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(0, 0, 1));
  EXPECT_EQ(rec.countCalls("DrawPrimitiveUP(TRIANGLEFAN"), 1);
  std::memcpy(v, rec.lastUpVertices.data(), sizeof v);
  // A colour built from three channels gets full alpha.
  EXPECT_EQ(v[0].color, 0xff0000ffu);  // opaque
}

TEST_F(RendererTransforms, BatchedQuadVertices) {
  open();
  renderer->setState(STATE_BATCH_2D, 1);
  renderer->drawQuad2D(ScreenRect(10, 20, 30, 40), UvRect(0.25f, 0.5f, 0.75f, 1), Colour(1, 0.5f, 0, 1));
  // The count is in triangles: one quad adds 2, and six vertices to the buffer.
  ASSERT_EQ(renderer->batch2DCount, 2);
  const Vertex2D *v = renderer->batch2D;
  // A triangle list can't share corners as the fan does, so the first and third corner are written
  // twice.
  const float expected[6][4] = {{10, 20, 0.25f, 0.5f}, {40, 20, 0.75f, 0.5f}, {40, 60, 0.75f, 1},
                                {10, 20, 0.25f, 0.5f}, {40, 60, 0.75f, 1},    {10, 60, 0.25f, 1}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_EQ(v[i].u, expected[i][2]) << i;
    EXPECT_EQ(v[i].v, expected[i][3]) << i;
    EXPECT_EQ(v[i].z, 0.01f);
    EXPECT_EQ(v[i].rhw, renderer->nearPlane + 0.1f);
    EXPECT_EQ(v[i].color, 0xffff7f00u);
  }
  // Queuing alone must not touch the device.
  EXPECT_TRUE(rec.calls.empty());
}

// 510 queued triangles take one more quad; the quad after that draws the
// full 512 first and starts again with its own two.
TEST_F(RendererTransforms, BatchDrawsWhenFull) {
  open();
  renderer->setState(STATE_BATCH_2D, 1);
  for (int i = 0; i < 255; i++)
    renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  EXPECT_EQ(renderer->batch2DCount, 510);
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  // Exactly full is still not drawn; the check for room happens when the next quad arrives.
  EXPECT_EQ(renderer->batch2DCount, 512);
  EXPECT_TRUE(rec.calls.empty());
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  EXPECT_EQ(rec.calls, batchFlushCalls(512));
  // The quad that found the buffer full is queued after the draw, not dropped or drawn with the
  // others.
  EXPECT_EQ(renderer->batch2DCount, 2);
  rec.clearCalls();
  renderer->endFrame();
  // The end of the frame draws the remaining two triangles, and does so before EndScene.
  Calls expected = batchFlushCalls(2);
  expected.push_back("EndScene()");
  EXPECT_EQ(rec.calls, expected);
  rec.clearCalls();
  // Flushing an empty batch must make no device call.
  renderer->flush2D();
  EXPECT_TRUE(rec.calls.empty());
}

}  // namespace
