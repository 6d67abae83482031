// The signals that end the game. SIGINT, SIGTERM and SIGHUP (Ctrl-C, a
// desktop's end, the terminal closing) ask it to quit as a window close
// does, its settings saved: their handler only sets a flag, which the
// frame loop reads and turns into the quit. The handler stays to the
// process's end, so that one of them repeated during the end and the save
// (a desktop sending TERM then HUP, Ctrl-C pressed twice) changes nothing.
#ifndef QUORVEL_GAME_SIGNALS_H
#define QUORVEL_GAME_SIGNALS_H

// Gives SIGINT, SIGTERM and SIGHUP the game's handler, each unless it is
// ignored (nohup, a background job). A write past the file-size limit, or
// to a connection or pipe whose other end is gone (the X server ended),
// then fails (EFBIG, EPIPE) where the failure is handled, rather than end
// the program. Called before SDL starts: SDL 1.2 gives its own handler,
// which queues an event inside the handler, only to a quit signal at its
// default, and puts back the default at its end only over its own.
void catchSignals();
// True once SIGINT, SIGTERM or SIGHUP came after catchSignals.
bool quitSignalled();
// Puts the quit signals that carry the game's handler back to their
// default and forgets a signal seen, for an owner that ends before the
// process does.
void releaseSignals();

#endif
