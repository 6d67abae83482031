// The terminal the game was started from closing (SIGHUP) ends it as
// SIGTERM does, through the same handler, so that the settings of the run
// are saved; a hang-up the user chose to ignore (nohup) stays ignored.
#ifndef QUORVEL_GAME_HANGUP_SIGNAL_H
#define QUORVEL_GAME_HANGUP_SIGNAL_H

// Gives SIGHUP the handler SIGTERM has now (once SDL installed its own),
// when SIGHUP is at its default. True when it did.
bool endOnHangupAsOnTerm();
// Puts SIGHUP back to its default, before the handler's owner goes.
void restoreHangup();

#endif
