/*
 * Plays the turn rules through fake widgets and dice and checks, after each input, the phase, the
 * throws left, the stored cells and what the grid shows. A test starts a game, scripts the dice
 * faces and sends clicks or button names. A normal turn goes from ROLLING to CHOOSING, sometimes
 * with a MESSAGE to click away first, and then either back to ROLLING for another throw or on to a
 * scored cell, after which a click passes the turn. Coefficient rolls come before the five-dice
 * turns and end in COEFFICIENTS_DONE. The last tests bind a scripted platform to run whole frames.
 */
#include <gtest/gtest.h>

#include "game_fakes.h"

namespace {

const std::vector<int> FULL_HOUSE = {2, 2, 3, 3, 3};  // FULL 33, "3" 9, "2" 4

// GoogleTest builds a new fixture for each TEST_F, so settings, scripted dice and queued messages
// do not leak from one test into the next.
struct TurnFlow : ::testing::Test, GameFixture {};

TEST_F(TurnFlow, NewGameSetsUpGridsPanelAndFirstTurn) {
  // Three players, two columns, no coefficient rolls: the game goes straight to five-dice turns,
  // so fiveDiceMode is 1 and three throws are left.
  start(3, {FREE, ANNOUNCED}, 0);
  GameApp &g = *game;
  EXPECT_EQ(g.currentPlayer, 0);
  EXPECT_EQ(g.throwsLeft, 3);
  EXPECT_EQ(g.turnPhase, ROLLING);
  EXPECT_EQ(g.fiveDiceMode, 1);
  EXPECT_TRUE(dice.inHand);
  for (int d = 0; d < 5; ++d)
    EXPECT_EQ(dice.thrown[d], 1);
  // The loops go past the three players and two columns in play: cells of unused players and
  // columns must read -1, the mark of an empty cell. Used columns get 1 as both coefficients,
  // which leaves a product unchanged.
  for (int p = 0; p < 6; ++p)
    for (int c = 0; c < 5; ++c) {
      bool used = p < 3 && c < 2;
      EXPECT_EQ(cell(p, c, COEF1), used ? 1 : -1);
      EXPECT_EQ(cell(p, c, COEF2), used ? 1 : -1);
      EXPECT_EQ(cell(p, c, MINI), -1);
      EXPECT_EQ(cell(p, c, TOT1), -1);
    }
  EXPECT_EQ(g.players[2].total, -1);
  EXPECT_EQ(std::u16string(g.players[1].name), u"P2");
  EXPECT_EQ(g.players[1].portrait, 102);
  EXPECT_EQ(widgets.text("TXT_COL4_COEF2"), "-");
  EXPECT_EQ(widgets.text("TXT_NAME_INTER"), "P1");
  EXPECT_EQ(widgets["GRAPH_PHOTO_INTER"].texture, 101);
  EXPECT_EQ(widgets.choice("TXT_NBSHOOT_INTER"), 3);
  EXPECT_TRUE(widgets.visible("GRID_MAINCOL2"));
  EXPECT_FALSE(widgets.visible("GRID_MAINCOL3"));
  EXPECT_EQ(widgets.choice("OPT_COL2"), ANNOUNCED);
  EXPECT_FLOAT_EQ(widgets["GRID_COL1"].blue, 1.0f);
  EXPECT_FLOAT_EQ(widgets["GRID_COL2"].red, 1.0f);
  EXPECT_FLOAT_EQ(widgets["GRID_COL2"].blue, 0.6f);
  EXPECT_FLOAT_EQ(widgets["TXT_TOTAL"].x, 1.0f - 17.0f + 20.0f);
  // At the start of a turn the grid is already active but still hidden; it shows only once dice
  // have been read.
  EXPECT_TRUE(widgets.visible("MENU_INTERFACE"));
  EXPECT_FALSE(widgets.visible("MENU_GRID"));
  EXPECT_TRUE(widgets.active("MENU_GRID"));
  EXPECT_FALSE(widgets.visible("BUT_COL1_MINI"));
}

// A throw takes two clicks: the first releases the dice and uses up a throw, the second reads the
// faces and opens the choice of a cell.
TEST_F(TurnFlow, ThrowReadAndPreviews) {
  start(1, {FREE}, 0);
  click();
  EXPECT_FALSE(dice.inHand);
  EXPECT_EQ(game->throwsLeft, 2);
  // While the dice roll a click on "Throw again" would do nothing: it is
  // not shown.
  EXPECT_FALSE(widgets.active("BUT_NXTSHOOT"));
  EXPECT_FALSE(widgets.visible("GRA_NXTSHOOTN"));
  // The faces are queued after the release, so the click that follows has a result to read.
  dice.throws.push_back(FULL_HOUSE);
  click();
  EXPECT_EQ(game->turnPhase, CHOOSING);
  EXPECT_TRUE(widgets.active("BUT_NXTSHOOT"));  // a free column may want another throw
  EXPECT_TRUE(widgets.visible("GRA_NXTSHOOTN"));
  EXPECT_TRUE(widgets.visible("MENU_GRID"));
  EXPECT_TRUE(widgets.visible("BUT_COL1_FULL"));
  EXPECT_TRUE(widgets.active("BUT_COL1_FULL"));
  EXPECT_EQ(widgets.text("TXT_COL1_FULL"), "33");
  // A legal cell that the dice do not satisfy previews "0", here because no four dice are equal. A
  // blank, as in MINI after the scoring below, means that no preview is shown.
  EXPECT_EQ(widgets.text("TXT_COL1_CARRE"), "0");
  // Without coefficient rolls the coefficient cells keep their "-".
  EXPECT_EQ(widgets.text("TXT_COL1_COEF1"), "-");
  EXPECT_EQ(widgets.text("TXT_COL1_COEF2"), "-");
  EXPECT_EQ(game->legalMoves.front().category, FULL);

  press("BUT_COL1_FULL");
  EXPECT_EQ(cell(0, 0, FULL), 33);
  // turnDone marks that this turn's cell is taken. The turn itself passes only with the next
  // click, so until then the grid stays up with the scored value and without previews.
  EXPECT_EQ(game->turnDone, 1);
  EXPECT_FALSE(widgets.visible("BUT_COL1_MINI"));
  EXPECT_FALSE(widgets.active("BUT_NXTSHOOT"));
  EXPECT_EQ(widgets.text("TXT_COL1_FULL"), "33");
  EXPECT_EQ(widgets.text("TXT_COL1_MINI"), " ");
  EXPECT_EQ(widgets.text("TXT_TOTAL"), " ");

  // A second click on a cell of the same turn changes nothing.
  press("BUT_COL1_3");
  EXPECT_EQ(cell(0, 0, CATEGORY_3), -1);
  click();  // passes the turn, here to the same player
  EXPECT_EQ(game->turnDone, 0);
  EXPECT_EQ(game->throwsLeft, 3);
  EXPECT_TRUE(dice.inHand);
  EXPECT_FALSE(widgets.visible("MENU_GRID"));
}

// Button names count columns from 1 and the parsed column counts from 0, so "BUT_COL5_PENTAL"
// gives 4. For a refused name only the return value is checked, so a caller should not rely on the
// two outputs then.
TEST_F(TurnFlow, GridButtonNamesParseStrictly) {
  struct Case {
    const char *name;
    bool ok;
    int column, category;
  };
  // The refused names sit next to valid ones: columns 0 and 6 are just outside 1 to 5, 12 must not
  // pass as column 1 with something after it, BON1 is a slot of the grid but not one a player can
  // choose, and case matters.
  const Case cases[] = {
      {"BUT_COL1_1", true, 0, CATEGORY_1}, {"BUT_COL5_PENTAL", true, 4, PENTAL},
      {"BUT_COL3_MINI", true, 2, MINI},    {"BUT_COL0_MINI", false, 0, 0},
      {"BUT_COL6_MINI", false, 0, 0},      {"BUT_COL1_BON1", false, 0, 0},
      {"BUT_COL1_", false, 0, 0},          {"BUT_COL_MINI", false, 0, 0},
      {"BUT_COLX_MINI", false, 0, 0},      {"BUT_COL12_MINI", false, 0, 0},
      {"BUT_COL1_mini", false, 0, 0},      {"BUT_NXTSHOOT", false, 0, 0},
      {"BUT_COL1", false, 0, 0},           {"", false, 0, 0},
  };
  for (const Case &c : cases) {
    // -7 is neither a column nor a category, so a parse that returned true without writing its
    // outputs would fail below.
    int column = -7, category = -7;
    EXPECT_EQ(parseGridButtonName(c.name, column, category), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(column, c.column) << c.name;
      EXPECT_EQ(category, c.category) << c.name;
    }
  }
}

TEST_F(TurnFlow, OnlyLegalGridMessagesAreActedOn) {
  start(1, {TOP_DOWN}, 0);
  press("BUT_COL1_1");  // dice in the hand: not the choosing phase
  EXPECT_EQ(cell(0, 0, CATEGORY_1), -1);
  throwDice({1, 1, 4, 4, 4});
  ASSERT_EQ(game->turnPhase, CHOOSING);
  // The first name is a real cell taken out of order in a top-down column, the second is a column
  // not in play, and the others are not valid cell buttons.
  const char *illegal[] = {"BUT_COL1_4", "BUT_COL2_1", "BUT_COL6_1",  "BUT_COL1_BON1",
                           "BUT_COLX_1", "BUT_COL1_",  "NOT_A_BUTTON"};
  for (const char *name : illegal)
    press(name);
  // COEF1 and COEF2 are skipped because they hold 1 when coefficient rolls are off; any other slot
  // must still be empty.
  for (int s = 0; s < SLOT_COUNT; ++s)
    if (s != COEF1 && s != COEF2) {
      EXPECT_EQ(cell(0, 0, s), -1) << s;
    }
  EXPECT_EQ(cell(0, 1, CATEGORY_1), -1);
  // The refused presses must leave the turn usable: the legal cell still scores, two ones making
  // 2.
  press("BUT_COL1_1");
  EXPECT_EQ(cell(0, 0, CATEGORY_1), 2);
}

// A stored message may have an empty name (a binding on a node without
// one): it is skipped, and the messages after it are handled in the same
// frame.
TEST_F(TurnFlow, AnEmptyMessageNameDoesNotEndTheFrame) {
  start(1, {FREE}, 0);
  throwDice(FULL_HOUSE);
  // The messages are queued by hand and handled by a single call, so the two empty names and the
  // real one fall in the same frame.
  widgets.messages = {"", "", "BUT_COL1_FULL"};
  game->handleGuiActions(0.0f);
  EXPECT_EQ(cell(0, 0, FULL), 33);
  EXPECT_TRUE(widgets.messages.empty());
}

TEST_F(TurnFlow, FirstThrowCellAfterALaterThrowStoresWhatThePreviewShowed) {
  // The free column is needed here: a first-throw column alone does not allow the second throw
  // that this test makes.
  start(1, {FIRST_THROW, FREE}, 0);
  throwDice({6, 6, 6, 1, 2});
  EXPECT_EQ(widgets.text("TXT_COL1_6"), "18");
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->turnPhase, ROLLING);
  throwDice({6, 6, 6, 1, 2});
  // Three sixes are worth 18 on the first throw, but after a second one the first-throw column
  // pays 0 while the free column still offers 18.
  EXPECT_EQ(widgets.text("TXT_COL1_6"), "0");
  EXPECT_EQ(widgets.text("TXT_COL2_6"), "18");
  press("BUT_COL1_6");
  // The stored 0 differs from -1: the cell is used up, with nothing scored.
  EXPECT_EQ(cell(0, 0, CATEGORY_6), 0);
}

