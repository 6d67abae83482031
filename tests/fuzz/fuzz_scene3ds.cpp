// 3DS bytes through the scene loader: the chunk check, lib3ds and the
// conversion into mesh, light and camera records (loadBytes without its
// message line and without the renderer that makes the textures). Bytes
// the check lets through never make lib3ds take its failure path (where
// it leaks and unbalances its chunk dump), and every face of a record
// names points its mesh has.
#include "render/scene3ds/scene_3ds_bytes.h"
#include "render/scene3ds/scene_3ds_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Chunk3dsStatus status;
  Lib3dsFile *file = read3dsBytes(data, size, &status);
  if (status == CHUNKS_REFUSED)
    __builtin_trap();
  if (!file)
    return 0;
  Scene3ds scene;
  bool converted = convertScene3ds(file, SCENE_MESHES | SCENE_LIGHTS | SCENE_CAMERAS, &scene);
  lib3ds_file_free(file);
  // The check refuses every file with a face naming a missing point.
  if (!converted)
    __builtin_trap();
  for (const auto &mesh : scene.meshes) {
    const MeshGeometry &g = mesh->geometry;
    for (int f = 0; f < g.faceCount; f++)
      if (!g.faceIndicesValid(g.faces[f]))
        __builtin_trap();
  }
  return 0;
}
