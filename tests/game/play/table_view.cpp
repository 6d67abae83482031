#include "table_view.h"

#include <cstdlib>

namespace {

bool dieWhite(const uint8_t *p) { return p[0] > 185 && p[1] > 185 && p[2] > 175; }

// The dice in the box [x0, x1) x [y0, y1), side pixels a side. Bright
// pixels within two pixels of each other belong to one blob, so a pip on a
// die's edge or a shaded seam does not cut it in two.
std::vector<DieOnScreen> diceInBox(const Shot &shot, int x0, int y0, int x1, int y1, int side) {
  const int reach = 2;
  int width = x1 - x0, height = y1 - y0;
  std::vector<int> label(size_t(width) * size_t(height), -1);
  std::vector<DieOnScreen> dice;
  std::vector<ScreenPoint> stack;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t start = size_t(y - y0) * size_t(width) + size_t(x - x0);
      if (label[start] >= 0 || !dieWhite(shot.at(x, y)))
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
            if (label[n] >= 0 || !dieWhite(shot.at(nx, ny)))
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
