#include "table_view.h"

#include <array>
#include <cstdlib>
#include <map>

namespace {

bool dieWhite(const uint8_t *p) { return p[0] > 185 && p[1] > 185 && p[2] > 175; }

// A plain surface as bright as a die (the felt drawn without its picture)
// covers much of the box in one colour, which no die shows over more than
// its own few hundred pixels: its colour, or none (alpha 0).
std::array<uint8_t, 4> plainBrightSurface(const Shot &shot, int x0, int y0, int x1, int y1) {
  std::map<uint32_t, long> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t *p = shot.at(x, y);
      if (dieWhite(p))
        ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    }
  for (const auto &c : counts)
    if (c.second * 5 > long(x1 - x0) * long(y1 - y0))
      return {uint8_t(c.first >> 16), uint8_t(c.first >> 8), uint8_t(c.first), 255};
  return {0, 0, 0, 0};
}

// Die-white, and not of the plain surface around the dice (within a few
// levels, for its shading).
bool diePixel(const uint8_t *p, const std::array<uint8_t, 4> &surface) {
  if (!dieWhite(p))
    return false;
  return surface[3] == 0 ||
         std::abs(p[0] - surface[0]) + std::abs(p[1] - surface[1]) + std::abs(p[2] - surface[2]) > 12;
}

// The dice in the box [x0, x1) x [y0, y1), side pixels a side. Bright
// pixels within two pixels of each other belong to one blob, so a pip on a
// die's edge or a shaded seam does not cut it in two.
std::vector<DieOnScreen> diceInBox(const Shot &shot, int x0, int y0, int x1, int y1, int side) {
  const int reach = 2;
  int width = x1 - x0, height = y1 - y0;
  std::vector<int> label(size_t(width) * size_t(height), -1);
  std::vector<DieOnScreen> dice;
  std::vector<ScreenPoint> stack;
  const std::array<uint8_t, 4> surface = plainBrightSurface(shot, x0, y0, x1, y1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t start = size_t(y - y0) * size_t(width) + size_t(x - x0);
      if (label[start] >= 0 || !diePixel(shot.at(x, y), surface))
        continue;
      DieOnScreen blob;
      blob.left = blob.right = x;
      blob.top = blob.bottom = y;
      long sumX = 0, sumY = 0;
      label[start] = 1;
      stack.assign(1, ScreenPoint{x, y});
      while (!stack.empty()) {
        ScreenPoint p = stack.back();
        stack.pop_back();
        ++blob.pixels;
        sumX += p.x;
        sumY += p.y;
        if (p.x < blob.left)
          blob.left = p.x;
        if (p.x > blob.right)
          blob.right = p.x;
        if (p.y < blob.top)
          blob.top = p.y;
        if (p.y > blob.bottom)
          blob.bottom = p.y;
        for (int ny = p.y - reach; ny <= p.y + reach; ++ny)
          for (int nx = p.x - reach; nx <= p.x + reach; ++nx) {
            if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1)
              continue;
            size_t n = size_t(ny - y0) * size_t(width) + size_t(nx - x0);
            if (label[n] >= 0 || !diePixel(shot.at(nx, ny), surface))
              continue;
            label[n] = 1;
            stack.push_back(ScreenPoint{nx, ny});
          }
      }
      blob.centre = ScreenPoint{int(sumX / blob.pixels), int(sumY / blob.pixels)};
      int across = blob.right - blob.left + 1, down = blob.bottom - blob.top + 1;
      // A die shows at least its top face, pips and shading taken off, and
      // its box is about its side (more when it lies turned).
      bool oneDie = blob.pixels >= side * side / 3 && across <= side * 3 / 2 && down <= side * 3 / 2 &&
                    across >= side / 2 && down >= side / 2;
      if (oneDie)
        dice.push_back(blob);
    }
  return dice;
}

}  // namespace

bool plainBrightSurfaceIn(const Shot &shot, int x0, int y0, int x1, int y1) {
  return plainBrightSurface(shot, x0, y0, x1, y1)[3] != 0;
}

std::vector<DieOnScreen> diceFromAbove(const Shot &shot, int width, int height) {
  return diceInBox(shot, width / 4, height / 20, width * 83 / 100, height - 90, sideFromAbove(height));
}

std::vector<DieOnScreen> diceSeenObliquely(const Shot &shot, int width, int height) {
  return diceInBox(shot, width / 10, height / 4, width * 83 / 100, height - 90, obliqueSide(width));
}

int dieNear(const std::vector<DieOnScreen> &dice, ScreenPoint p, int side) {
  int best = -1, bestDistance = 0;
  for (size_t i = 0; i < dice.size(); ++i) {
    int d = std::abs(dice[i].centre.x - p.x) + std::abs(dice[i].centre.y - p.y);
    if (d <= side && (best < 0 || d < bestDistance)) {
      best = int(i);
      bestDistance = d;
    }
  }
  return best;
}

int diceInTray(const Shot &shot, int width, int height) {
  int count = 0;
  for (int slot = 0; slot < 5; ++slot) {
    int left = width - 100 - 60 * slot, top = height - 75;
    int bright = 0;
    for (int y = top; y < top + 50; ++y)
      for (int x = left; x < left + 50; ++x)
        bright += dieWhite(shot.at(x, y)) ? 1 : 0;
    // A face image is a white die over most of its square.
    if (bright > 50 * 50 / 3)
      ++count;
  }
  return count;
}
