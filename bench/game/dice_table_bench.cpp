// The dice-table frame as the game draws it (GameApp and GameRuntime on the
// OpenGL backend, the generated data set: sky passes, table, shadows, dice,
// rim and the overlay) beside a reference of its own (table_reference.h):
// the same picture drawn by a minimal GL program with a window and a
// context of its own, from the data files and the scene's numbers
// (table_scene.h), its vertices in one buffer object with the array
// pointers given once and nothing sent per frame that does not change
// within it. The ratios say what the game's way of driving GL costs beyond
// what the picture needs.
//
// The dice are caught in mid-throw and the scene is then held still, so
// both sides draw one frame again and again, in alternating rounds. Each
// side is timed with its own window showing: the reference's window is
// taken away for the game's rounds (the X server copies only what shows of
// a window at a swap, and the player sees the game's).
// Besides the timing counters (beside_reference.h): the reference's
// depth_bits and stencil_bits, its draws, and worst_region_pct, the share
// of pixels differing by more than PIXEL_TOLERANCE in the region of a
// 4 x 4 grid where the two pictures differ most (they must not differ
// anywhere but at a few edges and in the texts' antialiasing, which the
// reference renders with the font library itself). QUORVEL_BENCH_PICTURE=prefix keeps both pictures as
// prefix_game_WxH.ppm and prefix_ref_WxH.ppm. Needs an X server; runs in
// QUORVEL_PLAY_DIR (default: the source tree), which must hold ./data.
#include "beside_reference.h"
#include "game/play/game_runtime.h"
#include "play_folder.h"
#include "table_reference.h"
#include "table_scene_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace beside_reference;

const int ROUNDS = 25, FRAMES_PER_ROUND = 60, THROW_FRAMES = 40, WARM_FRAMES = 5;
const int GRID = 4, PIXEL_TOLERANCE = 8;

// The worst region's share of pixels (in percent) whose colour differs by
// more than PIXEL_TOLERANCE in some channel.
double worstRegionPercent(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int width,
                          int height) {
  double worst = 0.0;
  for (int ry = 0; ry < GRID; ry++)
    for (int rx = 0; rx < GRID; rx++) {
      int x0 = rx * width / GRID, x1 = (rx + 1) * width / GRID;
      int y0 = ry * height / GRID, y1 = (ry + 1) * height / GRID;
      int differing = 0;
      for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
          size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
          for (size_t c = 0; c < 3; c++)
            if (std::abs(a[i + c] - b[i + c]) > PIXEL_TOLERANCE) {
              differing++;
              break;
            }
        }
      worst = std::max(worst, 100.0 * differing / ((x1 - x0) * (y1 - y0)));
    }
  return worst;
}

void DiceTableBesideReference(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display");
    return;
  }
  if (!enterPlayFolder()) {
    state.SkipWithError("QUORVEL_PLAY_DIR cannot be entered");
    return;
  }
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  ScratchConfig config(width, height);
  GameOnTable table(config.path);
  GameApp &game = table.game;
  for (int i = 0; i < THROW_FRAMES; i++) {
    game.updateFrame();
    game.renderFrame();
  }
  // From here on the scene stands still: every frame is the same.
  for (int i = 0; i < WARM_FRAMES; i++)
    game.renderFrame();
  std::vector<unsigned char> gamePicture = shownPicture(width, height);
  TableScene scene;
  std::string problem;
  if (!readTableScene(game, table.runtime, &scene, &problem)) {
    state.SkipWithError(problem.c_str());
    return;
  }

  // The reference's context goes before the window does.
  {
    TableReference reference(scene);
    if (!reference.problem().empty()) {
      state.SkipWithError(reference.problem().c_str());
      return;
    }
    reference.makeCurrent();
    for (int i = 0; i < WARM_FRAMES; i++)
      reference.drawFrame();
    std::vector<unsigned char> referencePicture = shownPicture(width, height);

    timeBesideReference(
        state, ROUNDS, FRAMES_PER_ROUND, [&] { game.renderFrame(); }, [&] { reference.drawFrame(); },
        [&] {
          reference.hide();
          reference.makeGameCurrent();
        },
        [&] {
          reference.show();
          reference.makeCurrent();
        });
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    keepPicture("game_" + size, width, height, gamePicture);
    keepPicture("ref_" + size, width, height, referencePicture);
    state.counters["draws"] = reference.draws;
    state.counters["depth_bits"] = reference.depthBits;
    state.counters["stencil_bits"] = reference.stencilBits;
    state.counters["worst_region_pct"] = worstRegionPercent(gamePicture, referencePicture, width, height);
  }
  game.shutdown();
}
BENCHMARK(DiceTableBesideReference)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
