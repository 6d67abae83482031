// Seeded five-dice throws with the game's own set-up sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "test_scale.h"
#include "physics/box_frame.h"
#include "physics/dice_scene.h"
#include "physics/frame_schedule.h"

namespace {

const float FLOOR = TABLE_HEIGHT;

float deepestCorner(const RigidBody &b) {
  Matrix4 w;
  b.worldMatrix(w);
  float lowest = 1.0f;
  for (int c = 0; c < 8; c++) {
    Vector3 p;
    for (int k = 0; k < 3; k++)
      p += b.boxAxis[k] * (BOX_POINT_SIGNS[c][k] * b.halfExtent[k]);
    lowest = std::fmin(lowest, (p * w).y);
  }
  return FLOOR - lowest;
}

double energy(const RigidBody *dice) {
  const double inertia = (2 * DIE_HALF) * (2 * DIE_HALF) / 6.0;
  double e = 0.0;
  for (int k = 0; k < DICE; k++) {
    const RigidBody &d = dice[k];
    e += 0.5 * d.velocity.lengthSquared() + 0.5 * inertia * d.spin.lengthSquared() +
         9.8 * (d.position.y - FLOOR - DIE_HALF);
  }
  return e;
}

struct ThrowResult {
  int frames = 0;
  bool settled = false;
  bool allFlat = true;
  bool finite = true;
  bool onTable = true;
  float deepest = 0.0f;
  // Energy above the release (the explicit integrator gains a little in
  // the fall) and above the energy at the first bounce, as fractions of the
  // release energy.
  double gainOverRelease = 0.0;
  double gainAfterBounce = 0.0;
};

ThrowResult throwDice(uint32_t seed, FrameSchedule schedule) {
  DiceScene s(seed);
  s.prepareThrow();
  const int hand = 5 + s.random.next() % 40;
  for (int f = 0; f < hand; f++)
    s.frame(f == 3 ? 0.0f : 16.0f);
  s.release();
  ThrowResult r;
  const double release = energy(s.dice);
  double atBounce = -1.0;
  for (float elapsed = 0.0f; elapsed < 9600.0f && !r.settled; r.frames++) {
    const float ms = r.frames == 20 ? 0.0f : schedule.next();
    s.frame(ms);
    elapsed += ms;
    const double e = energy(s.dice);
    r.gainOverRelease = std::fmax(r.gainOverRelease, (e - release) / release);
    for (const RigidBody &d : s.dice)
      if (atBounce < 0.0 && d.velocity.y > 0.0f)
        atBounce = e;
    if (atBounce >= 0.0)
      r.gainAfterBounce = std::fmax(r.gainAfterBounce, (e - atBounce) / release);
    for (const RigidBody &d : s.dice) {
      const Vector3 p = d.position;
      r.finite = r.finite && std::isfinite(p.x + p.y + p.z) && std::isfinite(d.orientation.length());
      r.onTable = r.onTable && p.x * p.x + p.z * p.z < 0.015f && p.y > FLOOR;
      r.deepest = std::fmax(r.deepest, deepestCorner(d));
    }
    r.settled = r.frames > 2 && !s.moving();
  }
  for (const RigidBody &d : s.dice)
    r.allFlat = r.allFlat && flatness(d) > 0.99f && upperFace(d) != 0;
  return r;
}

// Every throw stays finite and on the table, its energy never rises above
// what it had at the first bounce, and it settles with each die flat; and
// so when the world is stepped once a frame with the frame's own time, at
// a steady rate or a wavering one. (Frames of changing length leave the
// explicit integrator's small gains in flight uncancelled: a few tenths of
// a percent of the release energy at most.)
TEST(DiceThrow, SeededThrowsSettleFlatOnTheTable) {
  // The sanitizers run fewer throws of the other rates.
  const int others = static_cast<int>(scaledCount(100, 15));
  const struct {
    FrameSchedule schedule;
    double regain;
    int throws;
  } cases[] = {{FrameSchedule::steady(16), 1e-6, 100},
               {FrameSchedule::steady(7), 1e-6, others},
               {FrameSchedule::mix(16, 33, 5), 0.003, others},
               {FrameSchedule::range(1, 100, 9), 0.003, others}};
  for (const auto &c : cases) {
    const FrameSchedule &schedule = c.schedule;
    const int throws = c.throws;
    int flat = 0;
    for (int t = 0; t < throws; t++) {
      const ThrowResult r = throwDice(1000 + t, schedule);
      const std::string what = schedule.name() + ", throw " + std::to_string(t);
      ASSERT_TRUE(r.finite) << what;
      ASSERT_TRUE(r.onTable) << what;
      ASSERT_TRUE(r.settled) << what;
      EXPECT_LT(r.deepest, 0.001f) << what;
      EXPECT_LT(r.gainOverRelease, 0.01) << what;
      EXPECT_LE(r.gainAfterBounce, c.regain) << what;
      flat += r.allFlat;
    }
    EXPECT_GE(flat, static_cast<int>(std::ceil(0.99 * throws))) << schedule.name();
  }
}

// The dice in the hand spin in place; a 0 ms frame moves nothing.
TEST(DiceThrow, HandKeepsDiceInPlace) {
  DiceScene s(3);
  s.prepareThrow();
  for (int f = 0; f < 30; f++)
    s.frame(16);
  for (int k = 0; k < DICE; k++) {
    EXPECT_FLOAT_EQ(s.dice[k].position.x, HAND[k][0]);
    EXPECT_FLOAT_EQ(s.dice[k].position.y, HAND[k][1]);
    EXPECT_NEAR(s.dice[k].spin.length(), 32.0f, 1e-3f);
    EXPECT_NEAR(s.dice[k].orientation.length(), 1.0f, 1e-5f);
  }
}

}  // namespace
