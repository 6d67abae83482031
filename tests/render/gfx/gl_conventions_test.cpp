// The conventions the OpenGL backend must keep, each probed on the pixels it
// draws: these are the mapping faults that a call log cannot show.
#include "render/gfx/gl_fixture.h"

#include <cstring>
#include <vector>

namespace {

struct ColorVertex {
  float x, y, z;
  uint32_t color;
};

const uint32_t FVF_COLOR_VERTEX = GFX_FVF_XYZ | GFX_FVF_DIFFUSE;
const uint32_t GREEN = 0xff00ff00u;

class GlConventions : public GlFixture {
protected:
  void begin() {
    renderer->beginFrame();
    renderer->clear();
  }

  // A world-space quad from (x0, y0) to (x1, y1) at depth z, both windings
  // drawn, so culling never hides it.
  void worldQuad(float x0, float y0, float x1, float y1, float z, uint32_t color) {
    ColorVertex v[6] = {{x0, y0, z, color}, {x1, y0, z, color}, {x1, y1, z, color},
                        {x0, y0, z, color}, {x1, y1, z, color}, {x0, y1, z, color}};
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->setVertexShader(FVF_COLOR_VERTEX);
    device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(ColorVertex));
  }

  // A pre-transformed quad at an explicit depth.
  void screenQuad(float x, float y, float w, float h, float z, uint32_t color) {
    Vertex2D v[4] = {{x, y, z, 1, color, 0, 0},
                     {x + w, y, z, 1, color, 1, 0},
                     {x + w, y + h, z, 1, color, 1, 1},
                     {x, y + h, z, 1, color, 0, 1}};
    device->setVertexShader(FVF_VERTEX2D);
    device->drawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, v, sizeof(Vertex2D));
  }

  GfxTexture *texture(int w, int h, GfxFormat format, const void *texels) {
    GfxTexture *t = nullptr;
    EXPECT_EQ(device->createTexture(w, h, 1, GFX_USAGE_NONE, format, GFX_POOL_MANAGED, &t), GFX_OK);
    GfxLockedRect r;
    EXPECT_EQ(t->lockRect(0, &r), GFX_OK);
    int rowBytes = w * gfxFormatBytes(format);
    for (int y = 0; y < h; y++)
      std::memcpy(static_cast<char *>(r.bits) + y * r.pitch, static_cast<const char *>(texels) + y * rowBytes,
                  static_cast<size_t>(rowBytes));
    t->unlockRect(0);
    return t;
  }
};

// Pre-transformed vertices are never lit, whatever the lighting state.
TEST_F(GlConventions, PureRedArgbVertexColourIsRed) {
  begin();
  rect(0, 0, W, H, 1, 0, 0);
  EXPECT_TRUE(near(pixel(W / 2, H / 2), 255, 0, 0, 0)) << pixel(W / 2, H / 2);
  renderer->setState(STATE_LIGHTING, 1);
  rect(0, 0, W, H, 0, 0, 1);
  EXPECT_TRUE(near(pixel(W / 2, H / 2), 0, 0, 255, 0)) << pixel(W / 2, H / 2);
  renderer->setState(STATE_LIGHTING, 0);
}

struct CombineCase {
  uint32_t colorOp, alphaOp;
  int r, g, b;  // over a black background, alpha blended
};

