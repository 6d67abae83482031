#include "gen/images.h"

#include <SDL/SDL_ttf.h>
#include <cmath>
#include <cstdio>

#include "gen/dice_art.h"
#include "gen/png_write.h"

namespace {

// Draws src turned by angle (radians) about its centre, centred at (cx, cy).
void drawTurned(Canvas &dst, const Canvas &src, float cx, float cy, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  float hw = src.width() / 2.0f, hh = src.height() / 2.0f;
  float reach = std::sqrt(hw * hw + hh * hh) + 2;
  for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); y++)
    for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); x++) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      float sx = c * dx + s * dy + hw - 0.5f, sy = -s * dx + c * dy + hh - 0.5f;
      int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      if (ix < 0 || iy < 0 || ix + 1 >= src.width() || iy + 1 >= src.height())
        continue;
      float fx = sx - ix, fy = sy - iy;
      Rgba p = mix(mix(src.at(ix, iy), src.at(ix + 1, iy), fx),
                   mix(src.at(ix, iy + 1), src.at(ix + 1, iy + 1), fx), fy);
      dst.blend(x, y, Rgba{p.r, p.g, p.b, 1}, p.a);
    }
}

Canvas titlePicture(const std::string &fontDir) {
  Canvas c(800, 600);
  c.shade([](float x, float y) {
    float dx = (x - 400) / 400, dy = (y - 330) / 330;
    float r = std::sqrt(dx * dx + dy * dy);
    float fibre = fractalNoise(x * 0.3f, y * 0.3f, 3, 61u);
    Rgba felt = scaled(rgb(0.05f, 0.33f, 0.19f), (0.85f + 0.25f * fibre) * (1.15f - 0.75f * r));
    // A wooden rim arc below.
    float rim = std::sqrt((x - 400) * (x - 400) + (y - 1250) * (y - 1250));
    if (rim < 760) {
      float g = fractalNoise(x * 0.01f, rim * 0.2f, 4, 62u);
      Rgba wood = mix(rgb(0.22f, 0.09f, 0.04f), rgb(0.50f, 0.25f, 0.10f), g);
      float bevel = clamp01((rim - 720) / 40);
      felt = scaled(wood, 0.7f + 0.5f * bevel);
    }
    return felt;
  });
  // Five dice thrown across the felt, each with its shadow.
  const int values[5] = {5, 3, 6, 1, 4};
  const float xs[5] = {190, 300, 410, 520, 630}, ys[5] = {395, 360, 405, 350, 390};
  const float turns[5] = {-0.35f, 0.22f, -0.08f, 0.4f, -0.25f};
  for (int i = 0; i < 5; i++) {
    Canvas die(104, 104);
    paintDieFace(die, 2, 2, 100, values[i], 0);
    Canvas shadow(104, 104);
    shadow.paint([](float x, float y) { return roundBoxDistance(x, y, 52, 52, 48, 48, 14) - 4; },
                 rgb(0, 0, 0, 0.45f));
    drawTurned(c, shadow, xs[i] + 12, ys[i] + 14, turns[i]);
    drawTurned(c, die, xs[i], ys[i], turns[i]);
  }
  // The title in gold with a dark outline.
  Canvas text = titleText("3D Quorvel Tavelorn", 64, (fontDir + "/DejaVuSans-Bold.ttf").c_str());
  if (text.width() > 0) {
    float x0 = 400 - text.width() / 2.0f, y0 = 110;
    for (int y = 0; y < text.height(); y++)
      for (int x = 0; x < text.width(); x++) {
        float a = text.at(x, y).a;
        for (int o = 1; o <= 4; o++)
          c.blend(static_cast<int>(x0) + x + o, static_cast<int>(y0) + y + o, rgb(0.02f, 0.02f, 0.01f),
                  a * 0.5f);
      }
    for (int y = 0; y < text.height(); y++)
      for (int x = 0; x < text.width(); x++) {
        float t = static_cast<float>(y) / text.height();
        Rgba gold = mix(rgb(1.0f, 0.93f, 0.62f), rgb(0.72f, 0.45f, 0.10f), t);
        c.blend(static_cast<int>(x0) + x, static_cast<int>(y0) + y, gold, text.at(x, y).a);
      }
  }
  Canvas sub = titleText("a game of five dice", 26, (fontDir + "/DejaVuSans.ttf").c_str());
  if (sub.width() > 0)
    for (int y = 0; y < sub.height(); y++)
      for (int x = 0; x < sub.width(); x++)
        c.blend(400 - sub.width() / 2 + x, 200 + y, rgb(0.92f, 0.88f, 0.74f), sub.at(x, y).a);
  return c;
}

