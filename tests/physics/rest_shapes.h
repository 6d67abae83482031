// The shapes of the physics world at the dice's scale, each made as a body
// of mass 1 in its resting pose, and the world of the game's settings, for
// the tests of bodies coming to rest on a floor and on each other: a box
// (the die), a sphere, a cylinder lying and one standing on its end, a die
// as a tree of two boxes and as a tree of spheres.
#ifndef QUORVEL_TESTS_PHYSICS_REST_SHAPES_H
#define QUORVEL_TESTS_PHYSICS_REST_SHAPES_H

#include <cmath>

#include "physics/dice_scene.h"
#include "physics/sphere_tree_die.h"

enum RestShape { REST_BOX, REST_SPHERE, REST_LYING, REST_STANDING, REST_BOX_TREE, REST_SPHERE_TREE };
const int REST_SHAPES = 6;
inline const char *restShapeName(int s) {
  static const char *names[REST_SHAPES] = {
      "box", "sphere", "lying cylinder", "standing cylinder", "box-tree die", "sphere-tree die"};
  return names[s];
}

// Cylinders of the die's radius, twice the die's height: one standing is a
// narrow column that tips as soon as anything turns it.
const float REST_CYLINDER_RADIUS = DIE_HALF;
const float REST_CYLINDER_LENGTH = 4 * DIE_HALF;

// The shape's full height in its resting pose.
inline float restShapeSize(int s) { return s == REST_STANDING ? REST_CYLINDER_LENGTH : 2 * DIE_HALF; }

// A die as a tree of boxes: its two halves under a gate of the whole die.
inline ObbTreeNode *halvesTree() {
  ObbTreeNode *root = new ObbTreeNode;
  root->kind = OBB_NODE_INNER;
  for (float &h : root->halfExtent)
    h = DIE_HALF;
  for (int k = 0; k < 2; k++) {
    ObbTreeNode *half = new ObbTreeNode;
    half->kind = OBB_NODE_LEAF;
    half->centre = Vector3(0, k ? DIE_HALF / 2 : -DIE_HALF / 2, 0);
    half->halfExtent[0] = half->halfExtent[2] = DIE_HALF;
    half->halfExtent[1] = DIE_HALF / 2;
    (k ? root->secondChild : root->firstChild) = half;
  }
  return root;
}

// The record of a sphere tree must outlive the body's use of it.
inline void makeRestShape(RigidBody &b, int s, SphereTree &spheres) {
  if (s == REST_SPHERE_TREE) {
    makeSphereTreeDie(b, spheres);
    return;
  }
  b.clear();
  switch (s) {
  case REST_BOX: makeDie(b); break;
  case REST_SPHERE:
    b.shapeType = SHAPE_SPHERE;
    b.radius = DIE_HALF;
    break;
  case REST_LYING:
  case REST_STANDING:
    b.shapeType = SHAPE_CYLINDER;
    b.radius = REST_CYLINDER_RADIUS;
    b.cylinderLength = REST_CYLINDER_LENGTH;
    b.cylinderAxis = Vector3(0, 1, 0);
    break;
  case REST_BOX_TREE:
    b.shapeType = SHAPE_OBB_TREE;
    b.obbTree = halvesTree();
    break;
  default: break;
  }
  b.setMass(1.0f);
  b.setRestitution(1.0f);
  b.orientation.setIdentity();
  if (s == REST_LYING)
    b.setEulerDegrees(0, 0, 90);
  b.computeMassProperties();
}

// The game's world settings: gravity -9.8, ten substeps, separation on, a
// rest countdown of a frame; solver mode as given.
inline void restWorld(PhysicsWorld &w, int mode) {
  w.setGravity(-9.8f);
  w.setSubsteps(10);
  w.setSeparation(1);
  w.setRestCountdown(1);
  if (mode == 0)
    w.selectStepMode0();
  else
    w.selectStepMode1();
}

// Kinetic and potential energy of a body, the potential measured from the
// height restY.
inline double restEnergy(const RigidBody &b, double restY) {
  Matrix4 r, rt;
  b.rotationMatrix(r);
  rt.setTranspose(r);
  const Vector3 iw = b.spin * (rt * b.inertia * r);
  return 0.5 * b.mass * b.velocity.lengthSquared() + 0.5 * b.spin.dot(iw) +
         b.mass * 9.8 * (b.position.y - restY);
}

#endif
