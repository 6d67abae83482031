#include "game/desktop/signals.h"

#include <csignal>

namespace {

const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t quitSeen = 0;

// All a handler may safely do: the loop does the rest.
void noteQuit(int) { quitSeen = 1; }

bool ignored(int sig) {
  struct sigaction now;
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

void catchSignals() {
  struct sigaction quit = {};
  quit.sa_handler = noteQuit;
  sigemptyset(&quit.sa_mask);
  // A signal landing in a write to a pipe or a terminal does not cut it
  // short.
  quit.sa_flags = SA_RESTART;
  for (int sig : QUIT_SIGNALS)
    if (!ignored(sig))
      sigaction(sig, &quit, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

bool quitSignalled() { return quitSeen != 0; }

void releaseSignals() {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int sig : QUIT_SIGNALS) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == noteQuit)
      sigaction(sig, &fallback, nullptr);
  }
  quitSeen = 0;
}
