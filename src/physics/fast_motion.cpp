// The fast-motion test that doubles the substeps of a step: whether a
// body's spin carries a part of its shape further in a substep than that
// part's own size.
#include <cmath>

#include "physics/obb_shapes.h"
#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_walks.h"

namespace {

// The leaf-level boxes under node, single-child boxes only descended.
int anyObbNodeTooFast(PhysicsWorld &w, int body, ObbTreeNode *node, float dt, Vector3 velocity, Vector3 spin,
                      int depth, TreeWalkBudget &budget) {
  if (!node || depth > MAX_OBB_WALK_DEPTH || !budget.take())
    return 0;
  auto below = [&](ObbTreeNode *child) {
    return anyObbNodeTooFast(w, body, child, dt, velocity, spin, depth + 1, budget);
  };
  switch (node->kind) {
  case OBB_NODE_LEAF: return w.obbNodeMovesTooFast(body, node, dt, velocity, spin);
  case OBB_NODE_LEAF_CHAIN:
    return w.obbNodeMovesTooFast(body, node, dt, velocity, spin) | below(node->firstChild);
  case OBB_NODE_SINGLE: return below(node->firstChild);
  default: return below(node->firstChild) | below(node->secondChild);
  }
}

}  // namespace

int PhysicsWorld::movesTooFast(int body, float dt, Vector3 velocity, Vector3 spin) {
  const RigidBody &b = *bodies[body];
  switch (b.shapeType) {
  case SHAPE_SPHERE:
  case SHAPE_CYLINDER: return sphereMovesTooFast(Vector3(), b.radius, dt, velocity, spin);
  case SHAPE_SPHERE_TREE:
    if (!b.sphereTree || b.sphereTree->count <= 0)
      return 0;
    return sphereTreeMovesTooFast(body, b.sphereTree->count - 1, dt, velocity, spin);
  case SHAPE_OBB_TREE: return obbTreeMovesTooFast(body, b.obbTree, dt, velocity, spin);
  default: return 0;
  }
}

int PhysicsWorld::sphereMovesTooFast(Vector3 centre, float radius, float dt, Vector3 velocity, Vector3 spin) {
  return sphereMotionTooFast(centre, radius, dt, velocity, spin) ? 1 : 0;
}

// The boxes of the tree are tested as a walk tests them, each at most once.
int PhysicsWorld::obbTreeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity, Vector3 spin,
                                      int depth) {
  TreeWalkBudget budget = obbTreeBudget(node);
  return anyObbNodeTooFast(*this, body, node, dt, velocity, spin, depth, budget);
}

int PhysicsWorld::obbNodeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity, Vector3 spin) {
  if (!node)
    return 0;
  Matrix4 r;
  bodies[body]->rotationMatrix(r);
  const Vector3 c = node->centre * r;
  const Vector3 w = velocity + spin;
  const float *h = node->halfExtent;
  return w.cross(c).length() * dt > std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) ? 1 : 0;
}
