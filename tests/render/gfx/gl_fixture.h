// A renderer on the OpenGL backend in a small window, and pixel probes in
// the engine's coordinates (origin at the top left).
#ifndef QUORVEL_TESTS_RENDER_GL_FIXTURE_H
#define QUORVEL_TESTS_RENDER_GL_FIXTURE_H

#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/core/render_core.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

struct Rgba {
  int r, g, b, a;
};

inline ::std::ostream &operator<<(::std::ostream &os, const Rgba &c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

inline bool near(const Rgba &c, int r, int g, int b, int tolerance = 3) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class GlFixture : public ::testing::Test {
protected:
  static const int W = 64, H = 64;

  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = nullptr;
  GfxDevice *device = nullptr;

  // Opens the window; 32-bit colour so that probes read exact bytes.
  void open(bool stencil = false) {
    renderer = new RenderCore(platform.get());
    renderer->stencilEnabled = stencil ? 1 : 0;
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    renderer->setupViewportMatrix();
    device = renderer->device;
    ASSERT_NE(device, nullptr);
  }

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    open();
  }

  void TearDown() override {
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    platform->closeWindow();
  }

  Rgba pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, platform->windowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
  }

  // A flat 2D rectangle in an opaque colour, untextured.
  void rect(float x, float y, float w, float h, float r, float g, float b) {
    renderer->setState(STATE_TEXTURE, 0);
    renderer->drawQuad2D(ScreenRect(x, y, w, h), UvRect(0, 0, 1, 1), Colour(r, g, b));
  }
};

#endif
