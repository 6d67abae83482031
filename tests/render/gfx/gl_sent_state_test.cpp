// The backend sends GL only what changed since the last draw: what a draw
// shows must still follow every change of the device's records between
// draws, probed on pixels.
#include "render/gfx/gl_fixture.h"

#include <SDL.h>

#include <cstring>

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

// Vertex colours drawn over a material leave GL's material changed: the
// same material drawn again without colours afterwards shows as itself.
TEST_F(GlSentState, AMaterialShowsAgainAfterVertexColours) {
  beginLit();
  GfxMaterial blue;
  blue.diffuse = blue.ambient = {0, 0, 1, 1};
  device->setMaterial(blue);
  quad(-0.45f, -0.25f, false, 0);
  quad(-0.2f, -0.05f, true, 0xffff0000u);
  quad(0.05f, 0.2f, false, 0);
  renderer->setState(STATE_LIGHTING, 0);
  Rgba before = pixel(W / 2 - 22, H / 2), red = pixel(W / 2 - 8, H / 2), after = pixel(W / 2 + 8, H / 2);
  EXPECT_TRUE(before.r < 30 && before.g < 30 && before.b > 150) << before;
  EXPECT_TRUE(red.r > 150 && red.g < 30 && red.b < 30) << red;
  EXPECT_TRUE(after.r < 30 && after.g < 30 && after.b > 150) << after << ": the material after the colours";
}

// A GL light keeps a light from one draw to the next, placed under the
// view of its draw: a new view places it again. The light at the world's
// origin lights a quad at z = 2 facing it, from the eye at the origin and
// from an eye behind the quad looking back (the quad seen from behind);
// had the light kept its place in the first view's eye space, it would
// stand behind the quad in the second.
TEST_F(GlSentState, ALightIsPlacedAgainUnderANewView) {
  beginLit();
  quad(-0.1f, 0.1f, false, 0);
  Rgba first = pixel(W / 2, H / 2);
  renderer->clear();
  GfxMatrix behind;
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 4, 1};
  std::memcpy(behind.m, turned, sizeof turned);
  device->setTransform(GFX_TS_VIEW, behind);
  quad(-0.1f, 0.1f, false, 0);
  Rgba second = pixel(W / 2, H / 2);
  renderer->setState(STATE_LIGHTING, 0);
  EXPECT_TRUE(first.r > 150 && first.g > 150 && first.b > 150) << first;
  EXPECT_TRUE(second.r > 150 && second.g > 150 && second.b > 150) << second << ": lit from the world's origin";
}

