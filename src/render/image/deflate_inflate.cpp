// DEFLATE block decoding. Bits are read least significant first from a
// 64-bit buffer refilled from the input. A Huffman block is decoded by two
// loops over the same tables: a fast one that runs while plenty of input and
// output room are left, refilling the buffer without checks, taking a whole
// code with its extra bits per lookup and copying matches in whole words;
// and a careful one for the block's last bytes, where every read and write
// is checked and the buffer never takes a byte past the input's end.
#include "render/image/deflate_inflate.h"

#include <cstring>

#include "render/image/decoder_path.h"
#include "render/image/deflate_huffman.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const uint8_t CODE_LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum {
  LITERAL_ROOT_BITS = HUFFMAN_LITERAL_ROOT_BITS,
  DISTANCE_ROOT_BITS = HUFFMAN_DISTANCE_ROOT_BITS,
  CODE_LENGTH_ROOT_BITS = HUFFMAN_CODE_LENGTH_ROOT_BITS
};

// The fast loop's margins. One round refills once (8 bytes read, at most 7
// taken) and writes a literal or a match of up to 258 bytes, whose chunk
// copies write at most 288 bytes; a short-distance match reads the word
// before it.
enum { FAST_INPUT_MARGIN = 16, FAST_OUTPUT_MARGIN = 258 + 32 };

// The farthest a match reaches back: the last distance code's base and
// extra bits.
enum { MAX_DISTANCE = 32768 };

// A zlib stream's Adler-32 is summed over each slice of this many output
// bytes the fast loop produces, while the slice is still in the cache: a
// block of long matches can fill megabytes, and summing them at the
// block's end would read them back from memory.
enum { SUM_SLICE = 32 << 10 };

// A match at a distance under 8 bytes (a pattern shorter than a word, as
// the fast loop's copy tells) repeats the bytes before it, and matches
// that follow each other at the same distance make one run of them: a flat
// stretch of a picture is one run, of matches of the longest length. The
// fast loop notes such matches of RUN_MATCH_LEAST bytes or more as runs
// (at most RUN_RECORDS a slice), and a run of RUN_LEAST bytes or more is
// summed from its pattern (adler32Repeat) rather than read; a shorter one
// costs less to read than to set apart, and noting every short match cost
// more than it saved.
enum { RUN_MATCH_LEAST = 128, RUN_RECORDS = 64, RUN_LEAST = 1024 };

// The fast loop is also built for x86-64 processors with AVX2, BMI1 and
// BMI2 (32-byte moves, shifts by any register, bit-field extracts) and
// picked at run time where the processor has them and the decoder path
// allows them (render/image/decoder_path.h). The match copy and its chunk
// copies are always inlined, so that each build of the loop has copies of
// its own: one built for the baseline and called would move 16 bytes at a
// time in the AVX2 build too.
#define COPY_INLINE __attribute__((always_inline)) inline
#if defined(__x86_64__) && defined(__GNUC__)
#define FAST_LOOP_X86 1
#endif

inline uint64_t load64(const uint8_t *p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

inline void store64(uint8_t *p, uint64_t word) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  std::memcpy(p, &word, 8);
}

// Copies of a fixed size, for source chunks that end where the
// destination's begins or earlier, so they never overlap.
COPY_INLINE void copy8(uint8_t *dst, const uint8_t *src) { std::memcpy(dst, src, 8); }
COPY_INLINE void copy16(uint8_t *dst, const uint8_t *src) { std::memcpy(dst, src, 16); }
// 32 bytes held in registers, loaded whole before they are stored. Each
// build of the fast loop has its own kind: one 32-byte register in the
// AVX2 build; two 16-byte ones in the baseline build, where a 32-byte
// vector type would go through the stack (the compiler splits it in
// memory when the processor has no 32-byte registers). Values of them stay
// in locals (passing one to a function would depend on the build's ABI).
typedef uint8_t Chunk32 __attribute__((vector_size(32)));
struct WideChunk {
  Chunk32 v;
  void load(const uint8_t *p) { std::memcpy(&v, p, 32); }
  void store(uint8_t *p) const { std::memcpy(p, &v, 32); }
};
#if defined(__SSE2__)
struct PairChunk {
  __m128i low, high;
  void load(const uint8_t *p) {
    low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
  }
  void store(uint8_t *p) const {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16), high);
  }
};
#else
struct PairChunk {
  uint64_t words[4];
  void load(const uint8_t *p) { std::memcpy(words, p, 32); }
  void store(uint8_t *p) const { std::memcpy(p, words, 32); }
};
#endif