// Stage operations as texture-env combine: texture (200, 100, 0) and vertex
// colour (128, 255, 50) with vertex alpha 0.
TEST_F(GlConventions, StageOperations) {
  const CombineCase cases[] = {
      {GFX_TOP_MODULATE, GFX_TOP_SELECTARG1, 100, 100, 0},
      {GFX_TOP_ADD, GFX_TOP_SELECTARG1, 255, 255, 50},
      {GFX_TOP_SELECTARG1, GFX_TOP_SELECTARG1, 200, 100, 0},
      {GFX_TOP_SELECTARG2, GFX_TOP_SELECTARG1, 128, 255, 50},
      {GFX_TOP_SUBTRACT, GFX_TOP_SELECTARG1, 72, 0, 0},
      {GFX_TOP_MODULATE, GFX_TOP_SELECTARG2, 0, 0, 0},  // vertex alpha 0: nothing shows
      {GFX_TOP_MODULATE, GFX_TOP_MODULATE, 0, 0, 0},
  };
  uint32_t texel = 0xffc86400u;
  GfxTexture *t = texture(1, 1, GFX_FMT_A8R8G8B8, &texel);
  for (const CombineCase &k : cases) {
    begin();
    renderer->setState(STATE_TEXTURE, 1);
    renderer->setState(STATE_BLEND, 1);
    device->setTexture(0, t);
    device->setTextureStageState(0, GFX_TSS_COLOROP, k.colorOp);
    device->setTextureStageState(0, GFX_TSS_ALPHAOP, k.alphaOp);
    renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(128 / 255.0f, 1, 50 / 255.0f, 0));
    Rgba p = pixel(W / 2, H / 2);
    EXPECT_TRUE(near(p, k.r, k.g, k.b))
        << "colour op " << k.colorOp << " alpha op " << k.alphaOp << " gave " << p;
    renderer->setState(STATE_BLEND, 0);
    device->setTexture(0, nullptr);
    renderer->endFrame();
  }
  // A second stage adds its texture to what the first made.
  uint32_t blue = 0xff0000c8u;
  GfxTexture *t1 = texture(1, 1, GFX_FMT_A8R8G8B8, &blue);
  begin();
  renderer->setState(STATE_TEXTURE, 1);
  renderer->setState(STATE_TEXTURE_STAGE1, 1);
  renderer->setState(STATE_TEXTURE_STAGE1, 46);
  device->setTextureStageState(1, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
  device->setTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 0);
  device->setTexture(0, t);
  device->setTexture(1, t1);
  renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(128 / 255.0f, 1, 50 / 255.0f, 1));
  EXPECT_TRUE(near(pixel(W / 2, H / 2), 100, 100, 200)) << pixel(W / 2, H / 2);
  device->setTexture(0, nullptr);
  device->setTexture(1, nullptr);
  t->release();
  t1->release();
}

// Address modes belong to the stage: the texture bound there is drawn with
// the stage's mode of the moment.
TEST_F(GlConventions, StageAddressModeAppliesToTheBoundTexture) {
  const uint32_t texels[2] = {0xffff0000u, 0xff00ff00u};  // red, green
  GfxTexture *t = texture(2, 1, GFX_FMT_A8R8G8B8, texels);
  begin();
  renderer->setState(STATE_TEXTURE, 1);
  device->setTexture(0, t);
  device->setTextureStageState(0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
  device->setTextureStageState(0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
  device->setTextureStageState(0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
  renderer->drawQuad2D(ScreenRect(0, 0, 8, 8), UvRect(0, 0, 2, 1), Colour(1, 1, 1, 1));
  device->setTextureStageState(0, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
  renderer->drawQuad2D(ScreenRect(0, 16, 8, 8), UvRect(0, 0, 2, 1), Colour(1, 1, 1, 1));
  // Texels are two pixels wide: red, green, then clamped green or red again.
  EXPECT_TRUE(near(pixel(1, 4), 255, 0, 0)) << pixel(1, 4);
  EXPECT_TRUE(near(pixel(5, 4), 0, 255, 0)) << pixel(5, 4);
  EXPECT_TRUE(near(pixel(5, 20), 255, 0, 0)) << pixel(5, 20);
  EXPECT_TRUE(near(pixel(7, 20), 0, 255, 0)) << pixel(7, 20);
  device->setTexture(0, nullptr);
  t->release();
}

// Depth 0..w of the engine's projection: just inside either clip plane is
// drawn, just outside is not.
TEST_F(GlConventions, DepthNearBothClipPlanes) {
  renderer->focalLength = H / 2.0f;  // 90 degrees: a quad at depth z spans +-z
  renderer->setPerspective();
  device->setRenderState(GFX_RS_LIGHTING, 0);
  const float planes[2] = {renderer->nearPlane, renderer->farPlane};
  for (float plane : planes) {
    begin();
    float inside = plane == renderer->nearPlane ? plane * 1.05f : plane * 0.98f;
    float outside = plane == renderer->nearPlane ? plane * 0.95f : plane * 1.02f;
    worldQuad(-inside, -inside, 0, inside, inside, GREEN);
    worldQuad(0, -outside, outside, outside, outside, GREEN);
    EXPECT_TRUE(near(pixel(W / 4, H / 2), 0, 255, 0)) << "plane " << plane;
    EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), 0, 0, 0)) << "plane " << plane;
    renderer->endFrame();
  }
}

// The viewport's depth range places the projected depth: a quad at the
// near plane drawn with depths 0.5..1 lies behind one at projected depth
// 0.4 drawn with the full range, and in front of one at 0.8.
TEST_F(GlConventions, ViewportDepthRange) {
  renderer->focalLength = H / 2.0f;
  renderer->setPerspective();
  device->setRenderState(GFX_RS_LIGHTING, 0);
  const uint32_t BLUE = 0xff0000ffu, RED = 0xffff0000u;
  float n = renderer->nearPlane, q = renderer->farPlane / (renderer->farPlane - n);
  auto depthAt = [&](float projected) { return n / (1.0f - projected / q); };
  begin();
  GfxViewport v;
  device->getViewport(&v);
  GfxViewport back = v;
  v.minZ = 0.5f;
  device->setViewport(v);
  float z = n * 1.001f;
  worldQuad(-z, -z, z, z, z, BLUE);
  device->setViewport(back);
  z = depthAt(0.8f);
  worldQuad(-z, -z, 0, z, z, RED);
  z = depthAt(0.4f);
  worldQuad(0, -z, z, z, z, GREEN);
  EXPECT_TRUE(near(pixel(W / 4, H / 2), 0, 0, 255)) << pixel(W / 4, H / 2);
  EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), 0, 255, 0)) << pixel(3 * W / 4, H / 2);
  renderer->endFrame();
}

