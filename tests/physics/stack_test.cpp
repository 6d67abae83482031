// Dice stacked on the table at the game's scale and settings stand: each
// die set on the one below, shifted along x or a diagonal by a share of
// the half extent, stays flat where it was put for a minute of 16 ms
// frames, and the stack falls asleep. Mode 1 holds stacks of two, three
// and five; mode 0 of two.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/rest_shapes.h"

namespace {

const float H = DIE_HALF;
const float FRAME_MS = 16.0f;
const int MINUTE = static_cast<int>(60000.0f / FRAME_MS);
// Asleep, all of them, by then and from then on.
const int ASLEEP_BY = static_cast<int>(10000.0f / FRAME_MS);
// How far a die may end from where it was put: across, a fifth of the
// half extent (the shifts of a stack of five add up to a fifth of it);
// down, a hundredth of it.
const float DRIFT = 0.2f * H;
const float SINK = 0.01f * H;

struct StackCase {
  int mode, height;
  float shift;
  bool diagonal;
};

std::string describe(const StackCase &c) {
  return "mode " + std::to_string(c.mode) + ", " + std::to_string(c.height) + " high, shift " +
         std::to_string(static_cast<int>(c.shift * 100.0f + 0.5f)) + "% of h along " +
         (c.diagonal ? "a diagonal" : "x");
}

void standsAndSleeps(const StackCase &c) {
  SCOPED_TRACE(describe(c));
  PhysicsWorld w;
  w.addPlane(0, 1, 0, 0, TABLE_RESTITUTION, TABLE_FRICTION);
  const Vector3 along = c.diagonal ? Vector3(1, 0, 1) * (1.0f / std::sqrt(2.0f)) : Vector3(1, 0, 0);
  RigidBody dice[5];
  Vector3 placed[5];
  for (int k = 0; k < c.height; k++) {
    makeDie(dice[k]);
    placed[k] =
        along * (static_cast<float>(k) * c.shift * H) + Vector3(0, H + 2.0f * H * static_cast<float>(k), 0);
    dice[k].position = placed[k];
    w.addBody(&dice[k]);
  }
  restWorld(w, c.mode);
  w.resetBodies();
  for (int k = 0; k < c.height; k++)
    dice[k].restCountdown = 1;
  w.setTimeStep(FRAME_MS * 0.0002f);
  for (int f = 0; f < MINUTE; f++) {
    w.step();
    for (int k = 0; k < c.height; k++) {
      const RigidBody &d = dice[k];
      const Vector3 off = d.position - placed[k];
      ASSERT_GT(flatness(d), 0.999f) << "die " << k << " tipped, frame " << f;
      ASSERT_LT(std::hypot(off.x, off.z), DRIFT) << "die " << k << " slid off, frame " << f;
      ASSERT_GT(off.y, -SINK) << "die " << k << " sank, frame " << f;
      if (f >= ASLEEP_BY) {
        ASSERT_TRUE(d.resting) << "die " << k << " awake, frame " << f;
      }
    }
  }
}

TEST(Stack, MisalignedStacksStandAMinuteAndSleep) {
  for (int height : {2, 3, 5})
    for (float shift : {0.0f, 0.01f, 0.03f, 0.05f})
      for (bool diagonal : {false, true})
        standsAndSleeps(StackCase{1, height, shift, diagonal});
}

TEST(Stack, ModeZeroKeepsTwoHighStacks) {
  for (float shift : {0.0f, 0.01f, 0.03f, 0.05f})
    for (bool diagonal : {false, true})
      standsAndSleeps(StackCase{0, 2, shift, diagonal});
}

}  // namespace
