#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "math/mesh_geometry.h"
#include "physics/box_frame.h"
#include "physics/contact_fixture.h"
#include "physics/joint.h"

namespace {

const float H = DIE_HALF;
const float FLOOR = TABLE_HEIGHT;
const float REST_Y = FLOOR + H;
const float FRAME = 16.0f * 0.0002f;

struct StepWorld : PlacedDice {
  explicit StepWorld(bool floor) {
    if (floor)
      addTable(*world);
    world->setGravity(-9.8f);
    world->setSubsteps(10);
    world->setSeparation(1);
    world->setRestCountdown(1);
    world->setTimeStep(FRAME);
  }
  void add(int n) {
    addAll(n);
    world->resetBodies();
    for (int k = 0; k < n; k++)
      body[k].restCountdown = 1;
  }
};

double energy(const RigidBody *dice, int n) {
  double e = 0.0;
  for (int k = 0; k < n; k++) {
    const RigidBody &d = dice[k];
    Matrix4 r, rt;
    d.rotationMatrix(r);
    rt.setTranspose(r);
    const Vector3 iw = d.spin * (rt * d.inertia * r);
    e += 0.5 * d.mass * d.velocity.lengthSquared() + 0.5 * d.spin.dot(iw) +
         d.mass * 9.8 * (d.position.y - REST_Y);
  }
  return e;
}

bool finite(const RigidBody &b) {
  return std::isfinite(b.position.x) && std::isfinite(b.position.y) && std::isfinite(b.position.z) &&
         std::isfinite(b.velocity.length()) && std::isfinite(b.spin.length()) &&
         std::isfinite(b.orientation.length());
}

// Free fall against the closed form y0 + v0 t + g t^2 / 2: the step
// integrates to first order, so its error over a fixed flight is within a
// few g t dt and halves with each halving of the substep; the drift at
// constant speed is exact.
TEST(Step, FreeFallConvergesToTheClosedForm) {
  const int frames = 50;
  const double t = frames * FRAME, g = -9.8, v0 = 0.2;
  double last = 0.0;
  for (int substeps : {10, 20, 40, 80}) {
    StepWorld w(false);
    w.world->setSubsteps(substeps);
    w.place(0, Vector3(0, 1, 0));
    w.add(1);
    w.body[0].velocity.set(0.1f, static_cast<float>(v0), 0);
    for (int f = 0; f < frames; f++)
      w.world->step();
    const double dt = FRAME / substeps;
    const double error = std::fabs(w.body[0].position.y - (1.0 + v0 * t + 0.5 * g * t * t));
    const double speedError = std::fabs(w.body[0].velocity.y - (v0 + g * t));
    EXPECT_LT(error, 2.0 * std::fabs(g) * t * dt) << substeps << " substeps";
    EXPECT_LT(speedError, 2.0 * std::fabs(g) * dt) << substeps << " substeps";
    EXPECT_NEAR(w.body[0].position.x, 0.1 * t, 1e-5);
    EXPECT_EQ(w.body[0].resting, 0);
    if (last > 0.0) {
      EXPECT_GT(last / error, 1.6) << substeps << " substeps: the error must halve with the substep";
      EXPECT_LT(last / error, 2.5) << substeps << " substeps: first order, not better by chance";
    }
    last = error;
  }
}

// A body in flight, even at the top of its path, is never taken as resting;
// a die lying on the table is.
TEST(Step, RestTestUsesTheMagnitudeOfGravity) {
  StepWorld w(true);
  w.place(0, Vector3(0, 0.2f, 0));
  w.add(1);
  w.body[0].velocity.set(0.01f, 0.03f, 0);
  for (int f = 0; f < 40; f++) {
    w.world->step();
    ASSERT_EQ(w.body[0].resting, 0) << "frame " << f;
    ASSERT_GT(w.body[0].position.y, REST_Y + 0.005f);
  }
  StepWorld table(true);
  table.place(0, Vector3(0, REST_Y - 0.0001f, 0));
  table.add(1);
  for (int f = 0; f < 60; f++)
    table.world->step();
  EXPECT_EQ(table.body[0].resting, 1);
}

// A step of 0 ms (or less) returns at once; the next real step is sound.
TEST(Step, ZeroTimeStepChangesNothing) {
  DiceScene s(7);
  s.spinAndRelease(20);
  for (int f = 0; f < 30; f++)
    s.frame(16);
  for (float t : {0.0f, -1.0f, NAN}) {
    RigidBody before[DICE];
    for (int k = 0; k < DICE; k++)
      std::memcpy(static_cast<void *>(&before[k]), &s.dice[k], sizeof(RigidBody));
    s.world.setTimeStep(t);
    s.world.step();
    for (int k = 0; k < DICE; k++) {
      EXPECT_EQ(std::memcmp(&before[k], &s.dice[k], sizeof(RigidBody)), 0) << "die " << k;
      // The copies share the shape pointers (all null for dice).
      std::memset(static_cast<void *>(&before[k]), 0, sizeof(RigidBody));
    }
  }
  s.frame(0.0f);
  s.frame(16);
  for (const RigidBody &d : s.dice)
    EXPECT_TRUE(finite(d));
}

// A die sliding slowly over a die that lies on the table is stopped by the
// friction between the two, and drags the lower die no way backwards.
TEST(Step, BodyFrictionStopsADieSlidingOnAnother) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y, 0));
  w.place(1, Vector3(0.001f, REST_Y + 2 * H - 0.00002f, 0.0005f));
  w.add(2);
  w.body[1].velocity.set(0.05f, 0, 0);
  float last = 0.05f;
  for (int f = 0; f < 20; f++) {
    w.world->step();
    const float slide = w.body[1].velocity.x - w.body[0].velocity.x;
    ASSERT_LE(slide, last + 1e-6f) << "frame " << f;
    ASSERT_GE(w.body[0].velocity.x, -1e-4f) << "frame " << f;
    last = slide;
  }
  EXPECT_LT(std::fabs(last), 1e-3f);
  EXPECT_LT(w.body[1].position.x, 0.001f + 0.05f * 20 * FRAME);
  EXPECT_GT(flatness(w.body[1]), 0.999f);
}