// Culling follows the winding as the viewer sees it on the screen, through
// the mirrored view: the winding is worked out here from the device's own
// matrices with the engine's screen convention (y down).
TEST_F(GlConventions, CullingWithTheMirroredViewFollowsTheScreenWinding) {
  renderer->focalLength = H / 2.0f;
  renderer->setPerspective();
  Matrix4 identity;
  renderer->setViewMatrix(identity);
  device->setRenderState(GFX_RS_LIGHTING, 0);
  GfxMatrix view, projection, viewProjection;
  device->getTransform(GFX_TS_VIEW, &view);
  device->getTransform(GFX_TS_PROJECTION, &projection);
  gfxMatrixMultiply(&viewProjection, view, projection);
  auto screen = [&](const ColorVertex &v, float *sx, float *sy) {
    const float *m = viewProjection.m;
    float x = v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12];
    float y = v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13];
    float w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    *sx = (x / w + 1.0f) * 0.5f * W;
    *sy = (1.0f - y / w) * 0.5f * H;
  };
  ColorVertex a = {-2, -2, 5, GREEN}, b = {2, -2, 5, GREEN}, c = {0, 2, 5, GREEN};
  for (int reversed = 0; reversed < 2; reversed++) {
    ColorVertex tri[3] = {a, reversed ? c : b, reversed ? b : c};
    float x[3], y[3];
    for (int i = 0; i < 3; i++)
      screen(tri[i], &x[i], &y[i]);
    // Positive with y down: clockwise as seen.
    bool clockwise = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) > 0;
    int probeX = static_cast<int>((x[0] + x[1] + x[2]) / 3);
    int probeY = static_cast<int>((y[0] + y[1] + y[2]) / 3);
    const int cullCodes[2] = {4, 5};  // culls clockwise, counter-clockwise
    for (int code : cullCodes) {
      begin();
      renderer->setState(STATE_CULL, code);
      device->setVertexShader(FVF_COLOR_VERTEX);
      device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, tri, sizeof(ColorVertex));
      bool culled = (code == 4) == clockwise;
      Rgba p = pixel(probeX, probeY);
      EXPECT_EQ(near(p, 0, 255, 0), !culled)
          << "reversed " << reversed << " cull code " << code << " pixel " << p;
      renderer->endFrame();
    }
  }
}

struct NormalVertex {
  float x, y, z, nx, ny, nz;
};

// Any of the 1024 slots lights the scene: the enabled ones take GL's lights
// at draw time. A directional light shines along its direction onto a quad
// that faces the eye; a point light behind the eye lights it per vertex.
TEST_F(GlConventions, HighLightSlotsLightTheScene) {
  renderer->focalLength = H / 2.0f;
  renderer->setPerspective();
  Matrix4 identity;
  renderer->setViewMatrix(identity);
  renderer->setState(STATE_CULL, 0);
  renderer->setState(STATE_TEXTURE, 0);
  renderer->setState(STATE_SPECULAR, 0);
  renderer->setState(STATE_LIGHTING, 1);
  renderer->setDirectionalLight(900, Vector3(0, 0, 1), Colour(1, 0, 0));
  renderer->setPointLight(3, Vector3(0, 0, -5), Colour(0, 0, 1), 0, 100);
  const NormalVertex quad[4] = {
      {-5, -5, 5, 0, 0, -1}, {5, -5, 5, 0, 0, -1}, {5, 5, 5, 0, 0, -1}, {-5, 5, 5, 0, 0, -1}};
  const struct {
    bool directional, point;
    int r, g, b;
  } cases[] = {{false, false, 0, 0, 0},
               {true, false, 255, 0, 0},
               // Lit at the corners, 10 / sqrt(150) of full.
               {false, true, 0, 0, 208},
               {true, true, 255, 0, 208}};
  for (const auto &k : cases) {
    begin();
    if (k.directional)
      renderer->enableLight(900);
    else
      renderer->disableLight(900);
    if (k.point)
      renderer->enableLight(3);
    else
      renderer->disableLight(3);
    device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL);
    device->drawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, quad, sizeof(NormalVertex));
    Rgba p = pixel(W / 2, H / 2);
    EXPECT_TRUE(near(p, k.r, k.g, k.b, 6)) << k.directional << k.point << " gave " << p;
    renderer->endFrame();
  }
  renderer->setState(STATE_LIGHTING, 0);
}

