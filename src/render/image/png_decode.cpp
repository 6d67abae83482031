// PNG reading: the chunk walk, inflating the image data, undoing the row
// filters and converting the rows to the output pixels. Every length read
// from the file is checked against the bytes that are really there.
#include "render/image/png_decode.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "file/file_bytes.h"
#include "render/image/deflate_inflate.h"
#include "render/image/picture_header.h"

namespace {

// Gives the caller "PNG file <name>: <problem>", in *error or on stderr.
int report(const char *name, const char *problem, std::string *error) {
  std::string message = std::string("PNG file ") + name + ": " + problem;
  if (error)
    *error = message;
  else
    std::fprintf(stderr, "%s\n", message.c_str());
  return -1;
}

// DEFLATE turns two bits into at most 258 bytes, so a stream of n bytes
// inflates to at most 1032 n bytes: a larger image cannot be in the file.
const uint64_t MAX_INFLATE_RATIO = 1032;

// IHDR's fields and the bytes a pixel takes in the filtered rows.
struct ReadHeader : PngHeader {
  int bytesPerPixel = 0;
};

class PngReader {
public:
  PngReader(const uint8_t *data, size_t size, const char *name, std::string *error)
      : data(data), size(size), name(name), error(error) {}
  int read(PngImage *image, int mode);

private:
  const uint8_t *data;
  size_t size;
  const char *name;
  std::string *error;
  ReadHeader header;
  uint8_t palette[256][3] = {};
  bool havePalette = false;
  // The IDAT chunks' data, in the file; gathered into one stream only when
  // there are several.
  struct Span {
    const uint8_t *data;
    size_t size;
  };
  std::vector<Span> idatSpans;
  size_t compressedSize = 0;
  // Where the walk stands against IDAT: the image data must be one run of
  // consecutive IDAT chunks.
  enum IdatState { BEFORE_IDAT, IN_IDAT, AFTER_IDAT } idat = BEFORE_IDAT;
  bool seenHeader = false, seenPalette = false;