TEST_F(TurnFlow, KeptDiceStayOutOfTheFollowingThrows) {
  start(1, {FREE}, 0);
  throwDice({6, 6, 2, 3, 4});
  // pickScene names the die a click hits among the thrown ones, and pickTray the one it hits among
  // the kept ones; -1 means that none is hit. They are reset after use so that later clicks do not
  // keep or return a die.
  dice.pickScene = 0;
  click();
  dice.pickScene = 1;
  click();
  dice.pickScene = -1;
  EXPECT_EQ(game->kept[0], 1);
  EXPECT_EQ(game->kept[1], 1);
  press("BUT_NXTSHOOT");
  EXPECT_EQ(dice.thrown[0], 0);
  EXPECT_EQ(dice.thrown[1], 0);
  EXPECT_EQ(dice.thrown[2], 1);
  // Five faces are scripted, but those for kept dice are ignored: dice 0 and 1 stay at 6 and the
  // rest read 6, 5, 5.
  throwDice({1, 1, 6, 5, 5});
  EXPECT_EQ(game->diceFaces[0], 6);
  EXPECT_EQ(game->diceFaces[1], 6);
  EXPECT_EQ(game->diceFaces[2], 6);
  // Give die 1 back, keep die 2: the next throw has dice 1, 3 and 4.
  dice.pickTray = 1;
  click();
  dice.pickTray = -1;
  dice.pickScene = 2;
  click();
  dice.pickScene = -1;
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->throwsLeft, 1);
  const int expected[5] = {0, 1, 0, 1, 1};
  for (int d = 0; d < 5; ++d)
    EXPECT_EQ(dice.thrown[d], expected[d]) << d;
  EXPECT_EQ(game->kept[0], 1);
  // Dice 0 and 2 are kept at 6, so their scripted ones are ignored; dice 1, 3 and 4 read 6. That
  // makes five sixes, worth 90 in PENTAL below.
  throwDice({1, 6, 1, 6, 6});
  EXPECT_EQ(game->throwsLeft, 0);
  EXPECT_EQ(game->turnPhase, MESSAGE);
  EXPECT_EQ(widgets.choice("GRAPH_INTERF_TEXT"), MESSAGE_NO_THROW_LEFT);
  EXPECT_TRUE(widgets.visible("GRAPH_INTERF_TEXT"));
  EXPECT_FALSE(widgets.active("BUT_NXTSHOOT"));
  // The message about the last throw has to be clicked away before a cell can be scored.
  click();
  EXPECT_EQ(game->turnPhase, CHOOSING);
  press("BUT_COL1_PENTAL");
  EXPECT_EQ(cell(0, 0, PENTAL), 90);
}

