// Writes PNG files: 8-bit greyscale, RGB, palette and RGBA, not interlaced,
// one IDAT chunk, no ancillary chunks (so the bytes depend only on the
// pixels).
#ifndef QUORVEL_TOOLS_PNG_WRITE_H
#define QUORVEL_TOOLS_PNG_WRITE_H

#include <cstdint>
#include <string>
#include <vector>

enum PngKind { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_RGBA = 6 };

// samples: width * height * channels bytes (1 for grey and palette indices,
// 3 for RGB, 4 for RGBA), rows top to bottom. palette: R, G, B triples, only
// for PNG_PALETTE. Returns false (with a message) when the file cannot be
// written.
bool writePng(const std::string &path, int width, int height, PngKind kind,
              const std::vector<uint8_t> &samples, const std::vector<uint8_t> &palette = {});

#endif
