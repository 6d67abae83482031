// Five bodies, one of each shape (a box die, a ball, a lying cylinder, a
// die as a tree of boxes and as a tree of spheres), dropped onto a static
// mesh of 4096 small triangles that overlap many times over, in the game's
// world settings. Shared by the tests and the benchmarks.
#ifndef QUORVEL_TESTS_PHYSICS_OVERLAP_HEAP_H
#define QUORVEL_TESTS_PHYSICS_OVERLAP_HEAP_H

#include <random>

#include "math/mesh_geometry.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_die.h"

const int HEAP_TRIANGLES = 4096;
const int HEAP_BODIES = 5;
const float HEAP_SIDE = 0.06f;
const float HEAP_TRIANGLE_SIZE = 0.006f;

struct OverlapHeap {
  PhysicsWorld world;
  MeshGeometry heap;
  RigidBody body[HEAP_BODIES];
  SphereTree spheres;

  OverlapHeap() {
    std::mt19937 rng(4096);
    buildOverlappingTriangles(heap, HEAP_TRIANGLES, HEAP_SIDE, HEAP_TRIANGLE_SIZE, 0.0f, rng);
    world.addStaticItem(&heap, Matrix4(), 0.5f, 0.7f);
    makeDie(body[0]);
    body[1].shapeType = SHAPE_SPHERE;
    body[1].radius = DIE_HALF;
    body[2].shapeType = SHAPE_CYLINDER;
    body[2].radius = DIE_HALF;
    body[2].cylinderLength = 4 * DIE_HALF;
    body[2].cylinderAxis = Vector3(1, 0, 0);
    body[3].shapeType = SHAPE_OBB_TREE;
    body[3].obbTree = new ObbTreeNode;
    for (float &h : body[3].obbTree->halfExtent)
      h = DIE_HALF;
    makeSphereTreeDie(body[4], spheres);
    for (int k = 0; k < HEAP_BODIES; k++) {
      RigidBody &b = body[k];
      b.setMass(1.0f);
      b.orientation.setIdentity();
      b.position.set(0.012f * (k % 3 - 1), 0.012f + 0.008f * k, 0.012f * (k / 3) - 0.006f);
      b.computeMassProperties();
      world.addBody(&b);
    }
    world.setGravity(-9.8f);
    world.setSubsteps(10);
    world.selectStepMode1();
    world.setSeparation(1);
    world.setRestCountdown(1);
    world.setTimeStep(16.0f * 0.0002f);
    world.resetBodies();
  }
};

#endif