TEST_F(TurnFlow, ThrowAgainIsRefusedOutsideItsPhase) {
  start(1, {FREE}, 0);
  press("BUT_NXTSHOOT");  // dice in the hand
  EXPECT_EQ(dice.prepared, 2);
  EXPECT_EQ(game->throwsLeft, 3);
  throwDice(FULL_HOUSE);
  // Every die kept: nothing would be thrown.
  for (int d = 0; d < 5; ++d)
    game->kept[d] = 1;
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->turnPhase, CHOOSING);
  for (int d = 0; d < 5; ++d)
    game->kept[d] = 0;
  press("BUT_COL1_FULL");
  press("BUT_NXTSHOOT");  // scored already
  EXPECT_EQ(game->turnPhase, CHOOSING);
  // Only the one real throw has been counted: the refused presses, with every die kept and after
  // scoring, cost nothing.
  EXPECT_EQ(game->throwsLeft, 2);
  click();
  throwDice(FULL_HOUSE);
  press("BUT_NXTSHOOT");
  throwDice(FULL_HOUSE);
  press("BUT_NXTSHOOT");
  throwDice(FULL_HOUSE);
  click();  // dismisses "no throw left"
  ASSERT_EQ(game->throwsLeft, 0);
  ASSERT_EQ(game->turnPhase, CHOOSING);
  // The count is taken just before the press, because the throws above have changed it; a refused
  // press must not prepare the dice again.
  int prepared = dice.prepared;
  press("BUT_NXTSHOOT");
  EXPECT_EQ(dice.prepared, prepared);
  EXPECT_EQ(game->turnPhase, CHOOSING);
}

