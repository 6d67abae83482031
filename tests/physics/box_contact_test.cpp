#include <gtest/gtest.h>

#include <cmath>

#include "physics/box_frame.h"
#include "physics/contact_fixture.h"

namespace {

const float H = DIE_HALF;

struct PairCase {
  const char *name;
  Vector3 offset;  // B's centre from A's, before the vertical placement
  Vector3 eulerB;
  float dip;  // how far B's lowest point reaches below A's top face
  bool touching;
};

// Die A at the origin, die B above it (or beside it for a horizontal
// offset), its lowest point placed `dip` below A's top face. Offsets keep
// the edges of B off the border of A's faces.
const PairCase PAIR_CASES[] = {
    {"separated", {0.03f, 0, 0}, {}, -0.02f, false},
    {"face on face", {0.001f, 0, 0.0015f}, {}, 0.0004f, true},
    {"face on face far offset", {0.006f, 0, -0.004f}, {}, 0.0003f, true},
    {"edge on face", {0, 0, 0.001f}, {0, 0, 45}, 0.0004f, true},
    {"die on die turned", {0.002f, 0, 0.001f}, {0, 30, 0}, 0.0005f, true},
    {"corner into face", {0.0005f, 0, 0.0007f}, {35.26439f, 0, 45}, 0.0005f, true},
    {"tilted on a face", {0.001f, 0, 0.001f}, {0, 0, 20}, 0.0006f, true},
};

// The height of B's centre that puts its lowest corner `dip` below y = H.
float heightForDip(const RigidBody &b, float dip) {
  Matrix4 r;
  b.rotationMatrix(r);
  float lowest = 0.0f;
  for (const auto &s : BOX_POINT_SIGNS) {
    Vector3 local = b.boxAxis[0] * (s[0] * b.halfExtent[0]) + b.boxAxis[1] * (s[1] * b.halfExtent[1]) +
                    b.boxAxis[2] * (s[2] * b.halfExtent[2]);
    lowest = std::fmin(lowest, (local * r).y);
  }
  return H - dip - lowest;
}

class BoxPair : public ::testing::TestWithParam<PairCase> {};

bool sameContact(const Contact &a, const Contact &b, float sign) {
  return (a.point - b.point).length() < 1e-6f && (a.normal - b.normal * sign).length() < 1e-5f;
}

// Every normal is unit length and pushes the body out of the partner: it
// leaves the partner's surface at the contact (a partner face) or enters
// the body's (a body face), and together they point from partner to body.
// The exchanged call finds the same contacts, turned round.
TEST_P(BoxPair, NormalsPointFromPartnerAndExchangeNegates) {
  const PairCase &c = GetParam();
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, c.offset, c.eulerB);
  d.body[1].position.y = heightForDip(d.body[1], c.dip);
  d.addAll(2);

  int rAB = 0, rBA = 0;
  auto ab = d.run([](PhysicsWorld &w) { return w.collideBodies(0, 1, 1); }, &rAB);
  auto ba = d.run([](PhysicsWorld &w) { return w.collideBodies(1, 0, 1); }, &rBA);
  EXPECT_EQ(rAB, c.touching ? 1 : 0);
  EXPECT_EQ(rBA, c.touching ? 1 : 0);
  EXPECT_EQ(ab.empty(), !c.touching);
  ASSERT_EQ(ab.size(), ba.size());

  const Vector3 pa = d.body[0].position, pb = d.body[1].position;
  Vector3 sum;
  for (const Contact &k : ab) {
    EXPECT_NEAR(k.normal.length(), 1.0f, 1e-5f);
    EXPECT_TRUE(k.normal.dot(k.point - pb) > 0.0f || k.normal.dot(pa - k.point) > 0.0f);
    sum += k.normal;
    EXPECT_EQ(k.partner, 1);
    EXPECT_EQ(k.kind, CONTACT_BODY);
    bool matched = false;
    for (const Contact &m : ba)
      matched = matched || sameContact(k, m, -1.0f);
    EXPECT_TRUE(matched) << "no turned-round twin for a contact";
  }
  if (!ab.empty()) {
    EXPECT_GT(sum.dot(pa - pb), 0.0f);
  }
  for (const Contact &k : ba) {
    EXPECT_TRUE(k.normal.dot(k.point - pa) > 0.0f || k.normal.dot(pb - k.point) > 0.0f);
    EXPECT_EQ(k.partner, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, BoxPair, ::testing::ValuesIn(PAIR_CASES),
                         [](const ::testing::TestParamInfo<PairCase> &i) {
                           std::string n = i.param.name;
                           for (char &ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return n;
                         });

TEST(BoxBox, SmallBoxOnAFaceGivesUprightEdgesAndCentreLines) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3());
  const float small = 0.003f;
  d.body[1].setBoxAxis0(small, 1, 0, 0);
  d.body[1].setBoxAxis1(small, 0, 1, 0);
  d.body[1].setBoxAxis2(small, 0, 0, 1);
  d.body[1].computeMassProperties();
  d.body[1].position.set(0.0002f, H + small - 0.0004f, -0.0001f);
  d.addAll(2);
  auto upper = d.run([](PhysicsWorld &w) { return w.collideBodies(1, 0, 1); });
  // The small box's four upright edges and its upright centre line pierce
  // the die's top face; the die's upright centre line pierces the small
  // box's bottom face.
  ASSERT_EQ(upper.size(), 6u);
  int marked = 0;
  for (const Contact &k : upper) {
    EXPECT_NEAR(k.normal.y, 1.0f, 1e-6f);
    marked += k.depth == 1.0f;
  }
  EXPECT_EQ(marked, 2);  // the first contact on each face
}

TEST(BoxBox, BoundingSpheresJustTouchingIsNoContact) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3());
  const float reach = d.body[0].radius + d.body[1].radius;
  d.body[1].position.set(reach, 0, 0);
  d.addAll(2);
  EXPECT_EQ(d.world->collideBoxBox(0, 1, 0), 0);
}

