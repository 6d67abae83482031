/*
 * Shows a full-screen picture that fades in, stays and fades out. start resamples the file once
 * into a screen-size RGB buffer and starts the clock; the first frame call then cuts that buffer
 * into square tiles and uploads them. Each frame draws the tiles at a brightness taken from the
 * state's t, then advances t by elapsed time. When t reaches its end the tiles are freed, while
 * the pixel buffer stays until freePixels. The renderer must be set before frame is called.
 */
#include "intro/title_picture.h"

#include "render/image/png_decode.h"
#include "render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// The rows follow from the width alone. Each grid covers its usual screen, as 4 x 3 tiles span
// 1024 x 768, and none has more than five columns, which keeps slots apart at a row stride of 5.
bool titleTileGrid(int screenWidth, int *columns, int *rows) {
  switch (screenWidth) {
  case 640:
    *columns = 3;
    *rows = 2;
    return true;
  case 800:
    *columns = 4;
    *rows = 3;
    return true;
  case 1024:
    *columns = 4;
    *rows = 3;
    return true;
  case 1280:
    *columns = 5;
    *rows = 4;
    return true;
  default:
    *columns = 0;
    *rows = 0;
    return false;
  }
}

void TitlePicture::start(TitlePictureState *state, int mode, float speed, const char *path, int kind) {
  state->hold = 0;
  state->mode = static_cast<uint8_t>(mode);
  state->speed = speed;
  state->kind = static_cast<uint8_t>(kind);
  state->uploaded = 0;
  // Mode 2 skips the fade in and has 0.1 of t left at full brightness before the fade out begins
  // at 2.
  state->t = mode == 2 ? 1.9f : 0.0f;
  // The kind must be set by now, as loadPicture checks it. The timer starts afterwards, so reading
  // and resampling the file do not use up any of the fade.
  loadPicture(state, path);
  timer.start();
}

void resampleTitlePicture(const uint8_t *rgba, int width, int height, uint8_t *rgbOut) {
  const int W = TITLE_SOURCE_WIDTH, H = TITLE_SOURCE_HEIGHT;
  // Returns int so that the differences taken below can be negative.
  auto S = [&](int row, int column, int channel) -> int { return rgba[(row * W + column) * 4 + channel]; };
  // Source columns per screen column: a 640-wide screen gives 1.25, so column 3 reads at 3.75,
  // between source columns 3 and 4 with weight 0.75.
  const float step = static_cast<float>(W) / static_cast<float>(width);
  for (int i = 0; i < height; i++) {
    float y = static_cast<float>(i) * static_cast<float>(H) / static_cast<float>(height);
    int a = std::min(static_cast<int>(y), H - 1);
    float fy = y - static_cast<float>(a);
    float x = 0.0f;
    for (int j = 0; j < width; j++, x += step) {
      // x is a running sum and gathers rounding error, so the column is held inside the source.
      int f = std::min(static_cast<int>(x), W - 1);
      float fx = x - static_cast<float>(f);
      // The last screen column (and the last source column) has no
      // right-hand neighbour but itself.
      int right = (j == width - 1) ? f : std::min(f + 1, W - 1);
      uint8_t *out = rgbOut + (static_cast<size_t>(i) * width + j) * 3;
      for (int c = 0; c < 3; c++) {
        // The cast drops the fraction towards zero: from 100 to 50 at weight 0.75 the change of
        // -37.5 becomes -37, giving 63.
        int top = S(a, f, c) + static_cast<int>(fx * static_cast<float>(S(a, right, c) - S(a, f, c)));
        // The last source row has none below it to blend with, and reading one would leave the
        // picture.
        if (a > H - 2) {
          out[c] = static_cast<uint8_t>(top);
          continue;
        }
        int bottom =
            S(a + 1, f, c) + static_cast<int>(fx * static_cast<float>(S(a + 1, right, c) - S(a + 1, f, c)));
        out[c] = static_cast<uint8_t>(top + static_cast<int>(fy * static_cast<float>(bottom - top)));
      }
    }
  }
}

