// The start-up intro at 800 x 600 on the OpenGL backend, set up as the game
// sets up its renderer, with the intro's images in a scratch folder:
//   BM_LogoFrameAt/<angle>  one frame of the logo held at a point of its
//                           turn (720 start, 360 middle, 0 end), the clock
//                           standing still;
//   BM_LogoSequence         the whole logo on a scripted clock of 20 ms a
//                           frame (417 frames), drawn as fast as it goes;
//   BM_TitlePicture         the title picture's 301 frames on a scripted
//                           clock of 1/60 s a frame, drawn as fast as it
//                           goes;
//   BM_WholeIntroRealTime   the logo on the real clock, then the title
//                           picture: what the player waits through.
// (LogoMiddleBesideReference, in logo_reference_bench.cpp, sets the
// logo's middle frame beside a plain-GL replay of it.)
// Frames per second are counters (fps); durations are in seconds.
#include "intro/logo_intro.h"
#include "intro/title_picture.h"
#include "intro_window.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

int noEvents(SDL_Event *) { return 0; }

// The logo held at one angle: the animation values of that point, frames
// of no time so nothing moves but the drawing is the full frame's.
void BM_LogoFrameAt(benchmark::State &state) {
  IntroWindow window(state, false);
  if (!window.ready)
    return;
  LogoIntro intro;
  if (!startScriptedLogo(state, window, intro))
    return;
  holdLogoAt(intro, static_cast<float>(state.range(0)));
  for (auto _ : state)
    intro.frame();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  intro.cleanup();
}
BENCHMARK(BM_LogoFrameAt)
    ->Arg(720)
    ->Arg(360)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// The whole logo as its 417 frames of 20 ms; init and clean-up are not
// timed. seconds_at_20ms is the sequence's own length at that frame time.
void BM_LogoSequence(benchmark::State &state) {
  IntroWindow window(state, false);
  if (!window.ready)
    return;
  int64_t frames = 0, perRun = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LogoIntro intro;
    if (!startScriptedLogo(state, window, intro))
      return;
    state.ResumeTiming();
    perRun = 0;
    do {
      introClockMs += 20;
      perRun++;
    } while (intro.frame() == 0);
    frames += perRun;
    state.PauseTiming();
    intro.cleanup();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(perRun);
  state.counters["seconds_at_20ms"] = static_cast<double>(perRun) * 0.020;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogoSequence)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

// The title picture as the game plays it: clear, frame, present; the
// resampling and tile upload (in start and the first frame) included.
void BM_TitlePicture(benchmark::State &state) {
  IntroWindow window(state, false);
  if (!window.ready)
    return;
  int64_t frames = 0, perRun = 0;
  for (auto _ : state) {
    TitlePicture picture;
    TitlePictureState title;
    picture.setRenderer(window.renderer.get());
    picture.setTextureBase(900);
    // The clock in 1/60 s ticks: one a frame.
    picture.timer.counter = [] { return introClockMs; };
    picture.timer.frequency = 60;
    picture.start(&title, 0, 0.01f, "data/pentals.png", 0);
    perRun = 0;
    int done = 0;
    while (!done) {
      introClockMs += 1;
      window.renderer->clear();
      done = picture.frame(&title);
      window.renderer->present();
      perRun++;
    }
    picture.freePixels(&title);
    frames += perRun;
  }
  state.counters["frames"] = static_cast<double>(perRun);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TitlePicture)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

// What the player waits through with the game's vertical-sync setting: the
// logo on the monotonic clock (its first frame clamped, as at start-up),
// then the title picture. Reported once, in seconds of each part.
void BM_WholeIntroRealTime(benchmark::State &state) {
  IntroWindow window(state, true);
  if (!window.ready)
    return;
  using Clock = std::chrono::steady_clock;
  double logoSeconds = 0, titleSeconds = 0;
  int64_t logoFrames = 0, titleFrames = 0;
  for (auto _ : state) {
    LogoIntro intro;
    intro.setRenderer(window.renderer.get());
    intro.pollEvent = noEvents;
    intro.timer.start();
    Clock::time_point t0 = Clock::now();
    if (intro.init())
      for (logoFrames = 1; intro.frame() == 0; logoFrames++) {
      }
    intro.cleanup();
    Clock::time_point t1 = Clock::now();
    TitlePicture picture;
    TitlePictureState title;
    picture.setRenderer(window.renderer.get());
    picture.setTextureBase(900);
    picture.start(&title, 0, 0.01f, "data/pentals.png", 0);
    int done = 0;
    for (titleFrames = 0; !done; titleFrames++) {
      window.renderer->clear();
      done = picture.frame(&title);
      window.renderer->present();
    }
    picture.freePixels(&title);
    Clock::time_point t2 = Clock::now();
    logoSeconds = std::chrono::duration<double>(t1 - t0).count();
    titleSeconds = std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["logo_s"] = logoSeconds;
  state.counters["logo_frames"] = static_cast<double>(logoFrames);
  state.counters["title_s"] = titleSeconds;
  state.counters["title_frames"] = static_cast<double>(titleFrames);
  state.counters["total_s"] = logoSeconds + titleSeconds;
}
BENCHMARK(BM_WholeIntroRealTime)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