TEST(BoxBox, ProjectionGapEqualToTheExtentsDoesNotSeparate) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3(2 * H, 0, 0));
  d.addAll(2);
  EXPECT_EQ(d.world->collideBoxBox(0, 1, 0), 1);
}

// Two dice turned 45 degrees about different axes so that only an edge
// cross product separates them: the face axes say touching, yet no segment
// pierces a face.
TEST(BoxBox, ApartOnlyAcrossEdgesWritesNothing) {
  PlacedDice d;
  d.place(0, Vector3(), Vector3(45, 0, 0));
  d.place(1, Vector3(0, 2 * H * std::sqrt(2.0f) + 0.0002f, 0), Vector3(0, 0, 45));
  d.addAll(2);
  EXPECT_EQ(d.world->collideBoxBox(0, 1, 0), 1);
  int r = -1;
  auto written = d.run([](PhysicsWorld &w) { return w.collideBoxBox(0, 1, 1); }, &r);
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(written.empty());
}

TEST(BoxBox, TestModeWritesNothing) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3(0, 2 * H - 0.0004f, 0));
  d.addAll(2);
  d.world->contacts.count = 3;
  EXPECT_EQ(d.world->collideBodies(0, 1, 0), 1);
  EXPECT_EQ(d.world->contacts.count, 3);
}

// Two dice stacked with their x sides (or z sides, or both) in line: the
// upright edges of each meet the other's faces on a border, which counts,
// so the upper die stands on corners all round its centre, not on the two
// upright centre lines alone, and every contact holds it straight up.
TEST(BoxBox, CrossingOnAFaceBorderCounts) {
  const float offsets[][2] = {{0, 0}, {0, 0.0015f}, {0.0015f, 0}};
  for (const auto &o : offsets) {
    PlacedDice d;
    d.place(0, Vector3());
    d.place(1, Vector3(o[0], 2 * H - 0.0004f, o[1]));
    d.addAll(2);
    auto c = d.run([](PhysicsWorld &w) { return w.collideBoxBox(1, 0, 1); });
    ASSERT_GT(c.size(), 2u) << "offset " << o[0] << " " << o[1];
    Vector3 low(1, 1, 1), high(-1, -1, -1);
    for (const Contact &k : c) {
      EXPECT_NEAR(k.normal.y, 1.0f, 1e-6f);
      low.set(std::fmin(low.x, k.point.x), 0, std::fmin(low.z, k.point.z));
      high.set(std::fmax(high.x, k.point.x), 0, std::fmax(high.z, k.point.z));
    }
    EXPECT_LT(low.x, o[0] - 0.5f * H);
    EXPECT_GT(high.x, o[0] + 0.5f * H);
    EXPECT_LT(low.z, o[1] - 0.5f * H);
    EXPECT_GT(high.z, o[1] + 0.5f * H);
  }
}

// A die set exactly on another's face touches it; what it writes (where
// its lower edges meet the other's side faces on their border) holds it up
// and pushes it no way sideways.
TEST(BoxBox, DieSetExactlyOnAFaceIsHeldStraightUp) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3(0.001f, 2 * H, 0.0015f));
  d.addAll(2);
  EXPECT_EQ(d.world->collideBoxBox(1, 0, 0), 1);
  auto c = d.run([](PhysicsWorld &w) { return w.collideBoxBox(1, 0, 1); });
  for (const Contact &k : c)
    EXPECT_NEAR(k.normal.y, 1.0f, 1e-6f);
}

TEST(Dispatch, PairsWithoutARoutineYieldNothing) {
  PlacedDice d;
  d.place(0, Vector3());
  d.place(1, Vector3(0.001f, 0, 0));
  d.addAll(2);
  const int pairs[][2] = {{SHAPE_MESH, SHAPE_BOX},
                          {SHAPE_NONE, SHAPE_BOX},
                          {SHAPE_BOX, SHAPE_SPHERE_TREE},
                          {SHAPE_BOX, SHAPE_NONE}};
  for (const auto &p : pairs) {
    d.body[0].shapeType = p[0];
    d.body[1].shapeType = p[1];
    d.world->contacts.count = 0;
    EXPECT_EQ(d.world->collideBodies(0, 1, 1), 0) << p[0] << " against " << p[1];
    EXPECT_EQ(d.world->contacts.count, 0);
  }
}

}  // namespace
