// The dice-table frame as the game draws it (GameApp and GameRuntime on the
// OpenGL backend, the generated data set: sky passes, rim, table, dice,
// shadows, score grid and cursor) beside a reference: the same frame's GL
// commands compiled once into a display list and replayed by plain GL.
// The reference draws the same pixels, triangles, blending and texture
// formats, and costs what the driver needs for them with nothing of ours
// on the way; the ratios say what our submission adds.
//
// The dice are caught in mid-throw and the scene is then held still, so
// both sides draw one frame again and again, alternating in rounds so that
// the load of the machine falls on both alike. Counters per frame:
// game_ms / ref_ms (wall time, swap included), frame_ratio, game_main_ms /
// ref_main_ms (CPU time of the main thread alone: our code, GL's front end
// and, with LP_NUM_THREADS=0, the rasterizer too), main_ratio, and
// differing_pixels between the two pictures (0 when the reference is
// faithful). Needs an X server; runs in QUORVEL_PLAY_DIR (default: the
// source tree), which must hold ./data.
#include "game/game_runtime.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int ROUNDS = 9, FRAMES_PER_ROUND = 30, THROW_FRAMES = 40, WARM_FRAMES = 5;

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameCost {
  std::vector<double> wallMs, mainMs;
  void add(double wall, double main) {
    wallMs.push_back(wall);
    mainMs.push_back(main);
  }
};

double median(std::vector<double> v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One round: FRAMES_PER_ROUND frames of one side, the mean per frame kept.
void timeRound(const std::function<void()> &frame, FrameCost &cost) {
  double wall = seconds(CLOCK_MONOTONIC), main = seconds(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < FRAMES_PER_ROUND; i++)
    frame();
  cost.add((seconds(CLOCK_MONOTONIC) - wall) * 1000.0 / FRAMES_PER_ROUND,
           (seconds(CLOCK_THREAD_CPUTIME_ID) - main) * 1000.0 / FRAMES_PER_ROUND);
}

// The picture just presented, read from the back buffer, which Mesa's
// software drivers keep through the swap.
std::vector<unsigned char> shownPicture(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

int differingPixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    for (size_t c = 0; c < 3; c++)
      if (std::abs(a[i + c] - b[i + c]) > 1) {
        n++;
        break;
      }
  return n;
}

// QUORVEL_BENCH_PICTURE=prefix keeps both pictures as prefix_game_WxH.ppm
// and prefix_ref_WxH.ppm.
void keepPicture(const char *side, int width, int height, const std::vector<unsigned char> &rgb) {
  const char *prefix = std::getenv("QUORVEL_BENCH_PICTURE");
  if (!prefix)
    return;
  std::string path =
      std::string(prefix) + "_" + side + "_" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fprintf(f, "P6 %d %d 255\n", width, height);
  for (int y = height - 1; y >= 0; y--)
    std::fwrite(&rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3], 1,
                static_cast<size_t>(width) * 3, f);
  std::fclose(f);
}

std::string scratchConfig(int width, int height) {
  std::string path = "/tmp/quorvel_dice_table_bench_" + std::to_string(getpid()) + ".ini";
  if (FILE *f = std::fopen(path.c_str(), "w")) {
    std::fprintf(f, "*SCREEN_X %d\n*SCREEN_Y %d\n*MUSIC 0\n*NBPLAYER 1\n", width, height);
    std::fclose(f);
  }
  return path;
}

void DiceTableBesideReference(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  const char *dir = std::getenv("QUORVEL_PLAY_DIR");
  if (chdir(dir != nullptr ? dir : QUORVEL_SOURCE_DIR) != 0) {
    state.SkipWithError("QUORVEL_PLAY_DIR cannot be entered");
    return;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::string config = scratchConfig(width, height);
  GameApp game(config.c_str());
  GameRuntime runtime(game);
  runtime.playsIntro = false;
  game.init();
  game.onMenuMessage("BUTTON_TOGAME");
  game.onGameClick();  // release the dice
  for (int i = 0; i < THROW_FRAMES; i++) {
    game.updateFrame();
    game.renderFrame();
  }
  // From here on the scene stands still: every frame is the same.
  for (int i = 0; i < WARM_FRAMES; i++)
    game.renderFrame();
  auto gameFrame = [&] { game.renderFrame(); };
  std::vector<unsigned char> gamePicture = shownPicture(width, height);

  // Executed as it is compiled, so GL's state afterwards is what the
  // backend believes it set.
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  game.renderFrame();
  glEndList();
  auto referenceFrame = [&] {
    glCallList(list);
    SDL_GL_SwapBuffers();
  };
  for (int i = 0; i < WARM_FRAMES; i++)
    referenceFrame();
  std::vector<unsigned char> referencePicture = shownPicture(width, height);

  FrameCost ours, reference;
  for (auto _ : state) {
    for (int round = 0; round < ROUNDS; round++) {
      timeRound(gameFrame, ours);
      timeRound(referenceFrame, reference);
    }
  }
  keepPicture("game", width, height, gamePicture);
  keepPicture("ref", width, height, referencePicture);
  double gameMs = median(ours.wallMs), refMs = median(reference.wallMs);
  double gameMain = median(ours.mainMs), refMain = median(reference.mainMs);
  state.counters["game_ms"] = gameMs;
  state.counters["ref_ms"] = refMs;
  state.counters["frame_ratio"] = refMs > 0 ? gameMs / refMs : 0.0;
  state.counters["game_main_ms"] = gameMain;
  state.counters["ref_main_ms"] = refMain;
  state.counters["main_ratio"] = refMain > 0 ? gameMain / refMain : 0.0;
  state.counters["differing_pixels"] = differingPixels(gamePicture, referencePicture);
  glDeleteLists(list, 1);
  game.shutdown();
  std::remove(config.c_str());
}
BENCHMARK(DiceTableBesideReference)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