struct PackingCase {
  GfxFormat format;
  uint32_t texel;
  int r, g, b;  // expected over a blue background with alpha blending
};

// Every packing drawn with alpha blending over blue: the X formats stay
// opaque whatever their top bits hold.
TEST_F(GlConventions, TexturePackingsDrawTheirColours) {
  const PackingCase cases[] = {
      {GFX_FMT_R5G6B5, 0xf800, 255, 0, 0},         {GFX_FMT_R5G6B5, 0x07e0, 0, 255, 0},
      {GFX_FMT_R5G6B5, 0x001f, 0, 0, 255},         {GFX_FMT_X1R5G5B5, 0x7c00, 255, 0, 0},
      {GFX_FMT_X1R5G5B5, 0x03e0, 0, 255, 0},       {GFX_FMT_A4R4G4B4, 0xff00, 255, 0, 0},
      {GFX_FMT_A4R4G4B4, 0x0f00, 0, 0, 255},       {GFX_FMT_A4R4G4B4, 0x8f00, 136, 0, 119},
      {GFX_FMT_A4R4G4B4, 0xf0f0, 0, 255, 0},       {GFX_FMT_X8R8G8B8, 0x00ff0000, 255, 0, 0},
      {GFX_FMT_A8R8G8B8, 0x80ff0000, 128, 0, 127},
  };
  for (const PackingCase &k : cases) {
    uint32_t texels[4];
    uint16_t texels16[4];
    for (int i = 0; i < 4; i++) {
      texels[i] = k.texel;
      texels16[i] = static_cast<uint16_t>(k.texel);
    }
    bool wide = gfxFormatBytes(k.format) == 4;
    GfxTexture *t = texture(2, 2, k.format, wide ? static_cast<const void *>(texels) : texels16);
    begin();
    rect(0, 0, W, H, 0, 0, 1);
    renderer->setState(STATE_TEXTURE, 1);
    renderer->setState(STATE_BLEND, 1);
    device->setTexture(0, t);
    renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    renderer->setState(STATE_BLEND, 0);
    Rgba p = pixel(W / 2, H / 2);
    EXPECT_TRUE(near(p, k.r, k.g, k.b))
        << gfxFormatName(k.format) << " " << std::hex << k.texel << std::dec << " gave " << p;
    device->setTexture(0, nullptr);
    t->release();
    renderer->endFrame();
  }
}

// One texel per pixel: a quad placed half a pixel up and left covers texel
// centres exactly, so linear filtering returns the texels unmixed.
TEST_F(GlConventions, CheckerQuadAtOneTexelPerPixel) {
  uint32_t checker[64];
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      checker[y * 8 + x] = ((x + y) & 1) ? 0xffffffffu : 0xff000000u;
  GfxTexture *t = texture(8, 8, GFX_FMT_A8R8G8B8, checker);
  begin();
  renderer->setState(STATE_TEXTURE, 1);
  device->setTexture(0, t);
  renderer->drawQuad2D(ScreenRect(8 - 0.5f, 8 - 0.5f, 8, 8), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  int wrong = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      int v = ((x + y) & 1) ? 255 : 0;
      Rgba p = pixel(8 + x, 8 + y);
      if (!near(p, v, v, v, 1)) {
        wrong++;
        ADD_FAILURE() << "pixel " << x << "," << y << " " << p << " wanted " << v;
      }
    }
  EXPECT_EQ(wrong, 0);
  device->setTexture(0, nullptr);
  t->release();
}

