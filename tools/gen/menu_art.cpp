// The widget models of the menu script and their pictures: flat plates in
// the plane z = 0 of the given size in menu units, facing the menu camera
// (which looks along -z), with pictures drawn at twice that size.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "gen/canvas.h"
#include "gen/models.h"
#include "gen/png_write.h"

namespace {

enum class Art { None, Plate, Panel, Cell, Paper, Head, Clear, Throws, Amber };

struct Piece {
  const char *name;
  int width, height;  // menu units
  Art art;
};

// Every model the script loads, with the picture or pictures of the same
// name (plates and cells have _n, _o and _p pictures for their states).
const Piece pieces[] = {
    {"plate_main", 320, 44, Art::Plate},     {"plate_wide", 440, 48, Art::Plate},
    {"plate_medium", 220, 44, Art::Plate},   {"plate_kind", 170, 36, Art::Plate},
    {"plate_coeff", 300, 40, Art::Plate},    {"plate_name", 200, 36, Art::Plate},
    {"plate_control", 120, 36, Art::Plate},  {"plate_throw", 150, 46, Art::Plate},
    {"plate_count", 52, 52, Art::None},      {"photo_64", 64, 64, Art::None},
    {"photo_80", 80, 80, Art::None},         {"cell", 38, 24, Art::Cell},
    {"grid_column", 40, 494, Art::Paper},    {"grid_head", 40, 30, Art::Head},
    {"grid_labels", 130, 524, Art::Paper},   {"icon_throws", 48, 48, Art::Throws},
    {"panel_main", 440, 340, Art::Panel},    {"panel_option", 560, 420, Art::Panel},
    {"panel_player", 1000, 740, Art::Panel}, {"panel_card", 224, 176, Art::Panel},
    {"panel_credit", 600, 460, Art::Panel},  {"panel_quit", 520, 220, Art::Panel},
    {"panel_pause", 420, 280, Art::Panel},   {"panel_end", 600, 520, Art::Panel},
    {"panel_inter", 164, 310, Art::Panel},   {"message", 440, 60, Art::Amber},
    {"automatic", 300, 40, Art::Amber},
};

// A quad of w x h centred on the origin, facing the menu camera at +z. Its
// triangles run so that their right-hand normal points along +z: the widget
// loader reverses every face, the renderer mirrors the view's y axis, and
// counter-clockwise faces are culled.
ModelMesh plateMesh(const std::string &name, float w, float h) {
  ModelMesh m;
  m.name = name;
  int a = m.point(-w / 2, -h / 2, 0, 0, 0);
  int b = m.point(w / 2, -h / 2, 0, 1, 0);
  int c = m.point(w / 2, h / 2, 0, 1, 1);
  int d = m.point(-w / 2, h / 2, 0, 0, 1);
  m.quad(a, b, c, d);
  return m;
}

// Picture size: twice the model, at most 512 pixels wide.
void pictureSize(const Piece &p, int &w, int &h) {
  float k = std::min(2.0f, 512.0f / p.width);
  w = static_cast<int>(p.width * k);
  h = std::max(4, static_cast<int>(p.height * k));
}

Rgba woodAt(float x, float y, float h, uint32_t seed) {
  float grain = fractalNoise(x * 0.01f, y * 0.12f, 4, seed);
  float rings = 0.5f + 0.5f * std::sin((x * 0.02f + grain * 6.0f) * 3.0f);
  Rgba dark = rgb(0.20f, 0.08f, 0.04f), light = rgb(0.42f, 0.19f, 0.09f);
  Rgba c = mix(dark, light, 0.55f * rings + 0.45f * grain);
  float gloss = 1.15f - 0.45f * (y / h);
  return scaled(c, gloss);
}

// Wooden plate with a gold rim; over is lighter with a warm glow, press is
// darker and looks pushed in.
Canvas platePicture(int w, int h, int state) {
  Canvas c(w, h);
  float r = h * 0.32f, rim = std::max(2.0f, h * 0.07f);
  float cx = w / 2.0f, cy = h / 2.0f;
  float light = state == 1 ? 1.35f : state == 2 ? 0.75f : 1.0f;
  auto outer = [=](float x, float y) { return roundBoxDistance(x, y, cx, cy, cx - 1, cy - 1, r); };
  c.paint(outer, [=](float x, float y) {
    float edge = -roundBoxDistance(x, y, cx, cy, cx - 1, cy - 1, r);
    float bevel = clamp01(1.0f - std::fabs(edge - rim * 0.5f) / (rim * 0.6f));
    Rgba gold =
        mix(rgb(0.55f, 0.36f, 0.10f), rgb(1.0f, 0.86f, 0.45f), clamp01(1.0f - y / h) * 0.7f + bevel * 0.3f);
    if (state == 1)
      gold = mix(gold, rgb(1.0f, 0.95f, 0.7f), 0.35f);
    Rgba wood = scaled(woodAt(x, y, h, 7u), light);
    if (state == 2)
      wood = scaled(wood, 0.8f + 0.2f * clamp01((y - rim * 2) / (h * 0.5f)));
    return edge < rim ? gold : wood;
  });
  return c;
}

// Dark green translucent panel with a thin double gold border.
Canvas panelPicture(int w, int h, bool amber) {
  Canvas c(w, h);
  float cx = w / 2.0f, cy = h / 2.0f, r = std::min(w, h) * 0.08f + 6;
  c.paint([=](float x, float y) { return roundBoxDistance(x, y, cx, cy, cx - 1, cy - 1, r); },
          [=](float x, float y) {
            float edge = -roundBoxDistance(x, y, cx, cy, cx - 1, cy - 1, r);
            float n = fractalNoise(x * 0.05f, y * 0.05f, 3, 31u);
            Rgba base = amber ? rgb(0.30f, 0.17f, 0.04f, 0.88f) : rgb(0.04f, 0.14f, 0.09f, 0.86f);
            base = scaled(base, 0.85f + 0.3f * n - 0.25f * (y / h));
            float line1 = clamp01(1.5f - std::fabs(edge - 4.0f));
            float line2 = clamp01(1.0f - std::fabs(edge - 9.0f));
            Rgba gold = rgb(0.95f, 0.78f, 0.38f, 1.0f);
            return mix(base, gold, std::max(line1, line2 * 0.6f));
          });
  return c;
}

// Grid cell highlight: a soft gold frame, brighter under the mouse.
Canvas cellPicture(int w, int h, int state) {
  Canvas c(w, h);
  float cx = w / 2.0f, cy = h / 2.0f;
  Rgba glow = state == 2 ? rgb(1.0f, 0.55f, 0.15f) : rgb(1.0f, 0.82f, 0.30f);
  float fill = state == 0 ? 0.18f : 0.38f;
  c.shade([=](float x, float y) {
    float edge = -roundBoxDistance(x, y, cx, cy, cx - 1, cy - 1, 6);
    float frame = clamp01(1.0f - std::fabs(edge - 2.5f) / 2.0f);
    float a = edge < 0 ? 0 : std::max(frame * (state == 0 ? 0.7f : 1.0f), fill);
    return Rgba{glow.r, glow.g, glow.b, a};
  });
  return c;
}

// Ivory paper with faint row lines every row pixels from first (no lines
// when row is 0).
Canvas paperPicture(int w, int h, bool header, float first = 0, float row = 0) {
  Canvas c(w, h);
  c.shade([=](float x, float y) {
    float n = fractalNoise(x * 0.04f, y * 0.04f, 4, 5u);
    Rgba paper = header ? rgb(0.95f, 0.95f, 0.95f) : rgb(0.93f, 0.89f, 0.78f);
    paper = scaled(paper, 0.92f + 0.08f * n);
    float line = row <= 0 || y < first ? 0 : clamp01(1.2f - std::fabs(std::fmod(y - first, row) - 0.5f));
    float side = clamp01(1.5f - std::min(x, w - x));
    float top = header ? clamp01(1.0f - y / 8.0f) * 0.3f : 0;
    paper = mix(paper, rgb(0.55f, 0.45f, 0.32f), std::max(line * 0.35f, side * 0.6f));
    return mix(paper, rgb(1, 1, 1), top);
  });
  return c;
}

// A leather dice cup with a die peeking out.
Canvas throwsPicture(int w, int h) {
  Canvas c(w, h);
  float s = w / 96.0f;
  c.paint([=](float x, float y) { return roundBoxDistance(x, y, 60 * s, 34 * s, 16 * s, 16 * s, 4 * s); },
          [=](float, float y) { return mix(rgb(1, 0.98f, 0.9f), rgb(0.8f, 0.76f, 0.66f), y / h); });
  c.paint([=](float x, float y) { return discDistance(x, y, 60 * s, 34 * s, 4 * s); },
          rgb(0.7f, 0.1f, 0.08f));
  auto cup = [=](float x, float y) {
    float t = clamp01((y - 30 * s) / (58 * s));
    float half = (16 + 8 * t) * s;
    return std::max(std::fabs(x - 36 * s) - half, std::max(30 * s - y, y - 88 * s));
  };
  c.paint(cup, [=](float x, float) {
    float k = 0.6f + 0.5f * std::cos((x - 36 * s) / (28 * s) * 1.4f);
    return scaled(rgb(0.45f, 0.20f, 0.08f), k);
  });
  c.paint([=](float x, float y) { return segmentDistance(x, y, 18 * s, 34 * s, 54 * s, 34 * s) - 3 * s; },
          rgb(0.95f, 0.78f, 0.38f));
  return c;
}

bool writePicture(const std::string &path, const Canvas &c) {
  return writePng(path, c.width(), c.height(), PNG_RGBA, c.rgba8());
}

bool writePieceArt(const std::string &dir, const Piece &p) {
  int w, h;
  pictureSize(p, w, h);
  std::string base = dir + "/" + p.name;
  const char *states[] = {"_n", "_o", "_p"};
  switch (p.art) {
  case Art::None:
  case Art::Clear: return true;
  case Art::Plate:
    for (int s = 0; s < 3; s++)
      if (!writePicture(base + states[s] + ".png", platePicture(w, h, s)))
        return false;
    return true;
  case Art::Cell:
    for (int s = 0; s < 3; s++)
      if (!writePicture(base + states[s] + ".png", cellPicture(w, h, s)))
        return false;
    return true;
  case Art::Panel: return writePicture(base + ".png", panelPicture(w, h, false));
  case Art::Amber: return writePicture(base + ".png", panelPicture(w, h, true));
  case Art::Throws: return writePicture(base + ".png", throwsPicture(w, h));
  case Art::Paper: {
    // Textures are made square with the picture's width as their side, so
    // the tall grid strips get square pictures, stretched over the model;
    // the row lines follow the grid's rows (26 units, after the 30-unit
    // header in the label strip, which is 524 units tall). Plain colour:
    // stored as RGB.
    const int side = 512;
    float k = static_cast<float>(side) / p.height;
    float first = p.height == 524 ? 30 * k : 0;
    Canvas c = paperPicture(side, side, false, first, 26 * k);
    return writePng(base + ".png", c.width(), c.height(), PNG_RGB, c.rgb8());
  }
  case Art::Head: {
    // The header is tinted by the game through the widget colour, so it is
    // a greyscale picture.
    Canvas c = paperPicture(w, h, true);
    return writePng(base + ".png", c.width(), c.height(), PNG_GREY, c.grey8());
  }
  }
  return false;
}

}  // namespace

bool writeMenuArt(const std::string &dataDir) {
  std::string dir = dataDir + "/menu";
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::perror(dir.c_str());
    return false;
  }
  for (const Piece &p : pieces) {
    if (!save3ds(dir + "/" + p.name + ".3ds", {plateMesh(p.name, p.width, p.height)}, {}))
      return false;
    if (!writePieceArt(dir, p))
      return false;
  }
  // Invisible hit areas use a fully transparent picture.
  Canvas clear(8, 8, rgb(0, 0, 0, 0));
  return writePicture(dir + "/clear.png", clear);
}
