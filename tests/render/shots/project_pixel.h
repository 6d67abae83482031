// Where a world point lands on the screen, for tests that check the pixels
// a draw should have lit.
#ifndef QUORVEL_TESTS_RENDER_PROJECT_PIXEL_H
#define QUORVEL_TESTS_RENDER_PROJECT_PIXEL_H

#include <utility>

#include "math/vector.h"
#include "render/gfx/gfx_layer.h"

// The pixel (x right, y down) a world point is drawn at with the device's
// current view and projection on a width x height screen.
inline std::pair<float, float> projectToPixel(GfxDevice *device, Vector3 p, int width, int height) {
  GfxMatrix view, proj;
  device->getTransform(GFX_TS_VIEW, &view);
  device->getTransform(GFX_TS_PROJECTION, &proj);
  float v[4], c[4];
  const float in[4] = {p.x, p.y, p.z, 1};
  for (int j = 0; j < 4; j++) {
    v[j] = 0;
    for (int k = 0; k < 4; k++)
      v[j] += in[k] * view.m[k * 4 + j];
  }
  for (int j = 0; j < 4; j++) {
    c[j] = 0;
    for (int k = 0; k < 4; k++)
      c[j] += v[k] * proj.m[k * 4 + j];
  }
  return {(c[0] / c[3] + 1) * width / 2, (1 - c[1] / c[3]) * height / 2};
}

#endif