template <class Chunk> COPY_INLINE void copy32(uint8_t *dst, const uint8_t *src) {
  Chunk c;
  c.load(src);
  c.store(dst);
}

// 32-byte chunks from src to dst until dst reaches stop, at a distance of
// 32 or more.
template <class Chunk> COPY_INLINE void copy32Until(uint8_t *dst, const uint8_t *src, const uint8_t *stop) {
  do {
    copy32<Chunk>(dst, src);
    dst += 32;
    src += 32;
  } while (dst < stop);
}

inline uint64_t lowBits(unsigned n) { return (uint64_t(1) << n) - 1; }

struct BitReader {
  const uint8_t *in;
  const uint8_t *end;
  uint64_t buffer = 0;
  unsigned count = 0;  // valid bits in buffer

  // Tops the buffer up to at least 56 bits from 8 bytes of input, which
  // must be there. The bits above count then hold the next input bits, which
  // the next refill puts in the same places again.
  void refillFast() {
    buffer |= load64(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  }
  // Tops the buffer up to at least 56 bits, or to what the input has left.
  void refill() {
    if (end - in >= 8) {
      refillFast();
    } else {
      while (count <= 56 && in < end) {
        buffer |= uint64_t(*in++) << count;
        count += 8;
      }
    }
  }
  uint32_t peek(unsigned n) const { return uint32_t(buffer & lowBits(n)); }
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

// The entry of the code at the front of bits in a table with a root of
// rootMask: a root entry, or for a long code the sub-table's entry once the
// root bits are dropped from bits (and counted in *dropped).
inline uint64_t lookUp(const uint64_t *table, uint64_t rootMask, uint64_t &bits, unsigned *dropped) {
  uint64_t entry = table[bits & rootMask];
  if (__builtin_expect(!(entry & HUFFMAN_SUBTABLE), 1))
    return entry;
  unsigned root = huffmanEntryBits(entry);
  bits >>= root;
  *dropped += root;
  return table[huffmanEntryValue(entry) + (bits & lowBits(huffmanLinkWidth(entry)))];
}

// Decodes one code with every read checked and consumes its code bits (not
// its extra bits): INFLATE_TRUNCATED when the input ends inside the code,
// INFLATE_BAD_CODE for bits that are no code or a symbol with no meaning.
int decodeCareful(BitReader &br, const HuffmanCode &code, uint64_t *entry) {
  if (br.count < HUFFMAN_MAX_BITS)
    br.refill();
  uint64_t bits = br.buffer;
  unsigned codeBits = 0;
  uint64_t e = lookUp(code.table, lowBits(unsigned(code.rootBits)), bits, &codeBits);
  codeBits += huffmanEntryCodeBits(e);
  if (codeBits > br.count)
    return INFLATE_TRUNCATED;
  if (e & HUFFMAN_INVALID)
    return INFLATE_BAD_CODE;
  br.drop(codeBits);
  *entry = e;
  return INFLATE_OK;
}

// An entry's value plus its extra bits, read carefully.
bool readExtra(BitReader &br, uint64_t entry, size_t *value) {
  uint32_t extra;
  if (!br.read(huffmanEntryExtra(entry), &extra))
    return false;
  *value = huffmanEntryValue(entry) + extra;
  return true;
}

// Reads total literal and distance code lengths with the code-length
// code (RFC 1951 3.2.7) into lengths. The codes are at most 7 bits and
// their entries carry the extra bits of the repeat codes, so a code with
// its extra bits takes at most 14 bits. The bit state is kept in a copy in
// locals: the stores of the lengths, bytes, could otherwise be taken to
// change it, and it would be read back from memory for every code.
int readCodeLengths(BitReader &reader, const HuffmanCode &code, uint8_t *lengths, int total) {
  BitReader br = reader;
  int status = INFLATE_OK;
  for (int n = 0; n < total;) {
    if (br.count < 14)
      br.refill();
    uint64_t e = code.table[br.buffer & lowBits(CODE_LENGTH_ROOT_BITS)];
    if (huffmanEntryCodeBits(e) > br.count) {
      status = INFLATE_TRUNCATED;
      break;
    }
    if (e & HUFFMAN_INVALID) {
      status = INFLATE_BAD_CODE;
      break;
    }
    unsigned symbol = huffmanEntryValue(e);
    if (symbol < 16) {
      br.drop(huffmanEntryCodeBits(e));
      lengths[n++] = uint8_t(symbol);
      continue;
    }
    // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros,
    // 18 writes 11 to 138; a repeat may run from the literal lengths into
    // the distance lengths, but not past them.
    if (symbol == 16 && n == 0) {
      status = INFLATE_BAD_CODE_LENGTHS;
      break;
    }
    if (huffmanEntryBits(e) > br.count) {
      status = INFLATE_TRUNCATED;
      break;
    }
    int repeat = (symbol == 18 ? 11 : 3) + int(br.peek(huffmanEntryBits(e)) >> huffmanEntryCodeBits(e));
    br.drop(huffmanEntryBits(e));
    if (n + repeat > total) {
      status = INFLATE_BAD_CODE_LENGTHS;
      break;
    }
    std::memset(lengths + n, symbol == 16 ? lengths[n - 1] : 0, size_t(repeat));
    n += repeat;
  }
  reader = br;
  return status;
}

struct Inflater {
  BitReader br;
  uint8_t *out;
  size_t pos;
  size_t limit;
  // For a zlib stream, the Adler-32 of out[start, summedTo): stored blocks
  // are summed as they are copied, the rest of the output at their turn
  // and at the end.
  bool summing = false;
  uint32_t adler = 1;
  size_t summedTo = 0;
  // Set by the fast loop when it stopped at the end of its slice of the
  // output (see SUM_SLICE) with input and room left.
  bool sliceEnded = false;
  // The runs of short-distance matches in out[summedTo, pos) long enough
  // to be summed apart, in order (see RUN_LEAST), and the run the fast loop
  // is noting, which the next match may lengthen (none: period 0).
  struct Run {
    size_t start, end, period;
  };
  Run runs[RUN_RECORDS];
  size_t runCount = 0;
  Run openRun = {0, 0, 0};
  HuffmanCode literals;
  HuffmanCode distances;
  // The codes of the current block: the two above, or the fixed ones.
  const HuffmanCode *literalCode = &literals;
  const HuffmanCode *distanceCode = &distances;

  int storedBlock();
  int fixedCodes();
  int dynamicCodes();
  int huffmanBlock();
  int fastLoop(bool *done);
  template <class Index> int fastLoopWith(bool *done);
#if defined(FAST_LOOP_X86)
  int fastLoopX86(bool *done);
#endif
  int copyMatch(size_t length, size_t distance);
  void noteRun(size_t start, size_t length, size_t period);
  void closeRun();
  void sumOutput();
};

// Notes a match of out[start, start + length) at a distance of period: it
// lengthens the open run where it goes on from it, or else opens a run of
// its own, and the run it closes is kept if it is long enough.
void Inflater::noteRun(size_t start, size_t length, size_t period) {
  if (openRun.end == start && openRun.period == period) {
    openRun.end = start + length;
    return;
  }
  closeRun();
  openRun = {start, start + length, period};
}

void Inflater::closeRun() {
  if (openRun.end - openRun.start >= RUN_LEAST && runCount < RUN_RECORDS)
    runs[runCount++] = openRun;
  openRun = {0, 0, 0};
}

// Continues the Adler-32 over out[summedTo, pos): the long runs from their
// patterns, the bytes between them as they are.
void Inflater::sumOutput() {
  closeRun();
  for (size_t k = 0; k < runCount; k++) {
    const Run &run = runs[k];
    adler = adler32Checksum(adler, out + summedTo, run.start - summedTo);
    adler = adler32Repeat(adler, out + run.start - run.period, run.period, run.end - run.start);
    summedTo = run.end;
  }
  runCount = 0;
  adler = adler32Checksum(adler, out + summedTo, pos - summedTo);
  summedTo = pos;
}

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
  if (n > 0 && summing) {
    sumOutput();
    adler = adler32Copy(adler, out + pos, br.in, n);
    summedTo = pos + n;
  } else if (n > 0) {
    std::memcpy(out + pos, br.in, n);
  }
  pos += n;
  br.in += n;
  if (n < len)
    return len > room ? INFLATE_OUTPUT_FULL : INFLATE_TRUNCATED;
  return INFLATE_OK;
}

int buildResultStatus(HuffmanBuildResult r) {
  return r == HUFFMAN_BUILT     ? INFLATE_OK
         : r == HUFFMAN_NO_ROOM ? INFLATE_POOL_EXHAUSTED
                                : INFLATE_BAD_CODE_LENGTHS;
}

// The fixed codes (RFC 1951 3.2.6), built once on first use: short
// streams are often one fixed block, and building the tables would cost
// more than decoding it.
struct FixedCodes {
  HuffmanCode literals;
  HuffmanCode distances;
  FixedCodes() {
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
    // All 32 five-bit distance codes, so that 30 and 31 decode and are
    // then refused as meaningless, as zlib does.
    for (int d = 0; d < 32; d++)
      lengths[288 + d] = 5;
    buildHuffmanCode(lengths, 288, HUFFMAN_LITERALS, LITERAL_ROOT_BITS, &literals);
    buildHuffmanCode(lengths + 288, 32, HUFFMAN_DISTANCES, DISTANCE_ROOT_BITS, &distances);
  }
};

int Inflater::fixedCodes() {
  static const FixedCodes fixed;
  literalCode = &fixed.literals;
  distanceCode = &fixed.distances;
  return INFLATE_OK;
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
    codeLengthLengths[CODE_LENGTH_ORDER[i]] = uint8_t(v);
  }
  // The code-length code lives in the distance tables until the distance
  // code itself is built.
  HuffmanCode &codeLengths = distances;
  int status = buildResultStatus(
      buildHuffmanCode(codeLengthLengths, 19, HUFFMAN_CODE_LENGTHS, CODE_LENGTH_ROOT_BITS, &codeLengths));
  if (status != INFLATE_OK)
    return status;

