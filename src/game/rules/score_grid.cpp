/*
 * Turns five die faces into the moves a player may make, stores the chosen score and adds up the
 * columns. collectLegalMoves lets each unfinished column offer cells by its kind, storeScore
 * writes one of them, and updateTotals derives the sums. They share only the slots of a column,
 * where EMPTY_SLOT means not yet filled, unlike a scored 0. Call updateTotals after each store,
 * because a column counts as complete by its TOT1 and TOT2, not by its cells.
 */
#include "game/rules/score_grid.h"

#include <algorithm>
#include <cstring>

// Indexed by ScoreCategory and then ScoreSlot, so the order must match both enums: index 12 is
// PENTAL, 13 is BON1.
static const char *const slotIds[SLOT_COUNT] = {"1",      "2",    "3",     "4",     "5",     "6",
                                                "MINI",   "MAXI", "FULL",  "CARRE", "SUITE", "EIGHT",
                                                "PENTAL", "BON1", "COEF1", "TOT1",  "TOT2",  "COEF2"};

void ScoreColumn::clear() {
  for (int &s : slots)
    s = EMPTY_SLOT;
}

void PlayerRecord::setName(const char16_t *text) {
  int n = 0;
  // A null text gives an empty name.
  if (text != nullptr)
    for (; n < PLAYER_NAME_LENGTH - 1 && text[n] != 0; ++n)
      name[n] = text[n];
  name[n] = 0;
}

const char *categoryId(int category) {
  return category >= 0 && category < CATEGORY_COUNT ? slotIds[category] : nullptr;
}

const char *slotId(int slot) { return slot >= 0 && slot < SLOT_COUNT ? slotIds[slot] : nullptr; }

int categoryIndexOf(const char *text) {
  if (text == nullptr)
    return -1;
  for (int i = 0; i < CATEGORY_COUNT; ++i)
    if (std::strcmp(slotIds[i], text) == 0)
      return i;
  return -1;
}

// counts[v] = number of dice showing v; faces outside 1..6 are not counted.
static int countFaces(const int faces[DICE_COUNT], int counts[7]) {
  int sum = 0;
  for (int v = 0; v < 7; ++v)
    counts[v] = 0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    sum += faces[d];
    if (faces[d] >= 1 && faces[d] <= 6)
      counts[faces[d]] += 1;
  }
  return sum;
}

static bool someCountIs(const int counts[7], int n) {
  for (int v = 1; v <= 6; ++v)
    if (counts[v] == n)
      return true;
  return false;
}

// Five faces in a row, each exactly once. first may be 1 or 2, since counts ends at index 6.
static bool isStraight(const int counts[7], int first) {
  for (int v = first; v < first + 5; ++v)
    if (counts[v] != 1)
      return false;
  return true;
}

int scoreDice(int category, const int faces[DICE_COUNT]) {
  int n[7];
  int s = countFaces(faces, n);
  // Categories start at 0 and faces at 1: three fours in CATEGORY_4 (index 3) score 4 * 3 = 12.
  if (category >= CATEGORY_1 && category <= CATEGORY_6)
    return (category + 1) * n[category + 1];
  switch (category) {
  case MINI: return s >= 21 ? s : 0;
  case MAXI: return s >= 22 ? s : 0;
  // someCountIs compares exactly, so five of a kind has to be named separately here and in CARRE.
  // Five sixes score 50 as FULL, 60 as CARRE and 90 as PENTAL.
  case FULL: return (someCountIs(n, 2) && someCountIs(n, 3)) || someCountIs(n, 5) ? s + 20 : 0;
  case CARRE: return someCountIs(n, 4) || someCountIs(n, 5) ? s + 30 : 0;
  case SUITE: return isStraight(n, 1) || isStraight(n, 2) ? s + 40 : 0;
  // Lower sums score more: 5 gives 75, 8 gives 60, 9 gives 0.
  case EIGHT: return s <= 8 ? 100 - 5 * s : 0;
  case PENTAL: return someCountIs(n, 5) ? s + 60 : 0;
  default: return -1;
  }
}

bool legalMoveLess(const LegalMove &a, const LegalMove &b) {
  if (a.score != b.score)
    return a.score > b.score;
  return a.category < b.category;
}

// Equality fails too: beside a MAXI of 24, a MINI of 23 stands but 24 becomes 0. A MAXI already
// filled with 0 forces MINI to 0.
int constrainedScore(const ScoreColumn &column, int category, int score) {
  int mini = column.slots[MINI], maxi = column.slots[MAXI];
  if (category == MINI && maxi != EMPTY_SLOT && maxi <= score)
    return 0;
  if (category == MAXI && mini != EMPTY_SLOT && score <= mini)
    return 0;
  return score;
}

static void addMove(const TurnView &turn, int column, int category, bool scores,
                    std::vector<LegalMove> &moves) {
  // Without scores the cell is still offered, at 0, so that it can be filled.
  int score = 0;
  if (scores)
    score = constrainedScore(turn.player->columns[column], category, scoreDice(category, turn.faces));
  moves.push_back(LegalMove{column, category, score});
}

