// One 256 x 256 page of the text atlas: rendered strings packed left to
// right in bands, each string one entry, the pixels kept in main memory
// and made into a texture on upload.
//
// A string that does not fit in what is left of a band continues at column 0
// of the next band (it "wraps"); an entry is therefore drawn as one piece per
// band it crosses (atlasPieces). Nothing is ever written outside the page:
// whatever would not fit is refused (pack, reserve) or clipped to the area
// the entry owns (update).
#ifndef QUORVEL_RENDER_TEXT_ATLAS_PAGE_H
#define QUORVEL_RENDER_TEXT_ATLAS_PAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/texture_id.h"

class Renderer;

const int ATLAS_PAGE_SIZE = 256;
const int ATLAS_PACK_GAP = 8;     // columns left free after a packed string
const int ATLAS_RESERVE_GAP = 5;  // columns left free after a reserved entry

// A rendered string: one coverage byte per pixel, rows top to bottom.
struct AtlasImage {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

// What was drawn (width, height) and what the entry owns: capacity columns
// in bands `band` rows apart, each band that tall.
struct AtlasEntry {
  int id = -1;
  int x = 0, y = 0;
  int width = 0, height = 0;
  int capacity = 0;
  int band = 0;
};

// One textured rectangle of an entry, in page pixels: drawn width pixels
// wide from the columns sourceX .. sourceX + width - 1 of its band.
struct AtlasPiece {
  int offset;  // screen offset from the entry's left: width of the pieces before
  int sourceX, sourceY;
  int width;
};

// The pieces of an entry, one per band it crosses; together they show
// every column of the entry once and nothing of any other entry.
std::vector<AtlasPiece> atlasPieces(const AtlasEntry &entry);

// Entry ids: one counter for every atlas and page of the process.
int takeAtlasEntryId();

class AtlasPage {
public:
  // The string as a new entry; its id, or -1 when it does not fit in what
  // is left of the page (the page is unchanged then).
  int pack(const AtlasImage &image);
  // An empty entry of width x height for a text rendered into it later;
  // its id or -1 when it does not fit.
  int reserve(int width, int height);
  // Writes the string into the entry's own area, clipped to it; the area is
  // cleared first. False when the page holds no such entry.
  bool update(const AtlasImage &image, int id);
  // Makes (or makes again) the page's texture; frees it.
  void upload(Renderer *renderer);
  void release(Renderer *renderer);

  const AtlasEntry *find(int id) const;
  // RGBA bytes, ATLAS_PAGE_SIZE square; empty until the first string.
  const std::vector<uint8_t> &pixels() const { return surface; }

  int cursorX = 0, cursorY = 0;
  int bottom = 0;  // the lowest row reached by any entry so far
  TextureId texture = -1;
  std::vector<AtlasEntry> entries;

private:
  void placeRow(int width, int height, int *x, int *y) const;
  void writeColumns(const AtlasImage &image, const AtlasEntry &area, int columns, int rows);
  void clearArea(const AtlasEntry &area);
  uint8_t *pixel(int x, int y) { return &surface[(size_t(y) * ATLAS_PAGE_SIZE + size_t(x)) * 4]; }

  std::vector<uint8_t> surface;
};

#endif
