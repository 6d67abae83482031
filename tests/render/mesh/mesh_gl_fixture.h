// A renderer on the OpenGL backend in a 128 x 128 window for the mesh and
// effect pictures: a camera looking straight down on the plane y = 0, the
// projection of world points to pixels, region probes and PNG screenshots
// (written to the build folder's screenshots/ to be looked at).
#ifndef QUORVEL_TESTS_RENDER_MESH_GL_FIXTURE_H
#define QUORVEL_TESTS_RENDER_MESH_GL_FIXTURE_H

#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/core/render_core.h"
#include "render/shots/project_pixel.h"
#include "render/shots/screenshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct Pixel {
  int r, g, b;
};

class MeshGlFixture : public ::testing::Test {
protected:
  static const int W = 128, H = 128;
  std::unique_ptr<GfxGlPlatform> platform = gfxCreateGlPlatform(false);
  RenderCore *renderer = nullptr;
  GfxDevice *device = nullptr;

  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    renderer = new RenderCore(platform.get());
    renderer->stencilEnabled = 1;
    ASSERT_EQ(renderer->setVideoMode(W, H, 2), 1);
    renderer->setupViewportMatrix();
    device = renderer->device;
    renderer->focalLength = H / 2;  // a right-angled field of view
  }

  void TearDown() override {
    if (renderer) {
      renderer->releaseAll();
      delete renderer;
    }
    platform->closeWindow();
  }

  // The eye at height h above the origin looking down, world x to the
  // right of the picture (toPixel says where a point lands).
  void lookDown(float h) {
    renderer->setPerspective();
    Matrix4 v;
    v.set(1, 0, 0, 0,   //
          0, 0, -1, 0,  //
          0, -1, 0, 0,  //
          0, 0, h, 1);
    renderer->setViewMatrix(v);
    eyeHeight = h;
  }

  // The pixel a world point is drawn at.
  void toPixel(Vector3 p, float *x, float *y) {
    std::pair<float, float> at = projectToPixel(device, p, W, H);
    *x = at.first;
    *y = at.second;
  }

  Pixel pixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, platform->windowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Pixel{p[0], p[1], p[2]};
  }

  // The mean red, green and blue of the pixels inside a world rectangle on
  // the plane y = 0 (from (x0, z0) to (x1, z1)).
  Pixel regionMean(float x0, float z0, float x1, float z1) {
    float ax, ay, bx, by;
    toPixel(Vector3(x0, 0, z0), &ax, &ay);
    toPixel(Vector3(x1, 0, z1), &bx, &by);
    int l = static_cast<int>(std::ceil(std::fmin(ax, bx))),
        r = static_cast<int>(std::floor(std::fmax(ax, bx)));
    int t = static_cast<int>(std::ceil(std::fmin(ay, by))),
        b = static_cast<int>(std::floor(std::fmax(ay, by)));
    long sum[3] = {0, 0, 0}, n = 0;
    for (int y = t; y <= b; y++)
      for (int x = l; x <= r; x++) {
        Pixel p = pixel(x, y);
        sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
        n++;
      }
    if (n == 0)
      return Pixel{-1, -1, -1};
    return Pixel{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
  }

  // The back buffer as screenshots/<name>.png in the build folder.
  void screenshot(const std::string &name) {
    std::vector<unsigned char> rgba(static_cast<size_t>(W * H * 4));
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> flipped(rgba.size());
    for (int y = 0; y < H; y++)
      std::copy(rgba.begin() + (H - 1 - y) * W * 4, rgba.begin() + (H - y) * W * 4,
                flipped.begin() + y * W * 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_RGBA;
    std::string path = buildScreenshotPath(name);
    png_image_write_to_file(&image, path.c_str(), 0, flipped.data(), W * 4, nullptr);
  }

  float eyeHeight = 10;
};

#endif
