// The group drawing's bump and light-map effects on the OpenGL backend: a
// bump-mapped quad lit from two sides is light where its normals face the
// light and dark where they turn away, whichever technique draws it; a
// light-mapped quad shows its light map's pattern, through B1 and B3, and
// B3's horizon pass darkens it where the horizon map says so. Pictures go
// to group_*.png in the build folder's screenshots/.
#include "render/mesh/mesh_gl_fixture.h"

#include "render/mesh/render_mesh.h"
#include "render/texture/texture_manager.h"

#include <functional>

namespace {

const int LAYOUT7_FLAGS = MESH_THREE_UV | MESH_COLORS | MESH_VERTEX_UV;
const int LAYOUT9_FLAGS = MESH_THREE_UV | MESH_FOUR_UV | MESH_NORMALS | MESH_VERTEX_UV;
const int SIDE = 16;  // of every texture here

// A texture's RGBA texels from a function of (u, v) at the texel centres.
std::vector<uint8_t> texels(const std::function<std::vector<int>(float, float)> &f) {
  std::vector<uint8_t> out;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      std::vector<int> c = f((x + 0.5f) / SIDE, (y + 0.5f) / SIDE);
      for (int k = 0; k < 4; k++)
        out.push_back(static_cast<uint8_t>(k < static_cast<int>(c.size()) ? c[k] : 255));
    }
  return out;
}

// A unit vector packed as 0.5 + 0.5 v.
std::vector<int> packed(float x, float y, float z) {
  auto p = [](float c) { return static_cast<int>(127.5f + 127.5f * c); };
  return {p(x), p(y), p(z), 255};
}

class GroupGlTest : public MeshGlFixture {
protected:
  RenderMesh quad;

  // The quad x, z in -1..1 on the plane y = 0, every coordinate set
  // ((x + 1) / 2, (z + 1) / 2) (the fourth (1, 1)), one group of layer 0.
  void makeQuad(int flags, int lightmap, int colour, int vectors) {
    quad.flags = flags;
    ASSERT_TRUE(quad.create(4, 6));
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    quad.lockVertices();
    for (int v = 0; v < 4; v++) {
      float x = corners[v][0], z = corners[v][1];
      quad.setPosition(v, x, 0, z);
      quad.setNormal(v, 0, 1, 0);
      quad.setColor(v, 1, 1, 1, 1);
      for (int set = 0; set < 3; set++)
        quad.setUv(v, set, (x + 1) / 2, (z + 1) / 2);
      quad.setUv(v, 3, 1, 1);
    }
    quad.unlockVertices();
    quad.lockIndices();
    quad.setTriangle(0, 0, 1, 2);
    quad.setTriangle(1, 0, 2, 3);
    quad.unlockIndices();
    quad.bump = 1;
    RenderMeshGroup g;
    g.firstIndex = 0;
    g.endIndex = 6;
    g.texture = lightmap;
    g.firstTextureId = colour;
    g.secondTextureId = vectors;
    quad.addGroup(g);
  }

  int mainTexture(const std::vector<uint8_t> &rgba, int flags = 0) {
    return renderer->makeTexture(SIDE, rgba.data(), SIDE, flags);
  }
  int secondTexture(const std::vector<uint8_t> &rgba) {
    return renderer->secondTextureManager->create(SIDE, SIDE, rgba.data(), SIDE, SIDE, 0);
  }

  void drawFrame(const std::string &shot) {
    renderer->beginFrame();
    renderer->clear();
    renderer->setState(STATE_CULL, 0);
    renderer->setState(STATE_LIGHTING, 0);
    renderer->setWorldMatrix(Matrix4());
    renderer->currentMesh = &quad;
    renderer->drawCurrentMesh();
    screenshot(shot);
  }

  // The mean colour of each quarter of the quad, away from its seams:
  // [0] u < 0.5 and v < 0.5, [1] u > 0.5, v < 0.5, [2] u < 0.5, v > 0.5,
  // [3] both above.
  std::vector<Pixel> quarters() {
    return {regionMean(-0.85f, -0.85f, -0.25f, -0.25f), regionMean(0.25f, -0.85f, 0.85f, -0.25f),
            regionMean(-0.85f, 0.25f, -0.25f, 0.85f), regionMean(0.25f, 0.25f, 0.85f, 0.85f)};
  }

  // The first technique the device runs of each effect made so far.
  std::string firstValid(GfxEffect *e) {
    GfxTechniqueDesc t;
    return e && e->findNextValidTechnique(nullptr, &t) == GFX_OK ? t.name : "none";
  }
};

int brightness(const Pixel &p) { return (p.r + p.g + p.b) / 3; }

