// Cylinder against one triangle: the rim line nearest the triangle's
// plane, a second rim line facing away from the triangle's centre, and the
// triangle's edges through the end caps. Points count as inside the
// triangle with a small tolerance at its edges.
#include <cmath>

#include "physics/triangle_shapes.h"

namespace {

const float EDGE_SLACK = 0.00001f;
const float ALONG_NORMAL = 0.99999f;

bool onSegment(float t) { return t > -EDGE_SLACK && t < 1.0f + EDGE_SLACK; }
float clampUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

float planeDistance(const TriangleShape &t, Vector3 p) {
  return t.normal.dot(p) - t.normal.dot(t.vertex[0]);
}

// The line e1-e2 where it crosses the triangle's plane inside the triangle.
bool crossesInside(const TriangleShape &t, Vector3 e1, Vector3 e2, float d1, float d2, Vector3 &x) {
  if (!(d1 * d2 < 0.0f))
    return false;
  const float s = d1 / (d1 - d2);
  if (!onSegment(s))
    return false;
  x = e1 + (e2 - e1) * clampUnit(s);
  return insideTriangle(t, x, EDGE_SLACK);
}

// The rim line on the side of the axis facing the triangle's plane; with the
// axis along the normal it is the axis itself.
int lowestRim(const CylinderShape &c, const TriangleShape &t, ContactSink &sink) {
  const Vector3 n = t.normal, a = c.axis;
  Vector3 down;
  if (!(absFloat(a.dot(n)) > ALONG_NORMAL)) {
    down = a.cross(n).cross(a);
    down.normalize();
  }
  const float half = c.length * 0.5f;
  const Vector3 e1 = c.centre + a * half - down * c.radius;
  const Vector3 e2 = c.centre - a * half - down * c.radius;
  const float d1 = planeDistance(t, e1), d2 = planeDistance(t, e2);
  if (d1 * d2 >= 0.0f && d1 < 0.0f) {
    // The whole line is below: one contact under its middle.
    const Vector3 m = (e1 + e2) * 0.5f;
    const float dm = planeDistance(t, m);
    const Vector3 f = m - n * dm;
    if (!insideTriangle(t, f, EDGE_SLACK))
      return 0;
    if (sink.write)
      sink.append(n, f, f, -dm);
    return 1;
  }
  Vector3 x;
  if (!crossesInside(t, e1, e2, d1, d2, x))
    return 0;
  if (sink.write)
    sink.append(n, x, x, -2.0f * (d1 < d2 ? d1 : d2));
  return 1;
}

int rimAwayFromCentroid(const CylinderShape &c, const TriangleShape &t, ContactSink &sink) {
  Vector3 v = (t.vertex[0] + t.vertex[1] + t.vertex[2]) / 3.0f - c.centre;
  v.normalize();
  const float half = c.length * 0.5f;
  const Vector3 e1 = c.centre + c.axis * half - v * c.radius;
  const Vector3 e2 = c.centre - c.axis * half - v * c.radius;
  const float d1 = planeDistance(t, e1), d2 = planeDistance(t, e2);
  Vector3 x;
  if (!crossesInside(t, e1, e2, d1, d2, x))
    return 0;
  if (sink.write)
    sink.append(t.normal, x, x, -(d1 < d2 ? d1 : d2));
  return 1;
}

// The triangle's edges where they pass through an end cap's disc.
int edgesThroughCap(const TriangleShape &t, Vector3 centre, Vector3 normal, float radius,
                    ContactSink &sink) {
  float d[3];
  for (int k = 0; k < 3; k++)
    d[k] = normal.dot(t.vertex[k] - centre);
  int result = 0;
  for (int k = 0; k < 3; k++) {
    const int j = (k + 1) % 3;
    if (!(d[k] * d[j] < 0.0f))
      continue;
    const float s = d[k] / (d[k] - d[j]);
    if (!onSegment(s))
      continue;
    const Vector3 x = t.vertex[k] + (t.vertex[j] - t.vertex[k]) * s;
    if (!((x - centre).length() < radius))
      continue;
    result = 1;
    if (sink.write)
      sink.append(t.normal, x);
  }
  return result;
}

} // namespace

// A cylinder whose centre lies before the triangle's plane by more than
// its reach along the normal has no part in the plane: that cheap test
// comes first.
int cylinderTriangleContact(const CylinderShape &c, const TriangleShape &t, ContactSink &sink) {
  const float centreDistance = planeDistance(t, c.centre);
  const float along = absFloat(c.axis.dot(t.normal));
  const float across = along < 1.0f ? std::sqrt(1.0f - along * along) : 0.0f;
  const float reach = along * c.length * 0.5f + across * c.radius;
  if (!(centreDistance > 0.0f) || centreDistance > reach + EDGE_SLACK)
    return 0;
  if (lowestRim(c, t, sink) || rimAwayFromCentroid(c, t, sink))
    return 1;
  const float half = c.length * 0.5f;
  const int top = edgesThroughCap(t, c.centre + c.axis * half, c.axis, c.radius, sink);
  const int bottom = edgesThroughCap(t, c.centre - c.axis * half, -c.axis, c.radius, sink);
  return top || bottom ? 1 : 0;
}
