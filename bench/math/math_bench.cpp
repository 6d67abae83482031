// Costs of the operations the physics and picking run every frame.
#include <benchmark/benchmark.h>

#include <random>

#include "math/dense_matrix.h"
#include "math/matrix4.h"
#include "math/mesh_geometry.h"

static void BM_Matrix4Inverse(benchmark::State &state) {
  Matrix4 m;
  m.rotateEuler(10, 20, 30);
  m.translate(1, 2, 3);
  Matrix4 inv;
  for (auto _ : state) {
    inv.setInverse(m);
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_Matrix4Inverse);

static void BM_DenseSolve(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  DenseMatrix a(n, n), b(n, 1);
  for (int r = 0; r < n; r++) {
    for (int c = 0; c < n; c++)
      a.at(r, c) = u(rng);
    a.at(r, r) += static_cast<float>(n);
    b.at(r, 0) = u(rng);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(a.solve(b));
}
BENCHMARK(BM_DenseSolve)->Arg(6)->Arg(24)->Arg(96);

// Picking: a segment against a mesh of the given number of triangles that
// it misses, so every face is tested.
static void BM_SegmentMisses(benchmark::State &state) {
  int faces = static_cast<int>(state.range(0));
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(-1, 1);
  MeshGeometry m;
  m.allocate(faces * 3, faces);
  for (int i = 0; i < faces * 3; i++)
    m.vertices[i].position.set(u(rng), u(rng), u(rng));
  for (int f = 0; f < faces; f++)
    for (int k = 0; k < 3; k++)
      m.faces[f].index[k] = f * 3 + k;
  m.linkFaceVertices();
  m.computeNormals(-1);
  m.updatePose();
  Vector3 a(5, 5, 5), b(5, 6, 5);
  for (auto _ : state)
    benchmark::DoNotOptimize(m.segmentHits(a, b, a));
}
BENCHMARK(BM_SegmentMisses)->Arg(12)->Arg(1000);
