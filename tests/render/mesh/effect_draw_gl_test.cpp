// The built-in effects drawn on the OpenGL backend through the mesh
// drawing: the two-texture effects M1 to M4, environment mapping E1 and E2,
// and the stencil shadow volume of a cube, each probed on its pixels.
#include "render/mesh/engine_effects.h"
#include "render/mesh/render_mesh.h"

#include "render/mesh/mesh_gl_fixture.h"
#include "render/mesh/mesh_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

class EffectDrawGl : public MeshGlFixture {
protected:
  // A uniform 4 x 4 texture, 32-bit so its colour is exact.
  int solid(float r, float g, float b) {
    renderer->setOption("Texture : 32bits", 1);
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; i++) {
      texels[4 * i] = static_cast<uint8_t>(r * 255 + 0.5f);
      texels[4 * i + 1] = static_cast<uint8_t>(g * 255 + 0.5f);
      texels[4 * i + 2] = static_cast<uint8_t>(b * 255 + 0.5f);
      texels[4 * i + 3] = 255;
    }
    return renderer->makeTexture(4, texels, 4, 0);
  }

  // A square from -1 to 1 at y = 0 facing up, in the layout of the flags.
  void square(RenderMesh &mesh, int flags, float r, float g, float b) {
    MeshGeometry geometry;
    fillMesh(geometry, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    for (int i = 0; i < 4; i++) {
      geometry.vertices[i].normal.set(0, 1, 0);
      geometry.vertices[i].colour.set(r, g, b, 1);
    }
    ASSERT_TRUE(mesh.buildFromModel(geometry, flags));
  }

  void frame() {
    renderer->beginFrame();
    renderer->clear();
    device->clear(GFX_CLEAR_STENCIL, 0, 1.0f, 0);
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
  }

  Pixel centre() { return regionMean(-0.5f, -0.5f, 0.5f, 0.5f); }
};

static int channel(float x) {
  x = x < 0 ? 0 : x > 1 ? 1 : x;
  return static_cast<int>(x * 255 + 0.5f);
}

// Texture A on stage 0, B on stage 1, vertex colour D: each pair of stage
// operations picks its effect, whose first technique combines them so
// (each stage's result saturated).
TEST_F(EffectDrawGl, TwoTextureEffectsCombineTheirStages) {
  lookDown(4.0f);
  const float A[3] = {0.5f, 0.25f, 0.75f}, B[3] = {0.25f, 0.5f, 0.25f}, D[3] = {0.8f, 0.6f, 0.4f};
  int a = solid(A[0], A[1], A[2]), b = solid(B[0], B[1], B[2]);
  RenderMesh mesh;
  square(mesh, 2 + 64 + 128, D[0], D[1], D[2]);  // layout 4
  ASSERT_EQ(mesh.formatCode, 4);
  struct Case {
    const char *what;
    int stage0, stage1;
    float (*combine)(float a, float b, float d);
  };
  const Case cases[] = {
      {"M1", 6, 6, [](float x, float y, float d) { return x * d * y; }},
      {"M2", 6, 46, [](float x, float y, float d) { return x * d + y - 0.5f; }},
      {"M3", 46, 6, [](float x, float y, float d) { return std::fmin(x + d, 1.0f) * y; }},
      {"M4", 46, 46, [](float x, float y, float d) { return std::fmin(x + d, 1.0f) + y; }},
  };
  for (const Case &c : cases) {
    frame();
    renderer->setState(STATE_TEXTURE, c.stage0);
    renderer->setState(STATE_TEXTURE_STAGE1, c.stage1);
    renderer->bindTexture(a);
    renderer->bindTextureStage1(b);
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    Pixel p = centre();
    if (c.stage0 == 46 && c.stage1 == 46)
      screenshot("two_texture_m4");
    EXPECT_NEAR(p.r, channel(c.combine(A[0], B[0], D[0])), 4) << c.what;
    EXPECT_NEAR(p.g, channel(c.combine(A[1], B[1], D[1])), 4) << c.what;
    EXPECT_NEAR(p.b, channel(c.combine(A[2], B[2], D[2])), 4) << c.what;
    renderer->endFrame();
  }
  EXPECT_NE(renderer->engineEffects.multi[3], nullptr);
}

