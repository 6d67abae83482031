/*
 * Turns a plain scene description into a .3ds file through lib3ds, and supplies two helpers for
 * reading a file back as raw bytes and for building a flat test mesh. writeScene builds one
 * Lib3dsFile in memory, hands it each converted object, then saves and frees it. The
 * everyKindOfChunk flag adds data the description has no values for, such as bump maps, animation
 * keys, child nodes, fog and viewports.
 */
#include "render/model/scene_writer.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/tracks.h>
#include <lib3ds/viewport.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Needs a field of at least 64 bytes: strncpy pads short names with zeros up to index 62, and
// index 63 is always written. Longer names are cut to 63 characters, and strncpy alone would leave
// those unterminated.
void copyName(char *field, const std::string &name) {
  std::strncpy(field, name.c_str(), 63);
  field[63] = 0;
}

// The caller owns the result until it inserts it into a file. Each list must be allocated before
// its elements are filled in.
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
    // Indices are narrowed to 16 bits, so a mesh must keep them at 65535 or below.
    for (int k = 0; k < 3; k++)
      m->faceL[f].points[k] = Lib3dsWord(w.faces[f][size_t(k)]);
    // faceMaterials may be shorter than faces; the remaining faces get an empty material name.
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

// Keys at frames 0 and 10 on a node's position and rotation tracks, the
// first with tension and ease-from settings.
void addKeys(Lib3dsNode *node) {
  // Gives x = 0 and no turn at frame 0, then x = 10 and 0.1 * 10 = 1 radian about z at frame 10.
  // The tracks live in data.object, so the node must be an object node.
  for (int frame : {0, 10}) {
    Lib3dsLin3Key *p = lib3ds_lin3_key_new();
    p->tcb.frame = frame;
    p->value[0] = float(frame);
    if (frame == 0) {
      // The flags tell lib3ds which of the optional key settings to write; a value set without its
      // flag would not reach the file.
      p->tcb.flags = LIB3DS_USE_TENSION | LIB3DS_USE_EASE_FROM;
      p->tcb.tens = 0.5f;
      p->tcb.ease_from = 0.25f;
    }
    lib3ds_lin3_track_insert(&node->data.object.pos_track, p);
    Lib3dsQuatKey *q = lib3ds_quat_key_new();
    q->tcb.frame = frame;
    q->angle = 0.1f * float(frame);
    q->axis[2] = 1.0f;
    lib3ds_quat_track_insert(&node->data.object.rot_track, q);
  }
}

void addSurroundings(Lib3dsFile *file) {
  file->atmosphere.fog.use = LIB3DS_TRUE;
  file->atmosphere.fog.far_plane = 100.0f;
  file->atmosphere.layer_fog.use = LIB3DS_TRUE;
  file->atmosphere.dist_cue.use = LIB3DS_TRUE;
  file->background.bitmap.use = LIB3DS_TRUE;
  copyName(file->background.bitmap.name, "sky.png");
  file->background.gradient.use = LIB3DS_TRUE;
  // Allocates the view array, so it must run before viewL[0] is touched.
  lib3ds_viewport_set_views(&file->viewport, 2);
  file->viewport.layout.viewL[0].type = LIB3DS_VIEW_TYPE_CAMERA;
  // Not copyName, which always writes 64 bytes and would overrun this shorter field.
  std::strcpy(file->viewport.layout.viewL[0].camera, "Cam");
  file->viewport.default_view.type = LIB3DS_VIEW_TYPE_CAMERA;
  copyName(file->viewport.default_view.camera, "Cam");
}

}  // namespace

bool writeScene(const WrittenScene &s, const std::string &path) {
  Lib3dsFile *file = lib3ds_file_new();
  for (int k = 0; k < 3; k++)
    file->ambient[k] = s.ambient[size_t(k)];
  for (const WrittenMaterial &m : s.materials) {
    Lib3dsMaterial *material = makeMaterial(m);
    if (s.everyKindOfChunk)
      copyName(material->bump_map.name, "bump.png");
    lib3ds_file_insert_material(file, material);
  }
  for (const WrittenMesh &m : s.meshes)
    lib3ds_file_insert_mesh(file, makeMesh(m));
  for (const WrittenLight &w : s.lights) {
    Lib3dsLight *l = lib3ds_light_new(w.name.c_str());
    for (int k = 0; k < 3; k++)
      l->position[k] = w.position[size_t(k)], l->color[k] = w.color[size_t(k)];
    // (Not with a projector: lib3ds writes its chunk 6 bytes short.)
    if (s.everyKindOfChunk)
      l->spot_light = LIB3DS_TRUE;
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
  // Ids follow insertion order, children included: two object names with everyKindOfChunk set give
  // 0 and 1 for the first and its child, 2 and 3 for the second.
  Lib3dsWord id = 0;
  for (const std::string &name : s.nodes) {
    Lib3dsNode *node = nullptr;
    for (const WrittenLight &l : s.lights)
      if (l.name == name)
        node = lib3ds_node_new_light();
    for (const WrittenCamera &c : s.cameras)
      if (c.name == name)
        node = lib3ds_node_new_camera();
    // A name matching no light or camera becomes an object node, without checking that a mesh of
    // that name exists.
    if (!node)
      node = lib3ds_node_new_object();
    copyName(node->name, name);
    node->node_id = id++;
    node->parent_id = LIB3DS_NO_PARENT;
    bool object = node->type == LIB3DS_OBJECT_NODE;
    lib3ds_file_insert_node(file, node);
    if (s.everyKindOfChunk && object) {
      addKeys(node);
      Lib3dsNode *child = lib3ds_node_new_object();
      copyName(child->name, name);
      copyName(child->data.object.instance, "copy");
      child->node_id = id++;
      // The parent was inserted above, so lib3ds can find it by this id when the child goes in.
      child->parent_id = node->node_id;
      addKeys(child);
      lib3ds_file_insert_node(file, child);
    }
  }
  if (s.everyKindOfChunk)
    addSurroundings(file);
  bool ok = lib3ds_file_save(file, path.c_str());
  // Frees everything inserted above too, whether or not the save succeeded.
  lib3ds_file_free(file);
  return ok;
}

// Yields an empty vector when the file cannot be opened, the same as for an empty file.
std::vector<uint8_t> readFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds a unit square in the z = 0 plane from n by n cells with shared corner points. n must be
// at least 1, as coordinates are divided by it.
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
      // Points run row by row, n + 1 to a row. With n = 2, the cell at x = 1, y = 0 has a = 1, b =
      // 2, c = 4, d = 5, giving faces 1 2 5 and 1 5 4, both counterclockwise seen from +z.
      int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      m.faces.push_back({a, b, d});
      m.faces.push_back({a, d, c});
    }
  m.faceMaterials.assign(m.faces.size(), material);
  return m;
}