// Two passes with lights of their own, each under its view, as a frame
// draws the table and then the widgets: each pass shows its own lights'
// colours, frame after frame, and a light changed between frames shows.
TEST_F(GlSentState, LightsOfTwoPassesShowTheirOwnColoursFrameAfterFrame) {
  beginLit();
  GfxMatrix second = GfxMatrix();
  second.m[12] = 0.001f;  // another view, placing the lights again
  const uint32_t firstColour[3] = {0xff0000u, 0x0000ffu, 0xff0000u};
  for (int frame = 0; frame < 3; frame++) {
    renderer->clear();
    Matrix4 view;
    renderer->setViewMatrix(view);
    const uint32_t c = firstColour[frame];
    renderer->setPointLight(0, Vector3(0, 0, 0),
                            Colour(float(c >> 16 & 0xff) / 255, float(c >> 8 & 0xff) / 255, float(c & 0xff) / 255), 0,
                            100);
    renderer->enableLight(0);
    renderer->disableLight(1);
    quad(-0.45f, -0.25f, false, 0);
    device->setTransform(GFX_TS_VIEW, second);
    renderer->setPointLight(1, Vector3(0, 0, 0), Colour(0, 1, 0), 0, 100);
    renderer->disableLight(0);
    renderer->enableLight(1);
    quad(0.25f, 0.45f, false, 0);
    Rgba left = pixel(W / 2 - 22, H / 2), right = pixel(W / 2 + 22, H / 2);
    // Lit by one colour alone: its channel bright, the others dark.
    auto tinted = [](const Rgba &p, uint32_t rgb) {
      const int got[3] = {p.r, p.g, p.b};
      for (int k = 0; k < 3; k++)
        if ((rgb >> (16 - 8 * k) & 0xff) ? got[k] < 120 : got[k] > 30)
          return false;
      return true;
    };
    EXPECT_TRUE(tinted(left, c)) << left << " in frame " << frame;
    EXPECT_TRUE(tinted(right, 0x00ff00u)) << right << " in frame " << frame;
  }
  renderer->setState(STATE_LIGHTING, 0);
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

// A vertex and an index buffer drawn once may go to GL's buffer objects:
// rewritten afterwards, they are drawn with their new contents. A state
// switched on and off again between two draws leaves no trace, and one
// switched on shows at the next draw.
TEST_F(GlSentState, BuffersAndStatesFollowRewritesAndToggles) {
  beginLit();
  renderer->setState(STATE_LIGHTING, 0);
  struct V {
    float x, y, z;
    uint32_t c;
  };
  GfxVertexBuffer *vb = nullptr;
  GfxIndexBuffer *ib = nullptr;
  ASSERT_EQ(
      device->createVertexBuffer(4 * sizeof(V), 0, GFX_FVF_XYZ | GFX_FVF_DIFFUSE, GFX_POOL_MANAGED, &vb),
      GFX_OK);
  ASSERT_EQ(device->createIndexBuffer(6 * 2, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), GFX_OK);
  // Columns x0..x1 of the screen (in -0.5..0.5 of the width) at depth 2.
  auto fill = [&](float x0, float x1, uint32_t argb) {
    const float z = 2, s = 2 * z, y = 0.4f * z;
    const V v[4] = {{x0 * s, -y, z, argb}, {x1 * s, -y, z, argb}, {x1 * s, y, z, argb}, {x0 * s, y, z, argb}};
    void *p = nullptr;
    ASSERT_EQ(vb->lock(0, sizeof v, &p), GFX_OK);
    std::memcpy(p, v, sizeof v);
    vb->unlock();
  };
  const uint16_t corners[6] = {0, 1, 2, 0, 2, 3};
  void *p = nullptr;
  ASSERT_EQ(ib->lock(0, sizeof corners, &p), GFX_OK);
  std::memcpy(p, corners, sizeof corners);
  ib->unlock();
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
  device->setStreamSource(0, vb, sizeof(V));
  device->setIndices(ib, 0);
  auto draw = [&] { device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 4, 0, 2); };
  fill(-0.45f, -0.25f, 0xffff0000u);
  draw();
  draw();  // drawn from what GL holds
  fill(-0.2f, -0.05f, 0xff00ff00u);
  draw();
  device->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
  device->setRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
  device->setRenderState(GFX_RS_ALPHABLENDENABLE, 1);
  device->setRenderState(GFX_RS_ALPHABLENDENABLE, 0);
  fill(0.05f, 0.2f, 0x400000ffu);  // a quarter alpha, drawn opaque
  draw();
  device->setRenderState(GFX_RS_ALPHABLENDENABLE, 1);
  fill(0.25f, 0.45f, 0x800000ffu);  // half alpha over black
  draw();
  device->setRenderState(GFX_RS_ALPHABLENDENABLE, 0);
  device->setStreamSource(0, nullptr, 0);
  device->setIndices(nullptr, 0);
  vb->release();
  ib->release();
  Rgba red = pixel(W / 2 - 22, H / 2), green = pixel(W / 2 - 8, H / 2);
  Rgba opaque = pixel(W / 2 + 8, H / 2), blended = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(near(red, 255, 0, 0)) << red;
  EXPECT_TRUE(near(green, 0, 255, 0)) << green << ": the rewritten buffer";
  EXPECT_TRUE(near(opaque, 0, 0, 255)) << opaque << ": blending switched off again";
  EXPECT_TRUE(near(blended, 0, 0, 128, 8)) << blended;
}

