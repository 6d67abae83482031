/*
 * Builds a complete PNG in memory and writes it in one go. The samples are filtered row by row,
 * compressed by zlib and wrapped in chunks, each with its own length and checksum. The file is
 * opened only after compression has succeeded, so an earlier failure leaves an existing file
 * untouched.
 */
#include "gen/png_write.h"

#include <cstdio>
#include <zlib.h>

namespace {

void putBigEndian32(std::vector<uint8_t> &out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so start is taken after the
  // length has been written. With empty data, as for IEND, it covers just the four type bytes.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  putBigEndian32(out, static_cast<uint32_t>(crc));
}

// Palette images hold one index per pixel and so share the default of 1 with grey.
int channelsOf(PngKind kind) {
  switch (kind) {
  case PNG_RGB: return 3;
  case PNG_RGBA: return 4;
  default: return 1;
  }
}

// Each row gets the filter that makes it smallest by the usual heuristic
// (least sum of absolute values), which keeps every filter type in use.
std::vector<uint8_t> filterRows(int width, int height, int bpp, const std::vector<uint8_t> &samples) {
  size_t rowBytes = static_cast<size_t>(width) * bpp;
  std::vector<uint8_t> out;
  out.reserve((rowBytes + 1) * height);
  // The zero row stands in for the missing row above the first one, so the filters need no special
  // case at y = 0.
  std::vector<uint8_t> zero(rowBytes, 0), best(rowBytes), trial(rowBytes);
  for (int y = 0; y < height; y++) {
    const uint8_t *row = &samples[y * rowBytes];
    const uint8_t *up = y > 0 ? &samples[(y - 1) * rowBytes] : zero.data();
    long bestCost = -1;
    int bestFilter = 0;
    for (int f = 0; f < 5; f++) {
      long cost = 0;
      for (size_t i = 0; i < rowBytes; i++) {
        // a is the byte to the left, b the one above and c the one above left. Stepping back bpp
        // bytes compares the same channel of the previous pixel; the first pixel has no left
        // neighbour and uses 0.
        int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        int b = up[i];
        int c = i >= static_cast<size_t>(bpp) ? up[i - bpp] : 0;
        int pred = 0;
        if (f == 1)
          pred = a;
        else if (f == 2)
          pred = b;
        else if (f == 3)
          pred = (a + b) / 2;
        else if (f == 4) {
          // Paeth predictor: picks the neighbour closest to a + b - c. For a = 10, b = 20, c = 15,
          // p is 15 and c wins. Ties must go to a, then b, because the decoder repeats the same
          // choice.
          int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p,
              pc = p > c ? p - c : c - p;
          pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        }
        // The difference wraps modulo 256: 3 - 5 is stored as 254, and the decoder's 254 + 5 wraps
        // back to 3.
        trial[i] = static_cast<uint8_t>(row[i] - pred);
        // Read as signed, 254 counts as -2 and costs 2, so small steps down are as cheap as small
        // steps up.
        int s = static_cast<int8_t>(trial[i]);
        cost += s < 0 ? -s : s;
      }
      // The strict comparison keeps the lower filter number on a tie; -1 means that no filter has
      // been tried yet.
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestFilter = f;
        best = trial;
      }
    }
    out.push_back(static_cast<uint8_t>(bestFilter));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

}  // namespace

bool writePng(const std::string &path, int width, int height, PngKind kind,
              const std::vector<uint8_t> &samples, const std::vector<uint8_t> &palette) {
  int bpp = channelsOf(kind);
  // filterRows indexes samples without checks of its own and relies on this test: a 4 x 2 RGB
  // image needs exactly 24 bytes.
  if (samples.size() != static_cast<size_t>(width) * height * bpp) {
    std::fprintf(stderr, "%s: %zu sample bytes for a %d x %d image\n", path.c_str(), samples.size(), width,
                 height);
    return false;
  }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  putBigEndian32(header, static_cast<uint32_t>(width));
  putBigEndian32(header, static_cast<uint32_t>(height));
  header.push_back(8);
  // The PngKind values are PNG's own colour type numbers, so they can be written directly and must
  // not be renumbered.
  header.push_back(static_cast<uint8_t>(kind));
  header.push_back(0);
  header.push_back(0);
  header.push_back(0);
  putChunk(out, "IHDR", header);
  if (kind == PNG_PALETTE)
    putChunk(out, "PLTE", palette);

  std::vector<uint8_t> filtered = filterRows(width, height, bpp, samples);
  // compressBound gives the worst case for the buffer; compress2 then replaces packedSize with the
  // real size, to which the buffer is cut before it becomes the IDAT chunk.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6) !=
      Z_OK) {
    std::fprintf(stderr, "%s: zlib could not compress the image\n", path.c_str());
    return false;
  }
  packed.resize(packedSize);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});

  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that it runs even after a short write; it also reports errors that
  // appear only when buffered data is flushed.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok)
    std::fprintf(stderr, "%s: write failed\n", path.c_str());
  return ok;
}
