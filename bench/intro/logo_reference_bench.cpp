// The logo's frame in the middle of its turn as the game draws it (the
// intro's own frame on the OpenGL backend at 800 x 600) beside its
// display-list reference (beside_reference.h); the ratios say what our
// submission adds.
//
// The clock stands still, so once every bolt slot is taken each frame is
// the same; both sides then draw it again and again. Besides the timing
// counters, the pictures' likeness: differing_pixels over the whole frame, the most in
// one of its 100 x 100 regions, and lit_pixels, those of the game's
// picture that are not black (so a like picture is not an empty one).
// QUORVEL_BENCH_PICTURE=prefix keeps both pictures as prefix_logo_game.ppm
// and prefix_logo_ref.ppm.
#include "beside_reference.h"
#include "intro_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace beside_reference;

const int ROUNDS = 9, FRAMES_PER_ROUND = 20, WARM_FRAMES = 5;
// Frames until every bolt slot is taken (one bolt starts a frame).
const int FILL_FRAMES = LOGO_BOLT_CAPACITY + 2;
const int REGION = 100;
// Channel steps two drivers' roundings may differ by.
const int TOLERANCE = 1;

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

void LogoMiddleBesideReference(benchmark::State &state) {
  IntroWindow window(state, false);
  if (!window.ready)
    return;
  LogoIntro intro;
  if (!startScriptedLogo(state, window, intro))
    return;
  holdLogoAt(intro, 360.0f);
  for (int i = 0; i < FILL_FRAMES + WARM_FRAMES; i++)
    intro.frame();
  if (intro.bolts.count != LOGO_BOLT_CAPACITY) {
    state.SkipWithError("the bolts did not fill their slots: the frame would change");
    return;
  }
  auto gameFrame = [&] { intro.frame(); };
  std::vector<unsigned char> gamePicture = shownPicture(INTRO_WIDTH, INTRO_HEIGHT);

  // The reference's list goes before the intro's resources do.
  {
    ReferenceFrame referenceFrame([&] { intro.frame(); });
    for (int i = 0; i < WARM_FRAMES; i++)
      referenceFrame();
    std::vector<unsigned char> referencePicture = shownPicture(INTRO_WIDTH, INTRO_HEIGHT);

    timeBesideReference(state, ROUNDS, FRAMES_PER_ROUND, gameFrame, [&] { referenceFrame(); });
    keepPicture("logo_game", INTRO_WIDTH, INTRO_HEIGHT, gamePicture);
    keepPicture("logo_ref", INTRO_WIDTH, INTRO_HEIGHT, referencePicture);
    Likeness likeness = compare(gamePicture, referencePicture);
    state.counters["differing_pixels"] = likeness.differing;
    state.counters["worst_region_differing"] = likeness.worstRegion;
    state.counters["lit_pixels"] = likeness.lit;
  }
  intro.cleanup();
}
BENCHMARK(LogoMiddleBesideReference)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
