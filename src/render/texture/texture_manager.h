// Textures made from 32-bit RGBA pixels in main memory: the records, the
// 1024-slot table of a manager, and the upload that resamples, dithers,
// packs and builds the mip chain.
#ifndef QUORVEL_RENDER_TEXTURE_MANAGER_H
#define QUORVEL_RENDER_TEXTURE_MANAGER_H

#include <cstdint>
#include <string>
#include <vector>

#include "math/indexed_list.h"
#include "render/material.h"
#include "math/texture_id.h"

// The device layer's objects are only pointed to here, so that what
// includes the texture table does not see the device layer.
class GfxDevice;
class GfxTexture;
class Renderer;
class RenderCore;
struct PngImage;

enum TextureFlags {
  TEXTURE_ALPHA = 1,   // a format with alpha
  TEXTURE_DITHER = 2,  // ordered dither (16-bit formats only)
  TEXTURE_CLAMP = 4,   // CLAMP addressing instead of WRAP
  TEXTURE_MIPMAP = 16  // a full mip chain
};

const int TEXTURE_SLOT_COUNT = 1024;

// Format results of a record: 16-bit uploads give the index of the format
// used, 32-bit ones a negative code.
enum TextureFormatResult {
  TEXTURE_FORMAT_R5G6B5 = 0,
  TEXTURE_FORMAT_X1R5G5B5 = 1,
  TEXTURE_FORMAT_A4R4G4B4 = 2,
  TEXTURE_FORMAT_NONE16 = 3,
  TEXTURE_FORMAT_X8R8G8B8 = -1,
  TEXTURE_FORMAT_A8R8G8B8 = -2,
  TEXTURE_FORMAT_NONE32 = -3,
};

struct TextureDirtyRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class TextureRecord {
public:
  int slot = -1;
  int clamp = 0;
  int formatResult = TEXTURE_FORMAT_NONE16;
  int largerSide = 0, width = 0, height = 0;
  int mipChain = 0;
  std::string name;  // the manager's name filter when the record was made
  TextureMaterial *material = nullptr;
  IndexedList<TextureDirtyRect> dirtyRects;
  GfxDevice *device = nullptr;
  GfxTexture *texture = nullptr;

  // Both take RGBA source pixels of sourceWidth x sourceHeight and make a
  // width x height texture (16-bit or 32-bit formats).
  void upload16(int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
  void upload32(int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
  // Releases the device texture and deletes the material.
  void release();

private:
  void upload(bool wide, int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight,
              int flags);
};

// Levels of a mip chain for a width x height texture: halvings while both
// sides are even, down to a side of 1, plus the full-size level.
int textureLevelCount(int width, int height);

// The w x h RGBA image halved (w and h even) with the 5-tap filter: each
// output channel is (up + down + 4 centre + left + right) >> 3 around the
// source pixel (2x, 2y), centre standing in at the left and top edges.
std::vector<uint8_t> halveImage(const uint8_t *pixels, int w, int h);

// Nearest-neighbour resampling of the source to width x height, with the
// ordered dither when dither is set; the result is RGBA.
std::vector<uint8_t> resampleTexture(const uint8_t *pixels, int sourceWidth, int sourceHeight, int width,
                                     int height, bool dither);

// A decoded PNG image as a texture of the renderer, the way image callers
// make them: side = the image width, the source at its real width and
// height, the alpha flag from the image; greyscale pixels are expanded to
// RGBA (grey, grey, grey, 255) first. -1 when the image has no pixels.
TextureId makePngTexture(Renderer *renderer, const PngImage &image, int flags = 0);

// An engine option counts as set when it exists and is not zero.
bool textureOptionOn(RenderCore *renderer, const char *name);

// One byte per pixel grey to RGBA.
std::vector<uint8_t> expandGreyToRgba(const uint8_t *grey, int width, int height);

class TextureManager {
public:
  explicit TextureManager(RenderCore *renderer) : renderer(renderer) {}
  ~TextureManager() { freeAll(); }
  TextureManager(const TextureManager &) = delete;
  TextureManager &operator=(const TextureManager &) = delete;

  // The record of a slot, or null (no table yet, empty slot, slot outside
  // the table).
  TextureRecord *get(int slot);
  // A new record in the lowest free slot, uploaded; -1 when the table is
  // full, a side is not positive or there are no pixels.
  int create(int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
  // A new record in that slot (the old one, if any, released and dropped);
  // the slot, or -1 when it is outside the table or the sizes are refused.
  int replace(int slot, int width, int height, const uint8_t *pixels, int sourceWidth, int sourceHeight,
              int flags);
  // Removes and releases the slot's record; a slot outside the table is
  // ignored.
  void free(int slot);
  // Without a name filter freeAll; with one, frees every record of that name.
  void clear();
  void freeAll();
  // For each slot in order whose record has pending dirty rectangles: one
  // AddDirtyRect of their bounding box on its texture, then the list is
  // emptied.
  void uploadDirtyRects();
  // The name given to records made from now on (null: none).
  void setNameFilter(const char *filter);

  IndexedList<TextureRecord *> records;
  TextureRecord **slots = nullptr;  // TEXTURE_SLOT_COUNT entries once made
  bool hasNameFilter = false;
  std::string nameFilter;
  RenderCore *renderer;

private:
  TextureRecord *makeRecord(int slot, int width, int height, const uint8_t *pixels, int sourceWidth,
                            int sourceHeight, int flags);
  void forget(TextureRecord *record);
};

#endif
