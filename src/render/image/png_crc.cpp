#include <cstring>

#include "render/image/png_decode.h"

namespace {

// Reflected polynomial 0xEDB88320; the tables are built once on first use.
// entry[0] is the classic byte table. entry[k][n] is the CRC of byte n
// followed by k zero bytes, so eight bytes can be folded in with eight
// independent lookups instead of a chain of eight.
struct CrcTable {
  uint32_t entry[8][256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entry[0][n] = c;
    }
    for (int k = 1; k < 8; k++)
      for (uint32_t n = 0; n < 256; n++)
        entry[k][n] = (entry[k - 1][n] >> 8) ^ entry[0][entry[k - 1][n] & 0xff];
  }
};

const CrcTable &crcTable() {
  static const CrcTable table;
  return table;
}

inline uint32_t load32(const uint8_t *p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

}  // namespace

uint32_t readBigEndian32(const uint8_t *b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// The register is preset to all ones and complemented at the end; taking
// and giving back the complemented value lets calls be chained.
uint32_t pngCrc32(uint32_t crc, const uint8_t *data, size_t size) {
  const uint32_t(*t)[256] = crcTable().entry;
  uint32_t c = ~crc;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes a step: the register covers the first four, and each byte's
  // contribution is looked up by how many bytes follow it.
  for (; size >= 8; size -= 8, data += 8) {
    uint32_t low = c ^ load32(data), high = load32(data + 4);
    c = t[7][low & 0xff] ^ t[6][(low >> 8) & 0xff] ^ t[5][(low >> 16) & 0xff] ^ t[4][low >> 24] ^
        t[3][high & 0xff] ^ t[2][(high >> 8) & 0xff] ^ t[1][(high >> 16) & 0xff] ^ t[0][high >> 24];
  }
#endif
  for (size_t i = 0; i < size; i++)
    c = t[0][(c ^ data[i]) & 0xff] ^ (c >> 8);
  return ~c;
}
