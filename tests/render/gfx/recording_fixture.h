// A renderer on the recording backend with its window open, and helpers to
// read the call log.
#ifndef QUORVEL_TESTS_RENDER_RECORDING_FIXTURE_H
#define QUORVEL_TESTS_RENDER_RECORDING_FIXTURE_H

#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"
#include "render/renderer_globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The two calls that draw what the 2D batch holds.
inline std::vector<std::string> batchFlushCalls(int triangles) {
  return {"SetVertexShader(0x144)", "DrawPrimitiveUP(TRIANGLELIST, " + std::to_string(triangles) + ", 28)"};
}

inline std::string joinCalls(const std::vector<std::string> &calls) {
  std::string s;
  for (const std::string &c : calls)
    s += "  " + c + "\n";
  return s;
}

class RecordingFixture : public RendererGlobalsTest {
protected:
  GfxRecording rec;
  RenderCore *renderer = nullptr;

  // Builds the renderer and opens the device; the log then starts empty.
  void open(int width = 800, int height = 600, int depthCode = 1, bool stencil = false) {
    renderer = new RenderCore(&rec);
    renderer->stencilEnabled = stencil ? 1 : 0;
    ASSERT_EQ(renderer->setVideoMode(width, height, depthCode), 1);
    rec.clearCalls();
  }

  void TearDown() override {
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    EXPECT_EQ(rec.liveObjects, 0) << "objects of the layer left unreleased";
  }
};

#endif
