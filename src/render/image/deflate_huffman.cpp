#include "render/image/deflate_huffman.h"

#include <cstring>

namespace {

const uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DISTANCE_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Every byte with its bits in reverse order, built at compile time.
struct ByteReversal {
  uint8_t of[256];
  constexpr ByteReversal() : of() {
    for (int b = 0; b < 256; b++)
      for (int i = 0; i < 8; i++)
        if (b & (1 << i))
          of[b] = uint8_t(of[b] | (0x80 >> i));
  }
};
constexpr ByteReversal BYTE_REVERSAL;

// The low length bits of code (length 1 to 16) in reverse order: the
// 16-bit value reversed a byte at a time, then shifted down.
uint32_t reverseBits(uint32_t code, int length) {
  uint32_t r = uint32_t(BYTE_REVERSAL.of[code & 0xff]) << 8 | BYTE_REVERSAL.of[(code >> 8) & 0xff];
  return r >> (16 - length);
}

uint32_t makeEntry(uint32_t value, unsigned bits, unsigned extra, uint32_t flags) {
  return value << 16 | flags | bits << 6 | (bits + extra);
}

// A root entry sending the codes that start with its rootBits bits to a
// sub-table of width index bits (its first index added once known).
uint32_t makeLink(unsigned rootBits, uint32_t width) { return HUFFMAN_SUBTABLE | width << 6 | rootBits; }

// The entry of symbol s, a code of codeBits bits, in a code of this kind.
// Symbols the format gives no meaning (literal/length 286 and 287, distance
// 30 and 31) decode, and are then refused as invalid, as zlib does.
uint32_t symbolEntry(HuffmanKind kind, int s, unsigned codeBits) {
  switch (kind) {
  case HUFFMAN_LITERALS:
    if (s < 256)
      return makeEntry(uint32_t(s), codeBits, 0, HUFFMAN_LITERAL);
    if (s == 256)
      return makeEntry(0, codeBits, 0, HUFFMAN_END);
    if (s - 257 < 29)
      return makeEntry(LENGTH_BASE[s - 257], codeBits, LENGTH_EXTRA[s - 257], 0);
    return makeEntry(0, codeBits, 0, HUFFMAN_INVALID);
  case HUFFMAN_DISTANCES:
    if (s < 30)
      return makeEntry(DISTANCE_BASE[s], codeBits, DISTANCE_EXTRA[s], 0);
    return makeEntry(0, codeBits, 0, HUFFMAN_INVALID);
  default: return makeEntry(uint32_t(s), codeBits, 0, 0);
  }
}

// Checks the lengths: none above 15, no over-subscribed code, and only the
// incomplete codes the kind accepts.
bool lengthsValid(const int *perLength, HuffmanKind kind) {
  // Kraft sum: more codes of a length than the shorter ones leave room for
  // means two symbols share a code; fewer leaves bit patterns with no symbol.
  int left = 1, longest = 0;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++) {
    left = (left << 1) - perLength[len];
    if (left < 0)
      return false;
    if (perLength[len])
      longest = len;
  }
  if (longest == 0)
    return kind != HUFFMAN_CODE_LENGTHS;
  return left == 0 || (kind != HUFFMAN_CODE_LENGTHS && longest == 1);
}

}  // namespace

