// Reading a 3DS scene: the node list in order, each object node as a mesh
// with its material, each light and camera node as a record; every point
// turned from the file's z-up axes to the engine's y-up ones.
#include "render/model/scene_model.h"

#include "render/model/scene_3ds_bytes.h"
#include "render/model/scene_build.h"

#include <lib3ds/camera.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// (x, y, z) of the file is (x, z, -y) of the engine.
void convertPoint(const float in[3], float out[3]) {
  float x = in[0], y = in[1], z = in[2];
  out[0] = x, out[1] = z, out[2] = -y;
}

// lib3ds keeps names in 64-byte fields: never read past one.
std::string fieldText(const char *field) { return std::string(field, strnlen(field, 64)); }

struct SceneBuild {
  SceneModel &model;
  Lib3dsFile *file;
  std::string textureDirectory;
  int flags;

  void light(const char *name) {
    Lib3dsLight *l = lib3ds_file_light_by_name(file, const_cast<char *>(name));
    if (!l)
      return;
    auto record = std::make_unique<SceneModelLight>();
    record->name = fieldText(l->name);
    convertPoint(l->position, record->position);
    std::memcpy(record->color, l->color, sizeof record->color);
    model.lights.push_back(std::move(record));
  }

  void camera(const char *name) {
    Lib3dsCamera *c = lib3ds_file_camera_by_name(file, const_cast<char *>(name));
    if (!c)
      return;
    auto record = std::make_unique<SceneModelCamera>();
    record->name = fieldText(c->name);
    convertPoint(c->position, record->position);
    convertPoint(c->target, record->target);
    record->roll = c->roll;
    record->fov = c->fov;
    model.cameras.push_back(std::move(record));
  }

  // The faces whose three points exist; a file may name points past the
  // end of its point list.
  static std::vector<const Lib3dsFace *> validFaces(const Lib3dsMesh *m) {
    std::vector<const Lib3dsFace *> faces;
    for (Lib3dsDword f = 0; f < m->faces && m->faceL; f++) {
      const Lib3dsFace &face = m->faceL[f];
      if (face.points[0] < m->points && face.points[1] < m->points && face.points[2] < m->points)
        faces.push_back(&face);
    }
    return faces;
  }

  void mesh(const char *name) {
    Lib3dsMesh *m = lib3ds_file_mesh_by_name(file, const_cast<char *>(name));
    if (!m || !m->pointL)
      return;
    std::vector<const Lib3dsFace *> faces = validFaces(m);
    if (faces.empty())
      return;  // nothing to draw
    auto out = std::make_unique<SceneModelMesh>(model.renderer, fieldText(m->name).c_str());
    MeshGeometry &g = out->geometry;
    if (!g.allocate(int(m->points), int(faces.size())))
      return;
    for (int i = 0; i < g.vertexCount; i++) {
      MeshVertex &v = g.vertices[i];
      float p[3];
      convertPoint(m->pointL[i].pos, p);
      v.position.set(p[0], p[1], p[2]);
      // Points beyond the texture coordinates (or all of them, in an
      // untextured object) get (0, 0).
      if (m->texelL && Lib3dsDword(i) < m->texels) {
        v.uv0.u = m->texelL[i][0];
        v.uv0.v = -m->texelL[i][1];
      }
    }
    for (int f = 0; f < g.faceCount; f++) {
      for (int k = 0; k < 3; k++)
        g.faces[f].index[k] = faces[size_t(f)]->points[k];
      g.faces[f].material = 0;
    }
    g.linkFaceVertices();
    g.computeNormals(-1);
    for (int i = 0; i < g.vertexCount; i++)
      g.vertices[i].normal = g.vertices[i].normal * -1.0f;
    material(*out, fieldText(faces[0]->material));
    vertexColours(*out);
    model.meshes.push_back(std::move(out));
  }

