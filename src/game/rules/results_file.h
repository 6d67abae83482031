// The results of a finished game as a small text file: each player's
// total as the results screen shows it, and every slot of each used
// column. The program writes it only when it is started with
// QUORVEL_RESULTS naming the file, so that a run driven from outside can
// check the scores it cannot read off the screen.
#ifndef QUORVEL_GAME_RESULTS_FILE_H
#define QUORVEL_GAME_RESULTS_FILE_H

#include "game/rules/score_grid.h"

// The environment variable naming the results file.
extern const char *const RESULTS_PATH_VARIABLE;

// Writes, for each of the playerCount players, the line
//   player <k> <control> <total>
// (k from 1, control 0 for a human, 1 for the computer) followed by one line
//   column <c> <kind> <slot 0> ... <slot 17>
// for each used column (c from 1, the slots in ScoreSlot order, -1 for an
// empty one). Counts outside their ranges are clamped. False, with a line
// on standard error naming the file, when it cannot be written.
bool writeResultsFile(const char *path, const PlayerRecord *players, const int *controls, int playerCount,
                      const int *columnKinds, int columnCount);

#endif
