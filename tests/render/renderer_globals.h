// The renderer's process-wide state: the renderer and device that opened
// first, the device's capabilities and the engine log's switch. A renderer
// sets them when it opens its device and clears them when it goes, so
// whatever makes renderers in a test holds one of these: when it goes,
// after every renderer of the test, it checks that the state is again that
// of a fresh process, for the next test's first renderer.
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
    EXPECT_EQ(globalRenderer, nullptr) << "a renderer that went left itself the process's renderer";
    EXPECT_EQ(globalDevice, nullptr) << "a renderer that went left its device the process's device";
    EXPECT_EQ(deviceCapsMultiTexture | deviceCapsDot3 | deviceCapsPixelShader14 | hardwareVertexProcessing, 0)
        << "a renderer that went left its device's capabilities";
    EXPECT_EQ(rendererLogEnabled, 0) << "the engine log was left on";
  }
};

// A fixture whose renderers must leave no state behind: the member goes
// after every member and the TearDown of the fixtures built on it.
class RendererGlobalsTest : public ::testing::Test {
private:
  RendererGlobals checked;
};

#endif
