// Human throws of the five dice through the game's own throw code on the
// physics world: spun in the hand for a random while, released, stepped
// until still, read. Shared by the fairness test and its long benchmark.
#ifndef QUORVEL_TESTS_GAME_DICE_FAIRNESS_H
#define QUORVEL_TESTS_GAME_DICE_FAIRNESS_H

#include <functional>
#include <vector>

#include "game/rules/dice_throw.h"
#include "game/rules/game_app.h"
#include "game/binding/physics_dice_world.h"
#include "physics/frame_schedule.h"

struct FairnessReport {
  long throws = 0;
  long counts[DICE_COUNT][7] = {};  // [die][face]
  int maxSettleFrames = 0;          // frames from release until still
  long unsettled = 0;               // throws still moving after the frame limit
  float maxRadiusSquared = 0.0f;    // x^2 + z^2 of the farthest die at rest
  long outsideTable = 0;            // dice at rest beyond the containment radius

  // Chi-square of one die's faces against equal frequencies (5 degrees of
  // freedom), and of all dice together.
  double chiSquare(int die) const;
  double chiSquareAll() const;
};

// The 0.999 quantile of chi-square with 5 degrees of freedom: a value
// below it passes the test at p > 0.001.
const double CHI_SQUARE_5_P001 = 20.515;

struct DiePose {
  Vector3 position;
  Quaternion orientation;
};

// Throws under a schedule of frame times, measured in game time from the
// release: how long they take to lie still, how much their energy ever
// rises over what they had at the release, how deep one die ever reaches
// into another, and how the dice lie when they are read.
struct ScheduleReport {
  long throws = 0;
  long counts[7] = {};                 // faces read, all dice together
  long dieCounts[DICE_COUNT][7] = {};  // faces read, [die][face]
  long unsettled = 0;                  // still moving at the time limit
  long notFlat = 0;                    // dice read while not lying flat
  double maxSettleMs = 0.0;            // release until still, slowest throw
  double sumSettleMs = 0.0;
  long sumSettleFrames = 0;
  double worstEnergyRise = 0.0;  // over the release energy, as a fraction
  double worstOverlap = 0.0;     // die into die, as a fraction of the half extent
  // Each throw as it was read: the five faces, and where each die lay and
  // how it was turned.
  std::vector<int> faces;
  std::vector<DiePose> poses;
  // Of all dice together, and the largest of the five dice's own (the
  // dice of one throw share its hold time, so their faces are not quite
  // independent of each other).
  double chiSquare() const;
  double worstDieChiSquare() const;
};

class FairnessBench {
public:
  FairnessBench();
  ~FairnessBench();
  FairnessBench(const FairnessBench &) = delete;
  FairnessBench &operator=(const FairnessBench &) = delete;

  // Runs throws at the given frame time from rand() seeded with seed.
  void run(unsigned seed, long throws, float frameMs, int maxFrames, FairnessReport &report);
  // Runs throws with frame times drawn from schedule, each stepped until
  // still or until limitMs of game time.
  void runSchedule(unsigned seed, long throws, FrameSchedule schedule, double limitMs,
                   ScheduleReport &report);
  // One throw as runSchedule's, from rand() seeded with seed, held in the
  // hand for holdMs: when holdMs is a multiple of the increment and of
  // every frame time longer than it, every schedule releases the dice
  // after the same increments in the hand.
  void runHeld(unsigned seed, FrameSchedule &schedule, double holdMs, double limitMs, ScheduleReport &report);
  // Steps the dice of the last throw on until sinceReleaseMs of game time
  // have passed since their release.
  void rollOn(FrameSchedule &schedule, double sinceReleaseMs);
  // Releases the dice where place puts them (all five bodies, after the
  // release) and steps them as runSchedule does, as one throw.
  void runPlaced(const std::function<void(RigidBody *[DICE_COUNT])> &place, FrameSchedule schedule,
                 double limitMs, ScheduleReport &report);
  const RigidBody &die(int d) const { return table.dice[d].body; }

private:
  void prepareAll();
  void holdFor(FrameSchedule &schedule, double holdMs);
  void rollUntilStill(FrameSchedule &schedule, double limitMs, ScheduleReport &report);

  // Game time since the last release.
  double rolledMs = 0.0;
  GameApp game;
  PhysicsWorld world;
  PhysicsDiceWorld dice;
  SoundPlayer silence;
  DiceThrow table;
};

#endif
