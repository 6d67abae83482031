// The reference's textures, in the formats the game gives GL: a picture
// with an alpha channel as RGBA4, one without as RGB5 (5-6-5), square at
// its width or at most 256 texels (texels picked nearest), one level,
// linear filters.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

// A picture's texture in the current context, wrapping; 0, with the reason
// in *problem, when the file cannot be read.
GLuint loadPictureTexture(const std::string &path, std::string *problem);

// A text's coverage (width x height bytes) as an RGBA4 texture of its own
// size, white where covered, clamped at its edges.
GLuint coverageTexture(const std::vector<uint8_t> &coverage, int width, int height);
