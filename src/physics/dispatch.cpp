// Narrow-phase dispatch: the contact routine of an ordered pair of shapes.
#include <cmath>

#include "physics/physics_world.h"
#include "physics/round_shapes.h"

namespace {

bool spheresReach(const RigidBody &a, const RigidBody &b) {
  return (a.position - b.position).length() < boundingRadius(a) + boundingRadius(b);
}

int sphereTreeRoot(const RigidBody &b) { return b.sphereTree ? b.sphereTree->count - 1 : -1; }

} // namespace

int PhysicsWorld::collideBodies(int body, int partner, int writeFlag) {
  RigidBody &a = *bodies[body];
  RigidBody &b = *bodies[partner];
  const int sa = a.shapeType, sb = b.shapeType;

  if (sa == SHAPE_BOX && sb == SHAPE_BOX)
    return collideBoxBox(body, partner, writeFlag);
  if (sa == SHAPE_SPHERE && sb == SHAPE_SPHERE)
    return collideSphereSphere(body, partner, writeFlag);
  if (sa == SHAPE_SPHERE && sb == SHAPE_BOX)
    return collideSphereBox(body, partner, writeFlag);
  if (sa == SHAPE_BOX && sb == SHAPE_SPHERE)
    return collideBoxSphere(body, partner, writeFlag);
  if (sa == SHAPE_CYLINDER && sb == SHAPE_CYLINDER)
    return collideCylinderCylinder(body, partner, writeFlag);
  if (sa == SHAPE_CYLINDER && sb == SHAPE_SPHERE_TREE)
    return collideCylinderSphereTree(body, partner, sphereTreeRoot(b), writeFlag);
  if (sa == SHAPE_SPHERE_TREE && sb == SHAPE_CYLINDER)
    return collideSphereTreeCylinder(body, partner, sphereTreeRoot(a), writeFlag);
  if (sa == SHAPE_CYLINDER && sb == SHAPE_SPHERE)
    return collideCylinderSphere(body, partner, b.position, b.radius, writeFlag);
  if (sa == SHAPE_SPHERE && sb == SHAPE_CYLINDER)
    return collideSphereCylinder(body, partner, a.position, a.radius, writeFlag);
  // A die meets a cylinder as it meets a box of a tree; without these
  // entries it fell through.
  if (sa == SHAPE_CYLINDER && sb == SHAPE_BOX)
    return spheresReach(a, b) ? collideCylinderBox(body, partner, writeFlag) : 0;
  if (sa == SHAPE_BOX && sb == SHAPE_CYLINDER)
    return spheresReach(a, b) ? collideBoxCylinder(body, partner, writeFlag) : 0;

  // The remaining entries test the bounding spheres first.
  const bool tree = sa == SHAPE_OBB_TREE || sa == SHAPE_SPHERE_TREE || sa == SHAPE_MESH ||
                    sb == SHAPE_OBB_TREE || sb == SHAPE_SPHERE_TREE || sb == SHAPE_MESH;
  if (!tree || !spheresReach(a, b))
    return 0;
  if (sa == SHAPE_MESH && sb == SHAPE_MESH)
    return collideObbTrees(body, partner, a.obbTree, b.obbTree, writeFlag, 0);
  if (sa == SHAPE_OBB_TREE && sb == SHAPE_CYLINDER)
    return collideObbTreeCylinder(body, partner, a.obbTree, writeFlag);
  if (sa == SHAPE_CYLINDER && sb == SHAPE_OBB_TREE)
    return collideCylinderObbTree(body, partner, b.obbTree, writeFlag);
  if (sa == SHAPE_SPHERE_TREE && sb == SHAPE_SPHERE)
    return collideSphereTreeSphere(body, partner, sphereTreeRoot(a), writeFlag);
  if (sa == SHAPE_SPHERE && sb == SHAPE_SPHERE_TREE)
    return collideSphereSphereTree(body, partner, sphereTreeRoot(b), writeFlag);
  if (sa == SHAPE_SPHERE_TREE && sb == SHAPE_SPHERE_TREE) {
    // The root boxes are a cheap first gate; a body built without a box
    // tree is gated by its root sphere alone, in the walk.
    if (a.obbTree && b.obbTree && collideObbNodes(body, partner, a.obbTree, b.obbTree, 0) != 1)
      return 0;
    return collideSphereTrees(body, partner, sphereTreeRoot(a), sphereTreeRoot(b), writeFlag, 0);
  }
  // A box and a sphere tree meet like a box and the tree's spheres; without
  // these entries a die would fall through a sphere-tree body.
  if (sa == SHAPE_BOX && sb == SHAPE_SPHERE_TREE)
    return collideBoxSphereTree(body, partner, sphereTreeRoot(b), writeFlag);
  if (sa == SHAPE_SPHERE_TREE && sb == SHAPE_BOX)
    return collideSphereTreeBox(body, partner, sphereTreeRoot(a), writeFlag);
  if (sa == SHAPE_SPHERE_TREE && sb == SHAPE_OBB_TREE)
    return collideSphereTreeObbTree(body, partner, sphereTreeRoot(a), b.obbTree, writeFlag);
  if (sa == SHAPE_OBB_TREE && sb == SHAPE_SPHERE_TREE)
    return collideObbTreeSphereTree(body, partner, a.obbTree, sphereTreeRoot(b), writeFlag);
  if (sa == SHAPE_OBB_TREE && sb == SHAPE_SPHERE)
    return collideObbTreeSphere(body, partner, a.obbTree, writeFlag);
  if (sa == SHAPE_SPHERE && sb == SHAPE_OBB_TREE)
    return collideSphereObbTree(body, partner, b.obbTree, writeFlag);
  if (sa == SHAPE_OBB_TREE && sb == SHAPE_BOX)
    return collideObbTreeBox(body, partner, a.obbTree, writeFlag);
  if (sa == SHAPE_BOX && sb == SHAPE_OBB_TREE)
    return collideBoxObbTree(body, partner, b.obbTree, writeFlag);
  if (sa == SHAPE_OBB_TREE && sb == SHAPE_OBB_TREE)
    return collideObbTrees(body, partner, a.obbTree, b.obbTree, writeFlag, 0);
  return 0;
}
