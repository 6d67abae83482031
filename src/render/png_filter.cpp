// Row filters and the alpha modes of the PNG reader.
#include <cstdlib>

#include "render/png_decode.h"

// Picks the neighbour nearest to a + b - c, ties going to a, then b, as the PNG format requires.
// With 10, 20 and 12 the estimate is 18 and the distances are 8, 2 and 6, so b wins.
uint8_t paethPredictor(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return uint8_t(a);
  if (pb <= pc)
    return uint8_t(b);
  return uint8_t(c);
}

void applyPngAlphaMode(uint8_t *p, int mode) {
  int r = p[0], g = p[1], b = p[2];
  int alpha = 255;
  switch (mode) {
  case PNG_ALPHA_BLACK_KEY:
    alpha = r + g + b < 10 ? 0 : 255;
    break;
  case PNG_ALPHA_LUMINANCE: {
    float l = 0.2f * float(r) / 255.0f + 0.7f * float(g) / 255.0f + 0.1f * float(b) / 255.0f;
    if (l > 0.7f)
      alpha = 255;
    else if (l >= 0.2f)
      alpha = int((l - 0.2f) * 510.0f);
    else
      alpha = 0;
    break;
  }
  case PNG_ALPHA_HALF: alpha = 128; break;
  case PNG_ALPHA_FAINT: alpha = 70; break;
  case PNG_ALPHA_STRONG: alpha = 150; break;
  case PNG_ALPHA_MAGENTA_KEY:
    // Black replaces the key colour so that texture filtering blends no magenta into the edges.
    if (std::abs(r - 255) < 3 && g <= 2 && std::abs(b - 255) < 3) {
      p[0] = p[1] = p[2] = 0;
      alpha = 0;
    }
    break;
  default:  // 0, 6, and unknown modes: opaque
    break;
  }
  p[3] = uint8_t(alpha);
}
