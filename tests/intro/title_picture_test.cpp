// The title picture: its resampling, its tiles, its frame counts per mode
// on a display of 60 frames a second, its times at other rates, and that
// it gives back every tile texture it made.
#include "intro/title_picture.h"

#include "render/gfx/recording_fixture.h"
#include "render/image/png_libpng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::vector<uint8_t> randomRgba(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> p(TITLE_SOURCE_WIDTH * TITLE_SOURCE_HEIGHT * 4);
  for (uint8_t &b : p)
    b = static_cast<uint8_t>(rng());
  return p;
}

TEST(TitleResample, AtTheSourceSizeItIsTheIdentity) {
  std::vector<uint8_t> src = randomRgba(1);
  std::vector<uint8_t> out(800 * 600 * 3);
  resampleTitlePicture(src.data(), 800, 600, out.data());
  for (int i = 0; i < 800 * 600; i++)
    for (int c = 0; c < 3; c++)
      ASSERT_EQ(out[i * 3 + c], src[i * 4 + c]) << "pixel " << i;
}

// Every resampled value lies between the source values it was made from,
// whatever the screen: no overshoot and no read outside the picture.
TEST(TitleResample, ValuesStayWithinTheirNeighbours) {
  std::vector<uint8_t> src = randomRgba(2);
  for (auto size : {std::pair<int, int>{640, 480}, {1024, 768}, {1280, 1024}, {333, 77}}) {
    int w = size.first, h = size.second;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    resampleTitlePicture(src.data(), w, h, out.data());
    for (int i = 0; i < h; i += 7) {
      int a = static_cast<int>(static_cast<float>(i) * 600.0f / static_cast<float>(h));
      for (int j = 0; j < w; j += 5) {
        int f = static_cast<int>(static_cast<float>(j) * (800.0f / static_cast<float>(w)) + 0.001f);
        for (int c = 0; c < 3; c++) {
          int lo = 255, hi = 0;
          for (int dy = 0; dy <= 1; dy++)
            for (int dx = -1; dx <= 2; dx++) {
              int y = std::min(599, a + dy), x = std::max(0, std::min(799, f + dx));
              lo = std::min(lo, int(src[(y * 800 + x) * 4 + c]));
              hi = std::max(hi, int(src[(y * 800 + x) * 4 + c]));
            }
          int v = out[(static_cast<size_t>(i) * w + j) * 3 + c];
          ASSERT_TRUE(v >= lo && v <= hi) << w << "x" << h << " at " << j << "," << i;
        }
      }
    }
  }
}

// The tiles of a grid put back together give the screen picture, and what
// lies past the screen's edge is black.
TEST(TitleTiles, CoverTheScreenExactly) {
  for (auto size : {std::pair<int, int>{800, 600}, {1024, 768}, {1280, 1024}, {640, 480}}) {
    int w = size.first, h = size.second, columns, rows;
    ASSERT_TRUE(titleTileGrid(w, &columns, &rows));
    EXPECT_GE(columns * TITLE_TILE_SIZE, w);
    EXPECT_GE(rows * TITLE_TILE_SIZE, h);
    EXPECT_LT(900 + (rows - 1) * TITLE_TILE_ROW_STRIDE + columns - 1, 1024);
    std::vector<uint8_t> screen(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < screen.size(); i++)
      screen[i] = static_cast<uint8_t>(i * 31 + 7);
    for (int c = 0; c < columns; c++) {
      for (int r = 0; r < rows; r++) {
        std::vector<uint8_t> tile = cutTitleTile(c, r, screen.data(), w, h);
        for (int y = 0; y < TITLE_TILE_SIZE; y++) {
          for (int x = 0; x < TITLE_TILE_SIZE; x++) {
            int sx = c * TITLE_TILE_SIZE + x, sy = r * TITLE_TILE_SIZE + y;
            const uint8_t *t = &tile[(y * TITLE_TILE_SIZE + x) * 4];
            bool inside = sx < w && sy < h;
            for (int k = 0; k < 3; k++)
              ASSERT_EQ(t[k], inside ? screen[(static_cast<size_t>(sy) * w + sx) * 3 + k] : 0)
                  << w << "x" << h << " tile " << c << "," << r << " at " << x << "," << y;
            ASSERT_EQ(t[3], 0);
          }
        }
      }
    }
  }
}

// The picture's clock in the tests: ticks of 1/6000 s, moved by hand.
const int64_t TICKS_PER_SECOND = 6000;
int64_t clockTicks = 0;
int64_t testClock() { return clockTicks; }

class TitleSequence : public RecordingFixture {
protected:
  TitlePicture picture;
  TitlePictureState state;
  int64_t ticksPerFrame = TICKS_PER_SECOND / 60;

  void SetUp() override {
    RecordingFixture::SetUp();
    picture.timer.counter = testClock;
    picture.timer.frequency = TICKS_PER_SECOND;
  }

  // Writes an 800 x 600 RGB file and returns its path.
  std::string writePicture() {
    PngLayout layout;
    layout.width = 800;
    layout.height = 600;
    layout.colourType = 2;
    layout.samples = pngTestSamples(layout, 9);
    Bytes file = writePngWithLibpng(layout);
    std::string path = ::testing::TempDir() + "title_test.png";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return path;
  }

  // Frames until the picture says it is done; the device's binding of the
  // last tile is then let go, as the next frame's first bind would.
  int framesUntilDone(int limit = 1000) {
    for (int n = 1; n <= limit; n++) {
      clockTicks += ticksPerFrame;
      if (picture.frame(&state)) {
        renderer->bindTexture(1023);
        return n;
      }
    }
    return -1;
  }

