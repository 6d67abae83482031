// Writes small 3DS files for the model tests with lib3ds: a square of side
// 2 in the file's x-y plane at height z, its node first, or a file whose
// first node is not an object node.
#ifndef QUORVEL_TESTS_SCENE_MODEL_FIXTURE_H
#define QUORVEL_TESTS_SCENE_MODEL_FIXTURE_H

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

// A folder of this test process's own under the temporary folder, so that
// other programs' files of the same names never meet ours.
inline std::string scratchPath(const char *name) {
  static std::string dir = [] {
    std::string pattern = testing::TempDir() + "quorvel_scene_XXXXXX";
    const char *made = mkdtemp(&pattern[0]);
    return std::string(made ? made : testing::TempDir().c_str()) + "/";
  }();
  return dir + name;
}

struct SquareShape {
  float z = 0.0f;       // file z of the square (model -y)
  float height = 0.0f;  // file y added to the last two corners (model z)
  bool objectNodeFirst = true;
  bool badFace = false;  // add a face naming a point that does not exist
  // Stand the square up in the file's x-z plane (the front view), as the
  // menu's widget models are made: it then lies in the model's x-y plane.
  bool upright = false;
  float halfWidth = 1.0f, halfHeight = 1.0f;  // the corners' x and y scale
};

// Corners (-1,-1), (1,-1), (1,1), (-1,1) with texels (0,0), (1,0), (1,1),
// (0,1); two faces.
inline bool writeSquare3ds(const std::string &path, const SquareShape &shape = SquareShape()) {
  Lib3dsFile *file = lib3ds_file_new();
  Lib3dsMesh *mesh = lib3ds_mesh_new("SQUARE");
  lib3ds_mesh_new_point_list(mesh, 4);
  lib3ds_mesh_new_texel_list(mesh, 4);
  const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; i++) {
    mesh->pointL[i].pos[0] = xy[i][0] * shape.halfWidth;
    mesh->pointL[i].pos[1] = xy[i][1] * shape.halfHeight + (i >= 2 ? shape.height : 0.0f);
    mesh->pointL[i].pos[2] = shape.z;
    if (shape.upright) {
      mesh->pointL[i].pos[1] = -shape.z;
      mesh->pointL[i].pos[2] = xy[i][1] * shape.halfHeight;
    }
    mesh->texelL[i][0] = xy[i][0] > 0 ? 1.0f : 0.0f;
    mesh->texelL[i][1] = xy[i][1] > 0 ? 1.0f : 0.0f;
  }
  int faces = shape.badFace ? 3 : 2;
  lib3ds_mesh_new_face_list(mesh, faces);
  const unsigned short idx[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 9}};
  for (int f = 0; f < faces; f++)
    for (int k = 0; k < 3; k++)
      mesh->faceL[f].points[k] = idx[f][k];
  lib3ds_file_insert_mesh(file, mesh);
  Lib3dsNode *node = shape.objectNodeFirst ? lib3ds_node_new_object() : lib3ds_node_new_ambient();
  strcpy(node->name, shape.objectNodeFirst ? "SQUARE" : "$AMBIENT$");
  node->parent_id = LIB3DS_NO_PARENT;
  lib3ds_file_insert_node(file, node);
  bool ok = lib3ds_file_save(file, path.c_str()) != 0;
  lib3ds_file_free(file);
  return ok;
}

#endif
