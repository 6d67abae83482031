// Text on OpenGL: an entry blitted in 2D (with its shadow) and drawn as
// textured quads in 3D, compared with each other in pixel regions. One of
// the entries wraps across two bands of its page, so its pieces are drawn
// side by side and must join into the same text as the unwrapped copy.
#include "render/gfx/gl_fixture.h"
#include "render/shots/screenshot.h"
#include "render/text/text_atlas.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const char *FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int SW = 320, SH = 240;

struct Frame {
  std::vector<uint8_t> rgba;
  const uint8_t *at(int x, int y) const { return &rgba[(size_t(y) * SW + size_t(x)) * 4]; }
};

// Lit pixels of a w x h box at (x, y) as a mask, by a test on the colour.
template <class Test> std::vector<bool> mask(const Frame &f, int x, int y, int w, int h, Test lit) {
  std::vector<bool> m(size_t(w) * size_t(h));
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      m[size_t(j) * w + i] = lit(f.at(x + i, y + j));
  return m;
}

int count(const std::vector<bool> &m) {
  int n = 0;
  for (bool b : m)
    n += b;
  return n;
}

// Correlation of a channel sum over two w x h boxes (the second read upside
// down when flipped): near 1 when both show the same text the same way up.
template <class Level>
double correlation(const Frame &f, int ax, int ay, int bx, int by, int w, int h, bool flipped, Level level) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  int n = w * h;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      double a = level(f.at(ax + i, ay + j));
      double b = level(f.at(bx + i, by + (flipped ? h - 1 - j : j)));
      sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
}

class TextGl : public GlFixture {
protected:
  // A 32-bit window of SW x SH and an atlas on it with the font at size 22.
  void openAtlas(TextAtlas &atlas) {
    ASSERT_EQ(renderer->setVideoMode(SW, SH, 2), 1);
    renderer->setupViewportMatrix();
    renderer->setOption("Texture : 32bits", 1);
    ASSERT_EQ(atlas.bind(renderer), 1);
    ASSERT_EQ(atlas.openFont(FONT, 22), 1);
  }
};

TEST_F(TextGl, BlittedAnd3DTextShowWhereTheyAreDrawn) {
  TextAtlas atlas;
  ASSERT_NO_FATAL_FAILURE(openAtlas(atlas));
  const char *text = "Tavelorn dice";
  int plain = atlas.renderUtf8(text, -1);
  int wrapped = atlas.renderUtf8(text, -1);
  ASSERT_NE(plain, -1);
  ASSERT_NE(wrapped, -1);
  AtlasEntry e = *atlas.findEntry(plain);
  const AtlasEntry &w2 = *atlas.findEntry(wrapped);
  ASSERT_GT(w2.x + w2.width, ATLAS_PAGE_SIZE) << "the second copy wraps";
  ASSERT_EQ(atlas.pages.size(), 1u);
  atlas.uploadPages(-1);
  ASSERT_NE(atlas.pages[0]->texture, -1);

  ASSERT_TRUE(renderer->beginFrame());
  renderer->clear();
  renderer->setPerspective();
  // 2D: the plain copy with a blue shadow, the wrapped copy below it.
  atlas.bottomColor[0] = 1, atlas.bottomColor[1] = 1, atlas.bottomColor[2] = 0;
  atlas.shadowColor[2] = 1;
  atlas.shadowDx = atlas.shadowDy = 2;
  atlas.blitText(plain, 20, 20, 0, 0, 0, 0);
  atlas.shadowDx = atlas.shadowDy = 0;
  atlas.blitText(wrapped, 20, 60, 0, 0, 0, 0);
  // 3D: at the focal distance one unit is one pixel, y upwards from the
  // screen centre; red along the lower edge, green along the upper one.
  atlas.topColor[0] = 1, atlas.topColor[1] = 0, atlas.topColor[2] = 0;
  atlas.bottomColor[0] = 0, atlas.bottomColor[1] = 1, atlas.bottomColor[2] = 0;
  int x3 = -e.width / 2, y3 = -70;
  atlas.drawText(wrapped, x3, y3, 0, 0, 0, 0, 1.0f, renderer->focalLength);
  renderer->flush2D();
  Frame f{readBackBuffer(SW, SH)};
  renderer->endFrame();
  renderer->present();
  std::string shot = std::string(SCREENSHOT_DIR) + "/text_atlas.png";
  EXPECT_TRUE(writeScreenshot(shot, f.rgba, SW, SH)) << shot;

  int w = e.width, h = e.height;
  auto yellow = [](const uint8_t *p) { return p[0] > 150 && p[1] > 150 && p[2] < 100; };
  auto blue = [](const uint8_t *p) { return p[2] > 150 && p[0] < 100; };
  auto lit = [](const uint8_t *p) { return p[0] + p[1] > 150; };
  auto red = [](const uint8_t *p) { return double(p[0]); };
  auto redGreen = [](const uint8_t *p) { return double(p[0]) + p[1]; };
  EXPECT_GT(count(mask(f, 20, 20, w, h, yellow)), w * h / 8) << "the blitted text is there";
  EXPECT_GT(count(mask(f, 22, 22, w, h, blue)), w * h / 20) << "and its shadow";
  // Each piece draws its band's columns one to one, so both blitted copies
  // are the entry's pixels (red: the yellow text over black or its blue
  // shadow), the wrapped one across its seam too.
  const std::vector<uint8_t> &page = atlas.pages[0]->pixels();
  for (const AtlasEntry *entry : {static_cast<const AtlasEntry *>(&e), &w2}) {
    int top = entry == &e ? 20 : 60, worst = 0;
    for (int i = 0; i < w; i++) {
      int px = entry->x + i, column = px % ATLAS_PAGE_SIZE, band = px / ATLAS_PAGE_SIZE;
      for (int j = 0; j < h; j++) {
        int alpha =
            page[(size_t(entry->y + band * entry->band + j) * ATLAS_PAGE_SIZE + size_t(column)) * 4 + 3];
        worst = std::max(worst, std::abs(f.at(20 + i, top + j)[0] - alpha));
      }
    }
    EXPECT_LE(worst, 3) << (entry == &e ? "the plain copy" : "the wrapped copy") << " is the entry's pixels";
  }
  EXPECT_GT(correlation(f, 20, 20, 20, 60, w, h, false, red), 0.98) << "wrapped pieces join up";

  // Nothing lit outside the boxes of the 2D rows.
  int stray = 0;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < SW; x++) {
      bool inBox = x >= 18 && x < 24 + w && ((y >= 18 && y < 24 + h) || (y >= 58 && y < 62 + h));
      const uint8_t *p = f.at(x, y);
      stray += !inBox && (p[0] | p[1] | p[2]) > 20;
    }
  EXPECT_EQ(stray, 0);

  // The 3D copy: its box on screen, upright, the same text.
  int left = SW / 2 + x3, top = SH / 2 - (y3 + h);
  double upright = correlation(f, 20, 60, left, top, w, h, false, redGreen);
  double flipped = correlation(f, 20, 60, left, top, w, h, true, redGreen);
  EXPECT_GT(upright, 0.8);
  EXPECT_GT(upright, flipped + 0.3);
  int outside =
      count(mask(f, 0, 100, SW, top - 102, lit)) + count(mask(f, 0, top + h + 2, SW, SH - top - h - 2, lit));
  EXPECT_EQ(outside, 0) << "no 3D text above or below its box";

  // The gradient: redder along the lower edge, greener along the upper.
  auto redShare = [&](int y0, int y1) {
    double r = 0, g = 0;
    for (int y = y0; y < y1; y++)
      for (int x = left; x < left + w; x++)
        if (lit(f.at(x, y)))
          r += f.at(x, y)[0], g += f.at(x, y)[1];
    return r / (r + g + 1e-9);
  };
  EXPECT_GT(redShare(top + 2 * h / 3, top + h), redShare(top, top + h / 3) + 0.2);
}

