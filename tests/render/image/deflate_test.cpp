#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "render/image/deflate_huffman.h"
#include "render/image/deflate_inflate.h"
#include "render/image/deflate_test_util.h"
#include "render/image/guarded_bytes.h"

namespace {

// Our decode of a zlib stream into a buffer of capacity bytes.
InflateResult ours(const Bytes &stream, size_t capacity, Bytes *out) {
  out->assign(capacity, 0xEE);
  InflateResult r = inflateZlib(stream.data(), stream.size(), out->data(), capacity);
  out->resize(r.length);
  return r;
}

// Wraps raw DEFLATE bytes into a zlib stream whose trailer fits `data`.
Bytes zlibWrap(const Bytes &raw, const Bytes &data) {
  Bytes s(raw.size() + 2);
  s[0] = 0x78;
  s[1] = 0x01;
  std::copy(raw.begin(), raw.end(), s.begin() + 2);
  uint32_t a = uint32_t(adler32(1, data.data(), uInt(data.size())));
  for (int i = 3; i >= 0; i--)
    s.push_back(uint8_t(a >> (8 * i)));
  return s;
}

InflateResult raw(const Bytes &stream, Bytes *out, size_t capacity = 1 << 16) {
  out->assign(capacity, 0);
  InflateResult r = inflateBlocks(stream.data(), stream.size(), out->data(), capacity);
  out->resize(r.length);
  return r;
}

std::string str(const Bytes &b) { return std::string(b.begin(), b.end()); }

TEST(Inflate, StoredBlockOfThreeLetters) {
  BitWriter w;
  w.bits(1, 1);
  w.bits(0, 2);
  w.alignByte();
  for (uint8_t b : Bytes{3, 0, 0xfc, 0xff, uint8_t('a'), uint8_t('b'), uint8_t('c')})
    w.byte(b);
  Bytes out;
  InflateResult r = raw(w.data, &out);
  EXPECT_EQ(r.status, INFLATE_OK);
  EXPECT_EQ(str(out), "abc");
}

TEST(Inflate, FixedCodeCopyAndOverlap) {
  // 'a', then length 3 at distance 1: four a's; then 'b', length 4 at
  // distance 2: an overlapping copy repeats "ab".
  BitWriter w;
  w.bits(1, 1);
  w.bits(1, 2);
  fixedSymbol(w, 'a');
  fixedSymbol(w, 257);  // length 3
  w.code(0, 5);         // distance 1
  fixedSymbol(w, 'b');
  fixedSymbol(w, 258);  // length 4
  w.code(1, 5);         // distance 2
  fixedSymbol(w, 256);
  Bytes out;
  InflateResult r = raw(w.data, &out);
  EXPECT_EQ(r.status, INFLATE_OK);
  EXPECT_EQ(str(out), "aaaababab");

  // The same stream into 6 bytes: the copy is cut at the limit, and the
  // status says there was more.
  r = raw(w.data, &out, 6);
  EXPECT_EQ(r.status, INFLATE_OUTPUT_FULL);
  EXPECT_EQ(str(out), "aaaaba");
}

TEST(Inflate, ThirtyTwoKibDistanceAndLength258) {
  Bytes data = randomBytes(32768, 7);
  BitWriter w;
  w.bits(0, 1);
  w.bits(0, 2);
  w.alignByte();
  for (uint8_t b : Bytes{0x00, 0x80, 0xff, 0x7f})
    w.byte(b);
  for (uint8_t b : data)
    w.byte(b);
  w.bits(1, 1);
  w.bits(1, 2);
  fixedSymbol(w, 285);  // length 258
  w.code(29, 5);        // distance base 24577 ...
  w.bits(8191, 13);     // ... + 8191 = 32768
  fixedSymbol(w, 256);
  Bytes expected = data;
  expected.insert(expected.end(), data.begin(), data.begin() + 258);
  Bytes stream = zlibWrap(w.data, expected);
  ZlibAnswer z = zlibUncompress(stream, 40000);
  ASSERT_EQ(z.status, Z_OK);
  ASSERT_EQ(z.data, expected);
  Bytes out;
  InflateResult r = ours(stream, 40000, &out);
  EXPECT_EQ(r.status, INFLATE_OK);
  EXPECT_EQ(out, expected);
}

// Stretches repeating a random pattern of 1 to `periods` bytes, each of
// `least` to `most` bytes, and after each up to `gap` random bytes.
Bytes periodicBytes(size_t n, uint32_t seed, size_t periods, size_t least, size_t most, size_t gap) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    Bytes pattern = randomBytes(1 + rng() % periods, rng());
    size_t length = least + rng() % (most - least + 1);
    for (size_t i = 0; i < length; i++)
      b.push_back(pattern[i % pattern.size()]);
    if (gap > 0) {
      Bytes noise = randomBytes(1 + rng() % gap, rng());
      b.insert(b.end(), noise.begin(), noise.end());
    }
  }
  b.resize(n);
  return b;
}

// Patterns of 1 to 16 bytes for 3 to 600 bytes: matches at every short
// distance, of every length.
Bytes periodicBytes(size_t n, uint32_t seed) { return periodicBytes(n, seed, 16, 3, 600, 0); }

// Runs of 500 to 5000 bytes repeating a pattern of 1 to 8 bytes, a few
// random bytes apart: long runs of matches at one short distance, which
// the decoder sums from their patterns, starting anywhere.
Bytes patternRunBytes(size_t n, uint32_t seed) { return periodicBytes(n, seed, 8, 500, 5000, 40); }

