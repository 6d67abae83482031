/*
 * Builds whole picture files in memory in which every pixel has the same colour, so that huge
 * dimensions cost few bytes. Each builder writes its header through the byte-order helpers, then
 * fills the body with the longest runs or cheapest codes its format offers, usually by encoding
 * one row and reusing it for the full height. The builders share no state and return strings that
 * hold zero bytes, so literals containing them are given with explicit lengths. The table at the
 * end pairs builders with a width and the colour their pixels decode to.
 */
#include "render/image/hostile_pictures.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// Bits above the low 16 are dropped, so a larger dimension would wrap in a 16-bit header field.
void putLittle16(std::string &out, uint32_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}

void putLittle32(std::string &out, uint32_t v) {
  putLittle16(out, v & 0xFFFF);
  putLittle16(out, v >> 16);
}

void putBig16(std::string &out, uint32_t v) {
  out.push_back(char((v >> 8) & 0xFF));
  out.push_back(char(v & 0xFF));
}

void putBig32(std::string &out, uint32_t v) {
  putBig16(out, v >> 16);
  putBig16(out, v & 0xFFFF);
}

// A JPEG marker segment: the marker, its length (counting itself), its body.
void putSegment(std::string &out, uint8_t marker, const std::string &body) {
  out.push_back(char(0xFF));
  out.push_back(char(marker));
  // The length counts its own two bytes but not the marker, so a body can hold at most 65533
  // bytes.
  putBig16(out, uint32_t(body.size() + 2));
  out += body;
}

// The length covers the body alone while the CRC covers type and body, hence the joined string.
// The type must have four characters.
void putPngChunk(std::string &out, const char *type, const std::string &body) {
  putBig32(out, uint32_t(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  putBig32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// LZW codes packed as GIF packs them, low bits first.
class GifCodes {
public:
  // Fewer than 8 bits stay held between calls, so a 12-bit code fits easily. The code must not
  // exceed its width, or its high bits would mix into the next one. For example, 256 in 9 bits
  // emits 0x00 and keeps a single 1 bit.
  void put(uint32_t code, int width) {
    bits |= uint64_t(code) << held;
    held += width;
    for (; held >= 8; held -= 8, bits >>= 8)
      bytes.push_back(char(bits & 0xFF));
  }
  // Pads the last partial byte with zero bits. The held bits are not cleared, so this is called
  // once, after the last code.
  std::string finish() {
    if (held > 0)
      bytes.push_back(char(bits & 0xFF));
    return bytes;
  }

private:
  uint64_t bits = 0;
  int held = 0;
  std::string bytes;
};

}  // namespace

// The layout is header, directory at 8, strip offsets at 122, strip byte counts, then one packed
// row. Each strip is one row and all of them point at that same data, so a further row costs only
// 8 bytes. At width 16383 the row is 2048 bytes, packed as 16 runs in 32 bytes.
std::string tiffPicture(uint32_t width, uint32_t height, bool bigEndian) {
  auto put16 = [&](std::string &out, uint32_t v) { bigEndian ? putBig16(out, v) : putLittle16(out, v); };
  auto put32 = [&](std::string &out, uint32_t v) { bigEndian ? putBig32(out, v) : putLittle32(out, v); };
  // One row of zero bits in PackBits: runs of 128 bytes, then the rest.
  std::string row;
  for (uint32_t left = (width + 7) / 8; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 128);
    // A header byte of 257 - n repeats the next byte n times: 128 gives 129, and 2 gives 255. A
    // single byte goes as a literal, whose header is 0.
    row += n == 1 ? std::string(2, '\0') : std::string(1, char(257 - n)) + '\0';
    left -= n;
  }
  const uint32_t entries = 9, ifd = 8, arrays = ifd + 2 + entries * 12 + 4;
  const uint32_t counts = arrays + 4 * height, rowAt = counts + 4 * height;
  std::string out = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  put32(out, ifd);
  put16(out, entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    // A lone SHORT sits in the first two bytes of the four-byte value field. Written as 32 bits it
    // would land in the last two when big-endian.
    if (type == 3 && count == 1) {
      put16(out, value);
      put16(out, 0);
    } else {
      put32(out, value);
    }
  };
  const uint16_t SHORT = 3, LONG = 4;
  // Tags must ascend, and their number must equal entries, from which the array offsets are
  // computed.
  entry(256, LONG, 1, width);
  entry(257, LONG, 1, height);
  entry(258, SHORT, 1, 1);      // bits a sample
  entry(259, SHORT, 1, 32773);  // PackBits
  entry(262, SHORT, 1, 0);      // white is zero
  entry(273, LONG, height, arrays);
  entry(277, SHORT, 1, 1);  // samples a pixel
  entry(278, LONG, 1, 1);   // rows a strip
  entry(279, LONG, height, counts);
  put32(out, 0);
  for (uint32_t y = 0; y < height; y++)
    put32(out, rowAt);
  for (uint32_t y = 0; y < height; y++)
    put32(out, uint32_t(row.size()));
  return out + row;
}

// All coefficients are zero, so each 8x8 block decodes to the mid-grey 128 whatever the
// quantisation table holds.
std::string jpegPicture(uint32_t width, uint32_t height) {
  std::string out("\xFF\xD8", 2);
  putSegment(out, 0xDB, std::string(1, '\0') + std::string(64, '\1'));
  std::string frame(1, '\x08');
  // JPEG stores the height before the width.
  putBig16(frame, height);
  putBig16(frame, width);
  frame += std::string("\x01\x01\x11\x00", 4);
  putSegment(out, 0xC0, frame);
  // One code of one bit in each table: DC difference 0, and end of block.
  const std::string oneCode = std::string(1, '\1') + std::string(15, '\0') + std::string(1, '\0');
  putSegment(out, 0xC4, std::string(1, '\x00') + oneCode);
  putSegment(out, 0xC4, std::string(1, '\x10') + oneCode);
  putSegment(out, 0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6));
  // Each block takes two zero bits, one DC code and one end of block: 16383 by 8 is 2048 blocks,
  // or 512 bytes. The product is 64-bit so that large dimensions do not overflow it.
  const uint64_t blocks = uint64_t((width + 7) / 8) * ((height + 7) / 8);
  out += std::string(size_t((blocks * 2 + 7) / 8), '\0');
  return out + "\xFF\xD9";
}

