// Whole games of computer players, run as fast as the turn logic allows:
// each frame is one computer step (a frame of computerDelay milliseconds),
// with no window and no physics. Shared by the soak test and the benchmark.
#ifndef QUORVEL_TESTS_GAME_COMPUTER_GAMES_H
#define QUORVEL_TESTS_GAME_COMPUTER_GAMES_H

#include <functional>
#include <string>
#include <vector>

#include "game/rules/game_app.h"

struct GameSetup {
  int players = 2;
  std::vector<int> kinds = {FREE};
  int coefficients = 0;
};

// A set-up drawn from seed: 1 to 6 players, 1 to 5 columns of any kind,
// coefficients on or off.
GameSetup setupForSeed(unsigned seed);

struct ComputerGame {
  std::string path;
  SceneWidgets widgets;  // do nothing
  GameApp *game = nullptr;

  // The game reads its settings from a file holding settingsText, made in
  // the test program's scratch folder (TEST_TMPDIR) when there is one.
  explicit ComputerGame(const std::string &settingsText = "*NBPLAYER 2\n");
  ~ComputerGame();
  ComputerGame(const ComputerGame &) = delete;
  ComputerGame &operator=(const ComputerGame &) = delete;

  // Called once when the game has started and again after every frame.
  typedef std::function<void(const GameApp &)> Watch;

  // Seeds the game's generator, starts a game of computer players and plays it with frames of frameMs until
  // the results show or maxFrames pass; the number of frames played.
  int play(const GameSetup &setup, unsigned seed, float frameMs, int maxFrames, const Watch &watch = Watch());
  // The same with the players, columns and coefficients the game read.
  int playAsSet(unsigned seed, float frameMs, int maxFrames, const Watch &watch = Watch());
};

// Empty when every used column of every player is complete and every total
// agrees with the cells; otherwise what is wrong.
std::string checkFinishedGrid(const GameApp &game);

#endif
