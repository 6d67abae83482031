// The last turn of a throw: a die that comes to rest leaning, with a face
// nearly up, ends on that face however its axes point; and the frame time
// of the display changes nothing of a throw, neither the faces it ends on
// nor the way the dice move to them.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dice_fairness.h"
#include "die_faces.h"
#include "test_scale.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
const float HALF = DIE_HALF_EXTENT;

// What holds the leaning die as it is let go: another die lying flat where
// it falls, nothing (it stands on an edge), or the table's rim, which
// turns it back as it falls outwards.
enum Support { BESIDE_A_DIE, ON_ITS_EDGE, AT_THE_RIM };
const char *const SUPPORT_NAMES[] = {"beside a die", "on its edge", "at the rim"};

// Die 0 turned as leanDie says, and what holds it.
struct Lean {
  int face;
  float spin, tilt, heading;
  Support support;

  // The face nearest up: a tilt past a right angle brings the opposite
  // face up (the faces opposite each other add up to 7).
  int faceNearlyUp() const { return std::fabs(tilt) < 90.0f ? face : 7 - face; }
  std::string name() const {
    return std::string(SUPPORT_NAMES[support]) + ", face " + std::to_string(face) + " spun " +
           std::to_string(static_cast<int>(spin)) + ", tilted " + std::to_string(static_cast<int>(tilt)) +
           ", heading " + std::to_string(static_cast<int>(heading));
  }
};

// Die 0 as lean says, on its lowest edge a hair above the table; the die
// that holds it (die 1) a twentieth of a half extent from where die 0
// falls, turned with it; the other dice apart near the table's edge.
void placeLeaning(const Lean &lean, RigidBody *d[]) {
  for (int k = 0; k < DICE_COUNT; ++k) {
    d[k]->position.set(-0.08f + 0.04f * k, TABLE_HEIGHT + HALF, -0.08f);
    d[k]->orientation.setIdentity();
  }
  RigidBody &die = *d[0];
  leanDie(die, lean.face, lean.spin, lean.tilt, lean.heading);
  // It falls towards the side its upper face looks away from.
  float cosine = 0.0f;
  const Vector3 up = worldFaceNormal(die, faceNearestUp(die, cosine));
  Vector3 fall(-up.x, 0.0f, -up.z);
  fall.normalize();
  const float sine = std::sqrt(1.0f - cosine * cosine);
  const float reach = HALF * (cosine + sine);  // from the centre to the table and sideways
  die.position.set(0.0f, TABLE_HEIGHT + reach + 0.02f * HALF, 0.0f);
  if (lean.support == BESIDE_A_DIE) {
    d[1]->position = die.position + fall * (reach + HALF + 0.05f * HALF);
    d[1]->position.y = TABLE_HEIGHT + HALF;
    d[1]->orientation = turnAbout(Vector3(0, 1, 0), lean.heading);
  } else if (lean.support == AT_THE_RIM) {
    const Vector3 rim = fall * std::sqrt(CONTAINMENT_RADIUS_SQUARED);
    die.position.x = rim.x;
    die.position.z = rim.z;
  }
}

// A throw as the player sees it: the faces read once the dice are still,
// and where each die lies, and how, at one time after the release.
struct Outcome {
  std::vector<int> faces;
  DiePose poses[DICE_COUNT];
  bool settled = false;
};

Outcome outcomeOf(FairnessBench &bench, FrameSchedule &schedule, const ScheduleReport &r, double watchMs) {
  bench.rollOn(schedule, watchMs);
  Outcome o;
  o.faces = r.faces;
  o.settled = r.unsettled == 0;
  for (int d = 0; d < DICE_COUNT; ++d)
    o.poses[d] = {bench.die(d).position, bench.die(d).orientation};
  return o;
}

// The same faces, and the dice where they were, turned as they were, but
// for the rounding of a float.
void expectAlike(const Outcome &o, const Outcome &reference, const std::string &what) {
  EXPECT_EQ(o.faces, reference.faces) << what;
  for (int d = 0; d < DICE_COUNT; ++d) {
    const DiePose &p = o.poses[d], &q = reference.poses[d];
    EXPECT_LT((p.position - q.position).length(), 1e-4f * HALF) << what << ", die " << d;
    const float dot = p.orientation.w * q.orientation.w + p.orientation.x * q.orientation.x +
                      p.orientation.y * q.orientation.y + p.orientation.z * q.orientation.z;
    EXPECT_GT(std::fabs(dot), 1.0f - 1e-6f) << what << ", die " << d;
  }
}

