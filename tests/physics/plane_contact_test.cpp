#include <gtest/gtest.h>

#include <cmath>

#include "physics/contact_fixture.h"

namespace {

const float H = DIE_HALF;
const float FLOOR = TABLE_HEIGHT;

struct Floor : PlacedDice {
  Floor() { addTable(*world); }

  // Body 0 as a cylinder of radius 0.01 and length 0.04 along axis, its
  // centre at height y, alone in the world.
  void placeCylinder(Vector3 axis, float y) {
    place(0, Vector3());
    RigidBody &b = body[0];
    b.shapeType = SHAPE_CYLINDER;
    b.radius = 0.01f;
    b.cylinderAxis = axis;
    b.cylinderLength = 0.04f;
    b.position.set(0, y, 0);
    addAll(1);
  }
};

TEST(PlaneContacts, DieFlatSlightlyBelowGivesItsFourLowCorners) {
  Floor f;
  f.place(0, Vector3(0.01f, FLOOR + H - 0.0003f, 0));
  f.addAll(1);
  int r = 0;
  auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); }, &r);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(c.size(), 4u);
  for (const Contact &k : c) {
    EXPECT_EQ(k.kind, CONTACT_PLANE);
    EXPECT_EQ(k.partner, 0);
    EXPECT_FLOAT_EQ(k.normal.y, 1.0f);
    EXPECT_NEAR(k.depth, 0.0003f, 1e-6f);
    EXPECT_NEAR(k.point.y, FLOOR - 0.0003f, 1e-6f);
    EXPECT_NEAR(std::fabs(k.point.x - 0.01f), H, 1e-6f);
  }
}

// Normals of plane contacts point from the plane to the die for every pose.
TEST(PlaneContacts, TiltedDieTouchesWithItsLowestCorners) {
  const Vector3 poses[] = {{0, 0, 20}, {10, 0, 45}, {35.26439f, 0, 45}, {0, 60, 5}};
  for (Vector3 e : poses) {
    Floor f;
    f.place(0, Vector3(), e);
    f.body[0].position.y = FLOOR + H * 1.05f;
    f.addAll(1);
    auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
    ASSERT_FALSE(c.empty()) << e.x << " " << e.y << " " << e.z;
    for (const Contact &k : c) {
      EXPECT_NEAR(k.normal.length(), 1.0f, 1e-6f);
      EXPECT_GT(k.normal.dot(f.body[0].position - k.point), 0.0f);
      EXPECT_NEAR(k.depth, FLOOR - k.point.y, 1e-6f);
      EXPECT_GT(k.depth, 0.0f);
    }
  }
}

TEST(PlaneContacts, CornerOnThePlaneIsNoContact) {
  Floor f;
  f.world->planes[0] = Plane(0, 1, 0, 0);
  f.place(0, Vector3(0, H, 0));
  f.addAll(1);
  EXPECT_EQ(f.world->collidePlane(0, 0, 1), 0);
  EXPECT_EQ(f.world->contacts.count, 0);
}

TEST(PlaneContacts, BoxOutOfBoundingReachIsNotTested) {
  Floor f;
  f.place(0, Vector3());
  f.body[0].position.y = FLOOR + f.body[0].radius;
  f.addAll(1);
  EXPECT_EQ(f.world->collidePlane(0, 0, 1), 0);
}

TEST(PlaneContacts, TestModeStopsAtTheFirstCorner) {
  Floor f;
  f.place(0, Vector3(0, FLOOR + H - 0.001f, 0));
  f.addAll(1);
  EXPECT_EQ(f.world->collidePlane(0, 0, 0), 1);
  EXPECT_EQ(f.world->contacts.count, 0);
}

// A sphere touches the plane when it reaches it, whatever the contact
// margin: half a millimetre above, not at all; half a millimetre into it,
// with one contact carrying that depth.
TEST(PlaneContacts, SphereTouchesWhenItReachesThePlane) {
  Floor f;
  f.place(0, Vector3());
  f.body[0].shapeType = SHAPE_SPHERE;
  f.body[0].radius = 0.005f;
  f.body[0].position.y = FLOOR + 0.005f + 0.0005f;
  f.addAll(1);
  f.world->contactMargin = 0.015f;
  EXPECT_EQ(f.world->collidePlane(0, 0, 0), 0);
  EXPECT_TRUE(f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); }).empty());
  f.body[0].position.y = FLOOR + 0.005f - 0.0005f;
  EXPECT_EQ(f.world->collidePlane(0, 0, 0), 1);
  auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].depth, 0.0005f, 1e-6f);
  EXPECT_NEAR(f.world->contacts.bodyPoint[0].y, FLOOR - 0.0005f, 1e-6f);
  EXPECT_NEAR(f.world->contacts.partnerPoint[0].y, FLOOR, 1e-6f);
}

