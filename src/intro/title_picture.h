// The full-screen title picture shown after the logo: an 800 x 600 PNG
// resampled once to the screen, cut into 256 x 256 tiles held in fixed
// texture slots, and drawn as 2D quads that fade in, stay and fade out.
#ifndef QUORVEL_INTRO_TITLE_PICTURE_H
#define QUORVEL_INTRO_TITLE_PICTURE_H

#include "intro/frame_timer.h"
#include "math/texture_id.h"

#include <cstdint>
#include <vector>

class Renderer;

// The size every title picture file has.
constexpr int TITLE_SOURCE_WIDTH = 800;
constexpr int TITLE_SOURCE_HEIGHT = 600;
constexpr int TITLE_TILE_SIZE = 256;
// Tile (column c, row r) lives in texture slot base + r x 5 + c.
constexpr int TITLE_TILE_ROW_STRIDE = 5;
// The picture moves by elapsed time: speed is added to t as many times as
// a display of this many frames a second would show frames, so it lasts
// as long at any frame rate; a frame counts as at most the longest step
// (the first, which follows the loading, among them).
constexpr float TITLE_FRAME_RATE = 60.0f;
constexpr float TITLE_LONGEST_STEP = 10.0f;

struct TitlePictureState {
  // The picture at the screen's size: width x height x 3 bytes (red,
  // green, blue), rows top to bottom.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  float t = 0.0f;      // 0..1 fade in, 1..2 full, 2..3 fade out
  float speed = 0.0f;  // added to t every 1/60 s
  uint8_t kind = 0;    // 0: a PNG file
  uint8_t mode = 0;    // 1 fades in only, 2 starts near the end, 4 can hold at t = 1.5
  uint8_t hold = 0;    // in mode 4, lets the picture go on past t = 1.5
  int32_t uploaded = 0;
};

// The tile grid for a screen width; false (and no tiles) for a width the
// picture has no grid for.
bool titleTileGrid(int screenWidth, int *columns, int *rows);

class TitlePicture {
public:
  void setRenderer(Renderer *r) { renderer = r; }
  void setTextureBase(TextureId base) { textureBase = base; }

  void start(TitlePictureState *state, int mode, float speed, const char *path, int kind);
  // Fills the screen-size buffer from the file; a file that cannot be read
  // (or is not 800 x 600) leaves the picture black and says so.
  void loadPicture(TitlePictureState *state, const char *path);
  // Draws one frame and advances t by the time since the last (or since
  // start): 1 once the picture is done (its tiles are then freed), else 0.
  int frame(TitlePictureState *state);
  void freePixels(TitlePictureState *state);
  // Frees the tile textures of the current screen's grid (for a caller
  // that stops the picture early).
  void freeTiles();
  void uploadTile(int column, int row, const uint8_t *pixels, int width, int height);

  Renderer *renderer = nullptr;
  TextureId textureBase = 900;
  // Started by start; a test may give it its own counter.
  FrameTimer timer;
};

// Resamples an 800 x 600 RGBA picture to width x height RGB, bilinearly
// with truncation, as the title picture shows it.
void resampleTitlePicture(const uint8_t *rgba, int width, int height, uint8_t *rgbOut);

// One 256 x 256 RGBA tile of a width x height RGB picture: the pixels it
// covers, black (and alpha 0) past the picture's edges.
std::vector<uint8_t> cutTitleTile(int column, int row, const uint8_t *pixels, int width, int height);

#endif
