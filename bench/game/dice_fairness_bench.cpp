// The long fairness run: 10,000 human throws of the five dice on the
// physics world at 60 and at 20 frames per second. The counters give the
// chi-square of every die (5 degrees of freedom; below 20.515 passes at
// p > 0.001), the frames until the slowest throw lay still, the throws
// still moving at the frame limit and the dice at rest off the table.
#include <algorithm>

#include <benchmark/benchmark.h>

#include "dice_fairness.h"

static void fairness(benchmark::State &state, float frameMs, int frameLimit) {
  const long throws = state.range(0);
  FairnessReport r;
  for (auto _ : state) {
    FairnessBench bench;
    r = FairnessReport();
    bench.run(12345u, throws, frameMs, frameLimit, r);
  }
  double worst = 0.0;
  for (int d = 0; d < DICE_COUNT; ++d) {
    state.counters["chi2_die" + std::to_string(d)] = r.chiSquare(d);
    worst = std::max(worst, r.chiSquare(d));
  }
  state.counters["chi2_all"] = r.chiSquareAll();
  state.counters["chi2_worst_die"] = worst;
  state.counters["max_settle_frames"] = r.maxSettleFrames;
  state.counters["unsettled"] = static_cast<double>(r.unsettled);
  state.counters["off_table"] = static_cast<double>(r.outsideTable);
  state.counters["farthest_r2"] = r.maxRadiusSquared;
  state.counters["throws_per_s"] =
      benchmark::Counter(static_cast<double>(throws), benchmark::Counter::kIsRate);
}

static void BM_Fairness60fps(benchmark::State &state) { fairness(state, 1000.0f / 60.0f, 3000); }
static void BM_Fairness20fps(benchmark::State &state) { fairness(state, 50.0f, 1000); }

BENCHMARK(BM_Fairness60fps)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fairness20fps)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
