// A die described by a tree of spheres, for the sphere-tree tests: 27
// spheres of a third of the half extent on a 3 x 3 x 3 grid, whose outer
// surfaces reach the die's faces, grouped in rows of three, the rows in
// layers of three, the layers under one root (the root last). The leaves
// are of level 1, so they are contact spheres for every walk; the rows,
// layers and root are gates. The die's own box is the root of its box
// tree, which gives the body its inertia.
#ifndef QUORVEL_TESTS_PHYSICS_SPHERE_TREE_DIE_H
#define QUORVEL_TESTS_PHYSICS_SPHERE_TREE_DIE_H

#include <cmath>

#include "math/rigid_body.h"
#include "physics/body_pose.h"
#include "physics/dice_scene.h"

const int DIE_TREE_NODES = 40;
const int DIE_TREE_ROOT = DIE_TREE_NODES - 1;
const int DIE_TREE_LEAF_LEVEL = 1;

// The grid offset of index i (0, 1, 2): -1, 0 or 1 times two thirds of h.
inline float dieGridOffset(int i, float half) { return static_cast<float>(i - 1) * half * 2.0f / 3.0f; }

// The smallest sphere about centre that holds every leaf of the grid in
// the given ranges of x, y and z indices.
inline float dieGroupRadius(Vector3 centre, int x0, int x1, int y0, int y1, int z0, int z1, float half) {
  float r = 0.0f;
  for (int z = z0; z <= z1; z++)
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) {
        const Vector3 leaf(dieGridOffset(x, half), dieGridOffset(y, half), dieGridOffset(z, half));
        r = std::fmax(r, (leaf - centre).length() + half / 3.0f);
      }
  return r;
}

inline void setGroup(SphereTreeNode &n, Vector3 centre, float radius, int level, int c0, int c1, int c2) {
  n.centre = centre;
  n.radius = radius;
  n.level = static_cast<int8_t>(level);
  n.child[0] = static_cast<int16_t>(c0);
  n.child[1] = static_cast<int16_t>(c1);
  n.child[2] = static_cast<int16_t>(c2);
}

// Leaves 0..26 (x fastest), rows 27..35, layers 36..38, root 39.
inline void buildDieSphereTree(SphereTree &tree, float half) {
  tree.clear();
  tree.nodes = new SphereTreeNode[DIE_TREE_NODES];
  tree.count = DIE_TREE_NODES;
  for (int z = 0; z < 3; z++)
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 3; x++) {
        SphereTreeNode &leaf = tree.nodes[z * 9 + y * 3 + x];
        setGroup(leaf, Vector3(dieGridOffset(x, half), dieGridOffset(y, half), dieGridOffset(z, half)),
                 half / 3.0f, DIE_TREE_LEAF_LEVEL, -1, -1, -1);
      }
  for (int z = 0; z < 3; z++)
    for (int y = 0; y < 3; y++) {
      const Vector3 c(0, dieGridOffset(y, half), dieGridOffset(z, half));
      const int first = z * 9 + y * 3;
      setGroup(tree.nodes[27 + z * 3 + y], c, dieGroupRadius(c, 0, 2, y, y, z, z, half), 3, first, first + 1,
               first + 2);
    }
  for (int z = 0; z < 3; z++) {
    const Vector3 c(0, 0, dieGridOffset(z, half));
    const int first = 27 + z * 3;
    setGroup(tree.nodes[36 + z], c, dieGroupRadius(c, 0, 2, 0, 2, z, z, half), 4, first, first + 1,
             first + 2);
  }
  setGroup(tree.nodes[DIE_TREE_ROOT], Vector3(), dieGroupRadius(Vector3(), 0, 2, 0, 2, 0, 2, half), 5, 36, 37,
           38);
}

// A sphere-tree die on the given record (which must outlive the body's use
// of it), with or without the box of its box tree.
inline void makeSphereTreeDie(RigidBody &b, SphereTree &tree, bool withBox = true) {
  b.clear();
  buildDieSphereTree(tree, DIE_HALF);
  b.shapeType = SHAPE_SPHERE_TREE;
  b.sphereTree = &tree;
  if (withBox) {
    ObbTreeNode *box = new ObbTreeNode;
    box->kind = OBB_NODE_LEAF;
    box->halfExtent[0] = box->halfExtent[1] = box->halfExtent[2] = DIE_HALF;
    b.obbTree = box;
  }
  b.radius = tree.nodes[DIE_TREE_ROOT].radius;
  b.setMass(1.0f);
  b.setRestitution(1.0f);
  b.orientation.setIdentity();
  b.computeMassProperties();
  cachePose(b);
}

#endif
