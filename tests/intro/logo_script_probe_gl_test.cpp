// The logo's two shader scripts compiled and drawn through the mesh's own
// effect on the OpenGL backend, on small probe meshes whose expected
// pictures are worked out here from the scripts' formulas:
//   tube:   colour = tex(0.5 + 0.5 n'x, 0.5 + 0.5 n'y) x alpha x color,
//           n' the normal turned by WORLD, the position moved by WORLD;
//   shafts: s = (p - Light) . n >= 0; p' = p + longueur s (p - Light) / |p - Light|,
//           diffuse and alpha = 0.5 - s (clamped), added as tex x d x d.
// Pictures go to the build folder's screenshots/ to be looked at.
#include "intro/logo_scripts.h"
#include "render/mesh/render_mesh.h"

#include "render/mesh/mesh_gl_fixture.h"

#include <array>
#include <cmath>
#include <string>

namespace {

using Rgb = std::array<float, 3>;

// The tube's probe texture: four uniform 8 x 8 quadrants, row 0 on top
// (texture v = 0).
const Rgb QUADRANT[2][2] = {
    // [v < 0.5][u < 0.5, u >= 0.5]
    {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}},
    // [v >= 0.5]
    {{0.1f, 0.1f, 0.9f}, {0.9f, 0.9f, 0.2f}},
};

int channel(float x) {
  x = x < 0 ? 0 : x > 1 ? 1 : x;
  return static_cast<int>(x * 255 + 0.5f);
}

class LogoScriptProbe : public MeshGlFixture {
protected:
  void SetUp() override {
    MeshGlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    renderer->setOption("Texture : 32bits", 1);
    renderer->setState(STATE_TEXTURE_OPTIONS, 16);  // no mipmaps, as the logo
  }

  int quadrantTexture() {
    uint8_t texels[16 * 16 * 4];
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const Rgb &c = QUADRANT[y >= 8][x >= 8];
        uint8_t *t = &texels[(y * 16 + x) * 4];
        for (int k = 0; k < 3; k++)
          t[k] = static_cast<uint8_t>(channel(c[static_cast<size_t>(k)]));
        t[3] = 255;
      }
    return renderer->makeTexture(16, texels, 16, 0);
  }

  int solidTexture(Rgb c) {
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; i++) {
      for (int k = 0; k < 3; k++)
        texels[4 * i + k] = static_cast<uint8_t>(channel(c[static_cast<size_t>(k)]));
      texels[4 * i + 3] = 255;
    }
    return renderer->makeTexture(4, texels, 4, 0);
  }

  // Positions, normals and coordinates (layout of the logo's meshes), two
  // triangles a, b, c and a, c, d.
  void quad(RenderMesh &mesh, const Vector3 (&corner)[4], const Vector3 (&normal)[4]) {
    mesh.renderer = renderer;
    mesh.flags = 141;
    ASSERT_TRUE(mesh.create(4, 6));
    ASSERT_TRUE(mesh.lockVertices());
    for (int i = 0; i < 4; i++) {
      mesh.setPosition(i, corner[i].x, corner[i].y, corner[i].z);
      mesh.setNormal(i, normal[i].x, normal[i].y, normal[i].z);
      mesh.setUv0(i, 0.5f, 0.5f);
    }
    mesh.unlockVertices();
    ASSERT_TRUE(mesh.lockIndices());
    mesh.setTriangle(0, 0, 1, 2);
    mesh.setTriangle(1, 0, 2, 3);
    mesh.unlockIndices();
  }

  void loadScript(RenderMesh &mesh, const char *script) {
    ASSERT_EQ(mesh.loadShader(script), nullptr) << "the script loads and validates on this device";
    ASSERT_NE(mesh.effect, nullptr);
    EXPECT_NE(mesh.flags & MESH_HAS_EFFECT, 0);
  }

  // Whether the first triangle's corners run clockwise as the picture
  // shows them (pixel rows downwards).
  bool clockwiseOnScreen(const Vector3 (&corner)[4]) {
    float x[3], y[3];
    for (int i = 0; i < 3; i++)
      toPixel(corner[i], &x[i], &y[i]);
    return (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) > 0;
  }

  void beginProbeFrame() {
    renderer->beginFrame();
    renderer->setState(STATE_ZBUFFER, 1);
    renderer->clear();
  }

  void draw(RenderMesh &mesh) {
    renderer->currentMesh = &mesh;
    renderer->drawCurrentMesh();
    renderer->currentMesh = nullptr;
  }
};