  // The literal and distance lengths form one sequence.
  uint8_t lengths[286 + 30];
  status = readCodeLengths(br, codeLengths, lengths, literalCount + distanceCount);
  if (status != INFLATE_OK)
    return status;
  // A block without an end-of-block code could never end.
  if (lengths[256] == 0)
    return INFLATE_BAD_CODE_LENGTHS;
  status = buildResultStatus(
      buildHuffmanCode(lengths, literalCount, HUFFMAN_LITERALS, LITERAL_ROOT_BITS, &literals));
  if (status != INFLATE_OK)
    return status;
  status = buildResultStatus(buildHuffmanCode(lengths + literalCount, distanceCount, HUFFMAN_DISTANCES,
                                              DISTANCE_ROOT_BITS, &distances));
  literalCode = &literals;
  distanceCode = &distances;
  return status;
}

// Copies length bytes from distance back, in the careful loop. Overlapping
// copies repeat the recent bytes, as a byte-at-a-time copy does. A copy
// that would pass the limit is cut there.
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
  // A stream's last bytes are often a run of one byte (the blank bottom of
  // a picture): whole runs and copies that do not overlap go at once.
  if (distance == 1)
    std::memset(dst, src[0], length);
  else if (distance >= length)
    std::memcpy(dst, src, length);
  else
    for (size_t i = 0; i < length; i++)
      dst[i] = src[i];
  return status;
}

