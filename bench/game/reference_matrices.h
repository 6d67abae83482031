// The matrices of the reference, in the engine's row-vector layout, and
// the engine's rules for handing a projection to GL: pixel centres on
// whole window coordinates (half a pixel on, vertically a 256th short), y
// up, and clip depth 0..w widened to GL's -w..w.
#pragma once

#include "table_scene.h"

#include <cmath>

inline Matrix16 multiply(const Matrix16 &a, const Matrix16 &b) {
  Matrix16 c{};
  for (int r = 0; r < 4; r++)
    for (int col = 0; col < 4; col++)
      for (int k = 0; k < 4; k++)
        c[static_cast<size_t>(r * 4 + col)] +=
            a[static_cast<size_t>(r * 4 + k)] * b[static_cast<size_t>(k * 4 + col)];
  return c;
}

inline Matrix16 identityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// A left-handed perspective of a focal length in pixels on a w x h window.
inline Matrix16 perspective(const TableCamera &c, int w, int h) {
  float fovy = 2.0f * std::atan(static_cast<float>(h) / (2.0f * c.focalLength));
  float yScale = 1.0f / std::tan(fovy * 0.5f),
        xScale = yScale / (static_cast<float>(w) / static_cast<float>(h));
  float q = c.farPlane / (c.farPlane - c.nearPlane);
  Matrix16 m{};
  m[0] = xScale, m[5] = yScale, m[10] = q, m[11] = 1.0f, m[14] = -q * c.nearPlane;
  return m;
}

inline Matrix16 forGl(const Matrix16 &p, int w, int h) {
  const float shiftX = 0.5f, shiftY = 0.5f - 1.0f / 256.0f;
  Matrix16 m = p;
  for (size_t row = 0; row < 4; row++) {
    float clipW = p[row * 4 + 3];
    m[row * 4 + 0] += clipW * 2.0f * shiftX / static_cast<float>(w);
    m[row * 4 + 1] -= clipW * 2.0f * shiftY / static_cast<float>(h);
    m[row * 4 + 2] = 2.0f * p[row * 4 + 2] - clipW;
  }
  return m;
}

// Window pixels, y down, straight to clip space.
inline Matrix16 screenPixels(int w, int h) {
  const float shiftX = 0.5f, shiftY = 0.5f - 1.0f / 256.0f;
  Matrix16 m{};
  m[0] = 2.0f / static_cast<float>(w), m[5] = -2.0f / static_cast<float>(h), m[10] = 2.0f;
  m[12] = shiftX * 2.0f / static_cast<float>(w) - 1.0f;
  m[13] = 1.0f - shiftY * 2.0f / static_cast<float>(h);
  m[14] = -1.0f, m[15] = 1.0f;
  return m;
}

// A view as the engine gives it to its device: mirrored in y.
inline Matrix16 mirroredView(const Matrix16 &view) {
  Matrix16 m = view;
  for (size_t row = 0; row < 4; row++)
    m[row * 4 + 1] = -m[row * 4 + 1];
  return m;
}
