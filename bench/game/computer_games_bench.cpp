// Time per all-computer game over the soak's seeded set-ups (1 to 6
// players, 1 to 5 columns of every kind, coefficients on and off).
#include <benchmark/benchmark.h>

#include "computer_games.h"

static void BM_ComputerGame(benchmark::State &state) {
  ComputerGame run;
  unsigned seed = 0;
  long turns = 0;
  for (auto _ : state) {
    GameSetup setup = setupForSeed(++seed);
    run.play(setup, seed, run.game->computerDelay, 1000000);
    turns += setup.players * 13L * static_cast<long>(setup.kinds.size());
    benchmark::DoNotOptimize(run.game->players[0].total);
  }
  state.counters["turns_per_game"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ComputerGame)->Unit(benchmark::kMicrosecond);

// The same six players and five FREE columns every time: the largest game.
static void BM_ComputerGameLargest(benchmark::State &state) {
  ComputerGame run;
  GameSetup setup;
  setup.players = 6;
  setup.kinds = {FREE, FREE, FREE, FREE, FREE};
  unsigned seed = 0;
  for (auto _ : state) {
    run.play(setup, ++seed, run.game->computerDelay, 1000000);
    benchmark::DoNotOptimize(run.game->players[0].total);
  }
}
BENCHMARK(BM_ComputerGameLargest)->Unit(benchmark::kMicrosecond);