// The fast loop's match copy. It writes whole chunks, up to 31 bytes past
// the match, inside the output margin: past what has been decoded, where
// later symbols write over them.
//
// A match no longer than its distance, nearly every one, reads nothing it
// writes: one test of that sends near and far matches down one path, where
// a test of the distance would often be mispredicted. Its first 64 bytes
// are read whole before they are written, so that the bytes past the
// match may come from anywhere, its own output included.
//
// The lengths of picture rows' matches spread evenly over 8 to 64 bytes,
// and a test of the length there is mispredicted about one time in three;
// it is resolved late, as the length is the last thing a round works out,
// and the work done past it is lost. So a match of up to 64 bytes takes no
// branch on its length: its second chunk goes 32 bytes on when it is
// longer than 32, and otherwise writes the first chunk again from the same
// bytes, which the loads of the first chunk have just read.
//
// A longer match repeats its last distance bytes. Each chunk read (32
// bytes at a distance of 32 or more, 16 at 16 or more, else 8) lies wholly
// before the chunk written, or was written already. A distance under 8
// repeats a pattern of that many bytes: it is spread over a word in
// registers and stored in steps of whole periods. Returns whether the match
// was such a pattern (see RUN_MATCH_LEAST).
template <class Chunk> COPY_INLINE bool copyFast(uint8_t *dst, size_t length, size_t distance) {
  const uint8_t *src = dst - distance;
  uint8_t *stop = dst + length;
  if (length <= distance) {
    // 32 for a length of 33 to 64, 0 for one of up to 32, with no branch.
    // A longer match goes on with whole chunks from the end of the second.
    size_t second = (length - 1) & 32;
    Chunk first, next;
    first.load(src);
    next.load(src + second);
    first.store(dst);
    next.store(dst + second);
    if (length <= 64)
      return false;
    copy32Until<Chunk>(dst + second + 32, src + second + 32, stop);
    return false;
  }
  // The first bytes are copied without a loop branch or a test of the
  // length, which would often be mispredicted; writing bytes past the
  // match costs less.
  if (distance >= 32) {
    copy32<Chunk>(dst, src);
    copy32<Chunk>(dst + 32, src + 32);
    if (length <= 64)
      return false;
    copy32Until<Chunk>(dst + 64, src + 64, stop);
    return false;
  }
  if (distance >= 8) {
    copy8(dst, src);
    copy8(dst + 8, src + 8);
    copy8(dst + 16, src + 16);
    copy8(dst + 24, src + 24);
    if (length <= 32)
      return false;
    dst += 32;
    src += 32;
    if (distance >= 16) {
      do {
        copy16(dst, src);
        dst += 16;
        src += 16;
      } while (dst < stop);
      return false;
    }
    do {
      copy8(dst, src);
      copy8(dst + 8, src + 8);
      dst += 16;
      src += 16;
    } while (dst < stop);
    return false;
  }
  // Multiplying the pattern's bytes by ones spaced a period apart puts
  // copies of it side by side, which cannot carry into each other.
  static const uint64_t SPREAD[8] = {0,
                                     0x0101010101010101u,
                                     0x0001000100010001u,
                                     0x0001000001000001u,
                                     0x0000000100000001u,
                                     0x0000010000000001u,
                                     0x0001000000000001u,
                                     0x0100000000000001u};
  uint64_t pattern = (load64(src) & lowBits(unsigned(distance) * 8)) * SPREAD[distance];
  // A period of 1, 2 or 4 bytes also repeats across words: runs of one
  // byte (the commonest short distance) are stored 32 bytes a step.
  if ((distance & (distance - 1)) == 0) {
#if defined(__SSE2__)
    // The word spread over a register, rather than built in memory and
    // read back whole, which would wait for the stores to reach memory.
    const __m128i spread = _mm_set1_epi64x(int64_t(pattern));
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), spread);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 16), spread);
      dst += 32;
    } while (dst < stop);
