/*
 * Pins down the conventions that the vector, quaternion and plane types share with Matrix4: row
 * vectors multiply from the left, quaternions take radians where the matrix calls take degrees,
 * and normalizing a zero-length value must not produce NaN. Fixed cases give exact numbers, and
 * random ones compare two independent routes to the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/matrix4.h"
#include "math/vector.h"
#include "math_test_util.h"

TEST(Vector3, StartsAtZeroAndNormalizingZeroKeepsIt) {
  Vector3 v;
  EXPECT_TRUE(near(v, Vector3(0, 0, 0), 0));
  v.normalize();
  EXPECT_TRUE(near(v, Vector3(0, 0, 0), 0));
  // In float arithmetic 1e-30 squared underflows to 0, so the computed length can be zero although
  // the vector is not.
  Vector3 tiny(1e-30f, 0, 0);
  tiny.normalize();
  EXPECT_FALSE(std::isnan(tiny.x));
}

TEST(Vector3, ArithmeticAndProducts) {
  Vector3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_TRUE(near(a + b, Vector3(5, 7, 9), 0));
  EXPECT_TRUE(near(b - a, Vector3(3, 3, 3), 0));
  EXPECT_TRUE(near(2.0f * a, a * 2.0f, 0));
  EXPECT_TRUE(near(a / 2.0f, Vector3(0.5f, 1, 1.5f), 1e-7f));
  EXPECT_TRUE(near(a.divideByInt(4), Vector3(0.25f, 0.5f, 0.75f), 1e-7f));
  EXPECT_TRUE(near(scaleVector3ByInt(3, a), Vector3(3, 6, 9), 0));
  EXPECT_FLOAT_EQ(a.dot(4, 5, 6), 32);
  // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_TRUE(near(a.cross(b), Vector3(-3, 6, -3), 0));
  EXPECT_FLOAT_EQ(Vector3(3, 4, 0).length(), 5);
}

TEST(Vector3, PerpendicularIsUnitAndOrthogonal) {
  Vector3 p;
  // This direction equals the default lookAtReference, and the cross product of parallel vectors
  // is zero, so it cannot supply a perpendicular.
  p.setPerpendicular(Vector3(0, -1, 0), 0);
  EXPECT_TRUE(near(p, Vector3(0, 0, -1), 1e-6f));  // the fallback reference
  Random rnd(7);
  for (int i = 0; i < 200; i++) {
    Vector3 d = rnd.vector(5);
    // Very short vectors have no reliable direction, and the length is a divisor below.
    if (d.length() < 0.01f)
      continue;
    for (int flag = 0; flag < 2; flag++) {
      p.setPerpendicular(d, flag);
      EXPECT_NEAR(p.length(), 1.0f, 1e-5f);
      // Dividing by the length turns the dot product into a cosine, so the tolerance means the
      // same for short and long vectors.
      EXPECT_NEAR(p.dot(d) / d.length(), 0.0f, 1e-5f);
    }
  }
}

TEST(Vector3, TransformByMatrixIsRowVectorTimesMatrix) {
  Matrix4 t;
  t.translate(5, 6, 7);
  EXPECT_TRUE(near(Vector3(1, 2, 3) * t, Vector3(6, 8, 10), 0));
}

TEST(Quaternion, AxisIsNormalizedAndZeroStaysFinite) {
  Quaternion q;
  // Half of pi gives w = cos = 0 and sin = 1. Had the axis kept its length of 2, y would come out
  // as 2.
  q.setAxisAngle(Vector3(0, 2, 0), 3.14159265f);
  EXPECT_NEAR(q.w, 0, 1e-6f);
  EXPECT_NEAR(q.y, 1, 1e-6f);
  Quaternion zero(0, 0, 0, 0);
  zero.normalize();
  EXPECT_FALSE(std::isnan(zero.w));
  q = Quaternion(2, 0, 0, 0);
  q.normalize();
  EXPECT_FLOAT_EQ(q.w, 1);
}

// The quaternion of an axis and angle rotates as the matrix rotation about
// the same axis does.
TEST(Quaternion, AgreesWithAxisRotation) {
  Random rnd(11);
  for (int i = 0; i < 500; i++) {
    Vector3 axis = rnd.unitVector();
    float degrees = rnd.uniform(-360, 360);
    Quaternion q;
    // The same angle goes in as radians here and as degrees to rotateAxis.
    q.setAxisAngle(axis, degrees * DEGREES_TO_RADIANS);
    Matrix4 fromQuaternion, fromAxis;
    fromQuaternion.rotateQuaternion(q.w, q.x, q.y, q.z);
    fromAxis.rotateAxis(axis, degrees);
    Vector3 p = rnd.vector(10);
    EXPECT_TRUE(near(p * fromQuaternion, p * fromAxis, 1e-4f));
  }
}

TEST(Quaternion, HamiltonProductComposesRotations) {
  Random rnd(5);
  for (int i = 0; i < 100; i++) {
    Quaternion a, b;
    a.setAxisAngle(rnd.unitVector(), rnd.uniform(-3, 3));
    b.setAxisAngle(rnd.unitVector(), rnd.uniform(-3, 3));
    Quaternion ab = a * b;
    Matrix4 ma, mb, mab;
    ma.rotateQuaternion(a.w, a.x, a.y, a.z);
    mb.rotateQuaternion(b.w, b.x, b.y, b.z);
    mab.rotateQuaternion(ab.w, ab.x, ab.y, ab.z);
    // With row vectors, q = a * b applies b first, then a.
    EXPECT_TRUE(near(mab, mb * ma, 1e-5f));
  }
}

TEST(Plane, NormalizeAndSignedDistance) {
  Plane p(0, 2, 0, -4);
  // Scaling by the normal's length 2 must include d: (0, 2, 0, -4) becomes (0, 1, 0, -2), so the
  // point at y = 5 lies 5 - 2 = 3 in front and one at y = 0 lies 2 behind.
  p.normalize();
  EXPECT_FLOAT_EQ(p.distance(Vector3(0, 5, 0)), 3);
  EXPECT_FLOAT_EQ(p.distance(Vector3(1, 0, 1)), -2);
  Plane degenerate(0, 0, 0, 1);
  degenerate.normalize();
  // A zero normal has no length to divide by, so d keeps its value.
  EXPECT_FLOAT_EQ(degenerate.d, 1);
}

TEST(LookAtReference, DefaultsToMinusY) {
  // Reads the shared global without setting it first, so a test in the same program that changes
  // it has to restore it.
  EXPECT_TRUE(near(lookAtReference, Vector3(0, -1, 0), 0));
  EXPECT_FLOAT_EQ(absFloat(-2.5f), 2.5f);
}
