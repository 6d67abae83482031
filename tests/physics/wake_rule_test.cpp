// What wakes a sleeping body, at the game's scale and settings and under
// every frame schedule: a die lying on a die that slides away from under
// it is never left frozen in the air, and a sleeping die struck by a
// moving one wakes and is knocked away, whichever of the two the world
// meets first in its order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_scale.h"
#include "physics/frame_schedule.h"
#include "physics/rest_shapes.h"

namespace {

const float H = DIE_HALF;
// The pair settles under steady 16 ms frames (the game's increment), then
// runs under the schedule of the case until both sleep again, for this
// long at most.
const float SETTLE_MS = 3000.0f;
const float RUN_MS = 3000.0f;

// Two bodies on the table of the game, stepped by a frame schedule.
struct PairWorld {
  PhysicsWorld world;
  SphereTree spheres[2];
  RigidBody body[2];

  PairWorld(int shape0, Vector3 at0, int shape1, Vector3 at1) {
    world.addPlane(0, 1, 0, 0, TABLE_RESTITUTION, TABLE_FRICTION);
    const int shapes[2] = {shape0, shape1};
    const Vector3 at[2] = {at0, at1};
    for (int k = 0; k < 2; k++) {
      makeRestShape(body[k], shapes[k], spheres[k]);
      body[k].position = at[k];
      world.addBody(&body[k]);
    }
    restWorld(world, 1);
    world.resetBodies();
    for (RigidBody &b : body)
      b.restCountdown = 1;
  }
  void frame(float ms) {
    world.setTimeStep(ms * 0.0002f);
    world.step();
  }
  // Settles both bodies; true when both are asleep.
  bool settle() {
    for (float t = 0.0f; t < SETTLE_MS; t += 16.0f)
      frame(16.0f);
    return asleep();
  }
  bool asleep() const { return body[0].resting && body[1].resting; }
  float onTable(int k) { return world.shapeReach(body[k], Vector3(0, -1, 0)); }
};

// The schedules and cases of a table: the optimised build runs every case
// under every schedule, the sanitized build each case under every third
// schedule, the schedules taken in turn over the cases.
bool runs(int scheduleIndex, int caseIndex) {
  return scaledCount(1, 0) == 1 || (scheduleIndex + caseIndex) % 3 == 0;
}

struct SlideCase {
  int top;      // the shape lying on the box die
  float speed;  // of the box die, along x, time units
};

// A die (a box die or a sphere-tree die) asleep on a box die asleep on the
// table; the box die is set sliding along x. Whenever the die on top is
// asleep, something holds it up: the table under it, or the box die under
// its centre. At the end the box die has slid out from under it, and it
// lies on the table.
void slidesAway(const SlideCase &c, FrameSchedule schedule) {
  SCOPED_TRACE(std::string(restShapeName(c.top)) + " on a die sliding at " + std::to_string(c.speed) + ", " +
               schedule.name());
  PairWorld w(REST_BOX, Vector3(0, H, 0), c.top, Vector3(0, 3 * H, 0));
  const RigidBody &below = w.body[0];
  const RigidBody &top = w.body[1];
  ASSERT_TRUE(w.settle()) << "the pair did not fall asleep";
  w.body[0].velocity.set(c.speed, 0, 0);
  w.body[0].resting = 0;
  int f = 0;
  for (float t = 0.0f; t < RUN_MS && !w.asleep(); f++) {
    const float ms = schedule.next();
    t += ms;
    w.frame(ms);
    if (!top.resting)
      continue;
    const Vector3 off = top.position - below.position;
    const bool onTable = std::fabs(top.position.y - w.onTable(1)) < 0.01f * H;
    const bool onDie = std::fabs(off.y - 2 * H) < 0.02f * H && std::fabs(off.x) < H && std::fabs(off.z) < H;
    ASSERT_TRUE(onTable || onDie) << "asleep in the air, frame " << f << ": " << top.position.y / H
                                  << " h high, " << off.x / H << " h beside the die below";
  }
  EXPECT_GT(std::fabs(top.position.x - below.position.x), 2 * H) << "the die below did not slide away";
  EXPECT_NEAR(top.position.y, w.onTable(1), 0.01f * H) << "the die on top is not on the table";
}

TEST(WakeRule, ADieOnADieThatSlidesAwayIsNeverLeftInTheAir) {
  const SlideCase cases[] = {{REST_BOX, 1.0f},         {REST_BOX, 2.0f},         {REST_BOX, 4.0f},
                             {REST_SPHERE_TREE, 1.0f}, {REST_SPHERE_TREE, 2.0f}, {REST_SPHERE_TREE, 4.0f}};
  const std::vector<FrameSchedule> schedules = allFrameSchedules();
  for (size_t s = 0; s < schedules.size(); s++)
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++)
      if (runs(static_cast<int>(s), static_cast<int>(k)))
        slidesAway(cases[k], schedules[s]);
}

