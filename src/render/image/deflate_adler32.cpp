// Adler-32 (RFC 1950 8.2), the checksum of a zlib stream's data. The sums
// are reduced modulo 65521 after every block of at most 5552 bytes, the
// longest run whose sums cannot overflow 32 bits before the reduction; the
// vector sums keep wider totals and are reduced after longer runs.
#include <cstring>

#include "render/image/decoder_path.h"
#include "render/image/deflate_inflate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Processors with AVX2 sum 128 bytes a step in column sums or, with
// AVX-VNNI, 64 in byte dot products; the choice is made at run time
// (render/image/decoder_path.h).
#if defined(__x86_64__) && defined(__GNUC__)
#define ADLER_AVX2 1
#include <immintrin.h>
#endif

namespace {

const uint32_t MODULUS = 65521;
const size_t BLOCK = 5552;

#if defined(__SSE2__)
uint32_t sumLanes(__m128i v) {
  uint32_t lanes[4];
  std::memcpy(lanes, &v, sizeof lanes);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// Adds the 16-byte chunks [p, p + 16 chunks) to the sums, chunks * 16 <=
// BLOCK. Over one chunk x0..x15 starting with sum a, b grows by 16 a plus
// 16 x0 + 15 x1 + ... + 1 x15; the vector sums keep the bytes' total, the
// totals before each chunk (for the 16 a terms) and the weighted bytes.
void addChunks(const uint8_t *p, size_t chunks, uint32_t *a, uint32_t *b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
  const __m128i weightsHigh = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
  __m128i total = zero, before = zero, weighted = zero;
  for (size_t k = 0; k < chunks; k++, p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    before = _mm_add_epi32(before, total);
    total = _mm_add_epi32(total, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
  }
  uint64_t sumB = *b + uint64_t(16 * chunks) * *a + 16 * uint64_t(sumLanes(before)) + sumLanes(weighted);
  *a += sumLanes(total);
  *b = uint32_t(sumB % MODULUS);
}

// Adds v to the running sum in place, in 16-bit words or 32-bit lanes.
// Written as instructions because GCC, given the intrinsics, adds the sum
// into the new value's register and copies it back at every turn of the
// loops below, or keeps sums on the stack: the 64-byte SSE2 loop took 50
// instructions where 31 do.
#if defined(__AVX__)
#define ADLER_ADD_WORDS "vpaddw %1, %0, %0"
#define ADLER_ADD_LANES "vpaddd %1, %0, %0"
#else
#define ADLER_ADD_WORDS "paddw %1, %0"
#define ADLER_ADD_LANES "paddd %1, %0"
#endif
inline void addWordsTo(__m128i &sum, __m128i v) { __asm__(ADLER_ADD_WORDS : "+x"(sum) : "x"(v)); }
inline void addLanesTo(__m128i &sum, __m128i v) { __asm__(ADLER_ADD_LANES : "+x"(sum) : "x"(v)); }

// The most 64-byte chunks one call of addColumns64Sse2 takes: each 16-bit
// column sum then stays below 2^15 (128 x 255), which the final
// multiplication by the weights reads as signed. (The totals before each
// chunk, in lanes that gain at most 8 x 255 a vector, stay below 2^27.)
const size_t SSE2_COLUMN_CHUNKS = 128;

// Adds the 16 bytes at p to one quarter's column sums and returns their
// total (in two 64-bit lanes). The even bytes' sums are not kept apart:
// the bytes are added up as 16-bit words, each an even byte plus 256 times
// the odd one after it, and the odd sums times 256 are taken off once at
// the end (the even sums stay below 2^15, so the words' wrapping loses
// nothing). That spares a mask of every vector.
inline __m128i addQuarter(const uint8_t *p, __m128i zero, __m128i &words, __m128i &odd) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  addWordsTo(words, v);
  addWordsTo(odd, _mm_srli_epi16(v, 8));
  return _mm_sad_epu8(v, zero);
}

// The column sums of one 16-byte quarter weighed: byte n of it weighs
// top - n.
inline __m128i weighQuarter(__m128i words, __m128i odd, short top) {
  __m128i even = _mm_sub_epi16(words, _mm_slli_epi16(odd, 8));
  const __m128i weightsEven = _mm_sub_epi16(_mm_set1_epi16(top), _mm_setr_epi16(0, 2, 4, 6, 8, 10, 12, 14));
  const __m128i weightsOdd = _mm_sub_epi16(weightsEven, _mm_set1_epi16(1));
  return _mm_add_epi32(_mm_madd_epi16(even, weightsEven), _mm_madd_epi16(odd, weightsOdd));
}

// Adds 64-byte chunks to the sums (at most SSE2_COLUMN_CHUNKS) and reduces
// them. Weighing every byte as it comes (addChunks) takes about twice the
// instructions; instead each byte position keeps the plain sum of its
// bytes, and the weights 64..1 are applied once at the end. Over a chunk
// starting with sum a, b grows by 64 a plus the weighted bytes: `before`
// keeps the totals before each chunk. A chunk of four vectors spends one
// update of `before` on 64 bytes, and the four totals are added up in
// pairs so that `total` waits once a chunk.
void addColumns64Sse2(const uint8_t *p, size_t chunks, uint32_t *a, uint32_t *b) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero, before = zero;
  __m128i words0 = zero, odd0 = zero, words1 = zero, odd1 = zero;
  __m128i words2 = zero, odd2 = zero, words3 = zero, odd3 = zero;
  for (size_t k = 0; k < chunks; k++, p += 64) {
    addLanesTo(before, total);
    __m128i sum0 = addQuarter(p, zero, words0, odd0);
    __m128i sum1 = addQuarter(p + 16, zero, words1, odd1);
    __m128i sum2 = addQuarter(p + 32, zero, words2, odd2);
    __m128i sum3 = addQuarter(p + 48, zero, words3, odd3);
    addLanesTo(total, _mm_add_epi32(_mm_add_epi32(sum0, sum1), _mm_add_epi32(sum2, sum3)));
  }
  __m128i weighted = _mm_add_epi32(_mm_add_epi32(weighQuarter(words0, odd0, 64), weighQuarter(words1, odd1, 48)),
                                   _mm_add_epi32(weighQuarter(words2, odd2, 32), weighQuarter(words3, odd3, 16)));
  uint64_t sumB = *b + uint64_t(64 * chunks) * *a + 64 * uint64_t(sumLanes(before)) + sumLanes(weighted);
  *a = uint32_t((*a + uint64_t(sumLanes(total))) % MODULUS);
  *b = uint32_t(sumB % MODULUS);
}

// Sums the whole 64-byte chunks at the front of data[0, size) with the
// SSE2 column sums; returns the bytes taken.
size_t addSse2Chunks(const uint8_t *data, size_t size, uint32_t *a, uint32_t *b) {
  size_t taken = 0;
  while (size - taken >= 64) {
    size_t chunks = (size - taken) / 64 < SSE2_COLUMN_CHUNKS ? (size - taken) / 64 : SSE2_COLUMN_CHUNKS;
    addColumns64Sse2(data + taken, chunks, a, b);
    taken += 64 * chunks;
  }
  return taken;
}
#endif

#if defined(ADLER_AVX2)
// The eight 32-bit lanes of v added up. Done in vector registers: storing
// v to memory and reading the lanes back would wait for the store.
__attribute__((target("avx2"))) inline uint64_t laneTotal(__m256i v) {
  __m256i wide = _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(v)),
                                  _mm256_cvtepu32_epi64(_mm256_extracti128_si256(v, 1)));
  __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
  return uint64_t(_mm_cvtsi128_si64(half)) + uint64_t(_mm_extract_epi64(half, 1));
}