// Normals tilted towards -x on the left half of the bump map and +x on the
// right; the light comes from -x on the lower half of `vectors` and from +x
// on the upper half. The quarters where both agree are light, the others
// dark, for the pixel-shader, vertex-shader and fixed-function techniques
// alike.
TEST_F(GroupGlTest, BumpMappedQuadLitFromTwoSides) {
  renderer->setState(STATE_TEXTURE_OFFSET, 1);
  int lightmap = mainTexture(texels([](float, float) { return std::vector<int>{128, 128, 128}; }));
  int bump = mainTexture(
      texels([](float u, float) { return u < 0.5f ? packed(-0.6f, 0, 0.8f) : packed(0.6f, 0, 0.8f); }));
  ASSERT_EQ(bump, lightmap + 1);
  int colour = secondTexture(texels([](float, float) { return std::vector<int>{255, 255, 255}; }));
  int vectors = secondTexture(
      texels([](float, float v) { return v < 0.5f ? packed(-0.8f, 0, 0.6f) : packed(0.8f, 0, 0.6f); }));
  makeQuad(LAYOUT7_FLAGS, lightmap, colour, vectors);
  lookDown(2.0f);

  struct Row {
    const char *what;
    std::vector<int> bumpStates;  // STATE_BUMP values before the draw
  } rows[] = {
      {"B1_T0", {62, 61}},  // not animated, no fast draw: ps.1.4
      {"B2_T0", {59}},      // animated: the vertex shader too
      {"B1_T1", {62, 60}},  // fast draw 1: two fixed-function passes
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    for (int value : row.bumpStates)
      renderer->setState(STATE_BUMP, value);
    drawFrame(std::string("group_bump_") + row.what);
    EXPECT_EQ(firstValid(renderer->engineEffects.bump[BUMP_B1]), "T0");
    EXPECT_EQ(firstValid(renderer->engineEffects.bump[BUMP_B2]), "T0");
    std::vector<Pixel> q = quarters();
    EXPECT_GT(brightness(q[0]), 200) << q[0].r << " " << q[0].g << " " << q[0].b;
    EXPECT_GT(brightness(q[3]), 200) << q[3].r << " " << q[3].g << " " << q[3].b;
    EXPECT_LT(brightness(q[1]), 40) << q[1].r << " " << q[1].g << " " << q[1].b;
    EXPECT_LT(brightness(q[2]), 40) << q[2].r << " " << q[2].g << " " << q[2].b;
    renderer->endFrame();
  }
}

// The light map: red, green, blue and grey quarters at half strength, which
// the effects double.
std::vector<uint8_t> quarterLightmap() {
  return texels([](float u, float v) {
    if (v < 0.5f)
      return u < 0.5f ? std::vector<int>{128, 0, 0, 128} : std::vector<int>{0, 128, 0, 128};
    return u < 0.5f ? std::vector<int>{0, 0, 128, 128} : std::vector<int>{128, 128, 128, 128};
  });
}

void expectPattern(const std::vector<Pixel> &q, int strong) {
  const int want[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (int i = 0; i < 4; i++) {
    const int got[3] = {q[static_cast<size_t>(i)].r, q[static_cast<size_t>(i)].g,
                        q[static_cast<size_t>(i)].b};
    for (int c = 0; c < 3; c++) {
      if (want[i][c])
        EXPECT_GT(got[c], strong) << "quarter " << i << " channel " << c;
      else
        EXPECT_LT(got[c], strong / 2) << "quarter " << i << " channel " << c;
    }
  }
}

TEST_F(GroupGlTest, LightMappedQuadShowsItsLightMap) {
  int lightmap = mainTexture(quarterLightmap());
  int colour = secondTexture(texels([](float, float) { return std::vector<int>{255, 255, 255}; }));
  makeQuad(LAYOUT7_FLAGS, lightmap, colour, -1);
  lookDown(2.0f);
  renderer->setState(STATE_BUMP, 70);  // fast draw 2: light map x texture x 2
  drawFrame("group_lightmap_B1_T2");
  expectPattern(quarters(), 200);
  renderer->endFrame();
}

// B3 on layout 9: a flat bump map lit straight on, no displacement; with a
// white horizon map its horizon pass leaves the light map's pattern (and
// the highlight) as it is. With a black one the light (packed, a hair
// below zero in x and y) is not below the horizon in the channels -x and
// -y: alpha 0.15 x (1 + 1 + 0.08 + 0), which darkens the picture to about
// 0.69 of itself.
TEST_F(GroupGlTest, HorizonPassOfLayout9DarkensWhereTheHorizonIsHigh) {
  renderer->setState(STATE_TEXTURE_OFFSET, 1);
  renderer->setState(STATE_TEXTURE_OFFSET_2, 2);
  renderer->setState(STATE_TEXTURE_OFFSET_3, 3);
  int lightmap = mainTexture(quarterLightmap(), TEXTURE_ALPHA);
  mainTexture(texels([](float, float) { return packed(0, 0, 1); }));
  mainTexture(texels([](float, float) { return std::vector<int>{128, 128, 128, 128}; }), TEXTURE_ALPHA);
  int horizon = mainTexture(texels([](float, float) {
                              return std::vector<int>{255, 255, 255, 255};
                            }),
                            TEXTURE_ALPHA);
  ASSERT_EQ(horizon, lightmap + 3);
  int colour = secondTexture(texels([](float, float) { return std::vector<int>{255, 255, 255}; }));
  int vectors = secondTexture(texels([](float, float) { return packed(0, 0, 1); }));
  makeQuad(LAYOUT9_FLAGS, lightmap, colour, vectors);
  lookDown(2.0f);

  drawFrame("group_horizon_white");
  EXPECT_EQ(firstValid(renderer->engineEffects.bump[BUMP_B3]), "T0");
  std::vector<Pixel> lit = quarters();
  expectPattern(lit, 200);
  renderer->endFrame();

  std::vector<uint8_t> black = texels([](float, float) { return std::vector<int>{0, 0, 0, 255}; });
  renderer->replaceTexture(horizon, SIDE, black.data(), SIDE, TEXTURE_ALPHA);
  drawFrame("group_horizon_black");
  std::vector<Pixel> shaded = quarters();
  for (int i = 0; i < 4; i++) {
    int before = brightness(lit[static_cast<size_t>(i)]);
    int after = brightness(shaded[static_cast<size_t>(i)]);
    EXPECT_LT(after, before * 78 / 100) << "quarter " << i;
    EXPECT_GT(after, before * 60 / 100) << "quarter " << i;
  }
  renderer->endFrame();
}

}  // namespace