// A run is a count byte and palette index 0. At width 16383 a row is 64 runs of 255 and one of 63,
// so 132 bytes with its end-of-line mark.
std::string bmpRle8Picture(uint32_t width, uint32_t height) {
  std::string body;
  std::string row;
  for (uint32_t left = width; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 255);
    row += std::string(1, char(n)) + '\0';
    left -= n;
  }
  row += std::string(2, '\0');  // end of line
  body.reserve(row.size() * height + 2);
  for (uint32_t y = 0; y < height; y++)
    body += row;
  body += std::string("\0\1", 2);  // end of bitmap
  const uint32_t palette = 256 * 4, pixelsAt = 14 + 40 + palette;
  std::string out("BM", 2);
  putLittle32(out, pixelsAt + uint32_t(body.size()));
  putLittle32(out, 0);
  putLittle32(out, pixelsAt);
  putLittle32(out, 40);
  putLittle32(out, width);
  putLittle32(out, height);
  putLittle16(out, 1);  // planes
  putLittle16(out, 8);  // bits a pixel
  putLittle32(out, 1);  // RLE8
  putLittle32(out, uint32_t(body.size()));
  putLittle32(out, 2835);
  putLittle32(out, 2835);
  putLittle32(out, 256);
  putLittle32(out, 0);
  // Palette entries are stored blue, green, red, so index 0 is the colour 40, 120, 50.
  out += std::string("\x32\x78\x28\x00", 4) + std::string(palette - 4, '\0');
  return out + body;
}

