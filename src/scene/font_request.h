// What the menu script asks of a new font (loadFont): the TrueType file and
// size, the colours of the text's bottom and top and of its shadow, the
// shadow's offset in pixels, the alpha and the TrueType style.
#ifndef QUORVEL_SCENE_FONT_REQUEST_H
#define QUORVEL_SCENE_FONT_REQUEST_H

#include <string>

// TrueType style bits of a font (the loadFont style words).
enum FontStyle { FONT_NORMAL = 0, FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4 };

struct FontRequest {
  std::string file;
  int size = 0;  // 0, or an empty file: a font that opens nothing
  float bottom[3] = {1, 1, 1};
  float top[3] = {1, 1, 1};
  float shadow[3] = {0, 0, 0};
  int shadowDx = 0, shadowDy = 0;
  float alpha = 1.0f;
  int style = FONT_NORMAL;
};

#endif
