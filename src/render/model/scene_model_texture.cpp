// Scene textures through SDL_image: the file read with a bound (a name in a
// damaged scene may be a device), any image converted to one RGBA byte
// layout and copied row by row, then made at the image's own width and
// height.
#include "render/model/scene_model.h"

#include "render/core/render_core.h"
#include "file/file_bytes.h"
#include "file/file_limits.h"
#include "render/image/png_decode.h"
#include "render/texture/texture_manager.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// R, G, B, A bytes in memory, whatever the machine's byte order.
SDL_PixelFormat rgbaFormat() {
  SDL_PixelFormat f;
  std::memset(&f, 0, sizeof f);
  f.BitsPerPixel = 32;
  f.BytesPerPixel = 4;
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
  f.Rmask = 0xFF000000, f.Gmask = 0x00FF0000, f.Bmask = 0x0000FF00, f.Amask = 0x000000FF;
  f.Rshift = 24, f.Gshift = 16, f.Bshift = 8, f.Ashift = 0;
#else
  f.Rmask = 0x000000FF, f.Gmask = 0x0000FF00, f.Bmask = 0x00FF0000, f.Amask = 0xFF000000;
  f.Rshift = 0, f.Gshift = 8, f.Bshift = 16, f.Ashift = 24;
#endif
  f.alpha = 255;
  return f;
}

// The surface's pixels as tight RGBA rows; empty when it cannot be read.
std::vector<uint8_t> rgbaPixels(SDL_Surface *image, bool opaque) {
  SDL_PixelFormat format = rgbaFormat();
  SDL_Surface *converted = SDL_ConvertSurface(image, &format, SDL_SWSURFACE);
  std::vector<uint8_t> pixels;
  if (!converted)
    return pixels;
  if (SDL_LockSurface(converted) == 0) {
    size_t row = size_t(converted->w) * 4;
    pixels.resize(row * size_t(converted->h));
    for (int y = 0; y < converted->h; y++)
      std::memcpy(&pixels[row * size_t(y)],
                  static_cast<const uint8_t *>(converted->pixels) + size_t(y) * converted->pitch, row);
    SDL_UnlockSurface(converted);
  }
  SDL_FreeSurface(converted);
  // An image without alpha is opaque, whatever the conversion put there.
  if (opaque)
    for (size_t i = 3; i < pixels.size(); i += 4)
      pixels[i] = 255;
  return pixels;
}

}  // namespace

TextureId SceneModel::loadTexture(const char *file) {
  if (!renderer || !file)
    return -1;
  std::vector<uint8_t> bytes;
  SDL_Surface *image = nullptr;
  FileReadStatus status = readRegularFile(file, IMAGE_FILE_MAX_BYTES, &bytes);
  // A file that is there but cannot be used is named with its problem,
  // once: a PNG file by the game's own decoder, which says what is wrong
  // where SDL_image would only complain through libpng. Kinds the decoder
  // does not take are left to SDL_image.
  std::string problem =
      status == FILE_READ_OK && bytes.empty() ? "Texture " + std::string(file) + " is empty"
      : status == FILE_NOT_REGULAR || status == FILE_TOO_LARGE
          ? "Texture " + std::string(file) + " " + fileReadProblem(status, IMAGE_FILE_MAX_BYTES, 0)
          : "";
  if (problem.empty() && !bytes.empty() && bytes.size() >= 8 &&
      std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
    PngImage png;
    std::string error;
    if (loadPngMemory(bytes.data(), bytes.size(), &png, PNG_ALPHA_OPAQUE, file, &error) == 0)
      std::free(png.pixels);
    else if (error.find("not supported") == std::string::npos)
      problem = error;
  }
  if (problem.empty() && status == FILE_READ_OK && !bytes.empty()) {
    // The extension names the type, as for a file opened by name: some
    // formats (TGA) have no signature.
    const char *extension = std::strrchr(file, '.');
    char *type = const_cast<char *>(extension ? extension + 1 : "");
    image = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, type);
  }
  if (!image || image->w <= 0 || image->h <= 0) {
    if (image)
      SDL_FreeSurface(image);
    if (missingTextures.insert(file).second) {
      if (problem.empty())
        std::fprintf(stderr, "Texture not found : %s\n", file);
      else
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    return -1;
  }
  bool alpha = image->format->Amask != 0;
  int width = image->w, height = image->h;
  std::vector<uint8_t> pixels = rgbaPixels(image, !alpha);
  SDL_FreeSurface(image);
  if (pixels.empty())
    return -1;
  // Scene coordinates run from 0 to -1 in v (the file's v is negated), so
  // scene textures repeat; the text atlas leaves clamping switched on for
  // every texture made after its pages.
  int &clamp = coreOf(renderer)->optionRef("Texture : clamp");
  int saved = clamp;
  clamp = 0;
  TextureId id =
      coreOf(renderer)->makeTexture(width, pixels.data(), width, height, alpha ? TEXTURE_ALPHA : 0);
  coreOf(renderer)->optionRef("Texture : clamp") = saved;
  return id;
}
