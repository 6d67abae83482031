#include "game/rules/game_random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "computer_games.h"

namespace {

TEST(GameRandom, SeedsDifferAtTheSameTicks) {
  // Start-up happens at about the same millisecond every run.
  std::set<unsigned> seeds;
  for (int i = 0; i < 8; ++i)
    seeds.insert(makeRunSeed(300));
  EXPECT_GT(seeds.size(), 1u);
}

// The faces of every die the computer throws, throw by throw, as the game
// asks the table to show them.
class ThrowRecorder : public DiceTable {
public:
  std::vector<std::vector<int>> throws;
  void placeDice(const Vector3[DICE_COUNT], const int faces[DICE_COUNT],
                 const int toThrow[DICE_COUNT]) override {
    throws.emplace_back();
    for (int d = 0; d < DICE_COUNT; ++d)
      if (toThrow[d] == 1)
        throws.back().push_back(faces[d]);
  }
};

// The throws of a whole game of one computer player on one free column,
// the game's generator seeded with seed.
std::vector<std::vector<int>> computerThrows(unsigned seed) {
  ComputerGame game;
  ThrowRecorder table;
  game.game->bindServices(&game.widgets, &table, nullptr);
  GameSetup setup;
  setup.players = 1;
  game.play(setup, seed, 2000.0f, 100000);
  EXPECT_EQ(game.game->gameOver, 1) << "seed " << seed;
  return table.throws;
}

double chiSquare(const std::vector<int> &counts) {
  double total = 0, sum = 0;
  for (int c : counts)
    total += c;
  const double expected = total / static_cast<double>(counts.size());
  for (int c : counts)
    sum += (c - expected) * (c - expected) / expected;
  return sum;
}

TEST(GameRandom, ASeedRepeatsTheComputersDice) {
  std::vector<std::vector<int>> first = computerThrows(1234);
  ASSERT_GE(first.size(), 13u) << "a throw a turn at least";
  EXPECT_EQ(computerThrows(1234), first);
  EXPECT_NE(computerThrows(4321), first);
}

// Over many games every face comes up about as often, and the dice of one
// throw are drawn apart: the faces of its first two dice, taken as a pair,
// spread over the 36 pairs. The bounds are the chi-square values a fair
// draw exceeds once in a thousand (5 and 35 degrees of freedom).
TEST(GameRandom, TheComputersDiceSpreadOverTheFaces) {
  std::vector<int> faces(6, 0), pairs(36, 0);
  for (unsigned seed = 1; seed <= 40; ++seed)
    for (const std::vector<int> &thrown : computerThrows(seed)) {
      for (int face : thrown) {
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        ++faces[size_t(face - 1)];
      }
      if (thrown.size() == DICE_COUNT)
        ++pairs[size_t((thrown[0] - 1) * 6 + thrown[1] - 1)];
    }
  EXPECT_LT(chiSquare(faces), 20.5) << "faces 1..6: " << ::testing::PrintToString(faces);
  EXPECT_LT(chiSquare(pairs), 66.6) << "pairs of the first two dice: " << ::testing::PrintToString(pairs);
}

}  // namespace
