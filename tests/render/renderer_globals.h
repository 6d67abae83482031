// The renderer's process-wide state: the renderer and device that opened
// first, the device's capabilities and the engine log's switch. A renderer
// sets them when it opens its device and leaves them behind when it goes,
// so whatever makes renderers in a test holds one of these: when it goes,
// the state is again that of a fresh process, and the next test's first
// renderer becomes the current one.
#ifndef QUORVEL_TESTS_RENDER_RENDERER_GLOBALS_H
#define QUORVEL_TESTS_RENDER_RENDERER_GLOBALS_H

#include <gtest/gtest.h>

#include "render/render_log.h"
#include "render/core/render_core.h"

class RendererGlobals {
public:
  RendererGlobals() = default;
  RendererGlobals(const RendererGlobals &) = delete;
  RendererGlobals &operator=(const RendererGlobals &) = delete;
  ~RendererGlobals() {
    globalRenderer = nullptr;
    globalDevice = nullptr;
    deviceCapsMultiTexture = 0;
    deviceCapsDot3 = 0;
    deviceCapsPixelShader14 = 0;
    hardwareVertexProcessing = 0;
    rendererLogEnabled = 0;
  }
};

// A fixture whose renderers leave no state behind: the member goes after
// every member and the TearDown of the fixtures built on it.
class RendererGlobalsTest : public ::testing::Test {
private:
  RendererGlobals restored;
};

#endif
