// The game's program: the settings read, the standard streams sent to
// their files, the platform started, the frame loop run, and everything
// released in the reverse order.
#include <cstdio>
#include <cstdlib>

#include "game/rules/game_app.h"
#include "game/play/game_runtime.h"
#include "game/rules/results_file.h"
#include "game/desktop/signals.h"
#include "game/desktop/standard_streams.h"
#include "game/desktop/x_errors.h"

int main() {
  // Before anything opens a file, which would take a closed stream's
  // place; and the quit signals caught from the start.
  fillClosedStandardStreams();
  catchSignals();
  GameApp game;
  // Before the streams go to their files: this is seen where it was run.
  if (!game.startupError.empty())
    return runGameApp(game);
  if (const char *results = std::getenv(RESULTS_PATH_VARIABLE))
    game.resultsPath = results;
  StandardStreams streams;
  if (!game.configNotice.empty())
    std::fprintf(stderr, "%s\n", game.configNotice.c_str());
  int status = 0;
  // A broken X connection ends the process inside Xlib, status 1: the end
  // of the run is done there as below, the line shown where it was run.
  // Only a request to the server brings the handler, and the save makes
  // none: it cannot come in the middle of one (which writes a file of its
  // own and renames it, so the file of before would stay whole).
  onLostDisplay([&](const char *line) {
    streams.reportFatal(line);
    streams.restore();
    game.saveConfigOnce();
  });
  {
    GameRuntime runtime(game);
    game.run();
    if (!runtime.fatalError.empty()) {
      streams.reportFatal(runtime.fatalError.c_str());
      status = 1;
    }
  }
  onLostDisplay(nullptr);
  streams.restore();
  // Saved here rather than at the object's end, so that a failure is seen
  // where the game was started and ends it with a failing status.
  if (!game.saveConfigOnce())
    status = 1;
  return status;
}