// A gold arrow with a dark brown outline. Written with its alpha: the
// game draws the cursor blended and makes a texture with alpha only from
// an RGBA file. Around the arrow the pixels are black and transparent, so
// a reader keying black out sees the same picture.
Canvas cursorPicture() {
  Canvas c(32, 32);
  // The arrow head from three half planes, and a tail; first the outline,
  // then the gold fill inside it.
  c.paint(
      [](float x, float y) {
        float a = -(x - 2);                                // left edge
        float b = (x - 2) * 0.89f - (y - 2) * 0.45f;       // upper right edge
        float d = (x - 2) * 0.45f + (y - 2) * 0.89f - 22;  // lower edge
        float head = std::max(a, std::max(b, d));
        float tail = segmentDistance(x, y, 9, 16, 17, 28) - 2.6f;
        return std::min(head, tail);
      },
      rgb(0.24f, 0.13f, 0.05f));
  c.paint(
      [](float x, float y) {
        float a = -(x - 4);
        float b = (x - 4) * 0.89f - (y - 5) * 0.45f;
        float d = (x - 4) * 0.45f + (y - 5) * 0.89f - 16;
        float head = std::max(a, std::max(b, d));
        float tail = segmentDistance(x, y, 10, 17, 16, 26) - 1.2f;
        return std::min(head, tail);
      },
      [](float x, float y) {
        return mix(rgb(1.0f, 0.92f, 0.55f), rgb(0.85f, 0.55f, 0.15f), clamp01((x + y) / 40));
      });
  return c;
}

// Chrome-like sphere maps for the intro's tubes, in three tints.
Canvas environmentPicture(Rgba sky, Rgba ground, uint32_t seed) {
  Canvas c(256, 256);
  c.shade([=](float x, float y) {
    float dx = x / 128 - 1, dy = y / 128 - 1;
    float r2 = dx * dx + dy * dy;
    float horizon = dy + 0.15f * std::sin(dx * 5 + seed);
    Rgba col = horizon < 0 ? mix(sky, rgb(1, 1, 1), clamp01(-horizon * 0.3f + 0.1f))
                           : mix(ground, rgb(0, 0, 0), clamp01(horizon));
    float streak = std::pow(clamp01(1.0f - std::fabs(horizon) * 6), 3.0f);
    col = mix(col, rgb(1, 1, 1), streak * 0.8f);
    col = scaled(col, 0.8f + 0.3f * fractalNoise(x * 0.03f, y * 0.03f, 3, seed));
    return r2 > 1 ? scaled(col, 0.5f) : col;
  });
  return c;
}

Canvas glowPicture() {
  Canvas c(128, 128);
  c.shade([](float x, float y) {
    float dx = x / 64 - 1, dy = y / 64 - 1;
    float r = std::sqrt(dx * dx + dy * dy);
    float a = std::pow(clamp01(1 - r), 2.2f);
    float rays = 0.5f + 0.5f * std::cos(std::atan2(dy, dx) * 8);
    return Rgba{1.0f, 0.92f, 0.7f, clamp01(a * (0.75f + 0.25f * rays))};
  });
  return c;
}

