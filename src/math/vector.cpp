/*
 * Implements the longer operations on vectors, planes and quaternions, mostly as pure arithmetic
 * on their arguments. The normalisations leave zero-length input untouched, so callers may get a
 * non-unit result. The shared mutable state is lookAtReference, which setLookAtReference
 * overwrites without normalising.
 */
#include "math/vector.h"

#include <cmath>

#include "math/matrix4.h"

Vector3 lookAtReference(0.0f, -1.0f, 0.0f);
const Vector3 unitX(1.0f, 0.0f, 0.0f);
const Vector3 unitY(0.0f, 1.0f, 0.0f);
const Vector3 unitZ(0.0f, 0.0f, 1.0f);
const Vector3 zeroVector(0.0f, 0.0f, 0.0f);

void Vector3::setPerpendicular(Vector3 direction, int flag) {
  Vector3 d = direction;
  d.normalize();
  // A fixed reference, independent of lookAtReference; swapped for
  // (0, 0, -1) when nearly parallel to the direction.
  Vector3 r(0.0f, -1.0f, 0.0f);
  if (absFloat(r.dot(d)) > 0.999f)
    r = Vector3(r.z, r.x, r.y);
  // Removing the part of r along d leaves a right angle: d = (1, 0, 0) gives u = (0, -1, 0), and
  // flag 1 then yields (0, 0, -1).
  Vector3 u = r - d * r.dot(d);
  u.normalize();
  if (flag == 0) {
    *this = u;
    return;
  }
  Vector3 v = d.cross(u);
  v.normalize();
  *this = v;
}

Vector3 operator*(Vector3 p, const Matrix4 &m) {
  return Vector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                 p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                 p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

void Plane::normalize() {
  float len = std::sqrt(a * a + b * b + c * c);
  if (len <= 0.0f)
    return;
  a /= len;
  b /= len;
  c /= len;
  // d must shrink with the normal or the plane would move: (0, 2, 0, -4) becomes (0, 1, 0, -2),
  // still y = 2.
  d /= len;
}

void Quaternion::setAxisAngle(Vector3 axis, float angle) {
  axis.normalize();
  float s = std::sin(angle / 2.0f);
  w = std::cos(angle / 2.0f);
  x = s * axis.x;
  y = s * axis.y;
  z = s * axis.z;
}

float Quaternion::length() const { return std::sqrt(w * w + x * x + y * y + z * z); }

void Quaternion::normalize() {
  float len = length();
  if (len <= 0.0f)
    return;
  w /= len;
  x /= len;
  y /= len;
  z /= len;
}

Quaternion operator*(const Quaternion &a, const Quaternion &b) {
  Vector3 av(a.x, a.y, a.z), bv(b.x, b.y, b.z);
  // The cross term changes sign when a and b swap, so operand order matters.
  Vector3 v = bv * a.w + av * b.w + av.cross(bv);
  return Quaternion(a.w * b.w - av.dot(bv), v.x, v.y, v.z);
}

void setLookAtReference(float x, float y, float z) { lookAtReference.set(x, y, z); }
