// The dice throw's physics operations carried out by the physics world.
#ifndef QUORVEL_GAME_PHYSICS_DICE_WORLD_H
#define QUORVEL_GAME_PHYSICS_DICE_WORLD_H

#include <cstdint>

#include "game/rules/dice_world.h"
#include "physics/physics_world.h"

// Passes each dice-world call straight on to a PhysicsWorld held by reference. The adapter keeps
// no state of its own: the world must outlive it, and settings made through it stay in the world
// after it is gone.
class PhysicsDiceWorld : public DiceWorld {
public:
  explicit PhysicsDiceWorld(PhysicsWorld &world) : world(world) {}

  float gravity() const override { return world.gravity; }
  void setGravity(float g) override { world.setGravity(g); }
  void clearPlanes() override { world.clearPlanes(); }
  void reset() override { world.reset(); }
  int addPlane(float a, float b, float c, float d, float restitution, float friction) override {
    return world.addPlane(a, b, c, d, restitution, friction);
  }
  int addBody(RigidBody *body) override { return world.addBody(body); }
  void setSubsteps(int n) override { world.setSubsteps(n); }
  void selectStepMode1() override { world.selectStepMode1(); }
  // The flag is reduced to 0 or 1 before it is narrowed. A plain cast to uint8_t keeps just the
  // low eight bits, so 256 would arrive as 0 and read as off.
  void setSeparation(int flag) override { world.setSeparation(static_cast<uint8_t>(flag != 0)); }
  void setRestCountdown(int n) override { world.setRestCountdown(n); }
  void resetBodies() override { world.resetBodies(); }
  void setTimeStep(float t) override { world.setTimeStep(t); }
  void step() override { world.step(); }

private:
  PhysicsWorld &world;
};

#endif
