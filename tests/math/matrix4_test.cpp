#include <gtest/gtest.h>

#include "math/matrix4.h"
#include "math_test_util.h"

TEST(Matrix4, OperationsMultiplyOnTheRight) {
  Matrix4 m;
  m.translate(1, 2, 3);
  m.rotateEuler(0, 90, 0);
  EXPECT_TRUE(near(Vector3(0, 0, 0) * m, Vector3(-3, 2, 1), 1e-5f));
  EXPECT_TRUE(near(Vector3(1, 0, 0) * m, Vector3(-3, 2, 2), 1e-5f));

  Matrix4 r;
  r.rotateAxis(Vector3(0, 0, 1), 90);
  EXPECT_TRUE(near(Vector3(1, 0, 0) * r, Vector3(0, 1, 0), 1e-6f));

  Matrix4 s;
  s.scale(2, 3, 4);
  s.translate(1, 1, 1);
  EXPECT_TRUE(near(Vector3(1, 1, 1) * s, Vector3(3, 4, 5), 0));
}

TEST(Matrix4, SetAndTranspose) {
  Matrix4 a;
  a.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_FLOAT_EQ(a.data()[6], 7);
  Matrix4 t;
  t.setTranspose(a);
  EXPECT_FLOAT_EQ(t.m[2][1], a.m[1][2]);
  EXPECT_FLOAT_EQ(t.m[3][0], 4);
}

// The Euler matrix holds Rx(a) Ry(b) Rz(c) of column vectors element for
// element, so for row vectors it turns by -a about x, then -b about y, then
// -c about z; the axis rotation is built independently and agrees.
TEST(Matrix4, EulerIsThreeAxisRotations) {
  Random rnd(13);
  for (int i = 0; i < 300; i++) {
    float a = rnd.uniform(-180, 180), b = rnd.uniform(-180, 180), c = rnd.uniform(-180, 180);
    Matrix4 euler, axes;
    euler.rotateEuler(a, b, c);
    axes.rotateAxis(Vector3(1, 0, 0), -a);
    axes.rotateAxis(Vector3(0, 1, 0), -b);
    axes.rotateAxis(Vector3(0, 0, 1), -c);
    EXPECT_TRUE(near(euler, axes, 1e-5f)) << a << " " << b << " " << c;
  }
}

static Matrix4 randomRigid(Random &rnd) {
  Matrix4 m;
  m.rotateEuler(rnd.uniform(-180, 180), rnd.uniform(-180, 180), rnd.uniform(-180, 180));
  m.scale(rnd.uniform(0.5f, 2), rnd.uniform(0.5f, 2), rnd.uniform(0.5f, 2));
  m.translate(rnd.uniform(-10, 10), rnd.uniform(-10, 10), rnd.uniform(-10, 10));
  return m;
}

TEST(Matrix4, InverseOfWellConditionedMatricesGivesIdentity) {
  Random rnd(3);
  Matrix4 identity;
  for (int i = 0; i < 500; i++) {
    Matrix4 m = randomRigid(rnd);
    Matrix4 inv;
    inv.setInverse(m);
    EXPECT_TRUE(near(m * inv, identity, 1e-4f));
    Matrix4 back;
    back.setInverse(inv);
    EXPECT_TRUE(near(back, m, 1e-3f));
  }
}

TEST(Matrix4, InverseOfRigidMotionIsTransposedRotation) {
  Matrix4 m;
  m.rotateEuler(30, 40, 50);
  m.translate(1, 2, 3);
  Matrix4 inv;
  inv.setInverse(m);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      EXPECT_NEAR(inv.m[i][j], m.m[j][i], 1e-5f);
  Vector3 t(m.m[3][0], m.m[3][1], m.m[3][2]);
  Matrix4 rotationT;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      rotationT.m[i][j] = m.m[j][i];
  EXPECT_TRUE(near(Vector3(inv.m[3][0], inv.m[3][1], inv.m[3][2]), -(t * rotationT), 1e-5f));
}

TEST(Matrix4, LookAtExample) {
  Matrix4 v;
  v.lookAt(Vector3(0, 0, -5), Vector3(0, 0, 1), 0);
  EXPECT_TRUE(near(Vector3(0, 0, 0) * v, Vector3(0, 0, 5), 1e-5f));
  EXPECT_TRUE(near(Vector3(0, 1, 0) * v, Vector3(0, 1, 5), 1e-5f));
}

// Look-at sends the eye to the origin and the target onto the +z view axis,
// and keeps distances (it is a rigid motion).
TEST(Matrix4, LookAtMapsEyeToOriginAndTargetOntoViewAxis) {
  Random rnd(9);
  for (int i = 0; i < 500; i++) {
    Vector3 eye = rnd.vector(20);
    Vector3 direction = rnd.unitVector() * rnd.uniform(0.5f, 5);
    Matrix4 v;
    v.lookAt(eye, direction, 0);
    EXPECT_TRUE(near(eye * v, Vector3(0, 0, 0), 1e-4f));
    Vector3 target = (eye + direction) * v;
    EXPECT_NEAR(target.x, 0, 1e-4f);
    EXPECT_NEAR(target.y, 0, 1e-4f);
    EXPECT_NEAR(target.z, direction.length(), 1e-4f);
  }
  // Up is the negated reference: a point above the eye (across the view
  // direction) lands on +y of the view, whatever the reference is set to.
  const Vector3 saved = lookAtReference;
  for (int i = 0; i < 300; i++) {
    Vector3 reference = rnd.unitVector();
    setLookAtReference(reference.x, reference.y, reference.z);
    Vector3 eye = rnd.vector(20), d = rnd.unitVector();
    if (std::fabs(d.dot(reference)) > 0.99f)
      continue;
    Vector3 up = -(reference - d * reference.dot(d));
    up.normalize();
    Matrix4 v;
    v.lookAt(eye, d * rnd.uniform(0.5f, 5), 0);
    EXPECT_TRUE(near((eye + up) * v, Vector3(0, 1, 0), 1e-4f));
    EXPECT_TRUE(near((eye + d) * v, Vector3(0, 0, 1), 1e-4f));
  }
  setLookAtReference(saved.x, saved.y, saved.z);

  // Straight down the reference axis the fallback reference is used.
  Matrix4 down;
  down.lookAt(Vector3(0, 10, 0), Vector3(0, -1, 0), 0);
  Vector3 p = Vector3(0, 0, 0) * down;
  EXPECT_NEAR(p.z, 10, 1e-4f);
  EXPECT_FALSE(std::isnan(down.m[0][0]));
}