struct StrikeCase {
  int shape;
  float speed;  // of the striker, along x, time units
};

// How far a die asleep on the table is knocked along x, in half extents,
// by one of the same shape sliding into it from six half extents away;
// strikerFirst makes the striker the world's first body. Woken is set when
// the struck die woke.
float knockedBy(const StrikeCase &c, FrameSchedule schedule, bool strikerFirst, bool &woken) {
  woken = false;
  const Vector3 sleeperAt(0, H, 0), strikerAt(-6 * H, H, 0);
  PairWorld w(c.shape, strikerFirst ? strikerAt : sleeperAt, c.shape, strikerFirst ? sleeperAt : strikerAt);
  RigidBody &striker = w.body[strikerFirst ? 0 : 1];
  const RigidBody &sleeper = w.body[strikerFirst ? 1 : 0];
  EXPECT_TRUE(w.settle()) << "the dice did not fall asleep";
  const float before = sleeper.position.x;
  striker.velocity.set(c.speed, 0, 0);
  striker.resting = 0;
  for (float t = 0.0f; t < RUN_MS && !w.asleep();) {
    const float ms = schedule.next();
    t += ms;
    w.frame(ms);
    woken = woken || !sleeper.resting;
  }
  return (sleeper.position.x - before) / H;
}

// A die asleep on the table struck by a moving one wakes and is knocked
// more than half a half extent away, as far whether the world meets the
// striker or the sleeper first among bodies of the same height. (Woken
// after its own turn in the substep had passed, a sleeping die was frozen
// again before it answered the blow: the striker bounced off it as off a
// wall.)
TEST(WakeRule, ASleepingDieStruckByAMovingOneWakesAndMoves) {
  const StrikeCase cases[] = {
      {REST_BOX, 1.0f}, {REST_BOX, 2.0f}, {REST_SPHERE_TREE, 1.0f}, {REST_SPHERE_TREE, 2.0f}};
  const std::vector<FrameSchedule> schedules = allFrameSchedules();
  for (size_t s = 0; s < schedules.size(); s++)
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++) {
      if (!runs(static_cast<int>(s), static_cast<int>(k)))
        continue;
      const StrikeCase &c = cases[k];
      SCOPED_TRACE(std::string(restShapeName(c.shape)) + " struck at " + std::to_string(c.speed) + ", " +
                   schedules[s].name());
      bool wokenFirst = false, wokenSecond = false;
      const float first = knockedBy(c, schedules[s], true, wokenFirst);
      const float second = knockedBy(c, schedules[s], false, wokenSecond);
      EXPECT_TRUE(wokenFirst && wokenSecond);
      EXPECT_GT(first, 0.5f) << "striker first: the struck die was not knocked away";
      EXPECT_GT(second, 0.5f) << "sleeper first: the struck die was not knocked away";
      EXPECT_NEAR(first, second, 0.05f * std::fmax(first, second)) << "knocked as far whichever is first";
    }
}

}  // namespace
