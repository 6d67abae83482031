// Sphere against one triangle: the face point under the centre, else the
// points where the triangle's edges pierce the sphere, else (a corner
// inside the sphere) the middle of the triangle.
#include <cmath>

#include "physics/triangle_shapes.h"

namespace {

// How far from one plane, as a length and as the cosine of an angle, two
// triangles may lie and still be taken as lying in it; how far beyond an
// edge of a triangle a ball's lowest point may lie and still be taken as
// lying on its face.
const float PLANE_SLACK = 0.000001f;
const float FACE_SLACK = 0.000001f;

struct Bounds {
  Vector3 centre, half;
};

Bounds boundsOf(const TriangleShape &t) {
  Vector3 low = t.vertex[0], high = t.vertex[0];
  for (int k = 1; k < 3; k++) {
    const Vector3 v = t.vertex[k];
    low.set(std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z));
    high.set(std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z));
  }
  return Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
}

// The triangle's bounding box against the sphere along the axes and the
// diagonals between them.
bool boundsReachSphere(const Bounds &b, const SphereShape &s) {
  // Unit already (the diagonals divided by the square roots of 2 and 3).
  const float d2 = 0.70710678f, d3 = 0.57735027f;
  static const Vector3 DIRECTIONS[7] = {Vector3(1, 0, 0),   Vector3(0, 1, 0),   Vector3(0, 0, 1),
                                        Vector3(d2, d2, 0), Vector3(d2, 0, d2), Vector3(0, d2, d2),
                                        Vector3(d3, d3, d3)};
  for (const Vector3 &l : DIRECTIONS) {
    const float reach =
        absFloat(l.x) * b.half.x + absFloat(l.y) * b.half.y + absFloat(l.z) * b.half.z + s.radius;
    if (!(absFloat(l.dot(b.centre - s.centre)) <= reach))
      return false;
  }
  return true;
}

bool cornerInside(const TriangleShape &t, const SphereShape &s) {
  for (const Vector3 &v : t.vertex)
    if ((v - s.centre).length() < s.radius)
      return true;
  return false;
}

// The point of segment a-b nearest to q.
Vector3 nearestOnSegment(Vector3 a, Vector3 b, Vector3 q) {
  const Vector3 d = b - a;
  const float dd = d.lengthSquared();
  if (!(dd > 0.0f))
    return a;
  float t = d.dot(q - a) / dd;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + d * t;
}

}  // namespace

bool sphereOnFace(const SphereShape &s, const TriangleShape &t) {
  const Vector3 n = t.normal;
  const float dist = n.dot(s.centre) - n.dot(t.vertex[0]);
  if (!(dist >= 0.0f && s.radius > dist))
    return false;
  const Vector3 q = s.centre - n * s.radius;
  for (int k = 0; k < 3; k++) {
    const Vector3 a = t.vertex[k], b = t.vertex[(k + 1) % 3];
    if (!((b - a).cross(q - a).dot(n) < FACE_SLACK * (b - a).length()))
      return false;
  }
  return true;
}

void sphereFaceContact(const SphereShape &s, const TriangleShape &t, ContactSink &sink) {
  const Vector3 n = t.normal;
  const float dist = n.dot(s.centre) - n.dot(t.vertex[0]);
  if (sink.write)
    sink.append(n, s.centre - n * s.radius, s.centre - n * dist, s.radius - dist);
}

bool inOnePlane(const TriangleShape &a, const TriangleShape &b) {
  const float apart = a.normal.dot(b.vertex[0] - a.vertex[0]);
  return a.normal.dot(b.normal) > 1.0f - PLANE_SLACK && absFloat(apart) < PLANE_SLACK;
}

int sphereTriangleContact(const SphereShape &s, const TriangleShape &t, ContactSink &sink) {
  // A centre behind the plane, or further before it than the radius, meets
  // nothing of the triangle (its face, edges and corners all lie in the
  // plane): that cheap test comes first.
  const Vector3 n = t.normal;
  const float dist = n.dot(s.centre) - n.dot(t.vertex[0]);
  if (!(dist >= 0.0f && dist <= s.radius))
    return 0;
  const Bounds bounds = boundsOf(t);
  const bool inside = cornerInside(t, s);
  if (!inside && !boundsReachSphere(bounds, s))
    return 0;

  // The face: the sphere's lowest point lies over the triangle.
  if (s.radius > dist && insideTriangle(t, s.centre - n * s.radius, 0.0f)) {
    sphereFaceContact(s, t, sink);
    return 1;
  }

  // The edges: where each pierces the sphere. The partner's point is the
  // edge's point nearest the centre, so the contact sits where the edge
  // meets the sphere however long the edge is.
  int result = 0;
  for (int k = 0; k < 3; k++) {
    const Vector3 a = t.vertex[k], b = t.vertex[(k + 1) % 3], d = b - a, w = a - s.centre;
    float roots[2] = {2.0f, 2.0f}, disc = -1.0f;
    solveQuadratic(d.lengthSquared(), 2.0f * d.dot(w), w.lengthSquared() - s.radius * s.radius, &roots[0],
                   &roots[1], &disc);
    if (!(disc >= 0.0f))
      continue;
    for (float r : roots) {
      if (!(r >= 0.0f && r <= 1.0f))
        continue;
      result = 1;
      if (sink.write)
        sink.append(n, a + d * r, nearestOnSegment(a, b, s.centre));
    }
  }
  if (result || !inside)
    return result;

  // A corner inside the sphere with no face or edge point: the whole
  // triangle lies inside.
  if (sink.write)
    sink.append(n, bounds.centre);
  return 1;
}