// A match in the fixed code: length 3 to 258, distance 1 to 32768 (RFC
// 1951 3.2.5), each with the largest base not above it.
void fixedMatch(BitWriter &w, int length, int distance) {
  static const int LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int DISTANCE_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int l = 28, d = 29;
  while (LENGTH_BASE[l] > length)
    l--;
  while (DISTANCE_BASE[d] > distance)
    d--;
  fixedSymbol(w, 257 + l);
  w.bits(uint32_t(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
  w.code(uint32_t(d), 5);
  w.bits(uint32_t(distance - DISTANCE_BASE[d]), d < 4 ? 0 : d / 2 - 1);
}

// One final block in the fixed code, written symbol by symbol, beside the
// bytes it stands for.
struct FixedBlock {
  BitWriter w;
  Bytes expected;
  FixedBlock() {
    w.bits(1, 1);
    w.bits(1, 2);
  }
  void literal(uint8_t b) {
    fixedSymbol(w, b);
    expected.push_back(b);
  }
  // A match, copied byte by byte as the format defines it.
  void match(int length, int distance) {
    fixedMatch(w, length, distance);
    for (int i = 0; i < length; i++)
      expected.push_back(expected[expected.size() - size_t(distance)]);
  }
  // Ends the block and expects its zlib stream (with the bytes' Adler-32)
  // to decode to the bytes, as zlib decodes it too.
  void expectDecoded() {
    fixedSymbol(w, 256);
    Bytes stream = zlibWrap(w.data, expected);
    Bytes out;
    InflateResult r = ours(stream, expected.size(), &out);
    EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
    EXPECT_TRUE(out == expected);
    ZlibAnswer z = zlibUncompress(stream, expected.size());
    EXPECT_EQ(z.status, Z_OK);
    EXPECT_TRUE(z.data == expected);
  }
};

// Every length from 3 to 258 at every distance from 1 to 140, each match
// followed by a literal, in one long block of random bytes: runs, short
// periods, overlapping and far copies, and lengths on either side of the
// fast loop's 32- and 64-byte chunks. Each decodes as the copy byte by byte
// defines it, as zlib decodes it too.
TEST(Inflate, EveryMatchLengthAtShortDistancesCopiesByteByByte) {
  std::mt19937 rng(8);
  FixedBlock block;
  for (int i = 0; i < 200; i++)
    block.literal(uint8_t(rng()));
  for (int length = 3; length <= 258; length++)
    for (int distance = 1; distance <= 140; distance++) {
      block.match(length, distance);
      block.literal(uint8_t(rng()));
    }
  block.expectDecoded();
}

// Stretches of matches at one short distance, each stretch's distance
// other than the last one's, with no literal between them, and now and
// then a far match or a literal: the checksum comes out right where runs
// at one distance meet runs at another, or are broken by other symbols.
TEST(Inflate, RunsAtChangingShortDistancesKeepTheChecksum) {
  std::mt19937 rng(9);
  FixedBlock block;
  for (int i = 0; i < 300; i++)
    block.literal(uint8_t(rng()));
  int distance = 0;
  while (block.expected.size() < 300000) {
    int next = 1 + int(rng() % 8);
    if (next == distance)
      continue;
    distance = next;
    for (int k = 1 + int(rng() % 12); k > 0; k--)
      block.match(3 + int(rng() % 256), distance);
    if (rng() % 4 == 0)
      block.match(3 + int(rng() % 256), 9 + int(rng() % 200));
    if (rng() % 4 == 0)
      block.literal(uint8_t(rng()));
  }
  block.expectDecoded();
}

// zlib's output for every kind of data, level and strategy decodes
// byte-equal, including the empty input, never touching a byte outside the
// input and the output.
TEST(Inflate, AgreesWithZlibOnItsStreams) {
  struct Source {
    const char *name;
    Bytes data;
  };
  std::vector<Source> sources = {{"empty", {}},
                                 {"random", randomBytes(100000, 1)},
                                 {"text", textBytes(200000, 2)},
                                 {"runs", runBytes(200000, 3)},
                                 {"far", farBytes(150000, 4)},
                                 {"periodic", periodicBytes(200000, 5)},
                                 {"pattern runs", patternRunBytes(300000, 6)},
                                 {"one byte", {42}}};
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE};
  for (const Source &src : sources)
    for (int level : {0, 1, 6, 9})
      for (int strategy : strategies) {
        SCOPED_TRACE(testing::Message() << src.name << " level " << level << " strategy " << strategy);
        Bytes stream = zlibCompress(src.data, level, strategy);
        Bytes out;
        InflateResult r = ours(stream, src.data.size(), &out);
        EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
        EXPECT_TRUE(out == src.data);
        // The input and an output of exactly the data's size against
        // unreadable pages: reading past the input, writing past the
        // output's end or copying from before its start faults.
        GuardedBytes input(stream.size(), GuardedBytes::GUARD_AFTER, stream.data());
        for (GuardedBytes::Side side : {GuardedBytes::GUARD_AFTER, GuardedBytes::GUARD_BEFORE}) {
          GuardedBytes output(src.data.size(), side);
          ASSERT_TRUE(input.ok() && output.ok());
          r = inflateZlib(input.data(), input.size(), output.data(), output.size());
          EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
          EXPECT_TRUE(std::equal(src.data.begin(), src.data.end(), output.data()));
        }
      }
}

// Every prefix of a small stream is refused as truncated, without a read
// past its end, and also where the bytes past its end are the rest of the
// stream; every single bit flip ends with an error or with exactly zlib's
// answer.
TEST(Inflate, TruncationsAndBitFlipsMatchZlib) {
  Bytes data = textBytes(600, 9);
  data.insert(data.end(), 100, 'x');
  for (int level : {0, 1, 9}) {
    Bytes stream = zlibCompress(data, level);
    for (size_t n = 0; n < stream.size(); n++) {
      // The prefix against an unreadable page: a read past it faults.
      GuardedBytes cut(n, GuardedBytes::GUARD_AFTER, stream.data());
      ASSERT_TRUE(cut.ok());
      Bytes out(data.size() + 1000);
      EXPECT_EQ(inflateZlib(cut.data(), n, out.data(), out.size()).status, INFLATE_TRUNCATED) << "prefix " << n;
      // The same prefix with the rest of the stream still behind it in
      // memory: a read past the input's end would find valid bytes there
      // and decode them. The room left in the output keeps the fast loop
      // going up to its input margin.
      InflateResult r = inflateZlib(stream.data(), n, out.data(), out.size());
      EXPECT_EQ(r.status, INFLATE_TRUNCATED) << "prefix " << n << " in place: " << inflateStatusText(r.status);
    }
    for (size_t bit = 0; bit < stream.size() * 8; bit++) {
      Bytes bad = stream;
      bad[bit / 8] ^= uint8_t(1 << (bit % 8));
      Bytes out;
      InflateResult r = ours(bad, data.size() + 100, &out);
      ZlibAnswer z = zlibUncompress(bad, data.size() + 100);
      ASSERT_EQ(r.status == INFLATE_OK, z.status == Z_OK)
          << "bit " << bit << " " << inflateStatusText(r.status);
      if (z.status == Z_OK) {
        EXPECT_TRUE(out == z.data) << "bit " << bit;
      }
    }
  }
}

// Hand-made malformed blocks, each refused with its own status.
struct BadStream {
  const char *name;
  void (*write)(BitWriter &);
  int status;
};

void dynamicHeader(BitWriter &w, int hlit, int hdist, int hclen) {
  w.bits(1, 1);
  w.bits(2, 2);
  w.bits(uint32_t(hlit - 257), 5);
  w.bits(uint32_t(hdist - 1), 5);
  w.bits(uint32_t(hclen - 4), 4);
}

// Code-length code giving symbols 0..18 in order the lengths in `lens`.
void codeLengthCode(BitWriter &w, const int (&lens)[19]) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (int i = 0; i < 19; i++)
    w.bits(uint32_t(lens[order[i]]), 3);
}

