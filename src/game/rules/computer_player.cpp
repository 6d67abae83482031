// The computer player: its timer, its throw without the physics, and its
// choice between scoring a cell and keeping dice for another throw.
#include "game/rules/computer_player.h"

#include <cmath>
#include <cstdlib>

#include "game/rules/game_app.h"

// ---- Placement ------------------------------------------------------------

static Vector3 drawPlace() {
  float angle = static_cast<float>(std::rand() % 101) * 0.01f * 6.2832f;
  float radius = static_cast<float>(std::rand() % 101) * 0.01f * COMPUTER_PLACEMENT_RADIUS;
  return Vector3(radius * std::cos(angle), COMPUTER_HAND_Y, radius * std::sin(angle));
}

// Horizontal distance to the nearest of the first count dice.
static float nearestDie(const Vector3 &p, const Vector3 *placed, int count) {
  float nearest = 1e30f;
  for (int k = 0; k < count; ++k) {
    float dx = p.x - placed[k].x, dz = p.z - placed[k].z;
    nearest = std::fmin(nearest, std::sqrt(dx * dx + dz * dz));
  }
  return nearest;
}

void placeComputerDice(Vector3 positions[DICE_COUNT]) {
  for (int d = 0; d < DICE_COUNT; ++d) {
    Vector3 best = drawPlace();
    float bestGap = nearestDie(best, positions, d);
    for (int tries = 1; bestGap <= COMPUTER_DICE_SPACING && tries < COMPUTER_PLACEMENT_TRIES; ++tries) {
      Vector3 p = drawPlace();
      float gap = nearestDie(p, positions, d);
      if (gap > bestGap) {
        best = p;
        bestGap = gap;
      }
    }
    positions[d] = best;
  }
}

// ---- What the dice show ----------------------------------------------------

struct DiceCounts {
  int c[7] = {};  // c[v]: dice showing v
  int sum = 0;
  int locked = 0;
};

static DiceCounts countDice(const int faces[DICE_COUNT], const int toThrow[DICE_COUNT]) {
  DiceCounts n;
  for (int d = 0; d < DICE_COUNT; ++d) {
    int v = faces[d];
    if (v >= 1 && v <= 6)
      n.c[v] += 1;
    n.sum += v;
    if (toThrow[d] == 0)
      n.locked += 1;
  }
  return n;
}

static bool isIncomplete(const ComputerView &view, int column) {
  return !view.player->columns[column].isComplete();
}

static bool allIncompleteAre(const ComputerView &view, int kindA, int kindB) {
  for (int c = 0; c < view.columnCount; ++c)
    if (isIncomplete(view, c) && view.columnKinds[c] != kindA && view.columnKinds[c] != kindB)
      return false;
  return true;
}

// ---- Scoring now ---------------------------------------------------------

// A score worth taking at once, whatever throws are left.
static bool goodScore(const LegalMove &m) {
  switch (m.category) {
  case PENTAL:
  case FULL:
  case CARRE:
  case EIGHT:
  case SUITE: return m.score > 0;
  case MAXI: return m.score > 24;
  case MINI: return m.score == 22;
  default: return m.category >= CATEGORY_1 && m.category <= CATEGORY_6 && m.score / (m.category + 1) >= 3;
  }
}

int chooseComputerMove(const ComputerView &view) {
  const std::vector<LegalMove> &moves = *view.moves;
  bool firstThrowOnly = view.throwsLeft == 2 && allIncompleteAre(view, FIRST_THROW, FIRST_THROW);
  for (size_t k = 0; k < moves.size(); ++k)
    if (goodScore(moves[k]) || view.throwsLeft <= 0 || firstThrowOnly)
      return static_cast<int>(k);
  return -1;
}

// ---- Aiming the next throw -------------------------------------------------

// CARRE and PENTAL: three of a kind to build on, compatible with the dice
// already locked.
static bool buildsOnThree(const ComputerView &view, const DiceCounts &n) {
  int lockedValue = 0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (view.toThrow[d] != 0)
      continue;
    if (lockedValue != 0 && view.faces[d] != lockedValue)
      return false;
    lockedValue = view.faces[d];
  }
  if (lockedValue != 0)
    return n.c[lockedValue] >= 3;
  for (int v = 1; v <= 6; ++v)
    if (n.c[v] >= 3)
      return true;
  return false;
}

// SUITE: three distinct values of one of the two runs, with at most one
// pair among the locked dice and not both ends of the dice examined.
static bool buildsOnRun(const ComputerView &view, const DiceCounts &n) {
  int p = 0, q = 0;
  for (int v = 1; v <= 5; ++v)
    p += n.c[v] == 1;
  for (int v = 2; v <= 6; ++v)
    q += n.c[v] == 1;
  int d = 0, one = 0, six = 0;
  for (int v = 1; v <= 6 && d < 2; ++v) {
    int examined;
    if (n.c[v] > 1) {
      d = 0;
      for (int k = 0; k < DICE_COUNT; ++k)
        if (view.toThrow[k] == 0 && view.faces[k] == v)
          d += 1;
      examined = d;
    } else {
      d = 0;
      examined = 1;
    }
    if (v <= 5 && examined > 0) {
      if (view.faces[v - 1] == 1)
        one = 1;
      if (view.faces[v - 1] == 6)
        six = 1;
    }
  }
  return (p >= 3 || q >= 3) && d < 2 && one + six < 2;
}

