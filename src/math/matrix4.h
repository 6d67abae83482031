// The one 4x4 transform of the system, with the conventions every caller
// relies on: row vectors (p' = p * M), translation in the last row, angles
// in degrees, and every incremental operation multiplying on the right
// (M := M * X), so the first transform named is the first applied.
#ifndef QUORVEL_MATH_MATRIX4_H
#define QUORVEL_MATH_MATRIX4_H

#include "math/vector.h"

const float DEGREES_TO_RADIANS = 0.017453292f;

class Matrix4 {
public:
  float m[4][4];

  Matrix4() { setIdentity(); }

  void setIdentity();
  void set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
           float m21, float m22, float m23, float m30, float m31, float m32, float m33);
  void setTranspose(Matrix4 a);

  void rotateAxis(Vector3 axis, float degrees);
  void rotateEuler(float a, float b, float c);
  void translate(float x, float y, float z);
  void scale(float x, float y, float z);
  void rotateQuaternion(float w, float x, float y, float z);

  // View matrix of an eye looking along direction (not at a target point),
  // up being the negation of lookAtReference; roll in degrees.
  void lookAt(Vector3 eye, Vector3 direction, float roll);

  // Gauss-Jordan inverse; the caller passes an invertible matrix.
  void setInverse(Matrix4 a);

  float *data() { return &m[0][0]; }
  const float *data() const { return &m[0][0]; }

private:
  void multiplyRight(const Matrix4 &x);
};

// Standard product, element [i][j] = sum over k of a[i][k] * b[k][j].
Matrix4 operator*(const Matrix4 &a, const Matrix4 &b);

#endif
