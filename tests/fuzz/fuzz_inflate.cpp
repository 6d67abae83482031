// Feeds arbitrary bytes to the zlib decoder as a zlib stream and compares
// with zlib: whenever zlib decodes the input, we must decode the same bytes,
// and whenever we claim success zlib must agree.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/image/deflate_inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte picks the output size, so the output limit is exercised.
  if (size < 1)
    return 0;
  size_t capacity = size_t(data[0]) * 64;
  data++;
  size--;
  std::vector<uint8_t> ours(capacity + 1), theirs(capacity + 1);
  InflateResult r = inflateZlib(data, size, ours.data(), capacity);
  if (r.length > capacity)
    std::abort();
  uLongf len = uLongf(capacity);
  int z = uncompress(theirs.data(), &len, data, uLong(size));
  if ((z == Z_OK) != (r.status == INFLATE_OK))
    std::abort();
  if (z == Z_OK && (len != r.length || std::memcmp(ours.data(), theirs.data(), len) != 0))
    std::abort();
  return 0;
}
