#include "render/image/deflate_huffman.h"

#include <cstring>

namespace {

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DISTANCE_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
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

// A symbol's entry but for its code bits: its value, extra bits and kind,
// and the root of the table the decoder looks in next.
constexpr uint64_t makeTemplate(uint32_t value, unsigned extra, uint64_t flags, unsigned next) {
  return uint64_t(value) << 48 | uint64_t(extra) << 32 | flags | next << 8 | extra;
}

// The entry of a symbol of this template with a code of codeBits bits: the
// code bits go into bits 24-31 and add to the bits consumed in bits 0-7.
uint64_t withCodeBits(uint64_t entryTemplate, unsigned codeBits) {
  return entryTemplate + codeBits * (uint64_t(1) << 24 | 1);
}

// A root entry sending the codes that start with its rootBits bits to a
// sub-table of width index bits (its first index added once known).
uint64_t makeLink(unsigned rootBits, uint32_t width) { return HUFFMAN_SUBTABLE | width << 8 | rootBits; }

// The template of symbol s in a code of this kind. Symbols the format gives
// no meaning (literal/length 286 and 287, distance 30 and up) decode, and
// are then refused as invalid, as zlib does. After a length comes a
// distance, after anything else a literal or a length, or in the
// code-length code another code length.
constexpr uint64_t symbolTemplate(HuffmanKind kind, int s) {
  const unsigned literalRoot = HUFFMAN_LITERAL_ROOT_BITS, distanceRoot = HUFFMAN_DISTANCE_ROOT_BITS;
  switch (kind) {
  case HUFFMAN_LITERALS:
    if (s < 256)
      return makeTemplate(uint32_t(s), 0, HUFFMAN_LITERAL, literalRoot);
    if (s == 256)
      return makeTemplate(0, 0, HUFFMAN_END, literalRoot);
    if (s - 257 < 29)
      return makeTemplate(LENGTH_BASE[s - 257], LENGTH_EXTRA[s - 257], LENGTH_EXTRA[s - 257] ? uint64_t(HUFFMAN_EXTRA) : 0,
                          distanceRoot);
    return makeTemplate(0, 0, HUFFMAN_INVALID, literalRoot);
  case HUFFMAN_DISTANCES:
    if (s < 30)
      return makeTemplate(DISTANCE_BASE[s], DISTANCE_EXTRA[s], 0, literalRoot);
    return makeTemplate(0, 0, HUFFMAN_INVALID, literalRoot);
  default: {
    // The code-length code: the repeat codes 16, 17 and 18 have 2, 3 and 7
    // extra bits.
    unsigned extra = s == 16 ? 2 : s == 17 ? 3 : s == 18 ? 7 : 0;
    return makeTemplate(uint32_t(s), extra, 0, HUFFMAN_CODE_LENGTH_ROOT_BITS);
  }
  }
}

// Every symbol's template for each kind of code, worked out at compile
// time: building a table then takes no tests of each symbol's kind and
// range, which often went the other way from one symbol to the next.
static_assert(HUFFMAN_CODE_LENGTHS == 0 && HUFFMAN_LITERALS == 1 && HUFFMAN_DISTANCES == 2,
              "the kinds index the templates");
struct EntryTemplates {
  uint64_t of[3][HUFFMAN_MAX_SYMBOLS];
  constexpr EntryTemplates() : of() {
    for (int kind = 0; kind < 3; kind++)
      for (int s = 0; s < HUFFMAN_MAX_SYMBOLS; s++)
        of[kind][s] = symbolTemplate(HuffmanKind(kind), s);
  }
};
constexpr EntryTemplates ENTRY_TEMPLATES;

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

// The symbols are counted and placed in RUNS runs of consecutive symbols
// side by side, each run with counters of its own: a counter raised for
// symbol after symbol of one length, which is common, would make each
// raise wait for the store of the one before.
enum { RUNS = 4 };

// The lengths, padded with unused symbols to RUNS runs of runLength
// symbols, and how many symbols of each length each run holds.
struct LengthRuns {
  uint8_t lengths[HUFFMAN_MAX_SYMBOLS];
  int runLength;
  int counts[RUNS][HUFFMAN_MAX_BITS + 1];
};

// Counts the symbols of each length (0 for unused ones) into
// perLength[0..15] and into runs; false when a length is above 15.
bool countLengths(const uint8_t *lengths, int count, LengthRuns *runs, int *perLength) {
  int padded = (count + RUNS - 1) / RUNS * RUNS;
  std::memcpy(runs->lengths, lengths, size_t(count));
  std::memset(runs->lengths + count, 0, size_t(padded - count));
  runs->runLength = padded / RUNS;
  std::memset(runs->counts, 0, sizeof runs->counts);
  // The lengths' bits together: above 15 when one of them is.
  unsigned bitsUsed = 0;
  for (int i = 0; i < runs->runLength; i++)
    for (int k = 0; k < RUNS; k++) {
      unsigned len = runs->lengths[k * runs->runLength + i];
      bitsUsed |= len;
      runs->counts[k][len & HUFFMAN_MAX_BITS]++;
    }
  for (int len = 0; len <= HUFFMAN_MAX_BITS; len++) {
    perLength[len] = 0;
    for (int k = 0; k < RUNS; k++)
      perLength[len] += runs->counts[k][len];
  }
  return bitsUsed <= HUFFMAN_MAX_BITS;
}

// The used symbols in canonical order (by code length, then by symbol) into
// sorted, and where each length's run starts in it (firstOfLength[len] for
// lengths 1 to 15, firstOfLength[16] the number of used symbols). A run's
// symbols of a length go after those of the runs before it; unused symbols
// go past the used ones, where nothing reads them, which spares a test of
// each length.
void sortByLength(const LengthRuns &runs, const int *perLength, uint16_t *sorted, int *firstOfLength) {
  firstOfLength[0] = firstOfLength[1] = 0;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++)
    firstOfLength[len + 1] = firstOfLength[len] + perLength[len];
  int at[RUNS][HUFFMAN_MAX_BITS + 1];
  for (int len = 0; len <= HUFFMAN_MAX_BITS; len++) {
    int next = len == 0 ? firstOfLength[HUFFMAN_MAX_BITS + 1] : firstOfLength[len];
    for (int k = 0; k < RUNS; k++) {
      at[k][len] = next;
      next += runs.counts[k][len];
    }
  }
  for (int i = 0; i < runs.runLength; i++)
    for (int k = 0; k < RUNS; k++) {
      int s = k * runs.runLength + i;
      sorted[at[k][runs.lengths[s]]++] = uint16_t(s);
    }
}

