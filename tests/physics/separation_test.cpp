/*
 * Places two bodies along x, runs the world's pair separation or fast-motion test on them
 * directly, without stepping, and compares the resulting x positions or flag with worked values.
 * Separation edits the positions in place, so a second call within a test starts from where the
 * first left the bodies.
 */
#include <gtest/gtest.h>

#include "physics/contact_fixture.h"

namespace {

// Two axis-aligned boxes of half extent 1, the first at the origin, so they overlap when the
// second's x is under 2.
struct UnitBoxes : PlacedDice {
  explicit UnitBoxes(Vector3 second) {
    for (int k = 0; k < 2; k++) {
      place(k, k ? second : Vector3());
      body[k].setBoxAxis0(1, 1, 0, 0);
      body[k].setBoxAxis1(1, 0, 1, 0);
      body[k].setBoxAxis2(1, 0, 0, 1);
      body[k].computeMassProperties();
    }
    addAll(2);
  }
};

// The overlap is 2 - 1.5 = 0.5, and each box takes 0.5 / 16 = 0.03125.
TEST(Separation, OverlappingBoxesMoveASixteenthApart) {
  UnitBoxes b(Vector3(1.5f, 0, 0));
  b.world->separatePair(0, 1);
  EXPECT_FLOAT_EQ(b.body[0].position.x, -0.03125f);
  EXPECT_FLOAT_EQ(b.body[1].position.x, 1.5f + 0.03125f);
}

TEST(Separation, BoxesApartOrConcentricStay) {
  for (Vector3 p : {Vector3(2.5f, 0, 0), Vector3(0, 0, 0)}) {
    UnitBoxes b(p);
    b.world->separatePair(0, 1);
    EXPECT_EQ(b.body[0].position.x, 0.0f);
    EXPECT_EQ(b.body[1].position.x, p.x);
  }
}

// A fixed body never moves; the other takes the whole push.
TEST(Separation, FixedBodyStaysAndTheOtherTakesBothShares) {
  UnitBoxes b(Vector3(1.5f, 0, 0));
  b.body[0].fixed = 1;
  b.world->separatePair(0, 1);
  EXPECT_EQ(b.body[0].position.x, 0.0f);
  EXPECT_FLOAT_EQ(b.body[1].position.x, 1.5f + 0.0625f);
  // With both fixed, the remaining overlap of 0.4375 moves neither.
  b.body[1].fixed = 1;
  b.world->separatePair(0, 1);
  EXPECT_FLOAT_EQ(b.body[1].position.x, 1.5f + 0.0625f);
}

TEST(Separation, SpheresPushOnlyWhenClearlyOverlapping) {
  UnitBoxes b(Vector3(1.99f, 0, 0));
  for (RigidBody &s : b.body) {
    s.shapeType = SHAPE_SPHERE;
    s.radius = 1.0f;
  }
  // An overlap of 0.01 is tolerated; the 0.5 below moves each sphere by a 64th, not a box's
  // sixteenth.
  b.world->separatePair(0, 1);
  EXPECT_EQ(b.body[1].position.x, 1.99f);
  b.body[1].position.x = 1.5f;
  b.world->separatePair(0, 1);
  EXPECT_FLOAT_EQ(b.body[1].position.x, 1.5f + 0.5f / 64.0f);
  EXPECT_FLOAT_EQ(b.body[0].position.x, -0.5f / 64.0f);
}

TEST(FastMotion, BoxesNeverMoveTooFast) {
  UnitBoxes b(Vector3(5, 0, 0));
  EXPECT_EQ(b.world->movesTooFast(0, 1.0f, Vector3(1e6f, 0, 0), Vector3(0, 1e6f, 0)), 0);
  b.body[0].shapeType = SHAPE_SPHERE;
  EXPECT_EQ(b.world->movesTooFast(0, 1.0f, Vector3(1e6f, 0, 0), Vector3(0, 1e6f, 0)), 0);
}

// With no linear velocity, only the leaf's offset of 10 gives it speed: spin 1 carries it 1 * 10 *
// 0.01 = 0.1, about its half extent, and spin 100 carries it 10.
TEST(FastMotion, ObbLeafOffCentreMovesTooFastWhenSpunHard) {
  UnitBoxes b(Vector3(5, 0, 0));
  RigidBody &t = b.body[0];
  t.shapeType = SHAPE_OBB_TREE;
  t.obbTree = new ObbTreeNode;
  t.obbTree->centre.set(10, 0, 0);
  for (float &h : t.obbTree->halfExtent)
    h = 0.1f;
  EXPECT_EQ(b.world->movesTooFast(0, 0.01f, Vector3(), Vector3(0, 1, 0)), 0);
  EXPECT_EQ(b.world->movesTooFast(0, 0.01f, Vector3(), Vector3(0, 100, 0)), 1);
}

}  // namespace
