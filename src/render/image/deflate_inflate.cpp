// DEFLATE block decoding. Bits are read least significant first from a
// 64-bit buffer refilled from the input; the buffer never takes a byte past
// the input's end, and every read checks that the bits it needs are there.
#include "render/image/deflate_inflate.h"

#include <cstring>

#include "render/image/deflate_huffman.h"

namespace {

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum { LITERAL_TABLE_BITS = 10, DISTANCE_TABLE_BITS = 8, CODE_LENGTH_TABLE_BITS = 7 };

struct BitReader {
  const uint8_t *in;
  const uint8_t *end;
  uint64_t buffer = 0;
  unsigned count = 0;  // valid bits in buffer

  // Tops the buffer up to at least 56 bits, or to what the input has left.
  void refill() {
    if (end - in >= 8) {
      uint64_t word;
      std::memcpy(&word, in, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      word = __builtin_bswap64(word);
#endif
      buffer |= word << count;
      in += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56 && in < end) {
        buffer |= uint64_t(*in++) << count;
        count += 8;
      }
    }
  }
  bool has(unsigned n) const { return count >= n; }
  uint32_t peek(unsigned n) const { return uint32_t(buffer & ((uint64_t(1) << n) - 1)); }
  void drop(unsigned n) {
    buffer >>= n;
    count -= n;
  }
  // Reads n bits (n <= 32) or fails when the input has fewer left.
  bool read(unsigned n, uint32_t *value) {
    if (count < n) {
      refill();
      if (count < n)
        return false;
    }
    *value = peek(n);
    drop(n);
    return true;
  }
  // Drops the bits up to the next byte boundary and gives the whole bytes
  // still in the buffer back to the input, so bytes can be read directly.
  void alignToByte() {
    drop(count & 7);
    in -= count >> 3;
    buffer = 0;
    count = 0;
  }
};

// Decodes one symbol. Returns the symbol, or -1 for an invalid code and -2
// when the input ends inside the code.
inline int decodeSymbol(BitReader &br, const HuffmanCode &code, const HuffmanPool &pool) {
  if (br.count < HUFFMAN_MAX_BITS)
    br.refill();
  uint32_t entry = code.table[br.peek(unsigned(code.bits))];
  if (!(entry & (HUFFMAN_SUBTREE | HUFFMAN_INVALID))) {
    unsigned length = (entry >> 16) & 0x1f;
    if (length > br.count)
      return -2;
    br.drop(length);
    return int(entry & 0xffff);
  }
  // Only an empty code or a one-code code has invalid entries, and there the
  // first bit alone decides.
  if (entry & HUFFMAN_INVALID)
    return br.count == 0 ? -2 : -1;
  // A long code: the table consumed its first bits; walk the rest.
  if (unsigned(code.bits) > br.count)
    return -2;
  br.drop(unsigned(code.bits));
  int node = int(entry & 0xffff);
  while (pool.nodes[node].symbol < 0) {
    if (br.count == 0)
      return -2;
    int next = pool.nodes[node].child[br.buffer & 1];
    if (next < 0)
      return -1;
    br.drop(1);
    node = next;
  }
  return pool.nodes[node].symbol;
}

struct Inflater {
  BitReader br;
  uint8_t *out;
  size_t pos;
  size_t limit;
  HuffmanPool pool;
  HuffmanCode literals;
  HuffmanCode distances;

