// What the intro's benchmarks share: a window and renderer at 800 x 600 set
// up as the game sets up its renderer before the intro, working in a
// scratch folder holding the intro's images, and a clock that moves only
// when a benchmark moves it.
#ifndef QUORVEL_BENCH_INTRO_WINDOW_H
#define QUORVEL_BENCH_INTRO_WINDOW_H

#include "intro/logo_intro.h"
#include "render/core/render_core.h"
#include "render/gfx/gl/gfx_gl_platform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

constexpr int INTRO_WIDTH = 800, INTRO_HEIGHT = 600;

// The scripted clock's time in milliseconds.
extern int64_t introClockMs;

// The folder holding data/ with the intro's images, written once and
// removed at exit; empty when they could not be written.
const std::string &introImageFolder();

// A window and renderer as the game has them before the intro, in the
// folder of the intro's images; vertical sync off unless asked for. Not
// ready (and the benchmark skipped with the reason) without an X display,
// the images or the mode.
struct IntroWindow {
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  std::unique_ptr<RenderCore> renderer;
  std::string cwd;
  bool ready = false;

  IntroWindow(benchmark::State &state, bool gameSync);
  ~IntroWindow();
  IntroWindow(const IntroWindow &) = delete;
  IntroWindow &operator=(const IntroWindow &) = delete;
};

// Puts the intro on the scripted clock at 0 and gives it no events.
void scriptIntro(LogoIntro &intro);

// The logo on the window's renderer and the scripted clock, its effects
// made; false, with the benchmark skipped, when they cannot be.
bool startScriptedLogo(benchmark::State &state, IntroWindow &window, LogoIntro &intro);

// Holds the logo at the animation values of one angle of its turn (720 the
// start, 0 the end).
void holdLogoAt(LogoIntro &intro, float angle);

#endif
