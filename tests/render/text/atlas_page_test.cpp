// Packing, reserving and re-rendering on atlas pages: positions, wrapping
// into bands, the pieces drawn, and that nothing is ever written outside an
// entry's own area or the page.
#include "render/text/atlas_page.h"
#include "render/text/font_text.h"
#include "render/text/text_atlas.h"
#include "render/text/atlas_check.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(AtlasPage, StringsPackAlongTheRowAndTheThirdWrapsIntoTheNextBand) {
  AtlasPage page;
  int ids[3];
  for (int k = 0; k < 3; k++)
    ids[k] = page.pack(solidImage(100, 20, uint8_t(100 + k)));
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_EQ(ids[2], ids[0] + 2);
  int xs[3] = {0, 108, 216};
  for (int k = 0; k < 3; k++) {
    ASSERT_NE(page.find(ids[k]), nullptr);
    EXPECT_EQ(page.find(ids[k])->x, xs[k]);
    EXPECT_EQ(page.find(ids[k])->y, 0);
  }
  // The third string: columns 216..255 of the first band, then columns
  // 0..59 of the band one string height lower.
  EXPECT_EQ(pageAlpha(page, 216, 0), 102);
  EXPECT_EQ(pageAlpha(page, 255, 19), 102);
  EXPECT_EQ(pageAlpha(page, 0, 20), 102);
  EXPECT_EQ(pageAlpha(page, 59, 39), 102);
  EXPECT_EQ(pageAlpha(page, 60, 20), 0);
  EXPECT_EQ(pageAlpha(page, 0, 0), 100) << "the first string is intact";
  EXPECT_EQ(page.cursorX, 68);
  EXPECT_EQ(page.cursorY, 20);
  EXPECT_EQ(pageProblem(page), "");
}

TEST(AtlasPage, PiecesFollowTheBandsOfTheEntry) {
  struct Case {
    int x, width, band;
    std::vector<int> widths;
  } cases[] = {
      {200, 100, 20, {56, 44}},      {0, 100, 20, {100}},      {216, 100, 20, {40, 60}},
      {10, 600, 30, {246, 256, 98}}, {0, 512, 20, {256, 256}}, {255, 2, 20, {1, 1}},
  };
  for (const Case &c : cases) {
    AtlasEntry e;
    e.x = c.x, e.y = 4, e.width = c.width, e.height = c.band, e.band = c.band;
    std::vector<AtlasPiece> pieces = atlasPieces(e);
    ASSERT_EQ(pieces.size(), c.widths.size()) << "x " << c.x << " width " << c.width;
    int sum = 0;
    for (size_t k = 0; k < pieces.size(); k++) {
      EXPECT_EQ(pieces[k].width, c.widths[k]);
      EXPECT_EQ(pieces[k].offset, sum);
      EXPECT_EQ(pieces[k].sourceX, k == 0 ? c.x : 0);
      EXPECT_EQ(pieces[k].sourceY, 4 + int(k) * c.band);
      sum += pieces[k].width;
    }
  }
}

// The field of a text of 61 characters at size 22 reserves 24 * 91
// columns in bands 25 rows tall: nine bands. Filled to its end, with an
// entry packed right after it, its pieces show its own pixels, column by
// column, and never the next entry's.
TEST(AtlasPage, AFieldCrossingNineBandsShowsOnlyItsOwnPixels) {
  AtlasPage page;
  int before = page.pack(solidImage(37, 25, 250));
  int field = page.reserve(24 * 91, 25);
  int after = page.pack(solidImage(60, 25, 251));
  ASSERT_NE(before, -1);
  ASSERT_NE(field, -1);
  ASSERT_NE(after, -1);
  AtlasImage text;
  text.width = 24 * 91 + 1;  // drawn one column narrower: the whole area
  text.height = 25;
  text.alpha.resize(size_t(text.width) * 25);
  for (int i = 0; i < text.width; i++)
    for (int j = 0; j < 25; j++)
      text.alpha[size_t(j) * text.width + i] = uint8_t(1 + (i * 7 + j) % 240);
  ASSERT_TRUE(page.update(text, field));
  const AtlasEntry &e = *page.find(field);
  ASSERT_EQ(e.width, 24 * 91);
  ASSERT_EQ(atlasPieces(e).size(), 9u);
  int wrong = 0;
  for (const AtlasPiece &p : atlasPieces(e))
    for (int j = 0; j < p.width; j++)
      for (int row = 0; row < e.height; row++)
        wrong += pageAlpha(page, p.sourceX + j, p.sourceY + row) !=
                 text.alpha[size_t(row) * text.width + p.offset + j];
  EXPECT_EQ(wrong, 0) << "the pieces put together are the text";
  EXPECT_EQ(pageProblem(page), "");
}

