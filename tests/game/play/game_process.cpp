#include "game_process.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "x_session.h"

GameProcess::GameProcess(const std::string &dir, const std::string &resultsPath,
                         const std::function<void()> &inChild) {
  if (pipe(terminal) != 0)
    return;
  pid = fork();
  if (pid == 0) {
    dup2(terminal[1], 1);
    dup2(terminal[1], 2);
    close(terminal[0]);
    close(terminal[1]);
    if (chdir(dir.c_str()) != 0)
      _exit(97);
    // As from a terminal: a test started in the background of a script
    // has SIGINT and SIGQUIT ignored, which the game would inherit.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LD_PRELOAD", QUORVEL_FAST_CLOCK, 1);
    setenv("QUORVEL_CLOCK_FACTOR", std::to_string(GAME_CLOCK_FACTOR).c_str(), 1);
    if (!resultsPath.empty())
      setenv("QUORVEL_RESULTS", resultsPath.c_str(), 1);
    // Under the address sanitizer the preloaded clock comes before its
    // runtime; its options are otherwise the test's own, the leak check at
    // the game's exit among them.
    const char *asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    // Mesa draws on its own threads, as on a player's machine; but under
    // the sanitizers the game's exit runs the leak check, whose stop of
    // the other threads has been seen to crash on Mesa's: there it draws
    // on the game's thread, as the test script asks of every program.
#if !defined(__SANITIZE_ADDRESS__)
    unsetenv("LP_NUM_THREADS");
#endif
    if (inChild)
      inChild();
    execl(QUORVEL_GAME_BINARY, QUORVEL_GAME_BINARY, static_cast<char *>(nullptr));
    _exit(98);
  }
  close(terminal[1]);
  terminal[1] = -1;
}

GameProcess::~GameProcess() {
  if (running()) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (terminal[0] >= 0)
    close(terminal[0]);
}

bool GameProcess::running() {
  if (pid <= 0 || ended)
    return false;
  ended = waitpid(pid, &status, WNOHANG) == pid;
  return !ended;
}

int GameProcess::waitForEnd(int ms) {
  for (int waited = 0; waited < ms && running(); waited += 20)
    pauseMs(20);
  if (running())
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string GameProcess::terminalText() {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(terminal[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, size_t(n));
  return text;
}

int endWithin(GameProcess &game, int ms) {
  int status = game.waitForEnd(ms);
  if (status == -1) {
    kill(game.id(), SIGKILL);
    game.waitForEnd(10000);
  }
  return status;
}
