// Textures of the reference (reference_textures.h).
#define GL_GLEXT_PROTOTYPES 1
#include "reference_textures.h"

#include <GL/glext.h>
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstring>

namespace {

// The game's textures are at most this wide (its "Texture : max width").
const int MAX_SIDE = 256;

// R, G, B, A bytes, as the picture's rows.
struct Rgba {
  int width = 0, height = 0;
  // Whether the file itself had an alpha mask, not whether the converted pixels do. It later picks
  // the texel format.
  bool alpha = false;
  std::vector<uint8_t> pixels;
};

Rgba readRgba(const std::string &path) {
  Rgba out;
  SDL_Surface *image = IMG_Load(path.c_str());
  if (!image)
    return out;
  // With red in the lowest byte, a little-endian machine stores each pixel in memory as R, G, B,
  // A, the order in which the packers index it.
  SDL_PixelFormat f{};
  f.BitsPerPixel = 32, f.BytesPerPixel = 4;
  f.Rmask = 0x000000FF, f.Gmask = 0x0000FF00, f.Bmask = 0x00FF0000, f.Amask = 0xFF000000;
  f.Rshift = 0, f.Gshift = 8, f.Bshift = 16, f.Ashift = 24, f.alpha = 255;
  SDL_Surface *rgba = SDL_ConvertSurface(image, &f, SDL_SWSURFACE);
  // This has to be read before the source is freed. The converted surface has an alpha mask in
  // every case and could not tell the two kinds apart.
  out.alpha = image->format->Amask != 0;
  SDL_FreeSurface(image);
  if (!rgba)
    return out;
  SDL_LockSurface(rgba);
  out.width = rgba->w, out.height = rgba->h;
  // Rows are stored without padding, while the surface's pitch may be longer, hence the copy row
  // by row.
  size_t row = static_cast<size_t>(rgba->w) * 4;
  out.pixels.resize(row * static_cast<size_t>(rgba->h));
  for (int y = 0; y < rgba->h; y++)
    std::memcpy(&out.pixels[row * static_cast<size_t>(y)],
                static_cast<const uint8_t *>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

// The texel of the square texture at (x, y): the source's nearest one, in
// 8.8 fixed point along a row.
const uint8_t *sourceTexel(const Rgba &p, int size, int x, int y) {
  // For a 300-wide picture at size 256 the step is 300, and x = 255 gives 76500 >> 8 = 298. Both
  // divisions round down, so sx stays below the width.
  int64_t step = int64_t(p.width) * 256 / size;
  int sx = static_cast<int>((int64_t(x) * step) >> 8);
  // Rows are scaled by height / size on their own, so a picture that is not square is stretched:
  // with height 128 and size 256, y = 255 reads row 127.
  int sy = static_cast<int>(int64_t(y) * p.height / size);
  return &p.pixels[(static_cast<size_t>(sy) * static_cast<size_t>(p.width) + static_cast<size_t>(sx)) * 4];
}

// The low bits are dropped without rounding: (255, 128, 0) becomes 31, 32, 0, packed as 0xFC00.
uint16_t pack565(const uint8_t *c) { return uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3); }

// Alpha, red, green, blue from the high nibble down.
uint16_t pack4444(const uint8_t *c) {
  // White at alpha 128 packs to 0x8FFF. This is the layout GL reads as GL_BGRA with
  // GL_UNSIGNED_SHORT_4_4_4_4_REV, where blue takes the lowest nibble, so order and upload format
  // must change together.
  return uint16_t((c[3] >> 4) << 12 | (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | c[2] >> 4);
}

// The new texture is left bound, and the callers' glTexImage2D relies on that.
GLuint newTexture(GLint wrap) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Rows of 16-bit texels are packed tightly. A width of 5 makes rows of 10 bytes, which GL's
  // default alignment of 4 would read as 12, skewing the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return name;
}

}  // namespace

GLuint loadPictureTexture(const std::string &path, std::string *problem) {
  Rgba picture = readRgba(path);
  if (picture.pixels.empty()) {
    *problem = "the picture " + path + " cannot be read: " + IMG_GetError();
    return 0;
  }
  // The width alone sets the side; the height is fitted to it in sourceTexel.
  const int size = picture.width < MAX_SIDE ? picture.width : MAX_SIDE;
  std::vector<uint16_t> texels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      const uint8_t *c = sourceTexel(picture, size, x, y);
      texels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
          picture.alpha ? pack4444(c) : pack565(c);
    }
  GLuint name = newTexture(GL_REPEAT);
  if (picture.alpha)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, size, size, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
                 texels.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB5, size, size, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
  return name;
}

GLuint coverageTexture(const std::vector<uint8_t> &coverage, int width, int height) {
  std::vector<uint16_t> texels(coverage.size());
  for (size_t i = 0; i < coverage.size(); i++) {
    // Uncovered texels are fully zero and the others are white with their coverage as alpha: 128
    // gives 0x8FFF, while a coverage from 1 to 15 keeps its white but rounds down to alpha 0.
    uint8_t a = coverage[i], c = a ? 255 : 0;
    const uint8_t rgba[4] = {c, c, c, a};
    texels[i] = pack4444(rgba);
  }
  GLuint name = newTexture(GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
               texels.data());
  return name;
}