// Environment map X on stage 0, the mesh's texture Y on stage 1, a square
// facing up. E1 lights it by the direction from the mesh's reference point:
// from above, X + Y; from the side, Y alone. E2 by the nearest lights with
// the ambient colour as the least of each: one light above gives Y + X, one
// at the side 2 x ambient x Y + X.
TEST_F(EffectDrawGl, EnvironmentMappingLightsByItsVectors) {
  lookDown(4.0f);
  const float X[3] = {0.1f, 0.2f, 0.3f}, Y[3] = {0.5f, 0.4f, 0.2f};
  int x = solid(X[0], X[1], X[2]), y = solid(Y[0], Y[1], Y[2]);
  RenderMesh mesh;
  square(mesh, 8 + 4 + 2048, 1, 1, 1);
  ASSERT_EQ(mesh.formatCode, 5);
  renderer->setAmbient(0.2f, 0.2f, 0.2f);
  struct Case {
    const char *what;
    int envOption;
    Vector3 from;  // reference point (E1) or the one light (E2)
    float lit;     // the diffuse colour the vectors give
  };
  const Case cases[] = {
      {"E1 from above", 0, Vector3(0, 5, 0), 1.0f},
      {"E1 from the side", 0, Vector3(5, 0, 0), 0.0f},
      {"E2 from above", 1, Vector3(0, 5, 0), 1.0f},
      {"E2 from the side", 1, Vector3(5, 0, 0), 0.4f},
  };
  for (const Case &c : cases) {
    frame();
    renderer->setOption("Env Mapping", c.envOption);
    mesh.referencePoint = c.from;
    renderer->setPointLight(0, Vector3(c.from.x, c.from.y, c.from.z), Colour(1, 1, 1), 0, 100);
    renderer->enableLight(0);
    renderer->bindTexture(x);
    renderer->bindTextureStage1(y);
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    if (c.envOption == 1 && c.lit < 1)
      screenshot("environment_e2_side");
    Pixel p = centre();
    for (int k = 0; k < 3; k++) {
      // E1: X x lit + Y; E2: Y x lit + X.
      float want = c.envOption == 1 ? Y[k] * c.lit + X[k] : X[k] * c.lit + Y[k];
      int got = k == 0 ? p.r : k == 1 ? p.g : p.b;
      EXPECT_NEAR(got, channel(want), 4) << c.what << " channel " << k;
    }
    renderer->endFrame();
  }
}

