// Cylinder against one triangle: the rims of the end discs and the line of
// the side nearest the triangle's plane, where they lie below it over the
// triangle, and else the triangle's edges through the end caps. Points
// count as inside the triangle with a small tolerance at its edges.
#include <cmath>
#include <initializer_list>

#include "physics/triangle_shapes.h"

namespace {

const float EDGE_SLACK = 0.00001f;
const float ALONG_NORMAL = 0.99999f;

bool onSegment(float t) { return t > -EDGE_SLACK && t < 1.0f + EDGE_SLACK; }
float clampUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

float planeDistance(const TriangleShape &t, Vector3 p) { return t.normal.dot(p) - t.normal.dot(t.vertex[0]); }

// Whether the edge from a to b runs the way that claims the points on it:
// of two triangles sharing an edge, wound alike, exactly one runs it so.
bool claimsEdge(Vector3 a, Vector3 b) {
  const Vector3 d = b - a;
  return d.x > 0.0f || (d.x == 0.0f && (d.z > 0.0f || (d.z == 0.0f && d.y > 0.0f)));
}

// Whether points lie over the triangle, a point on an edge it shares with
// another triangle counted over one of the two alone: within EDGE_SLACK
// (a length) beyond an edge that claims its points, short of it by
// EDGE_SLACK on one that does not. (A slack on the edges' cross products,
// which grow with the edges' length, let a triangle of a few millimetres
// give contacts beyond the cylinder's reach. Counted over both, a rim
// point on the line between two triangles of a floor was two contacts,
// bore twice its share, and turned a cylinder standing there.) The edges
// and their slacks are found once for all the points tested.
struct Owner {
  const TriangleShape &t;
  Vector3 edge[3];
  float slack[3];

  explicit Owner(const TriangleShape &shape) : t(shape) {
    for (int k = 0; k < 3; k++) {
      const Vector3 a = t.vertex[k], b = t.vertex[(k + 1) % 3];
      edge[k] = b - a;
      slack[k] = (claimsEdge(a, b) ? EDGE_SLACK : -EDGE_SLACK) * edge[k].length();
    }
  }
  bool owns(Vector3 x) const {
    for (int k = 0; k < 3; k++)
      if (!(edge[k].cross(x - t.vertex[k]).dot(t.normal) < slack[k]))
        return false;
    return true;
  }
};

// Points of each end's rim that are tested, by the cosine and sine of
// their angle round the axis.
const int RIM_POINTS = 8;
const float RIM_COS[RIM_POINTS] = {1.0f,  0.70710678f,  0.0f, -0.70710678f,
                                   -1.0f, -0.70710678f, 0.0f, 0.70710678f};
const float RIM_SIN[RIM_POINTS] = {0.0f, 0.70710678f,  1.0f,  0.70710678f,
                                   0.0f, -0.70710678f, -1.0f, -0.70710678f};

// Each end's rim, and its centre, where it lies below the triangle's plane
// or within RIM_ON_SURFACE of it, over the triangle, with its depth: a
// cylinder standing on its end stands on the rim all round, not on the
// single point of its axis, round which any push would turn it.
int rimsBelow(const CylinderShape &c, const TriangleShape &t, ContactSink &sink) {
  Vector3 u, v;
  u.setPerpendicular(c.axis, 0);
  v = c.axis.cross(u);
  v.normalize();
  const float half = c.length * 0.5f;
  const float near = RIM_ON_SURFACE * c.radius;
  const Owner owner(t);
  int result = 0;
  for (float end : {1.0f, -1.0f}) {
    const Vector3 centre = c.centre + c.axis * (end * half);
    for (int k = 0; k <= RIM_POINTS; k++) {
      Vector3 p = centre;
      if (k < RIM_POINTS)
        p += (u * RIM_COS[k] + v * RIM_SIN[k]) * c.radius;
      const float d = planeDistance(t, p);
      if (!(d < near))
        continue;
      const Vector3 foot = p - t.normal * d;
      if (!owner.owns(foot))
        continue;
      result = 1;
      if (sink.write)
        sink.append(t.normal, p, foot, -d);
    }
  }
  return result;
}

// The line of the side nearest the triangle's plane, where it runs below
// the plane over the triangle: both ends of that stretch, with their
// depths. A cylinder lying across triangles touches each along the part of
// it that lies over it.
int sideBelow(const CylinderShape &c, const TriangleShape &t, ContactSink &sink) {
  const Vector3 n = t.normal, a = c.axis;
  if (absFloat(a.dot(n)) > ALONG_NORMAL)
    return 0;
  Vector3 down = a.cross(n).cross(a);
  down.normalize();
  const float half = c.length * 0.5f;
  const Vector3 p = c.centre + a * half - down * c.radius;
  const Vector3 e = a * (-2.0f * half);
  // Below the plane, and on the inner side of each edge of the triangle.
  float t0 = 0.0f, t1 = 1.0f;
  auto keep = [&](float f0, float f1) {
    // f0 + t f1 <= 0 on the kept part.
    if (absFloat(f1) < 1e-12f)
      return f0 <= 0.0f;
    const float at = -f0 / f1;
    if (f1 > 0.0f)
      t1 = std::fmin(t1, at);
    else
      t0 = std::fmax(t0, at);
    return t0 <= t1;
  };
  if (!keep(planeDistance(t, p), n.dot(e)))
    return 0;
  for (int k = 0; k < 3; k++) {
    const Vector3 va = t.vertex[k], vb = t.vertex[(k + 1) % 3];
    const Vector3 side = n.cross(vb - va);  // (vb - va) x (x - va) . n = side . (x - va)
    if (!keep(side.dot(p - va) - EDGE_SLACK * (vb - va).length(), side.dot(e)))
      return 0;
  }
  if (sink.write)
    for (float tk : {t0, t1}) {
      const Vector3 x = p + e * clampUnit(tk);
      const float d = planeDistance(t, x);
      sink.append(n, x, x - n * d, -d);
    }
  return 1;
}

// The triangle's edges where they pass through an end cap's disc.
int edgesThroughCap(const TriangleShape &t, Vector3 centre, Vector3 normal, float radius, ContactSink &sink) {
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

}  // namespace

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
  const int rims = rimsBelow(c, t, sink);
  const int side = sideBelow(c, t, sink);
  if (rims || side)
    return 1;
  const float half = c.length * 0.5f;
  const int top = edgesThroughCap(t, c.centre + c.axis * half, c.axis, c.radius, sink);
  const int bottom = edgesThroughCap(t, c.centre - c.axis * half, -c.axis, c.radius, sink);
  return top || bottom ? 1 : 0;
}
