#include "game/rules/game_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

TEST(GameRandom, SeedsDifferAtTheSameTicks) {
  // Start-up happens at about the same millisecond every run.
  std::set<unsigned> seeds;
  for (int i = 0; i < 8; ++i)
    seeds.insert(makeRunSeed(300));
  EXPECT_GT(seeds.size(), 1u);
}

TEST(GameRandom, ASetSeedRepeatsTheDraws) {
  seedGameRandom(1234);
  int a = std::rand(), b = std::rand();
  seedGameRandom(1234);
  EXPECT_EQ(std::rand(), a);
  EXPECT_EQ(std::rand(), b);
}

}  // namespace