// Render states reach GL at the next draw or clear, where they differ from
// what GL holds; a clear opens only the write masks that would keep pixels
// from it and closes them again. After a clear with every write mask shut,
// the masks still hold for the draws; the clear itself reached every pixel
// of the viewport and no pixel outside it.
TEST_F(GlSentState, ClearsReachTheirPixelsAndLeaveTheWriteMasksAsSet) {
  beginLit();
  renderer->setState(STATE_LIGHTING, 0);
  device->setRenderState(GFX_RS_ZENABLE, 1);
  device->setRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
  struct V {
    float x, y, z;
    uint32_t c;
  };
  // Columns x0..x1 of the screen (in -0.5..0.5 of the width) at depth z.
  auto column = [&](float x0, float x1, float z, uint32_t argb) {
    const float s = 2 * z, y = 0.4f * z;
    const V v[6] = {{x0 * s, -y, z, argb}, {x1 * s, -y, z, argb}, {x1 * s, y, z, argb},
                    {x0 * s, -y, z, argb}, {x1 * s, y, z, argb},  {x0 * s, y, z, argb}};
    device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    EXPECT_EQ(device->drawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(V)), GFX_OK);
  };
  // Depth written in the middle, in front of everything drawn later.
  column(-0.45f, 0.45f, 1.5f, 0xffff0000u);
  device->setRenderState(GFX_RS_COLORWRITEENABLE, 0);
  device->setRenderState(GFX_RS_ZWRITEENABLE, 0);
  device->setRenderState(GFX_RS_STENCILWRITEMASK, 0);
  ASSERT_EQ(device->clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xff0000ffu, 1.0f, 0), GFX_OK);
  Rgba cleared = pixel(W / 2, H / 2);
  column(-0.45f, -0.25f, 2.0f, 0xffffffffu);  // colour writes still off
  device->setRenderState(GFX_RS_COLORWRITEENABLE, 0xf);
  // Green in front, its depth not written; yellow behind it shows through.
  column(-0.2f, 0.45f, 2.0f, 0xff00ff00u);
  column(0.05f, 0.45f, 3.0f, 0xffffff00u);
  device->setRenderState(GFX_RS_ZWRITEENABLE, 1);
  Rgba masked = pixel(W / 2 - 22, H / 2), green = pixel(W / 2 - 8, H / 2), yellow = pixel(W / 2 + 22, H / 2);
  // A clear of the left half of the screen alone (above the columns).
  GfxViewport left;
  device->getViewport(&left);
  GfxViewport whole = left;
  left.width = W / 2;
  device->setViewport(left);
  ASSERT_EQ(device->clear(GFX_CLEAR_TARGET, 0xff00ffffu, 1.0f, 0), GFX_OK);
  Rgba clearedLeft = pixel(W / 4, H / 8);
  device->setViewport(whole);
  Rgba right = pixel(W - 4, H / 8);
  device->setRenderState(GFX_RS_STENCILWRITEMASK, 0xffffffffu);
  EXPECT_TRUE(near(cleared, 0, 0, 255)) << cleared << ": cleared with colour writes off";
  EXPECT_TRUE(near(masked, 0, 0, 255)) << masked << ": drawn with colour writes off after the clear";
  EXPECT_TRUE(near(green, 0, 255, 0)) << green;
  EXPECT_TRUE(near(yellow, 255, 255, 0)) << yellow << ": depth cleared, and not written after the clear";
  EXPECT_TRUE(near(clearedLeft, 0, 255, 255)) << clearedLeft << ": the viewport's clear";
  EXPECT_TRUE(near(right, 0, 0, 255)) << right << ": outside the viewport's clear";
}

// Buffer objects, array pointers and enabled arrays stay with GL from one
// draw to the next. Each case below changes what GL holds behind those
// records: the draw after it must still show its own vertices.
class GlKeptArrays : public GlSentState {
protected:
  struct V {
    float x, y, z;
    uint32_t c;
  };
  GfxVertexBuffer *vb = nullptr;
  GfxIndexBuffer *ib = nullptr;