TEST(AtlasPage, ReserveTakesWholeBandsAndMovesTheCursorPastThem) {
  AtlasPage page;
  int id = page.reserve(24 * 15, 25);
  ASSERT_NE(id, -1);
  EXPECT_EQ(page.cursorY, 25);
  EXPECT_EQ(page.cursorX, 360 % 256 + 5);
  EXPECT_EQ(page.bottom, 50) << "the second band is the entry's too";
  // What follows on the row lands beside the second band, not on it.
  int next = page.pack(solidImage(200, 10, 7));
  ASSERT_NE(next, -1);
  EXPECT_EQ(pageProblem(page), "");
}

// Areas that would cross the last row are refused whatever made them:
// a tall first band, a wrapped band, a reserve's later band.
TEST(AtlasPage, NothingThatWouldPassTheLastRowIsPlaced) {
  AtlasPage tall;
  ASSERT_NE(tall.pack(solidImage(10, 10, 1)), -1);
  tall.cursorX = 0, tall.cursorY = 10;  // a new row at y 10
  EXPECT_EQ(tall.pack(solidImage(20, 250, 1)), -1);
  // The atlas then opens a new page; what no page can hold is reported.
  TextAtlas atlas;
  ASSERT_NE(atlas.addEntry(solidImage(10, 10, 1)), -1);
  atlas.pages[0]->cursorX = 0, atlas.pages[0]->cursorY = 10;
  EXPECT_NE(atlas.addEntry(solidImage(20, 250, 1)), -1);
  EXPECT_EQ(atlas.pages.size(), 2u);
  EXPECT_EQ(atlas.addEntry(solidImage(20, 256, 1)), -1);
  EXPECT_EQ(atlas.addEntry(solidImage(1000, 80, 1)), -1);
  EXPECT_EQ(atlas.pages.size(), 2u);

  AtlasPage wrap;
  wrap.cursorX = 200, wrap.cursorY = 200, wrap.bottom = 200;
  EXPECT_EQ(wrap.pack(solidImage(100, 30, 1)), -1) << "second band would reach row 260";
  EXPECT_NE(wrap.pack(solidImage(50, 30, 1)), -1);

  AtlasPage reserved;
  reserved.cursorX = 100, reserved.cursorY = 210, reserved.bottom = 210;
  EXPECT_EQ(reserved.reserve(300, 25), -1) << "the second band would end at row 260";
  EXPECT_TRUE(reserved.entries.empty());
  EXPECT_EQ(reserved.reserve(100, 46), -1) << "one band, but 46 rows from 210";
  EXPECT_NE(reserved.reserve(100, 45), -1);
}

// A wrapping string after a taller one on its row would put its second band
// into that taller entry: it starts a fresh row at the lowest bottom instead.
TEST(AtlasPage, AWrapBelowATallerEntryStartsAFreshRow) {
  AtlasPage page;
  int tall = page.pack(solidImage(40, 60, 9));
  int low = page.pack(solidImage(220, 15, 5));
  ASSERT_NE(tall, -1);
  ASSERT_NE(low, -1);
  const AtlasEntry *e = page.find(low);
  EXPECT_EQ(e->x, 0);
  EXPECT_EQ(e->y, 60);
  for (int y = 0; y < 60; y++)
    ASSERT_EQ(pageAlpha(page, 0, y), 9) << "row " << y;
  EXPECT_EQ(pageProblem(page), "");
}

TEST(AtlasPage, UpdateKeepsTheEntryAndClipsToItsArea) {
  AtlasPage page;
  int left = page.pack(solidImage(30, 20, 11));
  int mid = page.reserve(50, 20);
  int right = page.pack(solidImage(30, 20, 13));
  AtlasEntry before = *page.find(mid);

  // Larger than the area in both directions.
  ASSERT_TRUE(page.update(solidImage(90, 40, 200), mid));
  const AtlasEntry *e = page.find(mid);
  EXPECT_EQ(e->x, before.x);
  EXPECT_EQ(e->y, before.y);
  EXPECT_EQ(e->capacity, 50);
  EXPECT_EQ(e->height, 20);
  EXPECT_EQ(e->width, 50);
  EXPECT_EQ(pageAlpha(page, e->x + 49, 19), 200);
  EXPECT_EQ(pageAlpha(page, e->x + 50, 0), 0) << "the gap after the area stays empty";
  EXPECT_EQ(pageAlpha(page, e->x, 20), 0) << "no row below the area";
  EXPECT_EQ(pageAlpha(page, page.find(left)->x + 29, 0), 11);
  EXPECT_EQ(pageAlpha(page, page.find(right)->x, 0), 13);

  // Smaller: drawn one column narrower, and the old pixels are gone.
  ASSERT_TRUE(page.update(solidImage(10, 8, 77), mid));
  EXPECT_EQ(e->width, 9);
  EXPECT_EQ(e->height, 8);
  EXPECT_EQ(pageAlpha(page, e->x + 20, 10), 0);
  // Nothing rendered: the entry stays and draws nothing.
  ASSERT_TRUE(page.update(AtlasImage(), mid));
  EXPECT_EQ(e->width, 0);
  EXPECT_EQ(pageAlpha(page, e->x, 0), 0);
  EXPECT_FALSE(page.update(solidImage(4, 4, 1), 987654));
  EXPECT_EQ(pageProblem(page), "");
}

