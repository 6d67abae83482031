// Row filters and the alpha modes of the PNG reader.
#include <cstdlib>

#include "render/image/png_decode.h"

namespace {

inline int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

}  // namespace

uint8_t paethPredictor(int a, int b, int c) { return uint8_t(paeth(a, b, c)); }

// The first row has no row above: its "above" bytes are all 0, so Up
// changes nothing, Average halves the left byte and Paeth picks the left
// byte. Within a row, the first bpp bytes have no left neighbour (0).
void unfilterPngRow(int filter, uint8_t *raw, const uint8_t *above, size_t rowBytes, size_t bpp) {
  size_t first = bpp < rowBytes ? bpp : rowBytes;
  switch (filter) {
  case 0: return;
  case 1:
    for (size_t i = bpp; i < rowBytes; i++)
      raw[i] = uint8_t(raw[i] + raw[i - bpp]);
    return;
  case 2:
    if (above)
      for (size_t i = 0; i < rowBytes; i++)
        raw[i] = uint8_t(raw[i] + above[i]);
    return;
  case 3:
    if (!above) {
      for (size_t i = bpp; i < rowBytes; i++)
        raw[i] = uint8_t(raw[i] + (raw[i - bpp] >> 1));
      return;
    }
    for (size_t i = 0; i < first; i++)
      raw[i] = uint8_t(raw[i] + (above[i] >> 1));
    for (size_t i = bpp; i < rowBytes; i++)
      raw[i] = uint8_t(raw[i] + ((raw[i - bpp] + above[i]) >> 1));
    return;
  default:  // 4, and the values above 4, are Paeth
    if (!above) {
      for (size_t i = bpp; i < rowBytes; i++)
        raw[i] = uint8_t(raw[i] + raw[i - bpp]);
      return;
    }
    for (size_t i = 0; i < first; i++)
      raw[i] = uint8_t(raw[i] + above[i]);
    for (size_t i = bpp; i < rowBytes; i++)
      raw[i] = uint8_t(raw[i] + paeth(raw[i - bpp], above[i], above[i - bpp]));
    return;
  }
}

void convertRgbRow(const uint8_t *raw, uint8_t *out, size_t width, int mode) {
  bool opaque = mode < PNG_ALPHA_BLACK_KEY || mode == PNG_ALPHA_FULL || mode > PNG_ALPHA_MAGENTA_KEY;
  // Each pixel is read whole before it is written: the output may run in
  // the same buffer just behind the input.
  for (size_t x = 0; x < width; x++, out += 4, raw += 3) {
    uint8_t r = raw[0], g = raw[1], b = raw[2];
    out[0] = r;
    out[1] = g;
    out[2] = b;
    if (opaque)
      out[3] = 255;
    else
      applyPngAlphaMode(out, mode);
  }
}

void applyPngAlphaMode(uint8_t *p, int mode) {
  int r = p[0], g = p[1], b = p[2];
  int alpha = 255;
  switch (mode) {
  case PNG_ALPHA_BLACK_KEY: alpha = r + g + b < 10 ? 0 : 255; break;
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