  void TearDown() override {
    if (device) {
      device->setStreamSource(0, nullptr, 0);
      device->setIndices(nullptr, 0);
    }
    if (vb)
      vb->release();
    if (ib)
      ib->release();
    GlSentState::TearDown();
  }

  // Quads over the screen's columns (x0, x1) (in -0.5..0.5 of the width)
  // at depth 2, each in its colour, into a new vertex and index buffer
  // drawn as the stream (the old ones released).
  void makeQuads(std::initializer_list<std::pair<float, float>> columns, std::initializer_list<uint32_t> argb) {
    if (vb)
      vb->release();
    if (ib)
      ib->release();
    vb = nullptr, ib = nullptr;
    int quads = static_cast<int>(columns.size());
    ASSERT_EQ(device->createVertexBuffer(quads * 4 * static_cast<int>(sizeof(V)), 0,
                                         GFX_FVF_XYZ | GFX_FVF_DIFFUSE, GFX_POOL_MANAGED, &vb),
              GFX_OK);
    ASSERT_EQ(device->createIndexBuffer(quads * 6 * 2, 0, GFX_FMT_INDEX16, GFX_POOL_MANAGED, &ib), GFX_OK);
    void *pv = nullptr, *pi = nullptr;
    ASSERT_EQ(vb->lock(0, quads * 4 * static_cast<int>(sizeof(V)), &pv), GFX_OK);
    ASSERT_EQ(ib->lock(0, quads * 6 * 2, &pi), GFX_OK);
    V *v = static_cast<V *>(pv);
    uint16_t *index = static_cast<uint16_t *>(pi);
    const float z = 2, s = 2 * z, y = 0.4f * z;
    auto colour = argb.begin();
    int q = 0;
    for (const auto &c : columns) {
      const float x0 = c.first * s, x1 = c.second * s;
      const V corners[4] = {{x0, -y, z, *colour}, {x1, -y, z, *colour}, {x1, y, z, *colour}, {x0, y, z, *colour}};
      std::memcpy(v + 4 * q, corners, sizeof corners);
      const uint16_t base = static_cast<uint16_t>(4 * q);
      const uint16_t corner[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                  uint16_t(base + 3)};
      std::memcpy(index + 6 * q, corner, sizeof corner);
      ++colour, ++q;
    }
    vb->unlock();
    ib->unlock();
    device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    device->setStreamSource(0, vb, sizeof(V));
    device->setIndices(ib, 0);
  }

  // Quad q of the buffers; drawn twice, the second draw is from GL's objects.
  void drawQuad(int q, int times = 2) {
    for (int i = 0; i < times; i++)
      EXPECT_EQ(device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 4, 6 * q, 2), GFX_OK);
  }

  void beginUnlit() {
    beginLit();
    renderer->setState(STATE_LIGHTING, 0);
  }
};

// A buffer released and another made in its place: GL unbinds the first
// and may give the second its name; the second shows its own vertices.
TEST_F(GlKeptArrays, ABufferMadeInTheNameOfAReleasedOneShowsItsOwnVertices) {
  beginUnlit();
  makeQuads({{-0.45f, -0.25f}}, {0xffff0000u});
  drawQuad(0);
  makeQuads({{0.25f, 0.45f}}, {0xff00ff00u});
  drawQuad(0);
  Rgba red = pixel(W / 2 - 22, H / 2), green = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(near(red, 255, 0, 0)) << red;
  EXPECT_TRUE(near(green, 0, 255, 0)) << green << ": the buffer made after the first was released";
}

