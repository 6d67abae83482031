// Setting up a game, the sequence of turns, the human player's clicks and
// in-game buttons, the turn panel and the results.
#include "game/rules/game_app.h"

#include <string>

#include "game/rules/results_file.h"

static std::string numbered(const char *prefix, int k) { return prefix + std::to_string(k); }

static std::u16string decimalText(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool GameApp::currentPlayerIsHuman() const {
  return currentPlayer >= 0 && currentPlayer < playerCount && controls[currentPlayer] == 0;
}

void GameApp::prepareThrow() { table->prepareThrow(toThrow, fiveDiceMode); }

// The dice move only during a human player's throw; a computer's turn
// runs on its own timer instead.
void GameApp::stepDice(float dt) {
  if (turnPhase == ROLLING && currentPlayerIsHuman())
    table->stepDice(*this, dt);
  if (currentPlayer >= 0 && currentPlayer < playerCount && !currentPlayerIsHuman())
    playComputerTurn(dt);
}

// Names and portraits as the player menu shows them. Who controls each
// player is the settings' (the control buttons change it): a widget
// without its texts shows no choice, and must not turn computers into
// humans.
void GameApp::readPlayersFromMenus() {
  for (int k = 1; k <= MAX_PLAYERS; ++k) {
    PlayerRecord &p = players[k - 1];
    p.portrait = widgets->stateTexture(numbered("GRAPH_PHOTO", k).c_str());
    p.setName(widgets->nodeText(numbered("TXT_PLAYER", k).c_str()).c_str());
  }
}

// Every slot of every player empty; without coefficient rolls the used
// columns of the playing players get coefficient 1.
void GameApp::clearScoreGrids() {
  for (PlayerRecord &p : players) {
    for (ScoreColumn &col : p.columns)
      col.clear();
    p.total = EMPTY_SLOT;
  }
  if (coefficientsOn != 0)
    return;
  for (int p = 0; p < playerCount; ++p)
    for (int c = 0; c < columnCount; ++c) {
      players[p].columns[c].slots[COEF1] = 1;
      players[p].columns[c].slots[COEF2] = 1;
    }
}

// The used grid columns shown with their kinds, the panel hidden until the
// first turn is set up.
void GameApp::showGridColumns() {
  for (int k = 1; k <= MAX_COLUMNS; ++k) {
    std::string column = numbered("GRID_MAINCOL", k);
    widgets->setNodeVisible(column.c_str(), k <= columnCount);
    widgets->setNodeActive(column.c_str(), k <= columnCount);
    widgets->selectChoice(numbered("OPT_COL", k).c_str(), columnKinds[k - 1]);
  }
  widgets->setNodeVisible("MENU_GRID", false);
  widgets->setNodeActive("MENU_GRID", false);
  widgets->setNodeVisible("MENU_INTERFACE", false);
  hideNextThrowControls();
  if (coefficientsOn == 0)
    for (int k = 1; k <= MAX_COLUMNS; ++k) {
      widgets->setNodeText(("TXT_COL" + std::to_string(k) + "_COEF1").c_str(), u"-");
      widgets->setNodeText(("TXT_COL" + std::to_string(k) + "_COEF2").c_str(), u"-");
    }
}

// Announced columns get a red header, the others a blue one; the total
// moves right with each further column, from the first column's base.
void GameApp::colourGridHeaders() {
  for (int k = 1; k <= MAX_COLUMNS; ++k) {
    bool announced = columnKinds[k - 1] == ANNOUNCED;
    widgets->setNodeColor(numbered("GRID_COL", k).c_str(), announced ? 1.0f : 0.6f, 0.6f,
                          announced ? 0.6f : 1.0f);
  }
  float base = widgets->worldColorRed("GRID_MAINCOL1");
  widgets->setNodeX("TXT_TOTAL", base - 17.0f + 20.0f * static_cast<float>(columnCount - 1));
}

void GameApp::startNewGame() {
  gameOver = 0;
  readPlayersFromMenus();
  clearScoreGrids();
  showGridColumns();
  fiveDiceMode = coefficientsOn == 0 ? 1 : 0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    toThrow[d] = d == 0 ? 1 : fiveDiceMode;
    kept[d] = 0;
  }
  turnPhase = ROLLING;
  widgets->selectChoice("GRAPH_INTERF_TEXT", MESSAGE_COEFFICIENTS);
  widgets->setNodeVisible("GRAPH_INTERF_TEXT", false);
  currentPlayer = -1;
  nextPlayer();
  widgets->setNodeVisible("GRAPH_INTERF_TEXT", false);
  widgets->setNodeVisible("MENU_INTERFACE", true);
  prepareThrow();
  disableGridButtons();
  colourGridHeaders();
  if (fiveDiceMode == 0 && controls[0] == 0) {
    widgets->selectChoice("GRAPH_INTERF_TEXT", MESSAGE_COEFFICIENTS);
    widgets->setNodeVisible("GRAPH_INTERF_TEXT", true);
    turnPhase = MESSAGE;
  }
  widgets->setNodeVisible("GRAPH_AUTOMATIC", false);
  lastTicks = platform->ticks();
  stepDice(20.0f);
}

