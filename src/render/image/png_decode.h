// The engine's own PNG reader: 8-bit greyscale, RGB, palette and RGBA
// images, not interlaced, into 8-bit pixels in main memory. RGB images get an
// alpha channel made by a PngAlphaMode. Files it cannot read exactly fail
// with a message naming the file and the problem; they never give pixels.
#ifndef QUORVEL_RENDER_PNG_DECODE_H
#define QUORVEL_RENDER_PNG_DECODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "file/file_limits.h"

struct PngImage {
  // RGBA (R, G, B, A per pixel) or, for greyscale, one byte per pixel; rows
  // top to bottom. Allocated with malloc, freed by the caller with free.
  uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  int userValue = 0;  // left to the caller; loadPng does not set it
  int hasAlpha = 0;   // 1 for RGBA images
  int grey = 0;       // 1 for greyscale images (one byte per pixel)
};

// How an RGB image's alpha is made from each pixel's R, G and B.
enum PngAlphaMode {
  PNG_ALPHA_OPAQUE = 0,      // 255
  PNG_ALPHA_BLACK_KEY = 1,   // 0 where R + G + B < 10 (colour kept), else 255
  PNG_ALPHA_LUMINANCE = 2,   // a ramp on the pixel's luminance
  PNG_ALPHA_HALF = 3,        // 128
  PNG_ALPHA_FAINT = 4,       // 70
  PNG_ALPHA_STRONG = 5,      // 150
  PNG_ALPHA_FULL = 6,        // 255
  PNG_ALPHA_MAGENTA_KEY = 7  // magenta pixels become (0, 0, 0, 0), others opaque
};

// Reads the PNG file at path into image. Returns 0 on success; otherwise -1
// with image->pixels null, and a one-line message naming the file and the
// problem stored in *error (when error is not null) or printed on stderr.
// Only a regular file of at most PNG_FILE_MAX_BYTES is read.
int loadPng(const char *path, PngImage *image, int mode, std::string *error = nullptr);

// The same from the size bytes at data; name is used in messages.
int loadPngMemory(const uint8_t *data, size_t size, PngImage *image, int mode, const char *name = "<memory>",
                  std::string *error = nullptr);

// Helpers of the reader.
uint32_t readBigEndian32(const uint8_t *bytes);
// CRC-32 of ISO 3309 / ITU-T V.42 as PNG uses it; crc is the running value
// (start with 0) so a chunk's type and data can be fed in two calls.
uint32_t pngCrc32(uint32_t crc, const uint8_t *data, size_t size);
// The Paeth predictor; ties prefer a (left), then b (above).
uint8_t paethPredictor(int a, int b, int c);
// Undoes the filter of one row of rowBytes bytes (above: the previous
// reconstructed row, null for the first); bpp bytes per pixel.
void unfilterPngRow(int filter, uint8_t *raw, const uint8_t *above, size_t rowBytes, size_t bpp);
// RGB samples to RGBA pixels with the alpha of mode.
void convertRgbRow(const uint8_t *raw, uint8_t *out, size_t width, int mode);
// Alpha of an RGB pixel under mode; may clear the colour (mode 7).
void applyPngAlphaMode(uint8_t *rgba, int mode);

#endif
