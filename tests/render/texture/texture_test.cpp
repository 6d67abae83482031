/*
 * Checks how textures are sampled, dithered, packed, halved into mip levels, bound and freed. Most
 * tests use TextureTest, which opens a recording device first. A texture made through the renderer
 * is looked up by id as a TextureRecord, and texels() reads its pixels back for comparison with
 * packTexel applied to the expected source bytes. The Packing test pins packTexel itself to
 * literal values, so the other comparisons have a fixed footing. Halving, dithering and resampling
 * are also called directly on byte arrays without a device. Options are set before makeTexture,
 * because a texture takes its settings when it is made.
 */
#include <cstdlib>

#include "render/image/png_decode.h"
#include "render/gfx/recording_fixture.h"
#include "render/texture/texture_manager.h"
#include "render/texture/texture_pack.h"

namespace {

using Pixels = std::vector<uint8_t>;

// A source whose pixel (x, y) is (x, y, x + y, 255 - x): each texel shows
// where it was sampled from.
Pixels positionSource(int w, int h) {
  // Widened before multiplying, so the byte count is not computed in int. Four bytes per pixel,
  // rows packed without padding.
  Pixels p(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t *q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // The casts wrap at 256: column 300 is stored as 44. In sources wider than 256 two columns
      // can therefore share a red value.
      q[0] = uint8_t(x);
      q[1] = uint8_t(y);
      q[2] = uint8_t(x + y);
      q[3] = uint8_t(255 - x);
    }
  return p;
}

Pixels solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Pixels p;
  for (int i = 0; i < w * h; i++)
    p.insert(p.end(), {r, g, b, a});
  return p;
}

// The texels of one level as 32-bit values.
std::vector<uint32_t> texels(GfxTexture *t, int level) {
  // Reads through a lock, so it sees what was really uploaded. A 16-bit texel is widened to 32
  // bits with the upper half zero, which lets one vector type serve both kinds of format.
  GfxLockedRect rect;
  EXPECT_EQ(t->lockRect(level, &rect), GFX_OK);
  // A side shifted down to 0 is held at 1, so a small level still gives at least one texel.
  int w = std::max(1, t->width() >> level), h = std::max(1, t->height() >> level);
  std::vector<uint32_t> out;
  bool wide = gfxFormatBytes(t->format()) == 4;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The pitch is in bytes and may exceed the width times the texel size, so the row address is
      // found in bytes first and only then cast to the texel type and indexed by x.
      const uint8_t *row = static_cast<const uint8_t *>(rect.bits) + y * rect.pitch;
      out.push_back(wide ? reinterpret_cast<const uint32_t *>(row)[x]
                         : reinterpret_cast<const uint16_t *>(row)[x]);
    }
  t->unlockRect(level);
  return out;
}

class TextureTest : public RecordingFixture {
protected:
  // Each fixture test starts with a device already open, so makeTexture can create device textures
  // straight away.
  void SetUp() override { open(); }
  TextureRecord *record(int id) { return renderer->textureManager->get(id); }
};

