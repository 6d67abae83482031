// The logo effects' motion and geometry: stars, bolts and ribbons.
#include "intro/logo_effects.h"
#include "intro/logo_tubes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LogoRandom seededRandom(unsigned seed) {
  std::srand(seed);
  LogoRandom r;
  r.fill();
  return r;
}

TEST(LogoStars, PlacedInsideTheFieldAndWrapped) {
  LogoRandom random = seededRandom(3);
  LogoStars stars;
  stars.place(&random);
  for (const Vector3 &s : stars.positions)
    for (float c : {s.x, s.y, s.z})
      ASSERT_TRUE(c >= -3.0f && c <= 2.994f + 1e-6f) << c;
  Vector3 star(0, 0, -2.95f);
  float b = driftStar(&star, 1.0f);
  EXPECT_NEAR(star.z, 2.95f, 1e-5f);
  EXPECT_NEAR(b, 1.0f - 2.95f / 3.0f, 1e-4f);
  Vector3 near(0, 0, -1.0f);
  EXPECT_EQ(driftStar(&near, 1.0f), 1.0f);
  // A frame long enough to carry a star round more than once still leaves
  // it in the field.
  Vector3 far(0, 0, 0.0f);
  float bright = driftStar(&far, 1000.0f);
  EXPECT_TRUE(far.z >= -3.0f && far.z < 3.0f) << far.z;
  EXPECT_TRUE(bright >= 0.0f && bright <= 1.0f);
}

// A fake logo of a few vertices for the bolts to start from.
MeshGeometry smallLogo() {
  MeshGeometry m;
  m.allocate(4, 0);
  for (int i = 0; i < 4; i++)
    m.vertices[i].position = Vector3(0.1f * i, 0.2f, 0.0f);
  return m;
}

TEST(LightningBolts, SpawnUpToFifteenAndDieAtTheLargestStep) {
  LogoRandom random = seededRandom(5);
  MeshGeometry logo = smallLogo();
  Matrix4 identity;
  identity.setIdentity();
  LightningBolts bolts;
  // A frame of 400 ms owes 24 bolts: the slots take fifteen.
  bolts.update(identity, 10.0f, logo, &random);
  EXPECT_EQ(bolts.count, LOGO_BOLT_CAPACITY);
  EXPECT_FALSE(bolts.add(Vector3(), Vector3(), random));

  // h = 5: life falls by 1.0 a step, so every bolt born at 1.0 lives one
  // more update at 0.0 and is gone at the next.
  LightningBolts fast;
  fast.add(Vector3(1, 0, 0), Vector3(0, 0, 0), random);
  MeshGeometry empty;
  fast.update(identity, 5.0f, empty, &random);
  ASSERT_EQ(fast.count, 1);
  EXPECT_EQ(fast.bolts[0].life, 0.0f);
  fast.update(identity, 5.0f, empty, &random);
  EXPECT_EQ(fast.count, 0);
}

// Bolts start by the clock, not by the frame: over two seconds at 30 and
// at 200 frames a second as many start, and as many are alight at once,
// as at 60 (a bolt a frame there, each alight for 200 ms).
TEST(LightningBolts, AsManyAtEveryFrameRate) {
  MeshGeometry logo = smallLogo();
  Matrix4 identity;
  identity.setIdentity();
  auto run = [&](int rate, double *meanAlight) {
    LogoRandom random = seededRandom(3);
    LightningBolts bolts;
    const float h = 1000.0f / float(rate) / 40.0f;  // half a frame in 20 ms units
    int started = 0;
    double alight = 0;
    for (int frame = 0; frame < 2 * rate; frame++) {
      const int before = random.index;
      bolts.update(identity, h, logo, &random);
      // Each new bolt draws two or three numbers from the table.
      started += (random.index - before + LOGO_RANDOM_COUNT) % LOGO_RANDOM_COUNT > 0 ? 1 : 0;
      if (frame >= rate)
        alight += bolts.count;
    }
    *meanAlight = alight / rate;
    return started;
  };
  double alight60 = 0, alight30 = 0, alight200 = 0;
  run(60, &alight60);
  const int frames30 = run(30, &alight30), frames200 = run(200, &alight200);
  std::printf("bolts alight at 30, 60, 200 frames a second: %.2f %.2f %.2f\n", alight30, alight60, alight200);
  EXPECT_NEAR(alight60, 12.0, 1.0);
  EXPECT_NEAR(alight30, alight60, 1.0);
  EXPECT_NEAR(alight200, alight60, 1.0);
  // At 30 every frame starts bolts (two each); at 200 fewer than a third.
  EXPECT_EQ(frames30, 60);
  EXPECT_LE(frames200, 2 * 200 / 3 + 1);
}

