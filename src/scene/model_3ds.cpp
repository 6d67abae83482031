/*
 * Copies one mesh of a 3DS file, loaded with lib3ds, into a MeshGeometry. readModel3ds checks the
 * file, its first node and that node's mesh in turn, and only then calls fill. The holder keeps
 * the loaded file alive while fill reads from it and frees it on every return.
 */
#include "scene/model_3ds.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

namespace {

// Owns a loaded file for the length of a read.
struct FileHolder {
  Lib3dsFile *file;
  ~FileHolder() {
    if (file)
      lib3ds_file_free(file);
  }
};

bool faceValid(const Lib3dsFace &face, Lib3dsDword points) {
  return face.points[0] < points && face.points[1] < points && face.points[2] < points;
}

void fill(const Lib3dsMesh &mesh, MeshGeometry &geometry) {
  // Counted first because the arrays are sized once; the second pass applies the same test, so out
  // ends at this count.
  int faces = 0;
  for (Lib3dsDword f = 0; f < mesh.faces; f++)
    if (faceValid(mesh.faceL[f], mesh.points))
      faces++;
  if (!geometry.allocate(static_cast<int>(mesh.points), faces))
    return;
  for (Lib3dsDword i = 0; i < mesh.points; i++) {
    MeshVertex &v = geometry.vertices[i];
    const float *p = mesh.pointL[i].pos;
    // A quarter turn about x: (1, 2, 3) becomes (1, 3, -2).
    v.position = Vector3(p[0], p[2], -p[1]);
    // Texture coordinates are per point; a mesh may have fewer of them.
    if (i < mesh.texels && mesh.texelL)
      v.uv0.set(mesh.texelL[i][0], 1.0f - mesh.texelL[i][1]);
  }
  int out = 0;
  for (Lib3dsDword f = 0; f < mesh.faces; f++) {
    const Lib3dsFace &face = mesh.faceL[f];
    if (!faceValid(face, mesh.points))
      continue;
    MeshFace &g = geometry.faces[out++];
    g.index[0] = face.points[0];
    // Points 0, 1, 2 are stored as 0, 2, 1, which reverses the winding; the turn above does not
    // mirror.
    g.index[1] = face.points[2];
    g.index[2] = face.points[1];
    g.material = 0;
  }
  geometry.linkFaceVertices();
  geometry.computeNormals(-1);
}

}  // namespace

Model3dsStatus readModel3ds(const char *path, MeshGeometry &geometry) {
  FileHolder holder{lib3ds_file_load(path)};
  if (!holder.file)
    return Model3dsStatus::UNREADABLE;
  const Lib3dsNode *first = holder.file->nodes;
  // Returns with geometry untouched, so the caller passes it in empty.
  if (!first || first->type != LIB3DS_OBJECT_NODE)
    return Model3dsStatus::OK;
  const Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(holder.file, first->name);
  if (!mesh || mesh->points == 0 || !mesh->pointL || (mesh->faces > 0 && !mesh->faceL))
    return Model3dsStatus::OK;
  fill(*mesh, geometry);
  return Model3dsStatus::OK;
}
