/*
 * Paints images in floating-point RGBA and converts them to byte formats. Shapes are distance
 * functions in pixels, negative inside, which painting turns into edge coverage and then blends
 * over the existing pixels. Colours keep straight, not premultiplied, alpha. The noise depends
 * only on coordinates, periods and seed, so the same inputs give the same picture.
 */
#include "gen/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

Rgba rgb(float r, float g, float b, float a) { return Rgba{r, g, b, a}; }

Rgba mix(Rgba x, Rgba y, float t) {
  return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba scaled(Rgba c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The two edges must differ, or the division fails. Halfway between them the result is 0.5, and
// the slope is zero at both ends.
float smoothStep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Measures to a box shrunk by the radius, then subtracts the radius to round the corners. Inside,
// only the min term counts: at the centre of a 10 by 5 half-size box with radius 2 it is -3 - 2 =
// -5.
float roundBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
  float qx = std::fabs(x - cx) - (halfW - radius);
  float qy = std::fabs(y - cy) - (halfH - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float discDistance(float x, float y, float cx, float cy, float radius) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - radius;
}

float segmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment; a segment of zero length is treated as its
  // start point.
  float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
  float ex = px - dx * t, ey = py - dy * t;
  return std::sqrt(ex * ex + ey * ey);
}

namespace {

// Hashes a lattice point to 0..1, both included. The arithmetic is unsigned so that overflow
// wraps, and 24 bits are kept because a float holds them exactly.
float lattice(int x, int y, uint32_t seed) {
  uint32_t n =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  n = (n ^ (n >> 13)) * 1274126177u;
  n ^= n >> 16;
  return static_cast<float>(n & 0xffffff) / static_cast<float>(0xffffff);
}

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

namespace {

// A lattice coordinate taken round a period of lattice cells (0: none).
int aroundPeriod(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

float latticeNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  // Floor, not truncation, so that negative coordinates fall in the right cell.
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  // Each corner is wrapped by itself: with period 4, cell 3 has corners 3 and 0, which makes the
  // far edge meet the near one.
  int x0 = aroundPeriod(ix, periodX), x1 = aroundPeriod(ix + 1, periodX);
  int y0 = aroundPeriod(iy, periodY), y1 = aroundPeriod(iy + 1, periodY);
  float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
  float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace

float valueNoise(float x, float y, uint32_t seed) { return latticeNoise(x, y, 0, 0, seed); }

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
  return tilingNoise(x, y, 0, 0, octaves, seed);
}

float tilingNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed) {
  float sum = 0, weight = 0, amp = 1, freq = 1;
  for (int i = 0; i < octaves; i++) {
    // Each octave has twice the cells of the one before, so twice the period.
    sum += latticeNoise(x * freq, y * freq, periodX << i, periodY << i, seed + 17u * i) * amp;
    weight += amp;
    amp *= 0.5f;
    freq *= 2.0f;
  }
  // Dividing by the total weight keeps the sum in 0..1; this needs at least one octave.
  return sum / weight;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

void Canvas::shade(const std::function<Rgba(float, float)> &f) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      at(x, y) = f(x + 0.5f, y + 0.5f);
}

void Canvas::blend(int x, int y, Rgba c, float cover) {
  if (x < 0 || y < 0 || x >= w || y >= h)
    return;
  float a = clamp01(c.a * cover);
  if (a <= 0)
    return;
  Rgba &d = at(x, y);
  // Source-over with straight alpha. White at half cover on a clear pixel gives alpha 0.5 and
  // colour 0.5 / 0.5 = 1, so edges do not darken.
  float outA = a + d.a * (1 - a);
  if (outA <= 0) {
    d = Rgba{0, 0, 0, 0};
    return;
  }
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Canvas::paint(const std::function<float(float, float)> &distance, Rgba c) {
  paint(distance, [c](float, float) { return c; });
}

void Canvas::paint(const std::function<float(float, float)> &distance,
                   const std::function<Rgba(float, float)> &colour) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float d = distance(x + 0.5f, y + 0.5f);
      // Gives an edge one pixel wide: full cover at -0.5 or less, half at 0, none from 0.5
      // outwards.
      float cover = clamp01(0.5f - d);
      if (cover > 0)
        blend(x, y, colour(x + 0.5f, y + 0.5f), cover);
    }
}

void Canvas::drawScaled(const Canvas &src, float x0, float y0, float width, float height) {
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float u = (x + 0.5f - x0) / width, v = (y + 0.5f - y0) / height;
      if (u < 0 || v < 0 || u >= 1 || v >= 1)
        continue;
      // Pixel centres lie at halves, so the shift by 0.5 makes whole numbers fall on source
      // pixels. At the border this reaches -0.5, hence the floor below and the clamp that repeats
      // the edge pixels.
      float sx = u * src.w - 0.5f, sy = v * src.h - 0.5f;
      int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      float fx = sx - ix, fy = sy - iy;
      auto get = [&](int a, int b) {
        a = std::min(std::max(a, 0), src.w - 1);
        b = std::min(std::max(b, 0), src.h - 1);
        return src.at(a, b);
      };
      Rgba c = mix(mix(get(ix, iy), get(ix + 1, iy), fx), mix(get(ix, iy + 1), get(ix + 1, iy + 1), fx), fy);
      // The sampled alpha goes in as cover with an opaque colour, so it is applied once.
      blend(x, y, Rgba{c.r, c.g, c.b, 1}, c.a);
    }
}

