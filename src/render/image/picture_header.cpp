// Telling a picture's kind from its signature, and reading a PNG file's
// size from its IHDR chunk, with bounds on every byte looked at.
#include "render/image/picture_header.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "file/file_bytes.h"
#include "file/file_limits.h"
#include "render/image/png_decode.h"

// Turns a texture path, or bytes already in memory, into a filled PngHeader or a one-line problem,
// the empty string meaning success. readTexturePngFile loads the bytes and passes them to
// readTexturePngHeader, which refuses other kinds through pictureKindOf, checks the length and the
// first chunk, and then parses the fields and puts the size to pngSizeProblem. The order matters,
// since each check makes the next one's reads valid. No state is kept between calls.
const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

namespace {

// Compared by address in readTexturePngHeader, so the table's PNG row must use this pointer and
// not a second literal with the same text.
const char *const PNG_KIND = "a PNG picture";

// A kind's signature: lead bytes at the start, and for some kinds a mark
// further on (a container's form type, or PCX's encoding byte).
struct Signature {
  const char *lead;
  // Stored because signatures may hold zero bytes: strlen would give 3 for "II*\0" and 0 for the
  // ICO lead.
  size_t leadLength;
  // Counted from the start of the file. A row without a mark has markLength 0, which matches
  // whenever the lead does.
  size_t markAt;
  const char *mark;
  size_t markLength;
  const char *kind;
};

// The kinds SDL_image would decode by their content.
const Signature SIGNATURES[] = {
    {reinterpret_cast<const char *>(PNG_SIGNATURE), 8, 0, "", 0, PNG_KIND},
    {"\xFF\xD8\xFF", 3, 0, "", 0, "a JPEG picture"},
    {"II*\0", 4, 0, "", 0, "a TIFF picture"},
    {"MM\0*", 4, 0, "", 0, "a TIFF picture"},
    {"BM", 2, 0, "", 0, "a BMP picture"},
    {"GIF8", 4, 0, "", 0, "a GIF picture"},
    {"\x0A", 1, 2, "\x01", 1, "a PCX picture"},
    {"\0\0\1\0", 4, 0, "", 0, "an ICO picture"},
    {"\0\0\2\0", 4, 0, "", 0, "a CUR picture"},
    {"P1", 2, 0, "", 0, "a PNM picture"},
    {"P2", 2, 0, "", 0, "a PNM picture"},
    {"P3", 2, 0, "", 0, "a PNM picture"},
    {"P4", 2, 0, "", 0, "a PNM picture"},
    {"P5", 2, 0, "", 0, "a PNM picture"},
    {"P6", 2, 0, "", 0, "a PNM picture"},
    {"P7 332", 6, 0, "", 0, "an XV thumbnail picture"},
    {"/* XPM */", 9, 0, "", 0, "an XPM picture"},
    {"gimp xcf", 8, 0, "", 0, "an XCF picture"},
    {"FORM", 4, 8, "ILBM", 4, "an LBM picture"},
    {"FORM", 4, 8, "PBM ", 4, "an LBM picture"},
    {"RIFF", 4, 8, "WEBP", 4, "a WEBP picture"},
};

// The size test comes first, so short input gives false with nothing read: a mark of 4 bytes at 8
// needs 12.
bool holds(const uint8_t *data, size_t size, size_t at, const char *bytes, size_t length) {
  return size >= at + length && std::memcmp(data + at, bytes, length) == 0;
}

// The signature, the first chunk's length and type, IHDR's 13 bytes.
const size_t IHDR_END = 8 + 8 + 13;

}  // namespace

// Reads ihdr[0] to ihdr[12] unchecked, so the caller must have made sure of 13 bytes. No value is
// judged here.
PngHeader parsePngHeader(const uint8_t *ihdr) {
  PngHeader h;
  h.width = readBigEndian32(ihdr);
  h.height = readBigEndian32(ihdr + 4);
  h.bitDepth = ihdr[8];
  h.colourType = ihdr[9];
  h.compression = ihdr[10];
  h.filter = ihdr[11];
  h.interlace = ihdr[12];
  return h;
}

std::string pngSizeProblem(uint32_t width, uint32_t height) {
  const std::string size = "image size " + std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0)
    return size + " is empty";
  if (width > PNG_MAX_SIDE || height > PNG_MAX_SIDE)
    return size + " exceeds " + std::to_string(PNG_MAX_SIDE) + " pixels a side";
  // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0.
  if (uint64_t(width) * height > IMAGE_MAX_PIXELS)
    return size + " has more than the " + std::to_string(IMAGE_MAX_PIXELS) + " pixels (" +
           std::to_string(IMAGE_BUDGET_SIDE) + " x " + std::to_string(IMAGE_BUDGET_SIDE) + ") a picture may have";
  return "";
}

const char *pictureKindOf(const uint8_t *data, size_t size) {
  for (const Signature &s : SIGNATURES)
    if (holds(data, size, 0, s.lead, s.leadLength) && holds(data, size, s.markAt, s.mark, s.markLength))
      return s.kind;
  return nullptr;
}

std::string readTexturePngHeader(const char *file, const uint8_t *data, size_t size, PngHeader *header) {
  const char *kind = pictureKindOf(data, size);
  // A null kind differs from PNG_KIND too, so unrecognised bytes are refused here as well.
  if (kind != PNG_KIND)
    return "Texture " + std::string(file) + " is " + (kind ? kind : "not a PNG picture") +
           ": only PNG pictures are read";
  const std::string png = "PNG file " + std::string(file) + ": ";
  // IHDR_END is 29, which covers each fixed offset read below: length at 8, type at 12, body at 16
  // to 28.
  if (size < IHDR_END)
    return png + "truncated before the end of IHDR";
  const uint8_t *chunk = data + 8;
  if (std::memcmp(chunk + 4, "IHDR", 4) != 0) {
    // A chunk's type is four letters; any other bytes are not written out.
    const std::string type(reinterpret_cast<const char *>(chunk + 4), 4);
    // The cast matters because isalpha is undefined for a negative char.
    const bool letters = std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(uint8_t(c)); });
    return png + "first chunk is " + (letters ? type + ", " : "") + "not IHDR";
  }
  const uint32_t length = readBigEndian32(chunk);
  if (length != 13)
    return png + "IHDR has " + std::to_string(length) + " bytes, not 13";
  *header = parsePngHeader(chunk + 8);
  // *header is already filled here, so it holds the refused size when this fails; callers must go
  // by the returned text.
  const std::string problem = pngSizeProblem(header->width, header->height);
  return problem.empty() ? "" : png + problem;
}

std::string readTexturePngFile(const char *file, std::vector<uint8_t> *bytes, PngHeader *header,
                               bool *missing) {
  FileReadStatus status = readRegularFile(file, IMAGE_FILE_MAX_BYTES, bytes);
  // Saved at once, before later calls can change errno.
  const int openError = errno;
  if (missing)
    *missing = status == FILE_OPEN_FAILED && (openError == ENOENT || openError == ENOTDIR);
  if (status != FILE_READ_OK)
    return "Texture " + std::string(file) + " " + fileReadProblem(status, IMAGE_FILE_MAX_BYTES, openError);
  // Caught here, or an empty file would be reported as "not a PNG picture".
  if (bytes->empty())
    return "Texture " + std::string(file) + " is empty";
  return readTexturePngHeader(file, bytes->data(), bytes->size(), header);
}
