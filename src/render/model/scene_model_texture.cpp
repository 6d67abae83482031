// Scene textures: PNG files only, read with a bound (a name in a damaged
// scene may be a device) and their size held to a picture's pixel budget
// from the header before any decoder takes pixel memory; decoded once by
// the engine's own reader, or by SDL_image's PNG decoder for the PNG kinds
// the engine's does not take, converted to one RGBA byte layout, then made
// at the image's own width and height.
#include "render/model/scene_model.h"

#include "render/core/render_core.h"
#include "render/image/picture_header.h"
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

// A picture as the texture takes it: RGBA rows, and whether its alpha
// means anything.
struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  bool alpha = false;
};

// The engine's reader gives RGBA, or one grey byte a pixel.
void takePng(PngImage &png, Picture *out) {
  out->width = png.width;
  out->height = png.height;
  out->alpha = png.hasAlpha != 0;
  const size_t count = size_t(png.width) * size_t(png.height);
  if (png.grey) {
    out->rgba.resize(count * 4);
    for (size_t i = 0; i < count; i++) {
      uint8_t *p = &out->rgba[i * 4];
      p[0] = p[1] = p[2] = png.pixels[i];
      p[3] = 255;
    }
  } else {
    out->rgba.assign(png.pixels, png.pixels + count * 4);
  }
  std::free(png.pixels);
  png.pixels = nullptr;
}

// PNG kinds the engine's reader does not take (16-bit, grey with alpha,
// interlaced), through SDL_image's PNG decoder: "" or the problem. The
// size was held to the budget from the file's header.
std::string decodeWithSdlImage(const char *file, const std::vector<uint8_t> &bytes, Picture *out) {
  SDL_RWops *source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface *image = source ? IMG_LoadPNG_RW(source) : nullptr;
  if (source)
    SDL_RWclose(source);
  if (!image)
    return "Texture " + std::string(file) + " cannot be decoded: " + IMG_GetError();
  std::string problem;
  out->alpha = image->format->Amask != 0;
  out->width = image->w;
  out->height = image->h;
  out->rgba = rgbaPixels(image, !out->alpha);
  if (out->rgba.empty())
    problem = "Texture " + std::string(file) + " cannot be converted: " + SDL_GetError();
  SDL_FreeSurface(image);
  return problem;
}

// The picture of the file, or the one-line problem: "" and no pixels for a
// file that is not there.
std::string readPicture(const char *file, Picture *out) {
  std::vector<uint8_t> bytes;
  PngHeader header;
  bool missing = false;
  std::string problem = readTexturePngFile(file, &bytes, &header, &missing);
  if (missing)
    return "";
  if (!problem.empty())
    return problem;
  // The engine's reader names a damaged file's problem where SDL_image
  // would only complain through libpng.
  PngImage png;
  std::string error;
  if (loadPngMemory(bytes.data(), bytes.size(), &png, PNG_ALPHA_OPAQUE, file, &error) == 0) {
    takePng(png, out);
    return "";
  }
  if (error.find("not supported") == std::string::npos)
    return error;
  return decodeWithSdlImage(file, bytes, out);
}

}  // namespace

TextureId SceneModel::loadTexture(const char *file) {
  if (!renderer || !file)
    return -1;
  Picture picture;
  std::string problem = readPicture(file, &picture);
  if (picture.rgba.empty()) {
    // Named once, with its problem; "not found" is for a file not there.
    if (missingTextures.insert(file).second) {
      if (problem.empty())
        std::fprintf(stderr, "Texture not found : %s\n", file);
      else
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    return -1;
  }
  // Scene coordinates run from 0 to -1 in v (the file's v is negated), so
  // scene textures repeat; the text atlas leaves clamping switched on for
  // every texture made after its pages.
  int &clamp = coreOf(renderer)->optionRef("Texture : clamp");
  int saved = clamp;
  clamp = 0;
  TextureId id = coreOf(renderer)->makeTexture(picture.width, picture.rgba.data(), picture.width, picture.height,
                                               picture.alpha ? TEXTURE_ALPHA : 0);
  coreOf(renderer)->optionRef("Texture : clamp") = saved;
  return id;
}
