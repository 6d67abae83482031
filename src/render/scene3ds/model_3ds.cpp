/*
 * Copies one mesh of a loaded 3DS file into the caller's geometry. Both entry points differ only
 * in where the bytes come from: each hands the loaded file to convert(), which owns it from then
 * on, chooses the mesh and lets fill() copy it. When there is no usable mesh the result is OK and
 * the geometry is left as it came in.
 */
#include "render/scene3ds/model_3ds.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include "render/scene3ds/scene_3ds_bytes.h"
#include "render/scene3ds/scene_3ds_convert.h"

namespace {

bool faceValid(const Lib3dsFace &face, Lib3dsDword points) {
  return face.points[0] < points && face.points[1] < points && face.points[2] < points;
}

bool fill(const Lib3dsMesh &mesh, MeshGeometry &geometry) {
  // Checked for the whole mesh before anything is allocated: with 4 points, index 3 passes and 4
  // refuses the mesh.
  for (Lib3dsDword f = 0; f < mesh.faces; f++)
    if (!faceValid(mesh.faceL[f], mesh.points))
      return false;
  if (!geometry.allocate(static_cast<int>(mesh.points), static_cast<int>(mesh.faces)))
    return false;
  for (Lib3dsDword i = 0; i < mesh.points; i++) {
    MeshVertex &v = geometry.vertices[i];
    const float *p = mesh.pointL[i].pos;
    // A quarter turn about x: (1, 2, 3) becomes (1, 3, -2).
    v.position = Vector3(p[0], p[2], -p[1]);
    // Texture coordinates are per point; a mesh may have fewer of them.
    if (i < mesh.texels && mesh.texelL)
      v.uv0.set(mesh.texelL[i][0], 1.0f - mesh.texelL[i][1]);
  }
  for (Lib3dsDword f = 0; f < mesh.faces; f++) {
    const Lib3dsFace &face = mesh.faceL[f];
    MeshFace &g = geometry.faces[f];
    g.index[0] = face.points[0];
    // The turn above keeps the winding, so swapping these two reverses it.
    g.index[1] = face.points[2];
    g.index[2] = face.points[1];
    g.material = 0;
  }
  geometry.linkFaceVertices();
  geometry.computeNormals(-1);
  return true;
}

Model3dsStatus convert(Lib3dsFile *read, MeshGeometry &geometry) {
  // Frees the file on each return; first and mesh point into it and must not outlive this call.
  Lib3dsFileHolder file(read);
  if (!file)
    return Model3dsStatus::UNREADABLE;
  const Lib3dsNode *first = file->nodes;
  if (!first || first->type != LIB3DS_OBJECT_NODE)
    return Model3dsStatus::OK;
  const Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(file.get(), const_cast<char *>(first->name));
  if (!mesh || mesh->points == 0 || !mesh->pointL || (mesh->faces > 0 && !mesh->faceL))
    return Model3dsStatus::OK;
  if (!fill(*mesh, geometry)) {
    // Leaves no half-made geometry behind a failure.
    geometry.release();
    return Model3dsStatus::UNREADABLE;
  }
  return Model3dsStatus::OK;
}

}  // namespace

Model3dsStatus readModel3ds(const char *path, MeshGeometry &geometry, std::string *problem) {
  Model3dsStatus status = convert(read3dsFile(path, problem), geometry);
  // Read whole, its mesh could not be used.
  if (status != Model3dsStatus::OK && problem && problem->empty())
    *problem = SCENE_3DS_MISSING_POINT;
  return status;
}

Model3dsStatus readModel3dsBytes(const uint8_t *data, size_t size, MeshGeometry &geometry) {
  Chunk3dsStatus status;
  return convert(read3dsBytes(data, size, &status), geometry);
}