// "Throw again" is shown exactly while a click on it throws: not while the
// dice roll, not with every die kept, not once no throw is left.
TEST_F(TurnFlow, ThrowAgainShowsOnlyWhileItActs) {
  start(1, {FREE}, 0);
  // The button that takes clicks and the picture the player sees are separate nodes. The lambda
  // checks that both agree with furtherThrowAllowed() and returns the common state.
  auto shown = [&] {
    bool active = widgets.active("BUT_NXTSHOOT"), seen = widgets.visible("GRA_NXTSHOOTN");
    EXPECT_EQ(active, seen) << "the button takes clicks exactly while it is seen";
    EXPECT_EQ(active, game->furtherThrowAllowed());
    return seen;
  };
  EXPECT_FALSE(shown());
  click();  // released: rolling
  EXPECT_FALSE(shown());
  dice.throws.push_back(FULL_HOUSE);
  click();  // read
  EXPECT_TRUE(shown());
  for (int d = 0; d < 5; ++d) {
    dice.pickScene = d;
    click();
    // With d at 4 all five dice are kept, so a throw would move none and the button goes away.
    // Giving one die back is enough to show it again.
    EXPECT_EQ(shown(), d < 4) << "kept dice 0.." << d;
  }
  dice.pickScene = -1;
  dice.pickTray = 2;
  click();  // die 2 given back
  dice.pickTray = -1;
  EXPECT_TRUE(shown());
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_FALSE(shown());
  throwDice(FULL_HOUSE);
  EXPECT_TRUE(shown());
  press("BUT_NXTSHOOT");
  throwDice(FULL_HOUSE);
  EXPECT_EQ(game->turnPhase, MESSAGE);  // no throw left
  EXPECT_FALSE(shown());
  click();
  EXPECT_EQ(game->turnPhase, CHOOSING);
  EXPECT_FALSE(shown());
}

