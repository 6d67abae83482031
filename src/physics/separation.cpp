// Pair separation, run after each substep on touching pairs, and the
// fast-motion test that doubles the substeps of a step.
#include <cmath>

#include "physics/box_frame.h"
#include "physics/obb_shapes.h"
#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_walks.h"

namespace {

float sumOfProjections(Vector3 u, const Vector3 *halfAxes, int count) {
  float s = 0.0f;
  for (int k = 0; k < count; k++)
    s += absFloat(u.dot(halfAxes[k]));
  return s;
}

Vector3 projectedDirection(Vector3 dn, Vector3 onto) {
  Vector3 v = onto * dn.dot(onto);
  v.normalize();
  return v;
}

// The leaf-level boxes under node, single-child boxes only descended.
int anyObbNodeTooFast(PhysicsWorld &w, int body, ObbTreeNode *node, float dt, Vector3 velocity,
                      Vector3 spin, int depth, TreeWalkBudget &budget) {
  if (!node || depth > MAX_OBB_WALK_DEPTH || !budget.take())
    return 0;
  auto below = [&](ObbTreeNode *child) {
    return anyObbNodeTooFast(w, body, child, dt, velocity, spin, depth + 1, budget);
  };
  switch (node->kind) {
  case OBB_NODE_LEAF:
    return w.obbNodeMovesTooFast(body, node, dt, velocity, spin);
  case OBB_NODE_LEAF_CHAIN:
    return w.obbNodeMovesTooFast(body, node, dt, velocity, spin) | below(node->firstChild);
  case OBB_NODE_SINGLE:
    return below(node->firstChild);
  default:
    return below(node->firstChild) | below(node->secondChild);
  }
}

} // namespace

// Moves j by -s * a and i by +s * b. A fixed body never moves, nor does
// one frozen in this substep: when one of the two stays the other takes
// both shares, so the pair still separates at the same rate; two that stay
// stay as they are.
void PhysicsWorld::pushPair(int i, int j, float s, Vector3 a, Vector3 b) {
  RigidBody &bi = *bodies[i];
  RigidBody &bj = *bodies[j];
  if (immovable(i) && immovable(j))
    return;
  if (immovable(i)) {
    bj.position -= a * (2.0f * s);
    separationPush[j] += 2.0f * s * a.length();
    return;
  }
  if (immovable(j)) {
    bi.position += b * (2.0f * s);
    separationPush[i] += 2.0f * s * b.length();
    return;
  }
  bj.position -= a * s;
  bi.position += b * s;
  separationPush[j] += s * a.length();
  separationPush[i] += s * b.length();
}

