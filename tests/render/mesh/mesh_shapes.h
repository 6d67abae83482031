// Small MeshGeometry shapes for the mesh tests: a box and a tetrahedron
// whose faces are wound so their normals point outwards, and a lone
// triangle (an open mesh).
#ifndef QUORVEL_TESTS_RENDER_MESH_SHAPES_H
#define QUORVEL_TESTS_RENDER_MESH_SHAPES_H

#include "math/mesh_geometry.h"

#include <utility>
#include <vector>

// Fills the mesh from corner positions and triangles, turns every face
// outwards from the centre of the corners, and computes the normals.
inline void fillMesh(MeshGeometry &g, const std::vector<Vector3> &corners,
                     const std::vector<std::vector<int>> &triangles) {
  g.allocate(static_cast<int>(corners.size()), static_cast<int>(triangles.size()));
  Vector3 centre;
  for (size_t i = 0; i < corners.size(); i++) {
    g.vertices[i].position = corners[i];
    g.vertices[i].uv0.set(static_cast<float>(i) * 0.125f, 0.5f);
    g.vertices[i].uv1.set(0.25f, static_cast<float>(i) * 0.0625f);
    g.vertices[i].colour.set(0.5f, 0.25f, 1.0f, 1.0f);
    centre += corners[i];
  }
  centre = centre * (1.0f / static_cast<float>(corners.size()));
  for (size_t f = 0; f < triangles.size(); f++) {
    MeshFace &face = g.faces[f];
    for (int k = 0; k < 3; k++) {
      face.index[k] = triangles[f][static_cast<size_t>(k)];
      face.uv[k].set(static_cast<float>(f), static_cast<float>(k));
    }
  }
  g.linkFaceVertices();
  g.computeNormals(-1);
  for (int f = 0; f < g.faceCount; f++) {
    MeshFace &face = g.faces[f];
    Vector3 c = (corners[static_cast<size_t>(face.index[0])] + corners[static_cast<size_t>(face.index[1])] +
                 corners[static_cast<size_t>(face.index[2])]) *
                    (1.0f / 3.0f) -
                centre;
    if (face.normal.dot(c) < 0.0f) {
      std::swap(face.index[1], face.index[2]);
      std::swap(face.uv[1], face.uv[2]);
    }
  }
  g.linkFaceVertices();
  g.computeNormals(-1);
}

// An axis-aligned box of half-size h around (0, 0, 0): 8 corners, 12
// triangles.
inline void makeBox(MeshGeometry &g, float h) {
  std::vector<Vector3> c;
  for (int i = 0; i < 8; i++)
    c.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
  fillMesh(g, c,
           {{0, 1, 3},
            {0, 3, 2},
            {4, 5, 7},
            {4, 7, 6},
            {0, 1, 5},
            {0, 5, 4},
            {2, 3, 7},
            {2, 7, 6},
            {0, 2, 6},
            {0, 6, 4},
            {1, 3, 7},
            {1, 7, 5}});
}

inline void makeTetrahedron(MeshGeometry &g) {
  fillMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}});
}

inline void makeTriangle(MeshGeometry &g) {
  g.allocate(3, 1);
  g.vertices[0].position.set(0, 0, 0);
  g.vertices[1].position.set(1, 0, 0);
  g.vertices[2].position.set(0, 1, 0);
  for (int k = 0; k < 3; k++)
    g.faces[0].index[k] = k;
  g.linkFaceVertices();
  g.computeNormals(-1);
}

#endif
