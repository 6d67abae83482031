#include "math/dense_matrix.h"

#include <cfloat>
#include <cmath>
#include <utility>

void DenseMatrix::create(int r, int c) {
  if (r <= 0 || c <= 0) {
    release();
    return;
  }
  rows = r;
  cols = c;
  data.assign(static_cast<size_t>(r) * c, 0.0f);
}

void DenseMatrix::setZero() {
  for (float &v : data)
    v = 0.0f;
}

void DenseMatrix::scale(float s) {
  for (float &v : data)
    v *= s;
}

void DenseMatrix::setBlock(int row, int col, const DenseMatrix &b) {
  for (int r = 0; r < b.rows; r++)
    for (int c = 0; c < b.cols; c++) {
      int tr = row + r, tc = col + c;
      if (tr >= 0 && tr < rows && tc >= 0 && tc < cols)
        at(tr, tc) = b.at(r, c);
    }
}

std::unique_ptr<DenseMatrix> DenseMatrix::transposed() const {
  auto t = std::make_unique<DenseMatrix>();
  t->create(cols, rows);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++)
      t->at(c, r) = at(r, c);
  return t;
}

void DenseMatrix::swapRows(int a, int b) {
  if (a == b || empty() || a < 0 || b < 0 || a >= rows || b >= rows)
    return;
  for (int c = 0; c < cols; c++)
    std::swap(at(a, c), at(b, c));
}

void DenseMatrix::setJointBlock(float x, float y, float z, float s) {
  create(4, 6);
  const float v[4][6] = {{0.0f, s * z, -s * y, s, 0.0f, 0.0f},
                         {-s * z, 0.0f, s * x, 0.0f, s, 0.0f},
                         {s * y, -s * x, 0.0f, 0.0f, 0.0f, s},
                         {x, y, z, 0.0f, 0.0f, 0.0f}};
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 6; c++)
      at(r, c) = v[r][c];
}

std::unique_ptr<DenseMatrix> DenseMatrix::solve(const DenseMatrix &b) const {
  int n = rows;
  if (n == 0 || cols != n || b.rows != n || b.cols != 1)
    return nullptr;

  // A pivot no larger than the rounding error that elimination may have
  // left in it means the system is singular in float precision; dividing
  // by it would hand back infinities or noise as if they were a solution.
  // That error is bounded by some float epsilons times the sum of the
  // magnitudes of everything added into the element, so each element's sum
  // is carried beside the working copy. Unlike a test against the size of
  // a row, this one does not depend on the units of the unknowns (the joint
  // systems mix inertias and masses) nor on the scale of each equation.
  // Sixteen float epsilons per unknown: rank-deficient systems (whose last
  // pivot is pure rounding) stay refused, while a pivot that is merely
  // small, such as the 1e-5 of [[1, 1], [1, 1 + 1e-5]], is divided by.
  const float noise = 16.0f * FLT_EPSILON * static_cast<float>(n);
  DenseMatrix w(n, n + 1), size(n, n);
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++) {
      w.at(r, c) = at(r, c);
      size.at(r, c) = std::fabs(at(r, c));
    }
    w.at(r, n) = b.at(r, 0);
  }

  for (int i = 0; i < n; i++) {
    int p = i;
    float best = std::fabs(w.at(i, i));
    for (int j = i + 1; j < n; j++)
      if (std::fabs(w.at(j, i)) > best) {
        best = std::fabs(w.at(j, i));
        p = j;
      }
    w.swapRows(p, i);
    size.swapRows(p, i);
    if (!(best > size.at(i, i) * noise))
      return nullptr;
    for (int k = i + 1; k < n; k++) {
      for (int l = i + 1; l <= n; l++) {
        float term = w.at(i, l) * w.at(k, i) / w.at(i, i);
        w.at(k, l) -= term;
        if (l < n)
          size.at(k, l) += std::fabs(term);
      }
      w.at(k, i) = 0.0f;
    }
  }

  auto x = std::make_unique<DenseMatrix>(n, 1);
  for (int c = n - 1; c >= 0; c--) {
    // The known terms are summed first, then taken from the right-hand side.
    float sum = 0.0f;
    for (int l = c + 1; l < n; l++)
      sum += w.at(c, l) * x->at(l, 0);
    x->at(c, 0) = (w.at(c, n) - sum) / w.at(c, c);
    if (!std::isfinite(x->at(c, 0)))
      return nullptr;
  }
  return x;
}

void DenseMatrix::release() {
  data.clear();
  data.shrink_to_fit();
  rows = 0;
  cols = 0;
}
