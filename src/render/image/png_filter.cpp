// Row filters and the alpha modes of the PNG reader.
#include <cstdlib>
#include <cstring>

#include "render/image/png_decode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

inline uint32_t load32(const uint8_t *p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// The byte-at-a-time filters from byte `from` on, every byte having a left
// neighbour (from >= bpp) and a row above.
void subBytes(uint8_t *raw, size_t from, size_t rowBytes, size_t bpp) {
  for (size_t i = from; i < rowBytes; i++)
    raw[i] = uint8_t(raw[i] + raw[i - bpp]);
}

void averageBytes(uint8_t *raw, const uint8_t *above, size_t from, size_t rowBytes, size_t bpp) {
  for (size_t i = from; i < rowBytes; i++)
    raw[i] = uint8_t(raw[i] + ((raw[i - bpp] + above[i]) >> 1));
}

void paethBytes(uint8_t *raw, const uint8_t *above, size_t from, size_t rowBytes, size_t bpp) {
  for (size_t i = from; i < rowBytes; i++)
    raw[i] = uint8_t(raw[i] + paeth(raw[i - bpp], above[i], above[i - bpp]));
}

#if defined(__SSE2__)
// Sub, Average and Paeth depend on the pixel to the left, so they run a
// pixel at a time, the pixel's 3 or 4 bytes in the lanes of one register.
// A pixel of 3 bytes is read as 4 (the 4th, the next pixel's, only rides
// along: lanes never mix) and written as 3; the loops stop where reading 4
// bytes would pass the row, and the bytes left are done one by one.
// The pixel size is a constant of each loop, so that a store is one or
// two moves.
template <size_t BYTES> struct PixelIo {
  static const size_t bpp = BYTES;
  __m128i load(const uint8_t *p) const { return _mm_cvtsi32_si128(int(load32(p))); }
  void store(uint8_t *p, __m128i v) const {
    uint32_t word = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &word, BYTES);
  }
  // The first byte the pixel loops leave to the byte loops.
  size_t end(size_t rowBytes) const { return rowBytes >= 4 ? (rowBytes - 4) / bpp * bpp + bpp : 0; }
};

template <class PixelIo> size_t subPixels(uint8_t *raw, size_t rowBytes, PixelIo io) {
  size_t stop = io.end(rowBytes), i = io.bpp;
  __m128i left = io.load(raw);
  for (; i < stop; i += io.bpp) {
    left = _mm_add_epi8(left, io.load(raw + i));
    io.store(raw + i, left);
  }
  return i;
}

// floor((a + b) / 2) is the rounded-up average less the low bit of a ^ b.
template <class PixelIo>
size_t averagePixels(uint8_t *raw, const uint8_t *above, size_t rowBytes, PixelIo io) {
  size_t stop = io.end(rowBytes), i = io.bpp;
  const __m128i one = _mm_set1_epi8(1);
  __m128i left = io.load(raw);
  for (; i < stop; i += io.bpp) {
    __m128i up = io.load(above + i);
    __m128i mean = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
    left = _mm_add_epi8(io.load(raw + i), mean);
    io.store(raw + i, left);
  }
  return i;
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Paeth on 16-bit lanes: with p = a + b - c, |p - a| = |b - c|,
// |p - b| = |a - c| and |p - c| = |(b - c) + (a - c)|. a is taken unless
// another distance is smaller, then b unless c's is smaller: a tie keeps
// the earlier one.
template <class PixelIo> size_t paethPixels(uint8_t *raw, const uint8_t *above, size_t rowBytes, PixelIo io) {
  size_t stop = io.end(rowBytes), i = io.bpp;
  const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
  __m128i a = _mm_unpacklo_epi8(io.load(raw), zero);
  __m128i c = _mm_unpacklo_epi8(io.load(above), zero);
  for (; i < stop; i += io.bpp) {
    __m128i b = _mm_unpacklo_epi8(io.load(above + i), zero);
    __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    __m128i pa = abs16(bc), pb = abs16(ac), pc = abs16(_mm_add_epi16(bc, ac));
    __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    __m128i notB = _mm_cmpgt_epi16(pb, pc);
    __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    __m128i predicted = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
    a = _mm_and_si128(_mm_add_epi16(_mm_unpacklo_epi8(io.load(raw + i), zero), predicted), low);
    io.store(raw + i, _mm_packus_epi16(a, a));
    c = b;
  }
  return i;
}
#endif

// Up has no dependence along the row: the compiler vectorises it.
void upBytes(uint8_t *__restrict raw, const uint8_t *__restrict above, size_t rowBytes) {
  for (size_t i = 0; i < rowBytes; i++)
    raw[i] = uint8_t(raw[i] + above[i]);
}

}  // namespace

