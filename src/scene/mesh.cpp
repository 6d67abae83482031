#include "scene/mesh.h"

Mesh::~Mesh() { model = nullptr; }

void Mesh::setWorld(const Matrix4 &matrix, const float colour[4]) {
  world = matrix;
  for (int i = 0; i < 3; i++)
    diffuse[i] = colour[i];
  alpha = colour[3];
}
