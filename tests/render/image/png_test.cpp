/*
 * Checks the PNG decoder against libpng, and checks its refusals by their messages. Test images
 * are made by writing a layout with libpng; for the damaged ones the file is split into chunks,
 * changed and joined again, which recomputes lengths and CRCs, so the decoder meets the intended
 * fault rather than a bad checksum. Files both readers should accept go through one comparison of
 * size, format flags and pixels. Files to be refused must give -1, and mostly also no pixel buffer
 * and an error that names the file and the reason.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "render/image/png_decode.h"
#include "render/image/png_libpng.h"

namespace {

// Our decode, with the pixels copied out and freed.
struct Decoded {
  int result = 0;
  // After decode() its pixel pointer, if not null, leads to freed memory: compare it with null,
  // but read the copy in pixels.
  PngImage image;
  Bytes pixels;
  std::string error;
};
Decoded decode(const Bytes &file, int mode = 0, const char *name = "test.png") {
  Decoded d;
  d.result = loadPngMemory(file.data(), file.size(), &d.image, mode, name, &d.error);
  if (d.image.pixels) {
    // Grey images have one byte a pixel and all others four, even when the file had no alpha.
    size_t n = size_t(d.image.width) * size_t(d.image.height) * (d.image.grey ? 1 : 4);
    d.pixels.assign(d.image.pixels, d.image.pixels + n);
    std::free(d.image.pixels);
  }
  return d;
}

// The middle byte, 255 - i, differs for each of up to 256 entries, so a wrong index shows as a
// wrong colour. More entries are allowed, for a PLTE that is too long.
Bytes testPalette(int entries) {
  Bytes p;
  for (int i = 0; i < entries; i++) {
    p.push_back(uint8_t(i * 7));
    p.push_back(uint8_t(255 - i));
    p.push_back(uint8_t(i * 31));
  }
  return p;
}

PngLayout makeLayout(int colourType, int width, int height, int filters, uint32_t seed) {
  PngLayout s;
  s.colourType = colourType;
  s.width = width;
  s.height = height;
  s.filters = filters;
  // The palette comes before the samples, because pngTestSamples keeps the indices below its
  // number of entries.
  if (colourType == 3)
    s.palette = testPalette(200);
  s.samples = pngTestSamples(s, seed);
  return s;
}

// What our decode must give for libpng's expanded pixels: grey as it is,
// RGBA as it is, RGB (and palette) with alpha 255.
Bytes expectedPixels(const LibpngImage &ref) {
  if (ref.channels == 1 || ref.channels == 4)
    return ref.pixels;
  Bytes out;
  // Three bytes in, four out: two RGB pixels of 6 bytes become 8.
  for (size_t i = 0; i + 2 < ref.pixels.size(); i += 3) {
    out.insert(out.end(), ref.pixels.begin() + long(i), ref.pixels.begin() + long(i + 3));
    out.push_back(255);
  }
  return out;
}

// A failed ASSERT leaves only this function, so the calling test goes on to its next file.
void expectSameAsLibpng(const Bytes &file) {
  LibpngImage ref = readPngWithLibpng(file);
  ASSERT_TRUE(ref.ok);
  Decoded d = decode(file);
  ASSERT_EQ(d.result, 0) << d.error;
  EXPECT_EQ(d.image.width, ref.width);
  EXPECT_EQ(d.image.height, ref.height);
  EXPECT_EQ(d.image.grey, ref.channels == 1);
  EXPECT_EQ(d.image.hasAlpha, ref.channels == 4);
  // Compared as a plain truth value, so that a mismatch does not print both pixel buffers.
  EXPECT_TRUE(d.pixels == expectedPixels(ref));
}

TEST(Png, EveryColourTypeFilterAndWidthMatchesLibpng) {
  const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                         PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
  // Colour type 4 is absent since the decoder refuses it. Widths 1 to 67 leave every remainder
  // modulo 64, so row loops that work in blocks meet each possible tail, and also rows shorter
  // than one block.
  for (int type : {0, 2, 3, 6})
    for (int filter : filters)
      for (int width = 1; width <= 67; width++) {
        SCOPED_TRACE(testing::Message() << "type " << type << " filter " << filter << " width " << width);
        // Ten rows take in the random, ramp and flat bands of the samples and the first row of the
        // next random one.
        Bytes file = writePngWithLibpng(makeLayout(type, width, 10, filter, uint32_t(width)));
        ASSERT_FALSE(file.empty());
        expectSameAsLibpng(file);
      }
}

TEST(Png, SplitImageDataAndAncillaryChunks) {
  for (int type : {0, 2, 3, 6}) {
    PngLayout layout = makeLayout(type, 37, 23, PNG_ALL_FILTERS, 5);
    layout.ancillary = true;
    Bytes file = writePngWithLibpng(layout);
    // Pieces of 1 byte put a chunk border between any two bytes of the compressed stream; 4001 is
    // more than the whole stream of a 37 x 23 image, which leaves a single IDAT.
    for (size_t piece : {1, 3, 7, 13, 100, 4001}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " piece " << piece);
      expectSameAsLibpng(resplitIdat(file, piece));
    }
  }
}

TEST(Png, LargeAncillaryChunkIsSkipped) {
  std::vector<PngChunk> chunks = pngChunks(writePngWithLibpng(makeLayout(2, 5, 5, PNG_ALL_FILTERS, 1)));
  // The chunk of 3 MiB goes right after IHDR; its lower-case first letter marks it as ancillary,
  // so a reader may pass over it.
  chunks.insert(chunks.begin() + 1, PngChunk{"zzZz", Bytes(3 << 20, 0x55)});
  expectSameAsLibpng(pngFromChunks(chunks));
}

TEST(Png, AlphaModesOfRgbPixels) {
  // Each case is one RGB pixel and the RGBA expected under that mode. Pairs mark where a rule
  // stops: in mode 1 {3, 3, 3} becomes transparent but {4, 3, 3} stays opaque, and in mode 7 {254,
  // 1, 253} is cleared to zeros while {250, 0, 255} is kept. The unknown mode 99 gives an opaque
  // pixel, as mode 0 does.
  struct Case {
    int mode;
    uint8_t in[3];
    uint8_t out[4];
  };
  const Case cases[] = {
      {0, {10, 20, 30}, {10, 20, 30, 255}}, {1, {3, 3, 3}, {3, 3, 3, 0}},
      {1, {4, 3, 3}, {4, 3, 3, 255}},       {2, {255, 255, 255}, {255, 255, 255, 255}},
      {2, {0, 128, 0}, {0, 128, 0, 77}},    {2, {0, 0, 0}, {0, 0, 0, 0}},
      {3, {1, 2, 3}, {1, 2, 3, 128}},       {4, {1, 2, 3}, {1, 2, 3, 70}},
      {5, {1, 2, 3}, {1, 2, 3, 150}},       {6, {1, 2, 3}, {1, 2, 3, 255}},
      {7, {254, 1, 253}, {0, 0, 0, 0}},     {7, {250, 0, 255}, {250, 0, 255, 255}},
      {99, {1, 2, 3}, {1, 2, 3, 255}},
  };
  for (const Case &c : cases) {
    PngLayout layout;
    layout.colourType = 2;
    layout.samples.assign(c.in, c.in + 3);
    Decoded d = decode(writePngWithLibpng(layout), c.mode);
    ASSERT_EQ(d.result, 0) << d.error;
    EXPECT_EQ(d.pixels, Bytes(c.out, c.out + 4))
        << "mode " << c.mode << " pixel " << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
  }
  // RGBA ignores the mode; palette images are opaque.
  PngLayout rgba;
  rgba.colourType = 6;
  // Under mode 1 an RGB pixel of this colour would get alpha 0, so the 9 shows that the file's own
  // alpha is kept.
  rgba.samples = {3, 3, 3, 9};
  EXPECT_EQ(decode(writePngWithLibpng(rgba), 1).pixels, Bytes({3, 3, 3, 9}));
  PngLayout pal;
  pal.colourType = 3;
  // The same colour again, now from a palette, has to stay opaque.
  pal.palette = {3, 3, 3};
  pal.samples = {0};
  EXPECT_EQ(decode(writePngWithLibpng(pal), 1).pixels, Bytes({3, 3, 3, 255}));
}

// A file made of raw filtered rows (filter byte first), for filter values
// no encoder writes.
Bytes rgbFileFromFilteredRows(int width, int height, const Bytes &filtered) {
  // Width and height fill only the lowest byte of their fields, so neither may exceed 255. The 8
  // and 2 are bit depth and colour type RGB.
  Bytes ihdr = {0, 0, 0, uint8_t(width), 0, 0, 0, uint8_t(height), 8, 2, 0, 0, 0};
  // Room for the worst case; compress then sets len to the size really used, and the rest is cut
  // off.
  Bytes z(compressBound(uLong(filtered.size())));
  uLongf len = uLongf(z.size());
  compress(z.data(), &len, filtered.data(), uLong(filtered.size()));
  z.resize(len);
  return pngFromChunks({{"IHDR", ihdr}, {"IDAT", z}, {"IEND", {}}});
}

TEST(Png, FilterValuesAboveFourArePaeth) {
  std::mt19937 rng(3);
  Bytes rows;
  for (int y = 0; y < 4; y++) {
    // Each row is a filter byte and 3 pixels of 3 bytes, 10 bytes in all.
    rows.push_back(4);
    for (int i = 0; i < 9; i++)
      rows.push_back(uint8_t(rng()));
  }
  Bytes seven = rows;
  // Offsets 0, 10, 20 and 30 are the filter bytes; the samples stay the same, so both files must
  // decode alike.
  for (int y = 0; y < 4; y++)
    seven[size_t(y) * 10] = 7;
  Decoded paeth = decode(rgbFileFromFilteredRows(3, 4, rows));
  Decoded other = decode(rgbFileFromFilteredRows(3, 4, seven));
  ASSERT_EQ(paeth.result, 0);
  ASSERT_EQ(other.result, 0);
  EXPECT_EQ(paeth.pixels, other.pixels);
}

// Files this reader does not decode are valid for libpng and fail here
// cleanly, with the reason.
TEST(Png, UnsupportedFormatsFailCleanly) {
  struct Case {
    int type, depth, interlace;
    const char *reason;
  };
  const Case cases[] = {{2, 16, 0, "bit depth 16"}, {6, 16, 0, "bit depth 16"}, {0, 16, 0, "bit depth 16"},
                        {0, 1, 0, "bit depth 1"},   {0, 2, 0, "bit depth 2"},   {0, 4, 0, "bit depth 4"},
                        {3, 4, 0, "bit depth 4"},   {3, 1, 0, "bit depth 1"},   {4, 8, 0, "colour type 4"},
                        {2, 8, 1, "interlaced"},    {0, 8, 1, "interlaced"}};
  for (const Case &c : cases) {
    PngLayout layout;
    layout.colourType = c.type;
    layout.bitDepth = c.depth;
    layout.interlace = c.interlace;
    layout.width = 9;
    layout.height = 5;
    // As many entries as the depth can index: 16 for 4 bits, 2 for 1 bit.
    if (c.type == 3)
      layout.palette = testPalette(1 << c.depth);
    layout.samples = pngTestSamples(layout, 2);
    // pngTestSamples limits indices only at 8 bits; here several are packed in a byte, and zero is
    // valid for each of them.
    if (c.type == 3)
      for (auto &b : layout.samples)
        b = 0;
    Bytes file = writePngWithLibpng(layout);
    // libpng has to accept the file first, so that the refusal below is due to the format and not
    // to a broken file.
    ASSERT_TRUE(readPngWithLibpng(file).ok) << c.reason;
    Decoded d = decode(file, 0, "odd.png");
    EXPECT_EQ(d.result, -1) << c.reason;
    EXPECT_EQ(d.image.pixels, nullptr);
    EXPECT_NE(d.error.find("odd.png"), std::string::npos) << d.error;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
  }
}

// Gives IHDR, PLTE, IDAT and IEND, in this order; the tests below rely on it when they use c[0],
// c[1] or the last chunk. The image is 6 x 4, so its 4 rows of 7 bytes make 28 bytes before
// compression.
std::vector<PngChunk> smallChunks() {
  return pngChunks(writePngWithLibpng(makeLayout(3, 6, 4, PNG_ALL_FILTERS, 8)));
}

// The pointer leads into the vector and is good until chunks are inserted or erased. Callers
// subtract data() from it to get an index, so the type they ask for must be present.
PngChunk *find(std::vector<PngChunk> &chunks, const char *type) {
  for (PngChunk &c : chunks)
    if (c.type == type)
      return &c;
  return nullptr;
}

TEST(Png, MalformedFilesFailWithAMessage) {
  struct Case {
    const char *name;
    // A plain function pointer, which the lambdas convert to because they capture nothing. Faults
    // in a header or a chunk's content are made before pngFromChunks, which gives them a good CRC;
    // CRC faults are made in the finished bytes.
    Bytes (*make)();
    const char *reason;
  };
  const Case cases[] = {
      {"bad signature",
       [] {
         Bytes f = pngFromChunks(smallChunks());
         f[1] = 'Q';
         return f;
       },
       "signature"},
      {"IHDR CRC",
       [] {
         Bytes f = pngFromChunks(smallChunks());
         // Signature 8, length and type 8, data 13: byte 29 is the first of the CRC.
         f[8 + 8 + 13] ^= 1;
         return f;
       },
       "IHDR chunk CRC"},
      {"IDAT CRC",
       [] {
         auto c = smallChunks();
         Bytes f = pngFromChunks(c);
         // IEND has no data and takes the last 12 bytes, so the byte before them ends the IDAT
         // chunk.
         f[f.size() - 12 - 1] ^= 1;  // last byte of the IDAT CRC
         return f;
       },
       "IDAT chunk CRC"},
      {"PLTE CRC",
       [] {
         auto c = smallChunks();
         Bytes f = pngFromChunks(c);
         size_t plte = 8 + 12 + c[0].data.size();  // the chunk after IHDR
         EXPECT_EQ(c[1].type, "PLTE");
         f[plte + 8 + c[1].data.size()] ^= 0x80;  // first byte of its CRC
         return f;
       },
       "PLTE chunk CRC"},
      {"first chunk not IHDR",
       [] {
         auto c = smallChunks();
         c[0].type = "IHDX";
         return pngFromChunks(c);
       },
       "not IHDR"},
      {"zero width",
       [] {
         auto c = smallChunks();
         // The lowest byte of the width, which was 6, so the width becomes 0.
         c[0].data[3] = 0;
         return pngFromChunks(c);
       },
       "empty"},
      {"width over the cap",
       [] {
         auto c = smallChunks();
         c[0].data[1] = 0x40;
         c[0].data[2] = 0x00;
         c[0].data[3] = 0x01;  // 16385
         return pngFromChunks(c);
       },
       "exceeds 16384"},
      {"huge image from a tiny stream",
       [] {
         auto c = smallChunks();
         // The width goes from 6 to 0x3006. Four rows of 12295 bytes make 49180, more than a
         // stream made for 28 bytes can expand to at deflate's ceiling of about 1032 to 1.
         c[0].data[2] = 0x30;  // 12294 x 4
         return pngFromChunks(c);
       },
       "cannot hold"},
      {"colour type 5",
       [] {
         auto c = smallChunks();
         // Byte 9 follows width, height and bit depth; 5 is no colour type of the format.
         c[0].data[9] = 5;
         return pngFromChunks(c);
       },
       "colour type 5"},
      {"PLTE of 257 entries",
       [] {
         auto c = smallChunks();
         // One entry more than an 8-bit index can reach, 771 bytes in all.
         find(c, "PLTE")->data = testPalette(257);
         return pngFromChunks(c);
       },
       "PLTE"},
      {"PLTE not a multiple of 3",
       [] {
         auto c = smallChunks();
         // Three whole entries and one byte over.
         find(c, "PLTE")->data.resize(10);
         return pngFromChunks(c);
       },
       "PLTE"},
      {"palette image without PLTE",
       [] {
         auto c = smallChunks();
         c.erase(c.begin() + (find(c, "PLTE") - c.data()));
         return pngFromChunks(c);
       },
       "without PLTE"},
      {"missing IEND",
       [] {
         auto c = smallChunks();
         c.pop_back();
         return pngFromChunks(c);
       },
       "before IEND"},
      {"no IDAT",
       [] {
         auto c = smallChunks();
         c.erase(c.begin() + (find(c, "IDAT") - c.data()));
         return pngFromChunks(c);
       },
       "no IDAT"},
      {"image data too short",
       [] {
         auto c = smallChunks();
         // Nine rows of 7 bytes need 63 bytes and the stream gives 28. The claim is small enough
         // to be plausible for the stream's size, unlike the huge image above.
         c[0].data[7] = 9;  // nine rows, data for four
         return pngFromChunks(c);
       },
       "too short"},
      {"chunk length past the end",
       [] {
         Bytes f = pngFromChunks(smallChunks());
         // The PLTE length starts at byte 33, after the signature and the 25 bytes of IHDR. Its
         // highest byte turns 600 into more than two billion.
         f[8 + 25] = 0x7f;  // length of the chunk after IHDR
         return f;
       },
       "truncated"},
  };
  for (const Case &c : cases) {
    Bytes file = c.make();
    Decoded d = decode(file, 0, "bad.png");
    EXPECT_EQ(d.result, -1) << c.name;
    EXPECT_EQ(d.image.pixels, nullptr) << c.name;
    EXPECT_NE(d.error.find("bad.png"), std::string::npos) << c.name << ": " << d.error;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.name << ": " << d.error;
  }
}

// The chunk order of the format: one PLTE, before the image data, and the
// image data as one run of IDAT chunks. Files that break it are refused by
// name; ancillary chunks anywhere outside the IDAT run are fine.
TEST(Png, ChunkOrderIsChecked) {
  // Takes the chunks by value, so the caller's list is left alone; the named type must be in it.
  auto insertBefore = [](std::vector<PngChunk> c, const char *type, PngChunk extra) {
    c.insert(c.begin() + (find(c, type) - c.data()), extra);
    return c;
  };
  // The image data cut in two IDAT chunks.
  auto twoIdat = [] {
    auto c = pngChunks(resplitIdat(pngFromChunks(smallChunks()), 20));
    // IHDR, PLTE, IEND and at least two IDAT chunks make five or more. With a single IDAT the note
    // placed after it would break no run.
    EXPECT_GT(c.size(), 4u);
    return c;
  };
  const PngChunk note{"tEXt", Bytes{'k', 0, 'v'}};
  // A valid palette in itself, so only its place or its being the second can be the reason for a
  // refusal.
  const PngChunk palette{"PLTE", testPalette(200)};
  struct Case {
    const char *name;
    std::vector<PngChunk> chunks;
    const char *reason;  // null: reads as libpng does
  };
  std::vector<PngChunk> afterIdat = smallChunks();
  // Before the last chunk, which is IEND, and so after the image data.
  afterIdat.insert(afterIdat.end() - 1, palette);
  std::vector<PngChunk> split = twoIdat();
  // One past the first IDAT, so the note falls between two of them.
  split.insert(split.begin() + (find(split, "IDAT") - split.data()) + 1, note);
  std::vector<PngChunk> aroundRun = insertBefore(smallChunks(), "IDAT", note);
  aroundRun.insert(aroundRun.end() - 1, note);
  const Case cases[] = {
      {"second PLTE", insertBefore(smallChunks(), "IDAT", palette), "second PLTE"},
      {"PLTE after IDAT", afterIdat, "PLTE chunk after the image data"},
      {"IDAT runs apart", split, "IDAT chunks are not consecutive"},
      {"ancillary chunks around the IDAT run", aroundRun, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = pngFromChunks(c.chunks);
    if (!c.reason) {
      expectSameAsLibpng(file);
      continue;
    }
    Decoded d = decode(file, 0, "order.png");
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(d.image.pixels, nullptr);
    EXPECT_NE(d.error.find("order.png"), std::string::npos) << d.error;
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
  }
  // The file a fuzz run found: a second palette, unlike the first, after the
  // first image data, and a second run of it.
  PngImage image;
  std::string error;
  EXPECT_EQ(loadPng(QUORVEL_SOURCE_DIR "/tests/fuzz/corpus/png/plte_after_idat.png", &image, 0, &error), -1);
  EXPECT_NE(error.find("PLTE chunk after the image data"), std::string::npos) << error;
}

// Where a chunk starts in the file pngFromChunks makes of chunks.
size_t chunkStart(const std::vector<PngChunk> &chunks, size_t index) {
  // Starts after the signature; each chunk adds its data and 12 bytes, so the one after a 13-byte
  // IHDR starts at 33.
  size_t pos = 8;
  for (size_t i = 0; i < index; i++)
    pos += 12 + chunks[i].data.size();
  return pos;
}

// A file that cannot be opened gives an empty result, which the caller has to check for.
Bytes fileBytes(const std::string &path) {
  Bytes bytes;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    return bytes;
  // Held as an int, so that the byte 255 is not taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;)
    bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

// Chunks whose names share letters with the critical ones: bKGD (which
// common image tools write), private chunks ending in D, and each critical
// name with one letter's case changed, after IHDR, just before the image
// data and after it, with a good CRC and a bad one. An ancillary one (first
// letter lower case) is skipped as libpng skips it, whatever its CRC; a
// critical one is refused by name, as libpng refuses it. The whole outcome
// is compared, so a chunk told by fewer than its four letters shows.
TEST(Png, ChunksAreToldByTheirWholeName) {
  std::vector<std::string> names = {"bKGD", "prVD", "zzND"};
  for (const char *critical : {"IHDR", "PLTE", "IDAT", "IEND"})
    for (size_t letter = 0; letter < 4; letter++) {
      std::string name = critical;
      // Flipping bit 0x20 changes the case of an ASCII letter. A changed first letter makes the
      // name ancillary, as in iDAT; a change in any other leaves it critical, as in IDAt.
      name[letter] = char(name[letter] ^ 0x20);
      names.push_back(name);
    }
  for (int type : {2, 3}) {
    const std::vector<PngChunk> base =
        pngChunks(writePngWithLibpng(makeLayout(type, 6, 4, PNG_ALL_FILTERS, 8)));
    // The index of the first IDAT: 1 for the RGB image, which has no PLTE, and 2 for the palette
    // one. For RGB the first two insertion points are therefore the same.
    size_t idat = 0;
    while (base[idat].type != "IDAT")
      idat++;
    for (const std::string &name : names)
      for (size_t at : {size_t(1), idat, base.size() - 1})
        for (bool badCrc : {false, true}) {
          SCOPED_TRACE(testing::Message() << "type " << type << ": " << name << " before chunk " << at
                                          << (badCrc ? " with a bad CRC" : ""));
          Bytes data = {9, 9, 9};
          // bKGD has a fixed form for each colour type: one palette index, or three samples of 16
          // bits for RGB.
          if (name == "bKGD")
            data = type == 3 ? Bytes{0} : Bytes{0, 1, 0, 2, 0, 3};
          std::vector<PngChunk> chunks = base;
          chunks.insert(chunks.begin() + long(at), PngChunk{name, data});
          Bytes file = pngFromChunks(chunks);
          // Changes the first CRC byte, which follows length, type and data.
          if (badCrc)
            file[chunkStart(chunks, at) + 8 + data.size()] ^= 1;
          bool ancillary = (name[0] & 0x20) != 0;
          // libpng's own verdict is checked first, so the expectation below is not merely this
          // test's reading of the names.
          ASSERT_EQ(readPngWithLibpng(file).ok, ancillary);
          if (ancillary) {
            expectSameAsLibpng(file);
            continue;
          }
          Decoded d = decode(file, 0, "names.png");
          EXPECT_EQ(d.result, -1);
          EXPECT_EQ(d.image.pixels, nullptr);
          // The message is the same with a good CRC and a bad one: the name decides before the
          // checksum matters.
          EXPECT_EQ(d.error, "PNG file names.png: unknown critical chunk " + name);
        }
  }
  // IHDR comes first: a chunk named like it in its place does not stand in
  // for it, though libpng passes over an ancillary one there.
  for (size_t letter = 0; letter < 4; letter++) {
    std::string name = "IHDR";
    name[letter] = char(name[letter] ^ 0x20);
    std::vector<PngChunk> chunks = smallChunks();
    // The lookalike has the real header's 13 bytes and a good CRC, so nothing but its name tells
    // it apart.
    chunks.insert(chunks.begin(), PngChunk{name, chunks[0].data});
    Decoded d = decode(pngFromChunks(chunks), 0, "names.png");
    EXPECT_EQ(d.result, -1) << name;
    EXPECT_EQ(d.error, "PNG file names.png: first chunk is " + name + ", not IHDR");
  }
  // The fuzzer's seeds of such names read as libpng reads them.
  const std::string corpus = QUORVEL_SOURCE_DIR "/tests/fuzz/corpus/png/";
  Bytes lookalikes = fileBytes(corpus + "ancillary_lookalikes.png");
  ASSERT_FALSE(lookalikes.empty());
  expectSameAsLibpng(lookalikes);
  Bytes unknown = fileBytes(corpus + "critical_lookalike.png");
  ASSERT_FALSE(readPngWithLibpng(unknown).ok);
  EXPECT_EQ(decode(unknown, 0, "seed.png").error, "PNG file seed.png: unknown critical chunk IENd");
}

TEST(Png, EveryTruncationFails) {
  Bytes file = pngFromChunks(smallChunks());
  // The whole file must decode, or the failures below would prove nothing about the cuts.
  ASSERT_EQ(decode(file).result, 0);
  // Runs from the empty file to one lacking only its last byte, so a cut inside the final IEND has
  // to fail as well.
  for (size_t n = 0; n < file.size(); n++) {
    Bytes cut(file.begin(), file.begin() + long(n));
    EXPECT_EQ(decode(cut).result, -1) << "prefix " << n;
  }
}

TEST(Png, PaletteIndexPastThePaletteIsBlack) {
  PngLayout layout;
  layout.colourType = 3;
  layout.width = 2;
  layout.palette = {10, 20, 30};
  layout.samples = {0, 0};
  auto chunks = pngChunks(writePngWithLibpng(layout));
  // One row: filter 0, then index 0, which is in the palette, and index 5, which is past its
  // single entry. The second pixel has to come out as 0, 0, 0 with alpha 255.
  Bytes filtered = {0, 0, 5};
  Bytes z(64);
  // Passed in as the room in z and set by compress to the size used, to which z is then cut.
  uLongf len = 64;
  compress(z.data(), &len, filtered.data(), 3);
  z.resize(len);
  find(chunks, "IDAT")->data = z;
  Decoded d = decode(pngFromChunks(chunks));
  ASSERT_EQ(d.result, 0) << d.error;
  EXPECT_EQ(d.pixels, Bytes({10, 20, 30, 255, 0, 0, 0, 255}));
}

TEST(Png, LoadsFromAFile) {
  Bytes file = writePngWithLibpng(makeLayout(6, 8, 8, PNG_ALL_FILTERS, 4));
  std::string path = testing::TempDir() + "png_test_file.png";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  PngImage image;
  std::string error;
  ASSERT_EQ(loadPng(path.c_str(), &image, 0, &error), 0) << error;
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.hasAlpha, 1);
  // The pixel buffer belongs to the caller and is released with free.
  std::free(image.pixels);
  std::remove(path.c_str());

  // The image still holds the pointer freed above, so the null expected next shows that a failed
  // load clears it.
  EXPECT_EQ(loadPng("./data/no such picture.png", &image, 0, &error), -1);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_NE(error.find("no such picture.png"), std::string::npos);
}

}  // namespace