// Adds what a run of `bytes` bytes in chunks left in the lanes of its three
// sums (the bytes' total, the totals before each chunk, the weighted bytes)
// to the running sums, chunk being the chunks' width, and reduces them.
__attribute__((target("avx2"))) inline void foldLaneSums(__m256i total, __m256i before, __m256i weighted,
                                                         size_t chunk, size_t bytes, uint32_t *a,
                                                         uint32_t *b) {
  uint64_t sumB = *b + uint64_t(bytes) * *a + chunk * laneTotal(before) + laneTotal(weighted);
  *a = uint32_t((*a + laneTotal(total)) % MODULUS);
  *b = uint32_t(sumB % MODULUS);
}

// Adds v to the running sum in place, in 16-bit words or 32-bit lanes;
// written as instructions for the reason given at addWordsTo above.
__attribute__((target("avx2"))) inline void addWordsTo(__m256i &sum, __m256i v) {
  __asm__("vpaddw %1, %0, %0" : "+x"(sum) : "x"(v));
}
__attribute__((target("avx2"))) inline void addLanesTo(__m256i &sum, __m256i v) {
  __asm__("vpaddd %1, %0, %0" : "+x"(sum) : "x"(v));
}

// The most 128-byte chunks one call of addColumns128 takes: each 16-bit
// column sum then stays below 2^15 (128 x 255), which the final
// multiplication by the weights reads as signed, and the totals before each
// chunk below 2^27, as in the SSE2 loop.
const size_t COLUMN_CHUNKS = 128;

