// Checks on a page's entries: every area inside the page, no two areas
// sharing a pixel, and the pieces of each entry showing its columns in
// order and nothing else, whatever was packed, reserved or re-rendered.
#ifndef QUORVEL_TESTS_RENDER_TEXT_ATLAS_CHECK_H
#define QUORVEL_TESTS_RENDER_TEXT_ATLAS_CHECK_H

#include "render/text/atlas_page.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Calls f(column, row) for each pixel of the area the entry owns.
inline void forEachAreaPixel(const AtlasEntry &e, const std::function<void(int, int)> &f) {
  for (int i = 0; i < e.capacity; i++) {
    int px = e.x + i;
    int top = e.y + (px / ATLAS_PAGE_SIZE) * e.band;
    for (int j = 0; j < e.band; j++)
      f(px % ATLAS_PAGE_SIZE, top + j);
  }
}

// Empty when the entry's pieces show each of its drawn columns once, in
// order, from the band and page column where that column was written, and
// read only pixels the entry owns (owner: the entry id of each pixel).
inline std::string piecesProblem(const AtlasEntry &e, const std::vector<int> &owner) {
  std::ostringstream out;
  int next = 0;  // the entry's next column to show
  for (const AtlasPiece &p : atlasPieces(e)) {
    if (p.offset != next)
      out << "entry " << e.id << ": a piece at offset " << p.offset << " after " << next << " columns; ";
    for (int j = 0; j < p.width; j++) {
      int px = e.x + p.offset + j;
      int column = p.sourceX + j, top = e.y + (px / ATLAS_PAGE_SIZE) * e.band;
      if (column != px % ATLAS_PAGE_SIZE || p.sourceY != top) {
        out << "entry " << e.id << " column " << p.offset + j << " drawn from (" << column << ", "
            << p.sourceY << ") instead of (" << px % ATLAS_PAGE_SIZE << ", " << top << "); ";
        return out.str();
      }
      for (int row = p.sourceY; row < p.sourceY + e.height; row++)
        if (column >= ATLAS_PAGE_SIZE || row >= ATLAS_PAGE_SIZE ||
            owner[size_t(row) * ATLAS_PAGE_SIZE + size_t(column)] != e.id) {
          out << "entry " << e.id << " shows (" << column << ", " << row << "), which it does not own; ";
          return out.str();
        }
    }
    next = p.offset + p.width;
  }
  if (next != e.width)
    out << "entry " << e.id << ": pieces show " << next << " of " << e.width << " columns; ";
  return out.str();
}

// Empty when the page is sound, else what is wrong.
inline std::string pageProblem(const AtlasPage &page) {
  std::vector<int> owner(ATLAS_PAGE_SIZE * ATLAS_PAGE_SIZE, -1);
  std::ostringstream out;
  for (const AtlasEntry &e : page.entries) {
    if (e.width > e.capacity || e.height > e.band)
      out << "entry " << e.id << " draws more than it owns; ";
    forEachAreaPixel(e, [&](int x, int y) {
      if (y < 0 || y >= ATLAS_PAGE_SIZE) {
        out << "entry " << e.id << " reaches row " << y << "; ";
        return;
      }
      int &o = owner[y * ATLAS_PAGE_SIZE + x];
      if (o != -1 && o != e.id)
        out << "entries " << o << " and " << e.id << " share (" << x << ", " << y << "); ";
      o = e.id;
    });
  }
  for (const AtlasEntry &e : page.entries)
    out << piecesProblem(e, owner);
  return out.str();
}

// The page's alpha at a pixel.
inline int pageAlpha(const AtlasPage &page, int x, int y) {
  return page.pixels()[(size_t(y) * ATLAS_PAGE_SIZE + size_t(x)) * 4 + 3];
}

// A w x h image whose every pixel has the given coverage.
inline AtlasImage solidImage(int w, int h, uint8_t alpha) {
  AtlasImage image;
  image.width = w;
  image.height = h;
  image.alpha.assign(size_t(w) * size_t(h), alpha);
  return image;
}

#endif
