// Checks on a page's entries: every area inside the page and no two areas
// sharing a pixel, whatever was packed, reserved or re-rendered.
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