// The first row has no row above: its "above" bytes are all 0, so Up
// changes nothing, Average halves the left byte and Paeth picks the left
// byte. Within a row, the first bpp bytes have no left neighbour (0).
void unfilterPngRow(int filter, uint8_t *raw, const uint8_t *above, size_t rowBytes, size_t bpp) {
  size_t first = bpp < rowBytes ? bpp : rowBytes;
  size_t from = bpp;
#if defined(__SSE2__)
  // A row of at least 4 bytes holds every 4-byte read of the pixel loops.
  bool pixels = (bpp == 3 || bpp == 4) && rowBytes >= 4;
#endif
  switch (filter) {
  case 0: return;
  case 1:
#if defined(__SSE2__)
    if (pixels)
      from = bpp == 4 ? subPixels(raw, rowBytes, PixelIo<4>()) : subPixels(raw, rowBytes, PixelIo<3>());
#endif
    subBytes(raw, from, rowBytes, bpp);
    return;
  case 2:
    if (above)
      upBytes(raw, above, rowBytes);
    return;
  case 3:
    if (!above) {
      for (size_t i = bpp; i < rowBytes; i++)
        raw[i] = uint8_t(raw[i] + (raw[i - bpp] >> 1));
      return;
    }
    for (size_t i = 0; i < first; i++)
      raw[i] = uint8_t(raw[i] + (above[i] >> 1));
#if defined(__SSE2__)
    if (pixels)
      from = bpp == 4 ? averagePixels(raw, above, rowBytes, PixelIo<4>())
                      : averagePixels(raw, above, rowBytes, PixelIo<3>());
#endif
    averageBytes(raw, above, from, rowBytes, bpp);
    return;
  default:  // 4, and the values above 4, are Paeth
    if (!above) {
      subBytes(raw, bpp, rowBytes, bpp);
      return;
    }
    for (size_t i = 0; i < first; i++)
      raw[i] = uint8_t(raw[i] + above[i]);
#if defined(__SSE2__)
    if (pixels)
      from = bpp == 4 ? paethPixels(raw, above, rowBytes, PixelIo<4>())
                      : paethPixels(raw, above, rowBytes, PixelIo<3>());
#endif
    paethBytes(raw, above, from, rowBytes, bpp);
    return;
  }
}

void convertRgbRow(const uint8_t *raw, uint8_t *out, size_t width, int mode) {
  bool opaque = mode < PNG_ALPHA_BLACK_KEY || mode == PNG_ALPHA_FULL || mode > PNG_ALPHA_MAGENTA_KEY;
  // Each pixel is read whole before it is written: the output may run in
  // the same buffer just behind the input. An opaque pixel but the last is
  // read as 4 bytes, the 4th (the next pixel's red) replaced by alpha.
  size_t x = 0;
  if (opaque)
    for (; x + 1 < width; x++, out += 4, raw += 3) {
      uint32_t pixel = load32(raw);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      pixel |= 0xffu;
#else
      pixel |= 0xff000000u;
#endif
      std::memcpy(out, &pixel, 4);
    }
  for (; x < width; x++, out += 4, raw += 3) {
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