void TitlePicture::loadPicture(TitlePictureState *state, const char *path) {
  state->width = renderer ? renderer->screenWidth : 0;
  state->height = renderer ? renderer->screenHeight : 0;
  // Filled with black before anything can fail, so after an error the buffer still has the size
  // frame expects.
  state->pixels.assign(static_cast<size_t>(state->width) * state->height * 3, 0);
  if (state->kind != 0) {
    std::fprintf(stderr, "Title picture %s: source kind %d is not supported\n", path, state->kind);
    return;
  }
  PngImage image;
  std::string error;
  if (loadPng(path, &image, PNG_ALPHA_OPAQUE, &error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return;
  }
  // A greyscale file has one byte a pixel and another size breaks the
  // resampling's fixed source: both are refused rather than misread.
  if (image.width != TITLE_SOURCE_WIDTH || image.height != TITLE_SOURCE_HEIGHT || image.grey) {
    std::fprintf(stderr, "Title picture %s: %d x %d%s, not an 800 x 600 colour picture\n", path, image.width,
                 image.height, image.grey ? " grey" : "");
  } else if (!state->pixels.empty()) {
    resampleTitlePicture(image.pixels, state->width, state->height, state->pixels.data());
  }
  std::free(image.pixels);
}

std::vector<uint8_t> cutTitleTile(int column, int row, const uint8_t *pixels, int width, int height) {
  std::vector<uint8_t> tile(TITLE_TILE_SIZE * TITLE_TILE_SIZE * 4, 0);
  // Tiles at the right and bottom edges are partly filled: at width 800, column 3 copies 32 pixels
  // a row. A tile wholly outside gives zero or less and copies nothing.
  int w = std::min(TITLE_TILE_SIZE, width - TITLE_TILE_SIZE * column);
  int h = std::min(TITLE_TILE_SIZE, height - TITLE_TILE_SIZE * row);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const uint8_t *src =
          pixels +
          ((static_cast<size_t>(TITLE_TILE_SIZE) * row + y) * width + TITLE_TILE_SIZE * column + x) * 3;
      // The fourth byte is not written, so alpha stays 0 inside the picture as well.
      uint8_t *dst = &tile[(y * TITLE_TILE_SIZE + x) * 4];
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
  return tile;
}

void TitlePicture::uploadTile(int column, int row, const uint8_t *pixels, int width, int height) {
  std::vector<uint8_t> tile = cutTitleTile(column, row, pixels, width, height);
  renderer->setState(STATE_TEXTURE_OPTIONS, 8);
  // With the default base of 900, column 3 of row 2 goes to slot 913.
  renderer->replaceTexture(textureBase + TITLE_TILE_ROW_STRIDE * row + column, TITLE_TILE_SIZE, tile.data(),
                           TITLE_TILE_SIZE, 0);
  renderer->setState(STATE_TEXTURE_OPTIONS, 9);
}

// The grid comes from the screen width at the time of the call; a width without a grid frees
// nothing.
void TitlePicture::freeTiles() {
  int columns, rows;
  titleTileGrid(renderer->screenWidth, &columns, &rows);
  for (int c = 0; c < columns; c++)
    for (int r = 0; r < rows; r++)
      renderer->freeTexture(textureBase + TITLE_TILE_ROW_STRIDE * r + c);
}

int TitlePicture::frame(TitlePictureState *state) {
  int columns, rows;
  titleTileGrid(renderer->screenWidth, &columns, &rows);
  // The pixels were resampled for the screen of their start: a picture
  // whose buffer is not that size (freed, or a mode change since) draws
  // nothing rather than reading outside it.
  bool drawable = state->width == renderer->screenWidth && state->height == renderer->screenHeight &&
                  state->pixels.size() == static_cast<size_t>(state->width) * state->height * 3;
  // With no tiles the loops below do nothing, but t still advances, so the picture ends on time.
  if (!drawable)
    columns = rows = 0;
  if (state->uploaded == 0) {
    for (int c = 0; c < columns; c++)
      for (int r = 0; r < rows; r++)
        uploadTile(c, r, state->pixels.data(), state->width, state->height);
    state->uploaded = 1;
  }

  // Rises with t up to 1, stays at 1 until 2, then falls: t = 2.25 gives 0.75.
  float alpha = state->t <= 1.0f ? state->t : state->t <= 2.0f ? 1.0f : 3.0f - state->t;
  alpha = std::max(0.0f, std::min(1.0f, alpha));
  renderer->setState(STATE_BLEND, 1);
  for (int c = 0; c < columns; c++) {
    for (int r = 0; r < rows; r++) {
      renderer->bindTexture(textureBase + TITLE_TILE_ROW_STRIDE * r + c);
      renderer->drawQuad2D(ScreenRect(static_cast<float>(TITLE_TILE_SIZE * c),
                                      static_cast<float>(TITLE_TILE_SIZE * r), TITLE_TILE_SIZE,
                                      TITLE_TILE_SIZE),
                           UvRect(0.0f, 0.0f, 1.0f, 1.0f), Colour(alpha, alpha, alpha, alpha));
    }
  }
  renderer->setState(STATE_BLEND, 0);

  // The clock is read in every frame, so a held picture goes on from where
  // it was when it is let go.
  const float frames = timer.framesAt(TITLE_FRAME_RATE, TITLE_LONGEST_STEP);
  // Tested after the clock is read, so the time spent holding is not added in one jump on release.
  if (state->mode == 4 && state->t > 1.5f && state->hold == 0)
    return 0;
  state->t += state->speed * frames;
  bool finished;
  // Mode 1 ends just after full brightness, with no fade out.
  if (state->mode == 1) {
    finished = state->t > 1.1f;
  } else {
    finished = state->t >= 3.0f;
    if (finished)
      state->t = 3.0f;
  }
  if (!finished)
    return 0;
  // The tiles are about to go, so another run of this state must upload them again.
  state->uploaded = 0;
  if (columns > 0)
    freeTiles();
  return 1;
}

// Swapping with an empty vector gives the memory back, which clear would not promise. A later
// frame finds the size wrong and draws nothing.
void TitlePicture::freePixels(TitlePictureState *state) { std::vector<uint8_t>().swap(state->pixels); }
