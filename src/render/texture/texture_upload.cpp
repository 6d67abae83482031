// The upload of a texture record: nearest-neighbour resampling, ordered
// dither, the format fall-back order, packing and the mip chain.
#include <algorithm>

#include "render/texture/texture_manager.h"
#include "render/texture/texture_pack.h"

namespace {

// Threshold of the ordered dither by the parity of the source column and
// row: (even, even) 0, (odd, odd) 1, (even, odd) 2, (odd, even) 3.
int ditherThreshold(int sx, int sy) {
  int oddX = sx & 1, oddY = sy & 1;
  if (!oddX && !oddY)
    return 0;
  if (oddX && oddY)
    return 1;
  return oddX ? 3 : 2;
}

// Rounds a channel to the 5-bit (lowBits 3) or 6-bit (lowBits 2) grid up or
// down by the threshold. A channel near 255 would round up to 256, so the
// result is limited to 255 for every channel.
uint8_t ditherChannel(int value, int lowBits, int threshold) {
  int mask = (1 << lowBits) - 1;
  int low = std::min(value & mask, 4);
  int base = value & ~mask;
  int result = low > threshold ? base + (1 << lowBits) : base;
  return uint8_t(std::min(result, 255));
}

// The formats a creation tries, in order, and the format result of each.
struct FormatTry {
  GfxFormat format;
  int result;
};
const FormatTry OPAQUE_16[] = {{GFX_FMT_R5G6B5, TEXTURE_FORMAT_R5G6B5},
                               {GFX_FMT_X1R5G5B5, TEXTURE_FORMAT_X1R5G5B5},
                               {GFX_FMT_A4R4G4B4, TEXTURE_FORMAT_A4R4G4B4}};
const FormatTry ALPHA_16[] = {{GFX_FMT_A4R4G4B4, TEXTURE_FORMAT_A4R4G4B4}};
const FormatTry OPAQUE_32[] = {{GFX_FMT_X8R8G8B8, TEXTURE_FORMAT_X8R8G8B8},
                               {GFX_FMT_A8R8G8B8, TEXTURE_FORMAT_A8R8G8B8}};
const FormatTry ALPHA_32[] = {{GFX_FMT_A8R8G8B8, TEXTURE_FORMAT_A8R8G8B8}};

// Writes a w x h RGBA buffer into one locked level.
bool writeLevel(GfxTexture *texture, int level, GfxFormat format, const uint8_t *rgba, int w, int h) {
  GfxLockedRect rect;
  if (texture->lockRect(level, &rect) != GFX_OK || !rect.bits)
    return false;
  bool wide = gfxFormatBytes(format) == 4;
  for (int y = 0; y < h; y++) {
    uint8_t *row = static_cast<uint8_t *>(rect.bits) + size_t(y) * size_t(rect.pitch);
    const uint8_t *src = rgba + size_t(y) * size_t(w) * 4;
    if (wide) {
      uint32_t *out = reinterpret_cast<uint32_t *>(row);
      for (int x = 0; x < w; x++)
        out[x] = packTexel(format, src + 4 * x);
    } else {
      uint16_t *out = reinterpret_cast<uint16_t *>(row);
      for (int x = 0; x < w; x++)
        out[x] = uint16_t(packTexel(format, src + 4 * x));
    }
  }
  texture->unlockRect(level);
  return true;
}

}  // namespace

int textureLevelCount(int width, int height) {
  int levels = 1;
  while (width > 1 && height > 1 && width % 2 == 0 && height % 2 == 0) {
    width /= 2;
    height /= 2;
    levels++;
  }
  return levels;
}

