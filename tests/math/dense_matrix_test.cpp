#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/dense_matrix.h"
#include "math_test_util.h"

static DenseMatrix column(std::initializer_list<float> values) {
  DenseMatrix b(static_cast<int>(values.size()), 1);
  int i = 0;
  for (float v : values)
    b.at(i++, 0) = v;
  return b;
}

TEST(DenseMatrix, SolveExchangesRowsForAZeroFirstPivot) {
  DenseMatrix a(3, 3);
  a.at(0, 1) = 1;
  a.at(1, 0) = 1;
  a.at(2, 2) = 1;
  DenseMatrix copy = a;
  auto x = a.solve(column({2, 3, 4}));
  ASSERT_TRUE(x);
  EXPECT_FLOAT_EQ(x->at(0, 0), 3);
  EXPECT_FLOAT_EQ(x->at(1, 0), 2);
  EXPECT_FLOAT_EQ(x->at(2, 0), 4);
  EXPECT_EQ(a.data, copy.data);
}

TEST(DenseMatrix, SolveRefusesShapesThatDoNotFit) {
  DenseMatrix a32(3, 2), a33(3, 3), b32(3, 2), b31(3, 1);
  EXPECT_FALSE(a32.solve(b31));
  EXPECT_FALSE(a33.solve(b32));
  EXPECT_FALSE(DenseMatrix().solve(DenseMatrix()));
}

TEST(DenseMatrix, RandomSystemsPassTheResidualCheck) {
  Random rnd(21);
  for (int trial = 0; trial < 200; trial++) {
    int n = rnd.integer(1, 12);
    DenseMatrix a(n, n), b(n, 1);
    for (int r = 0; r < n; r++) {
      for (int c = 0; c < n; c++)
        a.at(r, c) = rnd.uniform(-1, 1);
      a.at(r, r) += (rnd.integer(0, 1) ? 1.0f : -1.0f) * static_cast<float>(n);
      b.at(r, 0) = rnd.uniform(-10, 10);
    }
    auto x = a.solve(b);
    ASSERT_TRUE(x);
    for (int r = 0; r < n; r++) {
      float s = 0;
      for (int c = 0; c < n; c++)
        s += a.at(r, c) * x->at(c, 0);
      EXPECT_NEAR(s, b.at(r, 0), 1e-3f);
    }
  }
}

// A system that is merely ill-conditioned is still solved: its small pivot
// is far above the rounding error of the elimination.
TEST(DenseMatrix, SmallPivotsAboveRoundingAreSolved) {
  DenseMatrix a(2, 2), b(2, 1);
  a.at(0, 0) = 1;
  a.at(0, 1) = 1;
  a.at(1, 0) = 1;
  a.at(1, 1) = 1 + 1e-5f;
  b.at(0, 0) = 2;
  b.at(1, 0) = 2 + 1e-5f;
  auto x = a.solve(b);
  ASSERT_TRUE(x);
  EXPECT_NEAR(x->at(0, 0), 1.0f, 0.05f);
  EXPECT_NEAR(x->at(1, 0), 1.0f, 0.05f);
  // Scaled by 1e-4 it is the same system.
  a.scale(1e-4f);
  b.scale(1e-4f);
  EXPECT_TRUE(a.solve(b));
}

TEST(DenseMatrix, SingularSystemsGiveNull) {
  Random rnd(4);
  for (int trial = 0; trial < 100; trial++) {
    int n = rnd.integer(2, 8);
    DenseMatrix a(n, n);
    for (int r = 0; r < n; r++)
      for (int c = 0; c < n; c++)
        a.at(r, c) = static_cast<float>(rnd.integer(-4, 4));
    // The last row is a combination of two others: rank n - 1.
    int p = rnd.integer(0, n - 2), q = rnd.integer(0, n - 2);
    for (int c = 0; c < n; c++)
      a.at(n - 1, c) = 2 * a.at(p, c) - a.at(q, c) * (p == q ? 0 : 1);
    DenseMatrix b(n, 1);
    b.at(0, 0) = 1;
    EXPECT_FALSE(a.solve(b)) << "trial " << trial;
  }
  DenseMatrix zero(3, 3);
  EXPECT_FALSE(zero.solve(DenseMatrix(3, 1)));
}

