// The node walk over a file lib3ds has read, and each object, light and
// camera turned into its record.
#include "render/scene3ds/scene_3ds_convert.h"

#include <lib3ds/camera.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstring>

namespace {

// (x, y, z) of the file is (x, z, -y) of the engine.
void convertPoint(const float in[3], float out[3]) {
  float x = in[0], y = in[1], z = in[2];
  out[0] = x, out[1] = z, out[2] = -y;
}

// lib3ds keeps names in 64-byte fields: never read past one.
std::string fieldText(const char *field) { return std::string(field, strnlen(field, 64)); }

bool facesInside(const Lib3dsMesh &m) {
  for (Lib3dsDword f = 0; f < m.faces; f++)
    for (int k = 0; k < 3; k++)
      if (m.faceL[f].points[k] >= m.points)
        return false;
  return true;
}

struct SceneConvert {
  Lib3dsFile *file;
  int flags;
  Scene3ds out;
  bool pointMissing = false;

  void light(const char *name) {
    Lib3dsLight *l = lib3ds_file_light_by_name(file, const_cast<char *>(name));
    if (!l)
      return;
    auto record = std::make_unique<SceneModelLight>();
    record->name = fieldText(l->name);
    convertPoint(l->position, record->position);
    std::memcpy(record->color, l->color, sizeof record->color);
    out.lights.push_back(std::move(record));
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
    out.cameras.push_back(std::move(record));
  }

  void mesh(const char *name) {
    Lib3dsMesh *m = lib3ds_file_mesh_by_name(file, const_cast<char *>(name));
    if (!m || !m->pointL || !m->faceL || m->faces == 0)
      return;  // nothing to draw
    if (!facesInside(*m)) {
      pointMissing = true;
      return;
    }
    auto record = std::make_unique<Scene3dsMesh>();
    record->name = fieldText(m->name);
    MeshGeometry &g = record->geometry;
    if (!g.allocate(int(m->points), int(m->faces)))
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
        g.faces[f].index[k] = m->faceL[f].points[k];
      g.faces[f].material = 0;
    }
    g.linkFaceVertices();
    g.computeNormals(-1);
    for (int i = 0; i < g.vertexCount; i++)
      g.vertices[i].normal = g.vertices[i].normal * -1.0f;
    material(record->material, fieldText(m->faceL[0].material));
    out.meshes.push_back(std::move(record));
  }

  // The whole mesh takes the material of its first face.
  void material(Scene3dsMaterial &record, const std::string &name) {
    Lib3dsMaterial *mat = lib3ds_file_material_by_name(file, const_cast<char *>(name.c_str()));
    if (!mat)
      return;
    record.found = true;
    record.textureMap = fieldText(mat->texture1_map.name);
    record.twoSided = mat->two_sided != 0;
    record.selfIllum = mat->self_illum != 0;
    std::memcpy(record.ambient, mat->ambient, sizeof record.ambient);
    std::memcpy(record.diffuse, mat->diffuse, sizeof record.diffuse);
    record.transparency = mat->transparency;
  }

  void node(const Lib3dsNode &node) {
    char name[65];
    std::memcpy(name, node.name, 64);
    name[64] = 0;
    if (node.type == LIB3DS_LIGHT_NODE && (flags & SCENE_LIGHTS))
      light(name);
    else if (node.type == LIB3DS_CAMERA_NODE && (flags & SCENE_CAMERAS))
      camera(name);
    else if (node.type == LIB3DS_OBJECT_NODE && (flags & SCENE_MESHES))
      mesh(name);
  }

  // Nodes in the order of lib3ds's node list, each before its children;
  // walked with a list of its own, whatever the depth of the tree.
  void nodes(Lib3dsNode *first) {
    std::vector<Lib3dsNode *> pending;
    if (first)
      pending.push_back(first);
    while (!pending.empty() && !pointMissing) {
      Lib3dsNode *n = pending.back();
      pending.pop_back();
      if (n->next)
        pending.push_back(n->next);
      if (n->childs)
        pending.push_back(n->childs);
      node(*n);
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
      for (Lib3dsMesh *m = file->meshes; m && !pointMissing; m = m->next)
        mesh(m->name);
  }
};

template <class T> void append(std::vector<T> &to, std::vector<T> &from) {
  for (T &item : from)
    to.push_back(std::move(item));
}

}  // namespace

const char *const SCENE_3DS_MISSING_POINT = "a face names a point its mesh does not have";

bool convertScene3ds(Lib3dsFile *file, int flags, Scene3ds *scene) {
  SceneConvert convert{file, flags, Scene3ds(), false};
  std::memcpy(convert.out.ambient, file->ambient, sizeof convert.out.ambient);
  if (file->nodes)
    convert.nodes(file->nodes);
  else
    convert.lists();
  if (convert.pointMissing)
    return false;
  std::memcpy(scene->ambient, convert.out.ambient, sizeof scene->ambient);
  append(scene->meshes, convert.out.meshes);
  append(scene->lights, convert.out.lights);
  append(scene->cameras, convert.out.cameras);
  return true;
}
