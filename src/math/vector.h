// Small value types of 32-bit floats shared by every subsystem: texture
// coordinates, points and directions, four-float colours, planes and
// rotations. None of them allocates.
#ifndef QUORVEL_MATH_VECTOR_H
#define QUORVEL_MATH_VECTOR_H

#include <cmath>

class Matrix4;

// Inline, with the length and normalisation below: the contact routines of
// the physics call them in their innermost loops.
inline float absFloat(float f) { return std::fabs(f); }

struct Vector2 {
  float u = 0.0f, v = 0.0f;

  void set(float u_, float v_) {
    u = u_;
    v = v_;
  }
};

struct Vector3 {
  // Members start at zero: arrays of vectors (inside bodies and meshes) are
  // then defined before their owners fill them.
  float x = 0.0f, y = 0.0f, z = 0.0f;

  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  Vector3 operator+(Vector3 b) const { return Vector3(x + b.x, y + b.y, z + b.z); }
  Vector3 operator-(Vector3 b) const { return Vector3(x - b.x, y - b.y, z - b.z); }
  Vector3 operator-() const { return Vector3(-x, -y, -z); }
  Vector3 &operator+=(Vector3 b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }
  Vector3 &operator-=(Vector3 b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
  }
  Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
  // Division is a multiplication by the reciprocal, as the physics expects.
  Vector3 operator/(float s) const { return *this * (1.0f / s); }
  Vector3 divideByInt(int n) const { return *this * (1.0f / static_cast<float>(n)); }

  float dot(float bx, float by, float bz) const { return x * bx + y * by + z * bz; }
  float dot(Vector3 b) const { return dot(b.x, b.y, b.z); }
  Vector3 cross(Vector3 b) const { return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(lengthSquared()); }

  // Divides by the length when it is positive; a zero vector stays as it is.
  void normalize() {
    const float len = length();
    if (len > 0.0f) {
      x /= len;
      y /= len;
      z /= len;
    }
  }

  // Makes this a unit vector perpendicular to direction (flag 0), or the
  // cross product of direction with that one (flag non-zero).
  void setPerpendicular(Vector3 direction, int flag);
};

inline Vector3 operator*(float s, Vector3 a) { return a * s; }
inline Vector3 scaleVector3ByInt(int n, Vector3 a) { return a * static_cast<float>(n); }

// The point (x, y, z, 1) times M as a row vector; w is dropped.
Vector3 operator*(Vector3 p, const Matrix4 &m);

struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  Vector4() = default;
  Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  void set(float x_, float y_, float z_, float w_) {
    x = x_;
    y = y_;
    z = z_;
    w = w_;
  }
};

// a*x + b*y + c*z + d = 0
struct Plane {
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

  Plane() = default;
  Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}

  // Scales the four coefficients so that (a, b, c) has unit length; a plane
  // with a zero normal is left unchanged instead of becoming NaN.
  void normalize();
  float distance(Vector3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// Rotation stored w first; angles in radians.
struct Quaternion {
  float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;

  Quaternion() = default;
  Quaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}

  void setIdentity() {
    w = 1.0f;
    x = y = z = 0.0f;
  }
  void setAxisAngle(Vector3 axis, float angle);
  float length() const;
  // Divides by the length; a zero quaternion is left unchanged.
  void normalize();
};

// Hamilton product, w first.
Quaternion operator*(const Quaternion &a, const Quaternion &b);

// The negation of this vector is the up direction of every look-at view.
extern Vector3 lookAtReference;
void setLookAtReference(float x, float y, float z);

extern const Vector3 unitX;
extern const Vector3 unitY;
extern const Vector3 unitZ;
extern const Vector3 zeroVector;

#endif