// A die sliding flat on the table slows down frame after frame.
TEST(Step, DieSlidingOnTheTableSlowsDown) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y - 0.00005f, 0));
  w.add(1);
  w.body[0].velocity.set(0.6f, 0, 0.2f);
  float last = 0.7f;
  for (int f = 0; f < 200; f++) {
    w.world->step();
    const float speed = std::hypot(w.body[0].velocity.x, w.body[0].velocity.z);
    ASSERT_LE(speed, last + 1e-4f) << "frame " << f;
    last = speed;
  }
  EXPECT_LT(last, 0.05f);
  EXPECT_GT(flatness(w.body[0]), 0.999f);
}

// Dropped flat, a die settles, then stays put for five simulated seconds
// with one axis vertical.
TEST(Step, DieDroppedFlatSettlesAndStays) {
  StepWorld w(true);
  w.place(0, Vector3(0, 0.05f, 0));
  w.add(1);
  int frames = 0;
  while (frames < 400 && !w.body[0].resting) {
    w.world->step();
    frames++;
  }
  ASSERT_LT(frames, 400);
  const Vector3 settled = w.body[0].position;
  for (int f = 0; f < 5000 / 16; f++) {
    w.world->step();
    ASSERT_LT((w.body[0].position - settled).length(), 1e-5f);
    ASSERT_GT(flatness(w.body[0]), 0.999f);
  }
  EXPECT_NEAR(w.body[0].position.y, REST_Y, 0.0002f);
}

// The energy after each bounce is below the energy before it: the energy
// at each apex of the centre's path is lower than at the one before, for
// flat and tilted drops. (Within a flight the explicit integrator gains a
// little, so single frames are not compared.)
TEST(Step, BouncesLoseEnergy) {
  const Vector3 poses[] = {{0, 0, 0}, {20, 0, 10}, {35, 10, 45}, {0, 0, 44}};
  for (Vector3 e : poses) {
    StepWorld w(true);
    w.place(0, Vector3(0, 0.06f, 0), e);
    w.add(1);
    w.body[0].spin.set(3, 0, 5);
    double before = energy(w.body, 1), apex = before;
    bool rising = false;
    for (int f = 0; f < 400; f++) {
      w.world->step();
      const bool up = w.body[0].velocity.y > 0.0f;
      if (rising && !up) {
        const double now = energy(w.body, 1);
        EXPECT_LT(now, apex) << "pose " << e.x << " " << e.y << " " << e.z << " frame " << f;
        apex = now;
      }
      rising = up;
    }
    EXPECT_LT(energy(w.body, 1), 0.01 * before);
  }
}