// Each case makes the backend refuse some formats and checks which one is chosen next. The order
// depends on the pair (32 bits, alpha): opaque textures may fall back to a format with alpha, but
// a texture that needs alpha does not fall back to one without it.
TEST_F(TextureTest, FormatFallBackOrders) {
  struct Case {
    bool wide, alpha;
    std::set<GfxFormat> refused;
    int result;
    GfxFormat format;
  };
  const Case cases[] = {
      {false, false, {}, TEXTURE_FORMAT_R5G6B5, GFX_FMT_R5G6B5},
      {false, false, {GFX_FMT_R5G6B5}, TEXTURE_FORMAT_X1R5G5B5, GFX_FMT_X1R5G5B5},
      {false, false, {GFX_FMT_R5G6B5, GFX_FMT_X1R5G5B5}, TEXTURE_FORMAT_A4R4G4B4, GFX_FMT_A4R4G4B4},
      {false, true, {}, TEXTURE_FORMAT_A4R4G4B4, GFX_FMT_A4R4G4B4},
      // With alpha and no A4R4G4B4 nothing is made, though R5G6B5 would work.
      {false, true, {GFX_FMT_A4R4G4B4}, TEXTURE_FORMAT_NONE16, GFX_FMT_UNKNOWN},
      {true, false, {}, TEXTURE_FORMAT_X8R8G8B8, GFX_FMT_X8R8G8B8},
      {true, false, {GFX_FMT_X8R8G8B8}, TEXTURE_FORMAT_A8R8G8B8, GFX_FMT_A8R8G8B8},
      {true, true, {}, TEXTURE_FORMAT_A8R8G8B8, GFX_FMT_A8R8G8B8},
      {true, true, {GFX_FMT_A8R8G8B8}, TEXTURE_FORMAT_NONE32, GFX_FMT_UNKNOWN},
  };
  Pixels src = solid(4, 4, 200, 100, 50, 128);
  for (const Case &c : cases) {
    // Must be set before makeTexture, since the formats are tried while the texture is being made.
    // Assigning the whole set also drops the refusals of the previous case.
    rec.config.refusedFormats = c.refused;
    renderer->setOption("Texture : 32bits", c.wide ? 1 : 0);
    int id = renderer->makeTexture(4, src.data(), 4, c.alpha ? TEXTURE_ALPHA : 0);
    // The id is valid even when every format is refused: the slot then holds a record that has a
    // format result but a null texture.
    ASSERT_GE(id, 0);
    TextureRecord *r = record(id);
    EXPECT_EQ(r->formatResult, c.result);
    if (c.format == GFX_FMT_UNKNOWN) {
      EXPECT_EQ(r->texture, nullptr);
      // Binding the texture that could not be made binds nothing.
      rec.clearCalls();
      renderer->bindTexture(id);
      EXPECT_TRUE(rec.hasCall("SetTexture(0, null)"));
    } else {
      ASSERT_NE(r->texture, nullptr);
      EXPECT_EQ(r->texture->format(), c.format);
    }
    renderer->freeTexture(id);
  }
}

TEST_F(TextureTest, Packing) {
  const uint8_t p[4] = {0xCD, 0x6A, 0x3F, 0x9B};
  // Channels are truncated, not rounded: 0xCD >> 3 is 25, 0x6A >> 2 is 26 and 0x3F >> 3 is 7. Red
  // lands in the top bits although it is the first byte in memory.
  EXPECT_EQ(packTexel(GFX_FMT_R5G6B5, p), (0xCDu >> 3) << 11 | (0x6Au >> 2) << 5 | 0x3Fu >> 3);
  EXPECT_EQ(packTexel(GFX_FMT_X1R5G5B5, p), (0xCDu >> 3) << 10 | (0x6Au >> 3) << 5 | 0x3Fu >> 3);
  // The high nibble of each byte, alpha first: 0x9B gives 9, 0xCD gives C, 0x6A gives 6 and 0x3F
  // gives 3.
  EXPECT_EQ(packTexel(GFX_FMT_A4R4G4B4, p), 0x9C63u);
  EXPECT_EQ(packTexel(GFX_FMT_A8R8G8B8, p), 0x9BCD6A3Fu);
  // Through an upload: every texel of a solid source.
  Pixels src = solid(2, 2, 0xCD, 0x6A, 0x3F, 0x9B);
  int id = renderer->makeTexture(2, src.data(), 2, 0);
  for (uint32_t t : texels(record(id)->texture, 0))
    EXPECT_EQ(t, packTexel(GFX_FMT_R5G6B5, p));
}

TEST_F(TextureTest, MaxWidthLimitsTheSideAndSamplesTheWholeSource) {
  renderer->setOption("Texture : max width", 256);
  renderer->setOption("Texture : 32bits", 1);
  Pixels src = positionSource(512, 512);
  int id = renderer->makeTexture(512, src.data(), 512, 0);
  TextureRecord *r = record(id);
  EXPECT_EQ(r->width, 256);
  EXPECT_EQ(r->height, 256);
  std::vector<uint32_t> t = texels(r->texture, 0);
  // Texel (x, y) comes from source (2x, 2y); bytes wrap at 256.
  for (int y : {0, 1, 100, 255})
    for (int x : {0, 3, 128, 255}) {
      // For texel (128, 100) this is source pixel (256, 200), whose red byte has wrapped to 0.
      // Sampling only the top left quarter would give 128 there instead.
      const uint8_t *s = &src[(size_t(2 * y) * 512 + size_t(2 * x)) * 4];
      EXPECT_EQ(t[size_t(y) * 256 + size_t(x)], packTexel(GFX_FMT_X8R8G8B8, s)) << x << "," << y;
    }
}