std::string gifPicture(uint32_t width, uint32_t height) {
  std::string out("GIF89a", 6);
  putLittle16(out, width);
  putLittle16(out, height);
  out += std::string("\xF7\x00\x00", 3);  // 256 colours
  out += std::string("\x28\x78\x32", 3) + std::string(255 * 3, '\0');
  out += ',';
  // Left and top of the image, both zero, written as one 32-bit value.
  putLittle32(out, 0);
  putLittle16(out, width);
  putLittle16(out, height);
  out += std::string("\x00\x08", 2);  // no local colours; codes of 8 bits
  // Every pixel index 0: after a clear the j-th code (from 0) stands for
  // j + 1 pixels, each the entry the decoder is about to make (257 + j);
  // the width is what the decoder's table has grown to. A clear comes
  // before the table fills.
  const uint32_t CLEAR = 256, END = 257, LAST_STEP = 3800;
  // Codes widen as soon as the entry about to be made needs another bit: j = 254 (code 511) still
  // takes 9 bits, j = 255 (code 512) takes 10. The width stops at 12, the limit of GIF.
  auto widthAt = [](uint32_t j) {
    int w = 9;
    while (w < 12 && (1u << w) <= 257 + j)
      w++;
    return w;
  };
  GifCodes codes;
  codes.put(CLEAR, 9);
  uint64_t left = uint64_t(width) * height;
  uint32_t j = 0;
  while (left > 0) {
    codes.put(0, 9);
    left--;
    // One full round ends at code 4057, below the 4096 limit, and covers 3801 * 3802 / 2 = 7225701
    // pixels.
    for (j = 1; left > 0 && j <= LAST_STEP; j++) {
      codes.put(257 + j, widthAt(j));
      // The last code may stand for more pixels than remain; the minimum keeps the unsigned count
      // from wrapping.
      left -= std::min<uint64_t>(left, j + 1);
    }
    if (left > 0)
      codes.put(CLEAR, widthAt(j));
  }
  // The loop has already moved j past the last code sent, so this is the width the decoder expects
  // next.
  codes.put(END, widthAt(j));
  const std::string data = codes.finish();
  // Data goes in sub-blocks of at most 255 bytes, each after its length; an empty one ends the
  // image.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.push_back(char(n));
    out.append(data, at, n);
  }
  return out + std::string("\x00\x3B", 2);
}

std::string pcxPicture(uint32_t width, uint32_t height) {
  // A line is padded to an even number of bytes, so 16383 pixels take 16384.
  const uint32_t lineBytes = (width + 1) & ~1u;
  std::string out("\x0A\x05\x01\x08", 4);
  putLittle16(out, 0);
  putLittle16(out, 0);
  // The window's corners are inclusive, so both dimensions must be at least 1.
  putLittle16(out, width - 1);
  putLittle16(out, height - 1);
  putLittle16(out, 72);
  putLittle16(out, 72);
  out += std::string(48, '\0');
  out += std::string("\x00\x01", 2);  // reserved, one plane
  putLittle16(out, lineBytes);
  putLittle16(out, 1);  // a colour palette
  out += std::string(128 - out.size(), '\0');
  std::string row;
  for (uint32_t left = lineBytes; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 63);
    // The two top bits mark a run and leave six for the count, hence the limit of 63.
    row += std::string(1, char(0xC0 | n)) + '\0';
    left -= n;
  }
  out.reserve(out.size() + row.size() * height + 769);
  for (uint32_t y = 0; y < height; y++)
    out += row;
  return out + '\x0C' + std::string("\x28\x78\x32", 3) + std::string(255 * 3, '\0');
}

std::string tgaRlePicture(uint32_t width, uint32_t height) {
  std::string out(2, '\0');
  out.push_back('\x0A');  // run-length true colour
  out += std::string(5 + 4, '\0');
  putLittle16(out, width);
  putLittle16(out, height);
  out += std::string("\x18\x20", 2);  // 24 bits, top row first
  std::string row;
  for (uint32_t left = width; left > 0;) {
    const uint32_t n = std::min<uint32_t>(left, 128);
    // The packet header holds the count less one, so 128 pixels give 0xFF. The pixel follows as
    // blue, green, red.
    row += std::string(1, char(0x80 | (n - 1))) + std::string("\x32\x78\x28", 3);
    left -= n;
  }
  out.reserve(out.size() + row.size() * height);
  for (uint32_t y = 0; y < height; y++)
    out += row;
  return out;
}