// Adds the 32 bytes at p + at to one quarter's column sums, as addQuarter
// does for 16, and returns their total; with COPY, also copies them to
// copy + at. (Without COPY, copy is null, and no offset may be added to it.)
template <bool COPY>
__attribute__((target("avx2"))) inline __m256i addQuarter(const uint8_t *p, uint8_t *copy, size_t at,
                                                          __m256i zero, __m256i &words, __m256i &odd) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at));
  if (COPY)
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + at), v);
  addWordsTo(words, v);
  addWordsTo(odd, _mm256_srli_epi16(v, 8));
  return _mm256_sad_epu8(v, zero);
}

// The column sums of one 32-byte quarter weighed: byte n of it weighs
// top - n.
__attribute__((target("avx2"))) inline __m256i weighQuarter(__m256i words, __m256i odd, short top) {
  __m256i even = _mm256_sub_epi16(words, _mm256_slli_epi16(odd, 8));
  const __m256i weightsEven = _mm256_sub_epi16(
      _mm256_set1_epi16(top), _mm256_setr_epi16(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
  const __m256i weightsOdd = _mm256_sub_epi16(weightsEven, _mm256_set1_epi16(1));
  return _mm256_add_epi32(_mm256_madd_epi16(even, weightsEven), _mm256_madd_epi16(odd, weightsOdd));
}

// Adds 128-byte chunks to the sums (at most COLUMN_CHUNKS) and reduces
// them; with COPY, also copies them to copy. The column sums of the SSE2
// loop above, in 32-byte registers: multiplications weighing every byte as
// it comes would share few of the processor's units.
template <bool COPY>
__attribute__((target("avx2"))) void addColumns128(const uint8_t *p, uint8_t *copy, size_t chunks, uint32_t *a,
                                                   uint32_t *b) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i total = zero, before = zero;
  __m256i words0 = zero, odd0 = zero, words1 = zero, odd1 = zero;
  __m256i words2 = zero, odd2 = zero, words3 = zero, odd3 = zero;
  for (size_t k = 0; k < chunks; k++) {
    addLanesTo(before, total);
    __m256i sum0 = addQuarter<COPY>(p, copy, 0, zero, words0, odd0);
    __m256i sum1 = addQuarter<COPY>(p, copy, 32, zero, words1, odd1);
    __m256i sum2 = addQuarter<COPY>(p, copy, 64, zero, words2, odd2);
    __m256i sum3 = addQuarter<COPY>(p, copy, 96, zero, words3, odd3);
    addLanesTo(total, _mm256_add_epi32(_mm256_add_epi32(sum0, sum1), _mm256_add_epi32(sum2, sum3)));
    p += 128;
    if (COPY)
      copy += 128;
  }
  __m256i weighted =
      _mm256_add_epi32(_mm256_add_epi32(weighQuarter(words0, odd0, 128), weighQuarter(words1, odd1, 96)),
                       _mm256_add_epi32(weighQuarter(words2, odd2, 64), weighQuarter(words3, odd3, 32)));
  foldLaneSums(total, before, weighted, 128, 128 * chunks, a, b);
}

// The most 64-byte chunks one call of addChunks64 takes: the totals before
// each chunk, added up in 32-bit lanes that each gain at most 16 x 255 a
// chunk, stay below 2^32 (16 x 255 x 1024 x 1023 / 2 is about 2^31).
const size_t DOT_CHUNKS = 1024;

// With the byte dot product of AVX-VNNI one instruction weighs 32 bytes and
// adds them up, so 64 bytes a step take about half the instructions. The
// first 32 bytes of a chunk get the weights 64..33, the next 32..1. A dot
// product waits for the one before it on the same sums, so two chunks a
// step go to two sets of sums, and the step waits half as often. With
// COPY, the chunks are also copied to copy.
template <bool COPY>
__attribute__((target("avx2,avxvnni"))) void addChunks64(const uint8_t *p, uint8_t *copy, size_t chunks,
                                                         uint32_t *a, uint32_t *b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weightsFirst =
      _mm256_set_epi8(33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
                      55, 56, 57, 58, 59, 60, 61, 62, 63, 64);
  const __m256i weightsSecond = _mm256_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
  __m256i total = zero, before = zero;
  __m256i first0 = zero, second0 = zero, first1 = zero, second1 = zero;
  size_t k = 0;
  for (; k + 2 <= chunks; k += 2, p += 128) {
    __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 64));
    __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 96));
    if (COPY) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k), v0);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k + 32), v1);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k + 64), v2);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k + 96), v3);
    }
    __m256i sums0 = _mm256_add_epi32(_mm256_sad_epu8(v0, zero), _mm256_sad_epu8(v1, zero));
    __m256i sums1 = _mm256_add_epi32(_mm256_sad_epu8(v2, zero), _mm256_sad_epu8(v3, zero));
    // The totals before the two chunks: total, then total + sums0.
    before = _mm256_add_epi32(before, _mm256_add_epi32(_mm256_add_epi32(total, total), sums0));
    total = _mm256_add_epi32(total, _mm256_add_epi32(sums0, sums1));
    first0 = _mm256_dpbusd_avx_epi32(first0, v0, weightsFirst);
    second0 = _mm256_dpbusd_avx_epi32(second0, v1, weightsSecond);
    first1 = _mm256_dpbusd_avx_epi32(first1, v2, weightsFirst);
    second1 = _mm256_dpbusd_avx_epi32(second1, v3, weightsSecond);
  }
  if (k < chunks) {
    __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    if (COPY) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k), v0);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(copy + 64 * k + 32), v1);
    }
    before = _mm256_add_epi32(before, total);
    total = _mm256_add_epi32(total, _mm256_add_epi32(_mm256_sad_epu8(v0, zero), _mm256_sad_epu8(v1, zero)));
    first0 = _mm256_dpbusd_avx_epi32(first0, v0, weightsFirst);
    second0 = _mm256_dpbusd_avx_epi32(second0, v1, weightsSecond);
  }
  __m256i weighted = _mm256_add_epi32(_mm256_add_epi32(first0, second0), _mm256_add_epi32(first1, second1));
  foldLaneSums(total, before, weighted, 64, 64 * chunks, a, b);
}

