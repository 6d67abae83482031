// A rows x cols matrix of floats on the heap, row-major, with a Gaussian
// elimination solver; the rigid-body solver builds its joint systems in it.
// The storage is a vector, so copies are deep and nothing is freed twice.
#ifndef QUORVEL_MATH_DENSE_MATRIX_H
#define QUORVEL_MATH_DENSE_MATRIX_H

#include <cassert>
#include <memory>
#include <vector>

class DenseMatrix {
public:
  std::vector<float> data;
  int rows = 0;
  int cols = 0;

  DenseMatrix() = default;
  DenseMatrix(int r, int c) { create(r, c); }

  // Sets the size and zeroes every element; earlier storage is replaced.
  void create(int r, int c);
  void setZero();
  void scale(float s);
  // Copies b into this with b's (0, 0) at (row, col); the part of b that
  // falls outside this matrix is dropped.
  void setBlock(int row, int col, const DenseMatrix &b);
  std::unique_ptr<DenseMatrix> transposed() const;
  void swapRows(int a, int b);
  // this := the 4 x 6 block [s * cross(x, y, z)^T | s * I] over the row
  // (x, y, z, 0, 0, 0).
  void setJointBlock(float x, float y, float z, float s);
  // x with A x = b (A this matrix, n x n; b n x 1). Null when the shapes do
  // not fit or A is singular (a pivot vanishes).
  std::unique_ptr<DenseMatrix> solve(const DenseMatrix &b) const;
  void release();

  float &at(int r, int c) {
    assert(r >= 0 && r < rows && c >= 0 && c < cols);
    return data[static_cast<size_t>(r) * cols + c];
  }
  float at(int r, int c) const {
    assert(r >= 0 && r < rows && c >= 0 && c < cols);
    return data[static_cast<size_t>(r) * cols + c];
  }
  bool empty() const { return rows == 0 || cols == 0; }
};

#endif