TEST(LightningBolts, ARemovedBoltsSuccessorIsUpdatedInTheSameSlot) {
  LogoRandom random = seededRandom(7);
  LightningBolts bolts;
  for (int i = 0; i < 3; i++)
    bolts.add(Vector3(float(i), 0, 0), Vector3(), random);
  bolts.bolts[0].life = 0.1f;  // dies at this update
  Matrix4 identity;
  identity.setIdentity();
  MeshGeometry empty;
  bolts.update(identity, 1.0f, empty, &random);
  ASSERT_EQ(bolts.count, 2);
  EXPECT_EQ(bolts.bolts[0].end.x, 2.0f) << "the last bolt moved into slot 0";
  EXPECT_NEAR(bolts.bolts[0].life, 0.8f, 1e-6f) << "and was aged once";
  EXPECT_NEAR(bolts.bolts[1].life, 0.8f, 1e-6f);
}

TEST(BoltRibbon, SameRandomIndexGivesTheSameRibbon) {
  LogoRandom random = seededRandom(11);
  MeshGeometry a, b;
  buildRibbonMesh(&a);
  buildRibbonMesh(&b);
  ASSERT_EQ(a.vertexCount, LOGO_RIBBON_VERTICES);
  ASSERT_EQ(a.faceCount, LOGO_RIBBON_FACES);
  Vector3 s(0.1f, 0.2f, 0.3f), e(0.5f, -0.4f, 0.6f);
  random.seek(100);
  buildBoltRibbon(&a, s, e, 0.7f, &random);
  random.seek(100);
  buildBoltRibbon(&b, s, e, 0.7f, &random);
  for (int v = 0; v < LOGO_RIBBON_VERTICES; v++) {
    const Vector3 &p = a.vertices[v].position, &q = b.vertices[v].position;
    ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << v;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && p.z >= 0.15f);
  }
  for (int f = 0; f < LOGO_RIBBON_FACES; f++) {
    EXPECT_EQ(a.faces[f].extra[3], 0.7f);
    for (int k = 0; k < 3; k++)
      ASSERT_TRUE(a.faces[f].index[k] >= 0 && a.faces[f].index[k] < LOGO_RIBBON_VERTICES);
  }
  random.seek(116);
  buildBoltRibbon(&b, s, e, 0.7f, &random);
  EXPECT_NE(std::memcmp(&a.vertices[10].position, &b.vertices[10].position, sizeof(Vector3)), 0);
}

// The centre line runs from S to E, each displacement is bounded by the
// length of its segment, and a bolt of zero length stays a point (no NaN).
TEST(BoltRibbon, MidpointDisplacementStaysNearTheLine) {
  LogoRandom random = seededRandom(13);
  Vector3 points[LOGO_BOLT_POINTS];
  Vector3 s(0, 0, 0), e(1, 0, 0);
  displaceMidpoints(points, 0, LOGO_BOLT_POINTS - 1, s, e, &random);
  EXPECT_EQ(points[0].x, 0.0f);
  EXPECT_EQ(points[33].x, 1.0f);
  for (const Vector3 &p : points) {
    ASSERT_LT(std::fabs(p.y), 0.3f);
    ASSERT_LT(std::fabs(p.z), 0.3f);
  }
  displaceMidpoints(points, 0, LOGO_BOLT_POINTS - 1, s, s, &random);
  for (const Vector3 &p : points)
    ASSERT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f);
}

}  // namespace
