// Bodies falling onto a static mesh table in the game's world settings:
// the game's dice throws come to rest flat on it, and a ball and a
// cylinder lie still on it at their height.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_scale.h"
#include "math/mesh_geometry.h"
#include "physics/box_frame.h"
#include "physics/dice_scene.h"
#include "physics/mesh_floor.h"
#include "physics/overlap_heap.h"
#include "physics/sphere_tree_die.h"

namespace {

// The table as triangles in place of the plane: cells of 0.03, so a die
// often lies across the edges between triangles.
const int TABLE_CELLS = 8;
const float TABLE_SIDE = 0.24f;

float lowestCorner(const RigidBody &b) {
  Matrix4 w;
  b.worldMatrix(w);
  float lowest = 1.0f;
  for (int c = 0; c < 8; c++) {
    Vector3 p;
    for (int k = 0; k < 3; k++)
      p += b.boxAxis[k] * (BOX_POINT_SIGNS[c][k] * b.halfExtent[k]);
    lowest = std::fmin(lowest, (p * w).y);
  }
  return lowest;
}

struct MeshTableThrow {
  bool settled = false, asleep = false, finite = true, allFlat = true;
  float lowest = 1.0f;  // lowest corner seen after the release
};

MeshTableThrow throwOnMeshTable(uint32_t seed, MeshGeometry &table) {
  DiceScene s(seed);
  s.prepareThrow();
  s.world.clearPlanes();
  EXPECT_EQ(s.world.addStaticItem(&table, Matrix4(), TABLE_RESTITUTION, TABLE_FRICTION), 0);
  const int hand = 5 + s.random.next() % 40;
  for (int f = 0; f < hand; f++)
    s.frame(16.0f);
  s.release();
  MeshTableThrow r;
  auto watchedFrame = [&]() {
    s.frame(16.0f);
    r.asleep = true;
    for (const RigidBody &d : s.dice) {
      r.finite = r.finite && std::isfinite(d.position.lengthSquared());
      r.lowest = std::fmin(r.lowest, lowestCorner(d));
      r.asleep = r.asleep && d.resting != 0;
    }
  };
  for (int frames = 0; frames < 600 && !r.settled; frames++) {
    watchedFrame();
    r.settled = frames > 2 && !s.moving();
  }
  // The game reads the dice once they are slow; a die may still slide a
  // little then. Once every die is asleep, still means still: a few more
  // frames move no die.
  for (int frames = 0; frames < 600 && !r.asleep; frames++)
    watchedFrame();
  Vector3 before[DICE];
  for (int k = 0; k < DICE; k++)
    before[k] = s.dice[k].position;
  for (int f = 0; f < 30; f++)
    s.frame(16.0f);
  for (int k = 0; k < DICE; k++) {
    const RigidBody &d = s.dice[k];
    r.allFlat = r.allFlat && flatness(d) > 0.99f && upperFace(d) != 0;
    r.allFlat = r.allFlat && (d.position - before[k]).length() < 1e-4f;
    r.allFlat = r.allFlat && std::fabs(d.position.y - (TABLE_HEIGHT + DIE_HALF)) < 2e-4f;
  }
  return r;
}

TEST(StaticMeshMotion, DiceThrownOntoAMeshTableRestFlatOnIt) {
  MeshGeometry table;
  buildFloorGrid(table, TABLE_CELLS, TABLE_SIDE, TABLE_HEIGHT);
  const int throws = static_cast<int>(scaledCount(20, 6));
  int flat = 0;
  for (int t = 0; t < throws; t++) {
    const MeshTableThrow r = throwOnMeshTable(500 + t, table);
    const std::string what = "throw " + std::to_string(t);
    ASSERT_TRUE(r.finite) << what;
    ASSERT_TRUE(r.settled) << what;
    ASSERT_TRUE(r.asleep) << what;
    EXPECT_GT(r.lowest, TABLE_HEIGHT - 0.001f) << what;
    EXPECT_TRUE(r.allFlat) << what;
    flat += r.allFlat;
  }
  EXPECT_EQ(flat, throws);
}

// A die as a tree of boxes: its two halves under a gate of the whole die.
void makeTreeDie(RigidBody &b) {
  b.clear();
  b.shapeType = SHAPE_OBB_TREE;
  ObbTreeNode *root = new ObbTreeNode;
  root->kind = OBB_NODE_INNER;
  ObbTreeNode *half[2] = {new ObbTreeNode, new ObbTreeNode};
  for (int k = 0; k < 3; k++)
    root->halfExtent[k] = DIE_HALF;
  for (int h = 0; h < 2; h++) {
    half[h]->kind = OBB_NODE_LEAF;
    half[h]->centre = Vector3(0, h ? DIE_HALF / 2 : -DIE_HALF / 2, 0);
    half[h]->halfExtent[0] = half[h]->halfExtent[2] = DIE_HALF;
    half[h]->halfExtent[1] = DIE_HALF / 2;
  }
  root->firstChild = half[0];
  root->secondChild = half[1];
  b.obbTree = root;
  b.setMass(1.0f);
  b.setRestitution(1.0f);
}

void gameSettings(PhysicsWorld &w) {
  w.setGravity(-9.8f);
  w.setSubsteps(10);
  w.setSeparation(1);
  w.setRestCountdown(1);
  w.setTimeStep(16.0f * 0.0002f);
}

// A ball, a die (a box, a tree of boxes or of spheres) and a cylinder (lying,
// standing) dropped onto a fine mesh come to lie at their height above it,
// without sinking or drifting away, in either solver mode.
TEST(StaticMeshMotion, RoundBodiesComeToLieOnAMesh) {
  const float r = 0.005f, len = 0.02f;
  const struct {
    const char *name;
    int shape;
    Vector3 euler;
    float height;  // of the centre at rest
    int mode = 1;
  } cases[] = {{"ball", SHAPE_SPHERE, {}, r},
               {"die as a tree of boxes", SHAPE_OBB_TREE, {0, 30, 0}, DIE_HALF},
               {"die as a tree of spheres", SHAPE_SPHERE_TREE, {0, 30, 0}, DIE_HALF},
               {"cylinder on its side", SHAPE_CYLINDER, {0, 30, 90}, r},
               {"cylinder on its end", SHAPE_CYLINDER, {}, len * 0.5f},
               {"die in solver mode 0", SHAPE_BOX, {0, 30, 0}, DIE_HALF, 0},
               {"ball in solver mode 0", SHAPE_SPHERE, {}, r, 0}};
  MeshGeometry floor;
  buildFloorGrid(floor, 16, 0.24f, 0.0f);
  for (const auto &c : cases) {
    PhysicsWorld w;
    ASSERT_EQ(w.addStaticItem(&floor, Matrix4(), 0.3f, 0.7f), 0);
    RigidBody b;
    SphereTree spheres;
    if (c.shape == SHAPE_OBB_TREE) {
      makeTreeDie(b);
    } else if (c.shape == SHAPE_SPHERE_TREE) {
      makeSphereTreeDie(b, spheres);
    } else if (c.shape == SHAPE_BOX) {
      makeDie(b);
    } else {
      b.shapeType = c.shape;
      b.radius = r;
      b.cylinderLength = len;
      b.cylinderAxis = Vector3(0, 1, 0);
      b.setMass(1.0f);
    }
    b.setEulerDegrees(c.euler.x, c.euler.y, c.euler.z);
    b.position.set(0.011f, c.height + 0.01f, 0.023f);
    w.addBody(&b);
    gameSettings(w);
    if (c.mode == 0)
      w.selectStepMode0();
    w.resetBodies();
    for (int f = 0; f < 400; f++)
      w.step();
    EXPECT_NEAR(b.position.y, c.height, 3e-4f) << c.name;
    EXPECT_LT((Vector3(b.position.x, 0, b.position.z) - Vector3(0.011f, 0, 0.023f)).length(), 0.01f)
        << c.name;
    EXPECT_LT(b.velocity.length(), 0.02f) << c.name;
    b.sphereTree = nullptr;
    spheres.clear();
  }
}

}  // namespace