TEST_F(TextureTest, NonSquareSourceIsSampledFromItsRealSize) {
  renderer->setOption("Texture : 32bits", 1);
  // A 6 x 3 picture as the image callers pass it: side = width.
  Pixels src = positionSource(6, 3);
  PngImage image;
  image.pixels = src.data();
  image.width = 6;
  image.height = 3;
  // The texture becomes 6 x 6 while the source has only 3 rows. Taking the source for a square
  // would read past its 72 bytes.
  int id = makePngTexture(renderer, image);
  TextureRecord *r = record(id);
  ASSERT_EQ(r->width, 6);
  std::vector<uint32_t> t = texels(r->texture, 0);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) {
      // Rows are stretched by y * 3 / 6, so source rows 0 0 1 1 2 2 fill the six texture rows;
      // columns map one to one.
      const uint8_t *s = &src[(size_t(y * 3 / 6) * 6 + size_t(x)) * 4];
      EXPECT_EQ(t[size_t(y) * 6 + size_t(x)], packTexel(GFX_FMT_X8R8G8B8, s));
    }
}

TEST_F(TextureTest, GreyImageIsExpandedToRgba) {
  renderer->setOption("Texture : 32bits", 1);
  // One byte per pixel, so the four bytes cover the 2 x 2 image. Each value is repeated in red,
  // green and blue with full alpha: 80 is 0x50 and becomes 0xff505050.
  uint8_t grey[4] = {0, 80, 160, 255};
  PngImage image;
  image.pixels = grey;
  image.width = 2;
  image.height = 2;
  image.grey = 1;
  int id = makePngTexture(renderer, image);
  std::vector<uint32_t> t = texels(record(id)->texture, 0);
  EXPECT_EQ(t, std::vector<uint32_t>({0xff000000u, 0xff505050u, 0xffa0a0a0u, 0xffffffffu}));
  image.pixels = nullptr;
  EXPECT_EQ(makePngTexture(renderer, image), -1);
}

