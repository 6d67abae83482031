/*
 * Shears an image row by row, splitting each row's shift into whole columns and a fraction that
 * blends two neighbouring source pixels.
 */
#include "render/text/text_slant.h"

#include <cmath>

AtlasImage slantImage(const AtlasImage &upright, float slope) {
  const int w = upright.width, h = upright.height;
  // The size test keeps the row reads below inside alpha.
  if (slope <= 0 || w <= 0 || h <= 0 || upright.alpha.size() < size_t(w) * size_t(h))
    return upright;
  AtlasImage out;
  out.width = w + static_cast<int>(std::ceil(slope * float(h)));
  out.height = h;
  out.alpha.assign(size_t(out.width) * size_t(h), 0);
  for (int y = 0; y < h; y++) {
    const uint8_t *src = &upright.alpha[size_t(y) * size_t(w)];
    uint8_t *dst = &out.alpha[size_t(y) * size_t(out.width)];
    // With h = 10 and slope 0.207, row 0 shifts 0.207 * 9.5 = 1.97: whole is 1, right 0.97.
    float shift = slope * (float(h) - 0.5f - float(y));
    // Destination column x shows the source at x - shift, between source
    // columns i and i + 1.
    int whole = static_cast<int>(std::floor(shift));
    float right = shift - float(whole), left = 1.0f - right;
    // Columns outside the source count as empty, so i - 1 may be -1.
    auto at = [&](int i) { return i >= 0 && i < w ? float(src[i]) : 0.0f; };
    for (int x = 0; x < out.width; x++) {
      int i = x - whole;
      float v = left * at(i) + right * at(i - 1);
      dst[x] = static_cast<uint8_t>(std::lround(std::fmin(v, 255.0f)));
    }
  }
  return out;
}