std::vector<uint8_t> resampleTexture(const uint8_t *pixels, int sourceWidth, int sourceHeight, int width,
                                     int height, bool dither) {
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  // 8 fractional bits: column x reads source column (x * step) >> 8.
  int64_t step = int64_t(sourceWidth) * 256 / width;
  for (int y = 0; y < height; y++) {
    int sy = int(int64_t(y) * sourceHeight / height);
    const uint8_t *srcRow = pixels + size_t(sy) * size_t(sourceWidth) * 4;
    uint8_t *dst = &out[size_t(y) * size_t(width) * 4];
    int64_t at = 0;
    for (int x = 0; x < width; x++, at += step, dst += 4) {
      int sx = int(at >> 8);
      const uint8_t *src = srcRow + size_t(sx) * 4;
      if (dither) {
        int t = ditherThreshold(sx, sy);
        dst[0] = ditherChannel(src[0], 3, t);
        dst[1] = ditherChannel(src[1], 2, t);
        dst[2] = ditherChannel(src[2], 3, t);
      } else {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
      dst[3] = src[3];
    }
  }
  return out;
}

std::vector<uint8_t> halveImage(const uint8_t *p, int w, int h) {
  int ow = w / 2, oh = h / 2;
  std::vector<uint8_t> out(size_t(ow) * size_t(oh) * 4);
  auto at = [p, w](int x, int y, int ch) {
    return int(p[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(ch)]);
  };
  for (int y = 0; y < oh; y++)
    for (int x = 0; x < ow; x++)
      for (int ch = 0; ch < 4; ch++) {
        int cx = 2 * x, cy = 2 * y;
        int c = at(cx, cy, ch);
        int l = x == 0 ? c : at(cx - 1, cy, ch);
        int r = at(cx + 1, cy, ch);
        int u = y == 0 ? c : at(cx, cy - 1, ch);
        int d = at(cx, cy + 1, ch);
        out[(size_t(y) * size_t(ow) + size_t(x)) * 4 + size_t(ch)] = uint8_t((u + d + 4 * c + l + r) >> 3);
      }
  return out;
}

uint32_t packTexel(GfxFormat format, const uint8_t *p) {
  uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
  switch (format) {
  case GFX_FMT_R5G6B5: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
  case GFX_FMT_X1R5G5B5: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  case GFX_FMT_A4R4G4B4: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
  default: return a << 24 | r << 16 | g << 8 | b;
  }
}

void TextureRecord::upload16(int w, int h, const uint8_t *pixels, int sw, int sh, int flags) {
  upload(false, w, h, pixels, sw, sh, flags);
}

void TextureRecord::upload32(int w, int h, const uint8_t *pixels, int sw, int sh, int flags) {
  upload(true, w, h, pixels, sw, sh, flags);
}

void TextureRecord::upload(bool wide, int w, int h, const uint8_t *pixels, int sw, int sh, int flags) {
  clamp = (flags & TEXTURE_CLAMP) ? 1 : 0;
  mipChain = (flags & TEXTURE_MIPMAP) ? 1 : 0;
  width = w;
  height = h;
  largerSide = std::max(w, h);
  material = nullptr;
  texture = nullptr;
  int levels = mipChain ? textureLevelCount(w, h) : 1;
  // The dither rounds to the 16-bit grid; 32-bit textures keep every bit.
  // A source of the texture's own size without dither is its first level
  // as it is, with no copy.
  const bool dither = !wide && (flags & TEXTURE_DITHER);
  std::vector<uint8_t> buffer;
  const uint8_t *levelPixels = pixels;
  if (sw != w || sh != h || dither) {
    buffer = resampleTexture(pixels, sw, sh, w, h, dither);
    levelPixels = buffer.data();
  }

  bool alpha = (flags & TEXTURE_ALPHA) != 0;
  const FormatTry *tries = wide ? (alpha ? ALPHA_32 : OPAQUE_32) : (alpha ? ALPHA_16 : OPAQUE_16);
  int count = wide ? (alpha ? 1 : 2) : (alpha ? 1 : 3);
  formatResult = wide ? TEXTURE_FORMAT_NONE32 : TEXTURE_FORMAT_NONE16;
  GfxFormat format = GFX_FMT_UNKNOWN;
  for (int i = 0; i < count && device && !texture; i++) {
    if (device->createTexture(w, h, levels, GFX_USAGE_NONE, tries[i].format, GFX_POOL_MANAGED, &texture) ==
        GFX_OK) {
      format = tries[i].format;
      formatResult = tries[i].result;
    } else {
      texture = nullptr;
    }
  }
  if (!texture)
    return;

  writeLevel(texture, 0, format, levelPixels, w, h);
  for (int level = 1; level < levels; level++) {
    buffer = halveImage(levelPixels, w, h);
    levelPixels = buffer.data();
    w /= 2;
    h /= 2;
    writeLevel(texture, level, format, levelPixels, w, h);
  }
}

void TextureRecord::release() {
  if (texture)
    texture->release();
  texture = nullptr;
  delete material;
  material = nullptr;
}
