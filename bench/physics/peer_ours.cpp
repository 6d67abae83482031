// Our world in the peer scene, set up the way the game sets up a throw.
#include <cmath>

#include "peer_scene.h"
#include "physics/dice_scene.h"

namespace {

// The same 31-bit generator as the scene's, for the seeded starts.
struct Uniform {
  SceneRandom r;
  explicit Uniform(uint32_t seed) : r(seed) {}
  // The half step keeps both ends out of reach: a raw draw of 0 gives 0.5 / 32768, about 0.000015,
  // so between() stays inside its bounds as well.
  double next() { return (r.next() + 0.5) / 32768.0; }  // (0, 1)
  double between(double a, double b) { return a + (b - a) * next(); }
};

// Keeps the dice itself and hands them to a PhysicsWorld that begin() replaces for each throw.
// Unlike the ODE peer, write() sets every die, at rest or not, and read() copies the velocities
// the bodies hold without masking them.
class OurEngine : public PeerEngine {
public:
  std::string name() const override { return "quorvel"; }
  double scale() const override { return 1.0; }

  void begin(const ThrowStart &start) override {
    world = std::make_unique<PhysicsWorld>();
    for (RigidBody &d : dice) {
      makeDie(d);
      d.restCountdown = 1;
    }
    buildThrowWorld(*world, dice);
    world->setGravity(SCENE_GRAVITY);
    world->setTimeStep(SCENE_FRAME);
    write(start.die);
  }

  void step(double frameTime) override {
    // Frame lengths vary with the schedule, so the time step set in begin() is overridden here
    // each time.
    world->setTimeStep(static_cast<float>(frameTime));
    world->step();
  }

  void read(DieState out[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      const RigidBody &d = dice[k];
      const double p[3] = {d.position.x, d.position.y, d.position.z};
      const double q[4] = {d.orientation.w, d.orientation.x, d.orientation.y, d.orientation.z};
      const double v[3] = {d.velocity.x, d.velocity.y, d.velocity.z};
      const double w[3] = {d.spin.x, d.spin.y, d.spin.z};
      for (int i = 0; i < 3; i++) {
        out[k].p[i] = p[i];
        out[k].v[i] = v[i];
        out[k].w[i] = w[i];
      }
      for (int i = 0; i < 4; i++)
        out[k].q[i] = q[i];
    }
  }

  void write(const DieState in[SCENE_DICE]) override {
    for (int k = 0; k < SCENE_DICE; k++) {
      RigidBody &d = dice[k];
      const DieState &s = in[k];
      d.position.set(float(s.p[0]), float(s.p[1]), float(s.p[2]));
      d.orientation = Quaternion(float(s.q[0]), float(s.q[1]), float(s.q[2]), float(s.q[3]));
      d.velocity.set(float(s.v[0]), float(s.v[1]), float(s.v[2]));
      d.spin.set(float(s.w[0]), float(s.w[1]), float(s.w[2]));
    }
  }

private:
  std::unique_ptr<PhysicsWorld> world;
  RigidBody dice[SCENE_DICE];
};

}  // namespace

// One generator feeds all the dice in a fixed order, nine draws a die, so a seed gives every
// engine the same throw; adding or moving a draw changes all that follow.
ThrowStart makeThrowStart(uint32_t seed) {
  Uniform u(seed);
  ThrowStart t;
  for (int k = 0; k < SCENE_DICE; k++) {
    DieState &d = t.die[k];
    for (int i = 0; i < 3; i++)
      d.p[i] = HAND[k][i];
    // Uniform rotation (Shoemake).
    const double a = u.next(), b = u.next() * 2 * M_PI, c = u.next() * 2 * M_PI;
    // The four squares sum to (1 - a) + a = 1, so the quaternion needs no normalising.
    d.q[0] = std::sqrt(1 - a) * std::sin(b);
    d.q[1] = std::sqrt(1 - a) * std::cos(b);
    d.q[2] = std::sqrt(a) * std::sin(c);
    d.q[3] = std::sqrt(a) * std::cos(c);
    d.v[0] = u.between(-0.3, 0.3);
    d.v[1] = u.between(-0.2, 0.0);
    d.v[2] = u.between(-0.3, 0.3);
    double axis[3] = {u.between(-1, 1), u.between(-0.2, 0.2), u.between(-1, 1)};
    // Dividing by the length fixes the size of the spin at 32 whatever the axis: (0.6, 0, 0.8) has
    // length 1 and gives (19.2, 0, 25.6).
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (int i = 0; i < 3; i++)
      d.w[i] = axis[i] / len * 32.0;
  }
  return t;
}

std::unique_ptr<PeerEngine> makeOurEngine() { return std::make_unique<OurEngine>(); }
