// The computer player's decisions, as plain functions of the turn: where
// it drops the dice, which legal move it takes after a throw, and, when it
// takes none, which cell it aims at and which dice it keeps for the next
// throw. GameApp::playComputerTurn runs them on its timer.
#ifndef QUORVEL_GAME_COMPUTER_PLAYER_H
#define QUORVEL_GAME_COMPUTER_PLAYER_H

#include <vector>

#include "game/rules/score_grid.h"
#include "math/vector.h"

// Where the computer's dice lie: height 0.01, x and z drawn at random in a
// disc of radius 0.09 with no two dice within 0.05 of each other.
const float COMPUTER_HAND_Y = 0.01f;
const float COMPUTER_PLACEMENT_RADIUS = 0.09f;
const float COMPUTER_DICE_SPACING = 0.05f;
// Draws for one die before the placement gives up looking for a free spot
// and takes the best one it saw (four dice can leave no room for a fifth).
const int COMPUTER_PLACEMENT_TRIES = 200;

// What a decision looks at.
struct ComputerView {
  const int *faces;    // the five dice, 1..6
  const int *toThrow;  // 0: locked, kept in an earlier throw of the turn
  int throwsLeft;
  const PlayerRecord *player;
  int columnCount;
  const int *columnKinds;
  int announcedColumn;  // -1 when nothing is announced
  int announcedCategory;
  const std::vector<LegalMove> *moves;  // the legal moves, best first
};

// The aim of the next throw: a category (or -1 for none) and, when the
// aim is a cell of an ANNOUNCED column, that column, to be announced.
struct KeepTarget {
  int category = -1;
  int announceColumn = -1;
};

// Fills positions with the five dice's places, drawing rand() for die 0
// to 4 in order (angle, then radius).
void placeComputerDice(Vector3 positions[DICE_COUNT]);

// The index in moves of the move the computer scores now, or -1 when it
// throws again.
int chooseComputerMove(const ComputerView &view);

// The cell to aim at; category -1 when no move suits.
KeepTarget chooseKeepTarget(const ComputerView &view);

// The dice to keep for target (a category or -1); kept gets 0 or 1 each.
void chooseKeptDice(int target, const int faces[DICE_COUNT], const int toThrow[DICE_COUNT],
                    int kept[DICE_COUNT]);

#endif