static bool targetTest(const ComputerView &view, const DiceCounts &n, int category) {
  switch (category) {
  case MINI: return n.sum > 19 && n.sum < 25;
  case MAXI: return n.sum > 19;
  case EIGHT: return n.sum <= 10;
  case FULL: {
    int pairs = 0;
    for (int v = 1; v <= 6; ++v)
      pairs += n.c[v] >= 2;
    return pairs == 2 && n.locked < 3;
  }
  case CARRE:
  case PENTAL: return buildsOnThree(view, n);
  case SUITE: return buildsOnRun(view, n);
  default: return n.c[category + 1] > 1;
  }
}

KeepTarget chooseKeepTarget(const ComputerView &view) {
  KeepTarget target;
  if (view.announcedColumn != -1) {
    target.category = view.announcedCategory;
    return target;
  }
  DiceCounts n = countDice(view.faces, view.toThrow);
  int mode = 0;
  if (view.throwsLeft == 2 && allIncompleteAre(view, ANNOUNCED, ANNOUNCED))
    mode = 1;
  else if (allIncompleteAre(view, TOP_DOWN, BOTTOM_UP))
    mode = 2;
  int announcedLeft = 0;
  for (const LegalMove &m : *view.moves)
    announcedLeft += view.columnKinds[m.column] == ANNOUNCED;

  for (const LegalMove &m : *view.moves) {
    int kind = view.columnKinds[m.column];
    if (kind == FIRST_THROW)
      continue;
    bool upper = m.category <= CATEGORY_6;
    // The last announced move of the walk is taken when nothing before it
    // was: announcedLeft counts this move until it is passed.
    bool accepted = targetTest(view, n, m.category) || mode == 2 || (mode == 1 && announcedLeft == 1) ||
                    (upper && (mode != 0 || announcedLeft == 1));
    if (accepted) {
      target.category = m.category;
      if (kind == ANNOUNCED)
        target.announceColumn = m.column;
      return target;
    }
    if (kind == ANNOUNCED)
      announcedLeft -= 1;
  }
  return target;
}

// ---- Keeping dice --------------------------------------------------------

static void keepWhere(const int faces[DICE_COUNT], int kept[DICE_COUNT], bool (*test)(int, int), int value) {
  for (int d = 0; d < DICE_COUNT; ++d)
    kept[d] = test(faces[d], value) ? 1 : 0;
}
static bool equalTo(int face, int v) { return face == v; }
static bool above(int face, int v) { return face > v; }
static bool below(int face, int v) { return face < v; }

// The most frequent value; the lower one wins a tie.
static int mostFrequent(const DiceCounts &n) {
  int best = 1;
  for (int v = 2; v <= 6; ++v)
    if (n.c[v] > n.c[best])
      best = v;
  return best;
}

static void keepForFull(const int faces[DICE_COUNT], const int toThrow[DICE_COUNT], const DiceCounts &n,
                        int kept[DICE_COUNT]) {
  int a = -1, b = -1;
  for (int d = 0; d < DICE_COUNT; ++d) {
    if (toThrow[d] != 0)
      continue;
    if (a < 0)
      a = d;
    else if (b < 0 && faces[d] != faces[a])
      b = d;
  }
  if (a >= 0)
    kept[a] = 1;
  if (b >= 0)
    kept[b] = 1;
  if (a < 0 || b < 0)
    for (int d = 0; d < DICE_COUNT; ++d)
      if (faces[d] >= 1 && faces[d] <= 6 && n.c[faces[d]] >= 2)
        kept[d] = 1;
}

// One die of each value of the run; no 6 while the low run is the aim.
static void keepForRun(const int faces[DICE_COUNT], const int toThrow[DICE_COUNT], DiceCounts n,
                       int kept[DICE_COUNT]) {
  const int *c = n.c;
  bool x = c[1] == c[2] + 1 && c[3] == 0 && c[4] == 0 && c[5] == 0;
  bool y = c[2] == c[3] + 1 && c[4] == 0 && c[5] == 0 && c[6] == 0;
  bool lockedSix = false;
  for (int d = 0; d < DICE_COUNT; ++d)
    lockedSix = lockedSix || (toThrow[d] == 0 && faces[d] == 6);
  int u = ((x && !y) || lockedSix) ? 6 : 0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    int v = faces[d];
    if (v < 1 || v > 6)
      continue;
    if (n.c[v] > 1 || v == u) {
      if (toThrow[d] == 1)
        n.c[v] -= 1;
    } else if (n.c[v] == 1) {
      kept[d] = 1;
    }
  }
}

