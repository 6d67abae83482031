#include "scene/mesh.h"

#include <cstdio>

Mesh::~Mesh() { model = nullptr; }

void Mesh::setWorld(const Matrix4 &matrix, const float colour[4]) {
  world = matrix;
  for (int i = 0; i < 3; i++)
    diffuse[i] = colour[i];
  alpha = colour[3];
}

bool Mesh::load(const char *path) {
  fprintf(stderr, "Can't open 3DS file %s \n", path);
  return false;
}