// A cube floating above the plane under a point light: its edges extruded
// away from the light mark the stencil where the plane lies in its shadow,
// and a dark quad drawn where the stencil is not 0 darkens exactly there.
// The eye looks from the side; the cube is drawn too, so that the rays that
// enter the volume at the cube (where it has no cap) end on the cube.
TEST_F(EffectDrawGl, StencilShadowVolumeDarkensTheShadow) {
  ASSERT_EQ(renderer->stencilEnabled, 1);
  renderer->setPerspective();
  Matrix4 view;                 // the eye at (6, 8, 0) looking at the origin
  view.set(0, -0.8f, -0.6f, 0,  //
           0, 0.6f, -0.8f, 0,   //
           1, 0, 0, 0,          //
           0, 0, 10, 1);
  renderer->setViewMatrix(view);
  MeshGeometry cube;
  makeBox(cube, 0.5f);
  for (int i = 0; i < cube.vertexCount; i++)
    cube.vertices[i].position = cube.vertices[i].position + Vector3(0, 2, 0);
  RenderMesh volume;
  ASSERT_TRUE(volume.buildShadowEdges(cube, 8 + 4096));
  // Every corner may move: a plain extrusion of the edges.
  ASSERT_TRUE(volume.lockVertices());
  for (int v = 0; v < volume.vertexCount; v++)
    volume.setUv0(v, 1, 0);
  volume.unlockVertices();
  volume.shadowLightSlot = 0;
  volume.volumeLength = 30.0f;
  renderer->setPointLight(0, Vector3(0, 6, 0), Colour(1, 1, 1), 0, 100);
  RenderMesh plane;
  MeshGeometry floor;
  fillMesh(floor, {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}}, {{0, 1, 2}, {0, 2, 3}});
  for (int i = 0; i < 4; i++)
    floor.vertices[i].colour.set(0.8f, 0.8f, 0.8f, 1);
  ASSERT_TRUE(plane.buildFromModel(floor, 2 + 1));
  RenderMesh body;
  for (int i = 0; i < cube.vertexCount; i++)
    cube.vertices[i].colour.set(1, 0, 0, 1);
  ASSERT_TRUE(body.buildFromModel(cube, 2 + 1));

  for (int option : {2, 0}) {  // S3, then S1 with the near-plane limit
    frame();
    renderer->setState(STATE_TEXTURE, 0);
    renderer->currentMesh = &plane;
    renderer->drawCurrentMesh();
    renderer->currentMesh = &body;
    renderer->drawCurrentMesh();
    renderer->setOption("Shadows : stencil", option);
    renderer->currentMesh = &volume;
    renderer->drawCurrentMesh();
    // Darken where the stencil was marked.
    device->setRenderState(GFX_RS_STENCILENABLE, 1);
    device->setRenderState(GFX_RS_STENCILFUNC, GFX_CMP_NOTEQUAL);
    device->setRenderState(GFX_RS_STENCILREF, 0);
    device->setRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    device->setRenderState(GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP);
    device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->setRenderState(GFX_RS_ZENABLE, 0);
    renderer->setState(STATE_BLEND, 1);
    renderer->drawQuad2D(ScreenRect(0, 0, W, H), UvRect(0, 0, 1, 1), Colour(0, 0, 0, 0.5f));
    renderer->setState(STATE_BLEND, 0);
    device->setRenderState(GFX_RS_STENCILENABLE, 0);
    device->setRenderState(GFX_RS_ZENABLE, 1);
    screenshot(option == 2 ? "stencil_volume_s3" : "stencil_volume_s1");
    // The shadow of the top face reaches +-0.857, of the bottom face +-0.667.
    Pixel inside = regionMean(-0.3f, -0.3f, 0.3f, 0.3f);
    Pixel outside = regionMean(1.8f, -0.3f, 2.5f, 0.3f);
    Pixel corner = regionMean(-3.0f, -3.0f, -2.0f, -2.0f);
    EXPECT_NEAR(inside.r, 102, 4) << "option " << option << ": in the shadow";
    EXPECT_NEAR(outside.r, 204, 3) << "option " << option << ": beside it";
    EXPECT_NEAR(corner.r, 204, 3) << "option " << option << ": far from it";

    renderer->endFrame();
  }
}

}  // namespace

