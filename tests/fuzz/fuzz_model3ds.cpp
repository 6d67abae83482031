// 3DS bytes through the widget models' reading (the model cache's path
// without the file): the bounded chunk check, lib3ds and the conversion of
// the first node's mesh. A model it gives has only faces whose points exist.
#include "render/scene3ds/model_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  MeshGeometry geometry;
  if (readModel3dsBytes(data, size, geometry) != Model3dsStatus::OK) {
    if (geometry.vertexCount != 0 || geometry.faceCount != 0)
      __builtin_trap();
    return 0;
  }
  for (int f = 0; f < geometry.faceCount; f++) {
    const MeshFace &face = geometry.faces[f];
    if (!geometry.faceIndicesValid(face))
      __builtin_trap();
    for (int k = 0; k < 3; k++)
      if (face.vertex[k] != &geometry.vertices[face.index[k]])
        __builtin_trap();
  }
  return 0;
}
