// Huffman codes of the DEFLATE decoder as lookup tables. A root table of
// `rootBits` bits resolves every code of up to that many bits in one step;
// the entry of a longer code's first bits points to a sub-table indexed by
// the bits that follow. Each entry already holds what the symbol means (a
// literal byte, a length or distance base with its extra-bit count, the end
// of the block), so a decoder needs no second table to interpret it.
#ifndef QUORVEL_RENDER_DEFLATE_HUFFMAN_H
#define QUORVEL_RENDER_DEFLATE_HUFFMAN_H

#include <cstdint>

// Entry layout (64 bits):
//   bits 0-7    bits the entry consumes: its code bits plus its extra bits
//               (for a sub-table link: the root bits)
//   bits 8-15   the index width of the table the decoder looks in next:
//               the distance root after a length, the literal/length root
//               after a literal or a distance, the code-length root after
//               a code length (for a link: its sub-table's width)
//   bits 16-20  the kind flags below (none, or HUFFMAN_EXTRA alone: a
//               length or distance)
//   bits 24-31  its code bits alone, where its extra bits start
//   bits 32-39  its extra bits
// A length code whose extra bits fit in the root with it has an entry for
// each value of them: its value is the length itself, its code bits
// include the extra bits, and it has no extra bits left to read. Other
// lengths with extra bits are flagged HUFFMAN_EXTRA.
//   bits 48-63  the value: literal byte, length or distance base, code-length
//               symbol, or the sub-table's first index
// Bits 0-15 and bits 24-39 are each a bit field's place in the bits the
// entry starts with, as start and width: the next lookup's index, and the
// entry's extra bits (see huffmanField). The next widths are the roots
// below, which the decoder builds its codes with.
enum : uint64_t {
  HUFFMAN_LITERAL = 1u << 16,   // a literal byte
  HUFFMAN_END = 1u << 17,       // the end-of-block symbol
  HUFFMAN_SUBTABLE = 1u << 18,  // the code is longer than the root: look in the sub-table
  HUFFMAN_INVALID = 1u << 19,   // no code starts with these bits, or a symbol with no meaning
  HUFFMAN_EXTRA = 1u << 20,     // a length whose extra bits are still to be read
};

inline unsigned huffmanEntryBits(uint64_t entry) { return entry & 0xff; }
inline unsigned huffmanEntryCodeBits(uint64_t entry) { return (entry >> 24) & 0xff; }
inline unsigned huffmanEntryExtra(uint64_t entry) { return (entry >> 32) & 0xff; }
inline unsigned huffmanLinkWidth(uint64_t link) { return (link >> 8) & 0xff; }
inline unsigned huffmanEntryValue(uint64_t entry) { return unsigned(entry >> 48); }

// The bit field of bits that place gives: its bits 0-7 say where it starts,
// bits 8-15 how wide it is (up to 63 bits from a start under 64).
inline uint64_t huffmanField(uint64_t bits, uint64_t place) {
  return (bits >> (place & 63)) & ((uint64_t(1) << ((place >> 8) & 63)) - 1);
}

// The longest code, the codes' roots, and the most symbols a code has (the
// 288 literal/length symbols of the fixed code).
enum {
  HUFFMAN_MAX_BITS = 15,
  HUFFMAN_LITERAL_ROOT_BITS = 11,
  HUFFMAN_DISTANCE_ROOT_BITS = 8,
  HUFFMAN_CODE_LENGTH_ROOT_BITS = 7,
  HUFFMAN_MAX_SYMBOLS = 288
};

// Room for the root table and every sub-table. In a complete code each
// sub-table holds at least two codes and has at most 2^(15 - root) entries,
// so 288 literal/length symbols under a root of 11 bits need at most
// 2^11 + 144 * 2^4 entries, and 32 distance symbols under a root of 8 bits
// at most 2^8 + 16 * 2^7; the only incomplete codes accepted (one code of
// one bit, or none) have no sub-tables.
enum {
  HUFFMAN_TABLE_SIZE =
      (1 << HUFFMAN_LITERAL_ROOT_BITS) + 144 * (1 << (HUFFMAN_MAX_BITS - HUFFMAN_LITERAL_ROOT_BITS))
};

struct HuffmanCode {
  int rootBits = 0;
  uint64_t table[HUFFMAN_TABLE_SIZE];
};

// What kind of code is built: it decides which incomplete codes are accepted
// and what each symbol means.
enum HuffmanKind { HUFFMAN_CODE_LENGTHS, HUFFMAN_LITERALS, HUFFMAN_DISTANCES };

enum HuffmanBuildResult { HUFFMAN_BUILT = 0, HUFFMAN_BAD_LENGTHS, HUFFMAN_NO_ROOM };

// Builds the canonical code of lengths[0, count) (0 = symbol unused) into
// code with a root table of rootBits bits, using at most capacity entries of
// code->table. More than HUFFMAN_MAX_SYMBOLS symbols and over-subscribed
// codes are refused; incomplete ones too, except
// a literal or distance code made of one code of length 1 (what zlib
// accepts), and an empty code, whose every lookup is invalid.
HuffmanBuildResult buildHuffmanCode(const uint8_t *lengths, int count, HuffmanKind kind, int rootBits,
                                    HuffmanCode *code, int capacity = HUFFMAN_TABLE_SIZE);

#endif
