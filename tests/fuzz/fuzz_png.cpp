// Feeds arbitrary bytes to the PNG reader: it must never read or write out
// of bounds, it gives pixels exactly when it reports success, and whenever
// libpng reads the same file into the same layout, the pixels agree. The
// texture loaders' header reading looks at the same bytes: it takes every
// file the reader decodes, at the reader's size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/image/picture_header.h"
#include "render/image/png_decode.h"
#include "render/image/png_libpng.h"

// Rewrites every chunk CRC so that mutated inputs get past the CRC checks
// and reach the image data.
static void fixCrcs(std::vector<uint8_t> &f) {
  size_t pos = 8;
  while (pos + 12 <= f.size()) {
    uint64_t len = readBigEndian32(&f[pos]);
    if (len > f.size() - pos - 12)
      break;
    uint32_t crc = pngCrc32(0, &f[pos + 4], size_t(len) + 4);
    uint8_t *at = &f[pos + 8 + size_t(len)];
    for (int i = 0; i < 4; i++)
      at[i] = uint8_t(crc >> (24 - 8 * i));
    pos += 12 + size_t(len);
  }
}

// libpng takes the palette only from before the image data and the image
// data only from its first run of IDAT chunks, passing over a later PLTE or
// IDAT with a warning; our reader refuses such files instead. So a file it
// reads has at most one PLTE, before IDAT, and one run of IDAT chunks: then
// both readers see the same palette and data.
static bool chunkOrderAsLibpngReads(const uint8_t *data, size_t size) {
  int palettes = 0;
  bool inIdat = false, afterIdat = false;
  for (size_t pos = 8; pos + 12 <= size;) {
    uint64_t len = readBigEndian32(data + pos);
    const uint8_t *type = data + pos + 4;
    if (std::memcmp(type, "IEND", 4) == 0 || len > size - pos - 12)
      break;
    bool idat = std::memcmp(type, "IDAT", 4) == 0;
    if (std::memcmp(type, "PLTE", 4) == 0 && (++palettes > 1 || inIdat || afterIdat))
      return false;
    if (idat && afterIdat)
      return false;
    afterIdat = afterIdat || (inIdat && !idat);
    inIdat = idat;
    pos += 12 + size_t(len);
  }
  return true;
}

// libpng's reading of the file, in our layout: grey as it is, RGBA as it is,
// RGB and palette images with the alpha of the mode. Files libpng refuses,
// or reads with another layout (a tRNS chunk adds alpha there), say nothing.
static void compareWithLibpng(const uint8_t *data, size_t size, const PngImage &image, int mode) {
  LibpngImage ref = readPngWithLibpng(Bytes(data, data + size));
  int channels = image.grey ? 1 : image.hasAlpha ? 4 : 3;
  if (!ref.ok || ref.channels != channels)
    return;
  if (ref.width != image.width || ref.height != image.height)
    std::abort();
  size_t pixels = size_t(image.width) * size_t(image.height);
  if (channels != 3) {
    if (std::memcmp(ref.pixels.data(), image.pixels, pixels * size_t(channels)) != 0)
      std::abort();
    return;
  }
  // The file decoded, so it starts with the signature and IHDR: byte 25 is
  // the colour type. Palette images are opaque whatever the mode.
  bool palette = data[25] == 3;
  for (size_t i = 0; i < pixels; i++) {
    uint8_t expected[4] = {ref.pixels[3 * i], ref.pixels[3 * i + 1], ref.pixels[3 * i + 2], 255};
    if (!palette)
      applyPngAlphaMode(expected, mode);
    if (std::memcmp(expected, image.pixels + 4 * i, 4) != 0)
      std::abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
  // Inputs with an odd last byte get their CRCs repaired.
  std::vector<uint8_t> copy(input, input + size);
  if (size > 0 && (input[size - 1] & 1))
    fixCrcs(copy);
  const uint8_t *data = copy.data();
  PngImage image;
  std::string error;
  int mode = size > 0 ? data[size - 1] % 9 : 0;
  int r = loadPngMemory(data, size, &image, mode, "fuzz.png", &error);
  if ((r == 0) != (image.pixels != nullptr))
    std::abort();
  PngHeader header;
  const std::string headerProblem = readTexturePngHeader("fuzz.png", data, size, &header);
  if (r == 0 && (!headerProblem.empty() || header.width != uint32_t(image.width) ||
                 header.height != uint32_t(image.height)))
    std::abort();
  if (headerProblem.find('\n') != std::string::npos)
    std::abort();
  if (r == 0) {
    // Touch every pixel byte so a short buffer shows.
    size_t n = size_t(image.width) * size_t(image.height) * (image.grey ? 1 : 4);
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < n; i++)
      sum = uint8_t(sum + image.pixels[i]);
    if (!chunkOrderAsLibpngReads(data, size))
      std::abort();
    compareWithLibpng(data, size, image, mode);
    std::free(image.pixels);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
