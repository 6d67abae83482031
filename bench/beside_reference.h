// A frame as the game draws it, timed beside its reference: the same
// frame's GL commands compiled once into a display list and replayed by
// plain GL, which draws the same pixels, triangles, blending and texture
// formats and costs what the driver needs for them with nothing of ours on
// the way. Both sides draw a still frame again and again, alternating in
// rounds so that the load of the machine falls on both alike. The counters
// per frame: game_ms / ref_ms (wall time, swap included), frame_ratio,
// game_main_ms / ref_main_ms (CPU time of the main thread alone: our code,
// GL's front end and, with LP_NUM_THREADS=0, the rasterizer too) and
// main_ratio; all_ms is the CPU time of all the process's threads (the
// rasterizer's too). Used by the frame benchmarks of the dice table and the logo.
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

// The mean per frame of each round of one side.
struct FrameCost {
  std::vector<double> wallMs, mainMs, allMs;
};

// One round: frames frames of one side, the mean per frame kept.
inline void timeRound(const std::function<void()> &frame, int frames, FrameCost &cost) {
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

// Rounds of each side in turn, for every iteration of the state; the
// medians and ratios go to the state's counters. enterGame and
// enterReference, when given, run untimed before each side's round (a
// reference with a GL context of its own makes it current there).
inline void timeBesideReference(benchmark::State &state, int rounds, int framesPerRound,
                                const std::function<void()> &gameFrame,
                                const std::function<void()> &referenceFrame,
                                const std::function<void()> &enterGame = nullptr,
                                const std::function<void()> &enterReference = nullptr) {
  FrameCost ours, reference;
  for (auto _ : state)
    for (int round = 0; round < rounds; round++) {
      if (enterGame)
        enterGame();
      timeRound(gameFrame, framesPerRound, ours);
      if (enterReference)
        enterReference();
      timeRound(referenceFrame, framesPerRound, reference);
    }
  if (enterGame)
    enterGame();
  double gameMs = median(ours.wallMs), refMs = median(reference.wallMs);
  double gameMain = median(ours.mainMs), refMain = median(reference.mainMs);
  state.counters["game_ms"] = gameMs;
  state.counters["ref_ms"] = refMs;
  state.counters["frame_ratio"] = refMs > 0 ? gameMs / refMs : 0.0;
  state.counters["game_main_ms"] = gameMain;
  state.counters["ref_main_ms"] = refMain;
  state.counters["main_ratio"] = refMain > 0 ? gameMain / refMain : 0.0;
  double gameAll = median(ours.allMs), refAll = median(reference.allMs);
  state.counters["game_all_ms"] = gameAll;
  state.counters["ref_all_ms"] = refAll;
  state.counters["all_ratio"] = refAll > 0 ? gameAll / refAll : 0.0;
}

}  // namespace beside_reference