// A complete code-length code: symbols 0..12 get 4 bits (codes 0..12),
// 13..18 get 5 bits (codes 26..31).
const int CL_LENS[19] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5};
void clSymbol(BitWriter &w, int s) {
  if (s < 13)
    w.code(uint32_t(s), 4);
  else
    w.code(uint32_t(26 + s - 13), 5);
}

const BadStream BAD_STREAMS[] = {
    {"block type 3",
     [](BitWriter &w) {
       w.bits(1, 1);
       w.bits(3, 2);
       w.bits(0, 16);
     },
     INFLATE_BAD_BLOCK_TYPE},
    {"stored NLEN mismatch",
     [](BitWriter &w) {
       w.bits(1, 3);
       w.alignByte();
       for (uint8_t b : Bytes{3, 0, 0xfc, 0xfe, uint8_t('a'), uint8_t('b'), uint8_t('c')})
         w.byte(b);
     },
     INFLATE_BAD_STORED_LENGTH},
    {"stored longer than input",
     [](BitWriter &w) {
       w.bits(1, 3);
       w.alignByte();
       for (uint8_t b : Bytes{9, 0, 0xf6, 0xff, uint8_t('a'), uint8_t('b'), uint8_t('c')})
         w.byte(b);
     },
     INFLATE_TRUNCATED},
    {"distance before the start",
     [](BitWriter &w) {
       w.bits(1, 1);
       w.bits(1, 2);
       fixedSymbol(w, 'a');
       fixedSymbol(w, 257);
       w.code(1, 5);  // distance 2 after one byte
       fixedSymbol(w, 256);
     },
     INFLATE_BAD_DISTANCE},
    {"fixed literal 286",
     [](BitWriter &w) {
       w.bits(1, 1);
       w.bits(1, 2);
       fixedSymbol(w, 286);
     },
     INFLATE_BAD_CODE},
    {"fixed distance 30",
     [](BitWriter &w) {
       w.bits(1, 1);
       w.bits(1, 2);
       fixedSymbol(w, 'a');
       fixedSymbol(w, 257);
       w.code(30, 5);
     },
     INFLATE_BAD_CODE},
    {"over-subscribed code-length code",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       int lens[19];
       for (int &l : lens)
         l = 1;
       codeLengthCode(w, lens);
     },
     INFLATE_BAD_CODE_LENGTHS},
    {"incomplete code-length code",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       int lens[19] = {0};
       lens[1] = 2;
       lens[2] = 2;
       codeLengthCode(w, lens);
     },
     INFLATE_BAD_CODE_LENGTHS},
    {"repeat 16 with no previous length",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       codeLengthCode(w, CL_LENS);
       clSymbol(w, 16);
       w.bits(0, 2);
     },
     INFLATE_BAD_CODE_LENGTHS},
    {"repeat past the last length",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       codeLengthCode(w, CL_LENS);
       for (int i = 0; i < 2; i++) {
         clSymbol(w, 18);
         w.bits(127, 7);  // 138 zeros, twice: 276
       }
       clSymbol(w, 18);
       w.bits(0, 7);  // 11 more than the 258 lengths
     },
     INFLATE_BAD_CODE_LENGTHS},
    {"no end-of-block code",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       codeLengthCode(w, CL_LENS);
       clSymbol(w, 1);
       clSymbol(w, 1);  // symbols 0 and 1 of length 1
       clSymbol(w, 18);
       w.bits(127, 7);
       clSymbol(w, 18);
       w.bits(106, 7);  // up to 257, then the distance length
       clSymbol(w, 1);
     },
     INFLATE_BAD_CODE_LENGTHS},
    {"over-subscribed literal code",
     [](BitWriter &w) {
       dynamicHeader(w, 257, 1, 19);
       codeLengthCode(w, CL_LENS);
       clSymbol(w, 1);
       clSymbol(w, 1);
       clSymbol(w, 1);  // three codes of length 1
       clSymbol(w, 18);
       w.bits(127, 7);
       clSymbol(w, 18);
       w.bits(104, 7);  // zeros up to 255
       clSymbol(w, 1);  // 256
       clSymbol(w, 1);  // the distance
     },
     INFLATE_BAD_CODE_LENGTHS},
};

TEST(Inflate, MalformedBlocksFailWithTheirStatus) {
  for (const BadStream &b : BAD_STREAMS) {
    BitWriter w;
    b.write(w);
    Bytes out;
    EXPECT_EQ(raw(w.data, &out).status, b.status) << b.name;
    EXPECT_NE(zlibUncompress(zlibWrap(w.data, {}), 100).status, Z_OK) << b.name;
  }
}

// The code lengths of a dynamic block, as (symbol, length) pairs.
using CodeLengths = std::vector<std::pair<int, int>>;

// Canonical codes (RFC 1951 3.2.2) for lengths[0, n); the codes of an
// over-subscribed code run past their length's room and keep their low bits.
std::vector<uint32_t> canonicalCodes(const std::vector<int> &lengths) {
  int perLength[16] = {0};
  for (int len : lengths)
    perLength[len]++;
  perLength[0] = 0;
  uint32_t next[16] = {0};
  for (int len = 1, c = 0; len <= 15; len++)
    next[len] = uint32_t(c = (c + perLength[len - 1]) << 1);
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s])
      codes[s] = next[lengths[s]]++;
  return codes;
}

