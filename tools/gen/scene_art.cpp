// The table (decor.3ds), the die (dice.3ds) and the sky around everything
// (background.3ds), with their textures. Units are the game's: a die is
// 0.01 wide, the dice are kept within 0.1 of the table centre, and the
// camera above the table sees about 0.47 x 0.35.
#include <cmath>
#include <string>

#include "gen/canvas.h"
#include "gen/dice_art.h"
#include "gen/models.h"
#include "gen/png_write.h"

namespace {

const float PI = 3.14159265358979f;
const float FELT_RADIUS = 0.12f, RIM_OUTER = 0.14f, RIM_HEIGHT = 0.012f;
const float TABLE_HALF = 0.6f, TABLE_DEPTH = 0.04f;

// A quad whose triangles' right-hand normal points along (nx, ny, nz).
void orientedQuad(ModelMesh &m, int a, int b, int c, int d, float nx, float ny, float nz) {
  const ModelPoint &pa = m.points[a], &pb = m.points[b], &pc = m.points[c];
  float ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
  float vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
  float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  if (cx * nx + cy * ny + cz * nz >= 0)
    m.quad(a, b, c, d);
  else
    m.quad(d, c, b, a);
}

// Texture coordinates: the model loader turns (u, v) into (u, -v), so a
// picture row t (0 at the top) is stored as v = -t.
int texPoint(ModelMesh &m, float x, float y, float z, float u, float t) { return m.point(x, y, z, u, -t); }

ModelMesh feltMesh() {
  ModelMesh m;
  m.name = "tabletop";
  m.material = "felt";
  const int segments = 72;
  int centre = texPoint(m, 0, 0, 0, 0.5f, 0.5f);
  for (int i = 0; i <= segments; i++) {
    float a = 2 * PI * i / segments;
    float x = FELT_RADIUS * std::cos(a), z = FELT_RADIUS * std::sin(a);
    texPoint(m, x, 0, z, 0.5f + x / (2 * FELT_RADIUS), 0.5f - z / (2 * FELT_RADIUS));
  }
  for (int i = 0; i < segments; i++) {
    // Up-facing: centre, next, this.
    m.triangle(centre, centre + 2 + i, centre + 1 + i);
  }
  return m;
}

// The wooden rim around the felt and the square table top with its edge.
ModelMesh surroundMesh() {
  ModelMesh m;
  m.name = "surround";
  m.material = "wood";
  const int segments = 72;
  const float k = 2.5f;  // wood texture repeats per unit
  for (int i = 0; i < segments; i++) {
    float a0 = 2 * PI * i / segments, a1 = 2 * PI * (i + 1) / segments;
    float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    float u0 = static_cast<float>(i) / segments * 4, u1 = static_cast<float>(i + 1) / segments * 4;
    // Inner wall, facing the centre.
    int a = texPoint(m, FELT_RADIUS * c0, 0, FELT_RADIUS * s0, u0, 0.10f);
    int b = texPoint(m, FELT_RADIUS * c1, 0, FELT_RADIUS * s1, u1, 0.10f);
    int c = texPoint(m, FELT_RADIUS * c1, RIM_HEIGHT, FELT_RADIUS * s1, u1, 0);
    int d = texPoint(m, FELT_RADIUS * c0, RIM_HEIGHT, FELT_RADIUS * s0, u0, 0);
    orientedQuad(m, a, b, c, d, -c0, 0, -s0);
    // Top of the rim.
    a = texPoint(m, FELT_RADIUS * c0, RIM_HEIGHT, FELT_RADIUS * s0, u0, 0.2f);
    b = texPoint(m, FELT_RADIUS * c1, RIM_HEIGHT, FELT_RADIUS * s1, u1, 0.2f);
    c = texPoint(m, RIM_OUTER * c1, RIM_HEIGHT, RIM_OUTER * s1, u1, 0.25f);
    d = texPoint(m, RIM_OUTER * c0, RIM_HEIGHT, RIM_OUTER * s0, u0, 0.25f);
    orientedQuad(m, a, b, c, d, 0, 1, 0);
    // Outer wall down to the table.
    a = texPoint(m, RIM_OUTER * c0, RIM_HEIGHT, RIM_OUTER * s0, u0, 0.3f);
    b = texPoint(m, RIM_OUTER * c1, RIM_HEIGHT, RIM_OUTER * s1, u1, 0.3f);
    c = texPoint(m, RIM_OUTER * c1, 0, RIM_OUTER * s1, u1, 0.4f);
    d = texPoint(m, RIM_OUTER * c0, 0, RIM_OUTER * s0, u0, 0.4f);
    orientedQuad(m, a, b, c, d, c0, 0, s0);
    // Table top between the rim and the square's edge: one wedge per
    // segment out to the square (the ray from the centre cut by it).
    float e0 = TABLE_HALF / std::max(std::fabs(c0), std::fabs(s0));
    float e1 = TABLE_HALF / std::max(std::fabs(c1), std::fabs(s1));
    a = texPoint(m, RIM_OUTER * c0, 0, RIM_OUTER * s0, RIM_OUTER * c0 * k, -RIM_OUTER * s0 * k);
    b = texPoint(m, RIM_OUTER * c1, 0, RIM_OUTER * s1, RIM_OUTER * c1 * k, -RIM_OUTER * s1 * k);
    c = texPoint(m, e1 * c1, 0, e1 * s1, e1 * c1 * k, -e1 * s1 * k);
    d = texPoint(m, e0 * c0, 0, e0 * s0, e0 * c0 * k, -e0 * s0 * k);
    orientedQuad(m, a, b, c, d, 0, 1, 0);
  }
  // The four sides of the table's edge.
  const float corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (int i = 0; i < 4; i++) {
    float x0 = corners[i][0] * TABLE_HALF, z0 = corners[i][1] * TABLE_HALF;
    float x1 = corners[i + 1][0] * TABLE_HALF, z1 = corners[i + 1][1] * TABLE_HALF;
    int a = texPoint(m, x0, 0, z0, 0, 0);
    int b = texPoint(m, x1, 0, z1, 3, 0);
    int c = texPoint(m, x1, -TABLE_DEPTH, z1, 3, 0.1f);
    int d = texPoint(m, x0, -TABLE_DEPTH, z0, 0, 0.1f);
    float mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
    orientedQuad(m, a, b, c, d, mx, 0, mz);
  }
  return m;
}

// Mesh 0 of the die: a cube of half extent 0.005, four points per face with
// the face's cell of the 3 x 3 dice texture. The faces are wound so their
// right-hand normal points outwards: the renderer mirrors the view's y axis
// and the scene drawing culls clockwise faces, which keeps the outside.
ModelMesh dieMesh() {
  ModelMesh m;
  m.name = "die";
  m.material = "die";
  const float h = 0.005f;
  struct Face {
    int value;
    float n[3], u[3], v[3];  // outward normal, the face's right and up axes
  };
  const Face faces[] = {
      {1, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {6, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {3, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {4, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {5, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {2, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Face &f : faces) {
    int cell = f.value - 1;
    float u0 = (cell % 3) / 3.0f + 0.004f, u1 = (cell % 3 + 1) / 3.0f - 0.004f;
    float t0 = (cell / 3) / 3.0f + 0.004f, t1 = (cell / 3 + 1) / 3.0f - 0.004f;
    int idx[4];
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; k++) {
      float x = h * (f.n[0] + su[k] * f.u[0] + sv[k] * f.v[0]);
      float y = h * (f.n[1] + su[k] * f.u[1] + sv[k] * f.v[1]);
      float z = h * (f.n[2] + su[k] * f.u[2] + sv[k] * f.v[2]);
      float u = su[k] < 0 ? u0 : u1, t = sv[k] < 0 ? t1 : t0;
      idx[k] = texPoint(m, x, y, z, u, t);
    }
    orientedQuad(m, idx[0], idx[1], idx[2], idx[3], f.n[0], f.n[1], f.n[2]);
  }
  return m;
}

// A sphere around everything, seen from inside.
ModelMesh skyMesh() {
  ModelMesh m;
  m.name = "sky";
  m.material = "sky";
  const int across = 32, down = 16;
  const float r = 30.0f;
  for (int j = 0; j <= down; j++)
    for (int i = 0; i <= across; i++) {
      float lat = PI * j / down - PI / 2, lon = 2 * PI * i / across;
      texPoint(m, r * std::cos(lat) * std::cos(lon), r * std::sin(lat), r * std::cos(lat) * std::sin(lon),
               2.0f * i / across, static_cast<float>(j) / down);
    }
  for (int j = 0; j < down; j++)
    for (int i = 0; i < across; i++) {
      int a = j * (across + 1) + i, b = a + 1, c = a + across + 2, d = a + across + 1;
      const ModelPoint &p = m.points[a];
      orientedQuad(m, a, b, c, d, -p.x, -p.y, -p.z);
    }
  return m;
}

Canvas feltPicture() {
  const int n = 512;
  Canvas c(n, n);
  c.shade([](float x, float y) {
    float dx = x / 512 - 0.5f, dy = y / 512 - 0.5f, r = std::sqrt(dx * dx + dy * dy) * 2;
    float fibre =
        fractalNoise(x * 0.35f, y * 0.35f, 3, 11u) * 0.5f + fractalNoise(x * 0.03f, y * 0.03f, 3, 12u) * 0.5f;
    Rgba felt = scaled(rgb(0.05f, 0.36f, 0.20f), 0.78f + 0.35f * fibre);
    felt = scaled(felt, 1.12f - 0.45f * r * r);
    // A thin gold ring near the rim and a faint five-pip emblem.
    float ring = clamp01(1.2f - std::fabs(r - 0.9f) * 512 / 2.5f);
    float emblem = 0;
    const float pips[5][2] = {{0, 0}, {-0.1f, -0.1f}, {0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, 0.1f}};
    for (const auto &p : pips) {
      float d = std::sqrt((dx - p[0]) * (dx - p[0]) + (dy - p[1]) * (dy - p[1]));
      emblem = std::max(emblem, clamp01(1.0f - std::fabs(d - 0.03f) * 512 / 2.0f));
    }
    felt = mix(felt, rgb(0.85f, 0.70f, 0.35f), ring * 0.8f);
    return mix(felt, rgb(0.10f, 0.46f, 0.28f), emblem * 0.6f);
  });
  return c;
}

// Planks along x, the picture meeting itself on every side when the
// table repeats it: the grain and the rings go round its width a whole
// number of times, and the seams between planks fall inside it, so that
// its top and bottom rows belong to the same plank.
Canvas woodPicture() {
  const int n = 512, planks = 8;
  const float plankWidth = static_cast<float>(n / planks);
  Canvas c(n, n);
  c.shade([=](float x, float y) {
    float across = y + plankWidth / 2;  // the first seam half a plank down
    int plank = static_cast<int>(std::floor(across / plankWidth)) % planks;
    float grain = tilingNoise(x / n * 4 + plank * 3.1f, y / n * 48, 4, 48, 5, 21u);
    float rings = 0.5f + 0.5f * std::sin(2 * PI * 3 * x / n + (grain * 9.0f + plank) * 2.2f);
    Rgba dark = rgb(0.22f, 0.10f, 0.05f), light = rgb(0.48f, 0.25f, 0.12f);
    Rgba w = mix(dark, light, 0.5f * rings + 0.5f * grain);
    float inPlank = std::fmod(across, plankWidth);
    float seam = clamp01(1.5f - std::min(inPlank, plankWidth - inPlank));
    w = scaled(w, 0.9f + 0.2f * valueNoise(plank * 7.3f, 0.5f, 22u));
    return mix(w, rgb(0.08f, 0.03f, 0.01f), seam * 0.7f);
  });
  return c;
}

Canvas dicePicture() {
  const int n = 512;
  Canvas c(n, n, rgb(0.85f, 0.82f, 0.74f));
  for (int value = 1; value <= 6; value++) {
    int cell = value - 1;
    float size = n / 3.0f;
    paintDieFace(c, (cell % 3) * size, (cell / 3) * size, size, value, 0);
  }
  return c;
}

// Deep night sky with nebula clouds and stars; seamless around, since the
// noise is taken on a cylinder.
Canvas skyPicture() {
  const int n = 512;
  Canvas c(n, n);
  c.shade([](float x, float y) {
    float a = x / 512 * 2 * PI;
    float cx = std::cos(a) * 3, cz = std::sin(a) * 3, t = y / 512 * 6;
    float cloud = fractalNoise(cx + 10 + t * 0.5f, cz + 10 + t, 5, 41u);
    float cloud2 = fractalNoise(cz + 20 - t * 0.3f, cx + 20 + t * 0.7f, 4, 42u);
    Rgba base = mix(rgb(0.02f, 0.02f, 0.08f), rgb(0.10f, 0.05f, 0.20f), y / 512);
    base = mix(base, rgb(0.35f, 0.12f, 0.40f), clamp01((cloud - 0.45f) * 2.5f) * 0.7f);
    base = mix(base, rgb(0.10f, 0.30f, 0.45f), clamp01((cloud2 - 0.5f) * 2.5f) * 0.6f);
    float star = valueNoise(std::floor(x) * 0.73f, std::floor(y) * 0.91f, 43u);
    if (star > 0.985f)
      base = mix(base, rgb(1, 1, 0.95f), (star - 0.985f) / 0.015f);
    return base;
  });
  return c;
}

bool writeRgb(const std::string &path, const Canvas &c) {
  return writePng(path, c.width(), c.height(), PNG_RGB, c.rgb8());
}

ModelMaterial material(const char *name, const char *texture, bool twoSided, bool selfIllum) {
  ModelMaterial m;
  m.name = name;
  m.texture = texture;
  m.twoSided = twoSided;
  m.selfIllum = selfIllum;
  m.ambient[0] = m.ambient[1] = m.ambient[2] = 0.35f;
  m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.85f;
  return m;
}

}  // namespace

bool writeSceneArt(const std::string &dir) {
  // Mesh 0 is the surround, mesh 1 the felt the dice land on (the readers
  // take the meshes in the order of their names).
  // The felt is cloth: it shows its own colours, unlit. Lit, it would take
  // the lights' white highlight, which in the view from the orbit camera
  // covers the whole flat disc at once wherever the camera looks steeply
  // down on it (the felt's picture already holds the lamp's pool of light).
  bool ok = save3ds(dir + "/decor.3ds", {surroundMesh(), feltMesh()},
                    {material("wood", "wood.png", true, false), material("felt", "felt.png", true, true)});
  ok = ok && save3ds(dir + "/dice.3ds", {dieMesh()}, {material("die", "dice.png", false, true)});
  ok = ok && save3ds(dir + "/background.3ds", {skyMesh()}, {material("sky", "sky.png", true, true)});
  ok = ok && writeRgb(dir + "/felt.png", feltPicture());
  ok = ok && writeRgb(dir + "/wood.png", woodPicture());
  ok = ok && writeRgb(dir + "/dice.png", dicePicture());
  ok = ok && writeRgb(dir + "/sky.png", skyPicture());
  return ok;
}