// Random strings, reserves and re-renders until several pages are full:
// every area inside its page, none overlapping, every packed string still
// holding its own pixels at the end (and ASan watching every write).
TEST(TextAtlasPacking, RandomStringsUntilThePagesFillStayInsideTheirAreas) {
  std::mt19937 rng(1234);
  TextAtlas atlas;
  std::vector<std::pair<int, uint8_t>> packed;  // id, fill
  std::vector<int> reserved;
  int refused = 0, strings = 0;
  while (atlas.pages.size() < 12) {
    int kind = int(rng() % 10);
    if (kind == 0) {
      int width = int(rng() % 600);
      int height = 1 + int(rng() % 40);
      int id = atlas.pages.empty() ? -1 : atlas.pages.back()->reserve(width, height);
      if (id != -1)
        reserved.push_back(id);
      continue;
    }
    if (kind == 1 && !reserved.empty()) {
      int id = reserved[rng() % reserved.size()];
      const AtlasPage *page = nullptr;
      ASSERT_NE(atlas.findEntry(id, &page), nullptr);
      int width = 1 + int(rng() % 700);
      int height = 1 + int(rng() % 60);
      const_cast<AtlasPage *>(page)->update(solidImage(width, height, 255), id);
      continue;
    }
    // Mostly small strings, now and then a tall or a long one (one draw
    // per statement: the order of the draws is then fixed).
    bool tall = rng() % 8 == 0;
    int h = 1 + int(rng() % (tall ? 300 : 50));
    if (++strings % 20 == 0)
      h = ATLAS_PAGE_SIZE + int(rng() % 40);  // taller than any page
    bool wide = rng() % 8 == 0;
    int w = 1 + int(rng() % (wide ? 900 : 200));
    uint8_t fill = uint8_t(1 + packed.size() % 250);
    int id = atlas.addEntry(solidImage(w, h, fill));
    if (id == -1) {
      EXPECT_GE(((w - 1) / ATLAS_PAGE_SIZE + 1) * h, ATLAS_PAGE_SIZE)
          << w << " x " << h << " fits an empty page";
      refused++;
      continue;
    }
    packed.push_back({id, fill});
  }
  EXPECT_GT(refused, 0) << "some strings were too tall for any page";
  for (const auto &page : atlas.pages)
    EXPECT_EQ(pageProblem(*page), "");
  for (const auto &entry : packed) {
    // Named copies: a lambda cannot capture a structured binding before C++20.
    const int id = entry.first;
    const uint8_t fill = entry.second;
    const AtlasPage *page = nullptr;
    const AtlasEntry *e = atlas.findEntry(id, &page);
    ASSERT_NE(e, nullptr);
    int wrong = 0;
    forEachAreaPixel(*e, [&](int x, int y) { wrong += pageAlpha(*page, x, y) != fill; });
    EXPECT_EQ(wrong, 0) << "entry " << id << " was overwritten";
  }
}

TEST(FontText, SurrogatesBecomeOneReplacementEach) {
  struct Case {
    std::u16string in;
    std::vector<uint16_t> out;
  } cases[] = {
      {u"", {0}},
      {u"Ab", {'A', 'b', 0}},
      {u"a\U0001F600b", {'a', 0xFFFD, 'b', 0}},
      {std::u16string(u"x") + char16_t(0xD800), {'x', 0xFFFD, 0}},
      {std::u16string(1, char16_t(0xDC00)) + u"y", {0xFFFD, 'y', 0}},
      {std::u16string(1, char16_t(0xFFFE)) + u"\u00e9", {0xFFFD, 0xE9, 0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(basicPlaneText(c.in.c_str()), c.out);
  EXPECT_EQ(basicPlaneText(nullptr), std::vector<uint16_t>{0});
}

}  // namespace
