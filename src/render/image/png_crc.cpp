#include "render/image/png_decode.h"

namespace {

// Reflected polynomial 0xEDB88320; the table is built once on first use.
struct CrcTable {
  uint32_t entry[256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[n] = c;
    }
  }
};

const CrcTable &crcTable() {
  static const CrcTable table;
  return table;
}

}  // namespace

uint32_t readBigEndian32(const uint8_t *b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// The register is preset to all ones and complemented at the end; taking
// and giving back the complemented value lets calls be chained.
uint32_t pngCrc32(uint32_t crc, const uint8_t *data, size_t size) {
  const uint32_t *t = crcTable().entry;
  uint32_t c = ~crc;
  for (size_t i = 0; i < size; i++)
    c = t[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return ~c;
}
