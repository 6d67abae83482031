// The whole frame-schedule table of the game's throw: 500 throws for each
// schedule (steady 1 to 100 ms, a 16/33 ms mix, random 1 to 100 ms). The
// counters give the slowest and the mean time to lie still (game ms), the
// throws still moving after ten seconds, the worst energy rise over the
// release (percent), the worst die-into-die overlap (percent of the half
// extent), the dice read while not flat and the chi-square of the faces
// (5 degrees of freedom; below 15.09 passes at 1%) of all dice together
// and of the worst single die.
#include <benchmark/benchmark.h>

#include "dice_fairness.h"

static void BM_DiceSchedule(benchmark::State &state) {
  const FrameSchedule schedule = allFrameSchedules()[static_cast<size_t>(state.range(0))];
  const long throws = state.range(1);
  ScheduleReport r;
  for (auto _ : state) {
    FairnessBench bench;
    r = ScheduleReport();
    bench.runSchedule(4242u + static_cast<unsigned>(state.range(0)), throws, schedule, 10000.0, r);
  }
  state.SetLabel(schedule.name());
  state.counters["settle_max_ms"] = r.maxSettleMs;
  state.counters["settle_mean_ms"] = r.sumSettleMs / static_cast<double>(r.throws);
  state.counters["unsettled"] = static_cast<double>(r.unsettled);
  state.counters["energy_rise_pct"] = 100.0 * r.worstEnergyRise;
  state.counters["overlap_pct"] = 100.0 * r.worstOverlap;
  state.counters["not_flat"] = static_cast<double>(r.notFlat);
  state.counters["chi2"] = r.chiSquare();
  state.counters["chi2_worst_die"] = r.worstDieChiSquare();
}

BENCHMARK(BM_DiceSchedule)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {500}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
