// A frame as the game draws it, timed beside its reference: the same
// frame's GL commands compiled once into a display list and replayed by
// plain GL, which draws the same pixels, triangles, blending and texture
// formats and costs what the driver needs for them with nothing of ours on
// the way. Both sides draw a still frame again and again, alternating in
// short rounds so that the load of the machine falls on both alike.
//
// The ratios are taken round by round: each round of the game against the
// reference's round right after it, and the median of those ratios is the
// figure. A ratio of each side's median round would compare rounds taken
// seconds apart, and on a shared machine the load moves by more than the
// difference between the sides in that time. Each round starts with a few
// untimed frames (the side's context and window just became current).
// The counters per frame: game_ms / ref_ms (wall time, swap included; the
// median round of each side), frame_ratio and its spread over the rounds,
// frame_ratio_lo / frame_ratio_hi (lower and upper quartile of the
// rounds' ratios); game_main_ms / ref_main_ms (CPU time of the main thread
// alone: our code, GL's front end and, with LP_NUM_THREADS=0, the
// rasterizer too), main_ratio, main_ratio_lo / main_ratio_hi; all_ms is the
// CPU time of all the process's threads (the rasterizer's too), with
// all_ratio; load_start / load_end, the machine's load average over the
// last minute when the timing began and ended. Used by the frame
// benchmarks of the dice table and the logo.
#pragma once

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "load_average.h"

namespace beside_reference {

inline double clockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double median(std::vector<double> v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The value a quarter (q = 1), half (2) or three quarters (3) of the way
// through the sorted values.
inline double quartile(std::vector<double> v, int q) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) * static_cast<size_t>(q) / 4];
}

// The mean per frame of each round of one side.
struct FrameCost {
  std::vector<double> wallMs, mainMs, allMs;
};

// Untimed frames at the start of each round.
const int ROUND_WARM_FRAMES = 3;

// One round: a few untimed frames, then frames frames of one side, the
// mean per frame kept.
inline void timeRound(const std::function<void()> &frame, int frames, FrameCost &cost) {
  for (int i = 0; i < ROUND_WARM_FRAMES; i++)
    frame();
  double wall = clockSeconds(CLOCK_MONOTONIC), main = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
  double all = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < frames; i++)
    frame();
  cost.wallMs.push_back((clockSeconds(CLOCK_MONOTONIC) - wall) * 1000.0 / frames);
  cost.mainMs.push_back((clockSeconds(CLOCK_THREAD_CPUTIME_ID) - main) * 1000.0 / frames);
  cost.allMs.push_back((clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - all) * 1000.0 / frames);
}

// The picture just presented, read from the back buffer, which Mesa's
// software drivers keep through the swap; rows bottom up, RGB.
inline std::vector<unsigned char> shownPicture(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

// QUORVEL_BENCH_PICTURE=prefix keeps a picture as prefix_<name>.ppm.
inline void keepPicture(const std::string &name, int width, int height,
                        const std::vector<unsigned char> &rgb) {
  const char *prefix = std::getenv("QUORVEL_BENCH_PICTURE");
  if (!prefix)
    return;
  std::string path = std::string(prefix) + "_" + name + ".ppm";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fprintf(f, "P6 %d %d 255\n", width, height);
  for (int y = height - 1; y >= 0; y--)
    std::fwrite(&rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3], 1,
                static_cast<size_t>(width) * 3, f);
  std::fclose(f);
}

// The reference of a frame: one call of draw compiled into a display list,
// executed as it is compiled, so GL's state afterwards is what the backend
// believes it set.
class ReferenceFrame {
public:
  explicit ReferenceFrame(const std::function<void()> &draw) : list(glGenLists(1)) {
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    draw();
    glEndList();
  }
  ~ReferenceFrame() { glDeleteLists(list, 1); }
  ReferenceFrame(const ReferenceFrame &) = delete;
  ReferenceFrame &operator=(const ReferenceFrame &) = delete;
  void operator()() const {
    glCallList(list);
    SDL_GL_SwapBuffers();
  }

private:
  GLuint list;
};

// Each round's ratio of the game's cost to the reference's round after it.
inline std::vector<double> roundRatios(const std::vector<double> &game, const std::vector<double> &reference) {
  std::vector<double> ratios;
  for (size_t i = 0; i < game.size() && i < reference.size(); i++)
    if (reference[i] > 0)
      ratios.push_back(game[i] / reference[i]);
  return ratios;
}

// A ratio's counters: name (the median over the rounds), name_lo and
// name_hi (the quartiles).
inline void ratioCounters(benchmark::State &state, const std::string &name, const std::vector<double> &game,
                          const std::vector<double> &reference) {
  std::vector<double> ratios = roundRatios(game, reference);
  state.counters[name] = quartile(ratios, 2);
  state.counters[name + "_lo"] = quartile(ratios, 1);
  state.counters[name + "_hi"] = quartile(ratios, 3);
}

// Rounds of each side in turn, for every iteration of the state; the
// figures go to the state's counters. enterGame and enterReference, when
// given, run untimed before each side's round (a reference with a GL
// context of its own makes it current there).
inline void timeBesideReference(benchmark::State &state, int rounds, int framesPerRound,
                                const std::function<void()> &gameFrame,
                                const std::function<void()> &referenceFrame,
                                const std::function<void()> &enterGame = nullptr,
                                const std::function<void()> &enterReference = nullptr) {
  FrameCost ours, reference;
  state.counters["load_start"] = loadAverage();
  for (auto _ : state)
    for (int round = 0; round < rounds; round++) {
      if (enterGame)
        enterGame();
      timeRound(gameFrame, framesPerRound, ours);
      if (enterReference)
        enterReference();
      timeRound(referenceFrame, framesPerRound, reference);
    }
  state.counters["load_end"] = loadAverage();
  if (enterGame)
    enterGame();
  state.counters["game_ms"] = median(ours.wallMs);
  state.counters["ref_ms"] = median(reference.wallMs);
  ratioCounters(state, "frame_ratio", ours.wallMs, reference.wallMs);
  state.counters["game_main_ms"] = median(ours.mainMs);
  state.counters["ref_main_ms"] = median(reference.mainMs);
  ratioCounters(state, "main_ratio", ours.mainMs, reference.mainMs);
  state.counters["game_all_ms"] = median(ours.allMs);
  state.counters["ref_all_ms"] = median(reference.allMs);
  state.counters["all_ratio"] = quartile(roundRatios(ours.allMs, reference.allMs), 2);
}

}  // namespace beside_reference