std::vector<uint8_t> Canvas::rgba8() const {
  std::vector<uint8_t> out;
  out.reserve(px.size() * 4);
  for (const Rgba &c : px) {
    out.push_back(toByte(c.r));
    out.push_back(toByte(c.g));
    out.push_back(toByte(c.b));
    out.push_back(toByte(c.a));
  }
  return out;
}

std::vector<uint8_t> Canvas::rgb8() const {
  std::vector<uint8_t> out;
  out.reserve(px.size() * 3);
  for (const Rgba &c : px) {
    out.push_back(toByte(c.r));
    out.push_back(toByte(c.g));
    out.push_back(toByte(c.b));
  }
  return out;
}

std::vector<uint8_t> Canvas::grey8() const {
  std::vector<uint8_t> out;
  out.reserve(px.size());
  for (const Rgba &c : px)
    out.push_back(toByte(0.3f * c.r + 0.59f * c.g + 0.11f * c.b));
  return out;
}

void Canvas::palette8(std::vector<uint8_t> &indices, std::vector<uint8_t> &palette) const {
  // Count 5-bit colours; the most frequent 256 (ties by colour value, so the
  // result does not depend on map order) form the palette.
  std::map<uint32_t, long> counts;
  auto key = [](const Rgba &c) {
    return (static_cast<uint32_t>(toByte(c.r) >> 3) << 10) | (static_cast<uint32_t>(toByte(c.g) >> 3) << 5) |
           static_cast<uint32_t>(toByte(c.b) >> 3);
  };
  for (const Rgba &c : px)
    counts[key(c)]++;
  std::vector<std::pair<long, uint32_t>> ranked;
  // Counts are negated so that an ascending sort puts the most frequent first and, among equals,
  // the lower colour value.
  for (const auto &e : counts)
    ranked.push_back({-e.second, e.first});
  std::sort(ranked.begin(), ranked.end());
  if (ranked.size() > 256)
    ranked.resize(256);
  palette.clear();
  for (const auto &e : ranked) {
    uint32_t k = e.second;
    // Stretches 0..31 to 0..255: 31 becomes 255 and 16 becomes 131.
    palette.push_back(static_cast<uint8_t>(((k >> 10) & 31) * 255 / 31));
    palette.push_back(static_cast<uint8_t>(((k >> 5) & 31) * 255 / 31));
    palette.push_back(static_cast<uint8_t>((k & 31) * 255 / 31));
  }
  indices.clear();
  indices.reserve(px.size());
  // Remembers the choice per 5-bit colour, so the first pixel of such a colour decides the index
  // for all the others that share it.
  std::map<uint32_t, uint8_t> nearest;
  for (const Rgba &c : px) {
    uint32_t k = key(c);
    auto found = nearest.find(k);
    if (found == nearest.end()) {
      int r = toByte(c.r), g = toByte(c.g), b = toByte(c.b);
      long best = -1;
      uint8_t bestIndex = 0;
      for (size_t i = 0; i < palette.size() / 3; i++) {
        long dr = r - palette[3 * i], dg = g - palette[3 * i + 1], db = b - palette[3 * i + 2];
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier, more frequent entry on a tie.
        if (best < 0 || d < best) {
          best = d;
          bestIndex = static_cast<uint8_t>(i);
        }
      }
      found = nearest.emplace(k, bestIndex).first;
    }
    indices.push_back(found->second);
  }
}
