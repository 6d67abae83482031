/*
 * Throws the dice many times through the game's own table code and tallies the faces each die
 * shows. Each throw is held for a random time, released, stepped until it rests or meets the frame
 * limit, then read. Results add up in the caller's report, whose chi-square methods measure how
 * far the tallies stray from even.
 */
#include "dice_fairness.h"

#include <cstdlib>

// Slot 0 is ignored. For 60 throws 10 are expected per face, so counts of 16, 4, 10, 10, 10, 10
// give 3.6 + 3.6 = 7.2.
static double chiSquareOf(const long *counts) {
  long n = 0;
  for (int f = 1; f <= 6; ++f) n += counts[f];
  if (n == 0) return 0.0;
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
    for (int f = 1; f <= 6; ++f) all[f] += counts[d][f];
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

void FairnessBench::run(unsigned seed, long throws, float frameMs, int maxFrames,
                        FairnessReport &report) {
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
    // With 16 ms frames this is 19 steps for a hold of 300 ms and 94 for 1499 ms.
    for (int f = 0; f < handFrames; ++f) table.stepDice(game, frameMs);
    table.releaseDice();
    int frames = 0;
    do {
      table.stepDice(game, frameMs);
      ++frames;
    } while (table.diceMoving() && frames < maxFrames);
    // A throw cut off at maxFrames is still read and tallied below.
    if (table.diceMoving()) report.unsettled += 1;
    if (frames > report.maxSettleFrames) report.maxSettleFrames = frames;
    int faces[DICE_COUNT] = {};
    table.readDiceFaces(faces, game.toThrow);
    for (int d = 0; d < DICE_COUNT; ++d) {
      report.counts[d][faces[d]] += 1;
      const Vector3 &p = table.dice[d].body.position;
      float r2 = p.x * p.x + p.z * p.z;
      if (r2 > report.maxRadiusSquared) report.maxRadiusSquared = r2;
      if (r2 > CONTAINMENT_RADIUS_SQUARED) report.outsideTable += 1;
    }
    report.throws += 1;
  }
}