  // Opens the device and lets the renderer make what it makes on its first
  // blended frame, so that live-object counts show only the tiles.
  void openWarm(int width, int height) {
    open(width, height);
    renderer->setState(STATE_BLEND, 1);
    renderer->setState(STATE_BLEND, 0);
  }

  void begin(int width, int height, int mode) {
    openWarm(width, height);
    picture.setRenderer(renderer);
    picture.setTextureBase(900);
    picture.start(&state, mode, 0.01f, writePicture().c_str(), 0);
  }
};

TEST_F(TitleSequence, FrameCountsOfEachMode) {
  begin(800, 600, 0);
  int live = rec.liveObjects;
  EXPECT_EQ(framesUntilDone(), 301);
  EXPECT_EQ(rec.liveObjects, live) << "tile textures left alive";
  EXPECT_EQ(state.t, 3.0f);

  picture.start(&state, 2, 0.01f, writePicture().c_str(), 0);
  EXPECT_EQ(framesUntilDone(), 111);

  picture.start(&state, 1, 0.01f, writePicture().c_str(), 0);
  int n = framesUntilDone();
  EXPECT_GE(n, 110);
  EXPECT_LE(n, 112);
  EXPECT_LE(state.t, 1.2f);
  picture.freePixels(&state);
  EXPECT_TRUE(state.pixels.empty());
}

TEST_F(TitleSequence, HoldsInModeFourUntilReleased) {
  begin(1024, 768, 4);
  for (int i = 0; i < 400; i++) {
    clockTicks += ticksPerFrame;
    ASSERT_EQ(picture.frame(&state), 0);
  }
  EXPECT_GT(state.t, 1.5f);
  EXPECT_LT(state.t, 1.52f);
  state.hold = 1;
  EXPECT_GT(framesUntilDone(), 100);
}

// At 30 and at 200 frames a second the picture fades in, stays and fades
// out over the times it takes at 60 frames a second (1 2/3 s each, 5 s in
// all), within a frame of the slower rate.
TEST_F(TitleSequence, LastsAsLongAtEveryFrameRate) {
  begin(800, 600, 0);
  struct Times {
    double fadedIn = 0, fadingOut = 0, done = 0;
  };
  auto timesAt = [&](int rate) {
    picture.start(&state, 0, 0.01f, writePicture().c_str(), 0);
    ticksPerFrame = TICKS_PER_SECOND / rate;
    Times times;
    const int64_t begun = clockTicks;
    for (int n = 0; n < 10 * rate && times.done == 0; n++) {
      clockTicks += ticksPerFrame;
      const int finished = picture.frame(&state);
      const double seconds = double(clockTicks - begun) / TICKS_PER_SECOND;
      if (times.fadedIn == 0 && state.t >= 0.999f)
        times.fadedIn = seconds;
      if (times.fadingOut == 0 && state.t > 2.0f)
        times.fadingOut = seconds;
      if (finished)
        times.done = seconds;
    }
    std::printf("at %d frames a second: full after %.3f s, fading out after %.3f s, gone after %.3f s\n",
                rate, times.fadedIn, times.fadingOut, times.done);
    return times;
  };
  const Times reference = timesAt(60);
  EXPECT_NEAR(reference.done, 5.0, 1.0 / 60);
  for (int rate : {30, 200}) {
    const Times at = timesAt(rate);
    const double frame = 1.0 / 30;
    EXPECT_NEAR(at.fadedIn, reference.fadedIn, frame) << rate << " frames a second";
    EXPECT_NEAR(at.fadingOut, reference.fadingOut, frame) << rate << " frames a second";
    EXPECT_NEAR(at.done, reference.done, frame) << rate << " frames a second";
  }
  picture.freePixels(&state);
}

// Tiles are made once, in the slots of the grid, and drawn once each frame.
TEST_F(TitleSequence, TilesAreMadeOnceAndDrawnEachFrame) {
  begin(1280, 1024, 0);
  int live = rec.liveObjects;
  picture.frame(&state);
  EXPECT_EQ(rec.liveObjects - live, 20) << "5 x 4 tiles";
  for (int c = 0; c < 5; c++)
    for (int r = 0; r < 4; r++)
      EXPECT_NE(renderer->textureMaterial(900 + r * 5 + c), nullptr) << c << "," << r;
  picture.frame(&state);
  EXPECT_EQ(rec.liveObjects - live, 20);
  picture.freeTiles();
  renderer->bindTexture(1023);
  EXPECT_EQ(rec.liveObjects, live);
}

// A missing file and a width without a grid still time out as usual and
// leave nothing behind.
TEST_F(TitleSequence, MissingFileAndOddWidthsTimeOut) {
  openWarm(800, 600);
  picture.setRenderer(renderer);
  int live = rec.liveObjects;
  picture.start(&state, 0, 0.01f, "data/no_such_title.png", 0);
  EXPECT_EQ(state.pixels.size(), size_t(800 * 600 * 3));
  EXPECT_EQ(framesUntilDone(), 301);
  EXPECT_EQ(rec.liveObjects, live);

  renderer->screenWidth = 720;
  picture.start(&state, 0, 0.01f, "data/no_such_title.png", 0);
  EXPECT_EQ(framesUntilDone(), 301);
  EXPECT_EQ(rec.liveObjects, live);
}

}  // namespace