void PhysicsWorld::separatePair(int i, int j) {
  RigidBody &bi = *bodies[i];
  RigidBody &bj = *bodies[j];
  const int si = bi.shapeType, sj = bj.shapeType;
  overlapDepth = 0.0f;
  const Vector3 d = bi.position - bj.position;
  Vector3 dn = d;
  dn.normalize();
  // The boxes of the trees meet with their own faces (only gates are
  // widened by the margin), so their overlap is a true one: kept a hundredth
  // of the two bodies' radii deep, a tree rested sunk almost two hundredths
  // of its size into a box.
  const float limit = 0.0f;
  const float dist = d.length();
  const float reach = bi.radius + bj.radius;

  if (si == SHAPE_SPHERE_TREE && sj == SHAPE_SPHERE_TREE) {
    // The pair's own leaf spheres, walked now, measure the overlap. Unlike
    // the boxes of the box trees they are not widened by the margin, so
    // their overlap is a true one and is pushed off whole, as two boxes'.
    // They are pushed apart along the normal of that overlap, which for a
    // die resting on another is straight up, however far off its centre.
    Vector3 along = dn;
    const float m = sphereTreesOverlap(placedSphereTree(bi), placedSphereTree(bj),
                                       sphereTreeLeafLevel, contacts, &along);
    if (m > 0.0f) {
      overlapDepth = m;
      pushPair(i, j, m / 16.0f, along, along);
    }
    return;
  }
  if (si == SHAPE_SPHERE && sj == SHAPE_SPHERE) {
    if (dist < 0.99f * reach)
      pushPair(i, j, (reach - dist) / 64.0f, dn, dn);
    return;
  }
  if (si == SHAPE_CYLINDER && sj == SHAPE_CYLINDER) {
    if (collideCylinderCylinder(i, j, 0) != 0 && dist < reach)
      pushPair(i, j, (reach - dist) / 16.0f, dn, dn);
    return;
  }
  // A cylinder meets a tree of boxes through its own tree; one without a
  // tree has none to walk and is not pushed.
  const bool cylinderAndTree = (si == SHAPE_CYLINDER && sj == SHAPE_OBB_TREE) ||
                               (si == SHAPE_OBB_TREE && sj == SHAPE_CYLINDER);
  if (cylinderAndTree && !(bi.obbTree && bj.obbTree)) {
    separateByContacts(i, j);
    return;
  }
  if (si == SHAPE_BOX && sj == SHAPE_BOX) {
    const BoxFrame a(bi), b(bj);
    const Vector3 half[6] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2),
                             b.halfAxis(0), b.halfAxis(1), b.halfAxis(2)};
    // Along the face direction of the smallest overlap, the pair's contact
    // normal: pushed along the line between their centres, a die resting
    // off the middle of another was pushed sideways off it too.
    float m = dist;
    Vector3 along = dn;
    for (int k = 0; k < 6; k++) {
      Vector3 u = half[k];
      u.normalize();
      const float ov = sumOfProjections(u, half, 6) - absFloat(u.dot(d));
      if (ov < 0.0f)
        return;
      if (ov < m) {
        m = ov;
        along = u.dot(d) < 0.0f ? -u : u;
      }
    }
    pushPair(i, j, m / 16.0f, along, along);
    return;
  }
  // A box and a cylinder are pushed apart along their contacts' normal: a
  // box on a cylinder off the surface it lies on (it sank into a cylinder
  // standing on the table), a cylinder on a box along the box's face
  // normal (pushed from the box's centre, a lying one rolled off).
  if ((si == SHAPE_BOX && sj == SHAPE_CYLINDER) || (si == SHAPE_CYLINDER && sj == SHAPE_BOX)) {
    Vector3 n;
    const float m = si == SHAPE_BOX ? boxCylinderOverlap(i, j, n) : boxCylinderOverlap(j, i, n);
    if (m > 0.0f)
      pushPair(i, j, m / 16.0f, si == SHAPE_BOX ? n : -n, si == SHAPE_BOX ? n : -n);
    return;
  }
  if ((si == SHAPE_BOX && sj == SHAPE_SPHERE) || (si == SHAPE_SPHERE && sj == SHAPE_BOX)) {
    const RigidBody &box = si == SHAPE_BOX ? bi : bj;
    const float sphereRadius = si == SHAPE_BOX ? bj.radius : bi.radius;
    const BoxFrame a(box);
    const Vector3 half[3] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2)};
    float m = dist;
    for (int k = 0; k < 3; k++) {
      const float ov = sumOfProjections(a.axis[k], half, 3) + sphereRadius -
                       absFloat(a.axis[k].dot(d));
      if (ov < 0.0f)
        return;
      if (ov < m)
        m = ov;
    }
    pushPair(i, j, m / 32.0f, dn, dn);
    return;
  }

  overlapDepth = 0.0f;
  overlapNormal = overlapDirectionA = overlapDirectionB = Vector3();
  if (si == SHAPE_OBB_TREE && sj == SHAPE_SPHERE) {
    if (collideObbTreeSphere(i, j, bi.obbTree, 0) == 1 && overlapDepth > limit) {
      overlapDepth -= limit;
      overlapNormal = projectedDirection(dn, overlapNormal);
      pushPair(i, j, overlapDepth / 64.0f, dn, overlapNormal);
    }
    return;
  }
  if (si == SHAPE_SPHERE && sj == SHAPE_OBB_TREE) {
    if (collideSphereObbTree(i, j, bj.obbTree, 0) == 1 && overlapDepth > limit) {
      overlapDepth -= limit;
      overlapNormal = projectedDirection(dn, overlapNormal);
      pushPair(i, j, overlapDepth / 64.0f, overlapNormal, dn);
    }
    return;
  }
  if ((si == SHAPE_OBB_TREE && sj == SHAPE_BOX) || (si == SHAPE_BOX && sj == SHAPE_OBB_TREE)) {
    const int r = si == SHAPE_OBB_TREE ? collideObbTreeBox(i, j, bi.obbTree, 0)
                                       : collideBoxObbTree(i, j, bj.obbTree, 0);
    if (r == 1 && overlapDepth > limit) {
      overlapDepth -= limit;
      pushPair(i, j, overlapDepth / 16.0f, dn, dn);
    }
    return;
  }
  if ((si == SHAPE_OBB_TREE && sj == SHAPE_OBB_TREE) || (si == SHAPE_MESH && sj == SHAPE_MESH) ||
      cylinderAndTree) {
    if (collideObbTrees(i, j, bi.obbTree, bj.obbTree, 0, 0) == 1 && overlapDepth > limit) {
      overlapDepth -= limit;
      overlapDirectionA = projectedDirection(dn, overlapDirectionA);
      overlapDirectionB = projectedDirection(dn, overlapDirectionB);
      pushPair(i, j, overlapDepth / 16.0f, overlapDirectionA, overlapDirectionB);
    }
    return;
  }
  separateByContacts(i, j);
}

int PhysicsWorld::movesTooFast(int body, float dt, Vector3 velocity, Vector3 spin) {
  const RigidBody &b = *bodies[body];
  switch (b.shapeType) {
  case SHAPE_SPHERE:
  case SHAPE_CYLINDER:
    return sphereMovesTooFast(Vector3(), b.radius, dt, velocity, spin);
  case SHAPE_SPHERE_TREE:
    if (!b.sphereTree || b.sphereTree->count <= 0)
      return 0;
    return sphereTreeMovesTooFast(body, b.sphereTree->count - 1, dt, velocity, spin);
  case SHAPE_OBB_TREE:
    return obbTreeMovesTooFast(body, b.obbTree, dt, velocity, spin);
  default:
    return 0;
  }
}

int PhysicsWorld::sphereMovesTooFast(Vector3 centre, float radius, float dt, Vector3 velocity,
                                     Vector3 spin) {
  return sphereMotionTooFast(centre, radius, dt, velocity, spin) ? 1 : 0;
}

// The boxes of the tree are tested as a walk tests them, each at most once.
int PhysicsWorld::obbTreeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity,
                                      Vector3 spin, int depth) {
  TreeWalkBudget budget = obbTreeBudget(node);
  return anyObbNodeTooFast(*this, body, node, dt, velocity, spin, depth, budget);
}

int PhysicsWorld::obbNodeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity,
                                      Vector3 spin) {
  if (!node)
    return 0;
  Matrix4 r;
  bodies[body]->rotationMatrix(r);
  const Vector3 c = node->centre * r;
  const Vector3 w = velocity + spin;
  const float *h = node->halfExtent;
  return w.cross(c).length() * dt > std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) ? 1 : 0;
}