TEST_F(TurnFlow, FirstThrowAndAnnouncedColumnsHideThrowAgainUntilAnnounced) {
  // Neither kind of column wants a second throw by itself; an announced column does once a cell
  // has been announced.
  start(1, {FIRST_THROW, ANNOUNCED}, 0);
  click();
  EXPECT_FALSE(widgets.active("BUT_NXTSHOOT"));
  dice.throws.push_back({3, 4, 4, 5, 5});
  click();
  // An announced column is open after the first throw: message 1.
  EXPECT_EQ(game->turnPhase, MESSAGE);
  EXPECT_EQ(widgets.choice("GRAPH_INTERF_TEXT"), MESSAGE_ANNOUNCE);
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->turnPhase, MESSAGE);
  click();
  EXPECT_EQ(game->turnPhase, CHOOSING);
  EXPECT_FALSE(widgets.visible("GRAPH_INTERF_TEXT"));
  press("BUT_NXTSHOOT");  // nothing announced, no column wants it
  EXPECT_EQ(game->turnPhase, CHOOSING);

  // After the first throw, a press in an announced column only records the choice, so the cell
  // stays at -1. From then on that cell is the only one left to play.
  press("BUT_COL2_MINI");  // announces
  EXPECT_EQ(game->announcedColumn, 1);
  EXPECT_EQ(game->announcedCategory, MINI);
  EXPECT_EQ(cell(0, 1, MINI), -1);
  EXPECT_TRUE(widgets.active("BUT_NXTSHOOT"));
  EXPECT_TRUE(widgets.visible("GRA_NXTSHOOTN"));
  EXPECT_TRUE(widgets.visible("BUT_COL2_MINI"));
  EXPECT_FALSE(widgets.visible("BUT_COL2_MAXI"));
  EXPECT_FALSE(widgets.visible("BUT_COL1_MINI"));
  press("BUT_COL1_MINI");  // no longer legal
  EXPECT_EQ(cell(0, 0, MINI), -1);

  press("BUT_NXTSHOOT");
  throwDice({1, 1, 1, 2, 2});
  press("BUT_NXTSHOOT");
  throwDice({1, 1, 1, 2, 2});
  click();
  ASSERT_EQ(game->throwsLeft, 0);
  // 1, 1, 1, 2, 2 gives MINI nothing, yet the announced cell must still be taken: it stores 0 and
  // the turn is done.
  EXPECT_EQ(widgets.text("TXT_COL2_MINI"), "0");
  press("BUT_COL2_MINI");
  EXPECT_EQ(cell(0, 1, MINI), 0);
  EXPECT_EQ(game->turnDone, 1);
}