// Sends the lengths of count symbols with the code-length code CL_LENS:
// runs of zeros by 18 and 17, every other length as itself.
void sendLengths(BitWriter &w, const std::vector<int> &lengths) {
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 0;
    while (i + run < lengths.size() && lengths[i + run] == 0 && run < 138)
      run++;
    if (run >= 11) {
      clSymbol(w, 18);
      w.bits(uint32_t(run - 11), 7);
    } else if (run >= 3) {
      clSymbol(w, 17);
      w.bits(uint32_t(run - 3), 3);
    } else {
      run = 1;
      clSymbol(w, lengths[i]);
    }
    i += run;
  }
}

// A final dynamic block with the given literal/length and distance code
// lengths, holding every literal of its code twenty times over, then the
// end code.
Bytes dynamicBlock(const CodeLengths &literal, const CodeLengths &distance, Bytes *data) {
  std::vector<int> literalLengths(257, 0), distanceLengths(1, 0);
  for (auto &l : literal)
    literalLengths[size_t(l.first)] = l.second;
  for (auto &d : distance) {
    if (size_t(d.first) >= distanceLengths.size())
      distanceLengths.resize(size_t(d.first) + 1, 0);
    distanceLengths[size_t(d.first)] = d.second;
  }
  BitWriter w;
  dynamicHeader(w, 257, int(distanceLengths.size()), 19);
  codeLengthCode(w, CL_LENS);
  std::vector<int> all = literalLengths;
  all.insert(all.end(), distanceLengths.begin(), distanceLengths.end());
  sendLengths(w, all);
  std::vector<uint32_t> codes = canonicalCodes(literalLengths);
  data->clear();
  for (int round = 0; round < 20; round++)
    for (int s = 0; s < 256; s++)
      if (literalLengths[size_t(s)]) {
        w.code(codes[size_t(s)], literalLengths[size_t(s)]);
        data->push_back(uint8_t(s));
      }
  w.code(codes[256], literalLengths[256]);
  return w.data;
}

// Symbols first .. first + 13 with the lengths 1 to 14 and last with 15,
// then fifteens - 1 more codes of 15 bits from first + 14 on: with one of
// 15 bits, an incomplete code; with two, a complete one; with three, an
// over-subscribed one. The long codes go through sub-tables.
CodeLengths longCodes(int first, int last, int fifteens) {
  CodeLengths c;
  for (int len = 1; len <= 14; len++)
    c.push_back({first + len - 1, len});
  c.push_back({last, 15});
  for (int k = 1; k < fifteens; k++)
    c.push_back({first + 13 + k, 15});
  return c;
}

