// Reads the widget model of a 3DS file: the mesh named by the file's first
// node, when that node is an object node. Points (x, y, z) become vertices
// (x, z, -y), texture coordinates (u, v) become (u, 1 - v), and each face
// keeps its points in the order first, third, second. The file goes through
// the same bounded read and chunk check as every 3DS scene
// (scene_3ds_bytes.h): a file with a face naming a point its mesh does not
// have is refused whole, like any other damaged file.
#ifndef QUORVEL_RENDER_SCENE3DS_MODEL_3DS_H
#define QUORVEL_RENDER_SCENE3DS_MODEL_3DS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "math/mesh_geometry.h"

enum class Model3dsStatus {
  OK,          // geometry filled (possibly without vertices)
  UNREADABLE,  // the file cannot be read, or is not a sound 3DS file
};

// Fills geometry (why it cannot, in *problem when given); a file whose
// first node is not an object node, or whose
// mesh is missing, gives a geometry without vertices.
Model3dsStatus readModel3ds(const char *path, MeshGeometry &geometry, std::string *problem = nullptr);
// The same from the size bytes at data.
Model3dsStatus readModel3dsBytes(const uint8_t *data, size_t size, MeshGeometry &geometry);

#endif