#endif

// Sums the whole chunks (128 bytes, or 64 for the dot products) at the
// front of src[0, size) with the widest vector sums the processor has, in
// runs as long as their lanes can hold, and with COPY also copies them to
// dst; returns the bytes taken (none without AVX2).
template <bool COPY>
size_t addVectorChunks(const uint8_t *src, uint8_t *dst, size_t size, uint32_t *a, uint32_t *b) {
  size_t taken = 0;
#if defined(ADLER_AVX2)
  if (!decoderMayUseAvx2())
    return 0;
  const bool dot = decoderMayUseAvxVnni();
  const size_t most = dot ? DOT_CHUNKS : COLUMN_CHUNKS;
  const size_t width = dot ? 64 : 128;
  while (size - taken >= width) {
    size_t chunks = (size - taken) / width < most ? (size - taken) / width : most;
    uint8_t *copy = COPY ? dst + taken : nullptr;
    if (dot)
      addChunks64<COPY>(src + taken, copy, chunks, a, b);
    else
      addColumns128<COPY>(src + taken, copy, chunks, a, b);
    taken += width * chunks;
  }
#else
  (void)src, (void)dst, (void)size, (void)a, (void)b;
#endif
  return taken;
}

}  // namespace

uint32_t adler32Checksum(uint32_t adler, const uint8_t *data, size_t size) {
  uint32_t a = adler & 0xffff, b = adler >> 16;
  size_t taken = addVectorChunks<false>(data, nullptr, size, &a, &b);
#if defined(__SSE2__)
  taken += addSse2Chunks(data + taken, size - taken, &a, &b);
#endif
  data += taken;
  size -= taken;
  while (size > 0) {
    size_t n = size < BLOCK ? size : BLOCK;
    size -= n;
#if defined(__SSE2__)
    size_t chunks = n / 16;
    addChunks(data, chunks, &a, &b);
    data += 16 * chunks;
    n -= 16 * chunks;
#endif
    while (n--) {
      a += *data++;
      b += a;
    }
    a %= MODULUS;
    b %= MODULUS;
  }
  return (b << 16) | a;
}