  // Unlit meshes take their colour from the vertices: the material's
  // diffuse colour for an untextured mesh, white under a texture (which
  // stands for the diffuse colour), white without a material. Left at 0
  // they would all draw black.
  static void vertexColours(SceneModelMesh &mesh) {
    Vector4 c(1, 1, 1, 1);
    if (mesh.texture == -1 && mesh.hasMaterial)
      c.set(mesh.diffuse[0], mesh.diffuse[1], mesh.diffuse[2], 1.0f);
    for (int i = 0; i < mesh.geometry.vertexCount; i++)
      mesh.geometry.vertices[i].colour = c;
  }

  // The whole mesh takes the material of its first face.
  void material(SceneModelMesh &mesh, const std::string &name) {
    Lib3dsMaterial *mat = lib3ds_file_material_by_name(file, const_cast<char *>(name.c_str()));
    if (!mat) {
      mesh.setLit(0);
      mesh.setTexture(-1);
      mesh.setTwoSided(0);
      return;
    }
    mesh.hasMaterial = 1;
    std::string map = fieldText(mat->texture1_map.name);
    mesh.setTexture(map.empty() ? -1 : model.loadTexture((textureDirectory + map).c_str()));
    mesh.setTwoSided(mat->two_sided ? 1 : 0);
    mesh.setLit(mat->self_illum ? 0 : 1);
    mesh.setAmbient(mat->ambient[0], mat->ambient[1], mat->ambient[2], mat->transparency);
    mesh.setDiffuse(mat->diffuse[0], mat->diffuse[1], mat->diffuse[2], mat->transparency);
  }

  // Nodes in the order of lib3ds's node list, each before its children.
  void nodes(Lib3dsNode *first) {
    std::vector<Lib3dsNode *> pending;
    if (first)
      pending.push_back(first);
    while (!pending.empty()) {
      Lib3dsNode *node = pending.back();
      pending.pop_back();
      if (node->next)
        pending.push_back(node->next);
      if (node->childs)
        pending.push_back(node->childs);
      char name[65];
      std::memcpy(name, node->name, 64);
      name[64] = 0;
      if (node->type == LIB3DS_LIGHT_NODE && (flags & SCENE_LIGHTS))
        light(name);
      else if (node->type == LIB3DS_CAMERA_NODE && (flags & SCENE_CAMERAS))
        camera(name);
      else if (node->type == LIB3DS_OBJECT_NODE && (flags & SCENE_MESHES))
        mesh(name);
    }
  }

  // A file without a node list: its objects, lights and cameras in the
  // order of their lists.
  void lists() {
    if (flags & SCENE_LIGHTS)
      for (Lib3dsLight *l = file->lights; l; l = l->next)
        light(l->name);
    if (flags & SCENE_CAMERAS)
      for (Lib3dsCamera *c = file->cameras; c; c = c->next)
        camera(c->name);
    if (flags & SCENE_MESHES)
      for (Lib3dsMesh *m = file->meshes; m; m = m->next)
        mesh(m->name);
  }
};

}  // namespace

int SceneModel::load(const char *directory, const char *file, const char *textureDirectory,
                     int flags) {
  std::string name = std::string(directory ? directory : "") + (file ? file : "");
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Can't open 3DS file %s \n", name.c_str());
    return 0;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return loadBytes(bytes.data(), bytes.size(), name.c_str(), textureDirectory, flags);
}

int SceneModel::loadBytes(const uint8_t *data, size_t size, const char *name,
                          const char *textureDirectory, int flags) {
  Chunk3dsStatus status;
  Lib3dsFile *file = read3dsBytes(data, size, &status);
  if (!file) {
    std::fprintf(stderr, "Can't open 3DS file %s \n", name ? name : "");
    return 0;
  }
  path = name ? name : "";
  buildScene(*this, file, textureDirectory, flags);
  lib3ds_file_free(file);
  return 1;
}

void buildScene(SceneModel &model, Lib3dsFile *file, const char *textureDirectory, int flags) {
  std::memcpy(model.color, file->ambient, sizeof model.color);
  SceneBuild build{model, file, textureDirectory ? textureDirectory : "", flags};
  if (file->nodes)
    build.nodes(file->nodes);
  else
    build.lists();
}
