// The dice-table frame as the game draws it (GameApp and GameRuntime on the
// OpenGL backend, the generated data set: sky passes, rim, table, dice,
// shadows, score grid and cursor) beside its display-list reference
// (beside_reference.h); the ratios say what our submission adds.
//
// The dice are caught in mid-throw and the scene is then held still, so
// both sides draw one frame again and again. Besides the timing counters,
// differing_pixels between the two pictures (0 when the reference is
// faithful). QUORVEL_BENCH_PICTURE=prefix keeps both pictures as
// prefix_game_WxH.ppm and prefix_ref_WxH.ppm. Needs an X server; runs in
// QUORVEL_PLAY_DIR (default: the source tree), which must hold ./data.
#include "beside_reference.h"
#include "game/play/game_runtime.h"
#include "play_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace beside_reference;

const int ROUNDS = 9, FRAMES_PER_ROUND = 30, THROW_FRAMES = 40, WARM_FRAMES = 5;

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
  auto gameFrame = [&] { game.renderFrame(); };
  std::vector<unsigned char> gamePicture = shownPicture(width, height);

  // The reference's list goes before the window does.
  {
    ReferenceFrame referenceFrame([&] { game.renderFrame(); });
    for (int i = 0; i < WARM_FRAMES; i++)
      referenceFrame();
    std::vector<unsigned char> referencePicture = shownPicture(width, height);

    timeBesideReference(state, ROUNDS, FRAMES_PER_ROUND, gameFrame, [&] { referenceFrame(); });
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    keepPicture("game_" + size, width, height, gamePicture);
    keepPicture("ref_" + size, width, height, referencePicture);
    state.counters["differing_pixels"] = differingPixels(gamePicture, referencePicture);
  }
  game.shutdown();
}
BENCHMARK(DiceTableBesideReference)
    ->Args({800, 600})
    ->Args({1024, 768})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