// A cylinder standing on its end stands on that end's rim: four points of
// it, each as deep as the end, on the ring of its radius about the axis.
TEST(PlaneContacts, UprightCylinderStandsOnItsRim) {
  Floor f;
  f.placeCylinder(Vector3(0, 1, 0), FLOOR + 0.015f);
  auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
  ASSERT_EQ(c.size(), 4u);
  for (int k = 0; k < 4; k++) {
    EXPECT_NEAR(c[k].depth, 0.005f, 1e-6f);
    EXPECT_NEAR(c[k].point.y, FLOOR - 0.005f, 1e-6f);
    EXPECT_NEAR(std::hypot(c[k].point.x, c[k].point.z), 0.01f, 1e-6f);
    EXPECT_NEAR(f.world->contacts.partnerPoint[k].y, FLOOR, 1e-6f);
  }
}

// An upright cylinder whose end the push-out left a hair from flat, its
// lowest rim point on the plane and the others up to a thousandth of its
// radius above, still stands on that end's rim all round: four points of it
// about its axis, none deeper than the plane. (Taken only below the plane,
// the rim touched at its lowest point alone, which bore the cylinder's
// whole load and turned it.) Tilted further, only the low side touches.
TEST(PlaneContacts, UprightCylinderAHairFromFlatStandsOnItsRimAllRound) {
  for (float tilt : {0.0f, 0.002f, 0.02f}) {
    Floor f;
    f.placeCylinder(Vector3(0, 1, 0), 0.0f);
    RigidBody &b = f.body[0];
    b.setEulerDegrees(0, 30, tilt);
    b.orientation.normalize();
    b.position.y = FLOOR + f.world->shapeReach(b, Vector3(0, -1, 0));
    auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
    ASSERT_EQ(c.size(), 4u) << tilt;
    Vector3 mean;
    for (const Contact &k : c) {
      EXPECT_LE(k.depth, 1e-6f) << tilt;
      EXPECT_GT(k.point.y, FLOOR - 1e-6f) << tilt;
      mean += k.point * 0.25f;
    }
    EXPECT_LT(std::hypot(mean.x, mean.z), 1e-5f) << tilt;
  }
  Floor f;
  f.placeCylinder(Vector3(0, 1, 0), 0.0f);
  f.body[0].setEulerDegrees(0, 30, 0.2f);
  f.body[0].orientation.normalize();
  f.body[0].position.y = FLOOR + f.world->shapeReach(f.body[0], Vector3(0, -1, 0));
  EXPECT_LT(f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); }).size(), 4u);
}

// The two rim points carry their depth (a lying cylinder is pushed out of
// the floor instead of sinking through it).
TEST(PlaneContacts, LyingCylinderBelowThePlaneGivesTwoFlatContacts) {
  Floor f;
  f.placeCylinder(Vector3(1, 0, 0), FLOOR + 0.009f);
  auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
  ASSERT_EQ(c.size(), 2u);
  EXPECT_NEAR(c[0].depth, 0.001f, 1e-6f);
  EXPECT_NEAR(c[1].depth, 0.001f, 1e-6f);
  EXPECT_NEAR(c[0].point.x, 0.02f, 1e-6f);
  EXPECT_NEAR(c[1].point.x, -0.02f, 1e-6f);
}

TEST(PlaneContacts, ShapesWithoutPlaneRoutineNeverTouch) {
  Floor f;
  f.place(0, Vector3(0, -1, 0));
  f.addAll(1);
  for (int shape : {SHAPE_MESH, SHAPE_NONE}) {
    f.body[0].shapeType = shape;
    EXPECT_EQ(f.world->collidePlane(0, 0, 1), 0);
    EXPECT_EQ(f.world->contacts.count, 0);
  }
}

// A tree of oriented boxes: one leaf box, a die-sized box, below the floor.
TEST(PlaneContacts, ObbTreeLeafGivesCornerFeet) {
  Floor f;
  f.place(0, Vector3(0, FLOOR + H - 0.0002f, 0));
  RigidBody &b = f.body[0];
  b.shapeType = SHAPE_OBB_TREE;
  b.obbTree = new ObbTreeNode;
  b.obbTree->kind = OBB_NODE_LEAF;
  for (float &h : b.obbTree->halfExtent)
    h = H;
  b.computeMassProperties();
  f.addAll(1);
  f.world->contactMargin = 0.001f;
  auto c = f.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
  ASSERT_EQ(c.size(), 4u);
  for (const Contact &k : c) {
    EXPECT_NEAR(k.point.y, FLOOR, 1e-6f);
    EXPECT_NEAR(k.depth, 0.0002f, 1e-6f);
  }
}

}  // namespace
