/*
 * Checks how a rigid body derives its state from what the caller sets: shape fields and mass
 * become a radius, an inertia matrix and its inverse, Euler angles become a quaternion, and
 * position and orientation become a world matrix. Shape, extents and mass must be in place before
 * computeMassProperties, which works from the values current at the call. The last test covers who
 * owns the collision trees when a body is moved, cleared or destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/rigid_body.h"
#include "math_test_util.h"

TEST(RigidBody, ConstructedBodyIsDefined) {
  RigidBody b;
  Matrix4 identity;
  EXPECT_TRUE(near(b.inertia, identity, 0));
  EXPECT_TRUE(near(b.worldMatrixCache, identity, 0));
  EXPECT_EQ(b.shapeType, SHAPE_NONE);
  EXPECT_EQ(b.obbTree, nullptr);
  EXPECT_EQ(b.sphereTree, nullptr);
  EXPECT_EQ(b.restCountdown, 0);
  EXPECT_TRUE(near(b.velocity, Vector3(), 0));
  EXPECT_FLOAT_EQ(b.orientation.w, 1);
}

// With half extents 1, 2, 3 and mass 12, a solid box has inertia m/3 times the sum of the other
// two squared half extents: 4 * (4 + 9) = 52, 4 * (1 + 9) = 40 and 4 * (1 + 4) = 20. The radius
// reaches a corner, sqrt(1 + 4 + 9).
TEST(RigidBody, BoxMassProperties) {
  RigidBody b;
  b.makeBox();
  b.setBoxAxis0(1, 1, 0, 0);
  b.setBoxAxis1(2, 0, 1, 0);
  b.setBoxAxis2(3, 0, 0, 1);
  b.setMass(12);
  b.computeMassProperties();
  EXPECT_FLOAT_EQ(b.radius, std::sqrt(14.0f));
  EXPECT_NEAR(b.inertia.m[0][0], 52, 1e-4f);
  EXPECT_NEAR(b.inertia.m[1][1], 40, 1e-4f);
  EXPECT_NEAR(b.inertia.m[2][2], 20, 1e-4f);
  EXPECT_NEAR(b.inverseInertia.m[0][0], 1.0f / 52, 1e-7f);
  EXPECT_NEAR(b.inverseInertia.m[2][2], 1.0f / 20, 1e-7f);
  EXPECT_FLOAT_EQ(b.inverseInertia.m[3][3], 1);
}

TEST(RigidBody, SphereCylinderAndTreeMassProperties) {
  RigidBody s;
  s.shapeType = SHAPE_SPHERE;
  s.radius = 2;
  s.mass = 5;
  s.computeMassProperties();
  // A solid sphere gives 2/5 m r^2 = 0.4 * 5 * 4 = 8.
  EXPECT_NEAR(s.inertia.m[1][1], 8, 1e-5f);
  EXPECT_FLOAT_EQ(s.radius, 2);

  RigidBody c;
  c.shapeType = SHAPE_CYLINDER;
  c.radius = 1;
  c.cylinderLength = 3;
  c.mass = 4;
  c.computeMassProperties();
  // Across the axis m (3 r^2 + L^2) / 12 = 4 * (3 + 9) / 12 = 4, along it m r^2 / 2 = 2. No axis
  // has been set yet, so the default must lie along z.
  EXPECT_NEAR(c.inertia.m[0][0], 4.0f, 1e-5f);
  EXPECT_NEAR(c.inertia.m[2][2], 2.0f, 1e-5f);
  // About its own axis, whichever that is: standing along y, a cylinder
  // turns about y with m r^2 / 2 and tips about x and z with the rest.
  c.cylinderAxis = Vector3(0, 3, 0);
  c.computeMassProperties();
  EXPECT_NEAR(c.inertia.m[1][1], 2.0f, 1e-5f);
  EXPECT_NEAR(c.inertia.m[0][0], 4.0f, 1e-5f);
  EXPECT_NEAR(c.inertia.m[2][2], 4.0f, 1e-5f);
  EXPECT_NEAR(c.inertia.m[0][1], 0.0f, 1e-6f);
  EXPECT_NEAR(c.inverseInertia.m[1][1], 0.5f, 1e-5f);

  RigidBody t;
  t.shapeType = SHAPE_OBB_TREE;
  t.obbTree = new ObbTreeNode;
  t.obbTree->halfExtent[0] = 1;
  t.obbTree->halfExtent[1] = 2;
  t.obbTree->halfExtent[2] = 3;
  t.obbTree->firstChild = new ObbTreeNode;  // freed with the body
  t.mass = 12;
  t.computeMassProperties();
  // The root node's half extents stand in for the box, hence the same radius and inertia as a 1,
  // 2, 3 box of mass 12.
  EXPECT_FLOAT_EQ(t.radius, std::sqrt(14.0f));
  EXPECT_NEAR(t.inertia.m[0][0], 52, 1e-4f);

  RigidBody treeless;
  treeless.shapeType = SHAPE_MESH;
  treeless.radius = 7;
  treeless.computeMassProperties();  // no root box: nothing to read
  EXPECT_FLOAT_EQ(treeless.radius, 7);
}

TEST(RigidBody, EulerDegrees) {
  RigidBody b;
  b.setEulerDegrees(0, 0, 0);
  EXPECT_FLOAT_EQ(b.orientation.w, 1);
  b.setEulerDegrees(90, 0, 0);
  EXPECT_NEAR(b.orientation.w, std::cos(0.785398f), 1e-6f);
  // The quaternion holds half the angle, 45 degrees or 0.785398 radians. The minus sign fixes the
  // turning direction: a positive Euler angle about x gives a negative x component.
  EXPECT_NEAR(b.orientation.x, -std::sin(0.785398f), 1e-6f);
  EXPECT_NEAR(b.orientation.y, 0, 1e-7f);
}

// A body set up from Euler angles turns points as the Euler matrix of the
// same angles does.
TEST(RigidBody, EulerDegreesAgreeWithTheEulerMatrix) {
  Random rnd(19);
  for (int i = 0; i < 300; i++) {
    float a = rnd.uniform(-180, 180), b = rnd.uniform(-180, 180), c = rnd.uniform(-180, 180);
    RigidBody body;
    body.setEulerDegrees(a, b, c);
    Matrix4 fromBody, euler;
    body.rotationMatrix(fromBody);
    euler.rotateEuler(a, b, c);
    EXPECT_TRUE(near(fromBody, euler, 1e-5f)) << a << " " << b << " " << c;
  }
}

TEST(RigidBody, AxesResetMotionAndMatrices) {
  RigidBody b;
  b.setBoxAxis0(0.5f, 0, 0, 3);
  // The direction is scaled to unit length, while the extent stays the 0.5 passed in, not
  // multiplied by the 3.
  EXPECT_TRUE(near(b.boxAxis[0], Vector3(0, 0, 1), 0));
  EXPECT_FLOAT_EQ(b.halfExtent[0], 0.5f);

  b.position.set(1, 2, 3);
  b.orientation.setAxisAngle(Vector3(0, 0, 1), 1.0f);
  b.velocity.set(4, 5, 6);
  b.spin.set(1, 1, 1);
  Quaternion kept = b.orientation;
  b.resetMotion();
  EXPECT_TRUE(near(b.velocity, Vector3(), 0));
  EXPECT_TRUE(near(b.spin, Vector3(), 0));
  EXPECT_TRUE(near(b.position, Vector3(1, 2, 3), 0));
  EXPECT_FLOAT_EQ(b.orientation.z, kept.z);

  Matrix4 world, rotation;
  b.worldMatrix(world);
  b.rotationMatrix(rotation);
  Vector3 p(0.3f, -0.2f, 0.1f);
  // Points are row vectors, so the world matrix rotates first and adds the position afterwards.
  EXPECT_TRUE(near(p * world, p * rotation + b.position, 1e-6f));
}

TEST(RigidBody, ClearAndMoveHandTheTreeOver) {
  RigidBody a;
  a.obbTree = new ObbTreeNode;
  a.position.set(1, 1, 1);
  RigidBody b(std::move(a));
  // The source must let go of its pointer, or both bodies would free the same node on destruction.
  EXPECT_EQ(a.obbTree, nullptr);
  ASSERT_NE(b.obbTree, nullptr);
  b.clear();
  EXPECT_EQ(b.obbTree, nullptr);
  EXPECT_TRUE(near(b.position, Vector3(), 0));

  // The tree is declared outside the inner scope so it can be inspected after the body is gone.
  // The body's destructor empties it but must not delete the SphereTree itself, which is on the
  // stack here.
  SphereTree tree;
  tree.count = 2;
  tree.nodes = new SphereTreeNode[2];
  {
    RigidBody s;
    s.sphereTree = &tree;
  }
  EXPECT_EQ(tree.count, 0);
  EXPECT_EQ(tree.nodes, nullptr);
}
