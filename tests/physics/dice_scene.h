// The game's dice throw, reproduced on the physics world alone: five boxes
// of half extent 0.005 spun in the hand with gravity off, released onto the
// table plane, kept inside the table and damped each frame the way the game
// does it. Shared by the tests and the benchmarks.
#ifndef QUORVEL_TESTS_PHYSICS_DICE_SCENE_H
#define QUORVEL_TESTS_PHYSICS_DICE_SCENE_H

#include <cmath>
#include <cstdint>

#include "math/matrix4.h"
#include "math/rigid_body.h"
#include "physics/physics_world.h"

const int DICE = 5;
const float DIE_HALF = 0.005f;
// The table: a horizontal plane at this height, with its restitution and
// friction.
const float TABLE_HEIGHT = 0.002f;
const float TABLE_RESTITUTION = 0.5f;
const float TABLE_FRICTION = 0.7f;
const float HAND[DICE][3] = {
    {0, 0.1f, 0}, {-0.05f, 0.1f, 0.05f}, {-0.05f, 0.1f, -0.05f}, {0.05f, 0.1f, -0.05f}, {0.05f, 0.1f, 0.05f}};

// A small deterministic generator with the shape of rand() % n.
struct SceneRandom {
  uint32_t state;
  explicit SceneRandom(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  int next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fff);
  }
};

inline void makeDie(RigidBody &b) {
  b.clear();
  b.makeBox();
  b.setBoxAxis0(DIE_HALF, 1, 0, 0);
  b.setBoxAxis1(DIE_HALF, 0, 1, 0);
  b.setBoxAxis2(DIE_HALF, 0, 0, 1);
  b.setMass(1.0f);
  b.setRestitution(1.0f);
  b.orientation.setIdentity();
}

// The face shown upwards (1..6), or 0 when no axis is within 0.8 of vertical.
inline int upperFace(const RigidBody &b) {
  Matrix4 r;
  b.rotationMatrix(r);
  const float yx = (Vector3(1, 0, 0) * r).y;
  const float yy = (Vector3(0, 1, 0) * r).y;
  const float yz = (Vector3(0, 0, 1) * r).y;
  if (yx > 0.8f)
    return 3;
  if (yx < -0.8f)
    return 4;
  if (yy > 0.8f)
    return 1;
  if (yy < -0.8f)
    return 6;
  if (yz > 0.8f)
    return 5;
  if (yz < -0.8f)
    return 2;
  return 0;
}

// Largest |cos| between a die axis and the vertical: 1 for a die lying flat.
inline float flatness(const RigidBody &b) {
  Matrix4 r;
  b.rotationMatrix(r);
  float best = 0.0f;
  for (int k = 0; k < 3; k++) {
    Vector3 a = b.boxAxis[k] * r;
    best = std::fmax(best, std::fabs(a.y));
  }
  return best;
}

// The world of a throw as the game builds it: the table plane and the
// dice, ten substeps of solver mode 1 with separation and a rest countdown
// of one frame, gravity off until the release, the dice's motion reset.
inline int addTable(PhysicsWorld &world) {
  return world.addPlane(0, 1, 0, -TABLE_HEIGHT, TABLE_RESTITUTION, TABLE_FRICTION);
}

inline void buildThrowWorld(PhysicsWorld &world, RigidBody dice[DICE]) {
  world.clearPlanes();
  world.reset();
  addTable(world);
  for (int k = 0; k < DICE; k++)
    world.addBody(&dice[k]);
  world.setGravity(0);
  world.setSubsteps(10);
  world.selectStepMode1();
  world.setSeparation(1);
  world.setRestCountdown(1);
  world.resetBodies();
}

struct DiceScene {
  PhysicsWorld world;
  RigidBody dice[DICE];
  SceneRandom random;

  explicit DiceScene(uint32_t seed) : random(seed) {
    for (RigidBody &d : dice)
      makeDie(d);
  }

  // The game's preparation of a throw: dice in the hand, world rebuilt.
  void prepareThrow() {
    for (int k = 0; k < DICE; k++) {
      RigidBody &d = dice[k];
      d.resetMotion();
      d.position.set(HAND[k][0], HAND[k][1], HAND[k][2]);
      d.velocity.set(0, 0, 0);
      d.resting = 0;
      d.restCountdown = 1;
    }
    buildThrowWorld(world, dice);
  }

  // A throw up to its release: the preparation, then the dice spun in the
  // hand for the given number of 16 ms frames.
  void spinAndRelease(int handFrames) {
    prepareThrow();
    for (int f = 0; f < handFrames; f++)
      frame(16);
    release();
  }

  bool released() const { return world.gravity != 0.0f; }
  void release() { world.setGravity(-9.8f); }

  // One frame of dice motion, dt in milliseconds, with the world stepped
  // once by the frame's own time. (The game itself runs this in fixed
  // increments of 16 ms, whatever its frame time.)
  void frame(float dt) {
    if (released()) {
      for (RigidBody &d : dice) {
        const Vector3 p = d.position;
        if (p.x * p.x + p.z * p.z > 0.009f) {
          if (p.x * d.velocity.x > 0)
            d.velocity.x = -d.velocity.x;
          if (p.z * d.velocity.z > 0)
            d.velocity.z = -d.velocity.z;
        }
      }
      dice[0].spin = dice[0].spin * 0.9f;
      for (RigidBody &d : dice) {
        d.velocity.x *= 0.98f;
        d.velocity.z *= 0.98f;
      }
    } else {
      const float s = 2.0f * dt;
      for (RigidBody &d : dice) {
        Vector3 w = d.spin;
        w.normalize();
        w.x += static_cast<float>(random.next() % 11 - 5) * 0.005f;
        w.z += static_cast<float>(random.next() % 11 - 5) * 0.005f;
        w.normalize();
        d.spin = w * s;
      }
    }
    world.setTimeStep(dt * 0.0002f);
    world.step();
  }

  // The game's test for dice still moving.
  bool moving() const {
    for (const RigidBody &d : dice)
      if (d.velocity.lengthSquared() > 0.05f || d.spin.lengthSquared() > 15.0f || d.position.y > 0.05f)
        return true;
    return false;
  }
};

#endif
