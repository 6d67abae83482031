// The game's throw at every frame rate a display may give: steady frames
// from 1 to 100 ms, a rate that wavers between 16 and 33 ms, and frames
// anywhere from 1 to 100 ms. Every throw lies still within ten seconds of
// game time, never gains more than a twentieth of its energy, no die
// reaches into another by more than a twentieth of its half extent, every
// die read lies flat, and the faces come up evenly. A subset runs here;
// the whole table is bench/game's.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "dice_fairness.h"
#include "test_scale.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
const double MAX_ENERGY_RISE = 0.05;
const double MAX_OVERLAP = 0.05;
// The 0.99 quantile of chi-square with 5 degrees of freedom.
const double CHI_SQUARE_5_P01 = 15.086;

void expectStillAndFlat(const std::string &what, const ScheduleReport &r) {
  EXPECT_EQ(r.unsettled, 0) << what;
  EXPECT_LE(r.maxSettleMs, SETTLE_LIMIT_MS) << what;
  EXPECT_LT(r.worstOverlap, MAX_OVERLAP) << what;
  EXPECT_EQ(r.notFlat, 0) << what;
  EXPECT_EQ(r.counts[0], 0) << what << ": dice read leaning";
}

TEST(DiceSchedules, ThrowsSettleFlatAndFairAtEveryFrameRate) {
  const long throws = scaledCount(60, 8);
  unsigned seed = 500;
  for (const FrameSchedule &s : allFrameSchedules()) {
    FairnessBench bench;
    ScheduleReport r;
    bench.runSchedule(seed++, throws, s, SETTLE_LIMIT_MS, r);
    std::printf("%-16s settle max %5.0f ms, energy rise %.3f%%, overlap %.2f%%, chi-square %.2f\n",
                s.name().c_str(), r.maxSettleMs, 100 * r.worstEnergyRise, 100 * r.worstOverlap,
                r.chiSquare());
    expectStillAndFlat(s.name(), r);
    EXPECT_LT(r.worstEnergyRise, MAX_ENERGY_RISE) << s.name();
    EXPECT_LT(r.chiSquare(), CHI_SQUARE_5_P01) << s.name();
  }
}

// Dice put where throws seldom leave them: balanced on an edge or a
// corner, leaning on another die, stacked two and five high, or thrown
// sideways, spinning hard, into a die lying still. Each ends flat and
// still, and no die sinks into another; a stack stays standing. (Their
// energy is not compared: a die on its edge holds so little above its
// rest that the turn it gets, or the slight gain of a tipping die's
// integration, is a large share of it.)
TEST(DiceSchedules, PlacedDiceEndFlatWithoutSinking) {
  const float h = DIE_HALF_EXTENT, rest = TABLE_HEIGHT + h;
  const float root2 = std::sqrt(2.0f), root3 = std::sqrt(3.0f);
  struct Case {
    const char *name;
    int standing;  // dice whose height must stay as placed
    std::function<void(RigidBody *[DICE_COUNT])> place;
  };
  auto turned = [](RigidBody *b, float x, float y, float z) {
    b->setEulerDegrees(x, y, z);
    b->orientation.normalize();
  };
  const Case cases[] = {
      {"on an edge", 0,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, TABLE_HEIGHT + h * root2, 0);
         turned(d[0], 0, 0, 45);
       }},
      {"on a corner", 0,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, TABLE_HEIGHT + h * root3, 0);
         turned(d[0], 35.264f, 0, 45);
       }},
      {"leaning on a die", 0,
       [&](RigidBody *d[]) {
         d[1]->position.set(0, rest, 0);
         d[0]->position.set(-0.012f, 0.0089f, 0);
         turned(d[0], 0, 0, -30);
       }},
      {"tilted between two dice", 0,
       [&](RigidBody *d[]) {
         d[1]->position.set(-0.012f, rest, 0);
         d[2]->position.set(0.012f, rest, 0);
         d[0]->position.set(0, TABLE_HEIGHT + 0.0069f, 0);
         turned(d[0], 0, 0, 30);
       }},
      {"two high", 2,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, rest, 0);
         d[1]->position.set(0.001f, rest + 2 * h, 0.0005f);
       }},
      {"five high", 5,
       [&](RigidBody *d[]) {
         for (int k = 0; k < DICE_COUNT; ++k)
           d[k]->position.set(0.0003f * k, rest + 2 * h * k, 0);
       }},
      {"sideways into a still die", 0,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, rest, 0);
         d[1]->position.set(-0.03f, rest + 0.001f, 0.002f);
         d[1]->velocity.set(3.0f, 0, 0);
       }},
      {"sideways spinning hard", 0,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, rest, 0);
         d[1]->position.set(-0.03f, rest + 0.001f, 0.002f);
         d[1]->velocity.set(3.0f, 0, 0);
         d[1]->spin.set(120, 100, 124);
       }},
      {"dropped spinning on a die", 0,
       [&](RigidBody *d[]) {
         d[0]->position.set(0, rest, 0);
         d[1]->position.set(0.002f, 0.05f, 0.001f);
         turned(d[1], 20, 30, 40);
         d[1]->spin.set(30, 0, 50);
       }},
  };
  for (int ms : {7, 16, 33}) {
    for (const Case &c : cases) {
      const std::string what = std::string(c.name) + " at " + std::to_string(ms) + " ms";
      FairnessBench bench;
      ScheduleReport r;
      float heights[DICE_COUNT] = {};
      bench.runPlaced(
          [&](RigidBody *d[]) {
            // The dice not named lie apart near the table's edge.
            for (int k = 0; k < DICE_COUNT; ++k) {
              d[k]->position.set(-0.08f + 0.04f * k, rest, -0.08f);
              d[k]->orientation.setIdentity();
            }
            c.place(d);
            for (int k = 0; k < DICE_COUNT; ++k)
              heights[k] = d[k]->position.y;
          },
          FrameSchedule::steady(ms), SETTLE_LIMIT_MS, r);
      expectStillAndFlat(what, r);
      for (int k = 0; k < c.standing; ++k)
        EXPECT_NEAR(bench.die(k).position.y, heights[k], 0.1f * h) << what << " die " << k;
    }
  }
}

}  // namespace
