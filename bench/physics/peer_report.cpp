// Runs the dice scene of peer_scene.h in our engine, ODE and Bullet (those
// that were built) under every frame schedule of frame_schedule.h, in two
// ways: frame by frame (each display frame one step of its own length, as
// a world is driven that knows nothing of the frame rate), and in the
// game's fixed increments (the frame times add up and every whole 16 ms
// runs one step, at most eight a frame). Prints, per way, engine and
// schedule: the CPU time of the steps of a throw until the dice are still
// by the game's test, the frames that took, the throws still moving after
// ten seconds of game time, the worst rise of the energy above the
// release and above its lowest after the first bounce (both as a share of
// the release energy), the deepest die-into-die overlap, the throws whose dice all lie
// flat once truly at rest, and the chi-square of their faces.
//   physics_peer_bench [throws]   (default 100 per engine and schedule)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "peer_scene.h"
#include "physics/box_overlap.h"
#include "physics/frame_schedule.h"

namespace {

const double SETTLE_LIMIT_MS = 10000.0;
// After the game's test says still, the dice may yet be tipping over in a
// peer; the faces are read once every die is truly at rest (or after this
// much more game time).
const double STILL_LIMIT_MS = 6000.0;
const double REST_Y = SCENE_FLOOR + SCENE_HALF;
const double CUBE_INERTIA = (2 * SCENE_HALF) * (2 * SCENE_HALF) / 6.0;
const float INCREMENT_MS = 16.0f;
const int MAX_INCREMENTS = 8;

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
  if (a[0][1] > 0.8)
    return 3;
  if (a[0][1] < -0.8)
    return 4;
  if (a[1][1] > 0.8)
    return 1;
  if (a[1][1] < -0.8)
    return 6;
  if (a[2][1] > 0.8)
    return 5;
  if (a[2][1] < -0.8)
    return 2;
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

double energy(const DieState *d) {
  double e = 0;
  for (int k = 0; k < SCENE_DICE; k++) {
    const DieState &s = d[k];
    e += 0.5 * squaredLength(s.v) + 0.5 * CUBE_INERTIA * squaredLength(s.w) +
         -SCENE_GRAVITY * (s.p[1] - REST_Y);
  }
  return e;
}

// The deepest reach of one die into another, as a share of the half extent.
double worstOverlap(const DieState *d) {
  OverlapBox box[SCENE_DICE];
  for (int k = 0; k < SCENE_DICE; k++) {
    for (int i = 0; i < 3; i++) {
      box[k].centre[i] = d[k].p[i];
      box[k].half[i] = SCENE_HALF;
      bodyAxis(d[k].q, i, box[k].axis[i]);
    }
  }
  double worst = 0;
  for (int i = 0; i < SCENE_DICE; i++)
    for (int j = i + 1; j < SCENE_DICE; j++)
      worst = std::max(worst, boxOverlapDepth(box[i], box[j]));
  return worst / SCENE_HALF;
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
    if (squaredLength(s.v) > 0.05 || squaredLength(s.w) > 15 || s.p[1] > 0.05)
      return true;
  }
  return false;
}

bool still(const DieState *d) {
  for (int k = 0; k < SCENE_DICE; k++)
    if (squaredLength(d[k].v) > 1e-6 || squaredLength(d[k].w) > 1e-2)
      return false;
  return true;
}

