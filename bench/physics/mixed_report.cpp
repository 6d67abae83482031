// Runs the mixed scene of mixed_scene.h (64 spheres, boxes, cylinders,
// trees of boxes and of spheres on a floor of triangles) in our engine, ODE and Bullet (those that
// were built), one 16 ms step per frame damped as the game damps its dice, until the bodies are
// still by the dice's test or ten seconds of game time have passed. Prints per engine the median
// CPU time of a step and of a throw, the frames a throw took to settle (median and 99th
// percentile), the throws still moving at the end, the throws that went not finite, and the bodies
// that ended below the floor within its rim (through it) or off its rim.
//   physics_mixed_bench [throws]   (default 10 per engine)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mixed_scene.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
const float FRAME_MS = 16.0f;
const double FRAME_DAMPING = 0.98;

double squaredLength(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

bool overFloor(const DieState &d) {
  return std::fabs(d.p[0]) < MIXED_FLOOR_SIDE / 2 && std::fabs(d.p[2]) < MIXED_FLOOR_SIDE / 2;
}

// A body that left the floor over its rim falls for ever: it is counted
// apart and not waited for.
bool lost(const DieState &d) { return !overFloor(d) && d.p[1] < -0.01; }

// The dice's test for bodies still moving.
bool moving(const DieState *d) {
  for (int k = 0; k < MIXED_BODIES; k++) {
    const DieState &s = d[k];
    if (lost(s))
      continue;
    if (squaredLength(s.v) > 0.05 || squaredLength(s.w) > 15 || s.p[1] > 0.05)
      return true;
  }
  return false;
}

bool finite(const DieState *d) {
  for (int k = 0; k < MIXED_BODIES; k++)
    for (int i = 0; i < 3; i++)
      if (!std::isfinite(d[k].p[i]) || !std::isfinite(d[k].v[i]) || !std::isfinite(d[k].w[i]))
        return false;
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

struct Report {
  std::vector<double> stepMicros, throwMicros, settleFrames;
  int unsettled = 0, nanThrows = 0, through = 0, off = 0;
};

Report run(MixedEngine &engine, int throws) {
  Report r;
  DieState d[MIXED_BODIES];
  for (int t = 0; t < throws; t++) {
    engine.begin(makeMixedStart(static_cast<uint32_t>(t + 1)));
    double micros = 0, elapsed = 0;
    int frames = 0;
    bool bad = false;
    do {
      engine.damp(FRAME_DAMPING);
      const auto t0 = std::chrono::steady_clock::now();
      engine.step(FRAME_MS * 0.0002);
      const auto t1 = std::chrono::steady_clock::now();
      const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      r.stepMicros.push_back(us);
      micros += us;
      engine.read(d);
      bad = !finite(d);
      elapsed += FRAME_MS;
      frames++;
    } while (!bad && (frames <= 2 || moving(d)) && elapsed < SETTLE_LIMIT_MS);
    if (bad) {
      r.nanThrows++;
      continue;
    }
    if (moving(d))
      r.unsettled++;
    r.settleFrames.push_back(frames);
    r.throwMicros.push_back(micros);
    for (int k = 0; k < MIXED_BODIES; k++) {
      if (overFloor(d[k]) && d[k].p[1] < 0.0)
        r.through++;
      if (!overFloor(d[k]))
        r.off++;
    }
  }
  return r;
}

} // namespace

int main(int argc, char **argv) {
  const int throws = argc > 1 ? std::atoi(argv[1]) : 10;
  if (throws <= 0) {
    std::fprintf(stderr, "throw count must be positive: %s\n", argv[1]);
    return 1;
  }
  std::vector<std::unique_ptr<MixedEngine>> engines;
  engines.push_back(makeOurMixedEngine());
  engines.push_back(makeOdeMixedEngine());
  engines.push_back(makeBulletMixedEngine());
  for (size_t k = 1; k < engines.size(); k++)
    if (!engines[k])
      std::printf("%s not built: skipped\n", k == 1 ? "ODE" : "Bullet");
  std::printf("\n%d seeded drops of %d spheres, boxes, cylinders, box and sphere trees onto %d "
              "triangles per "
              "engine, one 16 ms step per frame, %d substeps\n",
              throws, MIXED_BODIES, 2 * MIXED_FLOOR_CELLS * MIXED_FLOOR_CELLS, SCENE_SUBSTEPS);
  std::printf("%-8s %11s %12s %7s %7s %5s %5s %7s %5s\n", "engine", "CPU us/step", "CPU us/throw",
              "frames", "p99", "unset", "NaN", "through", "off");
  for (const auto &e : engines) {
    if (!e)
      continue;
    const Report r = run(*e, throws);
    std::printf("%-8s %11.1f %12.0f %7.0f %7.0f %5d %5d %7d %5d\n", e->name().c_str(),
                percentile(r.stepMicros, 0.5), percentile(r.throwMicros, 0.5),
                percentile(r.settleFrames, 0.5), percentile(r.settleFrames, 0.99), r.unsettled,
                r.nanThrows, r.through, r.off);
    std::fflush(stdout);
  }
  return 0;
}
