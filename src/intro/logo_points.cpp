// The logo's point table: the pentagon, four strokes and three arcs of the
// broken circle, every coordinate a six-decimal value.
#include "intro/logo_tubes.h"

#include <cmath>

namespace {

// A z of -1 lies below the -0.5 at which buildLogoPolylines ends a polyline; the drawn points have
// z 0, so the two cannot be confused.
const float END[3] = {0.0f, 0.0f, -1.0f};

// A row with x 99 is a separator, which makeTable replaces with END. The pentagon repeats its
// first point so that closedEnds finds it closed. The strokes repeat the point where a straight
// run meets its corner; cleanedPoints later drops the second copy, as a zero-length step has no
// direction for a ring frame.
const float PENTAGON_AND_STROKES[][2] = {
    // the pentagon, closed
    {-0.000017f, -0.645258f},
    {0.610487f, -0.199380f},
    {0.377310f, 0.522017f},
    {-0.377285f, 0.522017f},
    {-0.610497f, -0.199396f},
    {-0.000017f, -0.645258f},
    {99.0f, 0.0f},
    // three strokes: a straight run, a rounded corner, a straight run
    {-0.778174f, -0.343865f},
    {-0.365537f, -0.346412f},
    {-0.365537f, -0.346412f},
    {-0.358367f, -0.344872f},
    {-0.352064f, -0.342833f},
    {-0.346552f, -0.340317f},
    {-0.341792f, -0.337361f},
    {-0.337714f, -0.333979f},
    {-0.334273f, -0.330219f},
    {-0.331407f, -0.326101f},
    {-0.329072f, -0.321656f},
    {-0.327190f, -0.316908f},
    {-0.325726f, -0.311896f},
    {-0.324611f, -0.306648f},
    {-0.323804f, -0.301199f},
    {-0.323233f, -0.295561f},
    {-0.322855f, -0.289782f},
    {-0.322603f, -0.283880f},
    {-0.321611f, 0.329167f},
    {99.0f, 0.0f},
    {0.279578f, 0.331722f},
    {-0.018942f, 0.331722f},
    {-0.018942f, 0.331722f},
    {-0.024844f, 0.331069f},
    {-0.030218f, 0.329738f},
    {-0.035080f, 0.327781f},
    {-0.039458f, 0.325242f},
    {-0.043367f, 0.322175f},
    {-0.046840f, 0.318608f},
    {-0.049891f, 0.314600f},
    {-0.052540f, 0.310179f},
    {-0.054812f, 0.305411f},
    {-0.056729f, 0.300328f},
    {-0.058312f, 0.294978f},
    {-0.059592f, 0.289403f},
    {-0.060576f, 0.283655f},
    {-0.061304f, 0.277765f},
    {-0.061785f, 0.271793f},
    {-0.062875f, -0.341321f},
    {99.0f, 0.0f},
    {0.699424f, 0.431088f},
    {0.269341f, -0.000388f},
    {0.269341f, -0.000388f},
    {0.262058f, -0.008609f},
    {0.256085f, -0.016746f},
    {0.251365f, -0.024805f},
    {0.247865f, -0.032802f},
    {0.245526f, -0.040723f},
    {0.244326f, -0.048597f},
    {0.244204f, -0.056416f},
    {0.245129f, -0.064199f},
    {0.247042f, -0.071939f},
    {0.249920f, -0.079652f},
    {0.253708f, -0.087341f},
    {0.258369f, -0.095022f},
    {0.263853f, -0.102687f},
    {0.270121f, -0.110361f},
    {0.277133f, -0.118038f},
    {0.608566f, -0.451187f},
    {99.0f, 0.0f},
    // the short straight stroke
    {0.182397f, -0.337085f},
    {0.182397f, 0.160076f},
    {99.0f, 0.0f},
};

// The arcs of the broken circle run over these steps of 360/128 degrees.
const int ARCS[][2] = {{13, 72}, {78, 113}, {118, 135}};
const float CIRCLE_RADIUS = 0.645258f;

// Twelve arc coordinates are one millionth away from the rounded circle.
struct ArcException {
  // Counted as appendArc counts, without wrapping at 128: step 129 is listed as 129, not 1.
  int step;
  int axis;  // 0 x, 1 y
  float value;
};
// At step 22 the computed x is about 0.3041725, which rounds to 0.304173, while the table needs
// 0.304172.
const ArcException ARC_EXCEPTIONS[] = {
    {22, 0, 0.304172f},  {26, 0, 0.187308f},   {86, 0, -0.304172f},  {88, 0, -0.246929f},
    {90, 0, -0.187308f}, {98, 0, 0.063247f},   {105, 0, 0.275884f},  {54, 1, 0.304172f},
    {56, 1, 0.246929f},  {118, 1, -0.304172f}, {122, 1, -0.187308f}, {129, 1, 0.031662f},
};

float sixDecimals(double v) { return static_cast<float>(std::round(v * 1e6) / 1e6); }

void appendPoint(std::vector<float> *t, float x, float y, float z) {
  t->push_back(x);
  t->push_back(y);
  t->push_back(z);
}

// Both end steps are included, so {13, 72} gives 60 points and then a terminator. Steps past 128
// go on into the next turn: {118, 135} crosses the positive x axis as one unbroken arc.
void appendArc(std::vector<float> *t, int from, int to) {
  const double pi = 3.14159265358979323846;
  for (int k = from; k <= to; k++) {
    double angle = k * (360.0 / 128.0) * pi / 180.0;
    float xy[2] = {sixDecimals(CIRCLE_RADIUS * std::cos(angle)),
                   sixDecimals(CIRCLE_RADIUS * std::sin(angle))};
    for (const ArcException &e : ARC_EXCEPTIONS)
      if (e.step == k)
        xy[e.axis] = e.value;
    appendPoint(t, xy[0], xy[1], 0.0f);
  }
  appendPoint(t, END[0], END[1], END[2]);
}

std::vector<float> makeTable() {
  std::vector<float> t;
  for (const auto &p : PENTAGON_AND_STROKES) {
    if (p[0] == 99.0f)
      appendPoint(&t, END[0], END[1], END[2]);
    else
      appendPoint(&t, p[0], p[1], 0.0f);
  }
  // The arcs must follow the five shapes above: buildLogoTubes counts polylines and gives open
  // ones from the sixth on the arc material.
  for (const auto &arc : ARCS)
    appendArc(&t, arc[0], arc[1]);
  // The last arc has already added its own terminator, so this one makes the pair that ends the
  // table.
  appendPoint(&t, END[0], END[1], END[2]);
  return t;
}

}  // namespace

const std::vector<float> &logoPointTable() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<float> table = makeTable();
  return table;
}
