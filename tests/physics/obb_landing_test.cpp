// A die whose shape is a tree of boxes (one leaf, or its eight octants)
// thrown onto the table in the game's world settings comes to rest like
// the box die thrown the same way: on the same face, flat, at the same
// height, near the same place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/box_frame.h"
#include "physics/obb_fixture.h"

namespace {

const float FRAME = 16.0f * 0.0002f;

struct Throw {
  const char *name;
  float height;  // of the centre at the release
  Vector3 euler;
  Vector3 velocity;
  Vector3 spin;
};

// Throws whose face is settled by the pose they start in: low, slow and
// leaning towards one face.
const Throw THROWS[] = {
    {"set down leaning", 0.012f, {15, 0, 10}, {}, {}},
    {"set down on its side", 0.014f, {5, 0, 75}, {}, {}},
    {"set down on its front", 0.014f, {-75, 0, 5}, {}, {}},
    {"dropped turned", 0.03f, {4, 30, -3}, {}, {}},
    {"slid onto the table", 0.016f, {0, 20, 8}, {0.2f, 0, -0.1f}, {0, 3, 0}},
};
struct Rest {
  int face;
  float flatness;
  Vector3 position;
  bool settled;
};

// One die alone on the table, stepped frame by frame until it has been
// frozen for ten frames in a row.
Rest throwDie(RigidBody &die, const Throw &t) {
  PhysicsWorld world;
  addTable(world);
  die.setEulerDegrees(t.euler.x, t.euler.y, t.euler.z);
  die.orientation.normalize();
  die.position = Vector3(0, t.height, 0);
  die.computeMassProperties();
  world.addBody(&die);
  world.setGravity(-9.8f);
  world.setSubsteps(10);
  world.selectStepMode1();
  world.setSeparation(1);
  world.setRestCountdown(1);
  world.setTimeStep(FRAME);
  world.resetBodies();
  die.velocity = t.velocity;
  die.spin = t.spin;
  int still = 0;
  for (int f = 0; f < 1500 && still < 10; f++) {
    world.step();
    still = die.resting ? still + 1 : 0;
  }
  return Rest{upperFace(die), flatness(die), die.position, still >= 10};
}

TEST(ObbLanding, TreeDieComesToRestLikeTheBoxDie) {
  for (const Throw &t : THROWS) {
    RigidBody box;
    makeDie(box);
    const Rest want = throwDie(box, t);
    ASSERT_TRUE(want.settled) << t.name;
    for (TreeForm form : {ONE_LEAF, OCTANTS}) {
      SCOPED_TRACE(std::string(t.name) + (form == ONE_LEAF ? " one leaf" : " octants"));
      RigidBody tree;
      makeTreeDie(tree, form, Vector3());
      const Rest got = throwDie(tree, t);
      EXPECT_TRUE(got.settled);
      EXPECT_EQ(got.face, want.face);
      EXPECT_GT(got.flatness, 0.999f);
      EXPECT_NEAR(got.position.y, want.position.y, 0.0002f);
      const float apart = std::hypot(got.position.x - want.position.x, got.position.z - want.position.z);
      EXPECT_LT(apart, 0.005f) << got.position.x << " " << got.position.z << " vs " << want.position.x << " "
                               << want.position.z;
    }
  }
}

// A tree die leaning on the table meets it with the corners below it only,
// however wide the contact margin: the margin of a step's first substep is
// wider than the die, and corners within it would hold the die up tilted.
TEST(ObbLanding, OnlyCornersBelowTheTableTouchIt) {
  for (TreeForm form : {ONE_LEAF, OCTANTS}) {
    TreePair t;
    makeTreeDie(t.body[0], form, Vector3(), Vector3(0, 0, 15));
    Matrix4 r;
    t.body[0].rotationMatrix(r);
    float lowest = 0.0f;
    for (const auto &s : BOX_POINT_SIGNS)
      lowest = std::fmin(lowest, (Vector3(s[0], s[1], s[2]) * DIE_HALF * r).y);
    t.body[0].position.y = TABLE_HEIGHT - lowest - 0.0003f;
    t.addBoth();
    addTable(*t.world);
    t.world->contactMargin = 0.015f;
    const std::vector<Contact> c = t.run([](PhysicsWorld &w) { return w.collidePlane(0, 0, 1); });
    // The two corners of the lower edge; of the octants, the two leaves
    // along that edge give two corners each.
    EXPECT_EQ(c.size(), form == ONE_LEAF ? 2u : 4u) << (form == ONE_LEAF ? "one leaf" : "octants");
    for (const Contact &k : c)
      EXPECT_NEAR(k.depth, 0.0003f, 1e-6f);
  }
}

}  // namespace
