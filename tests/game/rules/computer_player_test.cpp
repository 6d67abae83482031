// The computer player's choices on given dice and grids, and its turn on
// the timer.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "game/rules/computer_player.h"
#include "game_fakes.h"

namespace {

typedef std::vector<int> Dice;
const int ALL_THROWN[5] = {1, 1, 1, 1, 1};

// A player with the given column kinds, its cells filled where fill says.
struct Grid {
  PlayerRecord player;
  std::vector<int> kinds;
  explicit Grid(std::vector<int> k) : kinds(k) {
    for (ScoreColumn &c : player.columns)
      c.clear();
  }
  void fill(int column, std::vector<int> categories) {
    for (int i : categories)
      player.columns[column].slots[i] = 0;
  }
  ComputerView view(const int *faces, const int *toThrow, int throwsLeft, const std::vector<LegalMove> &moves,
                    int announcedColumn = -1, int announcedCategory = -1) const {
    return ComputerView{
        faces,        toThrow,         throwsLeft,        &player, static_cast<int>(kinds.size()),
        kinds.data(), announcedColumn, announcedCategory, &moves};
  }
};

struct MoveCase {
  const char *what;
  std::vector<LegalMove> moves;
  int throwsLeft;
  int kind;
  int expected;
};

TEST(ComputerMove, TakesTheFirstMoveWorthScoring) {
  const MoveCase cases[] = {
      {"full house", {{0, FULL, 33}, {0, CATEGORY_3, 9}}, 2, FREE, 0},
      {"failed full", {{0, CATEGORY_6, 6}, {0, FULL, 0}}, 1, FREE, -1},
      {"MAXI 24 is not enough", {{0, MAXI, 24}}, 1, FREE, -1},
      {"MAXI 25", {{0, MAXI, 25}}, 1, FREE, 0},
      {"MINI 22 only", {{0, MINI, 23}, {0, MINI, 21}, {0, MINI, 22}}, 1, FREE, 2},
      {"three fours after a weak MAXI", {{0, MAXI, 23}, {0, CATEGORY_4, 12}}, 1, FREE, 1},
      {"two sixes are not enough", {{0, CATEGORY_6, 12}, {0, CATEGORY_1, 1}}, 1, FREE, -1},
      {"no throw left: the best", {{0, CATEGORY_6, 6}, {0, SUITE, 0}}, 0, FREE, 0},
      {"first throw only", {{0, CATEGORY_1, 1}}, 2, FIRST_THROW, 0},
      {"first-throw columns later", {{0, CATEGORY_1, 1}}, 1, FIRST_THROW, -1},
  };
  const int faces[5] = {1, 2, 3, 4, 6};
  for (const MoveCase &c : cases) {
    Grid grid({c.kind});
    EXPECT_EQ(chooseComputerMove(grid.view(faces, ALL_THROWN, c.throwsLeft, c.moves)), c.expected) << c.what;
  }
}

TEST(ComputerMove, FirstThrowRuleNeedsEveryOpenColumnFirstThrow) {
  const int faces[5] = {1, 2, 3, 4, 6};
  std::vector<LegalMove> moves = {{0, CATEGORY_1, 1}};
  Grid mixed({FIRST_THROW, FREE});
  EXPECT_EQ(chooseComputerMove(mixed.view(faces, ALL_THROWN, 2, moves)), -1);
  // A complete FREE column does not count.
  for (int i = 0; i < SLOT_COUNT; ++i)
    mixed.player.columns[1].slots[i] = 0;
  EXPECT_EQ(chooseComputerMove(mixed.view(faces, ALL_THROWN, 2, moves)), 0);
}

struct TargetCase {
  const char *what;
  Dice faces;
  Dice toThrow;
  std::vector<int> kinds;
  std::vector<LegalMove> moves;
  int throwsLeft;
  int category;
  int announceColumn;
};

TEST(ComputerTarget, WalksTheMovesForACellToAimAt) {
  const TargetCase cases[] = {
      {"pair of fives",
       {5, 5, 1, 2, 3},
       {1, 1, 1, 1, 1},
       {FREE},
       {{0, CATEGORY_3, 3}, {0, CATEGORY_5, 10}},
       1,
       CATEGORY_5,
       -1},
      {"first-throw moves skipped",
       {5, 5, 1, 2, 3},
       {1, 1, 1, 1, 1},
       {FIRST_THROW, FREE},
       {{0, CATEGORY_5, 10}, {1, MAXI, 16}, {1, CATEGORY_5, 10}},
       1,
       CATEGORY_5,
       -1},
      {"MINI by the sum", {6, 5, 4, 3, 2}, {1, 1, 1, 1, 1}, {FREE}, {{0, MINI, 20}}, 1, MINI, -1},
      {"EIGHT by the sum",
       {1, 2, 1, 3, 2},
       {1, 1, 1, 1, 1},
       {FREE},
       {{0, MAXI, 9}, {0, EIGHT, 0}},
       1,
       EIGHT,
       -1},
      {"three of a kind for CARRE", {4, 4, 4, 1, 2}, {1, 1, 1, 1, 1}, {FREE}, {{0, CARRE, 0}}, 1, CARRE, -1},
      {"locked dice of two values fail PENTAL",
       {4, 4, 4, 2, 1},
       {0, 1, 1, 0, 1},
       {FREE},
       {{0, PENTAL, 0}},
       1,
       -1,
       -1},
      {"two pairs for FULL", {2, 2, 5, 5, 1}, {1, 1, 1, 1, 1}, {FREE}, {{0, FULL, 0}}, 1, FULL, -1},
      {"three locked dice fail FULL", {2, 2, 5, 5, 1}, {0, 0, 0, 1, 1}, {FREE}, {{0, FULL, 0}}, 1, -1, -1},
      {"run of three for SUITE", {2, 3, 4, 4, 1}, {1, 1, 1, 1, 1}, {FREE}, {{0, SUITE, 0}}, 1, SUITE, -1},
      {"top-down aims at its one cell",
       {1, 2, 3, 4, 6},
       {1, 1, 1, 1, 1},
       {TOP_DOWN},
       {{0, PENTAL, 0}},
       1,
       PENTAL,
       -1},
      {"announced column announces",
       {6, 6, 1, 2, 3},
       {1, 1, 1, 1, 1},
       {ANNOUNCED},
       {{0, CATEGORY_6, 12}},
       2,
       CATEGORY_6,
       0},
      // Every open column ANNOUNCED at the first throw: the last announced
      // move of the walk is the aim when nothing before it passed.
      {"last announced move",
       {1, 2, 3, 4, 6},
       {1, 1, 1, 1, 1},
       {ANNOUNCED},
       {{0, FULL, 0}, {0, PENTAL, 0}},
       2,
       PENTAL,
       0},
      {"nothing suits", {1, 2, 3, 4, 6}, {1, 1, 1, 1, 1}, {FREE}, {{0, FULL, 0}, {0, PENTAL, 0}}, 1, -1, -1},
      // The sums at the edges of MINI, MAXI and EIGHT.
      {"MINI sum 25 is too high", {6, 6, 6, 6, 1}, {1, 1, 1, 1, 1}, {FREE}, {{0, MINI, 25}}, 1, -1, -1},
      {"MAXI sum 20", {6, 5, 4, 3, 2}, {1, 1, 1, 1, 1}, {FREE}, {{0, MAXI, 0}}, 1, MAXI, -1},
      {"MAXI sum 19 is too low", {6, 5, 4, 3, 1}, {1, 1, 1, 1, 1}, {FREE}, {{0, MAXI, 0}}, 1, -1, -1},
      {"EIGHT sum 10", {1, 2, 3, 2, 2}, {1, 1, 1, 1, 1}, {FREE}, {{0, EIGHT, 0}}, 1, EIGHT, -1},
      {"locked dice of another value fail PENTAL",
       {4, 4, 4, 2, 2},
       {1, 1, 1, 0, 0},
       {FREE},
       {{0, PENTAL, 0}},
       1,
       -1,
       -1},
      // SUITE: three singles of the high run are enough; a locked pair, or
      // a 1 and a 6 among the dice examined, are not.
      {"high run of three for SUITE",
       {6, 5, 4, 2, 2},
       {1, 1, 1, 1, 1},
       {FREE},
       {{0, SUITE, 0}},
       1,
       SUITE,
       -1},
      {"a locked pair fails SUITE", {3, 3, 1, 2, 5}, {0, 0, 1, 1, 1}, {FREE}, {{0, SUITE, 0}}, 1, -1, -1},
      {"a 1 and a 6 fail SUITE", {1, 6, 3, 4, 2}, {1, 1, 1, 1, 1}, {FREE}, {{0, SUITE, 0}}, 1, -1, -1},
      {"bottom-up aims at its one cell",
       {1, 2, 3, 4, 6},
       {1, 1, 1, 1, 1},
       {BOTTOM_UP},
       {{0, PENTAL, 0}},
       1,
       PENTAL,
       -1},
      // One announced move among free columns: an upper cell is aimed at
      // even without a pair, any other cell only by its own test.
      {"the one announced upper move",
       {6, 1, 2, 3, 4},
       {1, 1, 1, 1, 1},
       {FREE, ANNOUNCED},
       {{1, CATEGORY_6, 6}},
       2,
       CATEGORY_6,
       1},
      {"the one announced FULL move",
       {6, 1, 2, 3, 4},
       {1, 1, 1, 1, 1},
       {FREE, ANNOUNCED},
       {{1, FULL, 0}},
       2,
       -1,
       -1},
  };
  for (const TargetCase &c : cases) {
    Grid grid(c.kinds);
    KeepTarget t = chooseKeepTarget(grid.view(c.faces.data(), c.toThrow.data(), c.throwsLeft, c.moves));
    EXPECT_EQ(t.category, c.category) << c.what;
    EXPECT_EQ(t.announceColumn, c.announceColumn) << c.what;
  }
}

TEST(ComputerTarget, AnAnnouncedCellStaysTheAim) {
  Grid grid({ANNOUNCED});
  const int faces[5] = {1, 1, 2, 3, 4};
  std::vector<LegalMove> moves = {{0, SUITE, 0}};
  KeepTarget t = chooseKeepTarget(grid.view(faces, ALL_THROWN, 1, moves, 0, SUITE));
  EXPECT_EQ(t.category, SUITE);
  EXPECT_EQ(t.announceColumn, -1);
}

// A first-throw-only column beside a free one, its cells all open, the
// free column's cells filled but those given: the legal moves as the turn
// lists them, best first.
struct FirstThrowBeside {
  Grid grid{{FIRST_THROW, FREE}};
  std::vector<LegalMove> moves;
  FirstThrowBeside(const Dice &faces, const std::vector<int> &freeOpen, int throwsLeft) {
    for (int i = 0; i < CATEGORY_COUNT; ++i)
      grid.player.columns[1].slots[i] = 0;
    for (int i : freeOpen)
      grid.player.columns[1].slots[i] = EMPTY_SLOT;
    const TurnView turn{&grid.player, 2, grid.kinds.data(), faces.data(), throwsLeft, -1, -1};
    collectLegalMoves(turn, moves);
  }
};

struct FirstThrowCase {
  const char *what;
  Dice faces;
  std::vector<int> freeOpen;
  int throwsLeft;
  int category;
};

// A first-throw-only cell can be scored only right after the first throw,
// so no later throw can fill it: the computer never aims at one, even when
// it passes its test before any cell of the free column does (the
// first-throw cells scoring 0 after a second throw are listed among the
// free column's, in category order).
TEST(ComputerTarget, NeverAimsAtAFirstThrowOnlyCell) {
  const FirstThrowCase cases[] = {
      {"twos come before the free FULL", {2, 2, 5, 5, 1}, {FULL}, 1, FULL},
      {"the best-scoring fives come before the free FULL", {2, 2, 5, 5, 1}, {FULL}, 2, FULL},
      {"fours come before the free SUITE", {2, 3, 4, 4, 1}, {SUITE}, 1, SUITE},
      {"the best-scoring fours come before the free SUITE", {2, 3, 4, 4, 1}, {SUITE}, 2, SUITE},
      {"fives where only a low MAXI is free", {5, 5, 1, 2, 3}, {MAXI}, 1, -1},
      {"fives where only a low MAXI is free, first throw", {5, 5, 1, 2, 3}, {MAXI}, 2, -1},
  };
  for (const FirstThrowCase &c : cases) {
    FirstThrowBeside set(c.faces, c.freeOpen, c.throwsLeft);
    const ComputerView view = set.grid.view(c.faces.data(), ALL_THROWN, c.throwsLeft, set.moves);
    ASSERT_EQ(chooseComputerMove(view), -1) << c.what << ": the computer scores at once";
    KeepTarget t = chooseKeepTarget(view);
    EXPECT_EQ(t.category, c.category) << c.what;
    EXPECT_EQ(t.announceColumn, -1) << c.what;
  }
}

// Over seeded dice and grids of a first-throw-only column beside a free
// one (either way round), every aim is a cell the free column offers.
TEST(ComputerTarget, EveryAimBesideAFirstThrowColumnIsAFreeCell) {
  std::srand(45);
  int aims = 0;
  for (int round = 0; round < 2000; ++round) {
    const bool firstThrowLeft = round % 2 == 0;
    Grid grid(firstThrowLeft ? std::vector<int>{FIRST_THROW, FREE} : std::vector<int>{FREE, FIRST_THROW});
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < CATEGORY_COUNT; ++i)
        if (std::rand() % 3 == 0)
          grid.player.columns[c].slots[i] = 0;
    const int freeColumn = firstThrowLeft ? 1 : 0;
    grid.player.columns[freeColumn].slots[std::rand() % CATEGORY_COUNT] = EMPTY_SLOT;
    Dice faces(5);
    for (int &f : faces)
      f = std::rand() % 6 + 1;
    const int throwsLeft = 1 + round / 2 % 2;
    std::vector<LegalMove> moves;
    collectLegalMoves(TurnView{&grid.player, 2, grid.kinds.data(), faces.data(), throwsLeft, -1, -1}, moves);
    const ComputerView view = grid.view(faces.data(), ALL_THROWN, throwsLeft, moves);
    if (chooseComputerMove(view) != -1)
      continue;
    const int aim = chooseKeepTarget(view).category;
    if (aim < 0)
      continue;
    ++aims;
    EXPECT_EQ(grid.player.columns[freeColumn].slots[aim], EMPTY_SLOT)
        << "round " << round << ": aims at category " << aim << ", which only the first-throw column offers";
  }
  EXPECT_GT(aims, 500) << "the rounds hardly aim at all";
}

