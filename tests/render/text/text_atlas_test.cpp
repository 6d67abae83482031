// The atlas with a real font (DejaVu Sans): strings of random lengths and
// sizes until pages fill, re-rendered entries, editable reserves at the
// game's font size, UTF-16 input, and a font that cannot be opened.
#include "render/text/text_atlas.h"
#include "render/text/atlas_check.h"

#include <SDL/SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

const char *FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextAtlasFont : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(startTtf(), 1); }

  std::unique_ptr<TextAtlas> atlasOf(int points) {
    auto atlas = std::make_unique<TextAtlas>();
    EXPECT_EQ(atlas->bind(nullptr), 1);
    EXPECT_EQ(atlas->openFont(FONT, points), 1);
    return atlas;
  }

  static std::string randomText(std::mt19937 &rng, int length) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.!?";
    std::string s;
    for (int i = 0; i < length; i++)
      s += letters[rng() % (sizeof letters - 1)];
    return s;
  }
};

TEST_F(TextAtlasFont, RandomStringsFillPagesWithoutOverlap) {
  std::mt19937 rng(77);
  const int sizes[] = {8, 14, 22, 40, 90};
  for (int points : sizes) {
    auto atlas = atlasOf(points);
    int stored = 0;
    while (atlas->pages.size() < 3) {
      int before = int(atlas->pages.size());
      int id = atlas->renderUtf8(randomText(rng, 1 + int(rng() % 30)).c_str(), -1);
      if (rng() % 6 == 0)
        atlas->reserve(1 + int(rng() % 12));
      if (id != -1)
        stored++;
      ASSERT_LE(int(atlas->pages.size()), before + 2);
    }
    EXPECT_GT(stored, 2) << points << " points";
    for (const auto &page : atlas->pages)
      EXPECT_EQ(pageProblem(*page), "") << points << " points";
  }
}

TEST_F(TextAtlasFont, ReRenderedEntryKeepsItsIdAndArea) {
  auto atlas = atlasOf(22);
  int first = atlas->renderUtf8("Quorvel", -1);
  int id = atlas->renderUtf8("Tavelorn dice", -1);
  int after = atlas->renderUtf8("after", -1);
  ASSERT_NE(id, -1);
  AtlasEntry before = *atlas->findEntry(id);

  EXPECT_EQ(atlas->renderUtf8("Tav", id), id);
  const AtlasEntry *e = atlas->findEntry(id);
  EXPECT_EQ(e->x, before.x);
  EXPECT_EQ(e->y, before.y);
  EXPECT_EQ(e->capacity, before.capacity);
  EXPECT_LT(e->width, before.width);
  // A longer text than the entry was made for stays inside it.
  EXPECT_EQ(atlas->renderUtf8("Tavelorn dice and much more than that", id), id);
  EXPECT_LE(e->width, e->capacity);
  EXPECT_NE(atlas->findEntry(first), nullptr);
  EXPECT_NE(atlas->findEntry(after), nullptr);
  EXPECT_EQ(atlas->pages.size(), 1u);
  EXPECT_EQ(pageProblem(*atlas->pages[0]), "");
}

// At 22 points the font is taller than the reserve's 25 rows: the text is
// clipped to the reserve and its neighbours keep their pixels.
TEST_F(TextAtlasFont, ReserveAtTheGameSizeClipsTallText) {
  auto atlas = atlasOf(22);
  int id = atlas->reserve(10);
  ASSERT_NE(id, -1);
  const AtlasEntry *e = atlas->findEntry(id);
  EXPECT_EQ(e->capacity, 24 * 15);
  EXPECT_EQ(e->band, 25);
  int next = atlas->renderUtf8("Ojg|", -1);
  ASSERT_NE(next, -1);
  const AtlasPage &page = *atlas->pages[0];
  std::vector<uint8_t> neighbour;
  forEachAreaPixel(*atlas->findEntry(next),
                   [&](int x, int y) { neighbour.push_back(uint8_t(pageAlpha(page, x, y))); });

  EXPECT_EQ(atlas->renderUtf16(u"\u00c9jgpqy|\u00c7\u00e9\u00e0", id), id);
  e = atlas->findEntry(id);
  EXPECT_LE(e->height, 25);
  EXPECT_GT(e->width, 0);
  std::vector<uint8_t> now;
  forEachAreaPixel(*atlas->findEntry(next),
                   [&](int x, int y) { now.push_back(uint8_t(pageAlpha(page, x, y))); });
  EXPECT_EQ(now, neighbour);
  EXPECT_EQ(pageProblem(page), "");
}

