/*
 * Moves the stars and bolts of the logo and shapes each bolt into a ribbon. One LogoRandom ring
 * feeds star placing, bolt spawning and the jagged lines, so it must be filled before the first of
 * them. A bolt keeps its two ends and an index into the ring instead of its line: buildBoltRibbon
 * gives the same line again as long as the caller first seeks to that index. The ribbon has to
 * come from buildRibbonMesh, because buildBoltRibbon writes positions and colours but no faces or
 * texture coordinates.
 */
#include "intro/logo_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

float length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3 normalized(Vector3 v) {
  v.normalize();
  return v;
}

// A coordinate in [-3, 2.994] from a random number.
float starCoordinate(int r) { return static_cast<float>(r % 1000 - 500) * 0.006f; }

}  // namespace

void LogoRandom::fill() {
  for (int &v : values)
    v = std::rand();
  index = 0;
}

void LogoStars::place(LogoRandom *random) {
  for (Vector3 &star : positions) {
    int r1 = random->next(), r2 = random->next(), r3 = random->next();
    star = Vector3(starCoordinate(r3), starCoordinate(r2), starCoordinate(r1));
  }
}

float driftStar(Vector3 *star, float h) {
  star->z -= 0.1f * h;
  // A long frame could carry a star several times round: wrap until it is
  // back inside the field.
  while (star->z < -3.0f)
    star->z += 6.0f;
  // Full brightness below z = 0, then a straight fall to nothing at z = 3: a star at 1.5 gets 0.5.
  return star->z < 0.0f ? 1.0f : std::max(0.0f, 1.0f - star->z / 3.0f);
}

bool LightningBolts::add(Vector3 end, Vector3 start, const LogoRandom &random) {
  if (count >= LOGO_BOLT_CAPACITY)
    return false;
  LightningBolt &b = bolts[count++];
  b.end = end;
  b.start = start;
  b.life = 1.0f;
  b.randomIndex = random.index;
  b.phase = 0.0f;
  return true;
}

void LightningBolts::remove(int i) {
  if (i < 0 || i >= count)
    return;
  // The last bolt fills the gap, so the slots do not keep their order.
  bolts[i] = bolts[count - 1];
  count--;
}

void LightningBolts::update(const Matrix4 &rotation, float h, const MeshGeometry &logo, LogoRandom *random) {
  for (int i = 0; i < count;) {
    LightningBolt &b = bolts[i];
    b.life -= 0.2f * h;
    b.phase += h;
    // After more than one unit of h the bolt moves 16 numbers on in the ring and so takes a new
    // shape; index 1020 becomes 12.
    if (b.phase > 1.0f) {
      b.phase = 0.0f;
      b.randomIndex = (b.randomIndex + 16) % LOGO_RANDOM_COUNT;
    }
    if (b.life < 0.0f)
      remove(i);  // the bolt moved into slot i is updated next
    else
      i++;
  }
  // spawn takes a remainder by vertexCount, so an empty logo has to stop here; the bolts have aged
  // all the same.
  if (logo.vertexCount <= 0 || !logo.vertices)
    return;
  // With h = 0.5 this adds 0.5 / 0.41667 = 1.2: one bolt starts and 0.2 is carried to the next
  // frame.
  spawnDue += std::max(h, 0.0f) / LOGO_BOLT_SPAWN_STEP;
  for (; spawnDue >= 1.0f && count < LOGO_BOLT_CAPACITY; spawnDue -= 1.0f)
    spawn(rotation, logo, random);
  if (count >= LOGO_BOLT_CAPACITY)
    spawnDue = std::min(spawnDue, 1.0f);
}

void LightningBolts::spawn(const Matrix4 &rotation, const MeshGeometry &logo, LogoRandom *random) {
  Vector3 s = logo.vertices[random->next() % logo.vertexCount].position * rotation;
  Vector3 e;
  if (random->next() % 100 < 51)
    e = logo.vertices[random->next() % logo.vertexCount].position * rotation;
  else
    e = s * 5.0f;  // a bolt flying off into the distance
  add(e, s, *random);
}

