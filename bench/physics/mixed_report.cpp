// Runs the mixed scene of mixed_scene.h (64 spheres, boxes, cylinders,
// trees of boxes and of spheres on a floor of triangles) in our engine, ODE
// and Bullet (those that were built), under each frame schedule of the
// game (steady 5, 7, 16 and 33 ms, a seeded mix of 16 and 33 ms, seeded
// times of 1 to 100 ms), each frame damped as the game damps its dice,
// until the bodies are still by the dice's test or ten seconds of game
// time have passed. Prints per schedule and engine the median CPU time of
// a step and of a drop, the frames a drop took to settle (median and 99th
// percentile), how far the bodies lying on the floor rest from it (mean
// and deepest, in hundredths of the dice's size, negative below it), the
// drops still moving at the end, the drops that went not finite, and the
// bodies that ended below the floor within its rim (through it) or off
// its rim.
//   physics_mixed_bench [throws [schedule]]   (default 10 drops per engine
//   and schedule; schedule 0-5 runs that one only)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mixed_scene.h"
#include "physics/frame_schedule.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
const double FRAME_DAMPING = 0.98;
const double SIZE = 2.0 * MIXED_HALF;  // the dice's size, the measure of rest heights
// A body whose lowest point is this far above the floor lies on others.
const double ON_FLOOR = 0.1 * SIZE;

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

// How far below its centre the body's surface reaches, from its
// orientation: the world y of each body axis is a row of the rotation.
double lowestPoint(const DieState &d, int k) {
  const double w = d.q[0], x = d.q[1], y = d.q[2], z = d.q[3];
  const double ay[3] = {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)};
  const double box = std::fabs(ay[0]) + std::fabs(ay[1]) + std::fabs(ay[2]);
  switch (mixedShape(k)) {
  case MIXED_SPHERE: return d.p[1] - MIXED_RADIUS;
  case MIXED_BOX:
  case MIXED_TREE: return d.p[1] - MIXED_HALF * box;
  case MIXED_CYLINDER: {
    const double along = std::fabs(ay[1]);
    return d.p[1] - (0.5 * MIXED_CYLINDER_LENGTH * along +
                     MIXED_CYLINDER_RADIUS * std::sqrt(std::fmax(0.0, 1 - along * along)));
  }
  case MIXED_SPHERE_TREE:
    // The grid's spheres, of a third of the half extent, two thirds of it
    // out from the centre along each axis.
    return d.p[1] - (2.0 / 3.0 * MIXED_HALF * box + MIXED_HALF / 3.0);
  }
  return d.p[1];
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
  double restSum = 0, deepest = 0;
  int restCount = 0;
  int unsettled = 0, nanThrows = 0, through = 0, off = 0;
};

Report run(MixedEngine &engine, int throws, const FrameSchedule &schedule) {
  Report r;
  DieState d[MIXED_BODIES];
  for (int t = 0; t < throws; t++) {
    FrameSchedule frameTimes = schedule;
    engine.begin(makeMixedStart(static_cast<uint32_t>(t + 1)));
    double micros = 0, elapsed = 0;
    int frames = 0;
    bool bad = false;
    do {
      const float ms = frameTimes.next();
      engine.damp(FRAME_DAMPING);
      const auto t0 = std::chrono::steady_clock::now();
      engine.step(ms * 0.0002);
      const auto t1 = std::chrono::steady_clock::now();
      const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      r.stepMicros.push_back(us);
      micros += us;
      engine.read(d);
      bad = !finite(d);
      elapsed += ms;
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
      if (!overFloor(d[k])) {
        r.off++;
        continue;
      }
      const double low = lowestPoint(d[k], k);
      if (low < ON_FLOOR && d[k].p[1] >= 0.0) {
        r.restSum += low;
        r.restCount++;
        r.deepest = std::fmin(r.deepest, low);
      }
    }
  }
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  const int throws = argc > 1 ? std::atoi(argv[1]) : 10;
  if (throws <= 0) {
    std::fprintf(stderr, "throw count must be positive: %s\n", argv[1]);
    return 1;
  }
  const std::vector<FrameSchedule> schedules = measuredFrameSchedules();
  const int only = argc > 2 ? std::atoi(argv[2]) : -1;
  if (argc > 2 && (only < 0 || only >= static_cast<int>(schedules.size()))) {
    std::fprintf(stderr, "schedule must be 0 to %zu: %s\n", schedules.size() - 1, argv[2]);
    return 1;
  }
  std::vector<std::unique_ptr<MixedEngine>> engines;
  engines.push_back(makeOurMixedEngine());
  engines.push_back(makeOdeMixedEngine());
  engines.push_back(makeBulletMixedEngine());
  for (size_t k = 1; k < engines.size(); k++)
    if (!engines[k])
      std::printf("%s not built: skipped\n", k == 1 ? "ODE" : "Bullet");
  std::printf(
      "\n%d seeded drops of %d spheres, boxes, cylinders, box and sphere trees onto %d "
      "triangles per engine and frame schedule, %d substeps a frame\n",
      throws, MIXED_BODIES, 2 * MIXED_FLOOR_CELLS * MIXED_FLOOR_CELLS, SCENE_SUBSTEPS);
  std::printf(
      "rest: the lowest point of the bodies lying on the floor, mean and deepest, in "
      "hundredths of the dice's size\n");
  for (size_t s = 0; s < schedules.size(); s++) {
    if (only >= 0 && static_cast<int>(s) != only)
      continue;
    std::printf("\n%s\n", schedules[s].name().c_str());
    std::printf("%-8s %11s %12s %7s %7s %7s %7s %5s %5s %7s %5s\n", "engine", "CPU us/step", "CPU us/drop",
                "frames", "p99", "rest", "deepest", "unset", "NaN", "through", "off");
    for (const auto &e : engines) {
      if (!e)
        continue;
      const Report r = run(*e, throws, schedules[s]);
      const double mean = r.restCount > 0 ? r.restSum / r.restCount : 0.0;
      std::printf("%-8s %11.1f %12.0f %7.0f %7.0f %+7.2f %+7.2f %5d %5d %7d %5d\n", e->name().c_str(),
                  percentile(r.stepMicros, 0.5), percentile(r.throwMicros, 0.5),
                  percentile(r.settleFrames, 0.5), percentile(r.settleFrames, 0.99), 100.0 * mean / SIZE,
                  100.0 * r.deepest / SIZE, r.unsettled, r.nanThrows, r.through, r.off);
      std::fflush(stdout);
    }
  }
  return 0;
}