// An index buffer written again after it was drawn: the draws after it
// read the new indices (the range of vertices they reach too), and an
// index past the vertices refuses the draw.
TEST_F(GlKeptArrays, IndicesWrittenAgainAreDrawnAndCheckedAnew) {
  beginUnlit();
  makeQuads({{-0.45f, -0.25f}, {0.25f, 0.45f}}, {0xffff0000u, 0xff00ff00u});
  drawQuad(0);
  // Quad 1's vertices in quad 0's place of the index buffer.
  void *p = nullptr;
  ASSERT_EQ(ib->lock(0, 12, &p), GFX_OK);
  const uint16_t second[6] = {4, 5, 6, 4, 6, 7};
  std::memcpy(p, second, sizeof second);
  ib->unlock();
  renderer->clear();
  drawQuad(0);
  Rgba left = pixel(W / 2 - 22, H / 2), right = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(near(left, 0, 0, 0)) << left << ": the old indices";
  EXPECT_TRUE(near(right, 0, 255, 0)) << right << ": the new indices";
  ASSERT_EQ(ib->lock(0, 12, &p), GFX_OK);
  const uint16_t past[6] = {4, 5, 6, 4, 6, 8};
  std::memcpy(p, past, sizeof past);
  ib->unlock();
  EXPECT_EQ(device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 4, 0, 2), GFX_FAIL)
      << "an index past the 8 vertices";
}

// The window reopened (a new GL context, where nothing is bound): the
// buffers are given to the new context and drawn from there. A window
// without GL set in between ends the old context (a GL mode change alone
// keeps it).
TEST_F(GlKeptArrays, BuffersDrawAgainAfterTheWindowIsReopened) {
  beginUnlit();
  makeQuads({{-0.45f, -0.25f}, {0.25f, 0.45f}}, {0xffff0000u, 0xff00ff00u});
  drawQuad(0);
  renderer->endFrame();
  int before = platform->contextGeneration();
  ASSERT_NE(SDL_SetVideoMode(W, H, 0, SDL_SWSURFACE), nullptr);
  ASSERT_TRUE(platform->setVideoMode(W, H, 32));
  ASSERT_NE(platform->contextGeneration(), before);
  EXPECT_FALSE(renderer->beginFrame());  // the lost device is reset
  renderer->endFrame();
  beginUnlit();
  device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
  device->setStreamSource(0, vb, sizeof(V));
  device->setIndices(ib, 0);
  drawQuad(1);
  Rgba left = pixel(W / 2 - 22, H / 2), green = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(near(left, 0, 0, 0)) << left << ": cleared in the new context";
  EXPECT_TRUE(near(green, 0, 255, 0)) << green << ": drawn in the new context";
}

// Code that calls GL itself and leaves its own buffer objects, pointers
// and states behind declares it: the device's next draw shows its own
// vertices, and GL's draw shows GL's.
TEST_F(GlKeptArrays, ADrawAfterGlCalledOutsideTheBackendShowsItsOwnVertices) {
  beginUnlit();
  makeQuads({{-0.45f, -0.25f}, {0.05f, 0.2f}}, {0xffff0000u, 0xff0000ffu});
  drawQuad(0);

  // The right edge of the screen in green, by GL alone, from buffer
  // objects of its own left bound; blending left on.
  const float right[4][2] = {{0.5f, -0.5f}, {0.9f, -0.5f}, {0.9f, 0.5f}, {0.5f, 0.5f}};
  const uint16_t mine[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
  GLuint objects[2] = {};
  glGenBuffers(2, objects);
  glBindBuffer(GL_ARRAY_BUFFER, objects[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof right, right, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, objects[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof mine, mine, GL_STATIC_DRAW);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, nullptr);
  glColor4f(0, 1, 0, 1);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_BLEND);
  platform->glTouchedOutside();

  drawQuad(1, 1);
  glDeleteBuffers(2, objects);
  platform->glTouchedOutside();
  Rgba red = pixel(W / 2 - 22, H / 2), blue = pixel(W / 2 + 8, H / 2), green = pixel(W / 2 + 22, H / 2);
  EXPECT_TRUE(near(red, 255, 0, 0)) << red;
  EXPECT_TRUE(near(blue, 0, 0, 255)) << blue << ": the device's quad after GL's, unblended";
  EXPECT_TRUE(near(green, 0, 255, 0)) << green << ": GL's own vertices";
}

}  // namespace
