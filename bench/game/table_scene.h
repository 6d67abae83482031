// The dice-table frame of the game written down as plain numbers: what the
// reference (table_reference.h) needs to draw the same picture from the
// data files alone. Matrices are the engine's: row-major, for row vectors
// (p' = p * M), which is what glLoadMatrixf reads for column vectors.
#pragma once

#include <array>
#include <string>
#include <vector>

using Matrix16 = std::array<float, 16>;

// A perspective camera of the table: the projection of its focal length
// (pixels) and planes on the window, and its view.
struct TableCamera {
  float focalLength = 0.0f, nearPlane = 0.0f, farPlane = 0.0f;
};

// A widget over the table: the widget model (a 3DS file) with its picture,
// placed by world and lit in colour.
struct HudPicture {
  std::string model, picture;
  Matrix16 world{};
  float colour[4] = {1, 1, 1, 1};
};

// A text over the table: the string in the data set's font at points,
// centred on the origin of world at depth z, shaded from its foot's colour
// to its top's, over a shadow moved by (shadowDx, shadowDy) pixels. The
// game shows the first width x height pixels of the string's image (a text
// written again into its place shows one column less).
struct HudText {
  std::string text;
  int points = 0, width = 0, height = 0;
  int style = 0;  // the font library's style bits (bold, italic)
  float foot[3] = {}, top[3] = {}, shadow[3] = {};
  int shadowDx = 0, shadowDy = 0;
  float alpha = 1.0f;
  Matrix16 world{};
  float z = 0.0f;
};

struct TableScene {
  int width = 0, height = 0;
  // The sky is seen through the table's view with a camera of its own, in
  // two passes: the second blended over the first.
  TableCamera sky, table;
  Matrix16 view{};
  Matrix16 skyWorld[2]{};
  std::vector<Matrix16> dice;
  // The two white point lights above the table, in world space.
  float tableLights[2][3] = {};
  // The widgets' camera, their lights (world space, with their colour),
  // the pictures far to near, then the texts.
  Matrix16 hudProjection{}, hudView{};
  float hudLights[2][3] = {}, hudLightColour[2][3] = {};
  std::vector<HudPicture> pictures;
  std::vector<HudText> texts;
  // The mouse cursor's top left corner, in window pixels.
  int cursorX = 0, cursorY = 0;
};
