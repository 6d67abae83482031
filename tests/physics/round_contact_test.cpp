/*
 * Checks the contact routines for spheres, cylinders and boxes pair by pair, without stepping a
 * simulation, and then two line and quadratic helpers on their own. A table of cases gives two
 * shapes with their poses and says whether they touch. Each case is built into a small world of
 * two bodies, and the collision call is made directly with the indices 0 and 1 in either order.
 * The tests compare the returned flag with the table and examine the contacts copied out of the
 * world's buffer. Some tests pick table rows by number, so the order of the rows matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/contact_fixture.h"
#include "physics/round_shapes.h"

namespace {

const float R = 0.01f;    // sphere radius
const float CR = 0.005f;  // cylinder radius
const float CL = 0.02f;   // cylinder length

void makeSphere(RigidBody &b, Vector3 p) {
  b.clear();
  b.shapeType = SHAPE_SPHERE;
  b.radius = R;
  b.mass = 1.0f;
  b.orientation.setIdentity();
  b.position = p;
  b.computeMassProperties();
}

// A cylinder along body y, turned by the Euler angles.
void makeCylinder(RigidBody &b, Vector3 p, Vector3 euler) {
  b.clear();
  b.shapeType = SHAPE_CYLINDER;
  b.radius = CR;
  b.cylinderLength = CL;
  b.cylinderAxis = Vector3(0, 1, 0);
  b.mass = 1.0f;
  b.setEulerDegrees(euler.x, euler.y, euler.z);
  b.orientation.normalize();
  b.position = p;
  b.computeMassProperties();
}

void makeBox(RigidBody &b, Vector3 p, Vector3 euler) {
  makeDie(b);
  b.setEulerDegrees(euler.x, euler.y, euler.z);
  b.orientation.normalize();
  b.position = p;
  b.computeMassProperties();
}

// One body of a case. The Euler angles are in degrees and have no effect on a sphere.
struct Shape {
  int type;
  Vector3 position;
  Vector3 euler;
  float radius = 0.0f;  // a sphere's radius other than R
};

// A type that is neither sphere nor cylinder is built as a box.
void make(RigidBody &b, const Shape &s) {
  if (s.type == SHAPE_SPHERE) {
    makeSphere(b, s.position);
    // Zero keeps the radius R. For any other radius the mass properties have to be computed again,
    // because makeSphere has already computed them for R.
    if (s.radius > 0.0f) {
      b.radius = s.radius;
      b.computeMassProperties();
    }
  } else if (s.type == SHAPE_CYLINDER) {
    makeCylinder(b, s.position, s.euler);
  } else {
    makeBox(b, s.position, s.euler);
  }
}

struct RoundCase {
  const char *name;
  // Shape a becomes body 0 and b becomes body 1.
  Shape a, b;
  bool touching;
  bool symmetric;  // the exchanged call finds the same contacts, negated
};

const float H = DIE_HALF;
// Rows 4, 5 and 13 are also used by index in the tests below, so new rows belong at the end. The
// figures 0.00707 and 0.00866 are the distances from a box's centre to its edge and corner for a
// half size of 0.005, and have to follow if H changes.
const RoundCase ROUND_CASES[] = {
    {"spheres apart", {SHAPE_SPHERE, {}, {}}, {SHAPE_SPHERE, {0.03f, 0, 0}, {}}, false, true},
    {"spheres within the margin apart",
     {SHAPE_SPHERE, {}, {}},
     {SHAPE_SPHERE, {0, 0.0205f, 0}, {}},
     false,
     true},
    {"spheres overlapping", {SHAPE_SPHERE, {}, {}}, {SHAPE_SPHERE, {0.01f, 0.012f, 0.003f}, {}}, true, true},
    {"spheres coincident", {SHAPE_SPHERE, {}, {}}, {SHAPE_SPHERE, {}, {}}, true, false},
    {"sphere over a box face",
     {SHAPE_BOX, {}, {}},
     {SHAPE_SPHERE, {0.001f, H + 0.002f - 0.0003f, 0.0015f}, {}, 0.002f},
     true,
     true},
    {"sphere on a box edge", {SHAPE_BOX, {}, {}}, {SHAPE_SPHERE, {0.0115f, 0.0115f, 0.001f}, {}}, true, true},
    {"sphere on a turned box edge",
     {SHAPE_BOX, {}, {0, 0, 45}},
     {SHAPE_SPHERE, {0.001f, 0.00707f + R - 0.0003f, 0.001f}, {}},
     true,
     true},
    {"sphere on a box corner",
     {SHAPE_BOX, {}, {35.26439f, 0, 45}},
     {SHAPE_SPHERE, {0.0002f, 0.00866f + R - 0.0006f, 0.0001f}, {}},
     true,
     true},
    {"sphere beside a box", {SHAPE_BOX, {}, {}}, {SHAPE_SPHERE, {H + R + 0.001f, 0, 0}, {}}, false, true},
    {"sphere beside a cylinder",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_SPHERE, {CR + R - 0.001f, 0.002f, 0}, {}},
     true,
     true},
    {"sphere on a cylinder end",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_SPHERE, {0.002f, CL / 2 + R - 0.0005f, 0.001f}, {}},
     true,
     true},
    {"sphere by a cylinder rim",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_SPHERE, {0.0115f, 0.0165f, 0}, {}},
     true,
     true},
    {"sphere off a cylinder end",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_SPHERE, {0, CL / 2 + R + 0.001f, 0}, {}},
     false,
     true},
    {"cylinders side by side", {SHAPE_CYLINDER, {}, {}}, {SHAPE_CYLINDER, {0.0098f, 0, 0}, {}}, true, false},
    {"cylinders crossed",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_CYLINDER, {0.0098f, 0.002f, 0}, {90, 0, 0}},
     true,
     false},
    {"cylinders end on end",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_CYLINDER, {0.001f, 0.0198f, 0}, {}},
     true,
     false},
    {"cylinder end on a side",
     {SHAPE_CYLINDER, {}, {0, 0, 90}},
     {SHAPE_CYLINDER, {0.002f, 0.0148f, 0.001f}, {}},
     true,
     false},
    {"cylinders apart", {SHAPE_CYLINDER, {}, {}}, {SHAPE_CYLINDER, {0.03f, 0, 0}, {90, 0, 0}}, false, false},
    {"box on a cylinder end",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_BOX, {0.001f, CL / 2 + H - 0.0003f, 0.0015f}, {0, 25, 0}},
     true,
     true},
    {"box tipped on a cylinder rim",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_BOX, {0.004f, CL / 2 + H, 0.001f}, {10, 0, 30}},
     true,
     true},
    {"box on a lying cylinder",
     {SHAPE_CYLINDER, {}, {0, 0, 90}},
     {SHAPE_BOX, {0.002f, CR + H - 0.0003f, 0.001f}, {0, 20, 0}},
     true,
     true},
    {"box beside a cylinder",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_BOX, {CR + H - 0.0003f, 0.002f, 0.0005f}, {0, 10, 0}},
     true,
     true},
    {"box above a cylinder end",
     {SHAPE_CYLINDER, {}, {}},
     {SHAPE_BOX, {0, CL / 2 + H + 0.001f, 0}, {}},
     false,
     true},
    {"box off a lying cylinder's end",
     {SHAPE_CYLINDER, {}, {0, 0, 90}},
     {SHAPE_BOX, {CL / 2 + 1.4f * H + 0.001f, 0, 0}, {0, 30, 0}},
     false,
     true},
};

struct TwoBodies {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  RigidBody body[2];
  explicit TwoBodies(const RoundCase &c) {
    make(body[0], c.a);
    make(body[1], c.b);
    // The order of adding fixes the indices: body[0] is 0 and body[1] is 1, which the calls to run
    // and the partner checks rely on.
    world->addBody(&body[0]);
    world->addBody(&body[1]);
    // The margin must not turn a near miss into a touch. In the second case the centres are 0.0205
    // apart and the radii sum to 0.02, so the gap of 0.0005 is inside this margin, yet no contact
    // is expected.
    world->contactMargin = 0.001f;
    // The pose the step caches at a substep's start, which the box and
    // cylinder routines read.
    for (RigidBody &b : body) {
      // The tests call collideBodies without a step, so the caches are filled here, once. A pose
      // changed after construction would leave them stale; change the case before building from it
      // instead.
      b.rotationMatrix(b.rotationMatrixCache);
      b.worldMatrix(b.worldMatrixCache);
    }
  }
  // Collides body i with partner j; flag 0 only tests and flag 1 also writes contacts. The
  // contacts are returned as copies, so the result of one run stays valid when the next one reuses
  // the buffer.
  std::vector<Contact> run(int i, int j, int flag, int &result) {
    // Without this reset the contacts of an earlier run would be counted again.
    world->contacts.count = 0;
    result = world->collideBodies(i, j, flag);
    std::vector<Contact> out;
    const ContactBuffer &cb = world->contacts;
    for (int e = 0; e < cb.count; e++)
      out.push_back({cb.normal[e], cb.point[e], cb.partner[e], cb.kind[e], cb.depth[e]});
    return out;
  }
};

class RoundPair : public ::testing::TestWithParam<RoundCase> {};

// Both orders: the result says whether the shapes touch, test mode writes
// nothing, every normal is unit length and points from the partner towards
// the body, and the partner code is the partner's index.
TEST_P(RoundPair, NormalsPointFromPartnerToBody) {
  const RoundCase &c = GetParam();
  TwoBodies t(c);
  for (int order = 0; order < 2; order++) {
    const int i = order, j = 1 - order;
    int tested = -1, written = -1;
    EXPECT_TRUE(t.run(i, j, 0, tested).empty()) << c.name;
    const std::vector<Contact> got = t.run(i, j, 1, written);
    EXPECT_EQ(tested, c.touching ? 1 : 0) << c.name << " order " << order;
    EXPECT_EQ(written, c.touching ? 1 : 0) << c.name << " order " << order;
    EXPECT_EQ(got.empty(), !c.touching) << c.name << " order " << order;
    // Points from the partner's centre to the body's, so a correct normal has a positive component
    // along it in both orders.
    const Vector3 away = t.body[i].position - t.body[j].position;
    for (const Contact &k : got) {
      EXPECT_NEAR(k.normal.length(), 1.0f, 1e-5f) << c.name;
      EXPECT_EQ(k.partner, j);
      EXPECT_EQ(k.kind, CONTACT_BODY);
      // Coincident spheres have no direction between their centres, so only the length of their
      // normals is checked.
      if (away.length() > 0.0f) {
        EXPECT_GT(k.normal.dot(away), 0.0f) << c.name << " order " << order;
      }
    }
  }
}

TEST_P(RoundPair, ExchangedOrderNegatesTheContacts) {
  const RoundCase &c = GetParam();
  // Pairs not marked symmetric end here and count as passed.
  if (!c.symmetric)
    return;
  TwoBodies t(c);
  int r0 = 0, r1 = 0;
  const std::vector<Contact> ab = t.run(0, 1, 1, r0);
  const std::vector<Contact> ba = t.run(1, 0, 1, r1);
  EXPECT_TRUE(sameContactsNegated(ab, ba)) << c.name << ": " << ab.size() << " vs " << ba.size();
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundPair, ::testing::ValuesIn(ROUND_CASES),
                         [](const ::testing::TestParamInfo<RoundCase> &i) {
                           std::string s = i.param.name;
                           // Test names may hold only letters, digits and underscores, so "spheres
                           // apart" becomes "spheres_apart". Case names must still differ after
                           // this replacement.
                           for (char &ch : s)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return s;
                         });

TEST(RoundContacts, SphereOverAFaceGivesOneFaceContactAndOnAnEdgeOnlySegmentContacts) {
  TwoBodies face(ROUND_CASES[4]);
  int r = 0;
  const std::vector<Contact> f = face.run(0, 1, 1, r);
  // The centre is 0.0017 above the face and the radius is 0.002, so the sphere reaches the face.
  // The top of the box's vertical centre line is about 0.0025 away and the edges are farther
  // still, so nothing else adds a contact.
  ASSERT_EQ(f.size(), 1u);
  // The body is the box and the partner the sphere above it, so the normal points down.
  EXPECT_NEAR(f[0].normal.y, -1.0f, 1e-6f);
  // The sphere centre inside the box: no face faces it.
  RoundCase inside = ROUND_CASES[4];
  // The copied case keeps the radius of 0.002, which reaches the centre lines from here: those
  // along x and y are 0.001 away.
  inside.b.position = Vector3(0.001f, 0.001f, 0);
  TwoBodies in(inside);
  // Every contact then lies on an edge (two coordinates at +-H) or a
  // centre line (two at 0) of the unturned box: segment contacts only.
  const std::vector<Contact> inner = in.run(0, 1, 1, r);
  EXPECT_FALSE(inner.empty());
  for (const Contact &k : inner) {
    // Counts the coordinates that lie at 0 or at +-H. A point (0.001, 0, 0) on a centre line
    // scores two, while (0.001, H, 0.002) in the middle of a face scores one and fails.
    int onSegment = 0;
    for (float v : {k.point.x, k.point.y, k.point.z})
      onSegment += std::fabs(std::fabs(v) - H) < 1e-6f || std::fabs(v) < 1e-6f;
    EXPECT_GE(onSegment, 2) << k.point.x << " " << k.point.y << " " << k.point.z;
  }
  // The centre is 0.0065 beyond the edge in both x and y, about 0.0092 in all and less than R. The
  // direction to the edge is diagonal, with a y part near 0.71.
  TwoBodies edge(ROUND_CASES[5]);
  const std::vector<Contact> e = edge.run(0, 1, 1, r);
  ASSERT_FALSE(e.empty());
  for (const Contact &k : e)
    EXPECT_LT(std::fabs(k.normal.y), 0.99f);  // not a face normal
}

// Two cylinders lying side by side, overlapping by a fifth of a
// millimetre: they touch along the length they share, where their surfaces
// overlap, each contact pushing the body away from the partner at +x.
TEST(RoundContacts, ParallelCylindersTouchAlongTheirSharedLength) {
  TwoBodies t(ROUND_CASES[13]);
  int r = 0;
  const std::vector<Contact> c = t.run(0, 1, 1, r);
  ASSERT_FALSE(c.empty());
  // Both start beyond the cylinder's ends at +-0.01, so the first contact replaces them.
  float low = 1.0f, high = -1.0f;
  for (const Contact &k : c) {
    // The surfaces overlap between x = 0.0048, the partner's near side, and x = 0.005, the body's
    // own.
    EXPECT_GE(k.point.x, 0.0098f - CR - 1e-6f);
    EXPECT_LE(k.point.x, CR + 1e-6f);
    EXPECT_NEAR(k.normal.x, -1.0f, 1e-6f);
    low = std::fmin(low, k.point.y);
    high = std::fmax(high, k.point.y);
  }
  // The outermost contacts must reach both ends; a single contact in the middle would fail here.
  EXPECT_NEAR(low, -CL / 2, 1e-5f);
  EXPECT_NEAR(high, CL / 2, 1e-5f);
}

TEST(LineHelpers, PointOnLineNearest) {
  struct Case {
    // The direction n need not be unit length. In the second row (q - p).n / n.n is 6 / 4 = 1.5,
    // and p + 1.5 n gives (1, 4, 1).
    Vector3 q, p, n, want;
  } cases[] = {
      {{3, 4, 5}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
      {{3, 4, 5}, {1, 1, 1}, {0, 2, 0}, {1, 4, 1}},
      {{1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}},
      {{3, 4, 5}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},  // no direction: the point p
  };
  for (const Case &c : cases) {
    const Vector3 got = pointOnLineNearest(c.q, c.p, c.n);
    EXPECT_NEAR((got - c.want).length(), 0.0f, 1e-5f) << c.q.x << " " << c.n.x;
  }
}

TEST(LineHelpers, SolveQuadratic) {
  struct Case {
    float a, b, c;
    // For 2x^2 - 8 the discriminant is 64 and the roots are 8 / 4 and -8 / 4, the larger first. A
    // linear equation reports b squared and its one root twice; with a and b both zero, -1 is
    // expected to signal that there is no root.
    float disc, r1, r2;  // roots expected when disc >= 0
  } cases[] = {
      {1, -3, 2, 1, 2, 1}, {2, 0, -8, 64, 2, -2}, {1, 2, 1, 0, -1, -1}, {0, 2, -4, 4, 2, 2},  // linear
      {0, 0, 1, -1, 0, 0},  // no equation: no root
      {1, 0, 1, -4, 0, 0},  // complex roots
  };
  for (const Case &c : cases) {
    // 99 is no root of any case, so a write to the outputs without a real root would show.
    float r1 = 99, r2 = 99, d = 0;
    solveQuadratic(c.a, c.b, c.c, &r1, &r2, &d);
    EXPECT_FLOAT_EQ(d, c.disc) << c.a << " " << c.b << " " << c.c;
    if (c.disc >= 0) {
      EXPECT_FLOAT_EQ(r1, c.r1);
      EXPECT_FLOAT_EQ(r2, c.r2);
    } else {
      EXPECT_EQ(r1, 99);  // left untouched
      EXPECT_EQ(r2, 99);
    }
  }
}

}  // namespace