// A die thrown flat across a die that lies on the table loses energy.
TEST(Step, DieSlidingOverAnotherDieLosesEnergy) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y, 0));
  w.place(1, Vector3(-0.012f, REST_Y + 2 * H - 0.0001f, 0.001f));
  w.add(2);
  w.body[1].velocity.set(0.5f, 0, 0);
  const double start = energy(w.body, 2);
  for (int f = 0; f < 300; f++) {
    w.world->step();
    ASSERT_LE(energy(w.body, 2), start + 1e-4) << "frame " << f;
    ASSERT_TRUE(finite(w.body[0]) && finite(w.body[1]));
  }
  EXPECT_LT(energy(w.body, 2), start);
}

TEST(Step, FixedBodyNeverMoves) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y - 0.001f, 0));
  w.place(1, Vector3(0.002f, REST_Y + 2 * H - 0.001f, 0.001f));
  w.add(2);
  w.body[0].fixed = 1;
  const Vector3 p = w.body[0].position;
  const Quaternion q = w.body[0].orientation;
  for (int f = 0; f < 100; f++)
    w.world->step();
  EXPECT_EQ(w.body[0].position.x, p.x);
  EXPECT_EQ(w.body[0].position.y, p.y);
  EXPECT_EQ(w.body[0].orientation.w, q.w);
  EXPECT_GT(w.body[1].position.y, p.y + H);
  EXPECT_TRUE(finite(w.body[1]));
}

}  // namespace

namespace {

// With a nonsensical inertia the impulse denominator turns negative: the
// contact is skipped instead of pulling the die into the table (a reversed
// impulse) or flinging it away (a vanishing denominator).
TEST(Step, UnsafeImpulseDenominatorNeverReverses) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y + 0.0005f, 0), Vector3(10, 0, 5));
  w.add(1);
  w.body[0].velocity.set(0.05f, -0.5f, 0);
  w.body[0].inverseInertia.setIdentity();
  for (int k = 0; k < 3; k++)
    w.body[0].inverseInertia.m[k][k] = -1e5f;
  w.world->setSubsteps(1);
  for (int f = 0; f < 10; f++) {
    const float before = w.body[0].velocity.y;
    w.world->step();
    ASSERT_TRUE(finite(w.body[0]));
    ASSERT_GE(w.body[0].velocity.y, before - 9.8f * FRAME * 1.001f) << "frame " << f;
    ASSERT_LT(w.body[0].velocity.length(), 10.0f);
  }
}

}  // namespace

namespace {

// A polyhedral body's collision mesh follows the body: each substep carries
// its vertices to the pose the substep starts from.
TEST(Step, MeshBodyCarriesItsMeshToItsPose) {
  StepWorld w(false);
  w.world->setGravity(0);
  w.place(0, Vector3(0.5f, 0.25f, -1), Vector3(0, 90, 0));
  MeshGeometry mesh;
  ASSERT_TRUE(mesh.allocate(1, 0));
  mesh.vertices[0].position.set(1, 0, 0);
  mesh.vertices[0].normal.set(1, 0, 0);
  w.body[0].shapeType = SHAPE_MESH;
  w.body[0].mesh = &mesh;
  w.add(1);
  w.world->step();
  Matrix4 m, r;
  w.body[0].worldMatrix(m);
  w.body[0].rotationMatrix(r);
  const Vector3 expected = Vector3(1, 0, 0) * m;
  EXPECT_NEAR((mesh.vertices[0].worldPosition - expected).length(), 0.0f, 1e-6f);
  EXPECT_NEAR((mesh.vertices[0].worldNormal - Vector3(1, 0, 0) * r).length(), 0.0f, 1e-6f);
  EXPECT_GT((expected - Vector3(1.5f, 0.25f, -1)).length(), 0.5f);  // turned, not just moved
  w.body[0].mesh = nullptr;
}

}  // namespace

namespace {

// A die lying on the table and sliding over it is held up by its corners
// against gravity, and slowed by Coulomb friction: by the friction times
// gravity in each substep, once its corners meet the table.
TEST(Step, RestingPlaneContactsSupportAndOpposeSliding) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y - 0.0001f, 0));
  w.add(1);
  w.body[0].velocity.set(0.3f, 0, 0);
  w.world->setSubsteps(1);
  for (int s = 0; s < 4; s++)
    w.world->step();
  const float before = w.body[0].velocity.x;
  const int substeps = 6;
  for (int s = 0; s < substeps; s++) {
    w.world->step();
    EXPECT_GT(w.body[0].position.y, REST_Y - 0.0001f) << "substep " << s;
    EXPECT_GT(w.body[0].velocity.y, -9.8f * FRAME * 1.01f) << "substep " << s;
  }
  const float coulomb = TABLE_FRICTION * 9.8f * FRAME * substeps;
  EXPECT_NEAR(before - w.body[0].velocity.x, coulomb, 0.02f * coulomb);
  EXPECT_NEAR(w.body[0].velocity.z, 0.0f, 1e-4f);
  EXPECT_GT(flatness(w.body[0]), 0.9999f);
}

