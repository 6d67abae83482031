/*
 * Writes and reads PNG files in memory through libpng, and takes files apart into chunks and
 * builds them again. Writing gathers raw pointers to the layout's rows, palette and extra chunks
 * into one job, which a separate function hands to libpng; its output is appended to a byte
 * vector. Reading goes in two steps, header first and pixels second, because the pixel buffer can
 * be sized only once the expanded format is known. A libpng error jumps back to the step that was
 * running, which then returns false. The chunk functions do without libpng and use only zlib's
 * CRC.
 */
#include "render/image/png_libpng.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <random>

namespace {

void appendData(png_structp png, png_bytep data, png_size_t size) {
  Bytes *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
// Output goes to a vector, so there is nothing to flush; given null instead, libpng would fall
// back on its own flush, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// Borrows the file and keeps the read position between callbacks, so both must outlive the read
// struct's use.
struct ReadSource {
  const Bytes *file;
  size_t pos;
};
void readData(png_structp png, png_bytep data, png_size_t size) {
  ReadSource *src = static_cast<ReadSource *>(png_get_io_ptr(png));
  // Checked before the copy, so a file that ends early becomes a libpng error; png_error does not
  // return.
  if (src->pos + size > src->file->size())
    png_error(png, "read past the end");
  std::memcpy(data, src->file->data() + src->pos, size);
  src->pos += size;
}
void quiet(png_structp, png_const_charp) {}
// Leaves by the jump the caller set, as libpng's own handler does, but
// without printing the message.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

uint32_t be32(const uint8_t *b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
void putBe32(Bytes &out, uint32_t v) {
  for (int i = 3; i >= 0; i--)
    out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// Types 0 and 3 have one channel. Rows are rounded up to whole bytes: 9 grey pixels of 1 bit give
// (9 + 7) / 8 = 2 bytes.
size_t pngRowBytes(const PngLayout &layout) {
  int channels = layout.colourType == 2 ? 3 : layout.colourType == 6 ? 4 : layout.colourType == 4 ? 2 : 1;
  return (size_t(layout.width) * size_t(channels) * size_t(layout.bitDepth) + 7) / 8;
}

// The same layout and seed give the same bytes. An 8-bit layout of colour type 3 must have its
// palette set beforehand, since samples are reduced modulo its number of entries.
Bytes pngTestSamples(const PngLayout &layout, uint32_t seed) {
  std::mt19937 rng(seed);
  size_t row = pngRowBytes(layout);
  Bytes s(row * size_t(layout.height));
  for (int y = 0; y < layout.height; y++)
    for (size_t i = 0; i < row; i++) {
      uint8_t v;
      // Bands of three rows: 0 to 2 are random, 3 to 5 a ramp that wraps at 256, 6 to 8 one value
      // a row, and row 9 is random again.
      switch ((y / 3) % 3) {
      case 0: v = uint8_t(rng()); break;
      case 1: v = uint8_t(i * 3 + size_t(y) * 5); break;
      default: v = uint8_t(y * 17); break;
      }
      s[size_t(y) * row + i] = v;
    }
  // Palette indices stay inside the palette.
  if (layout.colourType == 3 && layout.bitDepth == 8)
    for (auto &b : s)
      b = uint8_t(b % (layout.palette.size() / 3));
  return s;
}

namespace {

// The libpng calls live in functions with no C++ objects of their own, so
// that a longjmp out of libpng skips no destructor.
struct WriteJob {
  // The job owns nothing: its pointers lead to the caller's objects, which must live until
  // runWrite returns.
  const PngLayout *layout;
  png_bytep *rows;
  png_color *palette;
  // With 0 no PLTE is written.
  int paletteSize;
  // This and the chunk below are used only when the layout asks for ancillary chunks.
  png_text *text;
  png_unknown_chunk *chunk;
  Bytes *out;
};

__attribute__((noinline)) bool runWrite(png_structp png, png_infop info, const WriteJob *job) {
  // setjmp gives 0 on the first pass and 1 when quietError jumps back here.
  if (setjmp(png_jmpbuf(png)))
    return false;
  const PngLayout *layout = job->layout;
  png_set_write_fn(png, job->out, appendData, flushNothing);
  png_set_IHDR(png, info, png_uint_32(layout->width), png_uint_32(layout->height), layout->bitDepth,
               layout->colourType, layout->interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, layout->filters);
  png_set_compression_level(png, layout->level);
  if (job->paletteSize > 0)
    png_set_PLTE(png, info, job->palette, job->paletteSize);
  if (layout->ancillary) {
    png_set_text(png, info, job->text, 1);
    png_set_gAMA(png, info, 0.45455);
    // The list has one name, in libpng's form of four letters and a closing zero.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, job->chunk->name, 1);
    png_set_unknown_chunks(png, info, job->chunk, 1);
  }
  // All metadata has to be set by now, as this call writes the chunks that precede the image data.
  png_write_info(png, info);
  png_write_image(png, job->rows);
  png_write_end(png, info);
  return true;
}

__attribute__((noinline)) bool runReadInfo(png_structp png, png_infop info, ReadSource *src) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_read_fn(png, src, readData);
  png_read_info(png, info);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  // Brings the info up to date with the conversions asked for above; the channel count and row
  // size read later depend on it.
  png_read_update_info(png, info);
  return true;
}

// The chunks after the image data are read into the info too: without it
// libpng passes over an unknown critical chunk there instead of refusing it.
__attribute__((noinline)) bool runReadImage(png_structp png, png_infop info, png_bytep *rows) {
  // A jump target of its own is needed: the one set in runReadInfo died when that function
  // returned.
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

}  // namespace

Bytes writePngWithLibpng(const PngLayout &layout) {
  Bytes out;
  std::vector<png_bytep> rows(size_t(layout.height));
  for (int y = 0; y < layout.height; y++)
    rows[size_t(y)] = const_cast<png_bytep>(layout.samples.data() + size_t(y) * pngRowBytes(layout));
  std::vector<png_color> palette(layout.palette.size() / 3);
  for (size_t i = 0; i < palette.size(); i++)
    palette[i] = {layout.palette[3 * i], layout.palette[3 * i + 1], layout.palette[3 * i + 2]};
  char key[] = "Comment", text[] = "decoder test image";
  png_text comment{};
  comment.compression = PNG_TEXT_COMPRESSION_NONE;
  comment.key = key;
  comment.text = text;
  png_unknown_chunk priv{};
  // Five bytes, to take the closing zero along.
  std::memcpy(priv.name, "quVl", 5);
  png_byte privData[] = {1, 2, 3, 4, 5};
  priv.data = privData;
  priv.size = sizeof privData;
  // Puts the chunk after the place of PLTE and before the image data.
  priv.location = PNG_HAVE_PLTE;
  WriteJob job{&layout, rows.data(), palette.data(), int(palette.size()), &comment, &priv, &out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quiet);
  png_infop info = png_create_info_struct(png);
  bool ok = runWrite(png, info, &job);
  png_destroy_write_struct(&png, &info);
  // Bytes appended before an error are dropped, so an empty result means that writing failed.
  if (!ok)
    out.clear();
  return out;
}

LibpngImage readPngWithLibpng(const Bytes &file) {
  LibpngImage img;
  ReadSource src{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quiet);
  png_infop info = png_create_info_struct(png);
  if (runReadInfo(png, info, &src)) {
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    img.channels = png_get_channels(png, info);
    // The size of a converted row: 9 RGB pixels of 16 bits take 27 bytes here, not 54.
    size_t row = png_get_rowbytes(png, info);
    img.pixels.resize(row * size_t(img.height));
    std::vector<png_bytep> rows(size_t(img.height));
    for (int y = 0; y < img.height; y++)
      rows[size_t(y)] = img.pixels.data() + size_t(y) * row;
    img.ok = runReadImage(png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

// CRCs are neither checked nor kept, and each length is taken as it stands, so the file must be a
// whole one.
std::vector<PngChunk> pngChunks(const Bytes &file) {
  std::vector<PngChunk> chunks;
  size_t pos = 8;
  // Length, type and CRC take 12 bytes, which is all an IEND without data has.
  while (pos + 12 <= file.size()) {
    uint32_t len = be32(&file[pos]);
    PngChunk c;
    c.type.assign(reinterpret_cast<const char *>(&file[pos + 4]), 4);
    c.data.assign(file.begin() + long(pos + 8), file.begin() + long(pos + 8 + len));
    chunks.push_back(c);
    pos += 12 + len;
  }
  return chunks;
}

Bytes pngFromChunks(const std::vector<PngChunk> &chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const PngChunk &c : chunks) {
    putBe32(out, uint32_t(c.data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    // The CRC covers type and data but not the length, hence the start at typeAt.
    putBe32(out, uint32_t(crc32(0, out.data() + typeAt, uInt(4 + c.data.size()))));
  }
  return out;
}

// The new run stands where the first IDAT stood, and later ones are dropped. The piece size must
// be above zero or the loop would not advance: 50 bytes in pieces of 20 become 20, 20 and 10.
Bytes resplitIdat(const Bytes &file, size_t piece) {
  std::vector<PngChunk> in = pngChunks(file), out;
  Bytes idat;
  for (const PngChunk &c : in)
    if (c.type == "IDAT")
      idat.insert(idat.end(), c.data.begin(), c.data.end());
  bool placed = false;
  for (const PngChunk &c : in) {
    if (c.type != "IDAT") {
      out.push_back(c);
      continue;
    }
    if (placed)
      continue;
    placed = true;
    for (size_t at = 0; at < idat.size(); at += piece) {
      size_t n = std::min(piece, idat.size() - at);
      out.push_back({"IDAT", Bytes(idat.begin() + long(at), idat.begin() + long(at + n))});
    }
  }
  return pngFromChunks(out);
}