namespace {

class EffectResetGl : public EffectDrawGl {};

// A mode change makes a new GL context: the effects keep their parse, make
// their programs again and draw as before; a mesh's own effect is chosen
// again by the registry. A malformed text gives the loader's error.
TEST_F(EffectResetGl, EffectsDrawAgainAfterAModeChange) {
  const float X[3] = {0.1f, 0.2f, 0.3f}, Y[3] = {0.5f, 0.4f, 0.2f};
  int x = solid(X[0], X[1], X[2]), y = solid(Y[0], Y[1], Y[2]);
  RenderMesh mesh, own;
  square(mesh, 8 + 4 + 2048, 1, 1, 1);
  square(own, 8 + 4, 1, 1, 1);
  const char *ownText =
      "TECHNIQUE T0 { PASS P0 { ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; "
      "ColorOp[1] = Disable; VertexShader = decl { stream 0; float v0[3]; } asm { vs.1.1\n"
      "m4x4 oPos, v0, c0\nmov oD0, c4\n}; VertexShaderConstant4[0] = <wvp>;\n"
      "VertexShaderConstant1[4] = <colour>; } }\nMATRIX wvp; VECTOR colour;\n";
  EXPECT_STREQ(own.createEffect(ownText), "ERROR Create Effect") << "parameters come first";
  std::string text = std::string("MATRIX wvp; VECTOR colour;\n") + ownText;
  text = text.substr(0, text.rfind("MATRIX wvp; VECTOR colour;\n"));
  ASSERT_EQ(own.createEffect(text.c_str()), nullptr);
  renderer->setOption("Env Mapping", 0);
  mesh.referencePoint = Vector3(0, 5, 0);
  for (int round = 0; round < 2; round++) {
    if (round == 1) {
      ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
      renderer->setupViewportMatrix();
    }
    lookDown(4.0f);
    frame();
    renderer->bindTexture(x);
    renderer->bindTextureStage1(y);
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    Pixel p = centre();
    EXPECT_NEAR(p.r, channel(X[0] + Y[0]), 4) << "round " << round;
    EXPECT_NEAR(p.b, channel(X[2] + Y[2]), 4) << "round " << round;
    // The own effect, drawn to the left of the square.
    GfxMatrix view, projection, wvp, world;
    world.m[12] = -2.5f;
    renderer->setWorldMatrix(Matrix4());
    device->getTransform(GFX_TS_VIEW, &view);
    device->getTransform(GFX_TS_PROJECTION, &projection);
    gfxMatrixMultiply(&wvp, view, projection);
    gfxMatrixMultiply(&wvp, world, wvp);
    own.effect->setMatrix("wvp", wvp);
    const float colour[4] = {0, 1, 0, 1};
    own.effect->setVector("colour", colour);
    renderer->currentMesh = &own;
    renderer->drawCurrentMesh();
    Pixel q = regionMean(-3.0f, -0.5f, -2.0f, 0.5f);
    EXPECT_NEAR(q.g, 255, 3) << "round " << round;
    EXPECT_NEAR(q.r, 0, 3) << "round " << round;
    renderer->endFrame();
  }
}

}  // namespace

namespace {

class EffectInputsGl : public EffectDrawGl {
protected:
  // An 8 x 8 texture whose colour changes across it (channels up to 0.5,
  // so sums of two stay below 1).
  GfxTexture *gradient(int seed) {
    GfxTexture *t = nullptr;
    EXPECT_EQ(device->createTexture(8, 8, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &t), GFX_OK);
    GfxLockedRect r;
    EXPECT_EQ(t->lockRect(0, &r), GFX_OK);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        uint8_t *p = static_cast<uint8_t *>(r.bits) + y * r.pitch + 4 * x;
        p[0] = static_cast<uint8_t>(seed ? 16 * x : 20);        // blue
        p[1] = static_cast<uint8_t>(seed ? 16 * y : 16 * x);    // green
        p[2] = static_cast<uint8_t>(seed ? 30 : 16 * (7 - y));  // red
        p[3] = 255;
      }
    t->unlockRect(0);
    return t;
  }

  // A lit square (layout 5) from -1 to 1 facing up, its coordinates running
  // once over the texture.
  void litSquare(RenderMesh &mesh, int extraBuffers = 0) {
    mesh.flags = 8 + 4 + 128 + (extraBuffers ? 524288 : 0);
    ASSERT_TRUE(mesh.create(4, 6, extraBuffers));
    ASSERT_EQ(mesh.formatCode, 5);
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ASSERT_TRUE(mesh.lockVertices());
    for (int i = 0; i < 4; i++) {
      mesh.setPosition(i, corner[i][0], 0, corner[i][1]);
      mesh.setNormal(i, 0, 1, 0);
      mesh.setUv0(i, 0.5f + 0.5f * corner[i][0], 0.5f + 0.5f * corner[i][1]);
    }
    mesh.unlockVertices();
    ASSERT_TRUE(mesh.lockIndices());
    mesh.setTriangle(0, 0, 1, 2);
    mesh.setTriangle(1, 0, 2, 3);
    mesh.unlockIndices();
  }