// The cells a column of the given kind offers after this throw.
static void listColumnMoves(const TurnView &turn, int c, std::vector<LegalMove> &moves) {
  const int *cells = turn.player->columns[c].slots;
  // A turn starts with 3 throws and the count drops on release, so 2 means the first throw has
  // just been made.
  bool firstThrow = turn.throwsLeft == 2;
  switch (turn.columnKinds[c]) {
  case TOP_DOWN:
    // Cells fill in order here, so a filled last cell means none is left to offer.
    if (cells[PENTAL] != EMPTY_SLOT)
      return;
    for (int i = 0; i < CATEGORY_COUNT; ++i)
      if (cells[i] == EMPTY_SLOT) {
        addMove(turn, c, i, true, moves);
        return;
      }
    return;
  case BOTTOM_UP:
    if (cells[CATEGORY_1] != EMPTY_SLOT)
      return;
    for (int i = CATEGORY_COUNT - 1; i >= 0; --i)
      if (cells[i] == EMPTY_SLOT) {
        addMove(turn, c, i, true, moves);
        return;
      }
    return;
  case FREE:
  case FIRST_THROW:
  case ANNOUNCED:
    // After later throws an announced cell is offered through the announcedColumn branch of
    // collectLegalMoves instead.
    if (turn.columnKinds[c] == ANNOUNCED && !firstThrow)
      return;
    for (int i = 0; i < CATEGORY_COUNT; ++i)
      if (cells[i] == EMPTY_SLOT)
        addMove(turn, c, i, turn.columnKinds[c] != FIRST_THROW || firstThrow, moves);
    return;
  default: return;
  }
}

void collectLegalMoves(const TurnView &turn, std::vector<LegalMove> &moves) {
  moves.clear();
  // An announcement binds the turn: its cell is the single move, whatever it scores now.
  if (turn.announcedColumn != -1) {
    addMove(turn, turn.announcedColumn, turn.announcedCategory, true, moves);
    return;
  }
  for (int c = 0; c < turn.columnCount; ++c)
    if (!turn.player->columns[c].isComplete())
      listColumnMoves(turn, c, moves);
  std::stable_sort(moves.begin(), moves.end(), legalMoveLess);
}

void storeScore(ScoreColumn &column, int category, int score) {
  if (category < 0 || category >= CATEGORY_COUNT)
    return;
  // A score already limited by addMove passes through unchanged while the opposite cell stays the
  // same, so applying the rule twice does no harm.
  column.slots[category] = constrainedScore(column, category, score);
}

int upperBonus(int upperTotal) {
  if (upperTotal >= 80)
    return 90;
  if (upperTotal >= 70)
    return 60;
  if (upperTotal >= 60)
    return 30;
  return 0;
}

// Sum of cells first..last, or -1 while one of them is empty.
static int sumOfCells(const ScoreColumn &column, int first, int last) {
  int sum = 0;
  for (int i = first; i <= last; ++i) {
    if (column.slots[i] == EMPTY_SLOT)
      return EMPTY_SLOT;
    sum += column.slots[i];
  }
  return sum;
}

void updateTotals(PlayerRecord &player, int columnCount) {
  bool allComplete = true;
  for (int c = 0; c < columnCount; ++c) {
    ScoreColumn &col = player.columns[c];
    int upper = sumOfCells(col, CATEGORY_1, CATEGORY_6);
    int lower = sumOfCells(col, MINI, PENTAL);
    if (upper != EMPTY_SLOT)
      col.slots[TOT1] = upper;
    if (lower != EMPTY_SLOT)
      col.slots[TOT2] = lower;
    if (col.slots[TOT1] != EMPTY_SLOT)
      col.slots[BON1] = upperBonus(col.slots[TOT1]);
    // Reads the totals written just above, so it must come after them.
    allComplete = allComplete && col.isComplete();
  }
  if (!allComplete)
    return;
  int total = 0;
  for (int c = 0; c < columnCount; ++c) {
    const int *s = player.columns[c].slots;
    // For example, upper 63, lower 150 and bonus 30 with coefficient 2 give 486. COEF1 must be set
    // by now, as an empty one would multiply by -1.
    total += (s[TOT1] + s[TOT2] + s[BON1]) * s[COEF1];
  }
  player.total = total;
}

int rollCoefficient(PlayerRecord &player, int columnCount, int face) {
  // 1 or 4 -> 1, 2 or 5 -> 2, 3 or 6 -> 3.
  int coefficient = (face - 1) % 3 + 1;
  if (face < 1 || face > 6)
    return -1;
  // One column per call, left to right, which is why coefficientsRolled need look only at the last
  // one.
  for (int c = 0; c < columnCount; ++c) {
    int *s = player.columns[c].slots;
    if (s[COEF1] != EMPTY_SLOT)
      continue;
    s[COEF1] = coefficient;
    s[COEF2] = coefficient;
    return c;
  }
  return -1;
}

bool coefficientsRolled(const PlayerRecord &player, int columnCount) {
  return columnCount < 1 || player.columns[columnCount - 1].slots[COEF1] != EMPTY_SLOT;
}