void GameApp::nextPlayer() {
  const PlayerRecord &last = players[playerCount - 1];
  if (fiveDiceMode == 0 && coefficientsRolled(last, columnCount))
    fiveDiceMode = 1;
  turnPhase = ROLLING;
  currentPlayer += 1;
  if (currentPlayer >= playerCount) {
    currentPlayer = 0;
    if (players[0].total != EMPTY_SLOT) {
      showResults();
      return;
    }
  }
  turnDone = 0;
  if (coefficientsOn == 1 && !coefficientsRolled(last, columnCount)) {
    throwsLeft = 1;  // a coefficient roll
  } else {
    throwsLeft = 3;
    fiveDiceMode = 1;
  }
  PlayerRecord &p = player();
  widgets->setStateTextures("GRAPH_PHOTO_INTER", p.portrait);
  widgets->setNodeText("TXT_NAME_INTER", std::u16string(p.name));
  widgets->selectChoice("TXT_NBSHOOT_INTER", throwsLeft);
  announcedColumn = -1;
  announcedCategory = -1;
  for (int d = 0; d < DICE_COUNT; ++d) {
    kept[d] = 0;
    toThrow[d] = 1;
  }
  if (controls[currentPlayer] == 1) {
    // The computer's first step then comes at once.
    computerTimer = computerDelay;
  } else {
    widgets->setNodeVisible("MENU_GRID", false);
    // The computer's sign blinks only during its turns: one that ended
    // while it was lit would go on saying the computer plays.
    widgets->setNodeVisible("GRAPH_AUTOMATIC", false);
    prepareThrow();
  }
  widgets->setNodeActive("MENU_GRID", controls[currentPlayer] == 0);
}

// A click may start or end the choosing phase, or keep or give back the
// last free die: "Throw again" follows what a click on it would do.
void GameApp::onGameClick() {
  if (!currentPlayerIsHuman())
    return;
  takeGameClick();
  showThrowAgainWhenItActs();
}