#else
    uint8_t chunk[32];
    for (int k = 0; k < 32; k += 8)
      store64(chunk + k, pattern);
    do {
      std::memcpy(dst, chunk, 32);
      dst += 32;
    } while (dst < stop);
#endif
    return true;
  }
  // The longest run of whole periods in a word: 8 - 8 % distance.
  static const uint8_t WORD_STEP[8] = {0, 8, 8, 6, 8, 5, 6, 7};
  size_t step = WORD_STEP[distance];
  for (; dst < stop; dst += 2 * step) {
    store64(dst, pattern);
    store64(dst + step, pattern);
  }
  return true;
}

// How the fast loop takes a bit field from the bits an entry starts with:
// the index of the next lookup (placed by the entry's bits 0-15), a
// sub-table's index (placed by its link's bits 0-15), and the entry's extra
// bits (bits 24-39). Here by shifts and masks, the next index with the mask
// of the table it goes to. The masks come from a table: making one takes a
// second shift by a register, which costs three steps on many processors
// without BMI2.
//
// The extra bits are the top ones of the bits the entry consumes: those
// bits, masked by their count (the entry's low byte, an index as it is),
// shifted down by the code bits. Picking the extra bits' count out of the
// entry for their own mask would take two steps more.
struct LowMasks {
  uint64_t of[256];
  constexpr LowMasks() : of() {
    for (int width = 1; width < 256; width++)
      of[width] = width < 64 ? (uint64_t(1) << width) - 1 : ~uint64_t(0);
  }
};
constexpr LowMasks LOW_MASKS;
struct ShiftAndMask {
  typedef PairChunk Chunk;
  static uint64_t next(uint64_t bits, uint64_t entry, uint64_t rootMask) {
    return (bits >> (entry & 63)) & rootMask;
  }
  static uint64_t field(uint64_t bits, uint64_t place) {
    return (bits >> (place & 63)) & LOW_MASKS.of[(place >> 8) & 0xff];
  }
  static uint64_t extra(uint64_t bits, uint64_t entry) {
    return (bits & LOW_MASKS.of[entry & 0xff]) >> ((entry >> 24) & 63);
  }
};