// ---- tube script

struct TubeCase {
  const char *name;
  Vector3 normal;
  float turn;    // degrees about y, as the logo turns
  Vector3 move;  // then moved
  float alpha;
  Rgb color;
};

// The normal as WORLD turns it (its upper 3 x 3, row vector times matrix).
Vector3 turned(Vector3 n, const Matrix4 &w) {
  return Vector3(n.x * w.m[0][0] + n.y * w.m[1][0] + n.z * w.m[2][0],
                 n.x * w.m[0][1] + n.y * w.m[1][1] + n.z * w.m[2][1],
                 n.x * w.m[0][2] + n.y * w.m[1][2] + n.z * w.m[2][2]);
}

// A square on y = 0 whose every vertex has the case's normal, drawn with
// the tube script: it lands where WORLD moves it, in the texture's quadrant
// that the turned normal picks, scaled by alpha x color; elsewhere black.
TEST_F(LogoScriptProbe, TubeScriptMapsTheTurnedNormalAndMovesByWorld) {
  lookDown(2.5f);
  int tex = quadrantTexture();
  const TubeCase cases[] = {
      {"upper left", Vector3(-0.6f, -0.6f, 0.53f), 0, Vector3(0, 0, 0), 1.0f, {1, 1, 1}},
      {"upper right", Vector3(0.6f, -0.6f, 0.53f), 0, Vector3(0, 0, 0), 1.0f, {1, 1, 1}},
      {"lower left", Vector3(-0.6f, 0.6f, 0.53f), 0, Vector3(0, 0, 0), 1.0f, {1, 1, 1}},
      {"lower right, dimmed and tinted",
       Vector3(0.6f, 0.6f, 0.53f),
       0,
       Vector3(0, 0, 0),
       0.5f,
       {1.0f, 0.5f, 0.25f}},
      {"half a turn swaps left and right",
       Vector3(0.6f, 0.6f, 0.53f),
       180,
       Vector3(0, 0, 0),
       1.0f,
       {1, 1, 1}},
      {"a sixth of a turn", Vector3(0.8f, -0.6f, 0.0f), 60, Vector3(0, 0, 0), 0.75f, {0.5f, 1.0f, 1.0f}},
      {"moved right", Vector3(-0.6f, 0.6f, 0.53f), 0, Vector3(1.2f, 0, 0.3f), 1.0f, {1, 1, 1}},
      {"turned and moved",
       Vector3(0.6f, -0.6f, 0.53f),
       90,
       Vector3(-1.1f, 0, -0.9f),
       1.0f,
       {0.8f, 0.8f, 0.4f}},
  };
  // Clockwise on the screen, which the script's culling keeps.
  const Vector3 corner[4] = {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
  ASSERT_TRUE(clockwiseOnScreen(corner));
  for (const TubeCase &c : cases) {
    SCOPED_TRACE(c.name);
    RenderMesh mesh;
    const Vector3 normal[4] = {c.normal, c.normal, c.normal, c.normal};
    quad(mesh, corner, normal);
    loadScript(mesh, LOGO_TUBE_SCRIPT);
    if (HasFatalFailure())
      return;
    Matrix4 world;
    world.rotateEuler(0.0f, c.turn, 0.0f);
    world.translate(c.move.x, c.move.y, c.move.z);
    beginProbeFrame();
    renderer->setWorldMatrix(world);
    mesh.setWorldParam("WORLD");
    mesh.setViewProjParam("VIEWPROJ");
    mesh.setTextureParam("tex", tex);
    mesh.setScalarParam("alpha", c.alpha);
    mesh.setVectorParam("color", c.color[0], c.color[1], c.color[2]);
    draw(mesh);

    Vector3 n = turned(c.normal, world);
    float u = 0.5f + 0.5f * n.x, v = 0.5f + 0.5f * n.y;
    ASSERT_GT(std::fabs(u - 0.5f), 0.1f) << "the case picks a quadrant clearly";
    ASSERT_GT(std::fabs(v - 0.5f), 0.1f) << "the case picks a quadrant clearly";
    const Rgb &texel = QUADRANT[v >= 0.5f][u >= 0.5f];
    Pixel in = regionMean(c.move.x - 0.3f, c.move.z - 0.3f, c.move.x + 0.3f, c.move.z + 0.3f);
    for (int k = 0; k < 3; k++) {
      const int got = k == 0 ? in.r : k == 1 ? in.g : in.b;
      const size_t kk = static_cast<size_t>(k);
      EXPECT_NEAR(got, channel(texel[kk] * c.alpha * c.color[kk]), 3) << "channel " << k;
    }
    // A spot the square does not cover stays black.
    float ox = c.move.x > 0.6f ? -1.2f : c.move.x < -0.6f ? 1.2f : 1.6f;
    Pixel out = regionMean(ox - 0.2f, -0.2f, ox + 0.2f, 0.2f);
    EXPECT_EQ(out.r + out.g + out.b, 0) << "outside the moved square";
    if (c.turn == 90)
      screenshot("logo_tube_probe_turned_moved");
    renderer->endFrame();
    mesh.destroy();
  }
}

// The script culls counter-clockwise faces: of the same square wound both
// ways, the one whose corners run clockwise on the screen is drawn.
TEST_F(LogoScriptProbe, TubeScriptCullsCounterClockwiseFaces) {
  lookDown(2.5f);
  int tex = quadrantTexture();
  const Vector3 clockwise[4] = {{-1.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {-1.5f, 0, -0.5f}};
  const Vector3 counter[4] = {{0.5f, 0, -0.5f}, {1.5f, 0, -0.5f}, {1.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
  ASSERT_TRUE(clockwiseOnScreen(clockwise));
  ASSERT_FALSE(clockwiseOnScreen(counter));
  const Vector3 n(0.6f, 0.6f, 0.53f), normal[4] = {n, n, n, n};
  RenderMesh a, b;
  quad(a, clockwise, normal);
  quad(b, counter, normal);
  loadScript(a, LOGO_TUBE_SCRIPT);
  loadScript(b, LOGO_TUBE_SCRIPT);
  if (HasFatalFailure())
    return;
  beginProbeFrame();
  renderer->setWorldMatrix(Matrix4());
  for (RenderMesh *m : {&a, &b}) {
    m->setWorldParam("WORLD");
    m->setViewProjParam("VIEWPROJ");
    m->setTextureParam("tex", tex);
    m->setScalarParam("alpha", 1.0f);
    m->setVectorParam("color", 1, 1, 1);
    draw(*m);
  }
  screenshot("logo_tube_probe_culling");
  Pixel drawn = regionMean(-1.3f, -0.3f, -0.7f, 0.3f);
  Pixel culled = regionMean(0.7f, -0.3f, 1.3f, 0.3f);
  EXPECT_NEAR(drawn.r, channel(QUADRANT[1][1][0]), 3);
  EXPECT_NEAR(drawn.b, channel(QUADRANT[1][1][2]), 3);
  EXPECT_EQ(culled.r + culled.g + culled.b, 0);
  renderer->endFrame();
}

// ---- light-shaft script

// One edge of the shaft mesh: a pair of corners facing the light (they
// stay) and the same pair facing away (pushed away from the light by
// longueur); before the push the quad has no area.
struct Shaft {
  Vector3 light;
  float length;
  Vector3 stay[2], pushed[2];

  Shaft(Vector3 l, float len, Vector3 a, Vector3 b) : light(l), length(len) {
    stay[0] = a;
    stay[1] = b;
    for (int i = 0; i < 2; i++) {
      Vector3 u = stay[i] - light;
      pushed[i] = stay[i] + u * (length / std::sqrt(u.dot(u)));
    }
  }

  // The interpolated diffuse at a point of the plane y = 0: 0.5 at the
  // corners that stay, 0 at the pushed ones, over the two triangles
  // (stay0, stay1, pushed1) and (stay0, pushed1, pushed0); -1 outside.
  float diffuseAt(float x, float z) const {
    const Vector3 tri[2][3] = {{stay[0], stay[1], pushed[1]}, {stay[0], pushed[1], pushed[0]}};
    const float d[2][3] = {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    for (int t = 0; t < 2; t++) {
      const Vector3 &a = tri[t][0], &b = tri[t][1], &c = tri[t][2];
      float det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
      if (std::fabs(det) < 1e-6f)
        continue;
      float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / det;
      float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / det;
      float wa = 1 - wb - wc;
      if (wa >= 0 && wb >= 0 && wc >= 0)
        return wa * d[t][0] + wb * d[t][1] + wc * d[t][2];
    }
    return -1;
  }
};

// The edge at x = -1 from z = -0.5 to 0.5 with the light at (-2, 0, 0):
// the shaft spreads into a trapezoid that reaches x = -1 + 0.894 longueur
// and fades from tex / 4 at the edge to nothing at its far end. Both
// windings give the same picture (one pass culls each side), and so does
// the mirrored edge that WORLD turns into place (positions and normals go
// through WORLD before the light is compared).
TEST_F(LogoScriptProbe, ShaftScriptPushesTheFarSideAwayFromTheLight) {
  lookDown(2.0f);
  const Rgb tint = {0.9f, 0.7f, 1.0f};
  int tex = solidTexture(tint);
  struct Case {
    const char *name;
    float length;
    bool reversed;
    float turn;  // WORLD turns the model about y by this many degrees
  };
  const Case cases[] = {{"longueur 2", 2.0f, false, 0},
                        {"longueur 2, wound the other way", 2.0f, true, 0},
                        {"longueur 2, the edge at x = +1 turned half a turn by WORLD", 2.0f, false, 180},
                        {"longueur 1.2", 1.2f, false, 0},
                        {"longueur 0: no area, nothing drawn", 0.0f, false, 0}};
  const Vector3 light(-2, 0, 0), a(-1, 0, -0.5f), b(-1, 0, 0.5f);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Shaft shaft(light, c.length, a, b);
    // The model that WORLD turns onto the edge: positions and normals
    // taken back through the turn (half a turn: x and z negated).
    const float s = c.turn == 180 ? -1.0f : 1.0f;
    const Vector3 ma(s * a.x, 0, s * a.z), mb(s * b.x, 0, s * b.z);
    const Vector3 toward(-s, 0, 0), away(s, 0, 0);
    RenderMesh mesh;
    // Corners 0, 1 face the light, 2, 3 (the same places) face away.
    const Vector3 forward[4] = {ma, mb, mb, ma}, normalsF[4] = {toward, toward, away, away};
    const Vector3 backward[4] = {ma, ma, mb, mb}, normalsB[4] = {toward, away, away, toward};
    if (c.reversed)
      quad(mesh, backward, normalsB);
    else
      quad(mesh, forward, normalsF);
    loadScript(mesh, LOGO_SHAFT_SCRIPT);
    if (HasFatalFailure())
      return;
    beginProbeFrame();
    Matrix4 world;
    world.rotateEuler(0.0f, c.turn, 0.0f);
    renderer->setWorldMatrix(world);
    mesh.setWorldParam("WORLD");
    mesh.setViewProjParam("VIEWPROJ");
    mesh.setTextureParam("tex", tex);
    mesh.setVectorParam("Light", light.x, light.y, light.z);
    mesh.setScalarParam("Decal", 0.2f);
    mesh.setScalarParam("longueur", c.length);
    draw(mesh);
    if (c.length == 2.0f)
      screenshot(c.reversed    ? "logo_shaft_probe_reversed"
                 : c.turn != 0 ? "logo_shaft_probe_turned"
                               : "logo_shaft_probe");

    // Points along the axis, one beside the edge's own width (only the
    // spread reaches it), and points past the far end and the sides.
    const float reach = -1 + 0.894f * c.length;
    struct Probe {
      float x, z;
    };
    const Probe probes[] = {{-1 + 0.12f * (reach + 1), 0},
                            {-1 + 0.3f * (reach + 1), 0},
                            {-1 + 0.5f * (reach + 1), 0.1f},
                            {-1 + 0.3f * (reach + 1), 0.5f + 0.2f * c.length * 0.447f},
                            {reach + 0.2f, 0},
                            {-1 + 0.3f * (reach + 1), 0.5f + 0.5f * c.length * 0.447f + 0.15f},
                            {-1.3f, 0}};
    for (const Probe &p : probes) {
      const float r = 0.04f;  // a few pixels around the point
      Pixel got = regionMean(p.x - r, p.z - r, p.x + r, p.z + r);
      float d = shaft.diffuseAt(p.x, p.z);
      for (int k = 0; k < 3; k++) {
        int g = k == 0 ? got.r : k == 1 ? got.g : got.b;
        int want = d < 0 ? 0 : channel(tint[static_cast<size_t>(k)] * d * d);
        EXPECT_NEAR(g, want, 3) << "at (" << p.x << ", " << p.z << ") channel " << k;
      }
    }
    renderer->endFrame();
    mesh.destroy();
  }
}

}  // namespace
