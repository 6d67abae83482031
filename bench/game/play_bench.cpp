// The assembled game on a real window (run under Xvfb with Mesa's llvmpipe):
// the time from the start of the program's work to its first menu frame,
// the frame time of the dice-table view during a throw at two screen
// sizes, and the process's peak resident memory. Runs in the folder named
// by QUORVEL_PLAY_DIR (default: the source tree), which must hold ./data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "game/play/game_runtime.h"
#include "play_folder.h"

namespace {

double peakResidentMegabytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void StartToFirstMenuFrame(benchmark::State &state) {
  enterPlayFolder();
  ScratchConfig config(800, 600);
  for (auto _ : state) {
    GameApp game(config.path.c_str());
    GameRuntime runtime(game);
    runtime.playsIntro = false;  // the logo and the title picture are timed on their own
    game.init();
    game.updateFrame();
    game.renderFrame();
    state.PauseTiming();
    game.shutdown();
    state.ResumeTiming();
  }
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(StartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// One human player's throw, frame after frame; a new throw every
// THROW_FRAMES frames, about the time the dice take to come to rest.
const int THROW_FRAMES = 120;

void DiceTableFrame(benchmark::State &state) {
  enterPlayFolder();
  ScratchConfig config(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  GameOnTable table(config.path);
  GameApp &game = table.game;
  int frames = 0;
  for (auto _ : state) {
    game.updateFrame();
    game.renderFrame();
    if (++frames % THROW_FRAMES == 0) {
      state.PauseTiming();
      game.startNewGame();
      game.onGameClick();
      state.ResumeTiming();
    }
  }
  game.shutdown();
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(DiceTableFrame)->Args({800, 600})->Args({1280, 1024})->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