// Canonical codes (RFC 1951 3.2.2) are consecutive in the sorted order,
// each length's first code being the one after the shorter codes, doubled:
// one running code gives them all. The tables are indexed by the bits in
// the order they arrive, so each code is kept bit-reversed.
//
// The root table is filled a code length at a time, shortest first: the
// entries of the codes of length len are written into its first 2^len
// entries, which are then doubled for the next length, so each short code
// ends up in every entry whose low bits are its code. Patterns no code
// starts with stay invalid; reading one takes one bit, which is all an
// empty or one-code code needs to tell it apart. Long codes leave their
// root patterns invalid until they are linked to their sub-tables. Returns
// the running code after the codes of up to rootBits bits.
//
// A length code whose extra bits fit in the root with it is written as
// codes of its length plus its extra bits, one for each value of them,
// when the filling reaches that length (see the entry layout): the fast
// loop then takes such a length from its entry alone. The codes waiting
// for their turn are kept by the length they are written at.
uint32_t fillRoot(const uint16_t *sorted, const int *firstOfLength, const uint64_t *templates, int rootBits,
                  uint64_t *table) {
  table[0] = table[1] = withCodeBits(makeTemplate(0, 0, HUFFMAN_INVALID, 0), 1);
  // At most the 29 length codes are folded.
  struct Folded {
    uint64_t entry;  // the entry of its extra bits' first value
    uint32_t reversed;
    unsigned codeBits, extra;
  } folded[29];
  int foldedCount = 0;
  int foldedAt[HUFFMAN_MAX_BITS + 1] = {0};
  uint32_t canonical = 0;
  int k = 0;
  for (int len = 1; len <= rootBits; len++, canonical <<= 1) {
    if (len > 1)
      std::memcpy(table + (1u << (len - 1)), table, sizeof(uint64_t) << (len - 1));
    for (; k < firstOfLength[len + 1]; k++, canonical++) {
      uint64_t entry = withCodeBits(templates[sorted[k]], unsigned(len));
      unsigned extra = huffmanEntryExtra(entry);
      uint32_t reversed = reverseBits(canonical, len);
      if ((entry & HUFFMAN_EXTRA) && len + int(extra) <= rootBits) {
        // Its extra bits become code bits and are no longer to be read.
        uint64_t whole = entry - HUFFMAN_EXTRA - (uint64_t(extra) << 32) + (uint64_t(extra) << 24);
        folded[foldedCount++] = {whole, reversed, unsigned(len), extra};
        foldedAt[len + int(extra)]++;
        continue;
      }
      table[reversed] = entry;
    }
    for (int f = 0; f < foldedCount && foldedAt[len] > 0; f++) {
      const Folded &c = folded[f];
      if (c.codeBits + c.extra != unsigned(len))
        continue;
      for (uint32_t x = 0; x < (1u << c.extra); x++)
        table[c.reversed | x << c.codeBits] = c.entry + (uint64_t(x) << 48);
      foldedAt[len]--;
    }
  }
  return canonical;
}

