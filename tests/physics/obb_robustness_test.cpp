// Random trees of oriented boxes in random poses through every walk and
// node test, in both modes and both orders: no routine writes a
// non-finite value or a normal that is not unit length, none leaves a
// non-finite overlap record, and none writes past the buffer's capacity,
// however full the buffer already is.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "physics/obb_fixture.h"
#include "physics/sound_contacts.h"

namespace {

struct Random {
  std::mt19937 rng;
  explicit Random(unsigned seed) : rng(seed) {}
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  // Sizes and offsets, now and then exactly zero.
  float size(float hi) { return below(8) == 0 ? 0.0f : uniform(0.0f, hi); }
};

Vector3 randomUnit(Random &r) {
  Vector3 v(r.uniform(-1, 1), r.uniform(-1, 1), r.uniform(-1, 1));
  v.normalize();
  return v.lengthSquared() > 0.0f ? v : Vector3(1, 0, 0);
}

// A node with axes that are usually a turned frame, sometimes the body's
// own, now and then zero or not perpendicular; links of every kind, some of
// them missing.
ObbTreeNode *randomTree(Random &r, int levels) {
  static const int kinds[] = {OBB_NODE_INNER, OBB_NODE_LEAF, OBB_NODE_LEAF_CHAIN, OBB_NODE_SINGLE};
  int kind = levels == 0 ? OBB_NODE_LEAF : kinds[r.below(4)];
  if (r.below(40) == 0)
    kind = r.below(256);
  ObbTreeNode *n = obbNode(
      kind, Vector3(r.uniform(-0.004f, 0.004f), r.uniform(-0.004f, 0.004f), r.uniform(-0.004f, 0.004f)),
      Vector3(r.size(0.008f), r.size(0.008f), r.size(0.008f)));
  const int axes = r.below(8);
  if (axes < 5) {
    const Vector3 a = randomUnit(r);
    Vector3 b;
    b.setPerpendicular(a, 0);
    n->axis[0] = a;
    n->axis[1] = b;
    n->axis[2] = a.cross(b);
  } else if (axes == 5) {
    n->axis[r.below(3)] = Vector3();
  } else if (axes == 6) {
    n->axis[1] = n->axis[0];
  }
  if (levels > 0 && r.below(6) != 0)
    n->firstChild = randomTree(r, levels - 1);
  if (levels > 0 && r.below(6) != 0)
    n->secondChild = randomTree(r, levels - 1);
  return n;
}

const int SHAPES[] = {SHAPE_OBB_TREE, SHAPE_MESH, SHAPE_BOX, SHAPE_SPHERE, SHAPE_CYLINDER};

void randomBody(RigidBody &b, Random &r) {
  b.clear();
  b.shapeType = SHAPES[r.below(5)];
  const Vector3 p(r.uniform(-0.008f, 0.008f), r.uniform(-0.008f, 0.008f), r.uniform(-0.008f, 0.008f));
  const Vector3 euler(r.uniform(-180, 180), r.uniform(-180, 180), r.uniform(-180, 180));
  switch (b.shapeType) {
  case SHAPE_BOX:
    b.setBoxAxis0(r.size(0.008f), 1, 0, 0);
    b.setBoxAxis1(r.size(0.008f), 0, 1, 0);
    b.setBoxAxis2(r.size(0.008f), 0, 0, 1);
    break;
  case SHAPE_SPHERE: b.radius = r.size(0.008f); break;
  case SHAPE_CYLINDER:
    b.radius = r.size(0.006f);
    b.cylinderLength = r.size(0.02f);
    b.cylinderAxis = r.below(8) == 0 ? Vector3() : randomUnit(r);
    if (r.below(3) == 0)
      b.obbTree = randomTree(r, r.below(4));
    break;
  default:
    if (r.below(20) != 0)
      b.obbTree = randomTree(r, r.below(5));
    break;
  }
  b.setMass(1.0f);
  turn(b, r.below(16) == 0 ? Vector3() : p, euler);
}

// Every routine of the trees that the pair (i, j) can reach.
void runAll(PhysicsWorld &w, int i, int j, int flag, Random &r) {
  RigidBody &a = *w.bodies[i];
  RigidBody &b = *w.bodies[j];
  w.collideBodies(i, j, flag);
  w.collideObbTrees(i, j, a.obbTree, b.obbTree, flag, 0);
  w.collideObbNodes(i, j, a.obbTree, b.obbTree, flag);
  w.collideObbNodeFreeSphere(i, j, a.obbTree, r.uniform(-0.01f, 0.01f), r.uniform(-0.01f, 0.01f),
                             r.uniform(-0.01f, 0.01f), r.size(0.008f), flag);
  w.collideObbTreePlane(i, a.obbTree, 0, flag);
  if (b.shapeType == SHAPE_BOX) {
    w.collideObbTreeBox(i, j, a.obbTree, flag);
    w.collideObbNodeBox(i, j, a.obbTree, flag);
  }
  if (a.shapeType == SHAPE_BOX)
    w.collideBoxObbTree(i, j, b.obbTree, flag);
  if (b.shapeType == SHAPE_SPHERE) {
    w.collideObbTreeSphere(i, j, a.obbTree, flag);
    w.collideObbNodeSphere(i, j, a.obbTree, flag);
  }
  if (a.shapeType == SHAPE_SPHERE)
    w.collideSphereObbTree(i, j, b.obbTree, flag);
  if (b.shapeType == SHAPE_CYLINDER) {
    w.collideObbTreeCylinder(i, j, a.obbTree, flag);
    w.collideObbNodeCylinder(i, j, a.obbTree, flag);
  }
  if (a.shapeType == SHAPE_CYLINDER) {
    w.collideCylinderObbTree(i, j, b.obbTree, flag);
    w.collideCylinderObbNode(i, j, b.obbTree, flag);
  }
}

TEST(ObbRobustness, RandomTreesWriteSoundContactsWithinCapacity) {
  Random r(2112);
  auto world = std::make_unique<PhysicsWorld>();
  RigidBody a, b;
  world->addBody(&a);
  world->addBody(&b);
  world->addPlane(0, 1, 0, 0.004f, 0.5f, 0.7f);
  for (int trial = 0; trial < 1500; trial++) {
    randomBody(a, r);
    randomBody(b, r);
    world->contactMargin = r.below(2) ? 0.001f : 0.015f;
    for (int order = 0; order < 2; order++)
      for (int flag = 0; flag < 2; flag++) {
        // An empty buffer, or one with a few entries left.
        const int start = r.below(4) == 0 ? MAX_CONTACTS - r.below(40) : 0;
        world->contacts.count = start;
        world->overlapDepth = 0.0f;
        runAll(*world, order, 1 - order, flag, r);
        expectSound(*world, start);
        if (flag == 0) {
          ASSERT_EQ(world->contacts.count, start) << "test mode wrote contacts, trial " << trial;
        }
        if (testing::Test::HasFatalFailure())
          return;
      }
    world->separatePair(0, 1);
    world->movesTooFast(0, 0.001f, Vector3(1, 2, 3), Vector3(30, 20, 10));
    ASSERT_TRUE(std::isfinite(a.position.lengthSquared()) && std::isfinite(b.position.lengthSquared()))
        << "trial " << trial;
  }
}

}  // namespace
