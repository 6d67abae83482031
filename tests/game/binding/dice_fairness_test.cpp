// Seeded human throws on the physics world: every throw settles within a
// bounded number of frames, on the table, and the faces come up evenly.
// The long run of many thousands of throws is bench/game's.
#include <cstdio>

#include <gtest/gtest.h>

#include "dice_fairness.h"
#include "test_scale.h"

namespace {

// Ten seconds of frames is the most a throw may take to lie still.
void expectFair(const FairnessReport &r, int frameLimit) {
  EXPECT_EQ(r.unsettled, 0);
  EXPECT_LE(r.maxSettleFrames, frameLimit);
  EXPECT_EQ(r.outsideTable, 0) << "farthest x^2 + z^2 " << r.maxRadiusSquared;
  for (int d = 0; d < DICE_COUNT; ++d) {
    long n = 0;
    for (int f = 1; f <= 6; ++f)
      n += r.counts[d][f];
    EXPECT_EQ(n, r.throws) << "die " << d << " read 0";
    EXPECT_LT(r.chiSquare(d), CHI_SQUARE_5_P001) << "die " << d;
  }
  EXPECT_LT(r.chiSquareAll(), CHI_SQUARE_5_P001);
}

void print(const char *what, const FairnessReport &r) {
  std::printf("%s: %ld throws, settled within %d frames, chi-square all %.2f, dice", what, r.throws,
              r.maxSettleFrames, r.chiSquareAll());
  for (int d = 0; d < DICE_COUNT; ++d)
    std::printf(" %.2f", r.chiSquare(d));
  std::printf(", farthest r^2 %.5f\n", r.maxRadiusSquared);
}

TEST(DiceFairness, SixtyFramesASecond) {
  FairnessBench bench;
  FairnessReport r;
  bench.run(1, scaledCount(500, 80), 1000.0f / 60.0f, 3000, r);
  print("60 fps", r);
  expectFair(r, 600);
}

TEST(DiceFairness, TwentyFramesASecond) {
  FairnessBench bench;
  FairnessReport r;
  bench.run(2, scaledCount(500, 120), 50.0f, 1000, r);
  print("20 fps", r);
  expectFair(r, 200);
}

}  // namespace
