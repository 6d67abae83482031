/*
 * Takes one table object through each throw in a fixed order: prepare, step in the hand, release,
 * step until still or out of time, read the faces. The plain run counts frames of one length,
 * while the schedule runs share helpers that count milliseconds and also measure energy and
 * overlap after each step. Results are added to the caller's report, which is not cleared here, so
 * several runs can accumulate in one. The chi-square figures are computed from those tallies when
 * asked for.
 */
#include "dice_fairness.h"

#include <cmath>
#include <cstdlib>

#include "physics/box_overlap.h"

// Index 0 is left out of both the total and the sum, so a die read as 0 does not affect the
// result. Counts of 12, 8, 10, 10, 10, 10 expect 10 each and give 0.4 + 0.4 = 0.8.
static double chiSquareOf(const long *counts) {
  long n = 0;
  for (int f = 1; f <= 6; ++f)
    n += counts[f];
  // Without this an empty report would divide zero by zero below.
  if (n == 0)
    return 0.0;
  double expected = static_cast<double>(n) / 6.0, sum = 0.0;
  for (int f = 1; f <= 6; ++f) {
    double d = static_cast<double>(counts[f]) - expected;
    sum += d * d / expected;
  }
  return sum;
}

double FairnessReport::chiSquare(int die) const { return chiSquareOf(counts[die]); }

double FairnessReport::chiSquareAll() const {
  long all[7] = {};
  for (int d = 0; d < DICE_COUNT; ++d)
    for (int f = 1; f <= 6; ++f)
      all[f] += counts[d][f];
  return chiSquareOf(all);
}

// The game is made without a configuration file; it is never saved.
FairnessBench::FairnessBench()
    : game("/nonexistent/quorvel-fairness.ini"), dice(world), table(game, dice, silence) {
  game.bindServices(nullptr, &table, nullptr);
  game.playerCount = 1;
  game.currentPlayer = 0;
  game.controls[0] = 0;
  game.fiveDiceMode = 1;
}

FairnessBench::~FairnessBench() = default;

// frameMs must be above zero. At 50 ms the hold comes to between 7 and 30 frames.
void FairnessBench::run(unsigned seed, long throws, float frameMs, int maxFrames, FairnessReport &report) {
  std::srand(seed);
  for (long t = 0; t < throws; ++t) {
    for (int d = 0; d < DICE_COUNT; ++d) {
      game.toThrow[d] = 1;
      game.kept[d] = 0;
    }
    table.prepareThrow(game.toThrow, 1);
    // The player holds the dice for a third of a second to a second and a
    // half before the click.
    int handFrames = static_cast<int>((300 + std::rand() % 1200) / frameMs) + 1;
    for (int f = 0; f < handFrames; ++f)
      table.stepDice(game, frameMs);
    table.releaseDice();
    int frames = 0;
    // The dice are stepped once before they are first asked whether they move, so even a maxFrames
    // of 0 gives one frame.
    do {
      table.stepDice(game, frameMs);
      ++frames;
    } while (table.diceMoving() && frames < maxFrames);
    if (table.diceMoving())
      report.unsettled += 1;
    if (frames > report.maxSettleFrames)
      report.maxSettleFrames = frames;
    // A throw cut off by the frame limit is still read and counted. A face of 0 lands in slot 0,
    // which the chi-square skips.
    int faces[DICE_COUNT] = {};
    table.readDiceFaces(faces, game.toThrow);
    for (int d = 0; d < DICE_COUNT; ++d) {
      report.counts[d][faces[d]] += 1;
      const Vector3 &p = table.dice[d].body.position;
      float r2 = p.x * p.x + p.z * p.z;
      if (r2 > report.maxRadiusSquared)
        report.maxRadiusSquared = r2;
      if (r2 > CONTAINMENT_RADIUS_SQUARED)
        report.outsideTable += 1;
    }
    report.throws += 1;
  }
}

double ScheduleReport::chiSquare() const { return chiSquareOf(counts); }

double ScheduleReport::worstDieChiSquare() const {
  double worst = 0.0;
  for (int d = 0; d < DICE_COUNT; ++d)
    worst = std::fmax(worst, chiSquareOf(dieCounts[d]));
  return worst;
}

namespace {

// Moment of inertia of a solid cube per unit of mass, side squared over 6; throwEnergy multiplies
// it by the mass.
const double DIE_INERTIA = (2.0 * DIE_HALF_EXTENT) * (2.0 * DIE_HALF_EXTENT) / 6.0;
const double REST_HEIGHT = TABLE_HEIGHT + DIE_HALF_EXTENT;

double throwEnergy(const MeshGeometry *dice) {
  double e = 0.0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    const RigidBody &b = dice[d].body;
    // Motion, spin and height above lying flat. The height term is subtracted, so it adds energy
    // for a raised die when GAME_GRAVITY is negative.
    e += 0.5 * b.mass * b.velocity.lengthSquared() + 0.5 * b.mass * DIE_INERTIA * b.spin.lengthSquared() -
         b.mass * GAME_GRAVITY * (b.position.y - REST_HEIGHT);
  }
  return e;
}

OverlapBox overlapBox(const RigidBody &b) {
  OverlapBox o;
  Matrix4 r;
  b.rotationMatrix(r);
  const Vector3 p = b.position;
  o.centre[0] = p.x;
  o.centre[1] = p.y;
  o.centre[2] = p.z;
  for (int k = 0; k < 3; ++k) {
    // Turns the body's own axis into world space, as the overlap test compares boxes of different
    // dice.
    Vector3 a = b.boxAxis[k] * r;
    o.axis[k][0] = a.x;
    o.axis[k][1] = a.y;
    o.axis[k][2] = a.z;
    o.half[k] = b.halfExtent[k];
  }
  return o;
}

