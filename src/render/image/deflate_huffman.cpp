#include "render/image/deflate_huffman.h"

namespace {

uint32_t reverseBits(uint32_t code, int length) {
  uint32_t r = 0;
  for (int i = 0; i < length; i++) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

int newNode(HuffmanPool *pool) {
  if (pool->used >= HUFFMAN_POOL_SIZE)
    return -1;
  HuffmanNode &n = pool->nodes[pool->used];
  n.symbol = -1;
  n.length = 0;
  n.child[0] = n.child[1] = -1;
  return pool->used++;
}

// Puts a code longer than the table into the subtree hanging from its table
// entry: the bits after the first tableBits, in reading order.
bool insertLongCode(HuffmanCode *code, HuffmanPool *pool, uint32_t reversed, int length, int symbol) {
  uint32_t index = reversed & ((1u << code->bits) - 1);
  uint32_t &entry = code->table[index];
  if (!(entry & HUFFMAN_SUBTREE)) {
    int root = newNode(pool);
    if (root < 0)
      return false;
    entry = HUFFMAN_SUBTREE | (uint32_t(code->bits) << 16) | uint32_t(root);
  }
  int node = int(entry & 0xffff);
  for (int i = code->bits; i < length; i++) {
    int bit = (reversed >> i) & 1;
    int next = pool->nodes[node].child[bit];
    if (next < 0) {
      next = newNode(pool);
      if (next < 0)
        return false;
      pool->nodes[node].child[bit] = int16_t(next);
    }
    node = next;
  }
  pool->nodes[node].symbol = int16_t(symbol);
  pool->nodes[node].length = uint8_t(length);
  return true;
}

}  // namespace

HuffmanBuildResult buildHuffmanCode(const uint8_t *lengths, int count, HuffmanKind kind, int tableBits,
                                    HuffmanPool *pool, HuffmanCode *code) {
  int perLength[HUFFMAN_MAX_BITS + 1] = {0};
  int longest = 0;
  for (int s = 0; s < count; s++) {
    if (lengths[s] > HUFFMAN_MAX_BITS)
      return HUFFMAN_BAD_LENGTHS;
    perLength[lengths[s]]++;
    if (lengths[s] > longest)
      longest = lengths[s];
  }
  perLength[0] = 0;

  // Kraft sum: more codes of a length than the shorter ones leave room for
  // means two symbols share a code; fewer leaves bit patterns with no symbol.
  int left = 1;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++) {
    left = (left << 1) - perLength[len];
    if (left < 0)
      return HUFFMAN_BAD_LENGTHS;
  }
  if (longest == 0 && kind == HUFFMAN_CODE_LENGTHS)
    return HUFFMAN_BAD_LENGTHS;
  if (longest > 0 && left > 0 && (kind == HUFFMAN_CODE_LENGTHS || longest != 1))
    return HUFFMAN_BAD_LENGTHS;

  code->bits = tableBits;
  uint32_t size = 1u << tableBits;
  for (uint32_t i = 0; i < size; i++)
    code->table[i] = HUFFMAN_INVALID;

  // Canonical codes (RFC 1951 3.2.2): first code of each length, then
  // consecutive codes in symbol order.
  uint32_t next[HUFFMAN_MAX_BITS + 2] = {0};
  uint32_t c = 0;
  for (int len = 1; len <= HUFFMAN_MAX_BITS; len++) {
    c = (c + uint32_t(perLength[len - 1])) << 1;
    next[len] = c;
  }
  for (int s = 0; s < count; s++) {
    int len = lengths[s];
    if (len == 0)
      continue;
    uint32_t reversed = reverseBits(next[len]++, len);
    if (len <= tableBits) {
      uint32_t entry = (uint32_t(len) << 16) | uint32_t(s);
      for (uint32_t i = reversed; i < size; i += 1u << len)
        code->table[i] = entry;
    } else if (!insertLongCode(code, pool, reversed, len, s)) {
      return HUFFMAN_NO_NODES;
    }
  }
  return HUFFMAN_BUILT;
}
