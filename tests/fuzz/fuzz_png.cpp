// Feeds arbitrary bytes to the PNG reader: it must never read or write out
// of bounds, and it gives pixels exactly when it reports success.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/png_decode.h"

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
  if (r == 0) {
    // Touch every pixel byte so a short buffer shows.
    size_t n = size_t(image.width) * size_t(image.height) * (image.grey ? 1 : 4);
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < n; i++)
      sum = uint8_t(sum + image.pixels[i]);
    std::free(image.pixels);
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