// A further level is counted only while both sides are even. 12 x 12 gives 12, 6, 3 and stops at
// three levels; 64 x 32 runs down to 2 x 1, six levels, and stops because 1 is odd.
TEST(TextureLevels, LevelCounts) {
  struct Case {
    int w, h, levels;
  };
  const Case cases[] = {{64, 64, 7}, {256, 256, 9}, {1, 1, 1},   {2, 2, 2},
                        {64, 32, 6}, {6, 6, 2},     {12, 12, 3}, {5, 5, 1}};
  for (const Case &c : cases)
    EXPECT_EQ(textureLevelCount(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

TEST_F(TextureTest, MipChainLevelsAreHalvedImages) {
  renderer->setOption("Texture : mipmap", 1);
  renderer->setOption("Texture : 32bits", 1);
  Pixels src = positionSource(64, 64);
  int id = renderer->makeTexture(64, src.data(), 64, 0);
  TextureRecord *r = record(id);
  EXPECT_EQ(r->mipChain, 1);
  ASSERT_EQ(r->texture->levelCount(), 7);
  Pixels level = src;
  int side = 64;
  for (int k = 1; k < 7; k++) {
    // Each level is halved from the one before, not resampled from the full image, so rounding
    // losses build up. The expected chain has to be built in the same way to match exactly.
    level = halveImage(level.data(), side, side);
    side /= 2;
    std::vector<uint32_t> t = texels(r->texture, k);
    for (int i = 0; i < side * side; i++)
      ASSERT_EQ(t[size_t(i)], packTexel(GFX_FMT_X8R8G8B8, &level[size_t(i) * 4])) << "level " << k;
  }
  // A side of 1 with a mip chain has one level; a side of 0 is refused.
  uint8_t one[4] = {1, 2, 3, 4};
  EXPECT_EQ(record(renderer->makeTexture(1, one, 1, 0))->texture->levelCount(), 1);
  EXPECT_EQ(renderer->makeTexture(0, one, 1, 0), -1);
  EXPECT_EQ(renderer->makeTexture(4, one, 0, 0), -1);
  EXPECT_EQ(renderer->makeTexture(4, nullptr, 4, 0), -1);
}

TEST(TextureHalve, EdgePixelUsesCentreForMissingNeighbours) {
  Pixels src = positionSource(4, 4);
  for (size_t i = 0; i < src.size(); i++)
    src[i] = uint8_t(i * 37 % 251);
  // 251 is prime, so i * 37 % 251 gives 64 different bytes. A wrong neighbour or channel then
  // changes the sum instead of passing by chance.
  Pixels out = halveImage(src.data(), 4, 4);
  auto at = [&](int x, int y, int ch) { return int(src[(size_t(y) * 4 + size_t(x)) * 4 + size_t(ch)]); };
  for (int ch = 0; ch < 4; ch++) {
    int c = at(0, 0, ch), r = at(1, 0, ch), d = at(0, 1, ch);
    // The weights add up to 8 (centre 4, neighbours 1 each), so the shift by 3 keeps the range.
    // The missing upper and left neighbours count as the centre: in channel 0, c = 0, d = 90 and r
    // = 148 give 238 >> 3 = 29.
    EXPECT_EQ(out[size_t(ch)], (c + d + 4 * c + c + r) >> 3);
    // Pixel (1, 1) of the output: all four neighbours exist.
    int c2 = at(2, 2, ch);
    EXPECT_EQ(out[(1 * 2 + 1) * 4 + size_t(ch)],
              (at(2, 1, ch) + at(2, 3, ch) + 4 * c2 + at(1, 2, ch) + at(3, 2, ch)) >> 3);
  }
}

TEST(TextureDither, OrderedDither) {
  // Pixels in order (0,0) (1,0) (0,1) (1,1): thresholds 0, 3, 2, 1.
  // Red 0x2D rounds up everywhere; red 0x29 only at (even, even). Blue 0xFF
  // and green 0xFF, where they round up, stay 0xFF instead of wrapping.
  Pixels src = solid(2, 2, 0x2D, 0xFF, 0xFF, 7);
  Pixels out = resampleTexture(src.data(), 2, 2, 2, 2, true);
  // Green keeps six bits, so its low part is two bits, here 3. It rounds up only where it exceeds
  // the threshold, which fails at pixel (1, 0) with threshold 3 and leaves 0xFC.
  const uint8_t fullGreen[4] = {0xFF, 0xFC, 0xFF, 0xFF};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(out[size_t(i) * 4], 0x30);
    EXPECT_EQ(out[size_t(i) * 4 + 1], fullGreen[i]);
    EXPECT_EQ(out[size_t(i) * 4 + 2], 0xFF);
    EXPECT_EQ(out[size_t(i) * 4 + 3], 7);
  }
  src = solid(2, 2, 0x29, 0x41, 0x0A, 0);
  out = resampleTexture(src.data(), 2, 2, 2, 2, true);
  // Low bits 1 exceed only threshold 0, so just the first pixel goes from 0x28 up to 0x30. Blue
  // 0x0A has low bits 2, which exceed thresholds 0 and 1, hence the first and last pixels.
  const uint8_t red[4] = {0x30, 0x28, 0x28, 0x28};
  const uint8_t green[4] = {0x44, 0x40, 0x40, 0x40};  // low bits 1
  const uint8_t blue[4] = {0x10, 0x08, 0x08, 0x10};   // low bits 2
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(out[size_t(i) * 4], red[i]) << i;
    EXPECT_EQ(out[size_t(i) * 4 + 1], green[i]) << i;
    EXPECT_EQ(out[size_t(i) * 4 + 2], blue[i]) << i;
  }
}

// The threshold follows the parity of the source pixel sampled, not of the
// texel: a 4 x 4 source halved samples only even columns and rows.
TEST(TextureDither, ThresholdFollowsTheSourcePixel) {
  Pixels src = solid(4, 4, 0x29, 0, 0, 0);
  // Source columns and rows 0 and 2 are sampled, all with threshold 0, so every texel rounds up.
  // With the texel's own parity three of the four would be 0x28.
  Pixels out = resampleTexture(src.data(), 4, 4, 2, 2, true);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(out[size_t(i) * 4], 0x30) << i;
}

// Columns advance by a step of sourceWidth * 256 / width, truncated, so they
// can lag behind the exact ratio; rows are the exact ratio, truncated. From
// 2 to 6 pixels the columns are 0 0 0 0 1 1 and the rows 0 0 0 1 1 1.
TEST(TextureResample, ColumnsStepInFixedPointRowsDivideExactly) {
  Pixels src = positionSource(2, 2);
  Pixels out = resampleTexture(src.data(), 2, 2, 6, 6, false);
  // The step is 2 * 256 / 6 = 85. Column 3 is at 255, still below 256 and so source column 0;
  // column 4 is at 340, source column 1. Row 3 is 3 * 2 / 6 = 1 exactly.
  const int column[6] = {0, 0, 0, 0, 1, 1}, row[6] = {0, 0, 0, 1, 1, 1};
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) {
      const uint8_t *t = &out[(size_t(y) * 6 + size_t(x)) * 4];
      EXPECT_EQ(t[0], column[x]) << x << "," << y;
      EXPECT_EQ(t[1], row[y]) << x << "," << y;
    }
}

