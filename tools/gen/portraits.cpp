// Ten portraits drawn from a few features each: ground, skin, hair style
// and colour, eyes, mouth, clothes and one accessory.
#include <cmath>

#include "gen/images.h"

namespace {

// One row of the table below; its initialisers are positional, so the order of the fields matters.
struct Look {
  Rgba ground, skin, hair, clothes;
  int hairStyle;  // 0 short, 1 long, 2 bald with beard, 3 curls, 4 bun
  int extra;      // 0 none, 1 glasses, 2 hat, 3 earrings, 4 moustache
  // Half the width of the face as a fraction of the picture's side: 0.30 in a 200 pixel picture
  // gives 60 pixels either side of the centre.
  float faceWidth;
};

const Look looks[10] = {
    {rgb(0.20f, 0.35f, 0.60f), rgb(0.96f, 0.80f, 0.66f), rgb(0.35f, 0.20f, 0.08f), rgb(0.70f, 0.15f, 0.12f),
     0, 0, 0.30f},
    {rgb(0.65f, 0.40f, 0.20f), rgb(0.80f, 0.58f, 0.42f), rgb(0.10f, 0.07f, 0.05f), rgb(0.15f, 0.45f, 0.30f),
     1, 3, 0.28f},
    {rgb(0.30f, 0.55f, 0.35f), rgb(0.98f, 0.86f, 0.74f), rgb(0.85f, 0.65f, 0.30f), rgb(0.20f, 0.25f, 0.55f),
     3, 0, 0.29f},
    {rgb(0.55f, 0.25f, 0.45f), rgb(0.55f, 0.36f, 0.24f), rgb(0.08f, 0.06f, 0.05f), rgb(0.85f, 0.70f, 0.25f),
     2, 0, 0.31f},
    {rgb(0.25f, 0.25f, 0.30f), rgb(0.93f, 0.76f, 0.62f), rgb(0.60f, 0.22f, 0.08f), rgb(0.35f, 0.35f, 0.40f),
     4, 1, 0.27f},
    {rgb(0.70f, 0.60f, 0.30f), rgb(0.72f, 0.50f, 0.34f), rgb(0.20f, 0.12f, 0.06f), rgb(0.50f, 0.10f, 0.35f),
     0, 2, 0.30f},
    {rgb(0.15f, 0.45f, 0.50f), rgb(0.99f, 0.84f, 0.72f), rgb(0.75f, 0.75f, 0.78f), rgb(0.30f, 0.20f, 0.12f),
     0, 4, 0.32f},
    {rgb(0.50f, 0.20f, 0.20f), rgb(0.85f, 0.64f, 0.48f), rgb(0.05f, 0.05f, 0.07f), rgb(0.90f, 0.90f, 0.85f),
     1, 1, 0.28f},
    {rgb(0.35f, 0.30f, 0.60f), rgb(0.62f, 0.42f, 0.28f), rgb(0.12f, 0.08f, 0.05f), rgb(0.95f, 0.50f, 0.10f),
     3, 3, 0.30f},
    {rgb(0.40f, 0.50f, 0.25f), rgb(0.95f, 0.78f, 0.64f), rgb(0.90f, 0.85f, 0.60f), rgb(0.10f, 0.30f, 0.60f),
     4, 2, 0.29f},
};

// Approximate signed distance to an ellipse: negative inside, 0 on the edge, positive outside.
// Scaling by the smaller radius makes it exact along the short axis and too small along the long
// one: with radii 4 and 2, the point (8, 0) gives 2 although it lies 4 away. Both radii must be
// non-zero.
float ellipseDistance(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
}

}  // namespace

