// What the world step may freeze, at the game's scale and settings: only a
// body that is slow, not spinning and held up by the contacts of the
// substep just past. A ball rolling slowly across the table or a die is
// never frozen, nor a die spinning flat on the table; a die dropped
// tilted, rocking and bouncing on its edges and leaf spheres, is frozen
// only lying flat on the table; and a pair at rest, one body on the other,
// falls asleep as a single body does. The sanitized build runs each drop
// and each pair at one of the frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "test_scale.h"
#include "physics/rest_pose.h"
#include "physics/rest_shapes.h"

namespace {

const float MS_PER_FRAME[] = {5.0f, 7.0f, 16.0f, 33.0f};
const int FRAME_TIMES = 4;

// Whether case k runs at frame time f: the optimised build runs every case
// at every frame time, the sanitized build each case at one of them, the
// frame times taken in turn over the cases.
bool runsAt(int k, int f) { return scaledCount(1, 0) == 1 || k % FRAME_TIMES == f; }

// The world of the game with the bodies given, their poses as placed.
struct RestWorld {
  PhysicsWorld world;
  SphereTree spheres[2];
  RigidBody body[2];
  int count = 0;

  explicit RestWorld(float friction = TABLE_FRICTION) {
    world.addPlane(0, 1, 0, 0, TABLE_RESTITUTION, friction);
  }
  RigidBody &add(int shape, Vector3 position, Vector3 euler = Vector3()) {
    RigidBody &b = body[count];
    makeRestShape(b, shape, spheres[count]);
    b.setEulerDegrees(euler.x, euler.y, euler.z);
    b.orientation.normalize();
    b.computeMassProperties();
    b.position = position;
    world.addBody(&b);
    count++;
    return b;
  }
  void start(float ms) {
    restWorld(world, 1);
    world.resetBodies();
    for (int k = 0; k < count; k++)
      body[k].restCountdown = 1;
    world.setTimeStep(ms * 0.0002f);
  }
  float onTable(int k) { return world.shapeReach(body[k], Vector3(0, -1, 0)); }
};

// Rolling at 0.02 per time unit (0.13 mm in a frame of 33 ms) across the
// table, a ball is never frozen, and it keeps rolling.
TEST(RestRule, ABallRollingSlowlyOnTheTableIsNeverFrozen) {
  for (float ms : MS_PER_FRAME) {
    SCOPED_TRACE(std::to_string(static_cast<int>(ms)) + " ms");
    RestWorld w;
    RigidBody &ball = w.add(REST_SPHERE, Vector3(0, DIE_HALF, 0));
    w.start(ms);
    ball.velocity.set(0.02f, 0, 0);
    ball.spin.set(0, 0, -0.02f / DIE_HALF);
    const int frames = static_cast<int>(500.0f / ms);
    for (int f = 0; f < frames; f++) {
      w.world.step();
      ASSERT_EQ(ball.resting, 0) << "frame " << f;
    }
    EXPECT_GT(ball.position.x, 0.9f * 0.02f * frames * ms * 0.0002f);
  }
}

// Rolling at 0.02 across the top of a die that lies on the table, a ball
// is not frozen on it: it rolls on and off the die.
TEST(RestRule, ABallRollingSlowlyOnADieRollsOffIt) {
  for (float ms : MS_PER_FRAME) {
    SCOPED_TRACE(std::to_string(static_cast<int>(ms)) + " ms");
    RestWorld w;
    w.add(REST_BOX, Vector3(0, DIE_HALF, 0));
    RigidBody &ball = w.add(REST_SPHERE, Vector3(-0.002f, 3 * DIE_HALF, 0.0002f));
    w.start(ms);
    ball.velocity.set(0.02f, 0, 0);
    ball.spin.set(0, 0, -0.02f / DIE_HALF);
    const int frames = static_cast<int>(4000.0f / ms);
    for (int f = 0; f < frames && ball.position.y > 2 * DIE_HALF; f++) {
      w.world.step();
      if (ball.position.y > 2.5f * DIE_HALF) {
        ASSERT_EQ(ball.resting, 0) << "frame " << f << ", ball at " << ball.position.x;
      }
    }
    EXPECT_LT(ball.position.y, 2 * DIE_HALF);
  }
}

// Lying flat on a table without friction and spinning about the vertical
// at 3 radians per time unit, a die goes on spinning: it is never frozen.
TEST(RestRule, ADieSpinningFlatOnTheTableIsNeverFrozen) {
  for (float ms : MS_PER_FRAME) {
    SCOPED_TRACE(std::to_string(static_cast<int>(ms)) + " ms");
    RestWorld w(0.0f);
    RigidBody &die = w.add(REST_BOX, Vector3(0, DIE_HALF, 0));
    w.start(ms);
    die.spin.set(0, 3.0f, 0);
    const int frames = static_cast<int>(1000.0f / ms);
    for (int f = 0; f < frames; f++) {
      w.world.step();
      ASSERT_EQ(die.resting, 0) << "frame " << f;
    }
    EXPECT_GT(die.spin.length(), 2.5f);
    EXPECT_LT(tiltFromFlat(die), 0.1f);
  }
}

// A die dropped tilted onto the table rocks and bounces on its edges; a
// sphere-tree die, on its leaf spheres too. Whenever one is frozen it lies
// flat on the table, its lowest point on it. (Frozen by speed alone, with
// points of its contacts gathered over the whole step, a sphere-tree die
// was frozen at 33 ms frames rising and spinning, tilted by 2.6 degrees on
// one leaf sphere.)
TEST(RestRule, ADieDroppedTiltedIsFrozenOnlyLyingFlat) {
  // Poses and heights of the drop, as shares of the die's size.
  const struct {
    Vector3 tilt;
    float height;
  } drops[] = {{{49, 13, 0}, 0.2f},  {{56, 13, 33}, 0.2f}, {{49, 13, 22}, 1.0f}, {{0, 13, 44}, 0.2f},
               {{42, 13, 44}, 0.2f}, {{35, 13, 0}, 0.2f},  {{7, 13, 0}, 1.0f},   {{28, 13, 44}, 1.0f}};
  int cases = 0;
  for (int shape : {REST_BOX, REST_SPHERE_TREE})
    for (const auto &drop : drops) {
      const int n = cases++;
      for (int m = 0; m < FRAME_TIMES; m++) {
        if (!runsAt(n, m))
          continue;
        const float ms = MS_PER_FRAME[m];
        const Vector3 tilt = drop.tilt;
        SCOPED_TRACE(std::string(restShapeName(shape)) + ", " + std::to_string(static_cast<int>(ms)) +
                     " ms, tilt " + std::to_string(static_cast<int>(tilt.x)) + " " +
                     std::to_string(static_cast<int>(tilt.z)));
        RestWorld w;
        RigidBody &die = w.add(shape, Vector3(0, 0, 0), tilt);
        die.position.y = w.onTable(0) + drop.height * restShapeSize(shape);
        w.start(ms);
        const int frames = static_cast<int>(3000.0f / ms);
        for (int f = 0; f < frames; f++) {
          w.world.step();
          if (!die.resting)
            continue;
          ASSERT_LT(tiltFromFlat(die), 1.0f) << "frame " << f;
          ASSERT_LT(std::fabs(die.position.y - w.onTable(0)), 0.01f * restShapeSize(shape)) << "frame " << f;
        }
      }
    }
}

// A ball or a box-tree die lying on a box die that lies on the table
// stands still and falls asleep with it, as a single die does, and asleep
// the two keep no velocity. (Resting on each other at 16 and 33 ms frames,
// their stored velocities changed from frame to frame, and the pair never
// slept.)
TEST(RestRule, APairAtRestFallsAsleepAsASingleBodyDoes) {
  int cases = 0;
  for (int top : {REST_SPHERE, REST_BOX_TREE})
    for (float off : {0.0f, 0.0003f, 0.002f}) {
      const int n = cases++;
      for (int m = 0; m < FRAME_TIMES; m++) {
        if (!runsAt(n, m))
          continue;
        const float ms = MS_PER_FRAME[m];
        SCOPED_TRACE(std::string(restShapeName(top)) + ", " + std::to_string(static_cast<int>(ms)) + " ms, " +
                     std::to_string(off) + " off the middle");
        RestWorld w;
        w.add(REST_BOX, Vector3(0, DIE_HALF, 0));
        w.add(top, Vector3(off, 3 * DIE_HALF, 0.7f * off));
        w.start(ms);
        const int frames = static_cast<int>(5000.0f / ms);
        for (int f = 0; f < frames; f++)
          w.world.step();
        for (int k = 0; k < 2; k++) {
          EXPECT_EQ(w.body[k].resting, 1) << "body " << k;
          EXPECT_EQ(w.body[k].velocity.length(), 0.0f) << "body " << k;
        }
        EXPECT_NEAR(w.body[1].position.y, 3 * DIE_HALF, 0.01f * 2 * DIE_HALF);
      }
    }
}

}  // namespace
