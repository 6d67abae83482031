// Static meshes for the physics tests and benchmarks: a flat square grid
// of triangles facing up, a heap of random triangles, and a carpet of small
// triangles that overlap many times over.
#ifndef QUORVEL_TESTS_PHYSICS_MESH_FLOOR_H
#define QUORVEL_TESTS_PHYSICS_MESH_FLOOR_H

#include <random>

#include "math/mesh_geometry.h"

// cells x cells squares of the given side centred on the y axis at height
// y, two triangles each, wound so that their normals point up (+y).
inline void buildFloorGrid(MeshGeometry &mesh, int cells, float side, float y) {
  const int row = cells + 1;
  mesh.allocate(row * row, 2 * cells * cells);
  for (int i = 0; i < row; i++)
    for (int j = 0; j < row; j++)
      mesh.vertices[i * row + j].position.set(side * (float(j) / cells - 0.5f), y,
                                              side * (float(i) / cells - 0.5f));
  int f = 0;
  for (int i = 0; i < cells; i++)
    for (int j = 0; j < cells; j++) {
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      const int tri[2][3] = {{a, b, c}, {b, d, c}};
      for (const auto &t : tri) {
        for (int k = 0; k < 3; k++)
          mesh.faces[f].index[k] = t[k];
        f++;
      }
    }
  mesh.linkFaceVertices();
  mesh.computeNormals(-1);
}

// count triangles with corners inside a cube of the given half size.
inline void buildRandomTriangles(MeshGeometry &mesh, int count, float half, std::mt19937 &rng) {
  std::uniform_real_distribution<float> at(-half, half);
  mesh.allocate(3 * count, count);
  for (int v = 0; v < 3 * count; v++)
    mesh.vertices[v].position.set(at(rng), at(rng), at(rng));
  for (int f = 0; f < count; f++)
    for (int k = 0; k < 3; k++)
      mesh.faces[f].index[k] = 3 * f + k;
  mesh.linkFaceVertices();
  mesh.computeNormals(-1);
}

// count small triangles of the given size, corners up to a third of it
// above or below y, scattered over a square of the given side centred on
// the y axis so that they overlap many times over, wound like the grid's
// so that their normals point up.
inline void buildOverlappingTriangles(MeshGeometry &mesh, int count, float side, float size, float y,
                                      std::mt19937 &rng) {
  std::uniform_real_distribution<float> at(-0.5f * side, 0.5f * side), lift(-size / 3, size / 3);
  mesh.allocate(3 * count, count);
  for (int f = 0; f < count; f++) {
    const float x = at(rng), z = at(rng);
    mesh.vertices[3 * f].position.set(x, y + lift(rng), z);
    mesh.vertices[3 * f + 1].position.set(x + size, y + lift(rng), z);
    mesh.vertices[3 * f + 2].position.set(x, y + lift(rng), z + size);
    for (int k = 0; k < 3; k++)
      mesh.faces[f].index[k] = 3 * f + k;
  }
  mesh.linkFaceVertices();
  mesh.computeNormals(-1);
}

#endif
