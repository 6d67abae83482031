#include "render/model/scene_writer.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

void copyName(char *field, const std::string &name) {
  std::strncpy(field, name.c_str(), 63);
  field[63] = 0;
}

Lib3dsMesh *makeMesh(const WrittenMesh &w) {
  Lib3dsMesh *m = lib3ds_mesh_new(w.name.c_str());
  lib3ds_mesh_new_point_list(m, Lib3dsDword(w.points.size()));
  for (size_t i = 0; i < w.points.size(); i++)
    for (int k = 0; k < 3; k++)
      m->pointL[i].pos[k] = w.points[i][size_t(k)];
  if (!w.texels.empty()) {
    lib3ds_mesh_new_texel_list(m, Lib3dsDword(w.texels.size()));
    for (size_t i = 0; i < w.texels.size(); i++)
      m->texelL[i][0] = w.texels[i][0], m->texelL[i][1] = w.texels[i][1];
  }
  lib3ds_mesh_new_face_list(m, Lib3dsDword(w.faces.size()));
  for (size_t f = 0; f < w.faces.size(); f++) {
    for (int k = 0; k < 3; k++)
      m->faceL[f].points[k] = Lib3dsWord(w.faces[f][size_t(k)]);
    copyName(m->faceL[f].material, f < w.faceMaterials.size() ? w.faceMaterials[f] : "");
  }
  return m;
}

Lib3dsMaterial *makeMaterial(const WrittenMaterial &w) {
  Lib3dsMaterial *m = lib3ds_material_new();
  copyName(m->name, w.name);
  for (int k = 0; k < 3; k++) {
    m->ambient[k] = w.ambient[size_t(k)];
    m->diffuse[k] = w.diffuse[size_t(k)];
  }
  m->transparency = w.transparency;
  m->two_sided = w.twoSided;
  m->self_illum = w.selfIllum;
  copyName(m->texture1_map.name, w.textureMap);
  return m;
}

}  // namespace

bool writeScene(const WrittenScene &s, const std::string &path) {
  Lib3dsFile *file = lib3ds_file_new();
  for (int k = 0; k < 3; k++)
    file->ambient[k] = s.ambient[size_t(k)];
  for (const WrittenMaterial &m : s.materials)
    lib3ds_file_insert_material(file, makeMaterial(m));
  for (const WrittenMesh &m : s.meshes)
    lib3ds_file_insert_mesh(file, makeMesh(m));
  for (const WrittenLight &w : s.lights) {
    Lib3dsLight *l = lib3ds_light_new(w.name.c_str());
    for (int k = 0; k < 3; k++)
      l->position[k] = w.position[size_t(k)], l->color[k] = w.color[size_t(k)];
    lib3ds_file_insert_light(file, l);
  }
  for (const WrittenCamera &w : s.cameras) {
    Lib3dsCamera *c = lib3ds_camera_new(w.name.c_str());
    for (int k = 0; k < 3; k++)
      c->position[k] = w.position[size_t(k)], c->target[k] = w.target[size_t(k)];
    c->roll = w.roll;
    c->fov = w.fov;
    lib3ds_file_insert_camera(file, c);
  }
  Lib3dsWord id = 0;
  for (const std::string &name : s.nodes) {
    Lib3dsNode *node = nullptr;
    for (const WrittenLight &l : s.lights)
      if (l.name == name)
        node = lib3ds_node_new_light();
    for (const WrittenCamera &c : s.cameras)
      if (c.name == name)
        node = lib3ds_node_new_camera();
    if (!node)
      node = lib3ds_node_new_object();
    copyName(node->name, name);
    node->node_id = id++;
    node->parent_id = LIB3DS_NO_PARENT;
    lib3ds_file_insert_node(file, node);
  }
  bool ok = lib3ds_file_save(file, path.c_str());
  lib3ds_file_free(file);
  return ok;
}

std::vector<uint8_t> readFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

WrittenMesh gridMesh(const std::string &name, int n, const std::string &material) {
  WrittenMesh m;
  m.name = name;
  for (int y = 0; y <= n; y++)
    for (int x = 0; x <= n; x++) {
      m.points.push_back({float(x) / n, float(y) / n, 0.0f});
      m.texels.push_back({float(x) / n, float(y) / n});
    }
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      m.faces.push_back({a, b, d});
      m.faces.push_back({a, d, c});
    }
  m.faceMaterials.assign(m.faces.size(), material);
  return m;
}