#if defined(FAST_LOOP_X86)
// BMI1's bit-field extract reads a field's start and width from one
// register, in bits 0-7 and 8-15 as the entries hold them: one step where
// a shift and a mask take two, on the path from each lookup to the next,
// which is what a run of literals waits on. Only code built for BMI1 may
// run it.
struct BitFieldExtract {
  typedef WideChunk Chunk;
  static uint64_t field(uint64_t bits, uint64_t place) {
    uint64_t f;
    __asm__("bextr %2, %1, %0" : "=r"(f) : "r"(bits), "r"(place));
    return f;
  }
  static uint64_t next(uint64_t bits, uint64_t entry, uint64_t) { return field(bits, entry); }
  static uint64_t extra(uint64_t bits, uint64_t entry) { return field(bits, entry >> 24); }
};

#endif

// Decodes the block while the margins hold, with the bit state in locals.
// Returns the status and sets *done when the block ended or failed; returns
// with *done false when the careful loop must take over.
//
// A refill leaves all 64 bits of the buffer holding input (count, at least
// 56, is what the next refill builds on), and each round consumes at most
// 48 of them: a literal (up to 15 bits), or a length (15 + 5) and a
// distance (15 + 13). A round takes one literal only: a test for a second
// one would be mispredicted as often as the test of what comes next.
// So the entry of the next code is looked up before the round's refill and
// its match copy, from the 16 or more bits left: the lookup does not wait
// for the refill's load, and a mispredicted copy does not delay it. Its
// index is taken from the bits as they were before the entry's own are
// dropped, so that it need not wait for that shift either.
template <class Index> __attribute__((always_inline)) inline int Inflater::fastLoopWith(bool *done) {
  *done = false;
  sliceEnded = false;
  // An output in the lowest 32 KiB of addresses, where a match's source
  // address could wrap round below zero, is left to the careful loop.
  if (size_t(br.end - br.in) <= FAST_INPUT_MARGIN || limit - pos <= FAST_OUTPUT_MARGIN ||
      uintptr_t(out) <= MAX_DISTANCE)
    return INFLATE_OK;
  const uint8_t *inStop = br.end - FAST_INPUT_MARGIN;
  // Locals for what the byte stores could otherwise be taken to change.
  uint8_t *const start = out;
  uint8_t *o = start + pos;
  uint8_t *outStop = start + limit - FAST_OUTPUT_MARGIN;
  const bool sliced = summing && size_t(outStop - o) > SUM_SLICE;
  if (sliced)
    outStop = o + SUM_SLICE;
  // Every literal and distance code is built with the same root widths.
  const uint64_t *literalTable = literalCode->table, *distanceTable = distanceCode->table;
  const uint64_t literalMask = lowBits(LITERAL_ROOT_BITS), distanceMask = lowBits(DISTANCE_ROOT_BITS);
  uint64_t bits = br.buffer;
  // The count of valid bits is its low byte: a whole entry is taken from
  // it, which leaves the low byte right (it never goes below the entry's
  // count) and spares picking the entry's count out first; the bits above
  // are left over and never read.
  uint64_t count = br.count;
  const uint8_t *in = br.in;
  int status = INFLATE_OK;
  // The count (its low byte) stays within 0-63 here, where 63 - count is
  // count ^ 63: one step on the way to the next refill's load rather than
  // two.
  auto refill = [&] {
    bits |= load64(in) << (count & 63);
    unsigned valid = uint8_t(count);
    in += (valid ^ 63) >> 3;
    count |= 56;
  };
  // Takes an entry's bits. The shift needs no mask of its own (the
  // processor's shift takes the low 6 bits, which are the entry's count).
  auto takeEntry = [&](uint64_t entry) {
    bits >>= (entry & 63);
    count -= entry;
  };
  // A sub-table's entry for a long code, its root bits taken.
  auto resolve = [&](const uint64_t *table, uint64_t link) {
    uint64_t index = Index::field(bits, link);
    takeEntry(link);
    return table[huffmanEntryValue(link) + index];
  };
  // An entry's value plus its extra bits, which follow its code.
  auto valueWithExtra = [&](uint64_t entry) {
    return huffmanEntryValue(entry) + Index::extra(bits, entry);
  };
  refill();
  uint64_t e = literalTable[bits & literalMask];
  // The two tests of the margins each end the loop by a branch of their
  // own: tested together, their results were combined in registers before
  // one branch, which took more steps.
  for (;;) {
    if (in >= inStop)
      break;
    if (o >= outStop)
      break;
    // Literals, the commonest, are told apart first. A long code's root
    // entry leads to its sub-table's entry, which may be a literal too;
    // only then are the rarer kinds told apart. Most lengths are the
    // value of their entry (their extra bits are in it); the others, and
    // those of sub-tables, have extra bits to read.
    size_t length = huffmanEntryValue(e);
    if (!(e & HUFFMAN_LITERAL) && (e & (HUFFMAN_SUBTABLE | HUFFMAN_END | HUFFMAN_INVALID | HUFFMAN_EXTRA))) {
      if (e & HUFFMAN_SUBTABLE)
        e = resolve(literalTable, e);
      if (e & (HUFFMAN_END | HUFFMAN_INVALID)) {
        if (e & HUFFMAN_INVALID)
          status = INFLATE_BAD_CODE;
        else
          takeEntry(e);
        *done = true;
        break;
      }
      length = valueWithExtra(e);
    }
    if (e & HUFFMAN_LITERAL) {
      uint64_t next = literalTable[Index::next(bits, e, literalMask)];
      takeEntry(e);
      *o++ = uint8_t(huffmanEntryValue(e));
      e = next;
      refill();
      continue;
    }
    uint64_t d = distanceTable[Index::next(bits, e, distanceMask)];
    takeEntry(e);
    if (d & (HUFFMAN_SUBTABLE | HUFFMAN_INVALID)) {
      if (d & HUFFMAN_SUBTABLE)
        d = resolve(distanceTable, d);
      if (d & HUFFMAN_INVALID) {
        status = INFLATE_BAD_CODE;
        *done = true;
        break;
      }
    }
    size_t distance = valueWithExtra(d);
    e = literalTable[Index::next(bits, d, literalMask)];
    takeEntry(d);
    refill();
    // The match's source lies before the output's start (the loop does
    // not run where that address could wrap round, see above).
    if (uintptr_t(o) - distance < uintptr_t(start)) {
      status = INFLATE_BAD_DISTANCE;
      *done = true;
      break;
    }
    if (copyFast<typename Index::Chunk>(o, length, distance) && length >= RUN_MATCH_LEAST)
      noteRun(size_t(o - start), length, distance);
    o += length;
  }
  br.buffer = bits;
  br.count = unsigned(uint8_t(count));
  br.in = in;
  pos = size_t(o - start);
  sliceEnded = !*done && sliced && o >= outStop && in < inStop;
  return status;
}

