/*
 * Reads the drawn frame out of OpenGL and encodes pixels as an 8-bit RGBA PNG. Both functions use
 * unpadded rows, top first, so one's result feeds the other unchanged.
 */
#include "render/shots/screenshot.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <cstdio>

std::vector<uint8_t> readBackBuffer(int width, int height) {
  std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
  // Call this before the buffer swap, which leaves the back buffer's contents undefined.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rows(bottomUp.size());
  size_t stride = size_t(width) * 4;
  // OpenGL returns the bottom row first: at height 240, output row 0 comes from row 239.
  for (int y = 0; y < height; y++)
    std::copy_n(&bottomUp[size_t(height - 1 - y) * stride], stride, &rows[size_t(y) * stride]);
  return rows;
}

bool writeScreenshot(const std::string &path, const std::vector<uint8_t> &rgba, int width, int height) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failed write below also ends here.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Needs width * height * 4 bytes in rgba.
  for (int y = 0; y < height; y++)
    png_write_row(png, &rgba[size_t(y) * size_t(width) * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}
