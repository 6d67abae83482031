// Decoding speed of our inflate against zlib's uncompress and libdeflate,
// and of our PNG reader against libpng, on a corpus made here: filtered
// image rows, text and structured binary data (a few MB in all).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "render/image/deflate_inflate.h"
#include "render/image/deflate_test_util.h"
#include "render/image/png_decode.h"
#include "render/image/png_libpng.h"

namespace {

// A 1024 x 768 RGB picture: smooth gradients, a few hard shapes and light
// noise, roughly what a texture holds.
PngLayout picture(int colourType) {
  PngLayout s;
  s.width = 1024;
  s.height = 768;
  s.colourType = colourType;
  int channels = colourType == 6 ? 4 : 3;
  s.samples.resize(size_t(s.width) * size_t(s.height) * size_t(channels));
  std::mt19937 rng(11);
  for (int y = 0; y < s.height; y++)
    for (int x = 0; x < s.width; x++) {
      uint8_t *p = &s.samples[(size_t(y) * size_t(s.width) + size_t(x)) * size_t(channels)];
      bool disc = (x - 500) * (x - 500) + (y - 380) * (y - 380) < 200 * 200;
      int noise = int(rng() % 7);
      p[0] = uint8_t((disc ? 200 : x / 4) + noise);
      p[1] = uint8_t((disc ? 40 : y / 3) + noise);
      p[2] = uint8_t(((x ^ y) & 32 ? 90 : 160) + noise);
      if (channels == 4)
        p[3] = uint8_t(disc ? 255 : 128 + (x & 127));
    }
  return s;
}

// Records of a binary file: small counters, flags, floats and ids.
Bytes binaryData(size_t n) {
  std::mt19937 rng(5);
  Bytes b;
  uint32_t id = 1000;
  while (b.size() < n) {
    id += rng() % 5;
    float f = float(rng() % 1000) / 7.0f;
    uint8_t rec[16];
    std::memcpy(rec, &id, 4);
    std::memcpy(rec + 4, &f, 4);
    rec[8] = uint8_t(rng() % 3);
    rec[9] = 0;
    rec[10] = uint8_t(rng() % 16);
    rec[11] = 0xff;
    uint32_t len = rng() % 300;
    std::memcpy(rec + 12, &len, 4);
    b.insert(b.end(), rec, rec + 16);
  }
  b.resize(n);
  return b;
}

// The IDAT stream of a libpng-written picture.
Bytes pictureStream(const Bytes &file) {
  Bytes z;
  for (const PngChunk &c : pngChunks(file))
    if (c.type == "IDAT")
      z.insert(z.end(), c.data.begin(), c.data.end());
  return z;
}

struct Sample {
  Bytes data;    // decompressed
  Bytes stream;  // zlib stream
};

struct Corpus {
  Sample image, text, binary;
  Bytes pngRgb, pngRgba;
  Corpus() {
    pngRgb = writePngWithLibpng(picture(2));
    pngRgba = writePngWithLibpng(picture(6));
    image.stream = pictureStream(pngRgb);
    image.data.resize(768 * (1024 * 3 + 1));
    uLongf len = uLongf(image.data.size());
    uncompress(image.data.data(), &len, image.stream.data(), uLong(image.stream.size()));
    text.data = textBytes(2 << 20, 3);
    text.stream = zlibCompress(text.data, 6);
    binary.data = binaryData(1 << 20);
    binary.stream = zlibCompress(binary.data, 6);
  }
};

const Corpus &corpus() {
  static const Corpus c;
  return c;
}

const Sample &sample(int which) {
  const Corpus &c = corpus();
  return which == 0 ? c.image : which == 1 ? c.text : c.binary;
}
const char *sampleName(int which) { return which == 0 ? "image" : which == 1 ? "text" : "binary"; }

void finish(benchmark::State &state, const Sample &s) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
  state.SetLabel(std::string(sampleName(int(state.range(0)))) + " " + std::to_string(s.data.size() >> 10) +
                 " KiB from " + std::to_string(s.stream.size() >> 10) + " KiB");
}

void BM_InflateOurs(benchmark::State &state) {
  const Sample &s = sample(int(state.range(0)));
  Bytes out(s.data.size());
  for (auto _ : state) {
    InflateResult r = inflateZlib(s.stream.data(), s.stream.size(), out.data(), out.size());
    if (r.status != INFLATE_OK || r.length != s.data.size())
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, s);
}

void BM_InflateZlib(benchmark::State &state) {
  const Sample &s = sample(int(state.range(0)));
  Bytes out(s.data.size());
  for (auto _ : state) {
    uLongf len = uLongf(out.size());
    if (uncompress(out.data(), &len, s.stream.data(), uLong(s.stream.size())) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, s);
}

void BM_InflateLibdeflate(benchmark::State &state) {
  const Sample &s = sample(int(state.range(0)));
  Bytes out(s.data.size());
  libdeflate_decompressor *d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    size_t len = 0;
    if (libdeflate_zlib_decompress(d, s.stream.data(), s.stream.size(), out.data(), out.size(), &len) !=
        LIBDEFLATE_SUCCESS)
      state.SkipWithError("libdeflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  finish(state, s);
}

BENCHMARK(BM_InflateOurs)->DenseRange(0, 2);
BENCHMARK(BM_InflateZlib)->DenseRange(0, 2);
BENCHMARK(BM_InflateLibdeflate)->DenseRange(0, 2);

const Bytes &pngFile(int which) { return which == 0 ? corpus().pngRgb : corpus().pngRgba; }

void pngLabel(benchmark::State &state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
  state.SetLabel(state.range(0) == 0 ? "1024x768 RGB" : "1024x768 RGBA");
}

void BM_LoadPngOurs(benchmark::State &state) {
  const Bytes &f = pngFile(int(state.range(0)));
  for (auto _ : state) {
    PngImage image;
    std::string error;
    if (loadPngMemory(f.data(), f.size(), &image, 0, "bench.png", &error) != 0)
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(image.pixels);
    std::free(image.pixels);
  }
  pngLabel(state);
}

void BM_LoadPngLibpng(benchmark::State &state) {
  const Bytes &f = pngFile(int(state.range(0)));
  for (auto _ : state) {
    LibpngImage image = readPngWithLibpng(f);
    if (!image.ok)
      state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  pngLabel(state);
}

BENCHMARK(BM_LoadPngOurs)->DenseRange(0, 1);
BENCHMARK(BM_LoadPngLibpng)->DenseRange(0, 1);

}  // namespace
