// The dice scene that every engine of the peer benchmark runs: five cubes
// of half extent 0.005 and mass 1 released from the game's hand positions
// (HAND in dice_scene.h) with seeded orientations, velocities and spins
// onto the table plane, the game's frame of 16 ms x 0.0002 in 10 substeps,
// the game's per-frame damping, and its test for dice still moving. Each
// engine reports the dice state in game units after every frame; the
// report measures the rest.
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
  // One game frame: the engine's own step (10 substeps); timed.
  virtual void step() = 0;
  virtual void read(DieState out[SCENE_DICE]) = 0;
  virtual void write(const DieState in[SCENE_DICE]) = 0;
};

std::unique_ptr<PeerEngine> makeOurEngine();
std::unique_ptr<PeerEngine> makeOdeEngine();     // null when not built
std::unique_ptr<PeerEngine> makeBulletEngine();  // null when not built

#endif