// Literal/length and distance codes that are incomplete (with two codes or
// more, or one code longer than a bit) or over-subscribed are refused, as
// zlib refuses them; complete codes, and the one code of one bit zlib
// accepts, decode as zlib decodes them. Each block holds literals and its
// end, so only its codes can fail it.
TEST(Inflate, IncompleteAndOverSubscribedCodesAreRefusedAsZlibRefusesThem) {
  const CodeLengths oneBit = {{'a', 1}, {256, 1}};
  struct Case {
    const char *name;
    CodeLengths literal, distance;
    int status;
  };
  const Case cases[] = {
      {"incomplete literal code of two codes", {{'a', 1}, {256, 2}}, {{0, 1}}, INFLATE_BAD_CODE_LENGTHS},
      {"incomplete literal code of three codes", {{'a', 2}, {'b', 2}, {256, 2}}, {{0, 1}},
       INFLATE_BAD_CODE_LENGTHS},
      {"incomplete literal code with long codes", longCodes('a', 256, 1), {{0, 1}}, INFLATE_BAD_CODE_LENGTHS},
      {"one literal code of two bits", {{256, 2}}, {{0, 1}}, INFLATE_BAD_CODE_LENGTHS},
      {"incomplete distance code of two codes", oneBit, {{0, 2}, {1, 2}}, INFLATE_BAD_CODE_LENGTHS},
      {"incomplete distance code with long codes", oneBit, longCodes(0, 29, 1), INFLATE_BAD_CODE_LENGTHS},
      {"one distance code of two bits", oneBit, {{0, 2}}, INFLATE_BAD_CODE_LENGTHS},
      {"over-subscribed literal code with long codes", longCodes('a', 256, 3), {{0, 1}},
       INFLATE_BAD_CODE_LENGTHS},
      {"over-subscribed distance code", oneBit, {{0, 1}, {1, 2}, {2, 2}, {3, 2}}, INFLATE_BAD_CODE_LENGTHS},
      {"over-subscribed distance code of one bit", oneBit, {{0, 1}, {1, 1}, {2, 1}},
       INFLATE_BAD_CODE_LENGTHS},
      {"over-subscribed distance code with long codes", oneBit, longCodes(0, 29, 3), INFLATE_BAD_CODE_LENGTHS},
      {"complete codes", {{'a', 1}, {'b', 2}, {256, 2}}, {{0, 1}, {1, 1}}, INFLATE_OK},
      {"complete codes with long codes", longCodes('a', 256, 2), longCodes(0, 29, 2), INFLATE_OK},
      {"one literal code of one bit", {{256, 1}}, {{0, 1}}, INFLATE_OK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data;
    Bytes block = dynamicBlock(c.literal, c.distance, &data);
    Bytes out;
    InflateResult r = raw(block, &out);
    EXPECT_EQ(r.status, c.status) << inflateStatusText(r.status);
    ZlibAnswer z = zlibUncompress(zlibWrap(block, data), data.size());
    if (c.status == INFLATE_OK) {
      EXPECT_EQ(z.status, Z_OK);
      EXPECT_TRUE(z.data == data);
      EXPECT_TRUE(out == data);
    } else {
      EXPECT_EQ(z.status, Z_DATA_ERROR);
      EXPECT_EQ(r.length, 0u);
    }
  }
}

TEST(Inflate, DistanceCodeOfOneSymbolIsAcceptedAsZlibDoes) {
  // Literal code: 'a' and 256 of length 1; one distance code of length 1.
  BitWriter w;
  dynamicHeader(w, 257, 1, 19);
  codeLengthCode(w, CL_LENS);
  // lengths: 97 zeros, 1 ('a'), 158 zeros, 1 (256), distance 1
  clSymbol(w, 18);
  w.bits(86, 7);  // 97 zeros
  clSymbol(w, 1);
  clSymbol(w, 18);
  w.bits(127, 7);  // 138
  clSymbol(w, 18);
  w.bits(9, 7);  // 20: 158 zeros
  clSymbol(w, 1);
  clSymbol(w, 1);
  w.code(0, 1);  // 'a'
  w.code(0, 1);
  w.code(1, 1);  // 256
  Bytes out;
  InflateResult r = raw(w.data, &out);
  EXPECT_EQ(r.status, INFLATE_OK);
  EXPECT_EQ(str(out), "aa");
  Bytes stream = zlibWrap(w.data, out);
  ZlibAnswer z = zlibUncompress(stream, 10);
  EXPECT_EQ(z.status, Z_OK);
  EXPECT_EQ(str(z.data), "aa");
}

TEST(Inflate, ZlibHeaderAndTrailerAreChecked) {
  Bytes data = textBytes(1000, 5);
  Bytes stream = zlibCompress(data, 6);
  Bytes out;
  Bytes badMethod = stream;
  badMethod[0] = 0x79;
  EXPECT_EQ(ours(badMethod, data.size(), &out).status, INFLATE_BAD_HEADER);
  Bytes badCheck = stream;
  badCheck[1] ^= 1;
  EXPECT_EQ(ours(badCheck, data.size(), &out).status, INFLATE_BAD_HEADER);
  Bytes badAdler = stream;
  badAdler.back() ^= 0x10;
  EXPECT_EQ(ours(badAdler, data.size(), &out).status, INFLATE_BAD_CHECKSUM);
  EXPECT_EQ(ours(stream, data.size() - 1, &out).status, INFLATE_OUTPUT_FULL);
  EXPECT_EQ(out.size(), data.size() - 1);
}

// Text at level 6, noise at level 0 (stored blocks) and text again, in one
// zlib stream: the stored blocks sit between Huffman blocks.
Bytes mixedStream(const Bytes &data, size_t textEnd, size_t noiseEnd) {
  z_stream s{};
  deflateInit(&s, 6);
  Bytes out(deflateBound(&s, data.size()) + 1024);
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  const size_t cuts[] = {0, textEnd, noiseEnd, data.size()};
  const int levels[] = {6, 0, 6};
  for (int part = 0; part < 3; part++) {
    deflateParams(&s, levels[part], Z_DEFAULT_STRATEGY);
    s.next_in = const_cast<uint8_t *>(data.data() + cuts[part]);
    s.avail_in = uInt(cuts[part + 1] - cuts[part]);
    deflate(&s, part == 2 ? Z_FINISH : Z_NO_FLUSH);
  }
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// The checksum covers stored blocks as well as Huffman ones, wherever they
// come and wherever the output starts: the stream decodes, and a byte
// changed inside a stored block, which nothing else would catch, fails it.
TEST(Inflate, ChecksumCoversStoredBlocksBetweenHuffmanBlocks) {
  Bytes data = textBytes(60000, 7);
  Bytes noise = randomBytes(70000, 8);
  data.insert(data.end(), noise.begin(), noise.end());
  Bytes more = textBytes(50000, 9);
  data.insert(data.end(), more.begin(), more.end());
  Bytes stream = mixedStream(data, 60000, 130000);
  ASSERT_EQ(zlibUncompress(stream, data.size()).data, data);
  for (size_t start : {size_t(0), size_t(100)}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    Bytes out(start + data.size(), 0);
    InflateResult r = inflateZlib(stream.data(), stream.size(), out.data(), out.size(), start);
    EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
    EXPECT_EQ(r.length, out.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + long(start)));
  }
  // The noise goes through as stored bytes: find one of them in the stream.
  auto at = std::search(stream.begin(), stream.end(), noise.begin() + 1000, noise.begin() + 1032);
  ASSERT_NE(at, stream.end());
  Bytes damaged = stream;
  damaged[size_t(at - stream.begin())] ^= 0x01;
  Bytes out;
  EXPECT_EQ(ours(damaged, data.size(), &out).status, INFLATE_BAD_CHECKSUM);
}

// An output of every size up to the data's is filled with the data's first
// bytes and reported full, never written past: the output ends against an
// unreadable page. Long matches (runs at distance 1, repeats from far back)
// and literals come in turn at the end of the room, in the fast loop as in
// the careful one.
TEST(Inflate, EveryOutputSizeIsFilledAndNeverPassed) {
  Bytes repeated;
  Bytes block = randomBytes(1500, 12);
  for (int i = 0; i < 4; i++)
    repeated.insert(repeated.end(), block.begin(), block.end());
  // Runs of one byte between stretches of noise: matches of 258 at
  // distance 1 end at every place, with input enough after them that the
  // fast loop takes them (after a long run alone it is the careful loop).
  Bytes spaced;
  std::mt19937 rng(13);
  while (spaced.size() < 8000) {
    spaced.insert(spaced.end(), 270 + rng() % 430, uint8_t(rng()));
    Bytes noise = randomBytes(24, rng());
    spaced.insert(spaced.end(), noise.begin(), noise.end());
  }
  struct Source {
    const char *name;
    Bytes data;
  };
  const Source sources[] = {{"runs", runBytes(6000, 10)},
                            {"spaced runs", spaced},
                            {"far", repeated},
                            {"text", textBytes(6000, 11)}};
  for (const Source &src : sources)
    for (int level : {0, 9}) {
      Bytes stream = zlibCompress(src.data, level);
      for (size_t room = 0; room <= src.data.size(); room++) {
        GuardedBytes output(room, GuardedBytes::GUARD_AFTER);
        ASSERT_TRUE(output.ok());
        InflateResult r = inflateZlib(stream.data(), stream.size(), output.data(), room);
        int expected = room < src.data.size() ? INFLATE_OUTPUT_FULL : INFLATE_OK;
        ASSERT_EQ(r.status, expected) << src.name << " level " << level << " room " << room;
        ASSERT_EQ(r.length, room) << src.name << " level " << level;
        ASSERT_TRUE(std::equal(output.data(), output.data() + room, src.data.begin()))
            << src.name << " level " << level << " room " << room;
      }
    }
}

// A stored block longer than the room left is copied up to the end of the
// output and reported, never past it.
TEST(Inflate, StoredBlockLongerThanTheOutputIsCut) {
  Bytes data = textBytes(3000, 6);
  Bytes stream = zlibCompress(data, 0);
  for (size_t capacity : {size_t(0), size_t(1), size_t(1500), data.size() - 1}) {
    Bytes out;
    InflateResult r = ours(stream, capacity, &out);
    EXPECT_EQ(r.status, INFLATE_OUTPUT_FULL) << capacity;
    EXPECT_TRUE(out == Bytes(data.begin(), data.begin() + long(capacity))) << capacity;
  }
}

}  // namespace