// Stencil INCR and DECR wrap around at the ends of the stencil range.
TEST_F(GlConventions, StencilIncrementAndDecrementWrap) {
  renderer->releaseAll();
  delete renderer;
  platform->closeWindow();
  open(true);
  ASSERT_EQ(renderer->stencilEnabled, 1);
  begin();
  device->clear(GFX_CLEAR_STENCIL, 0, 1.0f, 0);
  device->setRenderState(GFX_RS_STENCILENABLE, 1);
  renderer->setState(STATE_STENCIL, 23);  // DECR: 0 wraps to 255 on the left half
  rect(0, 0, W / 2, H, 0, 0, 0);
  renderer->setState(STATE_STENCIL, 2255);  // EQUAL 255
  rect(0, 0, W, H, 0, 1, 0);
  EXPECT_TRUE(near(pixel(W / 4, H / 2), 0, 255, 0)) << pixel(W / 4, H / 2);
  EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), 0, 0, 0)) << pixel(3 * W / 4, H / 2);

  renderer->setState(STATE_STENCIL, 258);  // ALWAYS
  renderer->setState(STATE_STENCIL, 22);   // INCR: 255 wraps to 0 on the left half
  rect(0, 0, W / 2, H, 0, 0, 0);
  renderer->setState(STATE_STENCIL, 25);  // EQUAL 0
  rect(0, 0, W, H, 1, 0, 0);
  EXPECT_TRUE(near(pixel(W / 4, H / 2), 255, 0, 0)) << pixel(W / 4, H / 2);
  EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), 255, 0, 0)) << pixel(3 * W / 4, H / 2);
  device->setRenderState(GFX_RS_STENCILENABLE, 0);
}

// The frame's clear (target and depth) keeps the stencil of a depth
// surface that has one: what was marked before it still masks after it.
TEST_F(GlConventions, DepthClearKeepsARealStencil) {
  renderer->releaseAll();
  delete renderer;
  platform->closeWindow();
  open(true);
  ASSERT_EQ(renderer->stencilEnabled, 1);
  begin();
  device->clear(GFX_CLEAR_STENCIL, 0, 1.0f, 0);
  device->setRenderState(GFX_RS_STENCILENABLE, 1);
  renderer->setState(STATE_STENCIL, 23);  // DECR: 0 becomes 255 on the left half
  rect(0, 0, W / 2, H, 0, 0, 0);
  renderer->clear();
  renderer->setState(STATE_STENCIL, 2255);  // EQUAL 255
  rect(0, 0, W, H, 0, 1, 0);
  EXPECT_TRUE(near(pixel(W / 4, H / 2), 0, 255, 0)) << pixel(W / 4, H / 2);
  EXPECT_TRUE(near(pixel(3 * W / 4, H / 2), 0, 0, 0)) << pixel(3 * W / 4, H / 2);
  device->setRenderState(GFX_RS_STENCILENABLE, 0);
}

// A clear resets depth even while depth writes are off.
TEST_F(GlConventions, ClearWithDepthWritesOff) {
  begin();
  renderer->setState(STATE_ZBUFFER, 1);
  screenQuad(0, 0, W, H, 0.2f, 0xff0000ffu);
  renderer->setState(STATE_ZBUFFER, 17);
  renderer->clear();
  renderer->setState(STATE_ZBUFFER, 1);
  screenQuad(0, 0, W, H, 0.5f, GREEN);
  EXPECT_TRUE(near(pixel(W / 2, H / 2), 0, 255, 0)) << pixel(W / 2, H / 2);
}

// The viewport's origin is the top left corner, and pre-transformed vertices
// stay in target pixels inside it.
TEST_F(GlConventions, ViewportOriginIsTopLeft) {
  begin();
  GfxViewport v;
  v.x = 8;
  v.y = 4;
  v.width = 16;
  v.height = 8;
  device->setViewport(v);
  device->clear(GFX_CLEAR_TARGET, 0xffff0000u, 1.0f, 0);
  EXPECT_TRUE(near(pixel(9, 5), 255, 0, 0)) << pixel(9, 5);
  EXPECT_TRUE(near(pixel(9, 14), 0, 0, 0)) << pixel(9, 14);
  EXPECT_TRUE(near(pixel(30, 5), 0, 0, 0)) << pixel(30, 5);
  screenQuad(8, 4, 4, 4, 0.5f, GREEN);
  EXPECT_TRUE(near(pixel(9, 5), 0, 255, 0)) << pixel(9, 5);
  EXPECT_TRUE(near(pixel(11, 7), 0, 255, 0)) << pixel(11, 7);
  EXPECT_TRUE(near(pixel(13, 5), 255, 0, 0)) << pixel(13, 5);
  EXPECT_TRUE(near(pixel(9, 9), 255, 0, 0)) << pixel(9, 9);
}

}  // namespace