// A field reserved for 61 characters at size 22 crosses nine bands of its
// page, with an entry packed right after its end. Its text is blank but
// for a mark in its first and its last column: blitted, the field shows
// the two marks where they belong and nothing of the entry beside it.
TEST_F(TextGl, AFieldAcrossNineBandsShowsNothingOfTheNextEntry) {
  TextAtlas atlas;
  ASSERT_NO_FATAL_FAILURE(openAtlas(atlas));
  int field = atlas.reserve(61);
  ASSERT_NE(field, -1);
  AtlasImage solid;
  solid.width = 80, solid.height = 30;
  solid.alpha.assign(80 * 30, 255);
  ASSERT_NE(atlas.addEntry(solid), -1);
  ASSERT_EQ(atlas.pages.size(), 1u);
  const AtlasEntry &e = *atlas.findEntry(field);
  ASSERT_GE(atlasPieces(e).size(), 9u);
  AtlasImage marks;
  marks.width = e.capacity + 1;  // the entry then draws all its columns
  marks.height = e.band;
  marks.alpha.assign(size_t(marks.width) * size_t(marks.height), 0);
  for (int j = 0; j < marks.height; j++)
    marks.alpha[size_t(j) * marks.width] = marks.alpha[size_t(j) * marks.width + size_t(e.capacity) - 1] =
        255;
  ASSERT_TRUE(atlas.pages[0]->update(marks, field));
  ASSERT_EQ(e.width, e.capacity);
  atlas.uploadPages(-1);

  // Two blits: the start of the field at x 20, its end at x 300.
  ASSERT_TRUE(renderer->beginFrame());
  renderer->clear();
  renderer->setPerspective();
  atlas.bottomColor[0] = atlas.bottomColor[1] = atlas.bottomColor[2] = 1;
  atlas.blitText(field, 20, 20, 0, 0, 0, 0);
  atlas.blitText(field, 300 - e.width, 100, 0, 0, 0, 0);
  renderer->flush2D();
  Frame f{readBackBuffer(SW, SH)};
  renderer->endFrame();
  renderer->present();
  EXPECT_TRUE(writeScreenshot(std::string(SCREENSHOT_DIR) + "/text_field_bands.png", f.rgba, SW, SH));

  auto lit = [&](int x, int y) { return f.at(x, y)[0] > 60; };
  int strays = 0, first = 0, last = 0;
  for (int y = 0; y < SH; y++)
    for (int x = 0; x < SW; x++) {
      if (!lit(x, y))
        continue;
      bool inRows = (y >= 20 && y < 20 + e.height) || (y >= 100 && y < 100 + e.height);
      if (inRows && x == 20 && y < 100)
        first++;
      else if (inRows && x == 299 && y >= 100)
        last++;
      else
        strays++;
    }
  EXPECT_EQ(first, e.height) << "the first column's mark";
  EXPECT_EQ(last, e.height) << "the last column's mark";
  EXPECT_EQ(strays, 0) << "lit pixels besides the marks";
}

}  // namespace