// Paints from back to front, so each shape covers the earlier ones and the order of the calls
// decides what stays visible. Sizes are fractions of the side n, except for the frame, whose inset
// and corner are fixed in pixels. An index above 9 wraps round, 12 giving looks[2]; it must not be
// negative, as the remainder would be negative too.
Canvas portraitPicture(int index, int n) {
  const Look &k = looks[index % 10];
  Canvas c(n, n);
  float s = static_cast<float>(n);
  c.shade([&](float x, float y) {
    // Distance from a point a little above the middle, as a fraction of the side. The ground fades
    // with it, from a factor of 1.15 there to 0.75 at r = 0.5.
    float r = std::sqrt((x - s * 0.5f) * (x - s * 0.5f) + (y - s * 0.4f) * (y - s * 0.4f)) / s;
    return scaled(k.ground, 1.15f - 0.8f * r);
  });
  // Shoulders and clothes.
  c.paint([&](float x, float y) { return ellipseDistance(x, y, s * 0.5f, s * 1.05f, s * 0.45f, s * 0.32f); },
          [&](float x, float) { return scaled(k.clothes, 0.8f + 0.4f * (1 - std::fabs(x / s - 0.5f) * 2)); });
  // The neck goes over the clothes and under the face, and is darker than the face so that the
  // chin stands out.
  c.paint([&](float x, float y) { return ellipseDistance(x, y, s * 0.5f, s * 0.74f, s * 0.09f, s * 0.1f); },
          scaled(k.skin, 0.85f));
  // The face centre and half width are the base for all the features below. With n = 200 and a
  // faceWidth of 0.30, fw is 60 and the centre is (100, 90).
  float fw = k.faceWidth * s, cx = s * 0.5f, cy = s * 0.45f;
  // Long hair and buns go behind the face.
  if (k.hairStyle == 1)
    c.paint(
        [&](float x, float y) {
          // Wider than the face by a fifth and shifted down, so hair still shows at the sides once
          // the face is painted over it.
          return roundBoxDistance(x, y, cx, cy + s * 0.08f, fw * 1.2f, s * 0.3f, fw * 0.9f);
        },
        k.hair);
  // The bun is centred on the top edge of the face ellipse, so the face and the top hair cover its
  // lower part.
  if (k.hairStyle == 4)
    c.paint([&](float x, float y) { return discDistance(x, y, cx, cy - s * 0.3f, s * 0.1f); }, k.hair);
  auto face = [&](float x, float y) { return ellipseDistance(x, y, cx, cy, fw, s * 0.3f); };
  c.paint(face, [&](float x, float y) {
    // Light comes from the upper left: the factor is 1.05 at the left edge and 0.80 at the right
    // one, and falls by up to 0.1 more towards the chin.
    float light = 1.05f - 0.25f * clamp01((x - cx) / fw + 0.3f) - 0.1f * clamp01((y - cy) / (s * 0.3f));
    return scaled(k.skin, light);
  });
  // Hair on top.
  if (k.hairStyle == 0 || k.hairStyle == 1 || k.hairStyle == 4)
    c.paint(
        [&](float x, float y) {
          // The maximum of two distances is the overlap of the shapes: an ellipse slightly wider
          // than the face, cut off below a straight hairline. At s = 100, cy is 45 and the hair
          // ends at y = 33.
          return std::max(ellipseDistance(x, y, cx, cy - s * 0.06f, fw * 1.08f, s * 0.3f),
                          y - (cy - s * 0.12f));
        },
        k.hair);
  if (k.hairStyle == 3)
    for (int i = 0; i < 9; i++) {
      // Nine discs spread over an arc from 9 to 171 degrees, left to right; i = 4 sits at the top,
      // at 90 degrees.
      float a = 3.14159f * (0.05f + 0.9f * i / 8.0f);
      float px = cx - std::cos(a) * fw, py = cy - s * 0.14f - std::sin(a) * s * 0.18f;
      c.paint([&](float x, float y) { return discDistance(x, y, px, py, s * 0.075f); }, k.hair);
    }
  if (k.hairStyle == 2)
    c.paint(
        [&](float x, float y) {
          // The same overlap with the cut reversed keeps only the part below the line, which makes
          // the beard. The mouth is painted later and stays visible on it.
          return std::max(ellipseDistance(x, y, cx, cy + s * 0.12f, fw * 1.02f, s * 0.2f),
                          (cy + s * 0.06f) - y);
        },
        k.hair);
  // Eyes, brows, nose and mouth.
  for (int side = -1; side <= 1; side += 2) {
    float ex = cx + side * fw * 0.42f, ey = cy - s * 0.02f;
    c.paint([&](float x, float y) { return ellipseDistance(x, y, ex, ey, s * 0.045f, s * 0.03f); },
            rgb(0.98f, 0.98f, 0.95f));
    // The pupil is shifted to the right in both eyes, not mirrored by side, so that they look the
    // same way.
    c.paint([&](float x, float y) { return discDistance(x, y, ex + s * 0.008f, ey, s * 0.02f); },
            rgb(0.15f, 0.22f, 0.30f));
    c.paint(
        [&](float x, float y) {
          // Subtracting s * 0.01 from the distance to a line gives it thickness: the stroke
          // reaches that far on either side.
          return segmentDistance(x, y, ex - s * 0.045f, ey - s * 0.06f, ex + s * 0.04f, ey - s * 0.07f) -
                 s * 0.01f;
        },
        scaled(k.hair, 0.8f));
  }
  c.paint(
      [&](float x, float y) {
        return segmentDistance(x, y, cx, cy + s * 0.0f, cx - s * 0.02f, cy + s * 0.09f) - s * 0.008f;
      },
      scaled(k.skin, 0.75f));
  c.paint(
      [&](float x, float y) {
        // dx runs from -1 to 1 across the mouth, whose half width is 0.08 of the side.
        float dx = (x - cx) / (s * 0.08f);
        // y grows downwards, so the negative term lifts the corners into a smile: at s = 100 the
        // middle lies at y = 61 and the ends at 59.
        float arc = cy + s * 0.16f + dx * dx * s * -0.02f;
        return std::max(std::fabs(y - arc) - s * 0.012f, std::fabs(dx) - 1);
      },
      rgb(0.60f, 0.18f, 0.18f));
  // The accessory.
  if (k.extra == 1)
    for (int side = -1; side <= 1; side += 2) {
      // These centres repeat those of the eye loop above; change both together or the glasses slip
      // off the eyes.
      float ex = cx + side * fw * 0.42f, ey = cy - s * 0.02f;
      // The absolute value turns the disc into a ring around its edge, from 0.055 to 0.075 of the
      // side.
      c.paint([&](float x, float y) { return std::fabs(discDistance(x, y, ex, ey, s * 0.065f)) - s * 0.01f; },
              rgb(0.1f, 0.1f, 0.1f));
    }
  if (k.extra == 2) {
    c.paint(
        [&](float x, float y) {
          return roundBoxDistance(x, y, cx, cy - s * 0.3f, fw * 0.8f, s * 0.12f, s * 0.03f);
        },
        scaled(k.clothes, 0.6f));
    // The brim is wider than the crown and painted after it, so it covers the crown where the two
    // overlap.
    c.paint(
        [&](float x, float y) {
          return roundBoxDistance(x, y, cx, cy - s * 0.2f, fw * 1.4f, s * 0.025f, s * 0.02f);
        },
        scaled(k.clothes, 0.5f));
  }
  if (k.extra == 3)
    for (int side = -1; side <= 1; side += 2)
      c.paint([&](float x,
                  float y) { return discDistance(x, y, cx + side * fw * 1.0f, cy + s * 0.1f, s * 0.025f); },
              rgb(0.95f, 0.80f, 0.30f));
  // Centred at 0.12 of the side below the face centre, just above the mouth at 0.16.
  if (k.extra == 4)
    c.paint(
        [&](float x, float y) { return ellipseDistance(x, y, cx, cy + s * 0.12f, s * 0.09f, s * 0.025f); },
        k.hair);
  // A thin gold frame.
  c.paint([&](float x, float y) { return -roundBoxDistance(x, y, s / 2, s / 2, s / 2 - 2, s / 2 - 2, 6); },
          rgb(0.85f, 0.68f, 0.30f));
  return c;
}
