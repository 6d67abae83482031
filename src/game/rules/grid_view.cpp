// The current player's score grid: scores, legal moves, totals and
// coefficients, and how they are shown on the grid widgets.
#include "game/rules/game_app.h"

#include <string>

// "BUT_COL3_MINI" and "TXT_COL3_MINI" style names (columns 0..4), built
// in one string: the grid is redrawn several times a turn.
static std::string gridName(const char *prefix, int column, const char *id) {
  std::string name(prefix);
  // Column 2 becomes '3'. One character holds the number, so the scheme works only while columns
  // stay below 9.
  name += static_cast<char>('1' + column);
  name += '_';
  name += id;
  return name;
}

static std::u16string decimalText(int value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A grid value as shown: one blank while empty.
static std::u16string slotText(int value) {
  return value == EMPTY_SLOT ? std::u16string(u" ") : decimalText(value);
}

int GameApp::scoreCategory(int index) const { return scoreDice(index, diceFaces); }

// The view points into the players array instead of copying the record, so currentPlayer must be a
// valid index before this is called.
TurnView GameApp::turnView() const {
  return TurnView{&players[currentPlayer], columnCount,      columnKinds, diceFaces, throwsLeft,
                  announcedColumn,         announcedCategory};
}

void GameApp::collectLegalMoves(std::vector<LegalMove> &moves) const {
  // Cleared before the check, so without a current player (currentPlayer is -1 as a game starts)
  // the caller gets an empty list, not stale moves.
  moves.clear();
  if (currentPlayer < 0 || currentPlayer >= playerCount)
    return;
  ::collectLegalMoves(turnView(), moves);
}

// Refills legalMoves and only turns buttons on; those shown for an earlier throw stay until
// disableGridButtons hides them.
void GameApp::showMovePreviews() {
  collectLegalMoves(legalMoves);
  for (const LegalMove &m : legalMoves) {
    if (m.score < 0)
      continue;
    std::string button = gridName("BUT_COL", m.column, categoryId(m.category));
    widgets->setNodeVisible(button.c_str(), true);
    widgets->setNodeActive(button.c_str(), true);
    widgets->setNodeText(gridName("TXT_COL", m.column, categoryId(m.category)).c_str(), decimalText(m.score));
  }
}

void GameApp::disableGridButtons() {
  // Runs over MAX_COLUMNS, not columnCount, so buttons of columns outside the current game are
  // switched off too.
  for (int c = 0; c < MAX_COLUMNS; ++c)
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
      std::string button = gridName("BUT_COL", c, categoryId(i));
      widgets->setNodeVisible(button.c_str(), false);
      widgets->setNodeActive(button.c_str(), false);
    }
}

void GameApp::refreshGridTexts() {
  if (currentPlayer < 0 || currentPlayer >= playerCount)
    return;
  const PlayerRecord &p = players[currentPlayer];
  for (int c = 0; c < columnCount; ++c)
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
      // With coefficients off, these two slots are skipped and their widgets keep the text they
      // had.
      if ((slot == COEF1 || slot == COEF2) && coefficientsOn != 1)
        continue;
      widgets->setNodeText(gridName("TXT_COL", c, slotId(slot)).c_str(), slotText(p.columns[c].slots[slot]));
    }
  widgets->setNodeText("TXT_TOTAL", slotText(p.total));
}

void GameApp::updateTotals() {
  if (currentPlayer < 0 || currentPlayer >= playerCount)
    return;
  ::updateTotals(player(), columnCount);
}

void GameApp::rollCoefficient() {
  // Only the first die's face is passed on as the coefficient roll.
  if (currentPlayer < 0 || currentPlayer >= playerCount)
    return;
  ::rollCoefficient(player(), columnCount, diceFaces[0]);
}

// The reverse of gridName for buttons: "BUT_COL3_MINI" has its last underscore at 8, after the
// 7-character prefix, so the number is "3" and column becomes 2. On failure column and category
// are left untouched.
bool parseGridButtonName(const std::string &name, int &column, int &category) {
  static const std::string prefix = "BUT_COL";
  if (name.compare(0, prefix.size(), prefix) != 0)
    return false;
  size_t underscore = name.rfind('_');
  if (underscore == std::string::npos || underscore <= prefix.size())
    return false;
  std::string number = name.substr(prefix.size(), underscore - prefix.size());
  // Exactly one digit from 1 to MAX_COLUMNS passes, which keeps the column a valid index;
  // "BUT_COL12_MINI" is refused for its length.
  if (number.size() != 1 || number[0] < '1' || number[0] > '0' + MAX_COLUMNS)
    return false;
  int index = categoryIndexOf(name.c_str() + underscore + 1);
  if (index < 0)
    return false;
  column = number[0] - '1';
  category = index;
  return true;
}
