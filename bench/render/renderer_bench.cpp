// RenderCore::setState and a 2D batch of 512 triangles per frame, through the
// OpenGL backend (needs an X display) and through the recording backend
// with and without its log. The recording backend without its log is the
// engine's own overhead.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A mix of the codes a frame of the game sends.
const int stateMix[][2] = {{STATE_ZBUFFER, 1}, {STATE_CULL, 4},         {STATE_BLEND, 1},
                           {STATE_TEXTURE, 1}, {STATE_LIGHTING, 1},     {STATE_BLEND, 0},
                           {STATE_ZBUFFER, 0}, {STATE_LIGHTING, 0},     {STATE_TEXTURE, 0},
                           {STATE_CULL, 5},    {STATE_ALPHA_TEST, 264}, {STATE_DITHER, 0}};
const int stateMixCount = sizeof stateMix / sizeof stateMix[0];

struct Backend {
  std::unique_ptr<GfxPlatform> platform;
  std::unique_ptr<RenderCore> renderer;
  bool gl = false;
};

// kind 0: OpenGL, 1: recording with its log, 2: recording without it.
bool openBackend(benchmark::State &state, int kind, Backend *b) {
  if (kind == 0) {
    if (!std::getenv("DISPLAY")) {
      state.SkipWithError("no X display");
      return false;
    }
    b->platform = gfxCreateGlPlatform(false);
    b->gl = true;
  } else {
    GfxRecording *rec = new GfxRecording;
    rec->logging = kind == 1;
    b->platform.reset(rec);
  }
  b->renderer.reset(new RenderCore(b->platform.get()));
  if (b->renderer->setVideoMode(640, 480, 2) != 1) {
    state.SkipWithError("no video mode");
    return false;
  }
  b->renderer->setupViewportMatrix();
  return true;
}

void closeBackend(Backend *b) {
  b->renderer->releaseAll();
  b->renderer.reset();
  b->platform->closeWindow();
  b->platform.reset();
  globalRenderer = nullptr;
}

void keepLogShort(Backend *b) {
  if (!b->gl) {
    GfxRecording *rec = static_cast<GfxRecording *>(b->platform.get());
    if (rec->calls.size() > 100000)
      rec->clearCalls();
  }
}

void BM_SetState(benchmark::State &state) {
  Backend b;
  if (!openBackend(state, static_cast<int>(state.range(0)), &b))
    return;
  int i = 0;
  for (auto _ : state) {
    const int *s = stateMix[i];
    b.renderer->setState(s[0], s[1]);
    i = i + 1 == stateMixCount ? 0 : i + 1;
    if (i == 0)
      keepLogShort(&b);
  }
  if (b.gl)
    glFinish();
  closeBackend(&b);
}
BENCHMARK(BM_SetState)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"backend"});

// One frame: 256 quads (512 triangles) queued and drawn by endFrame.
void BM_Batch2D512(benchmark::State &state) {
  Backend b;
  if (!openBackend(state, static_cast<int>(state.range(0)), &b))
    return;
  RenderCore &r = *b.renderer;
  r.setState(STATE_BATCH_2D, 1);
  for (auto _ : state) {
    r.beginFrame();
    r.setState(STATE_TEXTURE, 0);
    for (int q = 0; q < 256; q++) {
      float x = static_cast<float>((q % 16) * 40), y = static_cast<float>((q / 16) * 30);
      r.drawQuad2D(ScreenRect(x, y, 38, 28), UvRect(0, 0, 1, 1), Colour(1, 0.5f, 0.25f, 1));
    }
    r.endFrame();
    if (b.gl)
      glFinish();
    keepLogShort(&b);
  }
  state.SetItemsProcessed(state.iterations() * 512);
  r.setState(STATE_BATCH_2D, 0);
  closeBackend(&b);
}
BENCHMARK(BM_Batch2D512)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"backend"});

}  // namespace
