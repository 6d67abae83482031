// Sphere-tree dice in the game's world settings: they land and rest like
// box dice, overlapping ones are pushed apart by their own overlap, and
// the fast-motion test looks at their contact spheres.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/sphere_tree_die.h"

namespace {

const float FRAME = 16.0f * 0.0002f;

void gameSettings(PhysicsWorld &w) {
  w.setGravity(-9.8f);
  w.setSubsteps(10);
  w.setSeparation(1);
  w.setRestCountdown(1);
  w.setTimeStep(FRAME);
}

struct Drop {
  Vector3 euler;
  Vector3 spin;
};

// Dropped from 3 cm with a spin, a sphere-tree die comes to rest as the
// box die does: lying flat on a face, its centre a half extent above the
// table, still, and frozen there.
TEST(SphereTreeMotion, ATreeDieLandsAndRestsLikeTheBoxDie) {
  const Drop drops[] = {{{0, 0, 0}, {3, 1, 2}},
                        {{20, 30, 10}, {3, 1, 2}},
                        {{40, 0, 0}, {0, 0, 0}},
                        {{35.26439f, 45, 0}, {-2, 4, 1}},
                        {{70, 10, 50}, {3, 1, 2}}};
  for (const Drop &d : drops) {
    for (int tree = 0; tree < 2; tree++) {
      PhysicsWorld w;
      addTable(w);
      SphereTree record;
      RigidBody die;
      if (tree)
        makeSphereTreeDie(die, record);
      else
        makeDie(die);
      die.setEulerDegrees(d.euler.x, d.euler.y, d.euler.z);
      die.orientation.normalize();
      die.position = Vector3(0, 0.03f, 0);
      w.addBody(&die);
      gameSettings(w);
      w.resetBodies();
      die.spin = d.spin;
      for (int f = 0; f < 400; f++)
        w.step();
      const Vector3 settled = die.position;
      for (int f = 0; f < 50; f++)
        w.step();
      const char *what = tree ? "tree die" : "box die";
      EXPECT_GT(flatness(die), 0.999f) << what << " " << d.euler.x;
      EXPECT_NEAR(die.position.y, TABLE_HEIGHT + DIE_HALF, 0.02f * DIE_HALF) << what;
      EXPECT_EQ(die.resting, 1) << what << " " << d.euler.x;
      EXPECT_LT((die.position - settled).length(), 1e-6f) << what;
      EXPECT_NE(upperFace(die), 0) << what;
    }
  }
}

struct TwoTreeDice {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  SphereTree record[2];
  RigidBody die[2];
  explicit TwoTreeDice(float gap) {
    for (int k = 0; k < 2; k++) {
      makeSphereTreeDie(die[k], record[k]);
      die[k].position = Vector3(k * (2 * DIE_HALF + gap), 0, 0);
      cachePose(die[k]);
      world->addBody(&die[k]);
    }
    world->setSeparation(1);
  }
};

// Separation reads the pair's own leaf contacts, found when it runs, not
// whatever the contact buffer last held: two dice pressed face to face
// move apart by a sixteenth of their leaves' overlap each, dice a little
// apart do not move, and the buffer is left as it was.
TEST(SphereTreeMotion, SeparationPushesByThePairsOwnOverlap) {
  const float overlaps[] = {0.0006f, 0.0001f, -0.0004f};
  for (float overlap : overlaps) {
    TwoTreeDice t(-overlap);
    PhysicsWorld &w = *t.world;
    // Stale contacts of some other body, far from both dice.
    const int stale = 50;
    for (int e = 0; e < stale; e++) {
      w.appendContact(CONTACT_BODY, 3, Vector3(0, 1, 0), Vector3(1, 1, 1), 0.0f);
      w.contacts.partnerPoint[e] = Vector3(0, 0.5f, 0);
    }
    const Vector3 p0 = t.die[0].position, p1 = t.die[1].position;
    w.separatePair(0, 1);
    const float push = overlap > 0.0f ? overlap / 16.0f : 0.0f;
    EXPECT_NEAR(t.die[0].position.x, p0.x - push, 1e-7f) << overlap;
    EXPECT_NEAR(t.die[1].position.x, p1.x + push, 1e-7f) << overlap;
    EXPECT_NEAR(t.die[0].position.y, p0.y, 1e-9f);
    EXPECT_NEAR(t.die[1].position.y, p1.y, 1e-9f);
    EXPECT_EQ(w.contacts.count, stale);
    EXPECT_EQ(w.contacts.partner[stale - 1], 3);
    EXPECT_NEAR((w.contacts.partnerPoint[stale - 1] - Vector3(0, 0.5f, 0)).length(), 0.0f, 1e-9f);
  }
}

// The fast-motion test takes each contact sphere's centre (in the body's
// own space) against its radius; the gates above them are not tested.
TEST(SphereTreeMotion, FastMotionLooksAtTheContactSpheres) {
  PhysicsWorld w;
  SphereTree record;
  RigidBody die;
  makeSphereTreeDie(die, record);
  w.addBody(&die);
  // A corner leaf lies (2/3) h (1, 1, 1) from the centre, radius h / 3.
  const float h = DIE_HALF;
  const float reach = 1000.0f * std::sqrt(2.0f) * (2.0f / 3.0f) * h;  // |w x c| for w = 1000 z
  struct Case {
    float dt;
    int fast;
  } cases[] = {{1.1f * (h / 3) / reach, 1}, {0.9f * (h / 3) / reach, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(w.movesTooFast(0, c.dt, Vector3(), Vector3(0, 0, 1000)), c.fast) << c.dt;
  // A box die, whatever its speed, never does.
  RigidBody box;
  makeDie(box);
  w.addBody(&box);
  EXPECT_EQ(w.movesTooFast(1, 1.0f, Vector3(100, 0, 0), Vector3(0, 0, 1000)), 0);
}

// Five sphere-tree dice thrown the way the game throws box dice (spun in
// the hand, released, kept inside the table) all come to rest flat on a
// face on the table.
TEST(SphereTreeMotion, ThrownTreeDiceSettleFlatOnTheTable) {
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SphereTree records[DICE];
    DiceScene s(seed);
    for (int k = 0; k < DICE; k++)
      makeSphereTreeDie(s.dice[k], records[k]);
    s.prepareThrow();
    const int hand = 5 + s.random.next() % 40;
    for (int f = 0; f < hand; f++)
      s.frame(16.0f);
    s.release();
    int frames = 0;
    while (frames < 1500 && (frames <= 2 || s.moving())) {
      s.frame(16.0f);
      frames++;
    }
    EXPECT_LT(frames, 1500) << seed;
    for (const RigidBody &d : s.dice) {
      EXPECT_GT(flatness(d), 0.999f) << seed;
      EXPECT_NE(upperFace(d), 0) << seed;
      EXPECT_NEAR(d.position.y, TABLE_HEIGHT + DIE_HALF, 0.02f * DIE_HALF) << seed;
    }
  }
}

enum Lower { LOWER_BOX, LOWER_BOX_TREE, LOWER_SPHERE_TREE };

// A die whose tree of boxes is the die's one box.
void makeBoxTreeDie(RigidBody &b) {
  makeDie(b);
  b.shapeType = SHAPE_OBB_TREE;
  b.obbTree = new ObbTreeNode;
  b.obbTree->kind = OBB_NODE_LEAF;
  for (float &h : b.obbTree->halfExtent)
    h = DIE_HALF;
  b.computeMassProperties();
}

// A sphere-tree die dropped onto a box die, a box-tree die or another
// sphere-tree die resting on the table comes to rest on it, flat, a die's
// height above it (the box tree's boxes are widened by the contact
// margin, so it rests that much higher there).
TEST(SphereTreeMotion, ATreeDieRestsOnAnotherDie) {
  struct StackCase {
    const char *name;
    Lower lower;
    float allowance;
  } cases[] = {{"box die", LOWER_BOX, 0.0f},
               {"box-tree die", LOWER_BOX_TREE, 0.001f},
               {"sphere-tree die", LOWER_SPHERE_TREE, 0.0f}};
  for (const StackCase &c : cases) {
    PhysicsWorld w;
    addTable(w);
    SphereTree records[2];
    RigidBody dice[2];
    if (c.lower == LOWER_BOX)
      makeDie(dice[0]);
    else if (c.lower == LOWER_BOX_TREE)
      makeBoxTreeDie(dice[0]);
    else
      makeSphereTreeDie(dice[0], records[0]);
    makeSphereTreeDie(dice[1], records[1]);
    dice[0].position = Vector3(0, TABLE_HEIGHT + DIE_HALF, 0);
    dice[1].position = Vector3(0.0003f, TABLE_HEIGHT + 3 * DIE_HALF + 0.003f, 0);
    for (RigidBody &d : dice)
      w.addBody(&d);
    gameSettings(w);
    w.resetBodies();
    for (int f = 0; f < 300; f++)
      w.step();
    const float above = dice[1].position.y - dice[0].position.y;
    EXPECT_GT(above, 2 * DIE_HALF - 0.05f * DIE_HALF) << c.name;
    EXPECT_LT(above, 2 * DIE_HALF + c.allowance + 0.05f * DIE_HALF) << c.name;
    EXPECT_GT(flatness(dice[1]), 0.999f) << c.name;
    EXPECT_LT(dice[1].velocity.length(), 1e-3f) << c.name;
  }
}

}  // namespace