namespace {

// A dynamic block whose literal code has one code of every length from 1 to
// 15 (symbol k - 1 has length k) and the end code of length 15, so most
// codes are longer than the root table; symbols are drawn at random and the
// stream is long enough for the fast loop. The same bits decode as zlib
// decodes them.
TEST(Inflate, LongCodesDecodeThroughSubTables) {
  BitWriter w;
  dynamicHeader(w, 257, 1, 19);
  codeLengthCode(w, CL_LENS);
  for (int len = 1; len <= 15; len++)
    clSymbol(w, len);
  clSymbol(w, 18);
  w.bits(127, 7);  // 138 zeros: symbols 15 to 152
  clSymbol(w, 18);
  w.bits(92, 7);    // 103 zeros: up to 255
  clSymbol(w, 15);  // end of block
  clSymbol(w, 1);   // one distance code
  std::mt19937 rng(3);
  Bytes expected;
  for (int i = 0; i < 3000; i++) {
    int symbol = int(rng() % 15);
    int len = symbol + 1;
    // k - 1 ones then a zero; the longest code is fifteen ones but a zero.
    uint32_t code = len == 15 ? 0x7ffe : ((1u << len) - 2);
    w.code(code, len);
    expected.push_back(uint8_t(symbol));
  }
  w.code(0x7fff, 15);
  Bytes out;
  InflateResult r = raw(w.data, &out);
  EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
  EXPECT_TRUE(out == expected);
  ZlibAnswer z = zlibUncompress(zlibWrap(w.data, expected), expected.size());
  EXPECT_EQ(z.status, Z_OK);
  EXPECT_TRUE(z.data == expected);
}

// The errors the fast loop can meet, deep in a long block with input and
// output to spare, get the statuses the careful loop gives them: the first
// 300 bytes are decoded, and nothing after them. A distance reaching back
// to the first byte exactly is no error: that stream decodes as zlib
// decodes it.
TEST(Inflate, ErrorsInsideALongBlockKeepTheirStatus) {
  struct Case {
    const char *name;
    void (*write)(BitWriter &);
    int status;
  };
  const Case cases[] = {
      {"distance before the start",
       [](BitWriter &w) {
         fixedSymbol(w, 257);
         w.code(29, 5);
         w.bits(8191, 13);
       },
       INFLATE_BAD_DISTANCE},
      {"distance one past the start", [](BitWriter &w) { fixedMatch(w, 40, 301); }, INFLATE_BAD_DISTANCE},
      {"literal 287", [](BitWriter &w) { fixedSymbol(w, 287); }, INFLATE_BAD_CODE},
      {"distance 31",
       [](BitWriter &w) {
         fixedSymbol(w, 260);
         w.code(31, 5);
       },
       INFLATE_BAD_CODE},
  };
  for (const Case &c : cases) {
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    for (int i = 0; i < 300; i++)
      fixedSymbol(w, 'a' + i % 7);
    c.write(w);
    fixedSymbol(w, 256);
    for (int i = 0; i < 64; i++)
      w.byte(0);
    Bytes out;
    EXPECT_EQ(raw(w.data, &out).status, c.status) << c.name;
    EXPECT_EQ(out.size(), 300u) << c.name;
  }
  BitWriter w;
  w.bits(1, 1);
  w.bits(1, 2);
  Bytes expected;
  for (int i = 0; i < 300; i++) {
    fixedSymbol(w, 'a' + i % 7);
    expected.push_back(uint8_t('a' + i % 7));
  }
  fixedMatch(w, 40, 300);
  expected.insert(expected.end(), expected.begin(), expected.begin() + 40);
  fixedSymbol(w, 256);
  Bytes padded = w.data;
  padded.insert(padded.end(), 64, 0);
  Bytes out;
  InflateResult r = raw(padded, &out);
  EXPECT_EQ(r.status, INFLATE_OK) << inflateStatusText(r.status);
  EXPECT_TRUE(out == expected);
  ZlibAnswer z = zlibUncompress(zlibWrap(w.data, expected), 1000);
  EXPECT_EQ(z.status, Z_OK);
  EXPECT_TRUE(z.data == expected);
}

// Sub-tables are taken from the table's room; a code that needs more room
// than it is given is reported, not written past the room.
TEST(InflateHuffman, CodeNeedingMoreRoomThanGivenIsAnError) {
  // Lengths 1, 2, ..., 14, 15, 15: a complete code with long codes.
  uint8_t lengths[16];
  for (int i = 0; i < 15; i++)
    lengths[i] = uint8_t(i + 1);
  lengths[15] = 15;
  HuffmanCode *code = new HuffmanCode;
  EXPECT_EQ(buildHuffmanCode(lengths, 16, HUFFMAN_LITERALS, 10, code), HUFFMAN_BUILT);
  EXPECT_EQ(buildHuffmanCode(lengths, 16, HUFFMAN_LITERALS, 10, code, 1024 + 31), HUFFMAN_NO_ROOM);
  EXPECT_EQ(buildHuffmanCode(lengths, 16, HUFFMAN_LITERALS, 10, code, 1024 + 32), HUFFMAN_BUILT);
  delete code;
}

// Lengths of a random complete code of `used` codes over count symbols:
// leaves of a binary tree split at random (none deeper than 15), given to
// symbols drawn at random.
std::vector<uint8_t> randomCompleteCode(int count, int used, std::mt19937 &rng) {
  std::vector<uint8_t> depths = {1, 1};
  while (int(depths.size()) < used) {
    size_t leaf = rng() % depths.size();
    if (depths[leaf] == 15)
      continue;
    depths[leaf]++;
    depths.push_back(depths[leaf]);
  }
  std::vector<int> symbols;
  for (int s = 0; s < count; s++)
    symbols.push_back(s);
  std::shuffle(symbols.begin(), symbols.end(), rng);
  std::vector<uint8_t> lengths(static_cast<size_t>(count), 0);
  for (size_t i = 0; i < depths.size(); i++)
    lengths[size_t(symbols[i])] = depths[i];
  return lengths;
}

// The symbol of the canonical code (RFC 1951 3.2.2, worked out here bit by
// bit) that each 15-bit pattern starts with, codes read first bit first;
// -1 where none does.
std::vector<int> canonicalSymbols(const std::vector<uint8_t> &lengths) {
  int perLength[16] = {0}, next[16] = {0};
  for (uint8_t len : lengths)
    perLength[len]++;
  perLength[0] = 0;
  for (int len = 1, c = 0; len <= 15; len++)
    next[len] = c = (c + perLength[len - 1]) << 1;
  std::vector<int> symbols(1 << 15, -1);
  for (size_t s = 0; s < lengths.size(); s++) {
    int len = lengths[s];
    if (len == 0)
      continue;
    int c = next[len]++, reversed = 0;
    for (int b = 0; b < len; b++)
      reversed |= ((c >> (len - 1 - b)) & 1) << b;
    for (int p = reversed; p < (1 << 15); p += 1 << len)
      symbols[size_t(p)] = int(s);
  }
  return symbols;
}

// Random complete codes of 2 to 288 symbols, some with codes of up to 15
// bits, under roots of 7, 8 and 11 bits: every 15-bit pattern finds the
// symbol whose canonical code (RFC 1951 3.2.2, worked out here bit by bit)
// it starts with, and the code's length.
TEST(InflateHuffman, EveryPatternFindsTheCanonicalCodeItStartsWith) {
  std::mt19937 rng(21);
  const int roots[] = {7, 8, 11};
  HuffmanCode *code = new HuffmanCode;
  for (int round = 0; round < 90; round++) {
    int count = 2 + int(rng() % 287);
    int used = 2 + int(rng() % uint32_t(count - 1));
    std::vector<uint8_t> lengths = randomCompleteCode(count, used, rng);
    int rootBits = roots[round % 3];
    ASSERT_EQ(buildHuffmanCode(lengths.data(), count, HUFFMAN_CODE_LENGTHS, rootBits, code), HUFFMAN_BUILT);
    std::vector<int> expected = canonicalSymbols(lengths);
    for (int p = 0; p < (1 << 15); p++) {
      uint64_t e = code->table[p & ((1 << rootBits) - 1)];
      int bits = 0;
      if (e & HUFFMAN_SUBTABLE) {
        bits = rootBits;
        e = code->table[huffmanEntryValue(e) + ((p >> rootBits) & ((1 << huffmanLinkWidth(e)) - 1))];
      }
      int s = expected[size_t(p)];
      ASSERT_EQ(int(huffmanEntryValue(e)), s) << "round " << round << ", pattern " << p;
      ASSERT_EQ(bits + int(huffmanEntryCodeBits(e)), int(lengths[size_t(s)])) << "round " << round;
    }
  }
  delete code;
}

// Random complete literal/length codes with every length symbol, under
// roots of 9, 10 and 11 bits: every pattern of 15 code bits and 5 bits
// after them, read as the decoders read it (the root entry, a sub-table's
// entry, then the entry's extra bits), gives the meaning of the canonical
// code it starts with: the literal byte, the end of the block, or the
// length its extra bits make, with the bits it takes. An entry whose
// length has no extra bits left to read is not flagged as having some, and
// every entry the decoder's fast loop takes as a whole length (no flag)
// has none left.
TEST(InflateHuffman, EveryPatternFindsItsLiteralOrLengthWithItsExtraBits) {
  const int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::mt19937 rng(33);
  const int roots[] = {9, 10, 11};
  HuffmanCode *code = new HuffmanCode;
  for (int round = 0; round < 6; round++) {
    // The end code, every length symbol and some literals: a random code
    // of that many symbols, its literals spread over the 256.
    const int count = 286;
    int literals = 1 + int(rng() % 256);
    std::vector<uint8_t> drawn = randomCompleteCode(literals + 30, literals + 30, rng);
    std::vector<uint8_t> lengths(count, 0);
    std::vector<int> bytes(256);
    for (int b = 0; b < 256; b++)
      bytes[size_t(b)] = b;
    std::shuffle(bytes.begin(), bytes.end(), rng);
    for (int i = 0; i < literals; i++)
      lengths[size_t(bytes[size_t(i)])] = drawn[size_t(i)];
    for (int i = 0; i < 30; i++)
      lengths[size_t(256 + i)] = drawn[size_t(literals + i)];
    int rootBits = roots[round % 3];
    ASSERT_EQ(buildHuffmanCode(lengths.data(), count, HUFFMAN_LITERALS, rootBits, code), HUFFMAN_BUILT);
    std::vector<int> expected = canonicalSymbols(lengths);
    for (uint32_t p = 0; p < (1u << 20); p++) {
      uint64_t e = code->table[p & ((1u << rootBits) - 1)];
      unsigned taken = 0;
      if (e & HUFFMAN_SUBTABLE) {
        taken = unsigned(rootBits);
        e = code->table[huffmanEntryValue(e) + ((p >> rootBits) & ((1u << huffmanLinkWidth(e)) - 1))];
      }
      unsigned codeBits = taken + huffmanEntryCodeBits(e), extra = huffmanEntryExtra(e);
      unsigned value = huffmanEntryValue(e) + ((p >> codeBits) & ((1u << extra) - 1));
      int s = expected[p & 0x7fff];
      int len = lengths[size_t(s)];
      ASSERT_EQ(taken + huffmanEntryBits(e), codeBits + extra) << "round " << round << ", pattern " << p;
      ASSERT_EQ(bool(e & HUFFMAN_EXTRA), extra > 0) << "round " << round << ", pattern " << p;
      if (s < 256) {
        ASSERT_TRUE(e & HUFFMAN_LITERAL) << "round " << round << ", pattern " << p;
        ASSERT_EQ(int(value), s) << "round " << round << ", pattern " << p;
        ASSERT_EQ(int(codeBits + extra), len) << "round " << round << ", pattern " << p;
      } else if (s == 256) {
        ASSERT_TRUE(e & HUFFMAN_END) << "round " << round << ", pattern " << p;
        ASSERT_EQ(int(codeBits + extra), len) << "round " << round << ", pattern " << p;
      } else {
        int x = lengthExtra[s - 257];
        ASSERT_EQ(e & (HUFFMAN_LITERAL | HUFFMAN_END | HUFFMAN_INVALID), 0u) << "round " << round;
        ASSERT_EQ(int(value), lengthBase[s - 257] + int((p >> len) & ((1u << x) - 1)))
            << "round " << round << ", pattern " << p << ", symbol " << s;
        ASSERT_EQ(int(codeBits + extra), len + x) << "round " << round << ", pattern " << p;
      }
    }
  }
  delete code;
}

// Our Adler-32 agrees with zlib's over the sizes around its word and block
// steps (the reductions every 5552 bytes, the baseline column sums' every
// 8192, the AVX2 column sums' every 16384, the dot products' every 65536,
// taken two 64-byte chunks at a time), on bytes of 255 (the largest sums)
// and on noise, and when continued from a running value; so does the one
// that copies the bytes it sums.
TEST(InflateAdler32, AgreesWithZlib) {
  Bytes data(2 * 65536 + 3 * 64 + 5, 0xff);
  Bytes noise = randomBytes(data.size(), 8);
  // 11135, 16447 and 24575: two whole blocks of each kind and an odd tail;
  // 191 and 65600: an odd number of chunks; the full size: two runs of dot
  // products and three chunks.
  const size_t sizes[] = {0,    1,    15,   16,    17,    31,    32,    33,    47,    63,
                          64,   65,   127,  128,   129,   191,   5551,  5552,  5553,  8191,
                          8192, 8193, 8256, 11135, 16383, 16384, 16385, 16447, 16512, 24575, 65535,
                          65536, 65537, 65600, data.size()};
  for (const Bytes *d : {&data, &noise})
    for (size_t n : sizes) {
      uint32_t theirs = uint32_t(adler32(1, d->data(), uInt(n)));
      EXPECT_EQ(adler32Checksum(1, d->data(), n), theirs) << n;
      uint32_t half = adler32Checksum(1, d->data(), n / 2);
      EXPECT_EQ(adler32Checksum(half, d->data() + n / 2, n - n / 2), theirs) << n;
      // The copying one sums the same and copies those bytes, no more.
      Bytes copy(n + 1, 0x5a);
      uint32_t copied = adler32Copy(1, copy.data(), d->data(), n / 2);
      EXPECT_EQ(adler32Copy(copied, copy.data() + n / 2, d->data() + n / 2, n - n / 2), theirs) << n;
      EXPECT_TRUE(std::equal(d->begin(), d->begin() + long(n), copy.begin())) << n;
      EXPECT_EQ(copy[n], 0x5a) << n;
    }
}

// The sums of a repeated pattern worked out from the pattern agree with
// zlib's over the bytes: every period a run may have, lengths around whole
// periods and the modulus (where the closed form's products wrap), from
// the first and from the largest running value, on noise and on bytes of
// 255.
TEST(InflateAdler32, RepeatAgreesWithZlibOverTheBytes) {
  const size_t sizes[] = {0, 1, 2, 7, 8, 9, 1023, 1024, 5552, 65520, 65521, 65522, 3 * 65521 + 5, 400000};
  const uint32_t starts[] = {1, 65520u << 16 | 65520u, 12345u << 16 | 678u};
  for (size_t period = 1; period <= 8; period++)
    for (bool ones : {false, true}) {
      Bytes pattern = ones ? Bytes(period, 0xff) : randomBytes(period, uint32_t(period));
      for (size_t n : sizes) {
        // One byte more, so that zlib is never given a null pointer (it
        // answers 1 for that).
        Bytes run(n + 1);
        for (size_t i = 0; i < n; i++)
          run[i] = pattern[i % period];
        for (uint32_t start : starts)
          ASSERT_EQ(adler32Repeat(start, pattern.data(), period, n), uint32_t(adler32(start, run.data(), uInt(n))))
              << "period " << period << ", " << n << " bytes" << (ones ? " of 255" : "") << ", from " << start;
      }
    }
}

// Every length up to a few column runs, from starts off the vectors'
// alignment: each way of splitting a length into vector chunks, 16-byte
// chunks and single bytes agrees with zlib.
TEST(InflateAdler32, AgreesWithZlibAtEveryLengthAndStart) {
  Bytes noise = randomBytes(4200 + 16, 21);
  for (size_t start : {0, 1, 3, 15})
    for (size_t n = 0; n <= 4200; n++)
      ASSERT_EQ(adler32Checksum(1, noise.data() + start, n), uint32_t(adler32(1, noise.data() + start, uInt(n))))
          << "start " << start << ", " << n << " bytes";
}

// Bytes of 255 from a running value of the largest sums (65520, 65520), at
// every length around each point where a run of sums ends and is reduced:
// a run one chunk longer than its sums can hold overflows there.
TEST(InflateAdler32, LargestSumsAgreeAroundEveryReduction) {
  const size_t ends[] = {5552, 8192, 2 * 8192, 16384, 2 * 16384, 65536};
  Bytes ones(2 * 65536 + 256, 0xff);
  const uint32_t largest = 65520u << 16 | 65520u;
  for (size_t end : ends)
    for (size_t n = end - 130; n <= end + 130; n++)
      for (size_t start : {0, 1}) {
        const uint8_t *p = ones.data() + start;
        ASSERT_EQ(adler32Checksum(largest, p, n), uint32_t(adler32(largest, p, uInt(n))))
            << "start " << start << ", " << n << " bytes";
      }
}

}  // namespace
