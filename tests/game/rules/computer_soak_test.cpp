// Thousands of seeded all-computer games, over every number of players,
// every column kind and coefficients on and off: each must finish with
// complete grids whose totals agree with their cells.
#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

#include "computer_games.h"
#include "test_scale.h"

namespace {

const unsigned SOAK_GAMES = static_cast<unsigned>(scaledCount(3000, 250));

TEST(ComputerSoak, EverySeededGameFinishesWithConsistentGrids) {
  ComputerGame run;
  long frames = 0, turns = 0;
  int kindSeen[COLUMN_KIND_COUNT] = {};
  auto begin = std::chrono::steady_clock::now();
  for (unsigned seed = 1; seed <= SOAK_GAMES; ++seed) {
    GameSetup setup = setupForSeed(seed);
    for (int k : setup.kinds)
      kindSeen[k] += 1;
    // A turn takes at most a few steps: 13 cells, a coefficient roll per
    // column, and each of them a handful of steps.
    int limit = 12 * setup.players * 14 * static_cast<int>(setup.kinds.size()) + 40;
    int played = run.play(setup, seed, run.game->computerDelay, limit);
    frames += played;
    turns += setup.players * 13L * static_cast<long>(setup.kinds.size());
    ASSERT_EQ(run.game->gameOver, 1) << "seed " << seed << " did not finish in " << limit;
    ASSERT_EQ(checkFinishedGrid(*run.game), "") << "seed " << seed;
    ASSERT_EQ(run.game->computerGiveUps, 0) << "seed " << seed;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  for (int k = 0; k < COLUMN_KIND_COUNT; ++k)
    EXPECT_GT(kindSeen[k], 0) << "kind " << k;
  std::printf("%u computer games, %ld turns, %ld steps: %.1f us per game\n", SOAK_GAMES, turns, frames,
              1e6 * seconds / SOAK_GAMES);
}

// Short frames: the timer, not the frame count, paces the turns.
TEST(ComputerSoak, SixtyFramesASecondGivesTheSameGames) {
  ComputerGame slow, fast;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    GameSetup setup = setupForSeed(seed * 7);
    fast.play(setup, seed, fast.game->computerDelay, 100000);
    slow.play(setup, seed, 16.0f, 10000000);
    ASSERT_EQ(slow.game->gameOver, 1);
    for (int p = 0; p < setup.players; ++p)
      EXPECT_EQ(slow.game->players[p].total, fast.game->players[p].total) << seed;
  }
}

}  // namespace