// The codes longer than the root: their symbols, lengths and reversed codes.
struct LongCodes {
  const uint16_t *symbols;
  uint8_t lengths[HUFFMAN_MAX_SYMBOLS];
  uint16_t reversed[HUFFMAN_MAX_SYMBOLS];
  int count;
};

// Each root pattern that starts long codes gets a sub-table as wide as its
// longest code needs, taken from the table's room after the root: one pass
// finds the widths and notes each link once, a second places the
// sub-tables. False when they do not fit in capacity entries.
bool linkSubTables(const LongCodes &codes, int rootBits, int capacity, uint64_t *table) {
  const uint32_t rootMask = (1u << rootBits) - 1;
  uint16_t links[HUFFMAN_MAX_SYMBOLS];
  int linkCount = 0;
  for (int i = 0; i < codes.count; i++) {
    uint64_t &link = table[codes.reversed[i] & rootMask];
    uint32_t width = uint32_t(codes.lengths[i] - rootBits);
    if (!(link & HUFFMAN_SUBTABLE))
      links[linkCount++] = uint16_t(codes.reversed[i] & rootMask);
    if (!(link & HUFFMAN_SUBTABLE) || huffmanLinkWidth(link) < width)
      link = makeLink(unsigned(rootBits), width);
  }
  uint32_t used = 1u << rootBits;
  for (int i = 0; i < linkCount; i++) {
    uint64_t &link = table[links[i]];
    uint32_t size = 1u << huffmanLinkWidth(link);
    if (used + size > uint32_t(capacity))
      return false;
    link |= uint64_t(used) << 48;
    used += size;
  }
  return true;
}

// Writes each long code into its sub-table, indexed by the bits after the
// root ones, in every entry those bits start.
void fillSubTables(const LongCodes &codes, const uint64_t *templates, int rootBits, uint64_t *table) {
  const uint32_t rootMask = (1u << rootBits) - 1;
  for (int i = 0; i < codes.count; i++) {
    uint64_t link = table[codes.reversed[i] & rootMask];
    uint64_t *sub = table + huffmanEntryValue(link);
    uint32_t subSize = 1u << huffmanLinkWidth(link);
    unsigned subBits = unsigned(codes.lengths[i] - rootBits);
    uint64_t entry = withCodeBits(templates[codes.symbols[i]], subBits);
    for (uint32_t x = uint32_t(codes.reversed[i]) >> rootBits; x < subSize; x += 1u << subBits)
      sub[x] = entry;
  }
}

}  // namespace

HuffmanBuildResult buildHuffmanCode(const uint8_t *lengths, int count, HuffmanKind kind, int rootBits,
                                    HuffmanCode *code, int capacity) {
  if (count > HUFFMAN_MAX_SYMBOLS)
    return HUFFMAN_BAD_LENGTHS;
  int perLength[HUFFMAN_MAX_BITS + 1];
  LengthRuns runs;
  if (!countLengths(lengths, count, &runs, perLength) || !lengthsValid(perLength, kind))
    return HUFFMAN_BAD_LENGTHS;
  if ((1 << rootBits) > capacity)
    return HUFFMAN_NO_ROOM;
  uint16_t sorted[HUFFMAN_MAX_SYMBOLS];
  int firstOfLength[HUFFMAN_MAX_BITS + 2];
  sortByLength(runs, perLength, sorted, firstOfLength);
  code->rootBits = rootBits;
  const uint64_t *templates = ENTRY_TEMPLATES.of[kind];
  uint32_t canonical = fillRoot(sorted, firstOfLength, templates, rootBits, code->table);

  // The long codes are the last of the canonical order; the running code
  // goes on through them.
  LongCodes longCodes;
  const int firstLong = firstOfLength[rootBits + 1];
  longCodes.symbols = sorted + firstLong;
  longCodes.count = firstOfLength[HUFFMAN_MAX_BITS + 1] - firstLong;
  for (int len = rootBits + 1; len <= HUFFMAN_MAX_BITS; len++, canonical <<= 1)
    for (int k = firstOfLength[len]; k < firstOfLength[len + 1]; k++, canonical++) {
      longCodes.lengths[k - firstLong] = uint8_t(len);
      longCodes.reversed[k - firstLong] = uint16_t(reverseBits(canonical, len));
    }
  if (!linkSubTables(longCodes, rootBits, capacity, code->table))
    return HUFFMAN_NO_ROOM;
  fillSubTables(longCodes, templates, rootBits, code->table);
  return HUFFMAN_BUILT;
}
