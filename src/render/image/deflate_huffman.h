// Huffman codes of the DEFLATE decoder: a binary tree of the canonical codes
// with a lookup table in front of it. The table resolves every code of up to
// `bits` bits in one step; a longer code's table entry names the tree node
// reached after those bits, and the walk goes on in the tree from there.
#ifndef QUORVEL_RENDER_DEFLATE_HUFFMAN_H
#define QUORVEL_RENDER_DEFLATE_HUFFMAN_H

#include <cstdint>

// Tree node: a leaf carries a symbol (>= 0) and its code length; an inner
// node carries symbol -1 and its two children (-1 when absent).
struct HuffmanNode {
  int16_t symbol;
  uint8_t length;
  int16_t child[2];
};

// The node pool shared by the trees of one block; emptied before each block.
enum { HUFFMAN_POOL_SIZE = 8003 };
struct HuffmanPool {
  HuffmanNode nodes[HUFFMAN_POOL_SIZE];
  int used = 0;
};

// Table entry layout: bits 0-15 the symbol (or, for a subtree, the node
// index), bits 16-20 the bits consumed, and the flags below.
enum : uint32_t {
  HUFFMAN_SUBTREE = 1u << 29,  // the code is longer than the table: walk the tree
  HUFFMAN_INVALID = 1u << 30,  // no code starts with these bits
};

enum { HUFFMAN_MAX_BITS = 15, HUFFMAN_MAX_TABLE_BITS = 10 };

struct HuffmanCode {
  int bits = 0;  // table index width
  uint32_t table[1 << HUFFMAN_MAX_TABLE_BITS];
};

// What kind of code is built; it decides which incomplete codes are accepted.
enum HuffmanKind { HUFFMAN_CODE_LENGTHS, HUFFMAN_LITERALS, HUFFMAN_DISTANCES };

enum HuffmanBuildResult { HUFFMAN_BUILT = 0, HUFFMAN_BAD_LENGTHS, HUFFMAN_NO_NODES };

// Builds the canonical code of lengths[0, count) (0 = symbol unused) into
// code with a table of tableBits bits, taking tree nodes from pool.
// Over-subscribed codes are refused; incomplete ones too, except a literal or
// distance code made of one code of length 1 (what zlib accepts), and an
// empty code, whose every lookup is invalid.
HuffmanBuildResult buildHuffmanCode(const uint8_t *lengths, int count, HuffmanKind kind, int tableBits,
                                    HuffmanPool *pool, HuffmanCode *code);

#endif