  int storedBlock();
  int fixedCodes();
  int dynamicCodes();
  int huffmanBlock();
  int copyMatch(size_t length, size_t distance);
};

int Inflater::storedBlock() {
  br.alignToByte();
  if (br.end - br.in < 4)
    return INFLATE_TRUNCATED;
  unsigned len = unsigned(br.in[0]) | unsigned(br.in[1]) << 8;
  unsigned nlen = unsigned(br.in[2]) | unsigned(br.in[3]) << 8;
  br.in += 4;
  if (len != (~nlen & 0xffff))
    return INFLATE_BAD_STORED_LENGTH;
  size_t available = size_t(br.end - br.in);
  size_t room = limit - pos;
  size_t n = len;
  if (n > room)
    n = room;
  if (n > available)
    n = available;
  if (n > 0)
    std::memcpy(out + pos, br.in, n);
  pos += n;
  br.in += n;
  if (n < len)
    return len > room ? INFLATE_OUTPUT_FULL : INFLATE_TRUNCATED;
  return INFLATE_OK;
}

int Inflater::fixedCodes() {
  uint8_t lengths[288 + 32];
  int s = 0;
  for (; s < 144; s++)
    lengths[s] = 8;
  for (; s < 256; s++)
    lengths[s] = 9;
  for (; s < 280; s++)
    lengths[s] = 7;
  for (; s < 288; s++)
    lengths[s] = 8;
  // All 32 five-bit distance codes, so that 30 and 31 decode and are then
  // refused as meaningless, as zlib does.
  for (int d = 0; d < 32; d++)
    lengths[288 + d] = 5;
  if (buildHuffmanCode(lengths, 288, HUFFMAN_LITERALS, LITERAL_TABLE_BITS, &pool, &literals) != HUFFMAN_BUILT ||
      buildHuffmanCode(lengths + 288, 32, HUFFMAN_DISTANCES, DISTANCE_TABLE_BITS, &pool, &distances) !=
          HUFFMAN_BUILT)
    return INFLATE_POOL_EXHAUSTED;
  return INFLATE_OK;
}

int buildResultStatus(HuffmanBuildResult r) {
  return r == HUFFMAN_BUILT ? INFLATE_OK : r == HUFFMAN_NO_NODES ? INFLATE_POOL_EXHAUSTED : INFLATE_BAD_CODE_LENGTHS;
}

int Inflater::dynamicCodes() {
  uint32_t hlit, hdist, hclen;
  if (!br.read(5, &hlit) || !br.read(5, &hdist) || !br.read(4, &hclen))
    return INFLATE_TRUNCATED;
  int literalCount = int(hlit) + 257, distanceCount = int(hdist) + 1;
  // RFC 1951 knows 286 literal/length and 30 distance symbols.
  if (literalCount > 286 || distanceCount > 30)
    return INFLATE_BAD_CODE_LENGTHS;

  uint8_t codeLengthLengths[19] = {0};
  for (unsigned i = 0; i < hclen + 4; i++) {
    uint32_t v;
    if (!br.read(3, &v))
      return INFLATE_TRUNCATED;
    codeLengthLengths[kCodeLengthOrder[i]] = uint8_t(v);
  }
  HuffmanCode codeLengths;
  int status = buildResultStatus(
      buildHuffmanCode(codeLengthLengths, 19, HUFFMAN_CODE_LENGTHS, CODE_LENGTH_TABLE_BITS, &pool, &codeLengths));
  if (status != INFLATE_OK)
    return status;

  // The literal and distance lengths form one sequence; a repeat may run
  // from the first part into the second but not past the end.
  uint8_t lengths[286 + 30];
  int total = literalCount + distanceCount;
  int n = 0;
  while (n < total) {
    int symbol = decodeSymbol(br, codeLengths, pool);
    if (symbol < 0)
      return symbol == -2 ? INFLATE_TRUNCATED : INFLATE_BAD_CODE;
    if (symbol < 16) {
      lengths[n++] = uint8_t(symbol);
      continue;
    }
    uint8_t value = 0;
    uint32_t extra;
    int repeat;
    if (symbol == 16) {
      if (n == 0)
        return INFLATE_BAD_CODE_LENGTHS;
      value = lengths[n - 1];
      if (!br.read(2, &extra))
        return INFLATE_TRUNCATED;
      repeat = 3 + int(extra);
    } else if (symbol == 17) {
      if (!br.read(3, &extra))
        return INFLATE_TRUNCATED;
      repeat = 3 + int(extra);
    } else {
      if (!br.read(7, &extra))
        return INFLATE_TRUNCATED;
      repeat = 11 + int(extra);
    }
    if (n + repeat > total)
      return INFLATE_BAD_CODE_LENGTHS;
    std::memset(lengths + n, value, size_t(repeat));
    n += repeat;
  }
  // A block without an end-of-block code could never end.
  if (lengths[256] == 0)
    return INFLATE_BAD_CODE_LENGTHS;
  status = buildResultStatus(
      buildHuffmanCode(lengths, literalCount, HUFFMAN_LITERALS, LITERAL_TABLE_BITS, &pool, &literals));
  if (status != INFLATE_OK)
    return status;
  return buildResultStatus(buildHuffmanCode(lengths + literalCount, distanceCount, HUFFMAN_DISTANCES,
                                            DISTANCE_TABLE_BITS, &pool, &distances));
}

// Copies length bytes from distance back. Overlapping copies repeat the
// recent bytes, as a byte-at-a-time copy does; the wide copies below give
// the same result. A copy that would pass the limit is cut there.
int Inflater::copyMatch(size_t length, size_t distance) {
  if (distance > pos)
    return INFLATE_BAD_DISTANCE;
  int status = INFLATE_OK;
  size_t room = limit - pos;
  if (length > room) {
    length = room;
    status = INFLATE_OUTPUT_FULL;
  }
  uint8_t *dst = out + pos;
  const uint8_t *src = dst - distance;
  pos += length;
  if (distance >= 8 && room >= length + 8) {
    // Eight bytes at a time; the last chunk may write up to 7 bytes past the
    // copy, still inside the output, and later bytes overwrite them.
    uint8_t *stop = dst + length;
    while (dst < stop) {
      uint64_t chunk;
      std::memcpy(&chunk, src, 8);
      std::memcpy(dst, &chunk, 8);
      dst += 8;
      src += 8;
    }
  } else if (distance == 1) {
    std::memset(dst, *src, length);
  } else {
    for (size_t i = 0; i < length; i++)
      dst[i] = src[i];
  }
  return status;
}

int Inflater::huffmanBlock() {
  for (;;) {
    int symbol = decodeSymbol(br, literals, pool);
    if (symbol < 0)
      return symbol == -2 ? INFLATE_TRUNCATED : INFLATE_BAD_CODE;
    if (symbol < 256) {
      if (pos >= limit)
        return INFLATE_OUTPUT_FULL;
      out[pos++] = uint8_t(symbol);
      continue;
    }
    if (symbol == 256)
      return INFLATE_OK;
    symbol -= 257;
    if (symbol >= 29)
      return INFLATE_BAD_CODE;
    uint32_t extra;
    if (!br.read(kLengthExtra[symbol], &extra))
      return INFLATE_TRUNCATED;
    size_t length = kLengthBase[symbol] + extra;
    int d = decodeSymbol(br, distances, pool);
    if (d < 0)
      return d == -2 ? INFLATE_TRUNCATED : INFLATE_BAD_CODE;
    if (d >= 30)
      return INFLATE_BAD_CODE;
    if (!br.read(kDistanceExtra[d], &extra))
      return INFLATE_TRUNCATED;
    size_t distance = kDistanceBase[d] + extra;
    int status = copyMatch(length, distance);
    if (status != INFLATE_OK)
      return status;
  }
}

uint32_t adler32(const uint8_t *data, size_t size) {
  uint32_t a = 1, b = 0;
  // 5552 is the longest run whose sums cannot overflow 32 bits.
  while (size > 0) {
    size_t n = size < 5552 ? size : 5552;
    size -= n;
    while (n--) {
      a += *data++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

}  // namespace

InflateResult inflateBlocks(const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                            size_t start, size_t *consumed) {
  // The inflater (node pool and tables, about 72 KiB) lives on the stack:
  // decoding allocates nothing.
  Inflater inf;
  inf.br.in = input;
  inf.br.end = input + inputSize;
  inf.out = output;
  inf.pos = start < outputSize ? start : outputSize;
  inf.limit = outputSize;
  int status = INFLATE_OK;
  for (;;) {
    uint32_t header;
    if (!inf.br.read(3, &header)) {
      status = INFLATE_TRUNCATED;
      break;
    }
    inf.pool.used = 0;
    uint32_t type = header >> 1;
    if (type == 0)
      status = inf.storedBlock();
    else if (type == 1)
      status = inf.fixedCodes();
    else if (type == 2)
      status = inf.dynamicCodes();
    else
      status = INFLATE_BAD_BLOCK_TYPE;
    if (status == INFLATE_OK && type != 0)
      status = inf.huffmanBlock();
    if (status != INFLATE_OK || (header & 1))
      break;
  }
  if (consumed) {
    inf.br.alignToByte();
    *consumed = size_t(inf.br.in - input);
  }
  InflateResult result;
  result.status = status;
  result.length = inf.pos;
  return result;
}

InflateResult inflateZlib(const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                          size_t start) {
  size_t begin = start < outputSize ? start : outputSize;
  InflateResult result;
  result.length = begin;
  if (inputSize < 2) {
    result.status = INFLATE_TRUNCATED;
    return result;
  }
  // Method 8 (deflate), a window of at most 32 KiB, header check bits, no
  // preset dictionary.
  unsigned cmf = input[0], flg = input[1];
  if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) {
    result.status = INFLATE_BAD_HEADER;
    return result;
  }
  size_t used = 0;
  result = inflateBlocks(input + 2, inputSize - 2, output, outputSize, begin, &used);
  if (result.status != INFLATE_OK)
    return result;
  const uint8_t *trailer = input + 2 + used;
  if (size_t(input + inputSize - trailer) < 4) {
    result.status = INFLATE_TRUNCATED;
    return result;
  }
  uint32_t expected = uint32_t(trailer[0]) << 24 | uint32_t(trailer[1]) << 16 | uint32_t(trailer[2]) << 8 | trailer[3];
  if (adler32(output + begin, result.length - begin) != expected)
    result.status = INFLATE_BAD_CHECKSUM;
  return result;
}

const char *inflateStatusText(int status) {
  switch (status) {
  case INFLATE_OK: return "ok";
  case INFLATE_TRUNCATED: return "truncated compressed data";
  case INFLATE_BAD_HEADER: return "bad zlib header";
  case INFLATE_BAD_BLOCK_TYPE: return "invalid block type 3";
  case INFLATE_BAD_STORED_LENGTH: return "stored block length does not match its complement";
  case INFLATE_BAD_CODE_LENGTHS: return "invalid code lengths";
  case INFLATE_BAD_CODE: return "invalid code";
  case INFLATE_BAD_DISTANCE: return "distance too far back";
  case INFLATE_OUTPUT_FULL: return "more data than the output holds";
  case INFLATE_POOL_EXHAUSTED: return "code trees too large";
  case INFLATE_BAD_CHECKSUM: return "Adler-32 checksum mismatch";
  default: return "unknown inflate status";
  }
}
