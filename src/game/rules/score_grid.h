// The score grid of one player and the scoring rules of the five dice:
// the score of every category, which cells may be filled after a throw
// and in which order they are offered, storing a score, the totals with
// the upper bonus, and the coefficient rolls. Plain data and functions:
// nothing here draws, plays or reads the mouse.
#ifndef QUORVEL_GAME_SCORE_GRID_H
#define QUORVEL_GAME_SCORE_GRID_H

#include <vector>

#include "math/texture_id.h"

// The thirteen scoring cells; the ids ("1".."6", "MINI", ...) are the texts
// used in the names of the grid widgets.
enum ScoreCategory : int {
  CATEGORY_1 = 0,
  CATEGORY_2,
  CATEGORY_3,
  CATEGORY_4,
  CATEGORY_5,
  CATEGORY_6,
  MINI = 6,
  MAXI = 7,
  FULL = 8,
  CARRE = 9,
  SUITE = 10,
  EIGHT = 11,
  PENTAL = 12
};
constexpr int CATEGORY_COUNT = 13;

// The slots of a column after its thirteen cells.
enum ScoreSlot : int { BON1 = 13, COEF1 = 14, TOT1 = 15, TOT2 = 16, COEF2 = 17 };
constexpr int SLOT_COUNT = 18;
constexpr int EMPTY_SLOT = -1;

// The rule of a column: which cell may be filled, and when it scores.
enum ColumnKind : int { FIRST_THROW = 0, ANNOUNCED = 1, TOP_DOWN = 2, BOTTOM_UP = 3, FREE = 4 };
constexpr int COLUMN_KIND_COUNT = 5;

constexpr int MAX_PLAYERS = 6;
constexpr int MAX_COLUMNS = 5;
constexpr int DICE_COUNT = 5;
constexpr int PLAYER_NAME_LENGTH = 64;  // wide characters, NUL included

struct ScoreColumn {
  int slots[SLOT_COUNT];

  void clear();
  bool isComplete() const { return slots[TOT1] != EMPTY_SLOT && slots[TOT2] != EMPTY_SLOT; }
};

// Whether a player is a human or the computer is a setting: it lives in
// the settings record (ConfigValues::controls), not here.
struct PlayerRecord {
  int total = EMPTY_SLOT;
  TextureId portrait = 0;
  ScoreColumn columns[MAX_COLUMNS] = {};
  char16_t name[PLAYER_NAME_LENGTH] = {};

  // Copies at most 63 characters of text and terminates the buffer.
  void setName(const char16_t *text);
};

struct LegalMove {
  int column;    // 0-based
  int category;  // ScoreCategory
  int score;     // what the cell would receive now
};

// The id of a category ("1".."6", "MINI", ...) or of a slot (adds "BON1",
// "COEF1", "TOT1", "TOT2", "COEF2"); null outside the range.
const char *categoryId(int category);
const char *slotId(int slot);
// The category whose id is text, or -1.
int categoryIndexOf(const char *text);

// Score of the five faces (1..6 each) in a category; -1 outside 0..12.
int scoreDice(int category, const int faces[DICE_COUNT]);

// Best score first; equal scores by lower category. Used with a stable
// sort, so equal keys keep column order.
bool legalMoveLess(const LegalMove &a, const LegalMove &b);

// What the current turn knows when listing moves.
struct TurnView {
  const PlayerRecord *player;
  int columnCount;
  const int *columnKinds;  // columnCount kinds
  const int *faces;        // the five dice
  int throwsLeft;
  int announcedColumn;  // -1 when nothing is announced
  int announcedCategory;
};

// The cell's score after the MINI/MAXI rule: MINI scores only below a
// filled MAXI, MAXI only above a filled MINI; otherwise the cell gets 0.
int constrainedScore(const ScoreColumn &column, int category, int score);

// Empties moves and fills it with the legal moves of the turn, sorted.
void collectLegalMoves(const TurnView &turn, std::vector<LegalMove> &moves);

// Stores score in an empty cell under the MINI/MAXI rule.
void storeScore(ScoreColumn &column, int category, int score);

// Upper and lower totals, bonus, and the player's total once every used
// column is complete.
void updateTotals(PlayerRecord &player, int columnCount);

// Upper bonus of a filled upper total.
int upperBonus(int upperTotal);

// Sets the coefficient of the first used column without one from the
// face of the coefficient die; returns that column or -1 when all have one.
int rollCoefficient(PlayerRecord &player, int columnCount, int face);

// True when the last used column of the player has its coefficient.
bool coefficientsRolled(const PlayerRecord &player, int columnCount);

#endif