#if defined(FAST_LOOP_X86)
__attribute__((target("avx2,bmi,bmi2"))) int Inflater::fastLoopX86(bool *done) {
  return fastLoopWith<BitFieldExtract>(done);
}
#endif

int Inflater::fastLoop(bool *done) {
#if defined(FAST_LOOP_X86)
  if (decoderMayUseAvx2Bmi())
    return fastLoopX86(done);
#endif
  return fastLoopWith<ShiftAndMask>(done);
}

int Inflater::huffmanBlock() {
  bool done;
  int status;
  do {
    status = fastLoop(&done);
    if (summing && pos - summedTo >= SUM_SLICE)
      sumOutput();
    if (done)
      return status;
  } while (sliceEnded);
  for (;;) {
    uint64_t e;
    status = decodeCareful(br, *literalCode, &e);
    if (status != INFLATE_OK)
      return status;
    if (e & HUFFMAN_LITERAL) {
      if (pos >= limit)
        return INFLATE_OUTPUT_FULL;
      out[pos++] = uint8_t(huffmanEntryValue(e));
      continue;
    }
    if (e & HUFFMAN_END)
      return INFLATE_OK;
    size_t length, distance;
    if (!readExtra(br, e, &length))
      return INFLATE_TRUNCATED;
    status = decodeCareful(br, *distanceCode, &e);
    if (status != INFLATE_OK)
      return status;
    if (!readExtra(br, e, &distance))
      return INFLATE_TRUNCATED;
    status = copyMatch(length, distance);
    if (status != INFLATE_OK)
      return status;
  }
}

