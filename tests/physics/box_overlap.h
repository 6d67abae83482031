// How deep two boxes reach into each other: the smallest overlap of their
// projections over the fifteen separating directions (three face normals of
// each, nine edge crosses), 0 when one of them separates them. Used by the
// tests and the benchmarks to measure die-into-die penetration for any
// engine, from centres and world axes alone.
#ifndef QUORVEL_TESTS_PHYSICS_BOX_OVERLAP_H
#define QUORVEL_TESTS_PHYSICS_BOX_OVERLAP_H

#include <cmath>

struct OverlapBox {
  double centre[3];
  double axis[3][3];  // unit world directions of the three box axes
  double half[3];
};

inline double overlapDot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double boxOverlapDepth(const OverlapBox &a, const OverlapBox &b) {
  double d[3];
  for (int i = 0; i < 3; i++)
    d[i] = b.centre[i] - a.centre[i];
  double dirs[15][3];
  int n = 0;
  for (int k = 0; k < 3; k++) {
    for (int i = 0; i < 3; i++) {
      dirs[n][i] = a.axis[k][i];
      dirs[n + 1][i] = b.axis[k][i];
    }
    n += 2;
  }
  for (int p = 0; p < 3; p++)
    for (int q = 0; q < 3; q++) {
      const double *u = a.axis[p], *v = b.axis[q];
      double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double len = std::sqrt(overlapDot(c, c));
      // Nearly parallel edges give no direction the face normals miss.
      if (len < 1e-6)
        continue;
      for (int i = 0; i < 3; i++)
        dirs[n][i] = c[i] / len;
      n++;
    }
  double depth = 1e30;
  for (int k = 0; k < n; k++) {
    double reach = 0.0;
    for (int j = 0; j < 3; j++)
      reach += a.half[j] * std::fabs(overlapDot(dirs[k], a.axis[j])) +
               b.half[j] * std::fabs(overlapDot(dirs[k], b.axis[j]));
    const double ov = reach - std::fabs(overlapDot(dirs[k], d));
    if (ov <= 0.0)
      return 0.0;
    if (ov < depth)
      depth = ov;
  }
  return depth;
}

#endif