uint32_t adler32Copy(uint32_t adler, uint8_t *dst, const uint8_t *src, size_t size) {
  // The vector sums take the bytes on their way: the checksum's work hides
  // behind the copy's memory traffic, and the bytes are read once.
  uint32_t a = adler & 0xffff, b = adler >> 16;
  size_t taken = addVectorChunks<true>(src, dst, size, &a, &b);
  std::memcpy(dst + taken, src + taken, size - taken);
  return adler32Checksum(b << 16 | a, dst + taken, size - taken);
}

namespace {

// x y modulo the modulus, for any two sizes.
uint64_t productModulo(uint64_t x, uint64_t y) { return (x % MODULUS) * (y % MODULUS) % MODULUS; }

// n (n - 1) / 2 modulo the modulus, halving whichever factor is even.
uint64_t pairsModulo(uint64_t n) { return n % 2 == 0 ? productModulo(n / 2, n - 1) : productModulo(n, (n - 1) / 2); }

}  // namespace

uint32_t adler32Repeat(uint32_t adler, const uint8_t *pattern, size_t period, size_t size) {
  // Over bytes x0..x(size-1) from sums a and b, a grows by their total and
  // b by size a plus the sum of (size - i) xi. The bytes at place r of the
  // pattern stand at r, r + period, ..., n of them, and weigh
  // n (size - r) - period n (n - 1) / 2 together.
  uint64_t a = adler & 0xffff, b = adler >> 16;
  b = (b + productModulo(size, a)) % MODULUS;
  for (size_t r = 0; r < period && r < size; r++) {
    uint64_t n = (size - r - 1) / period + 1;
    uint64_t weight = (productModulo(n, size - r) + MODULUS - productModulo(period, pairsModulo(n))) % MODULUS;
    a = (a + productModulo(n, pattern[r])) % MODULUS;
    b = (b + weight * pattern[r]) % MODULUS;
  }
  return uint32_t(b << 16 | a);
}
