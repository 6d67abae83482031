// Whole games through the turn operations with scripted dice, checked
// against totals worked out by hand.
#include <gtest/gtest.h>

#include "game_fakes.h"

namespace {

typedef std::vector<int> Dice;

// Dice that score well in each category; by hand:
// upper 3+6+9+12+15+18 = 63 (bonus 30); lower MINI 21, MAXI 26, FULL 33,
// CARRE 47, SUITE 55, EIGHT 65, PENTAL 90 = 337; column 63 + 337 + 30 = 430.
const Dice goodDice[13] = {
    {1, 1, 1, 2, 3}, {2, 2, 2, 4, 5}, {3, 3, 3, 1, 2}, {4, 4, 4, 1, 2}, {5, 5, 5, 1, 2},
    {6, 6, 6, 1, 2}, {3, 4, 4, 5, 5}, {6, 6, 5, 5, 4}, {2, 2, 3, 3, 3}, {4, 4, 4, 4, 1},
    {1, 2, 3, 4, 5}, {1, 1, 1, 2, 2}, {6, 6, 6, 6, 6},
};
const Dice junk = {1, 2, 3, 4, 6};  // scores only in the upper cells

std::string button(int column, int category) {
  return "BUT_COL" + std::to_string(column + 1) + "_" + categoryId(category);
}

struct WholeGame : GameFixture {
  // One turn: the throws in order, an optional announced cell after the
  // first, then the cell scored; the next click passes the turn.
  void playTurn(const std::vector<Dice> &throws, int column, int category, bool announce = false) {
    throwDice(throws[0]);
    if (game->turnPhase == MESSAGE)
      click();
    if (announce)
      press(button(column, category));
    for (size_t i = 1; i < throws.size(); ++i) {
      press("BUT_NXTSHOOT");
      throwDice(throws[i]);
      if (game->turnPhase == MESSAGE)
        click();
    }
    ASSERT_EQ(game->turnPhase, CHOOSING);
    press(button(column, category));
    ASSERT_EQ(game->turnDone, 1) << button(column, category);
    click();
  }
  void playGoodTurn(int column, int category) { playTurn({goodDice[category]}, column, category); }