// After the first throw the hint says what a click on a cell does: with a
// column left where it scores, announce or score; with announced columns
// alone, only announce.
TEST_F(TurnFlow, TheAnnounceHintSaysWhatAClickOnACellDoes) {
  struct Case {
    std::vector<int> kinds;
    bool firstColumnFull;
    int hint;
  };
  const Case cases[] = {{{ANNOUNCED}, false, MESSAGE_ANNOUNCE_ONLY},
                        {{FREE, ANNOUNCED}, false, MESSAGE_ANNOUNCE},
                        {{FREE, ANNOUNCED}, true, MESSAGE_ANNOUNCE_ONLY},
                        {{ANNOUNCED, ANNOUNCED}, false, MESSAGE_ANNOUNCE_ONLY}};
  for (const Case &c : cases) {
    // The cases share one fixture, so each start() has to clear what the case before it left,
    // including the column filled by hand.
    start(1, c.kinds, 0);
    if (c.firstColumnFull) {
      // Every cell scored 0, the totals with them.
      ScoreColumn &full = game->players[0].columns[0];
      for (int category = 0; category < CATEGORY_COUNT; ++category)
        full.slots[category] = 0;
      // The cells were written directly and not scored by a move, so the two totals have to be set
      // here as well.
      full.slots[TOT1] = full.slots[TOT2] = 0;
    }
    throwDice({3, 4, 4, 5, 5});
    EXPECT_EQ(game->turnPhase, MESSAGE);
    EXPECT_EQ(widgets.choice("GRAPH_INTERF_TEXT"), c.hint) << c.kinds.size() << " columns";
  }
}

TEST_F(TurnFlow, AnnouncingThenScoringAtOnce) {
  start(1, {ANNOUNCED}, 0);
  throwDice({3, 4, 4, 5, 5});
  click();
  press("BUT_COL1_MINI");
  // The first press announces MINI and the second scores it without another throw: 3 + 4 + 4 + 5 +
  // 5 = 21.
  press("BUT_COL1_MINI");
  EXPECT_EQ(cell(0, 0, MINI), 21);
}

TEST_F(TurnFlow, OneHumanRollsOneCoefficientThenPlaysFiveDice) {
  start(1, {FREE}, 1);
  EXPECT_EQ(game->fiveDiceMode, 0);
  EXPECT_EQ(game->turnPhase, MESSAGE);
  EXPECT_EQ(widgets.choice("GRAPH_INTERF_TEXT"), MESSAGE_COEFFICIENTS);
  EXPECT_TRUE(widgets.visible("GRAPH_INTERF_TEXT"));
  // With coefficient rolls on, a coefficient is empty until its die has been read; with them off
  // it starts at 1.
  EXPECT_EQ(cell(0, 0, COEF1), -1);
  EXPECT_EQ(game->throwsLeft, 1);
  click();
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_EQ(dice.thrown[0], 1);
  EXPECT_EQ(dice.thrown[1], 0);
  throwDice({5, 1, 1, 1, 1});
  // Faces 1 to 3 count as they are and faces 4 to 6 count three less, so the 5 gives 2. One roll
  // fills both coefficient slots of the column, and only die 0 matters.
  EXPECT_EQ(cell(0, 0, COEF1), 2);
  EXPECT_EQ(cell(0, 0, COEF2), 2);
  EXPECT_EQ(widgets.text("TXT_COL1_COEF1"), "2");
  EXPECT_EQ(game->turnPhase, COEFFICIENTS_DONE);
  click();
  EXPECT_EQ(game->currentPlayer, 0);
  EXPECT_EQ(game->fiveDiceMode, 1);
  EXPECT_EQ(game->throwsLeft, 3);
  EXPECT_EQ(game->turnPhase, ROLLING);
  for (int d = 0; d < 5; ++d)
    EXPECT_EQ(dice.thrown[d], 1);
}