namespace {

// Five bodies of every shape dropped onto a carpet of 4096 small triangles
// heaped over one another fall onto it and lie on it, finite, none sunk
// into it while over it (one may roll off its edge). (Sixty frames of this
// took over a minute under the sanitizers: each query sifted its list for
// repeats.)
TEST(StaticMeshMotion, BodiesComeToLieOnACarpetOfOverlappingTriangles) {
  OverlapHeap s;
  auto over = [](const RigidBody &b) {
    return std::fmax(std::fabs(b.position.x), std::fabs(b.position.z)) < 0.5f * HEAP_SIDE - DIE_HALF;
  };
  float lowest = 1.0f;
  for (int f = 0; f < 150; f++) {
    s.world.step();
    for (const RigidBody &b : s.body)
      if (over(b))
        lowest = std::fmin(lowest, b.position.y);
  }
  EXPECT_GT(lowest, 0.6f * DIE_HALF);
  int lying = 0;
  for (int k = 0; k < HEAP_BODIES; k++) {
    const RigidBody &b = s.body[k];
    EXPECT_TRUE(std::isfinite(b.position.lengthSquared())) << k;
    if (over(b)) {
      lying++;
      EXPECT_LT(b.position.y, DIE_HALF + HEAP_TRIANGLE_SIZE) << k;
      EXPECT_LT(b.velocity.length(), 0.05f) << k;
    }
  }
  EXPECT_GE(lying, HEAP_BODIES - 1);
}

}  // namespace