TEST_F(TextAtlasFont, Utf16PairsAreOneCharacterAndEmptyTextStoresNothing) {
  auto atlas = atlasOf(22);
  int pair = atlas->renderUtf16(u"A\U0001D11EB", -1);
  int replacement = atlas->renderUtf16(u"A\uFFFDB", -1);
  int two = atlas->renderUtf16(u"A\uFFFD\uFFFDB", -1);
  ASSERT_NE(pair, -1);
  ASSERT_NE(replacement, -1);
  EXPECT_EQ(atlas->findEntry(pair)->width, atlas->findEntry(replacement)->width);
  EXPECT_LT(atlas->findEntry(pair)->width, atlas->findEntry(two)->width);
  // The same text through both entry points.
  int wide = atlas->renderUtf16(u"d\u00e9s", -1);
  int narrow = atlas->renderUtf8("d\xc3\xa9s", -1);
  EXPECT_EQ(atlas->findEntry(wide)->width, atlas->findEntry(narrow)->width);

  size_t entries = atlas->pages[0]->entries.size();
  EXPECT_EQ(atlas->renderUtf8("", -1), -1);
  EXPECT_EQ(atlas->renderUtf16(u"", -1), -1);
  EXPECT_EQ(atlas->pages[0]->entries.size(), entries);
  // Emptying an existing entry keeps it and draws nothing.
  EXPECT_EQ(atlas->renderUtf16(u"", wide), wide);
  EXPECT_EQ(atlas->findEntry(wide)->width, 0);
}

// The columns of the glyph strokes that cross one row of an entry: the
// centre of each run of pixels at least half covered.
std::vector<float> strokeCentres(const TextAtlas &atlas, int id, int row) {
  std::vector<float> centres;
  const AtlasPage *page = nullptr;
  const AtlasEntry *e = atlas.findEntry(id, &page);
  if (!e)
    return centres;
  // Columns past the page's edge continue in the next band.
  auto alpha = [&](int i) {
    int column = e->x + i;
    return pageAlpha(*page, column % ATLAS_PAGE_SIZE, e->y + (column / ATLAS_PAGE_SIZE) * e->band + row);
  };
  int start = -1;
  for (int i = 0; i <= e->width; i++) {
    bool lit = i < e->width && alpha(i) >= 128;
    if (lit && start < 0)
      start = i;
    if (!lit && start >= 0) {
      centres.push_back(0.5f * float(start + i - 1));
      start = -1;
    }
  }
  return centres;
}

// Italic text is the upright text slanted: every glyph keeps its place
// along the line, so the strokes crossing the row just above the baseline
// lie where the upright ones do, shifted alike (by the slant of that
// row). Glyphs with descenders and overhangs are the ones that drift when
// each glyph is slanted and placed on its own.
TEST_F(TextAtlasFont, ItalicGlyphsKeepTheUprightSpacing) {
  const char *lines[] = {"thrown up to three times", "jump quickly, gypsy", "fflywy pqg"};
  for (int points : {16, 22}) {
    for (const char *line : lines) {
      SCOPED_TRACE(std::string(line) + " at " + std::to_string(points));
      auto upright = atlasOf(points), italic = atlasOf(points);
      TTF_SetFontStyle(italic->font, TTF_STYLE_ITALIC);
      italic->style = TTF_STYLE_ITALIC;
      int a = upright->renderUtf8(line, -1), b = italic->renderUtf8(line, -1);
      ASSERT_NE(a, -1);
      ASSERT_NE(b, -1);
      const AtlasEntry &ea = *upright->findEntry(a), &eb = *italic->findEntry(b);
      EXPECT_EQ(eb.height, ea.height);
      EXPECT_GT(eb.width, ea.width);  // the overhang of the top rows
      int row = TTF_FontAscent(upright->font) - 1;
      std::vector<float> straight = strokeCentres(*upright, a, row), slanted = strokeCentres(*italic, b, row);
      ASSERT_GT(straight.size(), 10u);
      ASSERT_EQ(slanted.size(), straight.size());
      float shift = slanted[0] - straight[0];
      for (size_t i = 1; i < straight.size(); i++)
        EXPECT_NEAR(slanted[i] - straight[i], shift, 1.0f) << "stroke " << i;
    }
  }
}

TEST_F(TextAtlasFont, AFontThatCannotBeOpenedSaysSoAndLaterCallsAreHarmless) {
  TextAtlas atlas;
  atlas.bind(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(atlas.openFont("./no/such/font.ttf", 22), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("./no/such/font.ttf"), std::string::npos) << err;
  EXPECT_EQ(atlas.font, nullptr);
  EXPECT_EQ(atlas.renderUtf8("text", -1), -1);
  EXPECT_EQ(atlas.renderUtf16(u"text", 5), 5);
  EXPECT_EQ(atlas.reserve(10), -1);
  atlas.uploadPages(-1);
  atlas.drawText(0, 0, 0, 10, 10, 1, 1, 1.0f, 0.0f);
  atlas.blitText(0, 0, 0, 10, 10, 1, 1);
  atlas.releasePages(-1);
  atlas.clear();
  EXPECT_TRUE(atlas.pages.empty());
}

}  // namespace
