// Bodies whose shape is a tree of oriented boxes, for the tree tests: a die
// as one leaf box or as a three-level tree of its eight octants, and the
// other shapes it is paired with, placed by hand with their poses cached
// the way the step caches them at the start of a substep.
#ifndef QUORVEL_TESTS_PHYSICS_OBB_FIXTURE_H
#define QUORVEL_TESTS_PHYSICS_OBB_FIXTURE_H

#include <memory>
#include <vector>

#include "physics/body_pose.h"
#include "physics/contact_fixture.h"

// A box node of the given kind centred at c with half extents h along the
// body's axes.
inline ObbTreeNode *obbNode(int kind, Vector3 c, Vector3 h) {
  ObbTreeNode *n = new ObbTreeNode;
  n->kind = static_cast<uint8_t>(kind);
  n->centre = c;
  n->halfExtent[0] = h.x;
  n->halfExtent[1] = h.y;
  n->halfExtent[2] = h.z;
  return n;
}

// The box centred at c with half extents h, split in two along axis k at
// each level until `levels` is 0: inner nodes above, leaves below.
inline ObbTreeNode *splitTree(Vector3 c, Vector3 h, int levels, int k = 0) {
  if (levels == 0)
    return obbNode(OBB_NODE_LEAF, c, h);
  ObbTreeNode *n = obbNode(OBB_NODE_INNER, c, h);
  Vector3 half = h, offset;
  if (k == 0) {
    half.x *= 0.5f;
    offset.x = half.x;
  }
  if (k == 1) {
    half.y *= 0.5f;
    offset.y = half.y;
  }
  if (k == 2) {
    half.z *= 0.5f;
    offset.z = half.z;
  }
  n->firstChild = splitTree(c - offset, half, levels - 1, (k + 1) % 3);
  n->secondChild = splitTree(c + offset, half, levels - 1, (k + 1) % 3);
  return n;
}

enum TreeForm { ONE_LEAF, OCTANTS };

inline ObbTreeNode *dieTree(TreeForm form) {
  const Vector3 h(DIE_HALF, DIE_HALF, DIE_HALF);
  return form == ONE_LEAF ? obbNode(OBB_NODE_LEAF, Vector3(), h) : splitTree(Vector3(), h, 3);
}

inline void turn(RigidBody &b, Vector3 p, Vector3 euler) {
  b.setEulerDegrees(euler.x, euler.y, euler.z);
  b.orientation.normalize();
  b.position = p;
  b.computeMassProperties();
  cachePose(b);
}

inline void makeTreeDie(RigidBody &b, TreeForm form, Vector3 p, Vector3 euler = Vector3()) {
  b.clear();
  b.shapeType = SHAPE_OBB_TREE;
  b.obbTree = dieTree(form);
  b.setMass(1.0f);
  b.setRestitution(1.0f);
  turn(b, p, euler);
}

inline void makeBoxDie(RigidBody &b, Vector3 p, Vector3 euler = Vector3()) {
  makeDie(b);
  turn(b, p, euler);
}

const float BALL_RADIUS = 0.004f;
const float ROLLER_RADIUS = 0.005f;
const float ROLLER_LENGTH = 0.02f;

inline void makeBall(RigidBody &b, Vector3 p, float r = BALL_RADIUS) {
  b.clear();
  b.shapeType = SHAPE_SPHERE;
  b.radius = r;
  b.setMass(1.0f);
  b.orientation.setIdentity();
  turn(b, p, Vector3());
}

// A cylinder along body y, turned by the Euler angles.
inline void makeRoller(RigidBody &b, Vector3 p, Vector3 euler = Vector3()) {
  b.clear();
  b.shapeType = SHAPE_CYLINDER;
  b.radius = ROLLER_RADIUS;
  b.cylinderLength = ROLLER_LENGTH;
  b.cylinderAxis = Vector3(0, 1, 0);
  b.setMass(1.0f);
  turn(b, p, euler);
}

// Two bodies in a world of their own, with the margin of the later
// substeps.
struct TreePair {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  RigidBody body[2];

  void addBoth() {
    world->addBody(&body[0]);
    world->addBody(&body[1]);
    world->contactMargin = 0.001f;
  }
  // Runs one routine from an empty buffer and returns what it wrote.
  template <typename F> std::vector<Contact> run(F routine, int *result = nullptr) {
    world->contacts.count = 0;
    const int r = routine(*world);
    if (result)
      *result = r;
    std::vector<Contact> out;
    const ContactBuffer &c = world->contacts;
    for (int e = 0; e < c.count; e++)
      out.push_back({c.normal[e], c.point[e], c.partner[e], c.kind[e], c.depth[e]});
    return out;
  }
  std::vector<Contact> collide(int i, int j, int flag, int *result = nullptr) {
    return run([&](PhysicsWorld &w) { return w.collideBodies(i, j, flag); }, result);
  }
};

#endif