// A body driven into a partner does not advance into it: the part of its
// substep's displacement that runs into the contact is taken away.
TEST(Step, ContactStopsTheMotionIntoThePartner) {
  StepWorld w(false);
  w.world->setGravity(0);
  w.world->setSeparation(0);
  w.world->setSubsteps(1);
  w.place(0, Vector3(0, 0.5f, 0));
  w.place(1, Vector3(2 * H - 0.0002f, 0.501f, 0.0015f));
  w.add(2);
  w.body[0].velocity.set(1.0f, 0, 0);
  w.world->step();
  ASSERT_NE(w.body[0].contactMarks, 0);
  EXPECT_LE(w.body[0].position.x, 1e-6f);
  EXPECT_FLOAT_EQ(w.body[1].position.x, 2 * H - 0.0002f);
}

// The push-out that ends a substep lifts a die out of the table by the
// depth of its deepest corner.
TEST(Step, PushOutLiftsByTheDeepestCorner) {
  StepWorld w(true);
  w.world->setGravity(0);
  w.world->setSubsteps(1);
  w.place(0, Vector3(0, 0.01f, 0), Vector3(0, 10, 20));
  w.add(1);
  Matrix4 r;
  w.body[0].rotationMatrix(r);
  float lowest = 0.0f;
  for (const auto &s : BOX_POINT_SIGNS) {
    Vector3 local;
    for (int k = 0; k < 3; k++)
      local += w.body[0].boxAxis[k] * (s[k] * H);
    lowest = std::fmin(lowest, (local * r).y);
  }
  w.body[0].position.y = FLOOR - lowest - 0.0008f;
  w.world->step();
  EXPECT_NEAR(w.body[0].position.y + lowest, FLOOR, 1e-6f);
}

// The contact tolerance of a step's first substep (0.015, three die sizes)
// widens only the gates of the tree walks: a sphere within it above the
// floor touches nothing and floats on, in the first substep and after.
TEST(Step, ASphereWithinTheFirstSubstepsMarginTouchesNothing) {
  for (int substeps : {1, 2}) {
    StepWorld w(true);
    w.world->setGravity(0);
    w.world->setSubsteps(substeps);
    w.place(0, Vector3(0, FLOOR + 0.01f + 0.005f, 0));
    w.body[0].shapeType = SHAPE_SPHERE;
    w.body[0].radius = 0.01f;
    w.add(1);
    w.world->step();
    EXPECT_EQ(w.body[0].contactMarks, 0) << substeps << " substeps";
    EXPECT_FLOAT_EQ(w.body[0].position.y, FLOOR + 0.015f);
  }
}

}  // namespace

namespace {

double kinetic(const RigidBody *dice, int n) {
  double e = energy(dice, n);
  for (int k = 0; k < n; k++)
    e -= dice[k].mass * 9.8 * (dice[k].position.y - REST_Y);
  return e;
}

// Two dice meeting in free space, face first or corner first: every
// contact of a die shares one impulse, and a bent impulse that would add
// energy falls back to the normal, so the pair never leaves with more
// energy than it brought, and the faster die is slowed.
TEST(Step, DiceMeetingGainNoEnergy) {
  const Vector3 poses[] = {{0, 0, 0}, {0, 30, 0}, {20, 0, 40}, {35, 10, 50}, {-15, 60, 25}};
  for (Vector3 e : poses) {
    StepWorld w(false);
    w.world->setGravity(0);
    w.place(0, Vector3(0, 0.5f, 0));
    w.place(1, Vector3(0.02f, 0.5012f, 0.0009f), e);
    w.add(2);
    w.body[0].velocity.set(0.5f, 0, 0);
    const double start = kinetic(w.body, 2);
    bool met = false;
    for (int f = 0; f < 60; f++) {
      w.world->step();
      met = met || w.body[1].velocity.length() > 0.01f;
      ASSERT_LE(kinetic(w.body, 2), start * 1.001)
          << "turned " << e.x << ", " << e.y << ", " << e.z << " frame " << f;
    }
    EXPECT_TRUE(met);
    EXPECT_LT(w.body[0].velocity.x, 0.5f);
  }
}

}  // namespace