void chooseKeptDice(int target, const int faces[DICE_COUNT], const int toThrow[DICE_COUNT],
                    int kept[DICE_COUNT]) {
  for (int d = 0; d < DICE_COUNT; ++d)
    kept[d] = 0;
  DiceCounts n = countDice(faces, toThrow);
  switch (target) {
  case -1: return;
  case MINI:
    if (n.sum < 21)
      keepWhere(faces, kept, above, 3);
    else if (n.sum > 23)
      keepWhere(faces, kept, below, 3);
    return;
  case MAXI: keepWhere(faces, kept, above, 3); return;
  case FULL: keepForFull(faces, toThrow, n, kept); return;
  case CARRE: keepWhere(faces, kept, equalTo, mostFrequent(n)); return;
  case PENTAL: {
    int value = mostFrequent(n);
    for (int d = 0; d < DICE_COUNT; ++d)
      if (toThrow[d] == 0) {
        value = faces[d];
        break;
      }
    keepWhere(faces, kept, equalTo, value);
    return;
  }
  case EIGHT: keepWhere(faces, kept, below, 3); return;
  case SUITE: keepForRun(faces, toThrow, n, kept); return;
  default:
    if (target >= CATEGORY_1 && target <= CATEGORY_6)
      keepWhere(faces, kept, equalTo, target + 1);
    return;
  }
}

// ---- The turn on its timer -----------------------------------------------

ComputerView GameApp::computerView() const {
  return ComputerView{diceFaces,   toThrow,     throwsLeft,      &players[currentPlayer],
                      columnCount, columnKinds, announcedColumn, announcedCategory,
                      &legalMoves};
}

void GameApp::computerThrow() {
  computerTimer = 0.0f;
  Vector3 positions[DICE_COUNT];
  placeComputerDice(positions);
  for (int d = 0; d < DICE_COUNT; ++d)
    if (toThrow[d] == 1)
      diceFaces[d] = std::rand() % 6 + 1;
  table->placeDice(positions, diceFaces, toThrow);
  throwsLeft -= 1;
  refreshTurnPanel();
  turnPhase = CHOOSING;
  widgets->setNodeVisible("MENU_GRID", true);
  refreshGridTexts();
  disableGridButtons();
  if (fiveDiceMode == 1)
    showMovePreviews();
}

void GameApp::computerScores(const LegalMove &move) {
  storeScore(player().columns[move.column], move.category, move.score);
  updateTotals();
  disableGridButtons();
  refreshGridTexts();
  turnDone = 1;
}

bool GameApp::onlyAnnouncedMoves() const {
  for (const LegalMove &m : legalMoves)
    if (columnKinds[m.column] != ANNOUNCED)
      return false;
  return true;
}

// A decision with no legal move (which the rules never leave) still ends
// the turn: the first empty cell gets 0.
void GameApp::computerGivesUp() {
  computerGiveUps += 1;
  for (int c = 0; c < columnCount; ++c) {
    ScoreColumn &column = player().columns[c];
    for (int i = 0; i < CATEGORY_COUNT; ++i)
      if (column.slots[i] == EMPTY_SLOT) {
        computerScores(LegalMove{c, i, 0});
        return;
      }
  }
  turnDone = 1;
}

void GameApp::computerDecides() {
  computerTimer = 0.0f;
  if (fiveDiceMode == 0) {
    rollCoefficient();
    refreshTurnPanel();
    refreshGridTexts();
    if (!coefficientsRolled(player(), columnCount))
      turnPhase = ROLLING;
    else
      nextPlayer();
    return;
  }
  refreshGridTexts();
  disableGridButtons();
  showMovePreviews();
  int chosen = chooseComputerMove(computerView());
  if (chosen >= 0) {
    computerScores(legalMoves[chosen]);
    return;
  }
  if (legalMoves.empty()) {
    computerGivesUp();
    return;
  }
  KeepTarget target = chooseKeepTarget(computerView());
  // With no cell to aim at, every die of the throw is thrown again; but
  // moves of ANNOUNCED columns are offered only right after the first
  // throw, so when they are all that is left the best one is scored now.
  if (target.category < 0 && onlyAnnouncedMoves()) {
    computerScores(legalMoves[0]);
    return;
  }
  if (target.announceColumn >= 0) {
    announcedColumn = target.announceColumn;
    announcedCategory = target.category;
  }
  chooseKeptDice(target.category, diceFaces, toThrow, kept);
  for (int d = 0; d < DICE_COUNT; ++d)
    if (toThrow[d] == 1)
      toThrow[d] = 1 - kept[d];
  if (throwsLeft == 2 && announcedColumn != -1) {
    refreshGridTexts();
    disableGridButtons();
    showMovePreviews();
  }
  turnPhase = ROLLING;
}

void GameApp::playComputerTurn(float dt) {
  computerTimer += dt;
  if (turnDone == 1 && computerTimer >= computerDelay) {
    computerTimer = 0.0f;
    nextPlayer();
  }
  // The player may have changed just above: a human's turn is not played.
  if (gameOver == 1 || currentPlayerIsHuman())
    return;
  if (turnPhase == ROLLING && computerTimer >= computerDelay)
    computerThrow();
  if (turnPhase == CHOOSING && turnDone == 0 && computerTimer >= computerDelay)
    computerDecides();
}
