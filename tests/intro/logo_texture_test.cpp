// The logo's pictures: PNG files only, held to a picture's pixel budget
// (as the square of their width they are taken as) from their header,
// before SDL_image takes memory for their pixels; a valid one becomes a
// texture with alpha exactly when it has four bytes a pixel.
#include "intro/logo_intro.h"

#include "heap_peak.h"
#include "render/gfx/recording_fixture.h"
#include "render/image/hostile_pictures.h"
#include "render/image/png_libpng.h"
#include "render/texture/texture_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

class LogoTexture : public RecordingFixture {
protected:
  void SetUp() override {
    open();
    renderer->setOption("Texture : 32bits", 1);
  }
  std::string write(const std::string &name, const std::string &bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // What loading it says on stderr; its texture in *id.
  std::string load(const std::string &path, TextureId *id) {
    ::testing::internal::CaptureStderr();
    *id = loadLogoTexture(renderer, path.c_str());
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(LogoTexture, APictureOfAnotherKindIsRefusedByItsSignature) {
  for (const HostilePicture &k : HOSTILE_PICTURES) {
    SCOPED_TRACE(std::string(k.kind) + " of " + std::to_string(k.side));
    const std::string bytes = k.write(k.side, k.side);
    const std::string path = write("env.png", bytes);
    HeapPeak peak;
    TextureId id = 0;
    EXPECT_EQ(load(path, &id), "Texture " + path + " is " + k.kind + ": only PNG pictures are read\n");
    EXPECT_EQ(id, -1);
    EXPECT_LT(peak.bytes(), bytes.size() + (size_t(4) << 20));
  }
}

TEST_F(LogoTexture, APngPastTheBudgetIsRefusedFromItsHeader) {
  struct Case {
    const char *what;
    uint32_t width, height;
    int colourType, bitDepth;
    bool interlaced;
    const char *said;  // after the file's name
  } cases[] = {
      {"8-bit RGBA", 2049, 2048, 6, 8, false,
       ": image size 2049x2048 has more than the 4194304 pixels (2048 x 2048) a picture may have"},
      {"16-bit interlaced RGB", 2048, 2049, 2, 16, true,
       ": image size 2048x2049 has more than the 4194304 pixels (2048 x 2048) a picture may have"},
      {"a strip wider than the square the budget holds", 4096, 16, 2, 8, false,
       " is 4096 x 16 pixels, taken as a square of its width: more than the 4194304 pixels (2048 x 2048) a "
       "picture may have"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = pngPicture(c.width, c.height, c.colourType, c.bitDepth, c.interlaced);
    const std::string path = write("env.png", bytes);
    HeapPeak peak;
    TextureId id = 0;
    const std::string said = load(path, &id);
    EXPECT_EQ(said, (c.said[0] == ':' ? "PNG file " : "Texture ") + path + c.said + "\n");
    EXPECT_EQ(id, -1);
    EXPECT_LT(peak.bytes(), bytes.size() + (size_t(4) << 20));
  }
  // The widest strip the budget holds as a square is read.
  TextureId id = -1;
  EXPECT_EQ(load(write("strip.png", pngPicture(2048, 16, 2, 8, false)), &id), "");
  EXPECT_NE(id, -1);
}

// Three bytes a pixel give a texture without alpha, four one with it,
// whichever decoder's kind of PNG it is; the square's rows the picture
// lacks are black.
TEST_F(LogoTexture, AValidPngIsTheSquareOfItsWidth) {
  struct Case {
    int colourType, bitDepth, interlace;
  } cases[] = {{2, 8, 0}, {6, 8, 0}, {2, 16, 0}, {6, 8, 1}};
  const int w = 4, h = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE("colour type " + std::to_string(c.colourType) + ", depth " + std::to_string(c.bitDepth) +
                 (c.interlace ? ", interlaced" : ""));
    const bool alpha = c.colourType == 6;
    PngLayout layout;
    layout.width = w, layout.height = h;
    layout.colourType = c.colourType, layout.bitDepth = c.bitDepth, layout.interlace = c.interlace;
    std::vector<uint8_t> square(size_t(w) * w * 4, 0);
    for (int i = 0; i < w * h; i++) {
      const uint8_t rgba[4] = {uint8_t(50 * i), uint8_t(255 - 20 * i), uint8_t(7 * i), uint8_t(40 + 25 * i)};
      for (int k = 0; k < (alpha ? 4 : 3); k++)
        layout.samples.insert(layout.samples.end(), c.bitDepth == 16 ? 2 : 1, rgba[k]);
      for (int k = 0; k < 4; k++)
        square[size_t(i) * 4 + size_t(k)] = k < 3 || alpha ? rgba[k] : 255;
    }
    const Bytes png = writePngWithLibpng(layout);
    TextureId id = -1;
    EXPECT_EQ(load(write("valid.png", std::string(png.begin(), png.end())), &id), "");
    ASSERT_NE(id, -1);
    TextureId direct = renderer->makeTexture(w, square.data(), w, alpha ? 1 : 0);
    TextureRecord *loaded = renderer->textureManager->get(id);
    TextureRecord *reference = renderer->textureManager->get(direct);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, w);
    EXPECT_EQ(loaded->height, w);
    EXPECT_EQ(loaded->formatResult, reference->formatResult);
    GfxLockedRect a, b;
    ASSERT_EQ(loaded->texture->lockRect(0, &a), GFX_OK);
    ASSERT_EQ(reference->texture->lockRect(0, &b), GFX_OK);
    for (int y = 0; y < w; y++)
      EXPECT_EQ(std::memcmp(static_cast<const uint8_t *>(a.bits) + y * a.pitch,
                            static_cast<const uint8_t *>(b.bits) + y * b.pitch, size_t(w) * 4),
                0)
          << "row " << y;
    loaded->texture->unlockRect(0);
    reference->texture->unlockRect(0);
    renderer->freeTexture(id);
    renderer->freeTexture(direct);
  }
}

}  // namespace