// The hold and the watch are multiples of 16 and 33 ms, so that every
// frame time below holds the dice, and rolls them, for the same increments.
const double HOLD_UNIT_MS = 16.0 * 33.0;
const int FRAME_TIMES[] = {1, 7, 33};

// The leaning die let go at frames of frameMs, and the cosine of the angle
// of its face nearest up with the vertical as it was let go.
Outcome leanAt(const Lean &lean, int frameMs, float &cosine) {
  FairnessBench bench;
  ScheduleReport r;
  bench.runPlaced(
      [&](RigidBody *d[]) {
        placeLeaning(lean, d);
        faceNearestUp(*d[0], cosine);
      },
      FrameSchedule::steady(frameMs), SETTLE_LIMIT_MS, r);
  FrameSchedule schedule = FrameSchedule::steady(frameMs);
  return outcomeOf(bench, schedule, r, 2 * HOLD_UNIT_MS);
}

// However its axes point, a die let go leaning 30 degrees off a face ends
// on that face, lying flat, and is read so: the turn that settles a
// leaning die brings it down on the face it nearly shows, never over its
// edge onto the next (a face on a negative axis, such as 6 with the die
// turned 150 degrees off 1, turned the wrong way would end on 3 or 4). The
// die settles alike at every frame time: the turn comes with the physics
// increments, which the frames only add up to.
TEST(DiceTip, ALeaningDieEndsOnTheFaceNearlyUp) {
  std::vector<Lean> leans;
  for (Support support : {BESIDE_A_DIE, ON_ITS_EDGE, AT_THE_RIM})
    for (int face = 1; face <= 6; ++face)
      for (float spin : {0.0f, 90.0f, 180.0f, 270.0f})
        for (float heading : {0.0f, 150.0f})
          leans.push_back({face, spin, 30.0f, heading, support});
  for (float spin : {0.0f, 90.0f})
    for (float tilt : {150.0f, -150.0f})
      leans.push_back({1, spin, tilt, 0.0f, BESIDE_A_DIE});

  const float flat = std::cos(2.0f * DIE_DEGREE);
  for (const Lean &lean : leans) {
    float before = 0.0f, after = 0.0f;
    const Outcome o = leanAt(lean, 16, before);
    ASSERT_NEAR(before, std::cos(30.0f * DIE_DEGREE), 1e-3f) << lean.name();
    RigidBody die;
    die.orientation = o.poses[0].orientation;
    EXPECT_TRUE(o.settled) << lean.name();
    EXPECT_EQ(faceNearestUp(die, after), lean.faceNearlyUp()) << lean.name();
    EXPECT_GE(after, flat) << lean.name();
    EXPECT_NEAR(o.poses[0].position.y, TABLE_HEIGHT + HALF, 0.05f * HALF) << lean.name();
    ASSERT_EQ(o.faces.size(), static_cast<size_t>(DICE_COUNT));
    EXPECT_EQ(o.faces[0], lean.faceNearlyUp()) << lean.name() << ": read";
    // Frames of 7 ms already fall between the increments (the seeded throws
    // are let go at 1 ms frames too).
    for (int ms : {7, 33})
      expectAlike(leanAt(lean, ms, before), o, lean.name() + " at " + std::to_string(ms) + " ms");
  }
}

Outcome throwAt(int frameMs, unsigned seed, double holdMs) {
  FairnessBench bench;
  FrameSchedule schedule = FrameSchedule::steady(frameMs);
  ScheduleReport r;
  bench.runHeld(seed, schedule, holdMs, SETTLE_LIMIT_MS, r);
  // After the reading of any throw.
  return outcomeOf(bench, schedule, r, 20 * HOLD_UNIT_MS);
}

// Frames shorter than the physics increment, and frames of two, add up to
// the same increments: the same seeded throws end on the same faces at
// 1, 7, 16 and 33 ms frames, and the dice lie exactly alike at the same
// time after the release.
TEST(DiceTip, FrameTimesChangeNoThrow) {
  const long throws = scaledCount(40, 10);
  for (long t = 0; t < throws; ++t) {
    const unsigned seed = 900u + static_cast<unsigned>(t);
    const double holdMs = HOLD_UNIT_MS * static_cast<double>(1 + t % 3);
    const Outcome reference = throwAt(16, seed, holdMs);
    EXPECT_TRUE(reference.settled) << "throw " << t;
    for (int ms : FRAME_TIMES)
      expectAlike(throwAt(ms, seed, holdMs), reference,
                  "throw " + std::to_string(t) + " at " + std::to_string(ms) + " ms");
  }
}

}  // namespace