// Scaling an equation or changing the unit of an unknown changes neither
// whether a system can be solved nor how well: the joint systems put
// inertias of 1e-5 beside masses of 1. Each random system here is well
// conditioned once its rows and columns are scaled back, and its singular
// twin stays singular under the same scaling.
TEST(DenseMatrix, ScalingRowsAndColumnsChangesNeitherSolutionNorSingularity) {
  Random rnd(8);
  for (int trial = 0; trial < 200; trial++) {
    int n = rnd.integer(2, 12);
    float spread = rnd.uniform(0, 4);  // up to four decades each way
    std::vector<float> rowScale(n), colScale(n);
    for (int k = 0; k < n; k++) {
      rowScale[k] = std::pow(10.0f, rnd.uniform(-spread, spread));
      colScale[k] = std::pow(10.0f, rnd.uniform(-spread, spread));
    }
    DenseMatrix a(n, n), b(n, 1), singular(n, n);
    std::vector<float> y(n);
    for (int r = 0; r < n; r++) {
      for (int c = 0; c < n; c++)
        a.at(r, c) = rnd.uniform(-1, 1);
      a.at(r, r) += (rnd.integer(0, 1) ? 1.0f : -1.0f) * static_cast<float>(n);
      y[r] = rnd.uniform(-1, 1);
    }
    const DenseMatrix unscaled = a;
    for (int r = 0; r < n; r++) {
      float s = 0;
      for (int c = 0; c < n; c++)
        s += unscaled.at(r, c) * y[c];
      b.at(r, 0) = s * rowScale[r];
      for (int c = 0; c < n; c++) {
        // The last row of the twin repeats the first, scaled.
        float v = unscaled.at(r == n - 1 ? 0 : r, c) * (r == n - 1 ? 2.0f : 1.0f);
        singular.at(r, c) = v * rowScale[r] * colScale[c];
        a.at(r, c) = unscaled.at(r, c) * rowScale[r] * colScale[c];
      }
    }
    // With A' = R A C, the solution of A' x = R b is x = C^-1 y.
    auto x = a.solve(b);
    ASSERT_TRUE(x) << "trial " << trial << ", n " << n << ", spread " << spread;
    for (int c = 0; c < n; c++)
      EXPECT_NEAR(x->at(c, 0) * colScale[c], y[c], 1e-4f) << "trial " << trial;
    EXPECT_FALSE(singular.solve(b)) << "trial " << trial;
  }
}

TEST(DenseMatrix, TransposeBlocksAndRows) {
  DenseMatrix j;
  j.setJointBlock(1, 2, 3, 2);
  ASSERT_EQ(j.rows, 4);
  ASSERT_EQ(j.cols, 6);
  EXPECT_FLOAT_EQ(j.at(0, 1), 6);
  EXPECT_FLOAT_EQ(j.at(1, 0), -6);
  EXPECT_FLOAT_EQ(j.at(2, 1), -2);
  EXPECT_FLOAT_EQ(j.at(1, 4), 2);
  EXPECT_FLOAT_EQ(j.at(3, 2), 3);
  auto t = j.transposed();
  ASSERT_EQ(t->rows, 6);
  ASSERT_EQ(t->cols, 4);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 6; c++)
      EXPECT_EQ(t->at(c, r), j.at(r, c));

  DenseMatrix big(6, 6);
  big.setBlock(5, 5, j);  // only the (0, 0) corner fits
  EXPECT_FLOAT_EQ(big.at(5, 5), j.at(0, 0));
  big.setBlock(1, 0, j);
  EXPECT_FLOAT_EQ(big.at(1 + 3, 2), 3);
  big.swapRows(1, 4);
  EXPECT_FLOAT_EQ(big.at(1, 2), 3);
  big.scale(2);
  EXPECT_FLOAT_EQ(big.at(1, 2), 6);
  big.setZero();
  EXPECT_FLOAT_EQ(big.at(1, 2), 0);
}

TEST(DenseMatrix, CopiesOwnTheirStorage) {
  DenseMatrix a(2, 2);
  a.at(0, 0) = 5;
  DenseMatrix b = a;
  b.at(0, 0) = 7;
  EXPECT_FLOAT_EQ(a.at(0, 0), 5);
  a = b;
  EXPECT_FLOAT_EQ(a.at(0, 0), 7);
  a.create(3, 1);  // replaces, never leaks
  EXPECT_EQ(a.data.size(), 3u);
  EXPECT_FLOAT_EQ(a.at(0, 0), 0);
  a.release();
  EXPECT_TRUE(a.empty());
  a.release();
}
