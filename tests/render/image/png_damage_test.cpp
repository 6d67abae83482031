// Damaged and endless PNG files: paths that name no regular file or a file
// past the size limit are refused unread, and a corpus of damaged chunks
// (lengths zero, off by one and huge, header fields past the limits, cut
// image data, random corruption with the CRCs mended, of an RGB and a
// palette image) is decoded or refused with one line naming the file,
// within 256 MB of heap; a bad CRC of IHDR, PLTE or IDAT is refused as such.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "heap_peak.h"
#include "render/image/png_decode.h"
#include "render/image/png_libpng.h"

namespace {

std::string scratch(const char *name) {
  static std::string dir = [] {
    std::string pattern = testing::TempDir() + "quorvel_png_XXXXXX";
    const char *made = mkdtemp(&pattern[0]);
    return std::string(made ? made : testing::TempDir().c_str()) + "/";
  }();
  return dir + name;
}

TEST(PngFiles, WhatIsNoRegularFileOrPastTheLimitIsRefusedUnread) {
  std::string fifo = scratch("pipe.png"), huge = scratch("huge.png"), empty = scratch("empty.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Larger than any PNG of 16384 x 16384 pixels, without a byte on disk.
  int fd = open(huge.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(PNG_FILE_MAX_BYTES) + 1), 0);
  close(fd);
  std::FILE *f = std::fopen(empty.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Case {
    std::string path;
    const char *problem;
  } cases[] = {
      {"/dev/zero", "is not a regular file"},
      {"/dev/urandom", "is not a regular file"},
      {fifo, "is not a regular file"},
      {testing::TempDir(), "is not a regular file"},
      {huge, "is larger than"},
      {scratch("missing.png"), "cannot be opened"},
      // A regular file whose size says 0 is read to its end.
      {"/proc/self/status", "not a PNG file"},
      {empty, "not a PNG file"},
  };
  for (const Case &c : cases) {
    PngImage image;
    std::string error;
    EXPECT_EQ(loadPng(c.path.c_str(), &image, 0, &error), -1) << c.path;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(error.rfind("PNG file " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
  for (const std::string &path : {fifo, huge, empty})
    std::remove(path.c_str());
}

uint32_t big(const Bytes &f, size_t at) { return readBigEndian32(&f[at]); }
void putBig(Bytes &f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++)
    f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Where each chunk of a sound file starts (its length field).
std::vector<size_t> chunkStarts(const Bytes &f) {
  std::vector<size_t> at;
  for (size_t pos = 8; pos + 12 <= f.size(); pos += 12 + big(f, pos))
    at.push_back(pos);
  return at;
}

// The CRC of the chunk at pos written again after a change to its data.
void mendCrc(Bytes &f, size_t pos) {
  uint32_t length = big(f, pos);
  putBig(f, pos + 8 + length, pngCrc32(0, &f[pos + 4], size_t(length) + 4));
}

struct Case {
  std::string what;
  Bytes bytes;
  // What the message must say, when the damage must be refused.
  std::string refusal;
};

// The chunks whose CRC is checked: the file's structure and pixels.
bool crcChecked(const Bytes &f, size_t pos) {
  std::string type(reinterpret_cast<const char *>(&f[pos + 4]), 4);
  return type == "IHDR" || type == "PLTE" || type == "IDAT";
}

std::vector<Case> damagedPngs() {
  std::vector<Case> cases;
  PngLayout layout;
  layout.colourType = 2;
  layout.width = 7;
  layout.height = 5;
  layout.ancillary = true;
  layout.samples = pngTestSamples(layout, 3);
  // A palette image too: its PLTE is damaged with the rest.
  PngLayout paletted = layout;
  paletted.colourType = 3;
  for (int i = 0; i < 16 * 3; i++)
    paletted.palette.push_back(uint8_t(i * 5));
  paletted.samples = pngTestSamples(paletted, 4);
  for (const Bytes &good : {writePngWithLibpng(layout), resplitIdat(writePngWithLibpng(layout), 9),
                            writePngWithLibpng(paletted)}) {
    std::string base = "file of " + std::to_string(chunkStarts(good).size()) + " chunks";
    for (size_t pos : chunkStarts(good)) {
      uint32_t length = big(good, pos);
      for (uint32_t bad :
           {0u, 1u, length - 1, length + 1, uint32_t(good.size()), 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        if (bad == length)
          continue;
        Bytes f = good;
        putBig(f, pos, bad);
        cases.push_back(
            {base + ": chunk at " + std::to_string(pos) + " of length " + std::to_string(bad), f, ""});
      }
      Bytes f = good;
      f[pos + 4] ^= 0x20;  // the critical bit of the type
      cases.push_back({base + ": chunk at " + std::to_string(pos) + " of another type", f, ""});
      f = good;
      f[pos + 8 + length] ^= 1;
      std::string type(reinterpret_cast<const char *>(&good[pos + 4]), 4);
      cases.push_back({base + ": " + type + " at " + std::to_string(pos) + " with a bad CRC", f,
                       crcChecked(good, pos) ? type + " chunk CRC mismatch" : ""});
    }
    // Image data cut at every byte, each IDAT's CRC mended.
    for (size_t pos : chunkStarts(good))
      if (std::string(reinterpret_cast<const char *>(&good[pos + 4]), 4) == "IDAT")
        for (uint32_t keep = 0; keep < big(good, pos); keep++) {
          Bytes f(good.begin(), good.begin() + long(pos + 8 + keep));
          f.insert(f.end(), 4, 0);
          putBig(f, pos, keep);
          mendCrc(f, pos);
          f.insert(f.end(), good.begin() + long(pos + 12 + big(good, pos)), good.end());
          cases.push_back({base + ": IDAT at " + std::to_string(pos) + " cut to " + std::to_string(keep), f, ""});
        }
    // Header fields past the limits (IHDR data starts at byte 16).
    for (uint32_t side : {0u, 1u, 16384u, 16385u, 65535u, 0x7FFFFFFFu, 0xFFFFFFFFu})
      for (size_t field : {16, 20}) {
        Bytes f = good;
        putBig(f, field, side);
        mendCrc(f, 8);
        cases.push_back({base + ": side " + std::to_string(side), f, ""});
      }
    for (size_t field = 24; field < 29; field++)
      for (int value : {0, 1, 3, 4, 6, 7, 16, 255}) {
        Bytes f = good;
        f[field] = uint8_t(value);
        mendCrc(f, 8);
        cases.push_back({base + ": header byte " + std::to_string(field) + " = " + std::to_string(value), f, ""});
      }
    std::mt19937 rng(26);
    for (int round = 0; round < 150; round++) {
      Bytes f = good;
      for (int k = 0; k < 1 + round % 4; k++)
        f[8 + rng() % (f.size() - 8)] = uint8_t(rng());
      for (size_t pos : chunkStarts(f))
        if (pos + 12 + big(f, pos) <= f.size())
          mendCrc(f, pos);
      cases.push_back({base + ": corrupted " + std::to_string(round), f, ""});
    }
  }
  return cases;
}

TEST(PngFiles, DamagedChunksAreDecodedOrRefusedByNameWithinBounds) {
  std::vector<Case> cases = damagedPngs();
  ASSERT_GT(cases.size(), 500u);
  int decoded = 0;
  size_t mostHeap = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HeapPeak heap;
    PngImage image;
    std::string error;
    int result = loadPngMemory(c.bytes.data(), c.bytes.size(), &image, 1, "damaged.png", &error);
    mostHeap = std::max(mostHeap, heap.bytes());
    EXPECT_LE(heap.bytes(), size_t(256) << 20);
    if (!c.refusal.empty()) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
    if (result == 0) {
      decoded++;
      EXPECT_NE(image.pixels, nullptr);
      EXPECT_LE(image.width, PNG_MAX_SIDE);
      EXPECT_LE(image.height, PNG_MAX_SIDE);
      std::free(image.pixels);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(image.pixels, nullptr);
      EXPECT_EQ(error.rfind("PNG file damaged.png: ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_LT(error.size(), 300u);
    }
  }
  // Some damage leaves a readable file: a byte of an ancillary chunk, a
  // sample changed under a mended CRC.
  EXPECT_GT(decoded, 10);
  EXPECT_LT(decoded, int(cases.size()) / 2);
  std::printf("%zu damaged PNG files: %d decoded; most heap %s\n", cases.size(), decoded,
              HeapPeak::measured() ? (std::to_string(mostHeap >> 10) + " KB").c_str() : "not measured");
}

}  // namespace