  void expectColumn(int player, int column, int upper, int bonus, int lower) {
    EXPECT_EQ(cell(player, column, TOT1), upper);
    EXPECT_EQ(cell(player, column, BON1), bonus);
    EXPECT_EQ(cell(player, column, TOT2), lower);
  }
  void expectResults(std::vector<int> totals) {
    EXPECT_EQ(game->appState, MENUS);
    EXPECT_EQ(game->gameOver, 1);
    EXPECT_TRUE(widgets.visible("MENU_ENDGAME"));
    EXPECT_FALSE(widgets.visible("MENU_GRID"));
    EXPECT_FALSE(widgets.visible("MENU_INTERFACE"));
    for (int k = 1; k <= 6; ++k) {
      std::string n = std::to_string(k);
      if (k <= static_cast<int>(totals.size())) {
        EXPECT_EQ(game->players[k - 1].total, totals[k - 1]) << k;
        EXPECT_EQ(widgets.text("TXT_RESPLAYER" + n), "P" + n);
        EXPECT_EQ(widgets["TXT_RESPLAYER" + n].nbChar, 2);
        EXPECT_EQ(widgets.text("TXT_SCOREPLAYER" + n), std::to_string(totals[k - 1]));
      } else {
        EXPECT_FALSE(widgets.visible("TXT_RESPLAYER" + n)) << k;
        EXPECT_FALSE(widgets.visible("TXT_SCOREPLAYER" + n)) << k;
      }
    }
  }
};

struct WholeGames : ::testing::Test, WholeGame {};

TEST_F(WholeGames, FreeColumnInAnyOrder) {
  start(1, {FREE}, 0);
  for (int cat = 12; cat >= 0; --cat)
    playGoodTurn(0, cat);
  expectColumn(0, 0, 63, 30, 337);
  expectResults({430});
}

TEST_F(WholeGames, TopDownColumn) {
  start(1, {TOP_DOWN}, 0);
  for (int cat = 0; cat <= 12; ++cat) {
    throwDice(goodDice[cat]);
    ASSERT_EQ(game->legalMoves.size(), 1u);
    press(button(0, cat == 12 ? 0 : cat + 1));  // out of order: ignored
    ASSERT_EQ(game->turnDone, 0);
    press(button(0, cat));
    click();
  }
  expectColumn(0, 0, 63, 30, 337);
  expectResults({430});
}

TEST_F(WholeGames, BottomUpColumn) {
  start(1, {BOTTOM_UP}, 0);
  for (int cat = 12; cat >= 0; --cat)
    playGoodTurn(0, cat);
  expectResults({430});
}

TEST_F(WholeGames, FirstThrowColumnBesideAFreeOne) {
  start(1, {FIRST_THROW, FREE}, 0);
  // The sixes are scored after a second throw (the free column allows
  // one): they store 0. By hand: upper 63 - 18 = 45 (no bonus), column
  // 45 + 337 = 382; total 382 + 430.
  playTurn({junk, goodDice[CATEGORY_6]}, 0, CATEGORY_6);
  for (int cat = 0; cat <= 12; ++cat)
    playGoodTurn(1, cat);
  for (int cat = 0; cat < CATEGORY_6; ++cat)
    playGoodTurn(0, cat);
  for (int cat = MINI; cat <= PENTAL; ++cat)
    playGoodTurn(0, cat);
  expectColumn(0, 0, 45, 0, 337);
  expectColumn(0, 1, 63, 30, 337);
  expectResults({812});
}

TEST_F(WholeGames, AnnouncedColumn) {
  start(1, {ANNOUNCED}, 0);
  // Announce after a poor first throw, then throw again. PENTAL is
  // announced and missed after the third throw: 430 - 90 = 340.
  for (int cat = 0; cat < 12; ++cat)
    playTurn({junk, goodDice[cat]}, 0, cat, true);
  playTurn({junk, junk, junk}, 0, PENTAL, true);
  expectColumn(0, 0, 63, 30, 247);
  expectResults({340});
}

TEST_F(WholeGames, TwoPlayersWithCoefficients) {
  start(2, {FREE, BOTTOM_UP}, 1);
  click();                     // the coefficient message
  throwDice({3, 0, 0, 0, 0});  // player 1: 3 and 2
  throwDice({5, 0, 0, 0, 0});
  click();
  throwDice({4, 0, 0, 0, 0});  // player 2: 1 and 3
  throwDice({6, 0, 0, 0, 0});
  click();
  ASSERT_EQ(game->fiveDiceMode, 1);
  // Column 1 top to bottom, then column 2 bottom to top; player 1 misses
  // PENTAL in column 2 (its first cell there).
  for (int t = 0; t < 26; ++t) {
    int column = t < 13 ? 0 : 1, cat = t < 13 ? t : 25 - t;
    ASSERT_EQ(game->currentPlayer, 0);
    if (column == 1 && cat == PENTAL)
      playTurn({junk}, column, cat);
    else
      playGoodTurn(column, cat);
    ASSERT_EQ(game->currentPlayer, 1);
    playGoodTurn(column, cat);
    if (t < 25) {
      EXPECT_EQ(game->players[0].total, -1);
    }
  }
  // Player 1: 430 x 3 + 340 x 2 = 1970; player 2: 430 x 1 + 430 x 3 = 1720.
  expectColumn(0, 1, 63, 30, 247);
  expectResults({1970, 1720});
}

// Dice holding count dice of face and none of it otherwise.
Dice diceWith(int face, int count) {
  Dice dice(5, face % 6 + 1);
  for (int k = 0; k < count; ++k)
    dice[k] = face;
  return dice;
}

bool blank(const std::string &text) { return text.find_first_not_of(' ') == std::string::npos; }

// The grid shows the upper bonus of a column only once its six upper cells
// are filled: before that the cell is blank (a 0 there would tell the
// player the bonus is already lost), then it shows the bonus of the upper
// total. Player 1 fills the upper section of column 1 between lower cells
// and a cell of column 2; player 2 fills five upper cells of column 1 and
// never the sixth. Each view of the grid is checked: after each throw and
// after each cell scored.
TEST(UpperBonus, StaysBlankUntilTheUpperSectionIsFullThenShowsItsValue) {
  struct Case {
    int counts[6];  // dice of each face in player 1's upper cells
    const char *bonus;
  };
  const Case cases[] = {
      {{3, 3, 3, 2, 3, 3}, "0"},   // 59
      {{3, 3, 2, 3, 3, 3}, "30"},  // 60
      {{3, 3, 3, 3, 3, 4}, "30"},  // 69
      {{4, 3, 3, 3, 3, 4}, "60"},  // 70
      {{4, 4, 4, 4, 3, 4}, "60"},  // 79
      {{4, 4, 4, 3, 4, 4}, "90"},  // 80
  };
  struct Move {
    int column, category;
  };
  const std::vector<Move> firstMoves = {{0, CATEGORY_1}, {0, MINI},       {0, CATEGORY_2}, {1, CATEGORY_1},
                                        {0, CATEGORY_3}, {0, CATEGORY_4}, {0, CATEGORY_5}, {0, CATEGORY_6},
                                        {1, CATEGORY_2}, {0, MAXI}};
  const std::vector<Move> secondMoves = {{0, CATEGORY_1}, {0, CATEGORY_2}, {1, CATEGORY_6}, {0, CATEGORY_3},
                                         {0, CATEGORY_4}, {0, MINI},       {0, CATEGORY_5}, {0, MAXI},
                                         {1, CATEGORY_1}, {0, FULL}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bonus);
    WholeGame g;
    g.start(2, {FREE, FREE}, 0);
    int upperFilled[2] = {};
    auto expectBonuses = [&](int player, const char *when) {
      SCOPED_TRACE(std::string("player ") + std::to_string(player + 1) + " " + when);
      ASSERT_TRUE(g.widgets.visible("MENU_GRID"));
      const std::string first = g.widgets.text("TXT_COL1_BON1"), second = g.widgets.text("TXT_COL2_BON1");
      if (upperFilled[player] == 6)
        EXPECT_EQ(first, c.bonus);
      else
        EXPECT_TRUE(blank(first)) << "shown with " << upperFilled[player] << " upper cells: \"" << first
                                  << "\"";
      EXPECT_TRUE(blank(second)) << "\"" << second << "\"";
    };
    for (size_t turn = 0; turn < firstMoves.size(); ++turn)
      for (int player = 0; player < 2; ++player) {
        const Move &m = (player == 0 ? firstMoves : secondMoves)[turn];
        const bool upper = m.category <= CATEGORY_6;
        Dice dice = junk;
        if (upper)
          dice = player == 0 ? diceWith(m.category + 1, c.counts[m.category]) : goodDice[m.category];
        ASSERT_EQ(g.game->currentPlayer, player);
        g.throwDice(dice);
        expectBonuses(player, "after the throw");
        g.press(button(m.column, m.category));
        ASSERT_EQ(g.game->turnDone, 1) << button(m.column, m.category);
        upperFilled[player] += upper && m.column == 0;
        expectBonuses(player, ("after " + button(m.column, m.category)).c_str());
        g.click();
      }
    ASSERT_EQ(upperFilled[0], 6);
    ASSERT_EQ(upperFilled[1], 5);
  }
}

TEST(WholeGamesByPlayers, OneToSixPlayersTakeTurnsInOrder) {
  for (int players = 1; players <= 6; ++players) {
    WholeGame g;
    g.start(players, {FREE}, 0);
    for (int cat = 0; cat <= 12; ++cat)
      for (int p = 0; p < players; ++p) {
        ASSERT_EQ(g.game->currentPlayer, p);
        ASSERT_EQ(g.widgets.text("TXT_NAME_INTER"), "P" + std::to_string(p + 1));
        // Each player misses one more cell: player p scores 0 in EIGHT
        // when p is odd.
        if (cat == EIGHT && p % 2 == 1)
          g.playTurn({junk}, 0, cat);
        else
          g.playGoodTurn(0, cat);
      }
    std::vector<int> totals;
    for (int p = 0; p < players; ++p)
      totals.push_back(p % 2 == 1 ? 430 - 65 : 430);
    g.expectResults(totals);
  }
}

}  // namespace