HuffmanBuildResult buildHuffmanCode(const uint8_t *lengths, int count, HuffmanKind kind, int rootBits,
                                    HuffmanCode *code, int capacity) {
  if (count > HUFFMAN_MAX_SYMBOLS)
    return HUFFMAN_BAD_LENGTHS;
  int perLength[HUFFMAN_MAX_BITS + 1] = {0};
  for (int s = 0; s < count; s++) {
    if (lengths[s] > HUFFMAN_MAX_BITS)
      return HUFFMAN_BAD_LENGTHS;
    perLength[lengths[s]]++;
  }
  perLength[0] = 0;
  if (!lengthsValid(perLength, kind))
    return HUFFMAN_BAD_LENGTHS;
  uint32_t rootSize = 1u << rootBits;
  if (int(rootSize) > capacity)
    return HUFFMAN_NO_ROOM;

  // Canonical codes (RFC 1951 3.2.2): first code of each length, then
  // consecutive codes in symbol order; each kept bit-reversed, as the
  // tables are indexed by the bits in the order they arrive.
  uint32_t next[HUFFMAN_MAX_BITS + 1] = {0};
  uint32_t c = 0;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++) {
    c = (c + uint32_t(perLength[len - 1])) << 1;
    next[len] = c;
  }
  uint16_t reversed[HUFFMAN_MAX_SYMBOLS];
  for (int s = 0; s < count; s++)
    if (lengths[s])
      reversed[s] = uint16_t(reverseBits(next[lengths[s]]++, lengths[s]));

  // The root table is filled a code length at a time, shortest first: the
  // entries of the codes of length len are written into its first 2^len
  // entries, which are then doubled for the next length, so each short
  // code ends up in every entry whose low bits are its code. Patterns no
  // code starts with stay invalid; reading one takes one bit, which is all
  // an empty or one-code code needs to tell it apart. Long codes leave
  // their root patterns invalid until the links below are written.
  code->rootBits = rootBits;
  uint32_t *table = code->table;
  const uint32_t rootMask = rootSize - 1;
  uint16_t byLength[HUFFMAN_MAX_SYMBOLS];
  int firstOfLength[HUFFMAN_MAX_BITS + 2] = {0};
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++)
    firstOfLength[len + 1] = firstOfLength[len] + perLength[len];
  {
    int at[HUFFMAN_MAX_BITS + 1];
    std::memcpy(at, firstOfLength, sizeof at);
    for (int s = 0; s < count; s++)
      if (lengths[s])
        byLength[at[lengths[s]]++] = uint16_t(s);
  }
  table[0] = table[1] = makeEntry(0, 1, 0, HUFFMAN_INVALID);
  for (int len = 1; len <= rootBits; len++) {
    if (len > 1)
      std::memcpy(table + (1u << (len - 1)), table, sizeof(uint32_t) << (len - 1));
    for (int k = firstOfLength[len]; k < firstOfLength[len + 1]; k++) {
      int s = byLength[k];
      table[reversed[s]] = symbolEntry(kind, s, unsigned(len));
    }
  }

  // Each root pattern that starts longer codes gets a sub-table as wide as
  // its longest code needs; the codes sharing a root pattern are
  // consecutive, so one pass finds the widths, and notes each link once.
  uint16_t links[HUFFMAN_MAX_SYMBOLS];
  int linkCount = 0;
  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len <= rootBits)
      continue;
    uint32_t &link = table[reversed[s] & rootMask];
    uint32_t width = uint32_t(len - rootBits);
    if (!(link & HUFFMAN_SUBTABLE))
      links[linkCount++] = uint16_t(reversed[s] & rootMask);
    if (!(link & HUFFMAN_SUBTABLE) || huffmanLinkWidth(link) < width)
      link = makeLink(unsigned(rootBits), width);
  }
  uint32_t used = rootSize;
  for (int k = 0; k < linkCount; k++) {
    uint32_t &link = table[links[k]];
    uint32_t size = 1u << huffmanLinkWidth(link);
    if (used + size > uint32_t(capacity))
      return HUFFMAN_NO_ROOM;
    link |= used << 16;
    used += size;
  }

  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len == 0)
      continue;
    if (len <= rootBits)
      continue;
    // A long code: the bits after the root ones index its sub-table.
    uint32_t link = table[reversed[s] & rootMask];
    uint32_t *sub = table + huffmanEntryValue(link);
    uint32_t subSize = 1u << huffmanLinkWidth(link);
    unsigned subBits = unsigned(len - rootBits);
    uint32_t entry = symbolEntry(kind, s, subBits);
    for (uint32_t i = uint32_t(reversed[s]) >> rootBits; i < subSize; i += 1u << subBits)
      sub[i] = entry;
  }
  return HUFFMAN_BUILT;
}
