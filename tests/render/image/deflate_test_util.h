// Helpers of the decoder tests: zlib compression with chosen settings, a
// DEFLATE bit writer for hand-made streams, and sample data.
#ifndef QUORVEL_TESTS_RENDER_DEFLATE_TEST_UTIL_H
#define QUORVEL_TESTS_RENDER_DEFLATE_TEST_UTIL_H

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes zlibCompress(const Bytes &data, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream s{};
  deflateInit2(&s, level, Z_DEFLATED, 15, 9, strategy);
  Bytes out(deflateBound(&s, data.size()) + 16);
  s.next_in = const_cast<uint8_t *>(data.data());
  s.avail_in = uInt(data.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// zlib's answer for a stream: Z_OK and the bytes, or the error.
struct ZlibAnswer {
  int status;
  Bytes data;
};
inline ZlibAnswer zlibUncompress(const Bytes &stream, size_t capacity) {
  ZlibAnswer a;
  a.data.resize(capacity + 1);
  uLongf len = uLongf(capacity);
  a.status = uncompress(a.data.data(), &len, stream.data(), uLong(stream.size()));
  a.data.resize(len);
  return a;
}

// Bits least significant first, as DEFLATE packs them.
class BitWriter {
public:
  void bits(uint32_t value, int n) {
    for (int i = 0; i < n; i++)
      bit((value >> i) & 1);
  }
  // A Huffman code goes most significant bit first.
  void code(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; i--)
      bit((value >> i) & 1);
  }
  void alignByte() {
    while (used != 0)
      bit(0);
  }
  void byte(uint8_t b) { bits(b, 8); }
  Bytes data;

private:
  int used = 0;
  void bit(int b) {
    if (used == 0)
      data.push_back(0);
    data.back() |= uint8_t(b << used);
    used = (used + 1) & 7;
  }
};

// Fixed-code literal/length symbol.
inline void fixedSymbol(BitWriter &w, int sym) {
  if (sym < 144)
    w.code(0x30 + sym, 8);
  else if (sym < 256)
    w.code(0x190 + sym - 144, 9);
  else if (sym < 280)
    w.code(sym - 256, 7);
  else
    w.code(0xc0 + sym - 280, 8);
}

inline Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &x : b)
    x = uint8_t(rng());
  return b;
}

inline Bytes textBytes(size_t n, uint32_t seed) {
  static const char *words[] = {"dice ", "throw ", "score ", "the ",     "column ",
                                "of ",   "five ",  "bonus ", "player\n", "MAXI ",
                                "MINI ", "table ", "and ",   "turn ",    "keeps "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char *w = words[rng() % 15];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  b.resize(n);
  return b;
}

// Long runs of one byte with short breaks: lengths of 258 at distance 1.
inline Bytes runBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    b.insert(b.end(), 300 + rng() % 3000, uint8_t(rng() % 4));
    b.push_back(uint8_t(rng()));
  }
  b.resize(n);
  return b;
}

// A random block of almost 32 KiB repeated: matches near the window size.
inline Bytes farBytes(size_t n, uint32_t seed) {
  Bytes block = randomBytes(32000, seed);
  Bytes b;
  while (b.size() < n)
    b.insert(b.end(), block.begin(), block.end());
  b.resize(n);
  return b;
}

#endif
