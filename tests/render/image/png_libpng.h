// libpng as the reference of the PNG tests and benchmarks: writing images
// with chosen colour type, depth, filter and chunks, reading them back, and
// re-cutting a file's IDAT chunks.
#ifndef QUORVEL_TESTS_RENDER_PNG_LIBPNG_H
#define QUORVEL_TESTS_RENDER_PNG_LIBPNG_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PngLayout {
  int width = 1, height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  int interlace = 0;       // PNG_INTERLACE_NONE / ADAM7
  int filters = 0xf8;      // PNG_FILTER_* bits; 0xf8 lets libpng choose per row
  int level = 6;           // zlib level
  Bytes samples;           // rows of packed samples, as libpng takes them
  Bytes palette;           // RGB triples for colour type 3
  bool ancillary = false;  // adds tEXt, gAMA and a private chunk
};

// Bytes per row of packed samples.
size_t pngRowBytes(const PngLayout &layout);
// Samples for a layout: random, smooth and flat stretches so every filter pays.
Bytes pngTestSamples(const PngLayout &layout, uint32_t seed);

Bytes writePngWithLibpng(const PngLayout &layout);

// libpng's decode, expanded to 8-bit channels: grey, RGB or RGBA rows
// (palette images through their palette to RGB). ok is false on error.
struct LibpngImage {
  bool ok = false;
  int width = 0, height = 0, channels = 0;
  Bytes pixels;
};
LibpngImage readPngWithLibpng(const Bytes &file);

// The file with its IDAT data merged and cut again into pieces of `piece`
// bytes (the last shorter), CRCs recomputed.
Bytes resplitIdat(const Bytes &file, size_t piece);

// The file's chunks as (type, data) pairs, and a file built from them.
struct PngChunk {
  std::string type;
  Bytes data;
};
std::vector<PngChunk> pngChunks(const Bytes &file);
Bytes pngFromChunks(const std::vector<PngChunk> &chunks);

#endif
