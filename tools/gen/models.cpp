/*
 * Converts meshes and materials held in memory into lib3ds structures and saves them as one 3DS
 * file. The make functions allocate an object each and save3ds inserts it into the Lib3dsFile,
 * which then owns it, so the single lib3ds_file_free releases everything. Faces refer to points by
 * index and to materials by name.
 */
#include "gen/models.h"

#include <cstdio>
#include <cstring>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

// Returns the index that triangle and quad expect. Equal points are not merged, so one position
// can carry different texture coordinates on different faces.
int ModelMesh::point(float x, float y, float z, float u, float v) {
  points.push_back({x, y, z, u, v});
  return static_cast<int>(points.size()) - 1;
}

// Both triangles keep the winding of a, b, c, d, so the quad faces one way: quad(0, 1, 2, 3) gives
// 0 1 2 and 0 2 3.
void ModelMesh::quad(int a, int b, int c, int d) {
  triangle(a, b, c);
  triangle(a, c, d);
}

namespace {

// Clearing the whole field and copying at most size - 1 characters leaves a terminating zero even
// when a long name is cut.
void copyName(char *target, size_t size, const std::string &name) {
  std::memset(target, 0, size);
  std::strncpy(target, name.c_str(), size - 1);
}

void setColour(Lib3dsRgba target, const float *rgb) {
  for (int i = 0; i < 3; i++)
    target[i] = rgb[i];
  target[3] = 1.0f;
}

Lib3dsMaterial *makeMaterial(const ModelMaterial &m) {
  Lib3dsMaterial *mat = lib3ds_material_new();
  copyName(mat->name, sizeof mat->name, m.name);
  setColour(mat->ambient, m.ambient);
  setColour(mat->diffuse, m.diffuse);
  setColour(mat->specular, m.specular);
  mat->shininess = m.shininess;
  mat->shin_strength = 0.5f;
  mat->two_sided = m.twoSided ? LIB3DS_TRUE : LIB3DS_FALSE;
  mat->self_illum = m.selfIllum ? LIB3DS_TRUE : LIB3DS_FALSE;
  // Without a texture name the map keeps the state lib3ds_material_new gave it.
  if (!m.texture.empty()) {
    copyName(mat->texture1_map.name, sizeof mat->texture1_map.name, m.texture);
    mat->texture1_map.percent = 1.0f;
    mat->texture1_map.scale[0] = mat->texture1_map.scale[1] = 1.0f;
  }
  return mat;
}

Lib3dsMesh *makeMesh(const ModelMesh &m) {
  Lib3dsMesh *mesh = lib3ds_mesh_new(m.name.c_str());
  lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(m.points.size()));
  // Texture coordinates share the point index, so this list must be as long as the point list.
  lib3ds_mesh_new_texel_list(mesh, static_cast<Lib3dsDword>(m.points.size()));
  for (size_t i = 0; i < m.points.size(); i++) {
    const ModelPoint &p = m.points[i];
    mesh->pointL[i].pos[0] = p.x;
    // Game point (1, 2, 3) is stored as (1, -3, 2). This is a rotation, not a mirroring, so the
    // winding of the faces survives.
    mesh->pointL[i].pos[1] = -p.z;
    mesh->pointL[i].pos[2] = p.y;
    mesh->texelL[i][0] = p.u;
    mesh->texelL[i][1] = p.v;
  }
  lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(m.faces.size()));
  for (size_t i = 0; i < m.faces.size(); i++) {
    // Indices are narrowed to 16 bits. The limit checked in save3ds keeps those returned by
    // point() in range: 65535 points end at index 65534.
    for (int k = 0; k < 3; k++)
      mesh->faceL[i].points[k] = static_cast<Lib3dsWord>(m.faces[i][k]);
    // The link to the material is this name alone, so it has to equal the name of a ModelMaterial
    // passed to save3ds; nothing here checks that.
    copyName(mesh->faceL[i].material, sizeof mesh->faceL[i].material, m.material);
    mesh->faceL[i].flags = 7;  // all three edges visible
    mesh->faceL[i].smoothing = 1;
  }
  return mesh;
}

}  // namespace

bool save3ds(const std::string &path, const std::vector<ModelMesh> &meshes,
             const std::vector<ModelMaterial> &materials) {
  // All meshes are checked before anything is allocated, so this early return has nothing to free
  // and leaves no partial file.
  for (const ModelMesh &m : meshes)
    if (m.points.size() > 65535) {
      std::fprintf(stderr, "%s: mesh %s has %zu points, more than a 3DS mesh holds\n", path.c_str(),
                   m.name.c_str(), m.points.size());
      return false;
    }
  Lib3dsFile *file = lib3ds_file_new();
  for (const ModelMaterial &m : materials)
    lib3ds_file_insert_material(file, makeMaterial(m));
  for (const ModelMesh &m : meshes)
    lib3ds_file_insert_mesh(file, makeMesh(m));
  // One object node per mesh. lib3ds keeps its node list sorted by name,
  // also when it reads a file, so the readers meet the meshes in the order
  // of their names: callers name them accordingly.
  for (size_t i = 0; i < meshes.size(); i++) {
    Lib3dsNode *node = lib3ds_node_new_object();
    // The node carries its mesh's name, which is how a 3DS object node refers to its mesh.
    copyName(node->name, sizeof node->name, meshes[i].name);
    node->node_id = static_cast<Lib3dsWord>(i);
    node->parent_id = LIB3DS_NO_PARENT;
    lib3ds_file_insert_node(file, node);
  }
  bool ok = lib3ds_file_save(file, path.c_str()) == LIB3DS_TRUE;
  lib3ds_file_free(file);
  if (!ok)
    std::fprintf(stderr, "%s: lib3ds could not write the model\n", path.c_str());
  return ok;
}
