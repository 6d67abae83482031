// A floating-point RGBA picture with the few painting operations the
// generated art needs: shaded fills, anti-aliased shapes from distance
// functions, value noise, and conversion to the byte layouts of PNG files.
#ifndef QUORVEL_TOOLS_CANVAS_H
#define QUORVEL_TOOLS_CANVAS_H

#include <cstdint>
#include <functional>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

Rgba rgb(float r, float g, float b, float a = 1.0f);
Rgba mix(Rgba x, Rgba y, float t);
Rgba scaled(Rgba c, float k);  // colour times k, alpha kept

float clamp01(float v);
float smoothStep(float e0, float e1, float x);

// Distances (negative inside) of basic shapes; used with Canvas::paint.
float roundBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius);
float discDistance(float x, float y, float cx, float cy, float radius);
float segmentDistance(float x, float y, float ax, float ay, float bx, float by);

// Smooth value noise in [0, 1] and its fractal sum; seed picks the pattern.
float valueNoise(float x, float y, uint32_t seed);
float fractalNoise(float x, float y, int octaves, uint32_t seed);
// The fractal sum repeating every periodX and periodY lattice cells of its
// first octave (0: no repeat along that axis): a picture sampling one
// period exactly meets itself without a seam when it is repeated.
float tilingNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed);

class Canvas {
public:
  Canvas(int width, int height, Rgba fill = rgb(0, 0, 0, 0));
  int width() const { return w; }
  int height() const { return h; }
  Rgba &at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const Rgba &at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }

  // Every pixel from a function of its centre (x + 0.5, y + 0.5).
  void shade(const std::function<Rgba(float x, float y)> &f);
  // "Over" blending of colour c with the coverage of a distance function
  // (one pixel of anti-aliasing at the edge).
  void paint(const std::function<float(float x, float y)> &distance, Rgba c);
  void paint(const std::function<float(float x, float y)> &distance,
             const std::function<Rgba(float x, float y)> &colour);
  void blend(int x, int y, Rgba c, float cover);
  // Copies src scaled into the rectangle (x, y, w, h) with bilinear filtering.
  void drawScaled(const Canvas &src, float x, float y, float width, float height);

  std::vector<uint8_t> rgba8() const;
  std::vector<uint8_t> rgb8() const;
  std::vector<uint8_t> grey8() const;
  // A palette of at most 256 colours (popularity of 5-bit colours) and the
  // index of each pixel; alpha is dropped.
  void palette8(std::vector<uint8_t> &indices, std::vector<uint8_t> &palette) const;

private:
  int w, h;
  std::vector<Rgba> px;
};

#endif
