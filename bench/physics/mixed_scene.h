// The mixed scene that every engine of the mixed benchmark runs: 64 bodies
// (spheres, boxes, cylinders, trees of two boxes and sphere trees, all of
// the dice's size and of mass 1) dropped from an
// 8 x 8 grid with seeded orientations, velocities and spins onto a floor of
// triangles (a static mesh in our world, a triangle mesh in ODE and
// Bullet), frames of 16 ms x 0.0002 in 10 substeps, each frame damped.
// Every engine has the
// same restitution and friction and lets still bodies sleep with the dice
// scene's thresholds; each reports the bodies' motion in game units.
#ifndef QUORVEL_BENCH_PHYSICS_MIXED_SCENE_H
#define QUORVEL_BENCH_PHYSICS_MIXED_SCENE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "peer_scene.h"

const int MIXED_BODIES = 64;
enum MixedShape {
  MIXED_SPHERE = 0,
  MIXED_BOX = 1,
  MIXED_CYLINDER = 2,
  MIXED_TREE = 3,
  MIXED_SPHERE_TREE = 4
};
const float MIXED_RADIUS = 0.005f;           // spheres
const float MIXED_HALF = 0.005f;             // boxes
const float MIXED_CYLINDER_RADIUS = 0.004f;  // cylinders, along their body y axis
const float MIXED_CYLINDER_LENGTH = 0.012f;
// Trees: a box of MIXED_HALF cut in two along its y axis, the halves the
// leaves (a compound of two boxes in the peers).
const float MIXED_SPACING = 0.03f;
// The floor: FLOOR_CELLS x FLOOR_CELLS squares of two triangles at y = 0.
const int MIXED_FLOOR_CELLS = 16;
const float MIXED_FLOOR_SIDE = 0.4f;
const float MIXED_FLOOR_RESTITUTION = 0.3f;
const float MIXED_FLOOR_FRICTION = 0.6f;
const float MIXED_BODY_RESTITUTION = 0.5f;
const float MIXED_BODY_FRICTION = 0.6f;

// Sphere trees: the sphere-tree die of the tests (27 spheres of a third of
// the half extent on a 3 x 3 x 3 grid, under gates), a compound of the 27
// spheres in the peers.
const int MIXED_GRID_SPHERES = 27;
inline float mixedGridOffset(int i) { return static_cast<float>(i - 1) * MIXED_HALF * 2.0f / 3.0f; }

inline MixedShape mixedShape(int k) { return static_cast<MixedShape>(k % 5); }

struct MixedStart {
  DieState body[MIXED_BODIES];
};

// Seeded start: the grid at staggered heights, uniform random orientation,
// small velocities, spins of up to 10 per time unit.
MixedStart makeMixedStart(uint32_t seed);

// The floor's vertices (x, y, z) and triangles (three indices each), wound
// so that (c - a) x (b - a) points up.
struct MixedFloor {
  std::vector<float> vertices;
  std::vector<int> triangles;
};
MixedFloor makeMixedFloor();

class MixedEngine {
public:
  virtual ~MixedEngine() = default;
  virtual std::string name() const = 0;
  virtual void begin(const MixedStart &start) = 0;
  // One frame of the given world time in 10 substeps; timed.
  virtual void step(double frameTime) = 0;
  virtual void read(DieState out[MIXED_BODIES]) = 0;
  // The frame's damping, as the game damps its dice: the horizontal
  // velocity and the spin of every awake body scaled; not timed.
  virtual void damp(double factor) = 0;
};

std::unique_ptr<MixedEngine> makeOurMixedEngine();
std::unique_ptr<MixedEngine> makeOdeMixedEngine();     // null when not built
std::unique_ptr<MixedEngine> makeBulletMixedEngine();  // null when not built

#endif
