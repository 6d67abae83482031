/*
 * Turns a seed into a game set-up, plays it on a GameApp by calling stepDice in a loop, and
 * recomputes the finished scores from the cells. The constructor writes the settings file before
 * it creates the game that is given its path. play overwrites the player, column and coefficient
 * settings, then hands over to playAsSet, which seeds, starts and steps the game.
 * checkFinishedGrid is for a game that has ended, since it reports an open cell as an error.
 */
#include "computer_games.h"

#include "game/rules/game_random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

GameSetup setupForSeed(unsigned seed) {
  GameSetup s;
  unsigned r = seed * 2654435761u + 97u;
  // The divisors 6, 12 and 60 nest, so 60 consecutive seeds cover every mix of players,
  // coefficients and column count. Seed 45 gives 4 players, coefficients on and 4 columns.
  s.players = 1 + static_cast<int>(seed % 6);
  s.coefficients = static_cast<int>((seed / 6) % 2);
  int columns = 1 + static_cast<int>((seed / 12) % 5);
  s.kinds.clear();
  for (int c = 0; c < columns; ++c) {
    r = r * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the kind comes from the high
    // ones.
    s.kinds.push_back(static_cast<int>((r >> 16) % COLUMN_KIND_COUNT));
  }
  return s;
}

ComputerGame::ComputerGame(const std::string &settingsText) {
  const char *scratch = std::getenv("TEST_TMPDIR");
  std::string pattern =
      std::string(scratch != nullptr && scratch[0] != '\0' ? scratch : "/tmp") + "/quorvel_soak_XXXXXX";
  // mkstemp replaces the XXXXXX in place, so pattern holds the real file name afterwards.
  int fd = mkstemp(&pattern[0]);
  if (fd >= 0) {
    ssize_t written = write(fd, settingsText.data(), settingsText.size());
    (void)written;
    close(fd);
  }
  path = pattern;
  game = new GameApp(path.c_str());
  game->bindServices(&widgets, nullptr, nullptr);
}

ComputerGame::~ComputerGame() {
  // The game goes first, while the widgets bound to it still exist.
  delete game;
  std::remove(path.c_str());
}

int ComputerGame::play(const GameSetup &setup, unsigned seed, float frameMs, int maxFrames,
                       const Watch &watch) {
  game->playerCount = setup.players;
  game->columnCount = static_cast<int>(setup.kinds.size());
  for (size_t c = 0; c < setup.kinds.size(); ++c)
    game->columnKinds[c] = setup.kinds[c];
  game->coefficientsOn = setup.coefficients;
  return playAsSet(seed, frameMs, maxFrames, watch);
}

int ComputerGame::playAsSet(unsigned seed, float frameMs, int maxFrames, const Watch &watch) {
  // Seeding precedes startNewGame so that draws made while starting also follow from the seed.
  seedGameRandom(seed);
  for (int &control : game->controls)
    control = 1;
  game->appState = GAME;
  game->startNewGame();
  if (watch)
    watch(*game);
  int frames = 0;
  while (game->gameOver == 0 && frames < maxFrames) {
    game->stepDice(frameMs);
    ++frames;
    if (watch)
      watch(*game);
  }
  // A result of maxFrames does not tell whether the game ended on that last frame; gameOver does.
  return frames;
}

static int sumCells(const ScoreColumn &col, int first, int last) {
  int sum = 0;
  for (int i = first; i <= last; ++i)
    sum += col.slots[i];
  return sum;
}

std::string checkFinishedGrid(const GameApp &game) {
  char what[160];
  for (int p = 0; p < game.playerCount; ++p) {
    const PlayerRecord &player = game.players[p];
    int total = 0;
    for (int c = 0; c < game.columnCount; ++c) {
      const ScoreColumn &col = player.columns[c];
      for (int i = 0; i < SLOT_COUNT; ++i)
        if (col.slots[i] < 0) {
          std::snprintf(what, sizeof what, "player %d column %d slot %d empty", p, c, i);
          return what;
        }
      int upper = sumCells(col, CATEGORY_1, CATEGORY_6), lower = sumCells(col, MINI, PENTAL);
      int coefficient = col.slots[COEF1];
      bool coefficientOk = game.coefficientsOn ? coefficient >= 1 && coefficient <= 3 : coefficient == 1;
      if (col.slots[TOT1] != upper || col.slots[TOT2] != lower || col.slots[BON1] != upperBonus(upper) ||
          !coefficientOk || col.slots[COEF2] != coefficient) {
        std::snprintf(what, sizeof what, "player %d column %d totals %d %d %d coef %d", p, c, col.slots[TOT1],
                      col.slots[TOT2], col.slots[BON1], coefficient);
        return what;
      }
      // Upper 63, lower 120, bonus 30 and coefficient 2 add 426.
      total += (upper + lower + upperBonus(upper)) * coefficient;
    }
    if (player.total != total) {
      std::snprintf(what, sizeof what, "player %d total %d, cells give %d", p, player.total, total);
      return what;
    }
  }
  return std::string();
}
