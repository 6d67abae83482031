// Our decoder and its two peers timed in rounds. A round times each of the
// three once on the same case, by the thread's CPU time, in an order that
// turns from one round to the next; a peer's figure is the median over the
// rounds of its time over ours in the same round. Whatever slows this
// process for a while (other work on the same core, a clock that changes)
// then slows both sides of a round alike. Runs of each decoder on its own,
// taken seconds apart, put rows a third apart from one process to the next.
#ifndef QUORVEL_BENCH_RENDER_PEER_ROUNDS_H
#define QUORVEL_BENCH_RENDER_PEER_ROUNDS_H

#include <time.h>

#include <algorithm>
#include <vector>

// A case's figures: our median round time, and each peer's time over ours
// (the median of the rounds' ratios and their quartiles; index 0 is ours).
struct RoundFigures {
  bool ok = false;
  int rounds = 0;
  double ourNs = 0;
  double ratio[3] = {1, 0, 0};
  double lowQuartile[3] = {1, 0, 0};
  double highQuartile[3] = {1, 0, 0};
};

// At least this many rounds, and more until this much CPU time is spent,
// up to the most.
const int ROUNDS_LEAST = 15;
const int ROUNDS_MOST = 301;
const double ROUNDS_SECONDS = 0.5;

inline double threadNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The value at fraction f of the sorted values.
inline double sortedAt(std::vector<double> v, double f) {
  std::sort(v.begin(), v.end());
  return v[size_t(f * double(v.size() - 1) + 0.5)];
}

// pass(k) decodes the whole case once with decoder k (0: ours) and says
// whether every input decoded. Each timed pass comes right after an
// untimed one of the same decoder: it finds its code, its branch history,
// its tables and the output as warm as in a run of many passes. (Timed
// right after another decoder's pass instead, the peers' ratios to ours
// came out up to a third higher than in runs of one decoder alone, while
// ours against ours stayed at 1.)
template <class Pass> RoundFigures timeInRounds(Pass pass) {
  RoundFigures f;
  std::vector<double> ours, ratios[3];
  double spent = 0;
  for (int round = 0; round < ROUNDS_MOST && (round < ROUNDS_LEAST || spent < ROUNDS_SECONDS * 1e9);
       round++) {
    double ns[3];
    for (int i = 0; i < 3; i++) {
      int k = (round + i) % 3;
      if (!pass(k))
        return f;
      double start = threadNs();
      if (!pass(k))
        return f;
      ns[k] = threadNs() - start;
      spent += 2 * ns[k];
    }
    ours.push_back(ns[0]);
    for (int k = 1; k < 3; k++)
      ratios[k].push_back(ns[k] / ns[0]);
  }
  f.ok = true;
  f.rounds = int(ours.size());
  f.ourNs = sortedAt(ours, 0.5);
  for (int k = 1; k < 3; k++) {
    f.ratio[k] = sortedAt(ratios[k], 0.5);
    f.lowQuartile[k] = sortedAt(ratios[k], 0.25);
    f.highQuartile[k] = sortedAt(ratios[k], 0.75);
  }
  return f;
}

#endif