  std::vector<Pixel> squarePixels() {
    float ax, ay, bx, by;
    toPixel(Vector3(-0.8f, 0, -0.8f), &ax, &ay);
    toPixel(Vector3(0.8f, 0, 0.8f), &bx, &by);
    std::vector<Pixel> out;
    for (int y = static_cast<int>(std::fmin(ay, by)); y <= static_cast<int>(std::fmax(ay, by)); y++)
      for (int x = static_cast<int>(std::fmin(ax, bx)); x <= static_cast<int>(std::fmax(ax, bx)); x++)
        out.push_back(pixel(x, y));
    return out;
  }
};

// E1 and E2 draw one sum in their one-pass T0 and their two-pass T1 (with
// the light straight on, where E2's two differ not). T1 has each texture on
// stage 0 in turn, so its passes must bring that texture's coordinates
// there: with textures that change across the square, T1's picture is
// T0's.
TEST_F(EffectInputsGl, TwoPassEnvironmentTechniquesSampleAsTheOnePassOnes) {
  lookDown(4.0f);
  GfxTexture *map = gradient(0), *envMap = gradient(1);
  RenderMesh mesh;
  litSquare(mesh);
  GfxMatrix world, view, projection, viewProj;
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k == 0 ? "E1" : "E2");
    const char *text = engineEffectText(EFFECT_ENV, k);
    GfxEffect *e = nullptr;
    ASSERT_EQ(device->createEffect(text, static_cast<int>(std::strlen(text)), &e), GFX_OK);
    std::vector<Pixel> picture[2];
    for (int t = 0; t < 2; t++) {
      frame();
      ASSERT_EQ(e->setTechnique(t == 0 ? "T0" : "T1"), GFX_OK);
      device->getTransform(GFX_TS_VIEW, &view);
      device->getTransform(GFX_TS_PROJECTION, &projection);
      gfxMatrixMultiply(&viewProj, view, projection);
      e->setMatrix("matWorld", world);
      e->setMatrix("matViewProj", viewProj);
      e->setMatrix("matLight", GfxMatrix());
      const float down[4] = {0, -1, 0, 0}, eye[4] = {0, eyeHeight, 0, 0}, none[4] = {0, 0, 0, 0};
      e->setVector("vecLight", down);
      e->setVector("vecLight2", down);
      e->setVector("ambient", none);
      e->setVector("posCamera", eye);
      e->setTexture("texMap", map);
      e->setTexture("texEnvMap", envMap);
      device->setStreamSource(0, mesh.vertexBuffer, 32);
      device->setVertexShader(meshVertexFormat(5).fvf);
      device->setIndices(mesh.indexBuffer, 0);
      int passes = 0;
      ASSERT_EQ(e->begin(&passes), GFX_OK);
      EXPECT_EQ(passes, t + 1);
      for (int i = 0; i < passes; i++) {
        e->pass(i);
        device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 4, 0, 2);
      }
      e->end();
      picture[t] = squarePixels();
      screenshot(std::string("environment_e") + (k ? "2" : "1") + (t ? "_t1" : "_t0"));
      renderer->endFrame();
    }
    int worst = 0, lowest = 255, highest = 0;
    for (size_t i = 0; i < picture[0].size(); i++) {
      const Pixel &a = picture[0][i], &b = picture[1][i];
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      lowest = std::min(lowest, a.g);
      highest = std::max(highest, a.g);
    }
    EXPECT_GT(highest - lowest, 60) << "the picture follows the mesh's coordinates";
    EXPECT_LE(worst, 3);
    e->release();
  }
  map->release();
  envMap->release();
}

