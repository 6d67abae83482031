// Packing strings into an atlas page, writing them column by column, and
// the page's texture.
#include "render/text/atlas_page.h"

#include "render/core/render_core.h"
#include "render/texture/texture_manager.h"

#include <algorithm>

namespace {

int nextEntryId = 0;

// A band that starts at top holds rows top .. top + height - 1; the last row
// of the page stays unused, as it always has.
bool bandFits(int top, int height) { return top + height < ATLAS_PAGE_SIZE; }

}  // namespace

int takeAtlasEntryId() { return nextEntryId++; }

// Column i of an entry lies at page column (x + i) mod 256 of band
// (x + i) / 256, so each piece is the run of the entry's columns in one
// band: from x to the right edge, then whole bands, then what is left.
// A piece never reaches past the entry's own columns.
std::vector<AtlasPiece> atlasPieces(const AtlasEntry &e) {
  std::vector<AtlasPiece> pieces;
  int done = 0;
  for (int k = 0; k == 0 || done < e.width; k++) {
    AtlasPiece p;
    p.offset = done;
    p.sourceX = k == 0 ? e.x : 0;
    p.sourceY = e.y + k * e.band;
    p.width = std::max(0, std::min(e.width - done, ATLAS_PAGE_SIZE - p.sourceX));
    pieces.push_back(p);
    done += p.width;
  }
  return pieces;
}

// Where a new width x height area starts. At the cursor, unless it wraps
// while an earlier entry of the row reaches below the band it would wrap
// into: then a fresh row at the lowest bottom, so the wrapped band is one
// height lower and lands on nothing.
void AtlasPage::placeRow(int width, int height, int *x, int *y) const {
  *x = cursorX;
  *y = cursorY;
  if (cursorX + width > ATLAS_PAGE_SIZE && bottom > cursorY + height) {
    *x = 0;
    *y = bottom;
  }
}

int AtlasPage::pack(const AtlasImage &image) {
  int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || image.alpha.size() < size_t(w) * size_t(h))
    return -1;
  int x, y;
  placeRow(w, h, &x, &y);
  int bands = (x + w - 1) / ATLAS_PAGE_SIZE + 1;
  int lastTop = y + (bands - 1) * h;
  if (!bandFits(lastTop, h))
    return -1;

  if (surface.empty())
    surface.assign(size_t(ATLAS_PAGE_SIZE) * ATLAS_PAGE_SIZE * 4, 0);
  AtlasEntry e;
  e.id = takeAtlasEntryId();
  e.x = x, e.y = y, e.width = w, e.height = h, e.capacity = w, e.band = h;
  entries.push_back(e);
  writeColumns(image, e, w, h);
  bottom = std::max(bottom, lastTop + h);

  // The cursor follows the last column; reaching the right edge moves it to
  // the next band, as does the gap running past it.
  int end = x + w;
  if (end % ATLAS_PAGE_SIZE == 0) {
    cursorX = 0;
    cursorY = bottom;
  } else {
    cursorX = end % ATLAS_PAGE_SIZE;
    cursorY = lastTop;
  }
  cursorX += ATLAS_PACK_GAP;
  if (cursorX >= ATLAS_PAGE_SIZE) {
    cursorX = 0;
    cursorY = bottom;
  }
  return e.id;
}

int AtlasPage::reserve(int width, int height) {
  if (width < 0 || height <= 0)
    return -1;
  int x, y;
  placeRow(width, height, &x, &y);
  int end = x + width;
  int lastTop = y + (std::max(end - 1, x) / ATLAS_PAGE_SIZE) * height;
  if (!bandFits(lastTop, height))
    return -1;

  if (surface.empty())
    surface.assign(size_t(ATLAS_PAGE_SIZE) * ATLAS_PAGE_SIZE * 4, 0);
  AtlasEntry e;
  e.id = takeAtlasEntryId();
  e.x = x, e.y = y, e.width = width, e.height = height, e.capacity = width, e.band = height;
  entries.push_back(e);
  bottom = std::max(bottom, lastTop + height);
  // As in pack: ending on the right edge moves the cursor to the next band.
  cursorY = (end >= ATLAS_PAGE_SIZE && end % ATLAS_PAGE_SIZE == 0) ? bottom : lastTop;
  cursorX = end % ATLAS_PAGE_SIZE + ATLAS_RESERVE_GAP;
  if (cursorX >= ATLAS_PAGE_SIZE) {
    cursorX = 0;
    cursorY = bottom;
  }
  return e.id;
}

bool AtlasPage::update(const AtlasImage &image, int id) {
  auto it = std::find_if(entries.begin(), entries.end(), [id](const AtlasEntry &e) { return e.id == id; });
  if (it == entries.end())
    return false;
  AtlasEntry &e = *it;
  clearArea(e);
  bool valid =
      image.width > 0 && image.height > 0 && image.alpha.size() >= size_t(image.width) * size_t(image.height);
  if (!valid) {
    // Nothing to show: the entry keeps its area and draws nothing.
    e.width = e.height = 0;
    return true;
  }
  int columns = std::min(image.width, e.capacity);
  int rows = std::min(image.height, e.band);
  writeColumns(image, e, columns, rows);
  e.height = rows;
  e.width = std::max(0, std::min(image.width - 1, e.capacity));
  return true;
}

// Column i of the image goes to page column (x + i) mod 256 of band
// (x + i) / 256; the callers made sure every band lies inside the page.
void AtlasPage::writeColumns(const AtlasImage &image, const AtlasEntry &area, int columns, int rows) {
  for (int i = 0; i < columns; i++) {
    int px = area.x + i;
    int column = px % ATLAS_PAGE_SIZE;
    int top = area.y + (px / ATLAS_PAGE_SIZE) * area.band;
    for (int j = 0; j < rows && top + j < ATLAS_PAGE_SIZE; j++) {
      uint8_t a = image.alpha[size_t(j) * size_t(image.width) + size_t(i)];
      uint8_t c = a ? 255 : 0;
      uint8_t *p = pixel(column, top + j);
      p[0] = p[1] = p[2] = c;
      p[3] = a;
    }
  }
}

void AtlasPage::clearArea(const AtlasEntry &area) {
  if (surface.empty())
    return;
  for (int i = 0; i < area.capacity; i++) {
    int px = area.x + i;
    int column = px % ATLAS_PAGE_SIZE;
    int top = area.y + (px / ATLAS_PAGE_SIZE) * area.band;
    for (int j = 0; j < area.band && top + j < ATLAS_PAGE_SIZE; j++) {
      uint8_t *p = pixel(column, top + j);
      p[0] = p[1] = p[2] = p[3] = 0;
    }
  }
}

const AtlasEntry *AtlasPage::find(int id) const {
  for (const AtlasEntry &e : entries)
    if (e.id == id)
      return &e;
  return nullptr;
}

// Clamped addressing for this and every later texture, as the atlas has
// always set it: pieces end at the page's edges.
void AtlasPage::upload(Renderer *renderer) {
  if (!renderer || surface.empty())
    return;
  renderer->setState(STATE_TEXTURE_OPTIONS, 8);
  release(renderer);
  texture = renderer->makeTexture(ATLAS_PAGE_SIZE, surface.data(), ATLAS_PAGE_SIZE, TEXTURE_ALPHA);
}

void AtlasPage::release(Renderer *renderer) {
  if (renderer && texture != -1)
    renderer->freeTexture(texture);
  texture = -1;
}
