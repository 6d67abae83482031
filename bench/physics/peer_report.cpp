// Runs the dice scene of peer_scene.h in our engine, ODE and Bullet (those
// that were built) and prints, per engine, the CPU time of a frame step and
// of a whole throw beside the quality of the throws.
//   physics_peer_bench [throws]   (default 300)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "peer_scene.h"

namespace {

const int MAX_FRAMES = 1500;
// After the game's test says still, the dice may yet be tipping over in a
// peer; the faces are read once every die is truly at rest (or after this
// many more frames).
const int MAX_STILL_FRAMES = 400;
const double REST_Y = SCENE_FLOOR + SCENE_HALF;
const double CUBE_INERTIA = (2 * SCENE_HALF) * (2 * SCENE_HALF) / 6.0;

double squaredLength(const double v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// World direction of body axis k, from a w, x, y, z quaternion.
void bodyAxis(const double q[4], int k, double out[3]) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  for (int i = 0; i < 3; i++)
    out[i] = m[i][k];
}

// The game's reading: +Y up 1, -Y 6, +X 3, -X 4, +Z 5, -Z 2; 0 leaning.
int upperFace(const DieState &d) {
  double a[3][3];
  for (int k = 0; k < 3; k++)
    bodyAxis(d.q, k, a[k]);
  if (a[0][1] > 0.8) return 3;
  if (a[0][1] < -0.8) return 4;
  if (a[1][1] > 0.8) return 1;
  if (a[1][1] < -0.8) return 6;
  if (a[2][1] > 0.8) return 5;
  if (a[2][1] < -0.8) return 2;
  return 0;
}

bool flat(const DieState &d) {
  double best = 0;
  for (int k = 0; k < 3; k++) {
    double a[3];
    bodyAxis(d.q, k, a);
    best = std::max(best, std::fabs(a[1]));
  }
  return best > 0.99;
}

double lowestCorner(const DieState &d) {
  double a[3][3];
  for (int k = 0; k < 3; k++)
    bodyAxis(d.q, k, a[k]);
  // The lowest corner sits the sum of the half axes' vertical parts below.
  return d.p[1] - SCENE_HALF * (std::fabs(a[0][1]) + std::fabs(a[1][1]) + std::fabs(a[2][1]));
}

double energy(const DieState *d) {
  double e = 0;
  for (int k = 0; k < SCENE_DICE; k++) {
    const DieState &s = d[k];
    e += 0.5 * squaredLength(s.v) + 0.5 * CUBE_INERTIA * squaredLength(s.w) +
         -SCENE_GRAVITY * (s.p[1] - REST_Y);
  }
  return e;
}

bool finite(const DieState *d) {
  for (int k = 0; k < SCENE_DICE; k++)
    for (int i = 0; i < 3; i++)
      if (!std::isfinite(d[k].p[i]) || !std::isfinite(d[k].v[i]) || !std::isfinite(d[k].w[i]))
        return false;
  return true;
}

// The game's test for dice still moving.
bool moving(const DieState *d) {
  for (int k = 0; k < SCENE_DICE; k++) {
    const DieState &s = d[k];
    const double v2 = squaredLength(s.v);
    const double w2 = squaredLength(s.w);
    if (v2 > 0.05 || w2 > 15 || s.p[1] > 0.05)
      return true;
  }
  return false;
}

bool still(const DieState *d) {
  for (int k = 0; k < SCENE_DICE; k++) {
    const DieState &s = d[k];
    const double v2 = squaredLength(s.v);
    const double w2 = squaredLength(s.w);
    if (v2 > 1e-6 || w2 > 1e-2)
      return false;
  }
  return true;
}

// The game's frame before the step: containment (our engine only, the
// peers have walls), then its damping.
void gameFrame(DieState *d, bool contain) {
  for (int k = 0; k < SCENE_DICE; k++) {
    DieState &s = d[k];
    if (contain && s.p[0] * s.p[0] + s.p[2] * s.p[2] > 0.009) {
      if (s.p[0] * s.v[0] > 0) s.v[0] = -s.v[0];
      if (s.p[2] * s.v[2] > 0) s.v[2] = -s.v[2];
    }
  }
  for (int i = 0; i < 3; i++)
    d[0].w[i] *= 0.9;
  for (int k = 0; k < SCENE_DICE; k++) {
    d[k].v[0] *= 0.98;
    d[k].v[2] *= 0.98;
  }
}

double percentile(std::vector<double> v, double p) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

struct Report {
  std::string name;
  double scale = 1;
  std::vector<double> stepMicros, throwMicros, settleFrames, stillFrames;
  int throws = 0, unsettled = 0, flatThrows = 0, nanThrows = 0, gainThrows = 0;
  double deepest = 0, worstGain = 0;
  int faces[7] = {};
};

Report run(PeerEngine &engine, int throws, bool contain) {
  Report r;
  r.name = engine.name();
  r.scale = engine.scale();
  r.throws = throws;
  DieState d[SCENE_DICE];
  for (int t = 0; t < throws; t++) {
    const ThrowStart start = makeThrowStart(static_cast<uint32_t>(t + 1));
    engine.begin(start);
    engine.read(d);
    double throwMicros = 0, lowestEnergy = energy(d);
    bool bounced = false, bad = false, gained = false;
    int f = 0;
    for (; f < MAX_FRAMES; f++) {
      gameFrame(d, contain);
      engine.write(d);
      const auto t0 = std::chrono::steady_clock::now();
      engine.step();
      const auto t1 = std::chrono::steady_clock::now();
      const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
      r.stepMicros.push_back(us);
      throwMicros += us;
      engine.read(d);
      if (!finite(d)) {
        bad = true;
        break;
      }
      for (int k = 0; k < SCENE_DICE; k++) {
        r.deepest = std::max(r.deepest, SCENE_FLOOR - lowestCorner(d[k]));
        bounced = bounced || d[k].v[1] > 0;
      }
      // After the first bounce the energy should only go down: compare
      // with the lowest energy seen so far.
      const double e = energy(d);
      if (bounced && e > lowestEnergy) {
        r.worstGain = std::max(r.worstGain, e - lowestEnergy);
        gained = gained || e - lowestEnergy > 1e-6;
      }
      lowestEnergy = std::min(lowestEnergy, e);
      if (f > 2 && !moving(d))
        break;
    }
    if (bad) {
      r.nanThrows++;
      continue;
    }
    r.gainThrows += gained;
    if (f == MAX_FRAMES)
      r.unsettled++;
    r.settleFrames.push_back(f + 1);
    r.throwMicros.push_back(throwMicros);
    int extra = 0;
    for (; extra < MAX_STILL_FRAMES && !still(d) && !bad; extra++) {
      gameFrame(d, contain);
      engine.write(d);
      engine.step();
      engine.read(d);
      bad = !finite(d);
    }
    if (bad) {
      r.nanThrows++;
      continue;
    }
    r.stillFrames.push_back(f + 1 + extra);
    bool all = true;
    for (int k = 0; k < SCENE_DICE; k++) {
      all = all && flat(d[k]);
      r.faces[upperFace(d[k])]++;
    }
    r.flatThrows += all;
  }
  return r;
}

void print(const Report &r) {
  int read = 0;
  for (int k = 1; k <= 6; k++)
    read += r.faces[k];
  double chi = 0;
  for (int k = 1; k <= 6; k++) {
    const double expected = read / 6.0;
    chi += (r.faces[k] - expected) * (r.faces[k] - expected) / expected;
  }
  std::printf("%-8s scale %-5g step median %7.1f us  p99 %7.1f us | throw median %8.0f us"
              " | frames median %5.0f p99 %5.0f unsettled %d | still median %5.0f\n",
              r.name.c_str(), r.scale, percentile(r.stepMicros, 0.5), percentile(r.stepMicros, 0.99),
              percentile(r.throwMicros, 0.5), percentile(r.settleFrames, 0.5),
              percentile(r.settleFrames, 0.99), r.unsettled, percentile(r.stillFrames, 0.5));
  std::printf("         flat throws %5.1f%%  deepest %.5f (%.0f%% of half extent)  energy gain:"
              " %d throws, worst %.5f  NaN throws %d\n",
              100.0 * r.flatThrows / r.throws, r.deepest, 100 * r.deepest / SCENE_HALF,
              r.gainThrows, r.worstGain, r.nanThrows);
  std::printf("         faces 1..6:");
  for (int k = 1; k <= 6; k++)
    std::printf(" %d", r.faces[k]);
  std::printf("  leaning %d  chi-square %.2f (5 d.f., 11.07 at 5%%)\n", r.faces[0], chi);
}

} // namespace

int main(int argc, char **argv) {
  const int throws = argc > 1 ? std::atoi(argv[1]) : 300;
  if (throws <= 0) {
    std::fprintf(stderr, "throw count must be positive: %s\n", argv[1]);
    return 1;
  }
  std::printf("%d seeded throws of five dice, frame %.4f in %d substeps\n", throws, SCENE_FRAME,
              SCENE_SUBSTEPS);
  std::vector<std::unique_ptr<PeerEngine>> engines;
  engines.push_back(makeOurEngine());
  engines.push_back(makeOdeEngine());
  engines.push_back(makeBulletEngine());
  for (size_t k = 0; k < engines.size(); k++) {
    if (!engines[k]) {
      std::printf("%s not built: skipped\n", k == 1 ? "ODE" : "Bullet");
      continue;
    }
    print(run(*engines[k], throws, k == 0));
  }
  return 0;
}