double worstPairOverlap(const MeshGeometry *dice) {
  OverlapBox box[DICE_COUNT];
  for (int d = 0; d < DICE_COUNT; ++d)
    box[d] = overlapBox(dice[d].body);
  double worst = 0.0;
  // Starting j after i takes each pair once, 10 pairs for five dice, and never a die with itself.
  for (int i = 0; i < DICE_COUNT; ++i)
    for (int j = i + 1; j < DICE_COUNT; ++j) {
      const double o = boxOverlapDepth(box[i], box[j]);
      if (o > worst)
        worst = o;
    }
  return worst / DIE_HALF_EXTENT;
}

// Largest |cos| between a die axis and the vertical: 1 when it lies flat.
float dieFlatness(const RigidBody &b) {
  Matrix4 r;
  b.rotationMatrix(r);
  float best = 0.0f;
  for (int k = 0; k < 3; ++k) {
    float y = std::fabs((b.boxAxis[k] * r).y);
    if (y > best)
      best = y;
  }
  return best;
}

}  // namespace

// The schedule is a copy that runs on from throw to throw, leaving the caller's untouched. runHeld
// takes a reference instead, so the caller can pass the same schedule on to rollOn.
void FairnessBench::runSchedule(unsigned seed, long throws, FrameSchedule schedule, double limitMs,
                                ScheduleReport &report) {
  std::srand(seed);
  for (long t = 0; t < throws; ++t) {
    prepareAll();
    holdFor(schedule, 300 + std::rand() % 1200);
    table.releaseDice();
    rollUntilStill(schedule, limitMs, report);
  }
}

void FairnessBench::runHeld(unsigned seed, FrameSchedule &schedule, double holdMs, double limitMs,
                            ScheduleReport &report) {
  std::srand(seed);
  prepareAll();
  holdFor(schedule, holdMs);
  table.releaseDice();
  rollUntilStill(schedule, limitMs, report);
}

// Continues from the time rollUntilStill left in rolledMs. Whole frames may overshoot: from 990 ms
// towards 1000, a 16 ms frame ends at 1006. A time already passed steps nothing.
void FairnessBench::rollOn(FrameSchedule &schedule, double sinceReleaseMs) {
  while (rolledMs < sinceReleaseMs) {
    const float ms = schedule.next();
    table.stepDice(game, ms);
    rolledMs += ms;
  }
}

// Frames in the hand until holdMs have passed.
void FairnessBench::holdFor(FrameSchedule &schedule, double holdMs) {
  for (double held = 0.0; held < holdMs;) {
    const float ms = schedule.next();
    table.stepDice(game, ms);
    held += ms;
  }
}

void FairnessBench::runPlaced(const std::function<void(RigidBody *[DICE_COUNT])> &place,
                              FrameSchedule schedule, double limitMs, ScheduleReport &report) {
  prepareAll();
  table.releaseDice();
  RigidBody *bodies[DICE_COUNT];
  for (int d = 0; d < DICE_COUNT; ++d)
    bodies[d] = &table.dice[d].body;
  // The pointers lead into the table's own dice, so what place writes is what the first step and
  // the starting energy see.
  place(bodies);
  rollUntilStill(schedule, limitMs, report);
}

void FairnessBench::prepareAll() {
  for (int d = 0; d < DICE_COUNT; ++d) {
    game.toThrow[d] = 1;
    game.kept[d] = 0;
  }
  table.prepareThrow(game.toThrow, 1);
}

// From the release: frames until the dice are still or the time is up,
// watching the energy and the overlaps; then the reading.
void FairnessBench::rollUntilStill(FrameSchedule &schedule, double limitMs, ScheduleReport &report) {
  // Taken before the first step, as the base for the rise: from 2.0 to 2.06 is 0.03. It is also
  // the divisor, so it must not be zero.
  const double start = throwEnergy(table.dice);
  double elapsed = 0.0;
  long frames = 0;
  do {
    const float ms = schedule.next();
    table.stepDice(game, ms);
    elapsed += ms;
    ++frames;
    const double rise = (throwEnergy(table.dice) - start) / start;
    if (rise > report.worstEnergyRise)
      report.worstEnergyRise = rise;
    const double overlap = worstPairOverlap(table.dice);
    if (overlap > report.worstOverlap)
      report.worstOverlap = overlap;
  } while (table.diceMoving() && elapsed < limitMs);
  rolledMs = elapsed;
  if (table.diceMoving())
    report.unsettled += 1;
  if (elapsed > report.maxSettleMs)
    report.maxSettleMs = elapsed;
  report.sumSettleMs += elapsed;
  report.sumSettleFrames += frames;
  int faces[DICE_COUNT] = {};
  table.readDiceFaces(faces, game.toThrow);
  for (int d = 0; d < DICE_COUNT; ++d) {
    report.counts[faces[d]] += 1;
    report.dieCounts[d][faces[d]] += 1;
    // Faces and poses are appended in die order, so in a report that began empty, die d of throw t
    // is at t * DICE_COUNT + d.
    report.faces.push_back(faces[d]);
    report.poses.push_back({table.dice[d].body.position, table.dice[d].body.orientation});
    // A cosine of 0.99 allows a lean of about 8 degrees.
    if (dieFlatness(table.dice[d].body) < 0.99f)
      report.notFlat += 1;
  }
  report.throws += 1;
}