// The block loop over inf, set up by the caller; the status it ended with.
int decodeBlocks(Inflater &inf) {
  for (;;) {
    uint32_t header;
    if (!inf.br.read(3, &header))
      return INFLATE_TRUNCATED;
    uint32_t type = header >> 1;
    int status;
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
      return status;
  }
}

// Points inf at the input and the output, decoding from start on.
void startInflater(Inflater &inf, const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                   size_t start) {
  inf.br.in = input;
  inf.br.end = input + inputSize;
  inf.out = output;
  inf.pos = start < outputSize ? start : outputSize;
  inf.limit = outputSize;
  inf.summedTo = inf.pos;
}

}  // namespace

InflateResult inflateBlocks(const uint8_t *input, size_t inputSize, uint8_t *output, size_t outputSize,
                            size_t start, size_t *consumed) {
  // The inflater (its tables, about 70 KiB) lives on the stack: decoding
  // allocates nothing.
  Inflater inf;
  startInflater(inf, input, inputSize, output, outputSize, start);
  InflateResult result;
  result.status = decodeBlocks(inf);
  result.length = inf.pos;
  if (consumed) {
    inf.br.alignToByte();
    *consumed = size_t(inf.br.in - input);
  }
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
  Inflater inf;
  startInflater(inf, input + 2, inputSize - 2, output, outputSize, begin);
  inf.summing = true;
  result.status = decodeBlocks(inf);
  result.length = inf.pos;
  if (result.status != INFLATE_OK)
    return result;
  inf.br.alignToByte();
  const uint8_t *trailer = inf.br.in;
  if (size_t(input + inputSize - trailer) < 4) {
    result.status = INFLATE_TRUNCATED;
    return result;
  }
  uint32_t expected =
      uint32_t(trailer[0]) << 24 | uint32_t(trailer[1]) << 16 | uint32_t(trailer[2]) << 8 | trailer[3];
  inf.sumOutput();
  if (inf.adler != expected)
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
