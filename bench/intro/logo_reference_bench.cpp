// The logo's frame in the middle of its turn as the game draws it (the
// intro's own frame on the OpenGL backend at 800 x 600) beside a reference:
// the same frame's GL commands compiled once into a display list and
// replayed by plain GL. The reference draws the same triangles, textures,
// blending and pixels and costs what the driver needs for them with nothing
// of ours on the way; the ratios say what our submission adds.
//
// The clock stands still, so once every bolt slot is taken each frame is
// the same; both sides then draw it again and again, alternating in rounds
// so that the load of the machine falls on both alike. Counters per frame:
// game_ms / ref_ms (wall time, swap included), frame_ratio, game_main_ms /
// ref_main_ms (CPU time of the main thread alone: our code, GL's front end
// and, with LP_NUM_THREADS=0, the rasterizer too), main_ratio; then the
// pictures' likeness: differing_pixels over the whole frame, the most in
// one of its 100 x 100 regions, and lit_pixels, those of the game's
// picture that are not black (so a like picture is not an empty one).
// QUORVEL_BENCH_PICTURE=prefix keeps both pictures as prefix_logo_game.ppm
// and prefix_logo_ref.ppm.
#include "intro_window.h"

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

namespace {

const int ROUNDS = 9, FRAMES_PER_ROUND = 20, WARM_FRAMES = 5;
// Frames until every bolt slot is taken (one bolt starts a frame).
const int FILL_FRAMES = LOGO_BOLT_CAPACITY + 2;
const int REGION = 100;
// Channel steps two drivers' roundings may differ by.
const int TOLERANCE = 1;

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct FrameCost {
  std::vector<double> wallMs, mainMs;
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
  cost.wallMs.push_back((seconds(CLOCK_MONOTONIC) - wall) * 1000.0 / FRAMES_PER_ROUND);
  cost.mainMs.push_back((seconds(CLOCK_THREAD_CPUTIME_ID) - main) * 1000.0 / FRAMES_PER_ROUND);
}

// The picture just presented, read from the back buffer, which Mesa's
// software drivers keep through the swap.
std::vector<unsigned char> shownPicture() {
  std::vector<unsigned char> rgb(static_cast<size_t>(INTRO_WIDTH) * INTRO_HEIGHT * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, INTRO_WIDTH, INTRO_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

struct Likeness {
  int differing = 0, worstRegion = 0, lit = 0;
};

// Pixel by pixel, counted over the frame and in each region of
// REGION x REGION pixels.
Likeness compare(const std::vector<unsigned char> &game, const std::vector<unsigned char> &ref) {
  const int across = (INTRO_WIDTH + REGION - 1) / REGION, down = (INTRO_HEIGHT + REGION - 1) / REGION;
  std::vector<int> regions(static_cast<size_t>(across) * down, 0);
  Likeness l;
  for (int y = 0; y < INTRO_HEIGHT; y++)
    for (int x = 0; x < INTRO_WIDTH; x++) {
      size_t i = (static_cast<size_t>(y) * INTRO_WIDTH + x) * 3;
      bool differs = false, lit = false;
      for (size_t c = 0; c < 3; c++) {
        differs = differs || std::abs(game[i + c] - ref[i + c]) > TOLERANCE;
        lit = lit || game[i + c] > TOLERANCE;
      }
      l.lit += lit;
      if (differs) {
        l.differing++;
        regions[static_cast<size_t>(y / REGION) * across + x / REGION]++;
      }
    }
  l.worstRegion = *std::max_element(regions.begin(), regions.end());
  return l;
}

void keepPicture(const char *side, const std::vector<unsigned char> &rgb) {
  const char *prefix = std::getenv("QUORVEL_BENCH_PICTURE");
  if (!prefix)
    return;
  std::string path = std::string(prefix) + "_logo_" + side + ".ppm";
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fprintf(f, "P6 %d %d 255\n", INTRO_WIDTH, INTRO_HEIGHT);
  for (int y = INTRO_HEIGHT - 1; y >= 0; y--)
    std::fwrite(&rgb[static_cast<size_t>(y) * INTRO_WIDTH * 3], 1, static_cast<size_t>(INTRO_WIDTH) * 3, f);
  std::fclose(f);
}

void LogoMiddleBesideReference(benchmark::State &state) {
  IntroWindow window(state, false);
  if (!window.ready)
    return;
  LogoIntro intro;
  intro.setRenderer(window.renderer.get());
  scriptIntro(intro);
  if (!intro.init()) {
    state.SkipWithError("the logo's effects cannot be made");
    return;
  }
  holdLogoAt(intro, 360.0f);
  for (int i = 0; i < FILL_FRAMES + WARM_FRAMES; i++)
    intro.frame();
  if (intro.bolts.count != LOGO_BOLT_CAPACITY) {
    state.SkipWithError("the bolts did not fill their slots: the frame would change");
    return;
  }
  auto gameFrame = [&] { intro.frame(); };
  std::vector<unsigned char> gamePicture = shownPicture();

  // Executed as it is compiled, so GL's state afterwards is what the
  // backend believes it set.
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE_AND_EXECUTE);
  intro.frame();
  glEndList();
  auto referenceFrame = [&] {
    glCallList(list);
    SDL_GL_SwapBuffers();
  };
  for (int i = 0; i < WARM_FRAMES; i++)
    referenceFrame();
  std::vector<unsigned char> referencePicture = shownPicture();

  FrameCost ours, reference;
  for (auto _ : state)
    for (int round = 0; round < ROUNDS; round++) {
      timeRound(gameFrame, ours);
      timeRound(referenceFrame, reference);
    }
  keepPicture("game", gamePicture);
  keepPicture("ref", referencePicture);
  double gameMs = median(ours.wallMs), refMs = median(reference.wallMs);
  double gameMain = median(ours.mainMs), refMain = median(reference.mainMs);
  state.counters["game_ms"] = gameMs;
  state.counters["ref_ms"] = refMs;
  state.counters["frame_ratio"] = refMs > 0 ? gameMs / refMs : 0.0;
  state.counters["game_main_ms"] = gameMain;
  state.counters["ref_main_ms"] = refMain;
  state.counters["main_ratio"] = refMain > 0 ? gameMain / refMain : 0.0;
  Likeness likeness = compare(gamePicture, referencePicture);
  state.counters["differing_pixels"] = likeness.differing;
  state.counters["worst_region_differing"] = likeness.worstRegion;
  state.counters["lit_pixels"] = likeness.lit;
  glDeleteLists(list, 1);
  intro.cleanup();
}
BENCHMARK(LogoMiddleBesideReference)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
