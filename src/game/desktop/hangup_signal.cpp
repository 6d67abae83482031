/*
 * Makes SIGHUP share SIGTERM's handler, querying both signals before changing anything, so a false
 * return leaves SIGHUP as it was.
 */
#include "game/desktop/hangup_signal.h"

#include <csignal>

bool endOnHangupAsOnTerm() {
  struct sigaction hangup, term;
  if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_DFL)
    return false;
  if (sigaction(SIGTERM, nullptr, &term) != 0 || term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN)
    return false;
  // The whole structure is passed on, so SIGTERM's mask and flags apply to SIGHUP too.
  return sigaction(SIGHUP, &term, nullptr) == 0;
}

// Replaces whatever SIGHUP has, even an ignore, without looking first.
void restoreHangup() {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGHUP, &fallback, nullptr);
}
