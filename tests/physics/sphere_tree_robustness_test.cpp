// Random sphere trees, sound and malformed, in random poses against every
// shape, through the dispatch, the plane walk, the separation and the
// fast-motion test: no routine writes a non-finite value or a normal that
// is not unit length, none writes past the buffer's capacity, and every
// walk ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "physics/physics_world.h"
#include "physics/sound_contacts.h"
#include "physics/sphere_tree_die.h"

namespace {

// Nodes near the origin, some of zero radius; child links mostly sound,
// some out of range or pointing back up the tree; now and then an empty
// tree or a count without nodes.
void randomTree(SphereTree &t, std::mt19937 &rng) {
  t.clear();
  const int count = static_cast<int>(rng() % 24);
  if (rng() % 12 == 0) {
    t.count = count;  // no node array
    return;
  }
  std::uniform_real_distribution<float> pos(-0.008f, 0.008f), size(0.0f, 0.006f);
  t.nodes = new SphereTreeNode[count > 0 ? count : 1];
  t.count = count;
  for (int k = 0; k < count; k++) {
    SphereTreeNode &n = t.nodes[k];
    n.centre = Vector3(pos(rng), pos(rng), pos(rng));
    n.radius = rng() % 10 == 0 ? 0.0f : size(rng);
    n.level = static_cast<int8_t>(static_cast<int>(rng() % 8) - 1);
    for (int16_t &c : n.child) {
      const unsigned pick = rng() % 10;
      if (pick < 4 || k == 0)
        c = -1;
      else if (pick < 8)
        c = static_cast<int16_t>(rng() % static_cast<unsigned>(k));  // a node below
      else
        c = static_cast<int16_t>(static_cast<int>(rng() % static_cast<unsigned>(count + 6)) - 3);
    }
  }
}

void randomBody(RigidBody &b, SphereTree &tree, std::mt19937 &rng) {
  std::uniform_real_distribution<float> pos(-0.012f, 0.012f), size(0.0f, 0.008f), angle(-180.0f, 180.0f);
  b.clear();
  const unsigned kind = rng() % 6;
  if (kind < 3) {
    if (rng() % 3 == 0)
      makeSphereTreeDie(b, tree, rng() % 2 == 0);
    else {
      randomTree(tree, rng);
      b.shapeType = SHAPE_SPHERE_TREE;
      b.sphereTree = &tree;
      b.radius = size(rng) * 2.0f;
      if (rng() % 2 == 0) {
        b.obbTree = new ObbTreeNode;
        b.obbTree->halfExtent[0] = b.obbTree->halfExtent[1] = b.obbTree->halfExtent[2] = size(rng);
      }
    }
  } else if (kind == 3) {
    b.shapeType = SHAPE_SPHERE;
    b.radius = size(rng);
  } else if (kind == 4) {
    b.shapeType = SHAPE_CYLINDER;
    b.radius = size(rng);
    b.cylinderLength = size(rng) * 2.0f;
    b.cylinderAxis = Vector3(0, 1, 0);
  } else {
    makeDie(b);
  }
  b.setMass(1.0f);
  b.setEulerDegrees(angle(rng), angle(rng), angle(rng));
  b.orientation.normalize();
  b.position = Vector3(pos(rng), pos(rng), pos(rng));
  if (rng() % 16 == 0)
    b.position = Vector3();
  b.computeMassProperties();
  cachePose(b);
}

TEST(SphereTreeRobustness, RandomTreesWriteSoundContactsWithinCapacity) {
  std::mt19937 rng(2141);
  auto world = std::make_unique<PhysicsWorld>();
  SphereTree tree[2];
  RigidBody a, b;
  world->addBody(&a);
  world->addBody(&b);
  world->addPlane(0, 1, 0, 0.004f, 0.5f, 0.7f);
  for (int trial = 0; trial < 2000; trial++) {
    randomBody(a, tree[0], rng);
    randomBody(b, tree[1], rng);
    const int start = trial % 3 == 0 ? MAX_CONTACTS - static_cast<int>(rng() % 4) : 0;
    for (int flag = 0; flag <= 2; flag++) {
      for (int order = 0; order < 2; order++) {
        world->contacts.count = start;
        world->collideBodies(order, 1 - order, flag);
        expectSound(world->contacts, start);
        if (flag == 0) {
          ASSERT_EQ(world->contacts.count, start);
        }
        world->contacts.count = start;
        world->collidePlane(order, 0, flag);
        expectSound(world->contacts, start);
      }
    }
    world->contacts.count = start;
    world->separatePair(0, 1);
    ASSERT_EQ(world->contacts.count, start);
    ASSERT_TRUE(std::isfinite(a.position.lengthSquared()) && std::isfinite(b.position.lengthSquared()));
    for (int k = 0; k < 2; k++)
      world->movesTooFast(k, 0.001f, Vector3(1, 2, 3), Vector3(40, -30, 20));
  }
}

}  // namespace