namespace {

// A body whose state is not a finite number (NaN or infinite position,
// velocity, spin, orientation or force) is stopped and left out of every
// contact, with one message naming it; the die stacked on it and the die
// beside it keep finite poses above the table and come to rest, even when
// the spoilt body is kinematic (its pairs are always candidates: its NaN
// reached the die beside it) or tied to the one beside it by a joint.
TEST(Step, BodyWhoseStateIsNotFiniteIsStoppedAlone) {
  const float nan = std::nanf(""), inf = INFINITY;
  const struct {
    const char *name;
    void (*spoil)(RigidBody &, float);
  } cases[] = {
      {"position", [](RigidBody &b, float v) { b.position.x = v; }},
      {"velocity", [](RigidBody &b, float v) { b.velocity.y = v; }},
      {"spin", [](RigidBody &b, float v) { b.spin.z = v; }},
      {"orientation", [](RigidBody &b, float v) { b.orientation.x = v; }},
      {"force", [](RigidBody &b, float v) { b.force.y = v; }},
  };
  for (const auto &c : cases)
    for (float bad : {nan, inf})
      for (int tie = 0; tie < 3; tie++) {
        SCOPED_TRACE(std::string(c.name) + (std::isnan(bad) ? " NaN" : " infinite") +
                     (tie == 1   ? ", kinematic"
                      : tie == 2 ? ", jointed"
                                 : ""));
        StepWorld w(true);
        w.place(0, Vector3(0, REST_Y, 0));
        w.place(1, Vector3(0.0003f, REST_Y + 2 * H - 0.0002f, 0.0002f), Vector3(0, 20, 0));
        w.place(2, Vector3(2 * H + 0.0002f, REST_Y, 0.001f));
        w.add(3);
        if (tie == 1)
          w.body[0].kinematic = 1;
        Joint *j = nullptr;
        if (tie == 2) {
          j = new Joint;
          j->bodyA = &w.body[0];
          j->bodyB = &w.body[2];
          j->anchorA = Vector3(H + 0.0001f, 0, 0);
          j->anchorB = Vector3(-H - 0.0001f, 0, 0);
          ASSERT_EQ(w.world->addJointGroup(j), 0);
        }
        for (int f = 0; f < 5; f++)
          w.world->step();
        c.spoil(w.body[0], bad);
        testing::internal::CaptureStderr();
        for (int f = 0; f < 120; f++)
          w.world->step();
        const std::string said = testing::internal::GetCapturedStderr();
        for (int k = 1; k < 3; k++) {
          EXPECT_TRUE(finite(w.body[k])) << k;
          EXPECT_GT(w.body[k].position.y, FLOOR) << k;
          // (Two dice tied side by side on the table never lie still.)
          if (tie != 2) {
            EXPECT_LT(w.body[k].velocity.length(), 0.01f) << k;
          }
        }
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("body 0 has a " + std::string(c.name)), std::string::npos) << said;
        // A pose that is not finite keeps the body stopped; a sound pose
        // lets it move on from rest.
        const bool pose = std::string(c.name) == "position" || std::string(c.name) == "orientation";
        EXPECT_EQ(w.world->nonFinite[0], pose ? 1 : 0);
        if (pose) {
          EXPECT_EQ(w.body[0].velocity.length(), 0.0f);
          EXPECT_EQ(w.body[0].spin.length(), 0.0f);
        }
      }
}

// A body stopped for a velocity that is not finite, whose pose is sound,
// takes part again from rest: it falls onto the table and lies there.
TEST(Step, BodyStoppedForItsVelocityFallsAgainFromRest) {
  StepWorld w(true);
  w.place(0, Vector3(0, REST_Y + 0.01f, 0));
  w.add(1);
  w.body[0].velocity = Vector3(std::nanf(""), 0, 0);
  testing::internal::CaptureStderr();
  for (int f = 0; f < 300; f++)
    w.world->step();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(w.world->nonFinite[0], 0);
  EXPECT_NEAR(w.body[0].position.y, REST_Y, 0.01f * H);
  EXPECT_NEAR(w.body[0].position.x, 0.0f, 1e-6f);
}

}  // namespace
