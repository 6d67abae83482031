// What a body asleep must be, seen from outside the solver: held up by the
// contacts the narrow phase finds at its pose now (its centre over the
// polygon of their points), and in a pose that can hold under gravity: a
// die flat on a face, a cylinder upright or on its side, a ball on a
// sphere tree in a hollow of four of its leaf spheres.
#ifndef QUORVEL_TESTS_PHYSICS_REST_POSE_H
#define QUORVEL_TESTS_PHYSICS_REST_POSE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/matrix4.h"
#include "math/rigid_body.h"

struct PlanePoint {
  float u, v;
};

// Whether the origin lies within `slack` of the convex hull of the points.
inline bool originOverPoints(std::vector<PlanePoint> p, float slack) {
  if (p.empty())
    return false;
  auto cross = [](PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u);
  };
  std::sort(p.begin(), p.end(),
            [](PlanePoint a, PlanePoint b) { return a.u < b.u || (a.u == b.u && a.v < b.v); });
  // Andrew's monotone chain, counter-clockwise.
  std::vector<PlanePoint> hull(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); i++) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f)
      k--;
    hull[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f)
      k--;
    hull[k++] = p[i];
  }
  hull.resize(k > 1 ? k - 1 : 1);
  // Distance from the origin to a segment of the hull.
  auto gap = [](PlanePoint a, PlanePoint b) {
    const float du = b.u - a.u, dv = b.v - a.v, len2 = du * du + dv * dv;
    float t = len2 > 0.0f ? -(a.u * du + a.v * dv) / len2 : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return std::hypot(a.u + t * du, a.v + t * dv);
  };
  if (hull.size() < 3)
    return gap(hull.front(), hull.back()) <= slack;
  const PlanePoint o{0.0f, 0.0f};
  bool inside = true;
  float nearest = gap(hull.back(), hull.front());
  for (size_t i = 0; i < hull.size(); i++) {
    const PlanePoint a = hull[i], b = hull[(i + 1) % hull.size()];
    inside = inside && cross(a, b, o) >= 0.0f;
    nearest = std::fmin(nearest, gap(a, b));
  }
  return inside || nearest <= slack;
}

// The angle in radians of the turn from orientation q to p, read from the
// turn between them (q* p), so that two orientations alike give 0 even
// when they are not quite of unit length (the cosine alone, near 1, reads
// a thousandth of a radian into a rounding of the length).
inline float turnBetween(const Quaternion &q, const Quaternion &p) {
  const Vector3 qv(q.x, q.y, q.z), pv(p.x, p.y, p.z);
  const Vector3 axis = pv * q.w - qv * p.w - qv.cross(pv);
  const float cosine = q.w * p.w + qv.dot(pv);
  return 2.0f * std::atan2(axis.length(), std::fabs(cosine));
}

// The world directions of the body's three axes.
inline void bodyAxes(const RigidBody &b, Vector3 out[3]) {
  Matrix4 r;
  b.rotationMatrix(r);
  const Vector3 unit[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  for (int k = 0; k < 3; k++)
    out[k] = unit[k] * r;
}

// The angle in degrees by which the nearest of the body's axes leans from
// the vertical: 0 for a die flat on a face.
inline float tiltFromFlat(const RigidBody &b) {
  Vector3 a[3];
  bodyAxes(b, a);
  float best = 0.0f;
  for (const Vector3 &x : a)
    best = std::fmax(best, std::fabs(x.y) / x.length());
  return std::acos(std::fmin(1.0f, best)) * 57.29578f;
}

// The angle in degrees by which a cylinder's axis leans from upright or
// from lying, whichever is nearer.
inline float tiltFromUprightOrLying(const RigidBody &b) {
  Matrix4 r;
  b.rotationMatrix(r);
  Vector3 a = b.cylinderAxis * r;
  a.normalize();
  const float fromUp = std::acos(std::fmin(1.0f, std::fabs(a.y)));
  return std::fmin(fromUp, std::fabs(1.5707963f - fromUp)) * 57.29578f;
}

// Whether a ball of radius h lies in a hollow of four leaf spheres of a
// sphere-tree die of half extent h (spheres of radius h / 3, two thirds of
// h apart): its centre (2 + sqrt 14) h / 3 out from the die's centre along
// a face's normal, within `height`, and over the hollow, h / 3 from the
// centre along each of the face's axes, nearer to it than to the groove
// between two of the spheres or the top of one (half that way, h / 6).
// off is the height's miss, as a share of h.
inline bool inHollow(const RigidBody &die, Vector3 ball, float h, float height, float &off) {
  Vector3 a[3];
  bodyAxes(die, a);
  const Vector3 d = ball - die.position;
  const float out = (2.0f + std::sqrt(14.0f)) / 3.0f;
  off = 1e30f;
  for (int f = 0; f < 3; f++) {
    const float w = std::fabs(d.dot(a[f])) / h - out;
    const float s = std::fabs(d.dot(a[(f + 1) % 3])) / h - 1.0f / 3.0f;
    const float t = std::fabs(d.dot(a[(f + 2) % 3])) / h - 1.0f / 3.0f;
    if (std::hypot(s, t) < 1.0f / 6.0f)
      off = std::fmin(off, std::fabs(w));
  }
  return off * h < height;
}

#endif
