/*
 * Builds a die face from layered shapes, each blended over the last, so their order matters:
 * shadow (style 2), body, then pips. The pip table works in face units, which the painter maps
 * onto the body after any inset. Nothing checks value, so callers must keep it within 1 to 6.
 */
#include "gen/dice_art.h"

#include <cmath>

namespace {

// Pip centres in face units (0..1), by value; a face of value v has v pips.
void pipPosition(int value, int i, float &px, float &py) {
  static const float lo = 0.25f, mid = 0.5f, hi = 0.75f;
  // Row 0 is empty so that value indexes the table directly; i must stay below value, as unused
  // slots hold zeros.
  static const float layouts[7][6][2] = {
      {},
      {{mid, mid}},
      {{lo, lo}, {hi, hi}},
      {{lo, lo}, {mid, mid}, {hi, hi}},
      {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}},
      {{lo, lo}, {hi, lo}, {mid, mid}, {lo, hi}, {hi, hi}},
      {{lo, lo}, {hi, lo}, {lo, mid}, {hi, mid}, {lo, hi}, {hi, hi}},
  };
  px = layouts[value][i][0];
  py = layouts[value][i][1];
}

}  // namespace

void paintDieFace(Canvas &c, float x, float y, float size, int value, int style) {
  float cx = x + size / 2, cy = y + size / 2;
  float radius = size * (style == 1 ? 0.2f : 0.14f);
  float inset = style == 2 ? size * 0.06f : 0;
  float half = size / 2 - inset;
  if (style == 2) {
    c.paint(
        [=](float px, float py) {
          // Subtracting 2 grows the shadow by two pixels at any face size.
          return roundBoxDistance(px, py, cx + size * 0.04f, cy + size * 0.05f, half, half, radius) - 2;
        },
        rgb(0, 0, 0, 0.35f));
  }
  Rgba body0 = style == 1 ? rgb(0.98f, 0.93f, 0.80f) : rgb(1.0f, 0.98f, 0.92f);
  Rgba body1 = style == 1 ? rgb(0.86f, 0.76f, 0.56f) : rgb(0.80f, 0.76f, 0.66f);
  c.paint([=](float px, float py) { return roundBoxDistance(px, py, cx, cy, half, half, radius); },
          [=](float px, float py) {
            // Light from the top left; the rounded edge darkens.
            float edge = -roundBoxDistance(px, py, cx, cy, half, half, radius) / (size * 0.12f);
            // Runs from 0 at the top left corner to 1 at the bottom right.
            float t = clamp01(((px - x) + (py - y)) / (2 * size));
            Rgba body = mix(body0, body1, t * 0.6f);
            return scaled(body, 0.72f + 0.28f * clamp01(edge));
          });
  Rgba pip = style == 1 ? rgb(0.12f, 0.10f, 0.18f) : rgb(0.55f, 0.04f, 0.05f);
  if (style == 0 && value == 1)
    pip = rgb(0.70f, 0.05f, 0.06f);
  float pipRadius = size * (value == 1 ? 0.11f : 0.085f);
  for (int i = 0; i < value; i++) {
    float u, v;
    pipPosition(value, i, u, v);
    // With size 64 and style 2, inset is 3.84 and half 28.16, so u = 0.25 lands 17.92 pixels from
    // x.
    float px0 = x + inset + u * 2 * half, py0 = y + inset + v * 2 * half;
    // A pip is a hollow: dark rim at the top left, lit bottom right.
    c.paint([=](float px, float py) { return discDistance(px, py, px0, py0, pipRadius); },
            [=](float px, float py) {
              // Brightness is 0.55 at the top left rim, 0.85 at the centre and 1.15 at the bottom
              // right.
              float d = ((px - px0) + (py - py0)) / (2 * pipRadius);
              return scaled(pip, 0.55f + 0.6f * clamp01(0.5f + d));
            });
  }
}