TEST_F(TurnFlow, AnUnreadCoefficientDieIsRolledAgain) {
  start(1, {FREE}, 1);
  click();
  // A face of 0 stands for a die that could not be read. No coefficient may be stored from it, and
  // the dice return to the hand for the same column.
  throwDice({0, 0, 0, 0, 0});  // the die leaned: no face was read
  EXPECT_EQ(cell(0, 0, COEF1), -1);
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_TRUE(dice.inHand);
  throwDice({3, 0, 0, 0, 0});
  EXPECT_EQ(cell(0, 0, COEF1), 3);
}

// A player rolls for each of his columns in a row, without a click between them, and a click then
// passes to the next player. Five-dice play starts with player 0 once the last player is done.
TEST_F(TurnFlow, TwoHumansRollAllCoefficientsBeforeFiveDiceTurns) {
  start(2, {FREE, TOP_DOWN}, 1);
  click();
  throwDice({1, 0, 0, 0, 0});
  EXPECT_EQ(game->turnPhase, ROLLING);  // the second column's roll
  EXPECT_EQ(game->throwsLeft, 1);
  throwDice({6, 0, 0, 0, 0});
  EXPECT_EQ(game->turnPhase, COEFFICIENTS_DONE);
  click();
  EXPECT_EQ(game->currentPlayer, 1);
  EXPECT_EQ(game->fiveDiceMode, 0);
  EXPECT_EQ(game->throwsLeft, 1);
  EXPECT_EQ(game->turnPhase, ROLLING);
  throwDice({2, 0, 0, 0, 0});
  throwDice({4, 0, 0, 0, 0});
  click();
  EXPECT_EQ(game->currentPlayer, 0);
  EXPECT_EQ(game->fiveDiceMode, 1);
  EXPECT_EQ(game->throwsLeft, 3);
  EXPECT_EQ(cell(0, 0, COEF1), 1);
  EXPECT_EQ(cell(0, 1, COEF1), 3);
  EXPECT_EQ(cell(1, 0, COEF1), 2);
  EXPECT_EQ(cell(1, 1, COEF2), 1);
}

TEST_F(TurnFlow, ComputerTurnsSetTheTimerAndLeaveTheGridInactive) {
  // controls[1] = 1 makes the second player a computer. It is set before startNewGame(), which
  // must not reset it.
  game->controls[1] = 1;
  game->playerCount = 2;
  game->columnCount = 1;
  game->coefficientsOn = 0;
  game->appState = GAME;
  game->startNewGame();  // keeps the control the menus chose
  EXPECT_EQ(game->controls[1], 1);
  throwDice(FULL_HOUSE);
  press("BUT_COL1_FULL");
  int prepared = dice.prepared;
  click();
  EXPECT_EQ(game->currentPlayer, 1);
  EXPECT_FLOAT_EQ(game->computerTimer, game->computerDelay);
  EXPECT_FALSE(widgets.active("MENU_GRID"));
  // The human's clicks and buttons do nothing in the computer's turn.
  click();
  press("BUT_NXTSHOOT");
  EXPECT_EQ(game->throwsLeft, 3);
  // Passing the turn prepares the dice once. The human's click and button press after it must not
  // add to that.
  EXPECT_EQ(dice.prepared, prepared + 1);
}

// The sign lit at the end of the computer's turn is put out when the
// human's turn begins.
TEST_F(TurnFlow, TheComputersSignIsOutInAHumansTurn) {
  game->controls[1] = 1;
  game->playerCount = 2;
  game->columnCount = 1;
  game->coefficientsOn = 0;
  game->appState = GAME;
  game->startNewGame();
  throwDice(FULL_HOUSE);
  press("BUT_COL1_FULL");
  click();
  ASSERT_EQ(game->currentPlayer, 1);
  widgets.setNodeVisible("GRAPH_AUTOMATIC", true);  // as the drawing blinks it
  // Each step passes a full computerDelay, the value the timer starts from, so the computer acts
  // without real waiting. The limit of 10 turns a stuck turn into a failed assertion instead of an
  // endless loop.
  for (int step = 0; step < 10 && game->currentPlayer == 1; ++step)
    game->stepDice(game->computerDelay);
  ASSERT_EQ(game->currentPlayer, 0);
  EXPECT_FALSE(widgets.visible("GRAPH_AUTOMATIC"));
}