// Handles colour types 2 and 6 at 8 or 16 bits. Rows are compressed as they are fed, so only one
// raw row is in memory at a time.
std::string pngPicture(uint32_t width, uint32_t height, int colourType, int bitDepth, bool interlaced) {
  std::string header;
  putBig32(header, width);
  putBig32(header, height);
  header += std::string{char(bitDepth), char(colourType), 0, 0, char(interlaced ? 1 : 0)};
  std::vector<uint8_t> pixel = {40, 120, 50};
  if (colourType == 6)
    pixel.push_back(255);
  // Doubling each byte scales a sample to 16 bits: 40 becomes 0x2828, whose high byte is still 40.
  if (bitDepth == 16) {
    std::vector<uint8_t> wide;
    for (uint8_t v : pixel)
      wide.insert(wide.end(), {v, v});
    pixel = wide;
  }
  // The passes' origin and step, across and down; one pass when not
  // interlaced.
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                  {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                  {0, 1, 1, 2}}
                                              : std::vector<Pass>{{0, 0, 1, 1}};
  z_stream z{};
  deflateInit(&z, 1);
  std::string idat;
  std::vector<uint8_t> out(1 << 16);
  auto feed = [&](const uint8_t *data, size_t size, int flush) {
    z.next_in = const_cast<uint8_t *>(data);
    z.avail_in = uInt(size);
    // A completely filled buffer may mean that more output is pending, so deflate runs again until
    // room is left over.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<char *>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (const Pass &p : passes) {
    // Rounds up the pixels the pass takes, testing first so that the subtraction cannot wrap. For
    // an origin of 4 and step of 8, width 5 gives 1 and width 4 gives 0.
    const uint32_t across = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
    const uint32_t down = height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
    // An empty pass has no rows at all, not even filter bytes.
    if (across == 0 || down == 0)
      continue;
    // Each row starts with filter type 0, meaning unfiltered.
    std::vector<uint8_t> row(1, 0);
    for (uint32_t x = 0; x < across; x++)
      row.insert(row.end(), pixel.begin(), pixel.end());
    for (uint32_t y = 0; y < down; y++)
      feed(row.data(), row.size(), Z_NO_FLUSH);
  }
  // All passes form a single zlib stream, so it is finished only once, after the last.
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putPngChunk(png, "IHDR", header);
  putPngChunk(png, "IDAT", idat);
  putPngChunk(png, "IEND", "");
  return png;
}

namespace {

// These fix the byte order, giving the two-argument form that the table's other builders have.
std::string tiffIntel(uint32_t w, uint32_t h) { return tiffPicture(w, h, false); }
std::string tiffMotorola(uint32_t w, uint32_t h) { return tiffPicture(w, h, true); }

}  // namespace

// 16383 is the widest 32-bit surface SDL 1.2 makes (its pitch is 16 bits);
// 30000 is past even the 24-bit one.
const HostilePicture HOSTILE_PICTURES[8] = {
    {"a TIFF picture", tiffIntel, 16383, {255, 255, 255}},
    {"a TIFF picture", tiffMotorola, 16383, {255, 255, 255}},
    {"a JPEG picture", jpegPicture, 16383, {128, 128, 128}},
    {"a JPEG picture", jpegPicture, 30000, {128, 128, 128}},
    {"a BMP picture", bmpRle8Picture, 16383, {40, 120, 50}},
    {"a GIF picture", gifPicture, 16383, {40, 120, 50}},
    {"a PCX picture", pcxPicture, 16383, {40, 120, 50}},
    {"not a PNG picture", tgaRlePicture, 16383, {40, 120, 50}},
};