// A tweened lit mesh drawn by the fixed function lands between its two
// vertex buffers by the tween factor: where the first puts it at 0, where
// the second does at 1.
TEST_F(EffectInputsGl, TweenedMeshDrawsBetweenItsTwoBuffers) {
  lookDown(6.0f);
  RenderMesh mesh;
  litSquare(mesh, 1);
  // Stream 0: the square moved to x - 2; the extra buffer: to x + 2.
  ASSERT_TRUE(mesh.lockVertices());
  const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; i++)
    mesh.setPosition(i, 0.5f * corner[i][0] - 2, 0, 0.5f * corner[i][1]);
  mesh.unlockVertices();
  void *bytes = nullptr;
  ASSERT_EQ(mesh.extraBuffers[0]->lock(0, 0, &bytes), GFX_OK);
  for (int i = 0; i < 4; i++) {
    const float v[8] = {0.5f * corner[i][0] + 2, 0, 0.5f * corner[i][1], 0, 1, 0, 0, 0};
    std::memcpy(static_cast<char *>(bytes) + 32 * i, v, sizeof v);
  }
  mesh.extraBuffers[0]->unlock();
  struct Case {
    float factor;
    float x;  // the centre the square lands at
  };
  for (Case c : {Case{0.0f, -2.0f}, Case{1.0f, 2.0f}, Case{0.5f, 0.0f}}) {
    SCOPED_TRACE(c.factor);
    frame();
    renderer->setState(STATE_TEXTURE, 0);
    device->setRenderState(GFX_RS_LIGHTING, 0);
    mesh.tweenFactor = c.factor;
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    if (c.factor == 1.0f)
      screenshot("tweened_factor_1");
    for (float x : {-2.0f, 0.0f, 2.0f}) {
      Pixel p = regionMean(x - 0.3f, -0.3f, x + 0.3f, 0.3f);
      EXPECT_EQ(p.g > 200, x == c.x) << "at x " << x << ": " << p.g;
    }
    renderer->endFrame();
  }
}

// A mesh's own script that declares a normal, drawn on a mesh of layout 2
// (position and colour: 16 bytes), would read the normal past the last
// vertex: that draw is refused and named once. Declaring only the
// position, the same mesh draws.
TEST_F(EffectInputsGl, ScriptInputsOutsideTheVertexRefuseTheDraw) {
  lookDown(4.0f);
  struct Case {
    const char *format;
    bool drawn;
  };
  for (Case c : {Case{"XYZ", true}, Case{"XYZ NORMAL", false}}) {
    SCOPED_TRACE(c.format);
    std::string script = std::string("[VERTEXFORMAT]\n\t") + c.format +
                         "\n[DEFINES]\n\tMATRIX WORLD;\n\tMATRIX VIEWPROJ;\n"
                         "\tCONST one=1.0,1.0,1.0,1.0;\n[TECHNIQUE]\tAll cards\n[PASS0]\n"
                         "\t[POSITION]\n\t\ttPos=iPos*4WORLD;\n\t\toPos=tPos*4VIEWPROJ;\n"
                         "\t[DIFFUSE]\n\t\toDiffuse=one;\n[END]\n";
    RenderMesh mesh;
    square(mesh, 2, 0, 0, 0);
    ASSERT_EQ(mesh.formatCode, 2);
    ASSERT_EQ(mesh.loadShader(script.c_str()), nullptr);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; round++) {
      frame();
      mesh.setWorldParam("WORLD");
      mesh.setViewProjParam("VIEWPROJ");
      renderer->currentMesh = &mesh;
      renderer->drawCurrentMesh();
      EXPECT_EQ(centre().g > 200, c.drawn);
      renderer->endFrame();
    }
    std::string said = testing::internal::GetCapturedStderr();
    if (c.drawn) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(said,
                "Vertex shader input v3 (12 bytes from byte 12) lies outside the 16-byte "
                "vertex of stream 0: the draw is refused\n");
    }
  }
}

}  // namespace
