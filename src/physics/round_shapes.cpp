/*
 * Copies a body's pose and size into world-space shapes, which go stale once the body moves, and
 * solves the line and quadratic equations without shared state.
 */
#include "physics/round_shapes.h"

#include <cmath>

#include "math/matrix4.h"

SphereShape sphereOf(const RigidBody &body) { return SphereShape{body.position, body.radius}; }

float boundingRadius(const RigidBody &body) {
  if (body.shapeType != SHAPE_CYLINDER)
    return body.radius;
  // Centre to rim is a hypotenuse: radius 3 and length 8 give 5.
  const float half = 0.5f * body.cylinderLength;
  return std::sqrt(body.radius * body.radius + half * half);
}

CylinderShape cylinderOf(const RigidBody &body) {
  Matrix4 r;
  body.rotationMatrix(r);
  CylinderShape c;
  c.centre = body.position;
  c.axis = body.cylinderAxis * r;
  c.axis.normalize();
  c.radius = body.radius;
  c.length = body.cylinderLength;
  return c;
}

// The crossing of the plane through q across n with the segment from p to
// p + 5n.
Vector3 pointOnLineNearest(Vector3 q, Vector3 p, Vector3 n) {
  const float s0 = n.dot(p) - n.dot(q);
  const float s1 = n.dot(p + n * 5.0f) - n.dot(q);
  // Guards the division below when n is zero or too short to register.
  if (!(s1 - s0 != 0.0f))
    return p;
  // The offset from the plane runs linearly from s0 to s1: -2 and 3 give t = 0.4, so p + 2n.
  const float t = -s0 / (s1 - s0);
  return p + n * (t * 5.0f);
}

void solveQuadratic(float a, float b, float c, float *root1, float *root2, float *discriminant) {
  *discriminant = b * b - 4.0f * a * c;
  if (a == 0.0f) {
    if (b == 0.0f) {
      *discriminant = -1.0f;
      return;
    }
    *root1 = *root2 = -c / b;
    return;
  }
  if (*discriminant >= 0.0f) {
    // root1 is the larger root when a > 0, the smaller when a < 0.
    const float s = std::sqrt(*discriminant);
    *root1 = (s - b) / (2.0f * a);
    *root2 = (-b - s) / (2.0f * a);
  }
}