struct KeepCase {
  const char *what;
  int target;
  Dice faces;
  Dice toThrow;
  Dice kept;
};

TEST(ComputerKeep, KeepsTheDiceThatServeTheAim) {
  const KeepCase cases[] = {
      {"fives", CATEGORY_5, {5, 1, 5, 2, 5}, {1, 1, 1, 1, 1}, {1, 0, 1, 0, 1}},
      {"MINI low sum keeps the high dice", MINI, {1, 2, 4, 5, 6}, {1, 1, 1, 1, 1}, {0, 0, 1, 1, 1}},
      {"MINI high sum keeps the low dice", MINI, {1, 6, 6, 6, 6}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0}},
      {"MINI near 22 keeps none", MINI, {4, 4, 4, 5, 5}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
      {"MAXI", MAXI, {3, 4, 5, 6, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 0}},
      {"EIGHT", EIGHT, {3, 1, 2, 6, 1}, {1, 1, 1, 1, 1}, {0, 1, 1, 0, 1}},
      {"CARRE lower value wins a tie", CARRE, {6, 6, 2, 2, 1}, {1, 1, 1, 1, 1}, {0, 0, 1, 1, 0}},
      {"PENTAL follows the locked die", PENTAL, {6, 6, 6, 2, 1}, {1, 1, 1, 0, 1}, {0, 0, 0, 1, 0}},
      {"FULL pairs", FULL, {2, 2, 5, 5, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}},
      {"FULL two locked values", FULL, {2, 3, 3, 4, 2}, {0, 0, 1, 1, 1}, {1, 1, 0, 0, 0}},
      {"SUITE one of each value", SUITE, {2, 3, 3, 4, 1}, {1, 1, 1, 1, 1}, {1, 0, 1, 1, 1}},
      {"SUITE drops the 6 of the low run", SUITE, {1, 1, 2, 6, 6}, {1, 1, 1, 1, 1}, {0, 1, 1, 0, 0}},
      {"none", -1, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
      {"MINI sum 21 keeps none", MINI, {4, 4, 4, 4, 5}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
      {"MINI sum 23 keeps none", MINI, {1, 5, 5, 6, 6}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},
      {"FULL one locked die keeps the pairs", FULL, {3, 3, 5, 5, 1}, {0, 1, 1, 1, 1}, {1, 1, 1, 1, 0}},
      {"SUITE a locked die does not lower its count",
       SUITE,
       {2, 2, 3, 4, 5},
       {0, 1, 1, 1, 1},
       {0, 0, 1, 1, 1}},
      {"SUITE a locked 6 keeps no 6", SUITE, {1, 1, 2, 3, 6}, {1, 1, 1, 1, 0}, {0, 1, 1, 1, 0}},
  };
  for (const KeepCase &c : cases) {
    int kept[5];
    chooseKeptDice(c.target, c.faces.data(), c.toThrow.data(), kept);
    EXPECT_EQ(Dice(kept, kept + 5), c.kept) << c.what;
  }
}

TEST(ComputerPlacement, DiceLieApartInsideTheDisc) {
  int crowded = 0;
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    std::srand(seed);
    Vector3 p[5];
    placeComputerDice(p);
    for (int a = 0; a < 5; ++a) {
      ASSERT_FLOAT_EQ(p[a].y, COMPUTER_HAND_Y);
      ASSERT_LE(std::sqrt(p[a].x * p[a].x + p[a].z * p[a].z), COMPUTER_PLACEMENT_RADIUS + 1e-6f);
      for (int b = 0; b < a; ++b)
        crowded += std::hypot(p[a].x - p[b].x, p[a].z - p[b].z) <= COMPUTER_DICE_SPACING;
    }
  }
  EXPECT_EQ(crowded, 0);
}

// A game whose first player is the computer.
struct ComputerTurn : ::testing::Test, GameFixture {
  void startWithComputer(int players, std::vector<int> kinds, int coefficients) {
    start(players, kinds, coefficients);
    game->controls[0] = 1;
    game->startNewGame();
  }
  // The decision on the given dice, taken at once.
  void decide(Dice faces, int throwsLeft) {
    for (int d = 0; d < 5; ++d)
      game->diceFaces[d] = faces[d];
    game->throwsLeft = throwsLeft;
    game->turnPhase = CHOOSING;
    game->computerTimer = game->computerDelay;
    game->playComputerTurn(0.0f);
  }
};

TEST_F(ComputerTurn, ScoringAfterTheFirstThrowTakesFourSeconds) {
  std::srand(5);
  startWithComputer(2, {FIRST_THROW}, 0);
  GameApp &g = *game;
  // The throw came at once, in the new game's first step.
  EXPECT_EQ(g.turnPhase, CHOOSING);
  EXPECT_EQ(g.throwsLeft, 2);
  EXPECT_TRUE(widgets.visible("MENU_GRID"));
  EXPECT_FALSE(widgets.active("MENU_GRID"));
  int frames = 0;
  while (g.currentPlayer == 0 && frames < 1000) {
    g.stepDice(100.0f);
    ++frames;
    if (frames == 19) {
      EXPECT_EQ(g.turnDone, 0);
    }
    if (frames == 20) {
      EXPECT_EQ(g.turnDone, 1);
    }
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(g.currentPlayer, 1);
  EXPECT_TRUE(dice.inHand) << "the human's throw is prepared";
}

TEST_F(ComputerTurn, CoefficientRollsCountThrowsBelowZero) {
  std::srand(9);
  startWithComputer(2, {FREE, FREE, FREE}, 1);
  GameApp &g = *game;
  EXPECT_EQ(g.fiveDiceMode, 0);
  std::vector<int> throwsSeen;
  while (g.currentPlayer == 0) {
    if (g.turnPhase == CHOOSING) {
      throwsSeen.push_back(g.throwsLeft);
      EXPECT_FALSE(widgets.visible("BUT_COL1_1")) << "a coefficient roll offers no cell";
    }
    g.stepDice(g.computerDelay);
  }
  EXPECT_EQ(throwsSeen, (std::vector<int>{0, -1, -2}));
  for (int c = 0; c < 3; ++c)
    EXPECT_GE(cell(0, c, COEF1), 1);
}

TEST_F(ComputerTurn, AlwaysScoresAfterTheLastThrow) {
  startWithComputer(1, {FREE}, 0);
  decide({1, 2, 3, 4, 6}, 0);
  EXPECT_EQ(game->turnDone, 1);
  EXPECT_EQ(cell(0, 0, CATEGORY_6), 6);
}

TEST_F(ComputerTurn, KeepsDiceAndThrowsTheOthers) {
  startWithComputer(1, {FREE}, 0);
  ASSERT_EQ(game->throwsLeft, 2);
  EXPECT_FALSE(widgets.active("BUT_NXTSHOOT")) << "throw again is a human's button";
  decide({5, 1, 5, 2, 3}, 2);
  EXPECT_EQ(game->turnDone, 0);
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_EQ(Dice(game->toThrow, game->toThrow + 5), (Dice{0, 1, 0, 1, 1}));
  // The next step throws only those.
  int kept0 = game->diceFaces[0], kept2 = game->diceFaces[2];
  game->playComputerTurn(game->computerDelay);
  EXPECT_EQ(game->throwsLeft, 1);
  EXPECT_EQ(game->diceFaces[0], kept0);
  EXPECT_EQ(game->diceFaces[2], kept2);
}

// Nothing worth aiming at: the dice of the throw are all thrown again,
// those locked earlier in the turn stay locked.
TEST_F(ComputerTurn, NoAimThrowsTheDiceAgain) {
  startWithComputer(1, {FREE}, 0);
  for (int i = 0; i <= MAXI; ++i)
    game->players[0].columns[0].slots[i] = 0;
  game->toThrow[3] = 0;
  for (int d = 0; d < 5; ++d)
    game->kept[d] = 1;
  decide({1, 2, 3, 4, 6}, 1);
  EXPECT_EQ(game->turnDone, 0);
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_EQ(Dice(game->kept, game->kept + 5), (Dice{0, 0, 0, 0, 0}));
  EXPECT_EQ(Dice(game->toThrow, game->toThrow + 5), (Dice{1, 1, 1, 0, 1}));
  EXPECT_EQ(game->computerGiveUps, 0);
}

// After its second throw, with a pair of twos and a pair of fives, a
// first-throw-only column all open and only FULL open in the free one,
// the computer keeps the two pairs for FULL, not the twos of a cell it
// could not score.
TEST_F(ComputerTurn, KeepsForAFreeCellBesideAFirstThrowColumn) {
  startWithComputer(1, {FIRST_THROW, FREE}, 0);
  for (int i = 0; i < CATEGORY_COUNT; ++i)
    game->players[0].columns[1].slots[i] = i == FULL ? EMPTY_SLOT : 0;
  decide({2, 2, 5, 5, 1}, 1);
  EXPECT_EQ(game->turnDone, 0);
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_EQ(Dice(game->toThrow, game->toThrow + 5), (Dice{0, 0, 0, 0, 1}));
}

TEST_F(ComputerTurn, AnnouncesAndScoresTheAnnouncedCell) {
  startWithComputer(1, {ANNOUNCED}, 0);
  decide({6, 6, 1, 2, 3}, 2);
  EXPECT_EQ(game->announcedColumn, 0);
  EXPECT_EQ(game->announcedCategory, CATEGORY_6);
  ASSERT_EQ(game->legalMoves.size(), 1u);
  decide({6, 6, 6, 1, 3}, 1);
  EXPECT_EQ(game->turnDone, 1);
  EXPECT_EQ(cell(0, 0, CATEGORY_6), 18);
}

// Right after the first throw the walk may find no cell to aim at while
// only ANNOUNCED cells are offered (here beside a TOP_DOWN column that
// offers none): they are not offered after another throw, so the best one
// is scored now.
TEST_F(ComputerTurn, OnlyAnnouncedMovesAndNoAimScoresTheBest) {
  startWithComputer(1, {ANNOUNCED, TOP_DOWN}, 0);
  game->players[0].columns[1].slots[PENTAL] = 0;
  decide({1, 2, 3, 4, 6}, 2);
  EXPECT_EQ(game->turnDone, 1);
  EXPECT_EQ(cell(0, 0, CATEGORY_6), 6);
  EXPECT_EQ(game->announcedColumn, -1);
  EXPECT_EQ(game->computerGiveUps, 0);
}

TEST_F(ComputerTurn, IgnoresAHumansTurn) {
  start(2, {FREE}, 0);
  game->computerTimer = 1e9f;
  game->playComputerTurn(1e9f);
  EXPECT_EQ(game->throwsLeft, 3);
  EXPECT_EQ(game->turnPhase, ROLLING);
}

}  // namespace
