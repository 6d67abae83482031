// What a picture file is, told from its first bytes, and a PNG file's size
// read from its header. The texture loaders take PNG files only and read
// this before any decoder sees the file, so that no picture's pixels are
// allocated before its size is held to the pixel budget (a few hundred
// bytes of header may claim gigabytes of pixels in any format).
#ifndef QUORVEL_RENDER_IMAGE_PICTURE_HEADER_H
#define QUORVEL_RENDER_IMAGE_PICTURE_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The eight bytes every PNG file starts with.
extern const uint8_t PNG_SIGNATURE[8];

// The fields of a PNG file's IHDR chunk, as the file holds them.
struct PngHeader {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
};

// The 13 bytes of an IHDR chunk's body as its fields.
PngHeader parsePngHeader(const uint8_t *ihdr);

// "" when a PNG image of width x height may be decoded; otherwise the
// reason, starting "image size WxH": empty, wider or taller than
// PNG_MAX_SIDE, or more pixels than IMAGE_MAX_PIXELS.
std::string pngSizeProblem(uint32_t width, uint32_t height);

// What the bytes hold, told by their signature: "a PNG picture", "a JPEG
// picture", "a TIFF picture", ...; null when no kind has its signature
// there (TGA has none).
const char *pictureKindOf(const uint8_t *data, size_t size);

// The header of a texture's bytes, which must be a PNG file: "" with
// *header filled when the file starts with the signature and an IHDR chunk
// whose size may be decoded; otherwise the one-line problem naming the
// file ("Texture <file> is a JPEG picture: only PNG pictures are read", or
// the PNG reader's own line for a header it refuses).
std::string readTexturePngHeader(const char *file, const uint8_t *data, size_t size, PngHeader *header);

// A texture file read whole within IMAGE_FILE_MAX_BYTES, and its PNG
// header: "" with *bytes and *header filled, or the one-line problem naming
// the file. *missing (when given) is set when the file is not there at all,
// for callers that tell a missing texture apart.
std::string readTexturePngFile(const char *file, std::vector<uint8_t> *bytes, PngHeader *header,
                               bool *missing = nullptr);

#endif
