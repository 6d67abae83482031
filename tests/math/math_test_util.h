// Helpers shared by the math tests: a seeded generator and comparisons.
#ifndef QUORVEL_TESTS_MATH_TEST_UTIL_H
#define QUORVEL_TESTS_MATH_TEST_UTIL_H

#include <gtest/gtest.h>

#include <random>

#include "math/matrix4.h"
#include "math/vector.h"

// Draws advance one seeded engine, so the values a test gets depend on its seed and on the order
// of its earlier draws; an added draw shifts all later ones. The comparisons return a gtest result
// that carries the differing values into the failure message.
class Random {
public:
  explicit Random(unsigned seed) : engine(seed) {}
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
  // Both ends can come up: integer(0, 1) gives 0 or 1.
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
  Vector3 vector(float range) {
    return Vector3(uniform(-range, range), uniform(-range, range), uniform(-range, range));
  }
  Vector3 unitVector() {
    Vector3 v;
    // Redraws vectors shorter than 0.1, since a zero vector has no direction to normalise.
    do
      v = vector(1.0f);
    while (v.length() < 0.1f);
    v.normalize();
    return v;
  }

private:
  std::mt19937 engine;
};

inline ::testing::AssertionResult near(Vector3 a, Vector3 b, float tolerance) {
  // Equality passes, so a tolerance of 0 accepts identical vectors.
  if ((a - b).length() <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// The tolerance bounds each element separately, and the first one beyond it, row by row, is
// reported.
inline ::testing::AssertionResult near(const Matrix4 &a, const Matrix4 &b, float tolerance) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if (std::fabs(a.m[i][j] - b.m[i][j]) > tolerance)
        return ::testing::AssertionFailure()
               << "element [" << i << "][" << j << "]: " << a.m[i][j] << " vs " << b.m[i][j];
  return ::testing::AssertionSuccess();
}

#endif
