// The game's own pictures: the title picture, die faces, count digits,
// portraits, the mouse cursor and the intro's textures.
#ifndef QUORVEL_TOOLS_IMAGES_H
#define QUORVEL_TOOLS_IMAGES_H

#include <string>

#include "gen/canvas.h"

bool writeImages(const std::string &dir);

// Portrait number index (0..9), a bust on a coloured ground.
Canvas portraitPicture(int index, int size);

// The title text in the given pixel size, as coverage (alpha) in a canvas
// of the text's size; an empty canvas when the font cannot be used.
Canvas titleText(const char *text, int pixelSize, const char *fontPath);

#endif