  int fail(const char *format, ...) __attribute__((format(printf, 2, 3)));
  int readHeader(const uint8_t *chunk, uint32_t length);
  int readPalette(const uint8_t *chunk, uint32_t length);
  int readChunks();
  int readChunk(const uint8_t *type, const uint8_t *body, uint32_t length);
  void reconstruct(uint8_t *buffer, size_t offset, int mode) const;
  void convertRow(uint8_t *buffer, size_t y, const uint8_t *raw, int mode) const;
};

int PngReader::fail(const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return report(name, text, error);
}

// A chunk is known by its whole name: ancillary chunks share letters with
// the critical ones (bKGD ends in D as IEND does, iDAT differs from IDAT in
// one letter's case only).
bool chunkIs(const uint8_t *type, const char *name) { return std::memcmp(type, name, 4) == 0; }

// Bit 5 of the first letter (lower case) marks a chunk a reader may skip.
bool isAncillary(const uint8_t *type) { return (type[0] & 0x20) != 0; }

// The bit depths PNG allows for each colour type.
bool depthAllowed(int colourType, int depth) {
  switch (colourType) {
  case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
  case 2:
  case 4:
  case 6: return depth == 8 || depth == 16;
  default: return false;
  }
}

int PngReader::readHeader(const uint8_t *chunk, uint32_t length) {
  if (length != 13)
    return fail("IHDR has %u bytes, not 13", length);
  static_cast<PngHeader &>(header) = parsePngHeader(chunk);
  const std::string sizeProblem = pngSizeProblem(header.width, header.height);
  if (!sizeProblem.empty())
    return fail("%s", sizeProblem.c_str());
  if (!depthAllowed(header.colourType, header.bitDepth))
    return fail("invalid colour type %d with bit depth %d", header.colourType, header.bitDepth);
  if (header.compression != 0 || header.filter != 0 || header.interlace > 1)
    return fail("invalid compression, filter or interlace method (%d, %d, %d)", header.compression,
                header.filter, header.interlace);
  // What this reader decodes: 8-bit samples, no interlacing, no grey+alpha.
  if (header.bitDepth != 8)
    return fail("bit depth %d is not supported (8 only)", header.bitDepth);
  if (header.colourType == 4)
    return fail("greyscale with alpha (colour type 4) is not supported");
  if (header.interlace != 0)
    return fail("interlaced images are not supported");
  header.bytesPerPixel = header.colourType == 6 ? 4 : header.colourType == 2 ? 3 : 1;
  return 0;
}

int PngReader::readPalette(const uint8_t *chunk, uint32_t length) {
  if (length == 0 || length % 3 != 0 || length > 256 * 3)
    return fail("PLTE of %u bytes is not 1 to 256 entries of 3 bytes", length);
  for (uint32_t i = 0; i < length / 3; i++)
    std::memcpy(palette[i], chunk + 3 * i, 3);
  havePalette = true;
  return 0;
}

// Walks the chunks up to IEND: IHDR first, every chunk's length checked
// against the file, the CRCs of the critical chunks read (IHDR, PLTE, IDAT)
// checked, and each chunk but IEND handed to readChunk.
int PngReader::readChunks() {
  if (size < 8 || std::memcmp(data, PNG_SIGNATURE, 8) != 0)
    return fail("not a PNG file (bad signature)");
  size_t pos = 8;
  for (bool first = true;; first = false) {
    if (size - pos < 8)
      return fail("truncated before IEND at byte %zu", pos);
    uint32_t length = readBigEndian32(data + pos);
    const uint8_t *type = data + pos + 4;
    if (length > 0x7fffffffu)
      return fail("chunk length %u at byte %zu is too large", length, pos);
    if (size - pos - 8 < uint64_t(length) + 4)
      return fail("chunk %.4s at byte %zu is truncated (%u bytes declared)", type, pos, length);
    const uint8_t *body = type + 4;
    uint32_t stored = readBigEndian32(body + length);
    bool critical = chunkIs(type, "IHDR") || chunkIs(type, "PLTE") || chunkIs(type, "IDAT");
    if (critical && pngCrc32(pngCrc32(0, type, 4), body, length) != stored)
      return fail("%.4s chunk CRC mismatch", type);
    pos += 12 + size_t(length);
    if (first && !chunkIs(type, "IHDR"))
      return fail("first chunk is %.4s, not IHDR", type);
    if (chunkIs(type, "IEND"))
      break;
    if (readChunk(type, body, length) != 0)
      return -1;
  }
  if (header.colourType == 3 && !havePalette)
    return fail("palette image without PLTE");
  if (compressedSize == 0)
    return fail("no IDAT chunk");
  return 0;
}

// One chunk after the signature, in the order the format sets: IHDR once,
// at most one PLTE and only before the image data, and the image data as
// one run of consecutive IDAT chunks. A file that breaks the order is
// refused rather than read in one of the ways it could be meant. Ancillary
// chunks are skipped; unknown critical ones refused.
int PngReader::readChunk(const uint8_t *type, const uint8_t *body, uint32_t length) {
  bool isIdat = chunkIs(type, "IDAT");
  if (idat == IN_IDAT && !isIdat)
    idat = AFTER_IDAT;
  if (chunkIs(type, "IHDR")) {
    if (seenHeader)
      return fail("second IHDR chunk");
    seenHeader = true;
    return readHeader(body, length);
  }
  if (chunkIs(type, "PLTE")) {
    if (idat != BEFORE_IDAT)
      return fail("PLTE chunk after the image data (IDAT)");
    if (seenPalette)
      return fail("second PLTE chunk");
    seenPalette = true;
    return header.colourType == 3 ? readPalette(body, length) : 0;
  }
  if (isIdat) {
    if (idat == AFTER_IDAT)
      return fail("IDAT chunks are not consecutive");
    idat = IN_IDAT;
    if (length > 0)
      idatSpans.push_back({body, length});
    compressedSize += length;
    return 0;
  }
  // A critical chunk holds something the image cannot be shown right
  // without, so one this reader does not know ends the reading.
  if (!isAncillary(type))
    return fail("unknown critical chunk %.4s", type);
  return 0;
}

// Undoes the row filters in place and turns the rows into pixels in the
// same buffer, front to back: each row is converted once the row below has
// been unfiltered from it, while both are still in the cache.
//
// For RGB and palette images the rows sit at the end of the buffer and each
// pixel is read before any output reaches it: after pixel x of row y the
// output has reached 4 (w y + x + 1) bytes and the next input starts at the
// rows' offset (4 w h - (b w + 1) h) plus (b w + 1) y + 1 + b (x + 1),
// with b = 3 or 1, which is never less; nor does the output of row y reach
// row y + 1, which starts at offset + (b w + 1) (y + 1) >= 4 w (y + 1).
// Grey and RGBA rows only lose their filter byte and move forward.
void PngReader::reconstruct(uint8_t *buffer, size_t offset, int mode) const {
  size_t bpp = size_t(header.bytesPerPixel);
  size_t rowBytes = bpp * header.width;
  const uint8_t *above = nullptr;
  for (size_t y = 0; y < header.height; y++) {
    uint8_t *row = buffer + offset + y * (rowBytes + 1);
    unfilterPngRow(row[0], row + 1, above, rowBytes, bpp);
    if (y > 0)
      convertRow(buffer, y - 1, above, mode);
    above = row + 1;
  }
  convertRow(buffer, header.height - 1, above, mode);
}

// Row y's reconstructed bytes at raw to its pixels.
void PngReader::convertRow(uint8_t *buffer, size_t y, const uint8_t *raw, int mode) const {
  size_t w = header.width;
  switch (header.colourType) {
  case 0:
  case 6: {
    size_t rowBytes = size_t(header.bytesPerPixel) * w;
    std::memmove(buffer + y * rowBytes, raw, rowBytes);
    break;
  }
  case 3: {
    // Indices past the palette read the zeroed entries: black.
    uint8_t *out = buffer + y * w * 4;
    for (size_t x = 0; x < w; x++, out += 4) {
      const uint8_t *rgb = palette[raw[x]];
      out[0] = rgb[0];
      out[1] = rgb[1];
      out[2] = rgb[2];
      out[3] = 255;
    }
    break;
  }
  default: convertRgbRow(raw, buffer + y * w * 4, w, mode); break;
  }
}

int PngReader::read(PngImage *image, int mode) {
  if (readChunks() != 0)
    return -1;
  uint64_t rowBytes = uint64_t(header.bytesPerPixel) * header.width;
  uint64_t filteredSize = (rowBytes + 1) * header.height;
  if (filteredSize / MAX_INFLATE_RATIO > compressedSize)
    return fail("%zu bytes of image data cannot hold a %ux%u image", compressedSize, header.width,
                header.height);
  // One IDAT chunk is inflated where it lies in the file; several are
  // joined first (the copy costs less than fresh memory for every piece).
  std::unique_ptr<uint8_t[]> joined;
  const uint8_t *compressed = idatSpans[0].data;
  if (idatSpans.size() > 1) {
    joined.reset(new uint8_t[compressedSize]);
    size_t at = 0;
    for (const Span &span : idatSpans) {
      std::memcpy(joined.get() + at, span.data, span.size);
      at += span.size;
    }
    compressed = joined.get();
  }
  // One buffer holds the filtered rows and then the pixels made from them.
  int grey = header.colourType == 0;
  uint64_t pixelBytes = uint64_t(header.width) * header.height * (grey ? 1 : 4);
  uint64_t bufferSize = pixelBytes > filteredSize ? pixelBytes : filteredSize;
  size_t offset = size_t(bufferSize - filteredSize);
  uint8_t *buffer = static_cast<uint8_t *>(std::malloc(size_t(bufferSize)));
  if (!buffer)
    return fail("out of memory for %llu bytes of image data", (unsigned long long)bufferSize);
  InflateResult r = inflateZlib(compressed, compressedSize, buffer + offset, size_t(filteredSize));
  // More data than the image needs is tolerated (the image is complete);
  // anything else short of a clean end is not.
  int status = 0;
  if (r.status != INFLATE_OK && r.status != INFLATE_OUTPUT_FULL)
    status = fail("image data: %s", inflateStatusText(r.status));
  else if (r.length < filteredSize)
    status = fail("image data too short (%zu of %llu bytes)", r.length, (unsigned long long)filteredSize);
  if (status != 0) {
    std::free(buffer);
    return status;
  }
  reconstruct(buffer, offset, mode);
  if (bufferSize > pixelBytes) {
    uint8_t *smaller = static_cast<uint8_t *>(std::realloc(buffer, size_t(pixelBytes)));
    if (smaller)
      buffer = smaller;
  }
  image->pixels = buffer;
  image->width = int(header.width);
  image->height = int(header.height);
  image->hasAlpha = header.colourType == 6;
  image->grey = grey;
  return 0;
}

void clearImage(PngImage *image) {
  image->pixels = nullptr;
  image->width = image->height = 0;
  image->hasAlpha = image->grey = 0;
}

}  // namespace

int loadPngMemory(const uint8_t *data, size_t size, PngImage *image, int mode, const char *name,
                  std::string *error) {
  clearImage(image);
  PngReader reader(data, size, name ? name : "<memory>", error);
  if (reader.read(image, mode) != 0) {
    std::free(image->pixels);
    clearImage(image);
    return -1;
  }
  return 0;
}

int loadPng(const char *path, PngImage *image, int mode, std::string *error) {
  clearImage(image);
  std::vector<uint8_t> bytes;
  FileReadStatus status = readRegularFile(path, PNG_FILE_MAX_BYTES, &bytes);
  if (status != FILE_READ_OK)
    return report(path, fileReadProblem(status, PNG_FILE_MAX_BYTES, errno).c_str(), error);
  return loadPngMemory(bytes.data(), bytes.size(), image, mode, path, error);
}
