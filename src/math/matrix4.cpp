/*
 * Fills, multiplies and inverts 4x4 transforms. Each incremental operation builds its own matrix
 * from a local that starts as the identity and passes it to multiplyRight, so it acts after
 * whatever the matrix already holds. lookAt chains such steps from a fresh identity, while
 * setInverse uses row operations. setTranspose and setInverse take their source by value, so a
 * matrix may be given itself.
 */
#include "math/matrix4.h"

#include <cmath>
#include <utility>

void Matrix4::setIdentity() {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void Matrix4::set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                  float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
  const float v[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
  for (int i = 0; i < 16; i++)
    m[i / 4][i % 4] = v[i];
}

void Matrix4::setTranspose(Matrix4 a) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      m[i][j] = a.m[j][i];
}

Matrix4 operator*(const Matrix4 &a, const Matrix4 &b) {
  Matrix4 r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float s = 0.0f;
      for (int k = 0; k < 4; k++)
        s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Through a temporary, so this matrix may also be an input.
void Matrix4::multiplyRight(const Matrix4 &x) { *this = *this * x; }

// The axis must already have unit length, since its components enter the matrix as they come. A
// positive angle about z turns x towards y: at 90 degrees the first row is (0, 1, 0).
void Matrix4::rotateAxis(Vector3 axis, float degrees) {
  float angle = degrees * DEGREES_TO_RADIANS;
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Matrix4 r;
  r.set(c + x * x * t, x * y * t + z * s, x * z * t - y * s, 0.0f, x * y * t - z * s, c + y * y * t,
        y * z * t + x * s, 0.0f, x * z * t + y * s, y * z * t - x * s, c + z * z * t, 0.0f, 0.0f, 0.0f, 0.0f,
        1.0f);
  multiplyRight(r);
}

// The combined matrix turns about x, then y, then z, each in the opposite sense to rotateAxis:
// with c = 90 alone the first row is (0, -1, 0), so x goes to -y.
void Matrix4::rotateEuler(float a, float b, float c) {
  a *= DEGREES_TO_RADIANS;
  b *= DEGREES_TO_RADIANS;
  c *= DEGREES_TO_RADIANS;
  float sa = std::sin(a), ca = std::cos(a);
  float sb = std::sin(b), cb = std::cos(b);
  float sc = std::sin(c), cc = std::cos(c);
  Matrix4 r;
  r.set(cb * cc, -cb * sc, sb, 0.0f, sa * sb * cc + ca * sc, ca * cc - sa * sb * sc, -sa * cb, 0.0f,
        sa * sc - ca * sb * cc, ca * sb * sc + sa * cc, ca * cb, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  multiplyRight(r);
}

void Matrix4::translate(float x, float y, float z) {
  Matrix4 t;
  t.m[3][0] = x;
  t.m[3][1] = y;
  t.m[3][2] = z;
  multiplyRight(t);
}

void Matrix4::scale(float x, float y, float z) {
  Matrix4 s;
  s.m[0][0] = x;
  s.m[1][1] = y;
  s.m[2][2] = z;
  multiplyRight(s);
}

void Matrix4::rotateQuaternion(float w, float x, float y, float z) {
  Matrix4 r;
  r.set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,
        2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,
        2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f, 0.0f, 0.0f, 0.0f,
        1.0f);
  multiplyRight(r);
}

void Matrix4::lookAt(Vector3 eye, Vector3 direction, float roll) {
  setIdentity();
  translate(-eye.x, -eye.y, -eye.z);

  Vector3 d = direction;
  d.normalize();
  Vector3 r = lookAtReference;
  // A direction almost parallel to the reference would leave u with nearly no length, so the
  // reference's components are cycled, for example (0, 1, 0) to (0, 0, 1).
  if (absFloat(r.dot(d)) > 0.9999f)
    r = Vector3(r.z, r.x, r.y);
  Vector3 u = r - d * r.dot(d);
  u.normalize();
  Vector3 v = d.cross(u);
  v.normalize();

  // Columns 0, 1, 2 are u, v, d.
  Matrix4 basis;
  basis.set(u.x, v.x, d.x, 0.0f, u.y, v.y, d.y, 0.0f, u.z, v.z, d.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  multiplyRight(basis);
  // The added quarter turn maps (x, y) to (y, -x): u, the reference side, lands on -y, which puts
  // its opposite at the top when roll is 0.
  rotateEuler(0.0f, 0.0f, roll + 90.0f);
}

void Matrix4::setInverse(Matrix4 a) {
  Matrix4 &w = a;
  setIdentity();
  for (int i = 0; i < 4; i++) {
    // The pivot is chosen against the diagonal element, not the best so
    // far: the last row that beats the diagonal wins.
    int p = i;
    // With 1 on the diagonal and 3, then 2 below it, the row holding 2 is taken. A zero diagonal
    // still gives way to a non-zero entry below when there is one.
    for (int j = i + 1; j < 4; j++)
      if (absFloat(w.m[j][i]) > absFloat(w.m[i][i]))
        p = j;
    if (p != i)
      for (int c = 0; c < 4; c++) {
        std::swap(w.m[p][c], w.m[i][c]);
        std::swap(m[p][c], m[i][c]);
      }
    // Held in a local because the division turns w.m[i][i] into 1 at c == i; f below is saved for
    // the same reason.
    float pivot = w.m[i][i];
    for (int c = 0; c < 4; c++) {
      w.m[i][c] /= pivot;
      m[i][c] /= pivot;
    }
    for (int k = 0; k < 4; k++) {
      if (k == i)
        continue;
      float f = w.m[k][i];
      for (int c = 0; c < 4; c++) {
        w.m[k][c] -= f * w.m[i][c];
        m[k][c] -= f * m[i][c];
      }
    }
  }
}
