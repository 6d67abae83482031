// The handlers Xlib calls on an error from the X server and on a broken
// connection to it. Xlib has one of each for the whole process, over every
// connection (SDL's and ours); SDL sets its own at its video start, which
// pass on to the ones there were before.
#ifndef QUORVEL_GAME_X_ERRORS_H
#define QUORVEL_GAME_X_ERRORS_H

#include <functional>
#include <vector>

typedef struct _XDisplay Display;

// A connection that breaks (the server ended, or another client killed
// it, as a window tool's kill does) makes Xlib call its IO-error handler,
// and end the process if it returns; its default one ends it at once with
// status 1 and nothing saved. end is what is run then, given the line that
// says so, already written to the error stream; the process then ends with
// status 1. An empty function runs nothing.
void onLostDisplay(std::function<void(const char *line)> end);
// Our IO-error handler in place of the one there is now, until
// releaseLostDisplay() puts that one back.
void catchLostDisplay();
void releaseLostDisplay();

// Requests on a window another program destroyed (the frame's picture put
// into it, the focus given to it) fail with BadWindow or BadDrawable, and
// the default handler, which SDL's passes them on to, ends the process
// with status 1 and the settings unsaved. Those of the two codes that name
// one of windows are passed over: on game (SDL's connections) the
// window's end is read from its destroy event; on side (ours, whose event
// mask a window already gone refuses) they are counted. Every other error
// goes to the handler there was before. A second call changes the windows.
void passOverErrorsOn(const std::vector<Display *> &game, Display *side, const std::vector<unsigned long> &windows);
// The errors on side that named one of the windows, since the first call.
int refusedOnSide();
// The handler of before put back, unless another was set over ours since.
void stopPassingOver();

#endif