void GameApp::takeGameClick() {
  switch (turnPhase) {
  case COEFFICIENTS_DONE:
    nextPlayer();
    widgets->setNodeVisible("MENU_GRID", true);
    widgets->setNodeActive("MENU_GRID", true);
    return;
  case CHOOSING:
    if (turnDone == 1 || fiveDiceMode == 0) {
      nextPlayer();
      prepareThrow();
      widgets->setNodeVisible("MENU_GRID", false);
      widgets->setNodeActive("MENU_GRID", false);
      return;
    }
    {
      int k = table->pickDieInScene(mouseX, mouseY);
      if (k >= 0 && k < DICE_COUNT)
        kept[k] = 1;
      int j = table->pickDieInTray(mouseX, mouseY);
      if (j >= 0 && j < DICE_COUNT)
        kept[j] = 0;
    }
    return;
  case MESSAGE:
    if (fiveDiceMode == 0) {
      prepareThrow();
      turnPhase = ROLLING;
      widgets->setNodeVisible("MENU_GRID", true);
      widgets->setNodeActive("MENU_GRID", true);
    } else {
      turnPhase = CHOOSING;
    }
    widgets->setNodeVisible("GRAPH_INTERF_TEXT", false);
    widgets->setNodeVisible("MENU_INTERFACE", true);
    return;
  case ROLLING: onRollingClick(); return;
  default: return;
  }
}

// In the rolling phase a click releases the dice from the hand, or, once
// they lie still, reads them: a coefficient roll sets the next column's
// coefficient, a five-dice throw shows the moves it allows.
void GameApp::onRollingClick() {
  if (table->diceInHand()) {
    throwsLeft -= 1;
    table->releaseDice();
    refreshTurnPanel();
    return;
  }
  if (table->diceMoving())
    return;
  table->readDiceFaces(diceFaces, toThrow);

  if (fiveDiceMode == 0) {
    rollCoefficient();
    refreshGridTexts();
    if (!coefficientsRolled(player(), columnCount)) {
      throwsLeft = 1;
      refreshTurnPanel();
      prepareThrow();
    } else {
      turnPhase = COEFFICIENTS_DONE;
    }
    return;
  }

  refreshGridTexts();
  disableGridButtons();
  showMovePreviews();
  widgets->setNodeVisible("MENU_GRID", true);
  widgets->setNodeActive("MENU_GRID", true);
  bool announcedOpen = false;
  for (int c = 0; c < columnCount; ++c)
    if (columnKinds[c] == ANNOUNCED && !player().columns[c].isComplete())
      announcedOpen = true;
  if (throwsLeft == 2 && announcedOpen) {
    // Where every cell left is announced, a click on one can only announce.
    widgets->selectChoice("GRAPH_INTERF_TEXT",
                          onlyAnnouncedMoves() ? MESSAGE_ANNOUNCE_ONLY : MESSAGE_ANNOUNCE);
    widgets->setNodeVisible("GRAPH_INTERF_TEXT", true);
    turnPhase = MESSAGE;
  } else if (throwsLeft > 0) {
    turnPhase = CHOOSING;
  } else {
    widgets->selectChoice("GRAPH_INTERF_TEXT", MESSAGE_NO_THROW_LEFT);
    widgets->setNodeVisible("GRAPH_INTERF_TEXT", true);
    turnPhase = MESSAGE;
  }
}

// A column whose kind scores only after the first throw (or by
// announcement), or that is full, gives no reason to throw again.
bool GameApp::columnNeedsNoThrow(int column) const {
  int kind = columnKinds[column];
  return kind == FIRST_THROW || kind == ANNOUNCED || players[currentPlayer].columns[column].isComplete();
}

void GameApp::hideNextThrowControls() {
  throwAgainShown = false;
  widgets->setNodeActive("BUT_NXTSHOOT", false);
  widgets->setNodeVisible("GRA_NXTSHOOTN", false);
  widgets->setNodeVisible("GRA_NXTSHOOTO", false);
}

// Shown, it is left alone: the mouse over it may show its other picture.
void GameApp::showThrowAgainWhenItActs() {
  if (!furtherThrowAllowed()) {
    hideNextThrowControls();
    return;
  }
  if (throwAgainShown)
    return;
  throwAgainShown = true;
  widgets->setNodeActive("BUT_NXTSHOOT", true);
  widgets->setNodeVisible("GRA_NXTSHOOTN", true);
  widgets->setNodeVisible("GRA_NXTSHOOTO", false);
}

