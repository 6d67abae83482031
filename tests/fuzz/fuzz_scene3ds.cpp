// 3DS bytes through the scene loader: the chunk check, lib3ds and the
// conversion into meshes, lights and cameras (loadBytes without its one
// message line). No renderer, so no texture file is opened.
#include "render/model/scene_3ds_bytes.h"
#include "render/model/scene_build.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Chunk3dsStatus status;
  Lib3dsFile *file = read3dsBytes(data, size, &status);
  if (!file)
    return 0;
  SceneModel model;
  buildScene(model, file, "", SCENE_MESHES | SCENE_LIGHTS | SCENE_CAMERAS);
  lib3ds_file_free(file);
  for (int i = 0; i < model.meshCount(); i++) {
    const MeshGeometry &g = model.meshAt(i)->geometry;
    for (int f = 0; f < g.faceCount; f++)
      if (!g.faceIndicesValid(g.faces[f]))
        __builtin_trap();
  }
  return 0;
}