TEST_F(TextureTest, SlotsAreReusedLowestFirstAndTheTableCanFill) {
  uint8_t px[4] = {1, 2, 3, 4};
  for (int i = 0; i < TEXTURE_SLOT_COUNT; i++)
    ASSERT_EQ(renderer->makeTexture(1, px, 1, 0), i);
  EXPECT_EQ(renderer->makeTexture(1, px, 1, 0), -1);
  // Freed in descending order, so handing out 5 before 700 shows that the lowest free slot is
  // chosen, whatever was freed first or last.
  renderer->freeTexture(700);
  renderer->freeTexture(5);
  EXPECT_EQ(renderer->makeTexture(1, px, 1, 0), 5);
  EXPECT_EQ(renderer->makeTexture(1, px, 1, 0), 700);
  EXPECT_EQ(renderer->textureManager->records.count, TEXTURE_SLOT_COUNT);
}

TEST_F(TextureTest, ReplaceReleasesTheOldTextureOnce) {
  Pixels a = solid(4, 4, 10, 20, 30, 40), b = solid(8, 8, 50, 60, 70, 80);
  // The baseline counts objects that already exist, so the checks below see only what this test
  // adds.
  int live = rec.liveObjects;
  int id = renderer->makeTexture(4, a.data(), 4, 0);
  renderer->textureMaterial(id);
  EXPECT_EQ(renderer->replaceTexture(id, 8, b.data(), 8, 0), id);
  // One more than the baseline: the new texture is alive and the old one is gone. A leaked old
  // texture would make it two more.
  EXPECT_EQ(rec.liveObjects, live + 1);
  EXPECT_EQ(record(id)->width, 8);
  // The material made for the old texture does not carry over, so a material pointer must be
  // fetched again after a replace.
  EXPECT_EQ(record(id)->material, nullptr);
  EXPECT_EQ(renderer->textureManager->records.count, 1);
  // Replacing an empty slot fills it; slots outside the table are refused.
  EXPECT_EQ(renderer->replaceTexture(9, 4, a.data(), 4, 0), 9);
  EXPECT_EQ(renderer->replaceTexture(TEXTURE_SLOT_COUNT, 4, a.data(), 4, 0), -1);
  EXPECT_EQ(renderer->replaceTexture(-1, 4, a.data(), 4, 0), -1);
  renderer->clearTextures();
  EXPECT_EQ(rec.liveObjects, live);
}

TEST_F(TextureTest, IdsOutsideTheTableAreRefused) {
  uint8_t px[4] = {1, 2, 3, 4};
  renderer->freeTexture(3);  // before any table
  EXPECT_EQ(renderer->textureMaterial(0), nullptr);
  renderer->makeTexture(1, px, 1, 0);
  // Freeing or looking up these ids must leave the table alone, which the last check confirms for
  // slot 0. Negative ids have a meaning only when binding, where they select render targets.
  for (int id : {-1, -8, TEXTURE_SLOT_COUNT, 5000, -555}) {
    renderer->freeTexture(id);
    EXPECT_EQ(renderer->textureMaterial(id), nullptr);
    EXPECT_EQ(renderer->textureManager->get(id), nullptr);
  }
  EXPECT_NE(renderer->textureManager->get(0), nullptr);
}

TEST_F(TextureTest, MaterialIsMadeOnceWithDefaults) {
  uint8_t px[4] = {1, 2, 3, 4};
  int id = renderer->makeTexture(1, px, 1, 0);
  // The neighbouring slot is empty: asking for a material does not create a record.
  EXPECT_EQ(renderer->textureMaterial(id + 1), nullptr);
  TextureMaterial *m = renderer->textureMaterial(id);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(renderer->textureMaterial(id), m);
  EXPECT_EQ(m->power, 20);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(m->ambient[i], 1.0f);
    EXPECT_EQ(m->diffuse[i], 1.0f);
    EXPECT_EQ(m->specular[i], 1.0f);
  }
}