void GameApp::refreshTurnPanel() {
  if (turnPhase == MESSAGE) {
    widgets->setNodeVisible("MENU_INTERFACE", false);
  } else {
    widgets->setNodeVisible("MENU_INTERFACE", true);
    widgets->selectChoice("TXT_NBSHOOT_INTER", throwsLeft);
  }
  showThrowAgainWhenItActs();
}

// A further throw: in the choosing phase of a five-dice turn not yet
// scored, with throws and dice left, and a cell that can still use it.
bool GameApp::furtherThrowAllowed() const {
  if (turnPhase != CHOOSING || turnDone != 0 || fiveDiceMode != 1 || throwsLeft <= 0)
    return false;
  if (!currentPlayerIsHuman())
    return false;
  bool dieFree = false;
  for (int d = 0; d < DICE_COUNT; ++d)
    if (kept[d] == 0)
      dieFree = true;
  if (!dieFree)
    return false;
  if (announcedColumn != -1)
    return true;
  for (int c = 0; c < columnCount; ++c)
    if (!columnNeedsNoThrow(c))
      return true;
  return false;
}

void GameApp::throwAgain() {
  for (int d = 0; d < DICE_COUNT; ++d)
    toThrow[d] = 1 - kept[d];
  prepareThrow();
  widgets->setNodeVisible("MENU_GRID", false);
  widgets->setNodeActive("MENU_GRID", false);
  turnPhase = ROLLING;
  showThrowAgainWhenItActs();
  stepDice(20.0f);
}

void GameApp::onGridButton(const LegalMove &move) {
  if (columnKinds[move.column] == ANNOUNCED && announcedColumn == -1) {
    announcedColumn = move.column;
    announcedCategory = move.category;
    refreshGridTexts();
    disableGridButtons();
    showMovePreviews();
    showThrowAgainWhenItActs();
    return;
  }
  // The cell gets what its preview showed, as for the computer player.
  storeScore(player().columns[move.column], move.category, move.score);
  updateTotals();
  refreshGridTexts();
  turnPhase = CHOOSING;
  disableGridButtons();
  turnDone = 1;
  legalMoves.clear();
  hideNextThrowControls();
}

void GameApp::onGameMessage(const std::string &name) {
  if (!currentPlayerIsHuman())
    return;
  if (name == "BUT_NXTSHOOT") {
    if (furtherThrowAllowed())
      throwAgain();
    return;
  }
  int column, category;
  if (!parseGridButtonName(name, column, category))
    return;
  if (turnPhase != CHOOSING || turnDone != 0 || fiveDiceMode != 1)
    return;
  for (const LegalMove &m : legalMoves)
    if (m.column == column && m.category == category) {
      // A copy: scoring clears the list.
      onGridButton(LegalMove(m));
      return;
    }
}

void GameApp::showResults() {
  appState = MENUS;
  widgets->showMenu("MENU_ENDGAME");
  widgets->setNodeVisible("MENU_GRID", false);
  widgets->setNodeVisible("MENU_INTERFACE", false);
  // A game the computer ends would leave its blinking sign over the results.
  widgets->setNodeVisible("GRAPH_AUTOMATIC", false);
  gameOver = 1;
  for (int k = 1; k <= MAX_PLAYERS; ++k) {
    std::string name = numbered("TXT_RESPLAYER", k), score = numbered("TXT_SCOREPLAYER", k);
    if (k > playerCount) {
      widgets->setNodeVisible(name.c_str(), false);
      widgets->setNodeVisible(score.c_str(), false);
      continue;
    }
    std::u16string text(players[k - 1].name);
    // A field holds at least one character, even for an empty name.
    widgets->setNbChar(name.c_str(), text.empty() ? 1 : static_cast<int>(text.size()));
    widgets->setNodeText(name.c_str(), text);
    widgets->setNodeText(score.c_str(), decimalText(players[k - 1].total));
  }
  if (!resultsPath.empty())
    writeResultsFile(resultsPath.c_str(), players, controls, playerCount, columnKinds, columnCount);
}
