// Thousands of seeded all-computer games, over every number of players,
// every column kind and coefficients on and off: each must finish with
// complete grids whose totals agree with their cells, and every cell the
// computer fills must hold what the rules give that cell at that throw.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "computer_games.h"
#include "test_scale.h"

namespace {

const unsigned SOAK_GAMES = static_cast<unsigned>(scaledCount(3000, 250));

// The score of five dice in a category, worked out from the dice sorted
// (a, b, c, d, e), apart from the game's own counting.
int expectedScore(int category, const int faces[DICE_COUNT]) {
  int d[DICE_COUNT];
  std::copy(faces, faces + DICE_COUNT, d);
  std::sort(d, d + DICE_COUNT);
  int s = d[0] + d[1] + d[2] + d[3] + d[4];
  const bool five = d[0] == d[4];
  const bool four = d[0] == d[3] || d[1] == d[4];
  const bool threeTwo = d[0] == d[2] && d[3] == d[4] && d[2] != d[3];
  const bool twoThree = d[0] == d[1] && d[2] == d[4] && d[1] != d[2];
  bool run = true;
  for (int k = 1; k < DICE_COUNT; ++k)
    run = run && d[k] == d[k - 1] + 1;
  if (category <= CATEGORY_6) {
    int sum = 0;
    for (int v : d)
      sum += v == category + 1 ? v : 0;
    return sum;
  }
  switch (category) {
  case MINI: return s >= 21 ? s : 0;
  case MAXI: return s >= 22 ? s : 0;
  case FULL: return threeTwo || twoThree || five ? s + 20 : 0;
  case CARRE: return four ? s + 30 : 0;
  case SUITE: return run ? s + 40 : 0;  // 1 to 5 or 2 to 6
  case EIGHT: return s <= 8 ? 100 - 5 * s : 0;
  case PENTAL: return five ? s + 60 : 0;
  default: return -1;
  }
}

int expectedBonus(int upper) { return upper >= 80 ? 90 : upper >= 70 ? 60 : upper >= 60 ? 30 : 0; }

// Watches a computer game frame by frame. A frame fills at most one cell
// (a computer step either throws or decides), and after it the dice, the
// throws left and the announced cell are still those the cell was filled
// with: the turn passes only a step later.
class CellAudit {
public:
  // What the walk met, so that a soak that never meets a case is seen.
  int fills[COLUMN_KIND_COUNT] = {};
  int firstThrowCellsAfterALaterThrow = 0;
  int announcedCellsAfterALaterThrow = 0;
  int cellsZeroedByMiniMaxi = 0;
  int cellsInColumnsOfCoefficientTwoOrThree = 0;
  int bonusesShown = 0;

  void reset() { started = false; }
  const std::string &problem() const { return firstProblem; }

  void look(const GameApp &game) {
    if (started && firstProblem.empty())
      compare(game);
    std::memcpy(before, game.players, sizeof before);
    started = true;
  }

private:
  bool started = false;
  PlayerRecord before[MAX_PLAYERS];
  std::string firstProblem;

  void fail(const std::string &what) {
    if (firstProblem.empty())
      firstProblem = what;
  }

  void compare(const GameApp &game) {
    int filled = 0;
    for (int p = 0; p < MAX_PLAYERS; ++p)
      for (int c = 0; c < MAX_COLUMNS; ++c)
        for (int i = 0; i < CATEGORY_COUNT; ++i) {
          int was = before[p].columns[c].slots[i], now = game.players[p].columns[c].slots[i];
          if (was == now)
            continue;
          std::string where =
              "player " + std::to_string(p) + " column " + std::to_string(c) + " cell " + categoryId(i);
          if (was != EMPTY_SLOT) {
            fail(where + " changed from " + std::to_string(was) + " to " + std::to_string(now));
            return;
          }
          if (++filled > 1 || p != game.currentPlayer || p >= game.playerCount || c >= game.columnCount) {
            fail(where + " filled out of turn");
            return;
          }
          checkFill(game, c, i, where);
        }
    for (int p = 0; p < game.playerCount; ++p)
      checkTotals(game, p);
  }

  // The value the rules give cell i of column c now, or -1 when they do not
  // let it be filled now.
  int ruleValue(const GameApp &game, int c, int i) {
    const int *cells = before[game.currentPlayer].columns[c].slots;
    const int kind = game.columnKinds[c], t = game.throwsLeft;
    if (game.announcedColumn != -1) {
      if (game.announcedColumn != c || game.announcedCategory != i || kind != ANNOUNCED)
        return -1;
      announcedCellsAfterALaterThrow += t < 2;
    } else if (kind == ANNOUNCED && t != 2) {
      return -1;
    }
    int firstEmpty = 0, lastEmpty = CATEGORY_COUNT - 1;
    while (cells[firstEmpty] != EMPTY_SLOT)
      ++firstEmpty;
    while (cells[lastEmpty] != EMPTY_SLOT)
      --lastEmpty;
    if ((kind == TOP_DOWN && i != firstEmpty) || (kind == BOTTOM_UP && i != lastEmpty))
      return -1;
    if (kind == FIRST_THROW && t != 2) {
      firstThrowCellsAfterALaterThrow += 1;
      return 0;
    }
    const int score = expectedScore(i, game.diceFaces);
    // MINI must stay below MAXI: a cell that would break the order gets 0.
    const int mini = cells[MINI], maxi = cells[MAXI];
    if ((i == MINI && maxi != EMPTY_SLOT && maxi <= score) ||
        (i == MAXI && mini != EMPTY_SLOT && score <= mini)) {
      cellsZeroedByMiniMaxi += score > 0;
      return 0;
    }
    return score;
  }

