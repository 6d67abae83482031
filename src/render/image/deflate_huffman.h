// Huffman codes of the DEFLATE decoder as lookup tables. A root table of
// `rootBits` bits resolves every code of up to that many bits in one step;
// the entry of a longer code's first bits points to a sub-table indexed by
// the bits that follow. Each entry already holds what the symbol means (a
// literal byte, a length or distance base with its extra-bit count, the end
// of the block), so a decoder needs no second table to interpret it.
#ifndef QUORVEL_RENDER_DEFLATE_HUFFMAN_H
#define QUORVEL_RENDER_DEFLATE_HUFFMAN_H

#include <cstdint>

// Entry layout:
//   bits 0-4    bits the entry consumes: its code bits plus its extra bits
//               (for a sub-table link: the root bits); bit 5 is always 0,
//               so a shift by the entry's low 6 bits takes exactly these
//   bits 8-11   its code bits alone, the extra bits following them (for a
//               sub-table link: the sub-table's index width)
//   bits 12-15  the kind flags below (none: a length or distance, whose
//               bits 8 to 13 are then its code bits, so a shift by them
//               needs no mask either)
//   bits 16-31  the value: literal byte, length or distance base, code-length
//               symbol, or the sub-table's first index
enum : uint32_t {
  HUFFMAN_LITERAL = 1u << 12,   // a literal byte
  HUFFMAN_END = 1u << 13,       // the end-of-block symbol
  HUFFMAN_SUBTABLE = 1u << 14,  // the code is longer than the root: look in the sub-table
  HUFFMAN_INVALID = 1u << 15,   // no code starts with these bits, or a symbol with no meaning
};

inline unsigned huffmanEntryBits(uint32_t entry) { return entry & 0x1f; }
inline unsigned huffmanEntryCodeBits(uint32_t entry) { return (entry >> 8) & 0xf; }
inline unsigned huffmanEntryExtra(uint32_t entry) {
  return huffmanEntryBits(entry) - huffmanEntryCodeBits(entry);
}
inline unsigned huffmanLinkWidth(uint32_t link) { return (link >> 8) & 0xf; }
inline unsigned huffmanEntryValue(uint32_t entry) { return entry >> 16; }

// The longest code, the literal/length code's root, and the most symbols a
// code has (the 288 literal/length symbols of the fixed code).
enum { HUFFMAN_MAX_BITS = 15, HUFFMAN_LITERAL_ROOT_BITS = 11, HUFFMAN_MAX_SYMBOLS = 288 };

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
  uint32_t table[HUFFMAN_TABLE_SIZE];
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
