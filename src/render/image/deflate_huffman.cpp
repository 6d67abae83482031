#include "render/image/deflate_huffman.h"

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

uint32_t reverseBits(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; i++) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

uint32_t makeEntry(uint32_t value, unsigned bits, unsigned extra, uint32_t flags) {
  return value << 16 | flags | extra << 5 | (bits + extra);
}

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
  // consecutive codes in symbol order.
  uint32_t next[HUFFMAN_MAX_BITS + 1] = {0};
  uint32_t c = 0;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++) {
    c = (c + uint32_t(perLength[len - 1])) << 1;
    next[len] = c;
  }
  uint32_t first[HUFFMAN_MAX_BITS + 1];
  for (int len = 0; len <= HUFFMAN_MAX_BITS; len++)
    first[len] = next[len];

  // Patterns no code starts with stay invalid; reading one takes one bit,
  // which is all an empty or one-code code needs to tell it apart.
  code->rootBits = rootBits;
  uint32_t *table = code->table;
  for (uint32_t i = 0; i < rootSize; i++)
    table[i] = makeEntry(0, 1, 0, HUFFMAN_INVALID);

  // Each root pattern that starts longer codes gets a sub-table as wide as
  // its longest code needs; the codes sharing a root pattern are
  // consecutive, so one pass finds the widths.
  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len <= rootBits)
      continue;
    uint32_t reversed = reverseBits(next[len]++, len);
    uint32_t &link = table[reversed & (rootSize - 1)];
    uint32_t width = uint32_t(len - rootBits);
    if (!(link & HUFFMAN_SUBTABLE) || huffmanEntryExtra(link) < width)
      link = makeEntry(0, unsigned(rootBits), 0, HUFFMAN_SUBTABLE) | width << 5;
  }
  uint32_t used = rootSize;
  for (uint32_t i = 0; i < rootSize; i++) {
    if (!(table[i] & HUFFMAN_SUBTABLE))
      continue;
    uint32_t size = 1u << huffmanEntryExtra(table[i]);
    if (used + size > uint32_t(capacity))
      return HUFFMAN_NO_ROOM;
    table[i] |= used << 16;
    used += size;
  }

  for (int len = 0; len <= HUFFMAN_MAX_BITS; len++)
    next[len] = first[len];
  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len == 0)
      continue;
    uint32_t reversed = reverseBits(next[len]++, len);
    if (len <= rootBits) {
      uint32_t entry = symbolEntry(kind, s, unsigned(len));
      for (uint32_t i = reversed; i < rootSize; i += 1u << len)
        table[i] = entry;
      continue;
    }
    // A long code: the bits after the root ones index its sub-table.
    uint32_t link = table[reversed & (rootSize - 1)];
    uint32_t *sub = table + huffmanEntryValue(link);
    uint32_t subSize = 1u << huffmanEntryExtra(link);
    unsigned subBits = unsigned(len - rootBits);
    uint32_t entry = symbolEntry(kind, s, subBits);
    for (uint32_t i = reversed >> rootBits; i < subSize; i += 1u << subBits)
      sub[i] = entry;
  }
  return HUFFMAN_BUILT;
}
