// Narrow-phase dispatch: the contact routine of an ordered pair of shapes,
// looked up in a table indexed by the two shape kinds.
#include <cmath>

#include "physics/physics_world.h"
#include "physics/round_shapes.h"
#include "physics/shape_pair_table.h"

namespace {

bool spheresReach(const RigidBody &a, const RigidBody &b) {
  return (a.position - b.position).length() < boundingRadius(a) + boundingRadius(b);
}

int sphereTreeRoot(const RigidBody &b) { return b.sphereTree ? b.sphereTree->count - 1 : -1; }

// The routine of one ordered pair: the world, the body, its partner and
// the write flag, as PhysicsWorld::collideBodies takes them.
using PairRoutine = int (*)(PhysicsWorld &, int, int, int);

// An entry with sphereGate first tests that the two bodies' bounding
// spheres meet: every pair with a tree, and a box with a cylinder.
struct CollideEntry {
  PairRoutine collide = nullptr;
  bool sphereGate = false;
};

int boxBox(PhysicsWorld &w, int i, int j, int f) { return w.collideBoxBox(i, j, f); }
int sphereSphere(PhysicsWorld &w, int i, int j, int f) { return w.collideSphereSphere(i, j, f); }
int sphereBox(PhysicsWorld &w, int i, int j, int f) { return w.collideSphereBox(i, j, f); }
int boxSphere(PhysicsWorld &w, int i, int j, int f) { return w.collideBoxSphere(i, j, f); }
int cylinderCylinder(PhysicsWorld &w, int i, int j, int f) { return w.collideCylinderCylinder(i, j, f); }
int cylinderSphereTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideCylinderSphereTree(i, j, sphereTreeRoot(*w.bodies[j]), f);
}
int sphereTreeCylinder(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereTreeCylinder(i, j, sphereTreeRoot(*w.bodies[i]), f);
}
int cylinderSphere(PhysicsWorld &w, int i, int j, int f) {
  const RigidBody &b = *w.bodies[j];
  return w.collideCylinderSphere(i, j, b.position, b.radius, f);
}
int sphereCylinder(PhysicsWorld &w, int i, int j, int f) {
  const RigidBody &a = *w.bodies[i];
  return w.collideSphereCylinder(i, j, a.position, a.radius, f);
}
int cylinderBox(PhysicsWorld &w, int i, int j, int f) { return w.collideCylinderBox(i, j, f); }
int boxCylinder(PhysicsWorld &w, int i, int j, int f) { return w.collideBoxCylinder(i, j, f); }
int obbTrees(PhysicsWorld &w, int i, int j, int f) {
  return w.collideObbTrees(i, j, w.bodies[i]->obbTree, w.bodies[j]->obbTree, f, 0);
}
int obbTreeCylinder(PhysicsWorld &w, int i, int j, int f) {
  return w.collideObbTreeCylinder(i, j, w.bodies[i]->obbTree, f);
}
int cylinderObbTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideCylinderObbTree(i, j, w.bodies[j]->obbTree, f);
}
int sphereTreeSphere(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereTreeSphere(i, j, sphereTreeRoot(*w.bodies[i]), f);
}
int sphereSphereTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereSphereTree(i, j, sphereTreeRoot(*w.bodies[j]), f);
}
int sphereTrees(PhysicsWorld &w, int i, int j, int f) {
  const RigidBody &a = *w.bodies[i];
  const RigidBody &b = *w.bodies[j];
  // The root boxes are a cheap first gate; a body built without a box
  // tree is gated by its root sphere alone, in the walk.
  if (a.obbTree && b.obbTree && w.collideObbNodes(i, j, a.obbTree, b.obbTree, 0) != 1)
    return 0;
  return w.collideSphereTrees(i, j, sphereTreeRoot(a), sphereTreeRoot(b), f, 0);
}
int boxSphereTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideBoxSphereTree(i, j, sphereTreeRoot(*w.bodies[j]), f);
}
int sphereTreeBox(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereTreeBox(i, j, sphereTreeRoot(*w.bodies[i]), f);
}
int sphereTreeObbTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereTreeObbTree(i, j, sphereTreeRoot(*w.bodies[i]), w.bodies[j]->obbTree, f);
}
int obbTreeSphereTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideObbTreeSphereTree(i, j, w.bodies[i]->obbTree, sphereTreeRoot(*w.bodies[j]), f);
}
int obbTreeSphere(PhysicsWorld &w, int i, int j, int f) {
  return w.collideObbTreeSphere(i, j, w.bodies[i]->obbTree, f);
}
int sphereObbTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideSphereObbTree(i, j, w.bodies[j]->obbTree, f);
}
int obbTreeBox(PhysicsWorld &w, int i, int j, int f) {
  return w.collideObbTreeBox(i, j, w.bodies[i]->obbTree, f);
}
int boxObbTree(PhysicsWorld &w, int i, int j, int f) {
  return w.collideBoxObbTree(i, j, w.bodies[j]->obbTree, f);
}