// The game's frame before the step: containment (our engine only, the
// peers have walls), then its damping.
void gameFrame(DieState *d, bool contain) {
  for (int k = 0; k < SCENE_DICE; k++) {
    DieState &s = d[k];
    if (contain && s.p[0] * s.p[0] + s.p[2] * s.p[2] > 0.009) {
      if (s.p[0] * s.v[0] > 0)
        s.v[0] = -s.v[0];
      if (s.p[2] * s.v[2] > 0)
        s.v[2] = -s.v[2];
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
  std::vector<double> throwMicros, settleFrames;
  int throws = 0, unsettled = 0, flatThrows = 0, nanThrows = 0;
  double worstRise = 0, worstRegain = 0, worstOverlap = 0;
  int faces[7] = {};
};

// Drives one engine through the frames of a schedule, frame by frame or
// in the game's increments, measuring as it goes.
class Driver {
public:
  Driver(PeerEngine &engine, bool contain, bool increments, Report &report)
      : engine(engine), contain(contain), increments(increments), r(report) {}

  void begin(const ThrowStart &start) {
    engine.begin(start);
    engine.read(d);
    pendingMs = 0;
    startEnergy = lowestEnergy = energy(d);
    bounced = false;
    bad = false;
  }

  // One display frame of ms; returns the CPU time of its steps.
  double frame(float ms) {
    if (!increments)
      return stepOnce(ms);
    double us = 0;
    pendingMs += ms;
    int runs = 0;
    while (pendingMs >= INCREMENT_MS && runs < MAX_INCREMENTS && !bad) {
      us += stepOnce(INCREMENT_MS);
      pendingMs -= INCREMENT_MS;
      runs++;
    }
    if (pendingMs >= INCREMENT_MS)
      pendingMs = 0;
    return us;
  }

  DieState d[SCENE_DICE];
  bool bad = false;

private:
  double stepOnce(float ms) {
    gameFrame(d, contain);
    engine.write(d);
    const auto t0 = std::chrono::steady_clock::now();
    engine.step(ms * 0.0002);
    const auto t1 = std::chrono::steady_clock::now();
    engine.read(d);
    if (!finite(d)) {
      bad = true;
    } else {
      // Above the release, and (once a die has bounced) above the lowest
      // energy seen so far: what the contacts or the integration gave back.
      const double e = energy(d);
      r.worstRise = std::max(r.worstRise, (e - startEnergy) / startEnergy);
      for (int k = 0; k < SCENE_DICE; k++)
        bounced = bounced || d[k].v[1] > 0;
      if (bounced)
        r.worstRegain = std::max(r.worstRegain, (e - lowestEnergy) / startEnergy);
      lowestEnergy = std::min(lowestEnergy, e);
      r.worstOverlap = std::max(r.worstOverlap, worstOverlap(d));
    }
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
  }

  PeerEngine &engine;
  bool contain, increments;
  Report &r;
  float pendingMs = 0;
  double startEnergy = 0, lowestEnergy = 0;
  bool bounced = false;
};

Report run(PeerEngine &engine, int throws, bool contain, bool increments, FrameSchedule schedule) {
  Report r;
  r.throws = throws;
  Driver drive(engine, contain, increments, r);
  for (int t = 0; t < throws; t++) {
    drive.begin(makeThrowStart(static_cast<uint32_t>(t + 1)));
    double micros = 0, elapsed = 0;
    int frames = 0;
    do {
      const float ms = schedule.next();
      micros += drive.frame(ms);
      elapsed += ms;
      frames++;
    } while (!drive.bad && (frames <= 2 || moving(drive.d)) && elapsed < SETTLE_LIMIT_MS);
    for (double more = 0; !drive.bad && !still(drive.d) && more < STILL_LIMIT_MS;) {
      const float ms = schedule.next();
      drive.frame(ms);
      more += ms;
    }
    if (drive.bad) {
      r.nanThrows++;
      continue;
    }
    if (moving(drive.d) || elapsed >= SETTLE_LIMIT_MS)
      r.unsettled++;
    r.settleFrames.push_back(frames);
    r.throwMicros.push_back(micros);
    bool all = true;
    for (int k = 0; k < SCENE_DICE; k++) {
      all = all && flat(drive.d[k]);
      r.faces[upperFace(drive.d[k])]++;
    }
    r.flatThrows += all;
  }
  return r;
}

double chiSquare(const Report &r) {
  int read = 0;
  for (int k = 1; k <= 6; k++)
    read += r.faces[k];
  double chi = 0;
  for (int k = 1; k <= 6; k++) {
    const double expected = read / 6.0;
    chi += (r.faces[k] - expected) * (r.faces[k] - expected) / expected;
  }
  return chi;
}

void print(const char *engine, const FrameSchedule &s, const Report &r) {
  std::printf("%-8s %-16s %9.0f %7.0f %7.0f %5d %5d %8.2f %8.3f %9.1f %6.1f %7.2f\n", engine,
              s.name().c_str(), percentile(r.throwMicros, 0.5), percentile(r.settleFrames, 0.5),
              percentile(r.settleFrames, 0.99), r.unsettled, r.nanThrows, 100 * r.worstRise,
              100 * r.worstRegain, 100 * r.worstOverlap, 100.0 * r.flatThrows / r.throws, chiSquare(r));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  const int throws = argc > 1 ? std::atoi(argv[1]) : 100;
  if (throws <= 0) {
    std::fprintf(stderr, "throw count must be positive: %s\n", argv[1]);
    return 1;
  }
  std::vector<std::unique_ptr<PeerEngine>> engines;
  engines.push_back(makeOurEngine());
  engines.push_back(makeOdeEngine());
  engines.push_back(makeBulletEngine());
  for (size_t k = 1; k < engines.size(); k++)
    if (!engines[k])
      std::printf("%s not built: skipped\n", k == 1 ? "ODE" : "Bullet");
  for (bool increments : {false, true}) {
    std::printf("\n%d seeded throws of five dice per engine and schedule, %s, %d substeps\n", throws,
                increments ? "in the game's fixed 16 ms increments" : "one step per frame", SCENE_SUBSTEPS);
    std::printf("%-8s %-16s %9s %7s %7s %5s %5s %8s %8s %9s %6s %7s\n", "engine", "frames", "CPU us",
                "frames", "p99", "unset", "NaN", "rise %", "regain %", "overlap %", "flat %", "chi2");
    for (size_t k = 0; k < engines.size(); k++) {
      if (!engines[k])
        continue;
      for (const FrameSchedule &s : allFrameSchedules())
        print(engines[k]->name().c_str(), s, run(*engines[k], throws, k == 0, increments, s));
    }
  }
  return 0;
}
