// The physics operations the dice throw uses, in the physics world's own
// terms. The physics world is reached only through this, so the throw's
// order of calls can be checked on its own and the world swapped in one
// place.
#ifndef QUORVEL_GAME_DICE_WORLD_H
#define QUORVEL_GAME_DICE_WORLD_H

class RigidBody;

class DiceWorld {
public:
  virtual ~DiceWorld() = default;
  virtual float gravity() const = 0;
  virtual void setGravity(float g) = 0;
  virtual void clearPlanes() = 0;
  virtual void reset() = 0;
  // The new index, or -1 when the world is full.
  virtual int addPlane(float a, float b, float c, float d, float restitution, float friction) = 0;
  virtual int addBody(RigidBody *body) = 0;
  virtual void setSubsteps(int n) = 0;
  virtual void selectStepMode1() = 0;
  virtual void setSeparation(int flag) = 0;
  virtual void setRestCountdown(int n) = 0;
  // Zeroes every added body's velocity and spin, computes its mass
  // properties.
  virtual void resetBodies() = 0;
  virtual void setTimeStep(float t) = 0;
  virtual void step() = 0;
};

#endif
