// The game's program as the tests that drive it through the X server start
// it: in a scratch folder holding a generated data set, with SDL's clock
// sped up by a preloaded library, its terminal output kept. A process that
// has not ended is killed when the object goes.
#ifndef QUORVEL_TESTS_GAME_GAME_PROCESS_H
#define QUORVEL_TESTS_GAME_GAME_PROCESS_H

#include <functional>
#include <string>
#include <sys/types.h>

// SDL's clock runs this many times faster in the game: the computer's
// two-second steps take a tenth of a second; every frame is still drawn
// and every step still taken.
const int GAME_CLOCK_FACTOR = 20;

class GameProcess {
public:
  // Starts the game in dir; a finished game writes its results to
  // resultsPath ("" for nowhere). inChild, when given, runs in the new
  // process just before the game is started there (what the game inherits:
  // its rights, its umask, its streams, its environment).
  GameProcess(const std::string &dir, const std::string &resultsPath,
              const std::function<void()> &inChild = {});
  ~GameProcess();
  GameProcess(const GameProcess &) = delete;
  GameProcess &operator=(const GameProcess &) = delete;

  bool started() const { return pid > 0; }
  pid_t id() const { return pid; }
  bool running();
  // Waits up to ms for the end; the exit status, or 128 + the signal, or
  // -1 when it still runs.
  int waitForEnd(int ms);
  // What reached the terminal it was started from.
  std::string terminalText();

private:
  pid_t pid = -1;
  int terminal[2] = {-1, -1};
  int status = 0;
  bool ended = false;
};

// The game's exit status within ms, or -1 with the game killed: what it
// wrote can then be read (the read waits for the game's end).
int endWithin(GameProcess &game, int ms);

#endif