void displaceMidpoints(Vector3 *points, int a, int b, Vector3 s, Vector3 e, LogoRandom *random) {
  if (a == b || a < 0 || b < 0 || a >= LOGO_BOLT_POINTS || b >= LOGO_BOLT_POINTS)
    return;
  float len = length(e - s);
  // Drawn before the return for neighbouring points, so a line over all 34 points takes 130
  // numbers, two for each of 65 calls.
  int ra = random->next(), rb = random->next();
  Vector3 d = normalized(e - s);
  Vector3 p0, p1;
  p0.setPerpendicular(d, 0);
  p1.setPerpendicular(d, 1);
  points[a] = s;
  points[b] = e;
  if (b - a < 2)
    return;
  int mid = (a + b) / 2;
  // The remainder less 50 runs from -50 to 49, so each sideways shift is at most a ninth of the
  // segment's length and shrinks as the halves do.
  float wa = static_cast<float>(ra % 100 - 50) * len * 0.0022222223f;
  float wb = static_cast<float>(rb % 100 - 50) * len * 0.0022222223f;
  Vector3 m = (s + e) / 2.0f + p0 * wa + p1 * wb;
  displaceMidpoints(points, a, mid, s, m, random);
  displaceMidpoints(points, mid, b, m, e, random);
}

void buildRibbonMesh(MeshGeometry *ribbon) {
  ribbon->allocate(LOGO_RIBBON_VERTICES, LOGO_RIBBON_FACES);
  for (int k = 0; k < LOGO_RIBBON_VERTICES / 2; k++) {
    ribbon->vertices[2 * k].uv0.set(0.0f, 0.125f);
    ribbon->vertices[2 * k + 1].uv0.set(1.0f, 0.125f);
  }
  for (int s = 0; s <= 30; s++) {
    // Step s joins vertex pair s to the next one; s = 30 uses vertices 60 to 63 and faces 120 to
    // 123, the last of each.
    int i = 2 * s + 2;
    ribbon->setQuad(4 * s, i - 2, i - 1, i + 1, i);      // front
    ribbon->setQuad(4 * s + 2, i - 1, i - 2, i, i + 1);  // back
  }
  ribbon->linkFaceVertices();
}

void buildBoltRibbon(MeshGeometry *ribbon, Vector3 s, Vector3 e, float alpha, LogoRandom *random) {
  if (ribbon->vertexCount < LOGO_RIBBON_VERTICES || ribbon->faceCount < LOGO_RIBBON_FACES)
    return;
  Vector3 points[LOGO_BOLT_POINTS];
  displaceMidpoints(points, 0, LOGO_BOLT_POINTS - 1, s, e, random);
  float w = length(e - s) * 0.011111111f;
  for (int k = 0; k < LOGO_RIBBON_VERTICES / 2; k++) {
    // At the last pair, k = 31, this reads point 33, so the line needs two points more than the
    // ribbon has pairs.
    Vector3 q0 = points[k], q1 = points[k + 1], q2 = points[k + 2];
    Vector3 t = normalized((normalized(q1 - q0) + normalized(q2 - q1)) / 2.0f);
    ribbon->vertices[2 * k].position =
        Vector3(q0.x - w * t.y, q0.y + w * t.x, std::max(q0.z - w * t.z, 0.15f));
    ribbon->vertices[2 * k + 1].position =
        Vector3(q0.x + w * t.y, q0.y - w * t.x, std::max(q0.z + w * t.z, 0.15f));
  }
  // A face's four extra values are the colour it is drawn with.
  for (int f = 0; f < LOGO_RIBBON_FACES; f++) {
    float *colour = ribbon->faces[f].extra;
    colour[0] = colour[1] = colour[2] = 1.0f;
    colour[3] = alpha;
  }
}