const bool GATED = true;

constexpr ShapePairRow<CollideEntry> COLLIDE_ROWS[] = {
    {SHAPE_BOX, SHAPE_BOX, {boxBox}},
    {SHAPE_SPHERE, SHAPE_SPHERE, {sphereSphere}},
    {SHAPE_SPHERE, SHAPE_BOX, {sphereBox}},
    {SHAPE_BOX, SHAPE_SPHERE, {boxSphere}},
    {SHAPE_CYLINDER, SHAPE_CYLINDER, {cylinderCylinder}},
    {SHAPE_CYLINDER, SHAPE_SPHERE_TREE, {cylinderSphereTree}},
    {SHAPE_SPHERE_TREE, SHAPE_CYLINDER, {sphereTreeCylinder}},
    {SHAPE_CYLINDER, SHAPE_SPHERE, {cylinderSphere}},
    {SHAPE_SPHERE, SHAPE_CYLINDER, {sphereCylinder}},
    // A die meets a cylinder as it meets a box of a tree; without these
    // entries it fell through.
    {SHAPE_CYLINDER, SHAPE_BOX, {cylinderBox, GATED}},
    {SHAPE_BOX, SHAPE_CYLINDER, {boxCylinder, GATED}},
    {SHAPE_MESH, SHAPE_MESH, {obbTrees, GATED}},
    {SHAPE_OBB_TREE, SHAPE_CYLINDER, {obbTreeCylinder, GATED}},
    {SHAPE_CYLINDER, SHAPE_OBB_TREE, {cylinderObbTree, GATED}},
    {SHAPE_SPHERE_TREE, SHAPE_SPHERE, {sphereTreeSphere, GATED}},
    {SHAPE_SPHERE, SHAPE_SPHERE_TREE, {sphereSphereTree, GATED}},
    {SHAPE_SPHERE_TREE, SHAPE_SPHERE_TREE, {sphereTrees, GATED}},
    // A box and a sphere tree meet like a box and the tree's spheres;
    // without these entries a die would fall through a sphere-tree body.
    {SHAPE_BOX, SHAPE_SPHERE_TREE, {boxSphereTree, GATED}},
    {SHAPE_SPHERE_TREE, SHAPE_BOX, {sphereTreeBox, GATED}},
    {SHAPE_SPHERE_TREE, SHAPE_OBB_TREE, {sphereTreeObbTree, GATED}},
    {SHAPE_OBB_TREE, SHAPE_SPHERE_TREE, {obbTreeSphereTree, GATED}},
    {SHAPE_OBB_TREE, SHAPE_SPHERE, {obbTreeSphere, GATED}},
    {SHAPE_SPHERE, SHAPE_OBB_TREE, {sphereObbTree, GATED}},
    {SHAPE_OBB_TREE, SHAPE_BOX, {obbTreeBox, GATED}},
    {SHAPE_BOX, SHAPE_OBB_TREE, {boxObbTree, GATED}},
    {SHAPE_OBB_TREE, SHAPE_OBB_TREE, {obbTrees, GATED}},
};

constexpr ShapePairTable<CollideEntry> COLLIDE_TABLE = makeShapePairTable(COLLIDE_ROWS);

}  // namespace

int PhysicsWorld::collideBodies(int body, int partner, int writeFlag) {
  const RigidBody &a = *bodies[body];
  const RigidBody &b = *bodies[partner];
  const CollideEntry e = COLLIDE_TABLE.at(a.shapeType, b.shapeType);
  if (!e.collide || (e.sphereGate && !spheresReach(a, b)))
    return 0;
  return e.collide(*this, body, partner, writeFlag);
}