  void checkFill(const GameApp &game, int c, int i, const std::string &where) {
    const int now = game.players[game.currentPlayer].columns[c].slots[i];
    const int expected = ruleValue(game, c, i);
    char dice[32];
    std::snprintf(dice, sizeof dice, "%d%d%d%d%d", game.diceFaces[0], game.diceFaces[1], game.diceFaces[2],
                  game.diceFaces[3], game.diceFaces[4]);
    const std::string context = where + " (kind " + std::to_string(game.columnKinds[c]) + ", dice " + dice +
                                ", throws left " + std::to_string(game.throwsLeft) + ")";
    if (expected < 0)
      fail(context + " may not be filled now");
    else if (now != expected)
      fail(context + " holds " + std::to_string(now) + ", the rules give " + std::to_string(expected));
    fills[game.columnKinds[c]] += 1;
    cellsInColumnsOfCoefficientTwoOrThree += game.players[game.currentPlayer].columns[c].slots[COEF1] > 1;
  }

  // The upper total and its bonus stay empty until the six upper cells are
  // filled; the player's total until every used column is complete.
  void checkTotals(const GameApp &game, int p) {
    const PlayerRecord &player = game.players[p];
    bool allComplete = true;
    for (int c = 0; c < game.columnCount; ++c) {
      const int *s = player.columns[c].slots;
      int upper = 0;
      bool upperFull = true;
      for (int i = 0; i < 6; ++i) {
        upperFull = upperFull && s[i] != EMPTY_SLOT;
        upper += s[i];
      }
      const int wantTotal = upperFull ? upper : EMPTY_SLOT,
                wantBonus = upperFull ? expectedBonus(upper) : EMPTY_SLOT;
      if (s[TOT1] != wantTotal || s[BON1] != wantBonus) {
        fail("player " + std::to_string(p) + " column " + std::to_string(c) + " upper total " +
             std::to_string(s[TOT1]) + " bonus " + std::to_string(s[BON1]) + ", the cells give " +
             std::to_string(wantTotal) + " and " + std::to_string(wantBonus));
        return;
      }
      bonusesShown += upperFull && before[p].columns[c].slots[BON1] == EMPTY_SLOT;
      allComplete = allComplete && s[TOT1] != EMPTY_SLOT && s[TOT2] != EMPTY_SLOT;
    }
    if (!allComplete && player.total != EMPTY_SLOT)
      fail("player " + std::to_string(p) + " total " + std::to_string(player.total) +
           " before the grid is full");
  }
};

TEST(ComputerSoak, EverySeededGameFinishesWithConsistentGrids) {
  ComputerGame run;
  CellAudit audit;
  long frames = 0, turns = 0;
  auto begin = std::chrono::steady_clock::now();
  for (unsigned seed = 1; seed <= SOAK_GAMES; ++seed) {
    GameSetup setup = setupForSeed(seed);
    // A turn takes at most a few steps: 13 cells, a coefficient roll per
    // column, and each of them a handful of steps.
    int limit = 12 * setup.players * 14 * static_cast<int>(setup.kinds.size()) + 40;
    audit.reset();
    int played =
        run.play(setup, seed, run.game->computerDelay, limit, [&](const GameApp &g) { audit.look(g); });
    frames += played;
    turns += setup.players * 13L * static_cast<long>(setup.kinds.size());
    ASSERT_EQ(audit.problem(), "") << "seed " << seed;
    ASSERT_EQ(run.game->gameOver, 1) << "seed " << seed << " did not finish in " << limit;
    ASSERT_EQ(checkFinishedGrid(*run.game), "") << "seed " << seed;
    ASSERT_EQ(run.game->computerGiveUps, 0) << "seed " << seed;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  for (int k = 0; k < COLUMN_KIND_COUNT; ++k)
    EXPECT_GT(audit.fills[k], 0) << "no cell filled in a column of kind " << k;
  EXPECT_GT(audit.firstThrowCellsAfterALaterThrow, 0);
  EXPECT_GT(audit.announcedCellsAfterALaterThrow, 0);
  EXPECT_GT(audit.cellsZeroedByMiniMaxi, 0);
  EXPECT_GT(audit.cellsInColumnsOfCoefficientTwoOrThree, 0);
  EXPECT_GT(audit.bonusesShown, 0);
  std::printf("%u computer games, %ld turns, %ld steps: %.1f us per game\n", SOAK_GAMES, turns, frames,
              1e6 * seconds / SOAK_GAMES);
  std::printf("cells after a later throw: %d first-throw-only, %d announced; %d zeroed by MINI/MAXI\n",
              audit.firstThrowCellsAfterALaterThrow, audit.announcedCellsAfterALaterThrow,
              audit.cellsZeroedByMiniMaxi);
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
