// The dice scene that every engine of the peer benchmark runs: five cubes
// of half extent 0.005 and mass 1 released from the game's hand positions
// (HAND in dice_scene.h) with seeded orientations, velocities and spins
// onto the table plane, frames of milliseconds x 0.0002 in 10 substeps,
// the game's per-frame damping, and its test for dice still moving. Every
// engine has the same restitution (0.5 on the table, 1.0 die on die) and
// lets dice that come to rest sleep (our rest test, ODE's auto-disable,
// Bullet's deactivation, with like thresholds). Each engine reports the
// dice state in game units after every step; the report measures the
// rest.
#ifndef QUORVEL_BENCH_PHYSICS_PEER_SCENE_H
#define QUORVEL_BENCH_PHYSICS_PEER_SCENE_H

#include <cstdint>
#include <memory>
#include <string>

const int SCENE_DICE = 5;
const float SCENE_HALF = 0.005f;
const float SCENE_FLOOR = 0.002f;
const float SCENE_GRAVITY = -9.8f;
const float SCENE_FRAME = 16.0f * 0.0002f;
const int SCENE_SUBSTEPS = 10;
const float SCENE_RESTITUTION = 0.5f;
const float SCENE_FRICTION = 0.7f;
// Die on die: our dice have restitution 1.0 and the partner's counts;
// our resting friction between dice scales by 0.8 to 1.0 of gravity.
const float SCENE_DIE_RESTITUTION = 1.0f;
const float SCENE_DIE_FRICTION = 0.8f;
// Sleeping in the peers: a die slower than this (per world time unit, and
// turning slower than the angular one) for a frame's substeps sleeps. Our
// rest test asks a speed below 0.1 and also a small net force and torque
// and the centre over the points that hold the die up; the peers' tests
// look at the speeds alone, so theirs are tighter, lest a die stop in the
// middle of tipping over.
const float SCENE_SLEEP_SPEED = 0.01f;
const float SCENE_SLEEP_SPIN = 0.1f;
const int SCENE_SLEEP_SUBSTEPS = 10;
// Walls of the peers, where the game's containment turns dice back.
const float SCENE_WALL = 0.0949f;

// One die in game units; the quaternion is w, x, y, z and turns body axes
// into world axes (column convention).
struct DieState {
  double p[3];
  double q[4];
  double v[3];
  double w[3];
};

struct ThrowStart {
  DieState die[SCENE_DICE];
};

// Seeded start: uniform random orientation, small velocities, a spin of
// the size the hand gives (32 per time unit) about a random axis.
ThrowStart makeThrowStart(uint32_t seed);

class PeerEngine {
public:
  virtual ~PeerEngine() = default;
  virtual std::string name() const = 0;
  // Length scale the engine runs at (its margins need it); states are
  // reported in game units whatever it is.
  virtual double scale() const = 0;
  virtual void begin(const ThrowStart &start) = 0;
  // One frame of the given world time: the engine's own step in 10
  // substeps; timed.
  virtual void step(double frameTime) = 0;
  virtual void read(DieState out[SCENE_DICE]) = 0;
  virtual void write(const DieState in[SCENE_DICE]) = 0;
};

std::unique_ptr<PeerEngine> makeOurEngine();
std::unique_ptr<PeerEngine> makeOdeEngine();     // null when not built
std::unique_ptr<PeerEngine> makeBulletEngine();  // null when not built

#endif
