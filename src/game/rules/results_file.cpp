/*
 * Dumps a finished game's totals and raw slots as text lines, reporting success only once both the
 * writes and the close have gone through.
 */
#include "game/rules/results_file.h"

#include <algorithm>
#include <cstdio>

const char *const RESULTS_PATH_VARIABLE = "QUORVEL_RESULTS";

bool writeResultsFile(const char *path, const PlayerRecord *players, const int *controls, int playerCount,
                      const int *columnKinds, int columnCount) {
  std::FILE *out = std::fopen(path, "w");
  if (out == nullptr) {
    std::fprintf(stderr, "Results file %s: cannot be written\n", path);
    return false;
  }
  // A negative count becomes 0 and a large one stops at the array sizes of the player and column
  // records.
  playerCount = std::min(std::max(playerCount, 0), MAX_PLAYERS);
  columnCount = std::min(std::max(columnCount, 0), MAX_COLUMNS);
  for (int p = 0; p < playerCount; ++p) {
    std::fprintf(out, "player %d %d %d\n", p + 1, controls[p], players[p].total);
    for (int c = 0; c < columnCount; ++c) {
      std::fprintf(out, "column %d %d", c + 1, columnKinds[c]);
      for (int s = 0; s < SLOT_COUNT; ++s)
        std::fprintf(out, " %d", players[p].columns[c].slots[s]);
      std::fprintf(out, "\n");
    }
  }
  bool written = std::ferror(out) == 0;
  // Buffered text may reach the disk only on closing, so a full disk can first show here. The
  // error flag is read before, while the stream still exists.
  if (std::fclose(out) != 0)
    written = false;
  if (!written)
    std::fprintf(stderr, "Results file %s: cannot be written\n", path);
  return written;
}
