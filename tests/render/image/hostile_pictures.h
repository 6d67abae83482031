// Pictures of the kinds SDL_image tells by their content (and TGA), of one
// colour (green where the kind has colours), each claiming the size it is given in its header with a body
// that run-length or dictionary coding keeps small: a picture of 16383 x
// 16383 (a gigabyte of pixels, decoded) in a few hundred kilobytes to a
// few megabytes. Every one is a whole picture its kind's decoder reads.
#ifndef QUORVEL_TESTS_RENDER_HOSTILE_PICTURES_H
#define QUORVEL_TESTS_RENDER_HOSTILE_PICTURES_H

#include <cstdint>
#include <string>

// Baseline TIFF, white, 1 bit a pixel, PackBits, one row a strip (every strip the
// same bytes), in Intel ("II") or Motorola ("MM") byte order.
std::string tiffPicture(uint32_t width, uint32_t height, bool bigEndian);
// Baseline greyscale JPEG, mid-grey: its blocks are all one code of two
// bits.
std::string jpegPicture(uint32_t width, uint32_t height);
// 8-bit BMP in run-length coding (RLE8).
std::string bmpRle8Picture(uint32_t width, uint32_t height);
// 8-bit GIF, its LZW codes growing runs of one index.
std::string gifPicture(uint32_t width, uint32_t height);
// 8-bit PCX with its runs of 63 bytes.
std::string pcxPicture(uint32_t width, uint32_t height);
// 24-bit run-length TGA (image type 10).
std::string tgaRlePicture(uint32_t width, uint32_t height);
// PNG of one green (RGB, RGBA, or 16 bits a sample of either), Adam7
// interlaced or not, its rows deflated as they are made.
std::string pngPicture(uint32_t width, uint32_t height, int colourType, int bitDepth, bool interlaced);

// Each kind above but PNG at the size that makes it hostile, with the words
// a texture loader refusing it under a .png name gives for its kind.
struct HostilePicture {
  const char *kind;  // "a TIFF picture"; "not a PNG picture" for TGA
  std::string (*write)(uint32_t width, uint32_t height);
  uint32_t side;       // its width and height
  uint8_t colour[3];   // of every pixel, decoded
};
extern const HostilePicture HOSTILE_PICTURES[8];

#endif
