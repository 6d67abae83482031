// A picture's kind told from its first bytes, and a texture's PNG header:
// every kind SDL_image would take named, and every header the size of
// which may not be decoded refused with its line.
#include "render/image/picture_header.h"

#include "render/image/hostile_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pointer borrows the string's storage, so the string has to outlive the call it is passed to
// and stay unchanged during it.
const uint8_t *bytesOf(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

TEST(PictureKind, EachKindIsToldByItsSignature) {
  struct Case {
    // Signatures with zero bytes are built with an explicit length: from the literal alone the
    // string for "an ICO picture" would stop at its first byte and be empty.
    std::string bytes;
    const char *kind;  // null: none told
  } cases[] = {
      {pngPicture(3, 2, 2, 8, false), "a PNG picture"},
      {tiffPicture(3, 2, false), "a TIFF picture"},
      {tiffPicture(3, 2, true), "a TIFF picture"},
      {jpegPicture(3, 2), "a JPEG picture"},
      {bmpRle8Picture(3, 2), "a BMP picture"},
      {gifPicture(3, 2), "a GIF picture"},
      {pcxPicture(3, 2), "a PCX picture"},
      {std::string("P6\n3 2\n255\n", 11), "a PNM picture"},
      {std::string("\0\0\1\0\1\0", 6), "an ICO picture"},
      {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "a WEBP picture"},
      {std::string("RIFF\0\0\0\0WAVEfmt ", 16), nullptr},
      {std::string("FORM\0\0\0\0ILBMBMHD", 16), "an LBM picture"},
      {tgaRlePicture(3, 2), nullptr},
      {std::string("\x89PNG", 4), nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    // Null is an expected answer here, and EXPECT_STREQ takes two null pointers as equal and a
    // null against a string as a failure.
    const char *kind = pictureKindOf(bytesOf(c.bytes), c.bytes.size());
    EXPECT_STREQ(kind, c.kind) << c.bytes.substr(0, 8);
  }
}

TEST(TexturePngHeader, ASizeThatMayNotBeDecodedIsRefusedWithItsLine) {
  const std::string good = pngPicture(2048, 2048, 6, 8, false);
  // Width and height are overwritten in a 1 x 1 file, and the CRC of IHDR stays that of the old
  // size. 16384 x 256 is exactly 4194304 pixels and passes; 65536 x 64 is the same count, so only
  // the limit on a side can refuse it.
  auto withSize = [&](uint32_t w, uint32_t h) {
    std::string s = pngPicture(1, 1, 6, 8, false);
    for (int i = 0; i < 4; i++) {
      // Most significant byte first: 2049 is written as 0, 0, 8, 1.
      s[16 + size_t(i)] = char(w >> (24 - 8 * i));
      s[20 + size_t(i)] = char(h >> (24 - 8 * i));
    }
    return s;
  };
  std::string notHeader = good;
  notHeader.replace(12, 4, "gAMA");
  std::string notType = good;
  // This type holds bytes that cannot be printed, and the expected line leaves the name out,
  // unlike the one for gAMA.
  notType.replace(12, 4, std::string("\x1a\n\0\0", 4));
  std::string longHeader = good;
  // Bytes 8 to 11 hold the length of IHDR, so its lowest byte goes from 13 to 14.
  longHeader[11] = 14;
  const std::string past = " has more than the 4194304 pixels (2048 x 2048) a picture may have";
  struct Case {
    std::string bytes;
    std::string said;  // after the file's name
  } cases[] = {
      {good, ""},
      {withSize(16384, 256), ""},
      {withSize(2049, 2048), ": image size 2049x2048" + past},
      {withSize(2048, 2049), ": image size 2048x2049" + past},
      {withSize(65536, 64), ": image size 65536x64 exceeds 16384 pixels a side"},
      {withSize(0, 7), ": image size 0x7 is empty"},
      {withSize(0x80000000u, 0x80000000u), ": image size 2147483648x2147483648 exceeds 16384 pixels a side"},
      {good.substr(0, 28), ": truncated before the end of IHDR"},
      {notHeader, ": first chunk is gAMA, not IHDR"},
      {notType, ": first chunk is not IHDR"},
      {longHeader, ": IHDR has 14 bytes, not 13"},
      {jpegPicture(8, 8), " is a JPEG picture: only PNG pictures are read"},
      {tgaRlePicture(8, 8), " is not a PNG picture: only PNG pictures are read"},
  };
  for (const Case &c : cases) {
    PngHeader header;
    const std::string said = readTexturePngHeader("t.png", bytesOf(c.bytes), c.bytes.size(), &header);
    // An expected text starting with ": " belongs to a file taken as PNG and follows "PNG file
    // t.png"; the others follow "Texture t.png".
    const std::string prefix = c.said.rfind(": ", 0) == 0 ? "PNG file t.png" : "Texture t.png";
    EXPECT_EQ(said, c.said.empty() ? "" : prefix + c.said);
  }
}

}  // namespace
