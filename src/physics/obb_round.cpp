// A box of a tree against a sphere (a sphere body or a sphere of a sphere
// tree), and whether a cylinder reaches a gate box of a tree.
#include <cmath>

#include "physics/obb_shapes.h"

namespace {

// q lies inside face f (seen along its outward normal n) when it is on the
// inner side of each of the four sides.
bool insideFace(const ObbBox &box, const BoxFace &f, Vector3 n, Vector3 q) {
  for (int k = 0; k < 4; k++) {
    const Vector3 c = box.point[f.corner[k]];
    const Vector3 next = box.point[f.corner[(k + 1) % 4]];
    if (n.dot((next - c).cross(q - c)) > 0.0f)
      return false;
  }
  return true;
}

// Apart along one of the box's axes or their four diagonals, with the
// sphere's reach R. Otherwise min and normal are the smallest overlap and
// its direction (the centre line when no direction is smaller than the
// distance of the centres).
bool sphereApart(const ObbBox &a, Vector3 d, float R, float &min, Vector3 &normal) {
  const Vector3 h0 = a.halfAxis(0), h1 = a.halfAxis(1), h2 = a.halfAxis(2);
  const Vector3 dirs[7] = {h0, h1, h2, h0 + h1, h0 + h2, h1 + h2, h0 + h1 + h2};
  min = d.length();
  normal = unitOr(d, a.axis[0]);
  for (Vector3 l : dirs) {
    l.normalize();
    const float s = absFloat(h0.dot(l)) + absFloat(h1.dot(l)) + absFloat(h2.dot(l)) + R - absFloat(d.dot(l));
    if (s < 0.0f)
      return true;
    if (s < min) {
      min = s;
      normal = l;
    }
  }
  return false;
}

// One contact for each face the sphere lies over within R.
void sphereFaceContacts(const ObbBox &box, const SphereShape &s, float R, ContactSink &sink) {
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = box.faceNormal(f);
    const float dist = n.dot(s.centre) - n.dot(box.point[f.corner[0]]);
    if (!(dist > 0.0f && dist < R))
      continue;
    const Vector3 q = s.centre - n * s.radius;
    if (insideFace(box, f, n, q))
      sink.append(-n, s.centre - n * dist, q);
  }
}

// Where the box's segments pass through the sphere's surface of radius R.
// The partner point is a segment end inside the sphere when there is one,
// else the crossing itself.
void sphereSegmentContacts(const ObbBox &box, const SphereShape &s, float R, ContactSink &sink) {
  const Vector3 S = s.centre;
  for (const auto &seg : BOX_SEGMENTS) {
    const Vector3 p0 = box.point[seg[0]], p1 = box.point[seg[1]];
    const Vector3 e = p1 - p0, w = p0 - S;
    const float qa = e.dot(e), qb = w.dot(e);
    const float disc = qb * qb - (w.dot(w) - R * R) * qa;
    if (!(qa > 0.0f) || !(disc >= 0.0f))
      continue;
    const float root = std::sqrt(disc);
    const float ts[2] = {(root - qb) / qa, (-qb - root) / qa};
    for (float t : ts) {
      if (!(t >= 0.0f && t <= 1.0f))
        continue;
      const Vector3 x = p0 + e * t;
      Vector3 inside = x;
      if ((p0 - S).length() < s.radius)
        inside = p0;
      if ((p1 - S).length() < s.radius)
        inside = p1;
      sink.append(unitOr(x - S, box.axis[0]), x, inside);
    }
  }
}

}  // namespace

int obbNodeSphereContact(const ObbBox &a, const SphereShape &s, float reach, ObbOverlap &record,
                         ContactSink &sink) {
  const float R = s.radius + reach;
  float min = 0.0f;
  Vector3 normal;
  if (sphereApart(a, s.centre - a.centre, R, min, normal))
    return 0;
  if (a.leaf) {
    record.depth = min;
    record.normal = normal;
  }
  if (!sink.write)
    return 1;
  ObbBox box = a;
  box.buildPoints();
  const int before = sink.written;
  sphereFaceContacts(box, s, R, sink);
  // Edges and centre lines only where no face lies under the sphere.
  if (sink.written == before)
    sphereSegmentContacts(box, s, R, sink);
  return sink.written > before ? 1 : 0;
}

namespace {

// The box around the cylinder (its half axes c) against the node's box.
// The last seven directions are sums of half axes, left unnormalised: only
// the sign of each overlap counts.
bool cylinderBoxApart(const Vector3 c[3], const ObbBox &a, Vector3 d) {
  const Vector3 h[3] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2)};
  Vector3 dirs[13] = {c[0],        c[1],        c[2],        h[0],        h[1],
                      h[2],        h[0] + h[1], h[1] + h[2], h[0] + h[2], h[0] + h[1] + h[2],
                      c[0] + c[1], c[1] + c[2], c[0] + c[2]};
  for (int k = 0; k < 6; k++)
    dirs[k].normalize();
  for (const Vector3 &l : dirs) {
    float s = -absFloat(d.dot(l));
    for (int k = 0; k < 3; k++)
      s += absFloat(c[k].dot(l)) + absFloat(h[k].dot(l));
    if (s < 0.0f)
      return true;
  }
  return false;
}

// The half axes of the box around the cylinder, widened by the margin.
void cylinderBox(const CylinderShape &c, float margin, Vector3 around[3]) {
  Vector3 p1, p2;
  p1.setPerpendicular(c.axis, 0);
  p2.setPerpendicular(c.axis, 1);
  around[0] = p1 * (c.radius + margin);
  around[1] = p2 * (c.radius + margin);
  around[2] = c.axis * (c.length * 0.5f + margin);
}

}  // namespace

int cylinderObbNodeOverlap(const CylinderShape &c, float margin, const ObbBox &a) {
  Vector3 around[3];
  cylinderBox(c, margin, around);
  return cylinderBoxApart(around, a, a.centre - c.centre) ? 0 : 1;
}
