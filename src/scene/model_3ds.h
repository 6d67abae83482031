// Reads the widget model of a 3DS file: the mesh named by the file's first
// node, when that node is an object node. Points (x, y, z) become vertices
// (x, z, -y), texture coordinates (u, v) become (u, 1 - v), and each face
// keeps its points in the order first, third, second. Faces that name a
// point the mesh does not have are dropped.
#ifndef QUORVEL_SCENE_MODEL_3DS_H
#define QUORVEL_SCENE_MODEL_3DS_H

#include "math/mesh_geometry.h"

enum class Model3dsStatus {
  OK,          // geometry filled (possibly without vertices)
  UNREADABLE,  // the file cannot be opened or is not a 3DS file
};

// Fills geometry; a file whose first node is not an object node, or whose
// mesh is missing, gives a geometry without vertices.
Model3dsStatus readModel3ds(const char *path, MeshGeometry &geometry);

#endif