TEST_F(TurnFlow, TheComputersSignIsOutAtTheResults) {
  game->controls[0] = 1;
  game->playerCount = 1;
  game->columnCount = 1;
  game->coefficientsOn = 0;
  game->appState = GAME;
  game->startNewGame();
  ASSERT_EQ(game->controls[0], 1);
  // The sign is lit again before every step, so the step that ends the game must itself put it
  // out. The step limit keeps a game that never ends from hanging the test.
  for (int step = 0; step < 2000 && game->gameOver == 0; ++step) {
    widgets.setNodeVisible("GRAPH_AUTOMATIC", true);  // as the drawing blinks it
    game->stepDice(game->computerDelay);
  }
  ASSERT_EQ(game->gameOver, 1);
  EXPECT_FALSE(widgets.visible("GRAPH_AUTOMATIC"));
}

// Counts the calls made by the loop and supplies a clock that moves 20 ms with each pumpEvents(),
// so frame times do not depend on the machine.
struct FramePlatform : GamePlatform {
  unsigned now = 1000;
  int started = 0, frames = 0, drawn = 0, shut = 0;
  GameApp *quitAfter = nullptr;
  // 0 means never quit: frames is raised before the comparison, so it is at least 1 there.
  int quitAt = 0;
  unsigned ticks() override { return now; }
  void startUp(GameApp &) override { ++started; }
  void pumpEvents(GameApp &g) override {
    ++frames;
    now += 20;
    if (frames == quitAt)
      g.quit = 1;
  }
  void drawFrame(GameApp &) override { ++drawn; }
  void shutDown(GameApp &) override { ++shut; }
};

TEST_F(TurnFlow, RunLoopInitFramesShutdown) {
  FramePlatform platform;
  platform.quitAt = 3;
  game->bindServices(&widgets, &dice, &platform);
  game->run();
  EXPECT_EQ(platform.started, 1);
  EXPECT_EQ(platform.frames, 3);
  // quit is set while the third frame pumps its events, yet that frame is still drawn: the loop
  // finishes a frame before it stops.
  EXPECT_EQ(platform.drawn, 3);
  EXPECT_EQ(platform.shut, 1);
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_EQ(game->totalMs, 40u);  // the first frame takes 0 ms
  // The second and third frames add 20 ms each, and at 0.05 per ms the angle reaches 2.
  EXPECT_FLOAT_EQ(game->backgroundAngle, 40 * 0.05f);

  // quit set before the loop: no frame at all.
  FramePlatform idle;
  game->bindServices(&widgets, &dice, &idle);
  game->quit = 1;
  game->run();
  EXPECT_EQ(idle.frames, 0);
  // Shutdown runs even when the loop body never does.
  EXPECT_EQ(idle.shut, 1);
  // The platforms are locals of the test while the game belongs to the fixture and outlives them,
  // so the pointer is cleared before they go.
  game->bindServices(&widgets, &dice, nullptr);
}

TEST_F(TurnFlow, FramesActOnMessagesOnlyInTheGameState) {
  FramePlatform platform;
  game->bindServices(&widgets, &dice, &platform);
  start(1, {FREE}, 0);
  throwDice(FULL_HOUSE);
  game->appState = MENUS;  // the pause menu
  widgets.messages.push_back("BUT_COL1_FULL");
  game->updateFrame();
  EXPECT_EQ(cell(0, 0, FULL), -1);
  // Outside the game state a message is dropped, not kept, so a press made in the pause menu
  // cannot score a cell once play resumes.
  EXPECT_TRUE(widgets.messages.empty());
  game->appState = GAME;
  widgets.messages.push_back("BUT_COL1_FULL");
  unsigned before = game->lastTicks;
  // Setting the clock to lastTicks gives a frame of no length: the background must not turn, but
  // the queued message is still acted on.
  platform.now = before;  // a frame of 0 ms
  float angle = game->backgroundAngle;
  game->updateFrame();
  EXPECT_EQ(cell(0, 0, FULL), 33);
  EXPECT_FLOAT_EQ(game->backgroundAngle, angle);
  game->bindServices(&widgets, &dice, nullptr);
}

}  // namespace