// The bolt's cross-section runs along x: a bolt's ribbon is drawn with u
// from one edge (0) to the other (1) and one v all along, so every row is
// the whole profile, a white core in a bluish halo, and the rows differ
// only in their flicker.
Canvas boltPicture() {
  Canvas c(128, 128);
  c.shade([](float x, float y) {
    float dx = std::fabs(x / 64 - 1);
    float core = std::pow(clamp01(1 - dx * 6), 2.0f);
    float halo = std::pow(clamp01(1 - dx * 1.5f), 3.0f) * 0.6f;
    float flicker = 0.8f + 0.2f * valueNoise(y * 0.2f, 0.5f, 71u);
    return Rgba{0.75f + 0.25f * core, 0.82f + 0.18f * core, 1.0f, clamp01((core + halo) * flicker)};
  });
  return c;
}

bool rgbFile(const std::string &path, const Canvas &c) {
  return writePng(path, c.width(), c.height(), PNG_RGB, c.rgb8());
}

bool rgbaFile(const std::string &path, const Canvas &c) {
  return writePng(path, c.width(), c.height(), PNG_RGBA, c.rgba8());
}

bool paletteFile(const std::string &path, const Canvas &c) {
  std::vector<uint8_t> indices, palette;
  c.palette8(indices, palette);
  return writePng(path, c.width(), c.height(), PNG_PALETTE, indices, palette);
}

}  // namespace

Canvas titleText(const char *text, int pixelSize, const char *fontPath) {
  if (!TTF_WasInit() && TTF_Init() != 0)
    return Canvas(0, 0);
  TTF_Font *font = TTF_OpenFont(fontPath, pixelSize);
  if (!font) {
    std::fprintf(stderr, "%s: cannot be opened for the title text\n", fontPath);
    return Canvas(0, 0);
  }
  SDL_Color white = {255, 255, 255, 0};
  SDL_Surface *s = TTF_RenderUTF8_Blended(font, text, white);
  TTF_CloseFont(font);
  if (!s)
    return Canvas(0, 0);
  Canvas c(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++) {
      uint32_t p =
          reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch)[x];
      uint8_t r, g, b, a;
      SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
      c.at(x, y) = Rgba{1, 1, 1, a / 255.0f};
    }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return c;
}

bool writeImages(const std::string &dir) {
  const std::string fonts = "/usr/share/fonts/truetype/dejavu";
  bool ok = rgbFile(dir + "/pentals.png", titlePicture(fonts));
  for (int v = 1; v <= 6 && ok; v++) {
    // Count digits: opaque badges on the panel's green (palette images).
    Canvas digit(64, 64, rgb(0.04f, 0.14f, 0.09f));
    paintDieFace(digit, 2, 2, 60, v, 1);
    ok = paletteFile(dir + "/int_" + std::to_string(v) + ".png", digit);
    // Tray faces with a soft shadow (RGBA).
    Canvas face(64, 64);
    paintDieFace(face, 0, 0, 64, v, 2);
    ok = ok && rgbaFile(dir + "/" + std::to_string(v) + ".png", face);
  }
  for (int i = 0; i < 10 && ok; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "/perso%02d.png", i + 1);
    ok = rgbFile(dir + name, portraitPicture(i, 128));
  }
  ok = ok && rgbaFile(dir + "/cursor.png", cursorPicture());
  ok = ok && rgbFile(dir + "/logo/env.png",
                     environmentPicture(rgb(0.55f, 0.65f, 0.85f), rgb(0.25f, 0.2f, 0.15f), 81u));
  ok = ok && rgbFile(dir + "/logo/env1.png",
                     environmentPicture(rgb(0.95f, 0.78f, 0.40f), rgb(0.35f, 0.18f, 0.05f), 82u));
  ok = ok && rgbFile(dir + "/logo/env2.png",
                     environmentPicture(rgb(0.40f, 0.85f, 0.60f), rgb(0.05f, 0.20f, 0.12f), 83u));
  ok = ok && rgbaFile(dir + "/logo/light.png", glowPicture());
  ok = ok && rgbaFile(dir + "/logo/thunder.png", boltPicture());
  if (TTF_WasInit())
    TTF_Quit();
  return ok;
}