TEST_F(TextureTest, BindingRecordsRenderTargetsAndEmptySlots) {
  uint8_t px[4] = {1, 2, 3, 4};
  renderer->setOption("Texture : clamp", 1);
  renderer->setOption("Texture : mipmap", 1);
  int clamped = renderer->makeTexture(1, px, 1, 0);
  // Switched off before either texture is bound. The first must still bind with CLAMP and LINEAR,
  // which shows that both settings are kept per texture from its creation.
  renderer->setOption("Texture : clamp", 0);
  renderer->setOption("Texture : mipmap", 0);
  int wrapped = renderer->makeTexture(1, px, 1, 0);

  rec.clearCalls();
  renderer->bindTexture(clamped);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, ADDRESSU, CLAMP)")) << joinCalls(rec.calls);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, MIPFILTER, LINEAR)")) << joinCalls(rec.calls);
  rec.clearCalls();
  renderer->bindTextureStage1(wrapped);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(1, ADDRESSV, WRAP)")) << joinCalls(rec.calls);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(1, MIPFILTER, NONE)")) << joinCalls(rec.calls);
  EXPECT_EQ(renderer->boundTexture[1], wrapped);

  // -3 is render-target texture 2: none while render targets are off.
  rec.clearCalls();
  renderer->bindTexture(-3);
  EXPECT_EQ(renderer->boundRenderTarget[0], 2);
  EXPECT_TRUE(rec.hasCall("SetTexture(0, null)")) << joinCalls(rec.calls);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, ADDRESSU, CLAMP)"));
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, MIPFILTER, NONE)"));
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, MINFILTER, LINEAR)"));

  rec.clearCalls();
  renderer->bindTexture(77);
  EXPECT_TRUE(rec.hasCall("SetTexture(0, null)"));
  // The requested id is remembered even though the slot is empty and the device was given null.
  EXPECT_EQ(renderer->boundTexture[0], 77);
}

TEST_F(TextureTest, OnlyADifferentTextureFlushesThe2DBatch) {
  uint8_t px[4] = {1, 2, 3, 4};
  int a = renderer->makeTexture(1, px, 1, 0), b = renderer->makeTexture(1, px, 1, 0);
  renderer->setState(STATE_BATCH_2D, 1);
  // Bound before the quad is queued, so the batch belongs to texture a. Binding it again changes
  // nothing and may leave the quad waiting.
  renderer->bindTexture(a);
  renderer->drawQuad2D(ScreenRect(0, 0, 10, 10), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  rec.clearCalls();
  renderer->bindTexture(a);
  EXPECT_EQ(rec.countCalls("DrawPrimitiveUP"), 0);
  // Stage 1 has its own cache and never draws the batch.
  renderer->bindTextureStage1(b);
  EXPECT_EQ(rec.countCalls("DrawPrimitiveUP"), 0);
  EXPECT_EQ(renderer->boundTexture[0], a);
  // The waiting quad must be drawn before stage 0 changes, or it would appear with texture b.
  renderer->bindTexture(b);
  EXPECT_EQ(rec.countCalls("DrawPrimitiveUP"), 1) << joinCalls(rec.calls);
}

TEST_F(TextureTest, ClearWithANameFilterFreesOnlyThatName) {
  uint8_t px[4] = {1, 2, 3, 4};
  // A separate manager, not one of the renderer's two, so the test deletes it itself.
  TextureManager *m = new TextureManager(renderer);
  int plain = m->create(1, 1, px, 1, 1, 0);
  // A texture takes the filter in force when it is created, so plain stays unnamed while the next
  // two belong to "menu".
  m->setNameFilter("menu");
  int menu1 = m->create(1, 1, px, 1, 1, 0), menu2 = m->create(1, 1, px, 1, 1, 0);
  m->clear();
  EXPECT_NE(m->get(plain), nullptr);
  EXPECT_EQ(m->get(menu1), nullptr);
  EXPECT_EQ(m->get(menu2), nullptr);
  EXPECT_EQ(m->records.count, 1);
  // With the filter removed, clear frees every record, including one made without a name.
  m->setNameFilter(nullptr);
  m->clear();
  EXPECT_EQ(m->get(plain), nullptr);
  EXPECT_EQ(m->records.count, 0);
  delete m;
}

}  // namespace
