/*
 * Checks the scoring rules from single dice up to a player's total. Tables of faces fix what each
 * category scores, then a fixture lists the moves open to a player under each kind of column, and
 * the last groups check totals, coefficients and names. Grids are cleared before use, because an
 * empty slot and a stored 0 mean different things: a 0 fills its cell.
 */
#include "game/rules/score_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DiceCase {
  int faces[5];
  int scores[13];  // "1".."6", MINI, MAXI, FULL, CARRE, SUITE, EIGHT, PENTAL
};

// Each row checked by hand: s is the sum, n(v) the count of v.
const DiceCase diceCases[] = {
    // Five alike: FULL, CARRE and PENTAL at once.
    {{6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 30, 30, 30, 50, 60, 0, 0, 90}},
    // Five 1s: s = 5, EIGHT 75.
    {{1, 1, 1, 1, 1}, {5, 0, 0, 0, 0, 0, 0, 0, 25, 35, 0, 75, 65}},
    // s = 21: MINI but no MAXI.
    {{3, 4, 4, 5, 5}, {0, 0, 3, 8, 10, 0, 21, 0, 0, 0, 0, 0, 0}},
    // s = 22: both.
    {{4, 4, 4, 5, 5}, {0, 0, 0, 12, 10, 0, 22, 22, 42, 0, 0, 0, 0}},
    // Small and large straights.
    {{5, 3, 1, 2, 4}, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 55, 0, 0}},
    {{2, 6, 3, 5, 4}, {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 60, 0, 0}},
    // Four alike: CARRE, no FULL.
    {{2, 2, 2, 2, 5}, {0, 8, 0, 0, 5, 0, 0, 0, 0, 43, 0, 0, 0}},
    // s = 8 is the last EIGHT; s = 9 gives none.
    {{1, 1, 2, 2, 2}, {2, 6, 0, 0, 0, 0, 0, 0, 28, 0, 0, 60, 0}},
    {{1, 1, 1, 3, 3}, {3, 0, 6, 0, 0, 0, 0, 0, 29, 0, 0, 0, 0}},
    // Two pairs: nothing below.
    {{1, 1, 3, 3, 6}, {2, 0, 6, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0}},
    // Three alike without a pair is no FULL.
    {{3, 3, 3, 1, 2}, {1, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(ScoreDice, EveryCategoryOfATable) {
  for (const DiceCase &c : diceCases)
    for (int cat = 0; cat < CATEGORY_COUNT; ++cat)
      EXPECT_EQ(scoreDice(cat, c.faces), c.scores[cat])
          << "faces " << c.faces[0] << c.faces[1] << c.faces[2] << c.faces[3] << c.faces[4] << " category "
          << categoryId(cat);
}

// Tries the index just before the first category and the one just past the last, 12.
TEST(ScoreDice, OutsideTheCategoriesIsMinusOne) {
  int faces[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(scoreDice(-1, faces), -1);
  EXPECT_EQ(scoreDice(13, faces), -1);
}

// BON1 names a slot of the grid but not a category, and the lookup minds upper and lower case.
TEST(CategoryIds, RoundTripAndRejectUnknown) {
  for (int i = 0; i < CATEGORY_COUNT; ++i)
    EXPECT_EQ(categoryIndexOf(categoryId(i)), i);
  EXPECT_EQ(categoryIndexOf("BON1"), -1);
  EXPECT_EQ(categoryIndexOf("mini"), -1);
  EXPECT_EQ(categoryIndexOf(""), -1);
  EXPECT_STREQ(slotId(COEF2), "COEF2");
  EXPECT_EQ(slotId(18), nullptr);
}

// One player's grid with every slot empty.
PlayerRecord emptyPlayer() {
  PlayerRecord p;
  for (ScoreColumn &c : p.columns)
    c.clear();
  return p;
}

// MINI must stay strictly below MAXI. The score being stored is the one that turns to 0, and the
// check applies only once the other cell is filled.
TEST(StoreScore, MiniAndMaxiMustBeOrdered) {
  ScoreColumn col;
  col.clear();
  col.slots[MAXI] = 24;
  storeScore(col, MINI, 24);  // equal to MAXI: 0
  EXPECT_EQ(col.slots[MINI], 0);

  col.clear();
  col.slots[MINI] = 24;
  storeScore(col, MAXI, 25);
  EXPECT_EQ(col.slots[MAXI], 25);

  col.clear();
  col.slots[MINI] = 26;
  storeScore(col, MAXI, 25);
  EXPECT_EQ(col.slots[MAXI], 0);

  col.clear();
  storeScore(col, MINI, 28);  // MAXI empty: kept
  EXPECT_EQ(col.slots[MINI], 28);
}

// The default dice, 6 6 6 5 5, sum to 28, so MINI and MAXI score 28 and FULL scores 20 + 28 = 48.
// Tests change kinds or fill cells first and then call collect.
struct MovesFixture : ::testing::Test {
  PlayerRecord player = emptyPlayer();
  int kinds[5] = {FREE, FREE, FREE, FREE, FREE};
  int faces[5] = {6, 6, 6, 5, 5};
  std::vector<LegalMove> moves;

  // A throwsLeft of 2 stands for the moment after the first throw. The defaults of -1 mean that no
  // cell has been announced.
  void collect(int columnCount, int throwsLeft, int announcedColumn = -1, int announcedCat = -1) {
    // The view points at the fixture's own player, kinds and faces, so whatever a test changed
    // before the call is seen.
    TurnView t{&player, columnCount, kinds, faces, throwsLeft, announcedColumn, announcedCat};
    collectLegalMoves(t, moves);
  }
  // Both ends are filled too. The value matters little to the move tests, which need the cells to
  // be non-empty.
  void fill(int column, int first, int last, int value = 1) {
    for (int i = first; i <= last; ++i)
      player.columns[column].slots[i] = value;
  }
};

// One of the 13 cells is taken, which leaves 12. The closing loop lets neighbours tie but never
// lets a later move rank ahead of an earlier one.
TEST_F(MovesFixture, FreeOffersEveryEmptyCellBestFirst) {
  player.columns[0].slots[CATEGORY_6] = 18;
  collect(1, 1);
  ASSERT_EQ(moves.size(), 12u);
  // FULL 48 first, then MINI 28 and MAXI 28 by category, then the fives.
  EXPECT_EQ(moves[0].category, FULL);
  EXPECT_EQ(moves[0].score, 48);
  EXPECT_EQ(moves[1].category, MINI);
  EXPECT_EQ(moves[2].category, MAXI);
  EXPECT_EQ(moves[3].category, CATEGORY_5);
  EXPECT_EQ(moves[3].score, 10);
  for (size_t i = 1; i < moves.size(); ++i)
    EXPECT_FALSE(legalMoveLess(moves[i], moves[i - 1]));
}

// When score and category are both equal, the lower column comes first.
TEST_F(MovesFixture, EqualMovesKeepColumnOrder) {
  collect(3, 1);
  // FULL 48 in columns 0, 1, 2 comes first, in column order.
  ASSERT_GE(moves.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(moves[c].category, FULL);
    EXPECT_EQ(moves[c].column, c);
  }
}

// Cells 0 to 2 are filled in the first column, so its next one down is cell 3, CATEGORY_4. Cells
// 10 to 12 are filled in the second, so its next one up is cell 9, CARRE.
TEST_F(MovesFixture, TopDownAndBottomUpOfferOneCell) {
  kinds[0] = TOP_DOWN;
  kinds[1] = BOTTOM_UP;
  fill(0, 0, 2);
  fill(1, 10, 12);
  collect(2, 1);
  // Both score 0: the lower category first.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].column, 0);
  EXPECT_EQ(moves[0].category, CATEGORY_4);
  EXPECT_EQ(moves[1].column, 1);
  EXPECT_EQ(moves[1].category, CARRE);
}

// The cell where each direction ends decides: once it is filled, the column offers nothing
// although its other cells are empty. The stored 0 counts as filled.
TEST_F(MovesFixture, TopDownStopsWhenLastCellIsFilledBottomUpWhenFirstIs) {
  kinds[0] = TOP_DOWN;
  kinds[1] = BOTTOM_UP;
  player.columns[0].slots[PENTAL] = 0;
  player.columns[1].slots[CATEGORY_1] = 0;
  collect(2, 1);
  EXPECT_TRUE(moves.empty());
}

// After a later throw the column still offers all its cells, each worth 0, so the player can still
// place a score there.
TEST_F(MovesFixture, FirstThrowScoresOnlyAfterTheFirstThrow) {
  kinds[0] = FIRST_THROW;
  collect(1, 2);
  ASSERT_EQ(moves.size(), 13u);
  EXPECT_EQ(moves[0].score, 48);
  collect(1, 1);
  ASSERT_EQ(moves.size(), 13u);
  for (const LegalMove &m : moves)
    EXPECT_EQ(m.score, 0);
  EXPECT_EQ(moves[0].category, CATEGORY_1);  // all 0: category order
}

// Nothing is announced here, so from the second throw on the column has no cell to offer.
TEST_F(MovesFixture, AnnouncedOffersCellsOnlyAfterTheFirstThrow) {
  kinds[0] = ANNOUNCED;
  collect(1, 2);
  EXPECT_EQ(moves.size(), 13u);
  collect(1, 1);
  EXPECT_TRUE(moves.empty());
  collect(1, 0);
  EXPECT_TRUE(moves.empty());
}

// The second column is FREE and wholly empty, yet none of its cells is offered. The announced cell
// also remains open with no throws left.
TEST_F(MovesFixture, AnAnnouncedCellIsTheOnlyMove) {
  kinds[0] = ANNOUNCED;
  collect(2, 0, 0, MINI);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].column, 0);
  EXPECT_EQ(moves[0].category, MINI);
  EXPECT_EQ(moves[0].score, 28);
}

TEST_F(MovesFixture, CompleteColumnsOfferNothing) {
  fill(0, 0, TOT2);
  collect(1, 1);
  EXPECT_TRUE(moves.empty());
}

// The sum is 28 in all three columns, so the partner cell already filled decides whether the move
// shows 28 or 0, as storeScore would.
TEST_F(MovesFixture, PreviewShowsWhatMiniAndMaxiWouldStore) {
  player.columns[0].slots[MAXI] = 28;  // MINI 28 would store 0
  player.columns[1].slots[MINI] = 28;  // MAXI 28 would store 0
  player.columns[2].slots[MINI] = 27;  // MAXI 28 stores 28
  collect(3, 1);
  for (const LegalMove &m : moves) {
    if (m.column == 0 && m.category == MINI) {
      EXPECT_EQ(m.score, 0);
    }
    if (m.column == 1 && m.category == MAXI) {
      EXPECT_EQ(m.score, 0);
    }
    if (m.column == 2 && m.category == MAXI) {
      EXPECT_EQ(m.score, 28);
    }
  }
}

// The pairs 59 and 60, 69 and 70, 79 and 80 stand on both sides of each step; 63 brings no step of
// its own.
TEST(UpdateTotals, BonusSteps) {
  const int cases[][2] = {{59, 0}, {60, 30}, {63, 30}, {69, 30}, {70, 60}, {79, 60}, {80, 90}, {0, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(upperBonus(c[0]), c[1]) << c[0];
}

// 3 x (1 + 2 + 3 + 4 + 5 + 6) = 63. The upper half gets its total and bonus while the lower cells
// are still empty, but TOT2 and the player's total stay empty.
TEST(UpdateTotals, ThreeOfEachFaceGivesThirtyBonus) {
  PlayerRecord p = emptyPlayer();
  for (int i = 0; i < 6; ++i)
    p.columns[0].slots[i] = 3 * (i + 1);
  updateTotals(p, 1);
  EXPECT_EQ(p.columns[0].slots[TOT1], 63);
  EXPECT_EQ(p.columns[0].slots[BON1], 30);
  EXPECT_EQ(p.columns[0].slots[TOT2], EMPTY_SLOT);
  EXPECT_EQ(p.total, EMPTY_SLOT);
}

TEST(UpdateTotals, TotalWithCoefficient) {
  PlayerRecord p = emptyPlayer();
  const int upper[6] = {5, 10, 15, 20, 15, 10};     // 75: bonus 60
  const int lower[7] = {25, 26, 30, 0, 40, 0, 29};  // 150
  for (int i = 0; i < 6; ++i)
    p.columns[0].slots[i] = upper[i];
  for (int i = 0; i < 7; ++i)
    p.columns[0].slots[MINI + i] = lower[i];
  p.columns[0].slots[COEF1] = p.columns[0].slots[COEF2] = 3;
  updateTotals(p, 1);
  EXPECT_EQ(p.columns[0].slots[BON1], 60);
  EXPECT_EQ(p.columns[0].slots[TOT2], 150);
  // (75 + 60 + 150) x 3 = 855: the coefficient counts once although it stands in two slots.
  EXPECT_EQ(p.total, 855);
}

// The second column lacks only its last cell, and that alone holds back the player's total.
TEST(UpdateTotals, TotalWaitsForEveryUsedColumn) {
  PlayerRecord p = emptyPlayer();
  for (int i = 0; i <= 12; ++i)
    p.columns[0].slots[i] = 1;
  for (int i = 0; i <= 11; ++i)
    p.columns[1].slots[i] = 1;
  p.columns[0].slots[COEF1] = p.columns[1].slots[COEF1] = 1;
  updateTotals(p, 2);
  EXPECT_TRUE(p.columns[0].isComplete());
  EXPECT_EQ(p.total, EMPTY_SLOT);
  // Unused columns do not count.
  updateTotals(p, 1);
  // Six upper cells of 1, seven lower cells of 1 and no bonus, times a coefficient of 1. COEF1 is
  // enough here; COEF2 was never set.
  EXPECT_EQ(p.total, 6 + 7 + 0);
}

// Faces 1 to 3 stand for themselves and 4 to 6 for the face less 3. The result is the column that
// was set, the first one still without a coefficient: 6 gives column 0 a 3, then 2 gives column 1
// a 2.
TEST(RollCoefficient, FacesMapToOneTwoThreeInColumnOrder) {
  PlayerRecord p = emptyPlayer();
  const int faces[6] = {1, 2, 3, 4, 5, 6};
  const int coefficient[6] = {1, 2, 3, 1, 2, 3};
  for (int i = 0; i < 6; ++i) {
    PlayerRecord q = emptyPlayer();
    EXPECT_EQ(rollCoefficient(q, 1, faces[i]), 0);
    EXPECT_EQ(q.columns[0].slots[COEF1], coefficient[i]);
    EXPECT_EQ(q.columns[0].slots[COEF2], coefficient[i]);
  }
  EXPECT_EQ(rollCoefficient(p, 2, 6), 0);
  EXPECT_FALSE(coefficientsRolled(p, 2));
  EXPECT_EQ(rollCoefficient(p, 2, 2), 1);
  EXPECT_TRUE(coefficientsRolled(p, 2));
  EXPECT_EQ(rollCoefficient(p, 2, 3), -1);  // all set: nothing changes
  EXPECT_EQ(p.columns[0].slots[COEF1], 3);
  EXPECT_EQ(p.columns[1].slots[COEF1], 2);
}

// Face 0 returns -1, as a full set does, but the slot stays empty and can still be rolled.
TEST(RollCoefficient, AFaceNotReadSetsNothing) {
  PlayerRecord p = emptyPlayer();
  EXPECT_EQ(rollCoefficient(p, 1, 0), -1);
  EXPECT_EQ(p.columns[0].slots[COEF1], EMPTY_SLOT);
}

// 63 characters fit before the closing zero. The short name set afterwards must show nothing of
// the long one.
TEST(PlayerName, LongNamesAreCutToTheBuffer) {
  PlayerRecord p;
  std::u16string longName(100, u'x');
  p.setName(longName.c_str());
  EXPECT_EQ(std::u16string(p.name).size(), 63u);
  p.setName(u"Ann");
  EXPECT_EQ(std::u16string(p.name), u"Ann");
}

}  // namespace
