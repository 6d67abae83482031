// Feeds arbitrary bytes to the PNG reader: it must never read or write out
// of bounds, and it gives pixels exactly when it reports success.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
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
