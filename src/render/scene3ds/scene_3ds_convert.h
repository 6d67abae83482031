// A 3DS scene read by lib3ds turned into plain records: its objects as
// meshes with the colours and texture name of their material, its lights
// and its cameras, every point turned from the file's z-up axes to the
// engine's y-up ones ((x, y, z) becomes (x, z, -y)). No renderer is
// involved: SceneModel makes its meshes and textures from the records.
#ifndef QUORVEL_RENDER_SCENE3DS_SCENE_3DS_CONVERT_H
#define QUORVEL_RENDER_SCENE3DS_SCENE_3DS_CONVERT_H

#include <memory>
#include <string>
#include <vector>

#include <lib3ds/file.h>

#include "math/mesh_geometry.h"

// What a scene load reads.
enum SceneLoadFlags { SCENE_MESHES = 1, SCENE_LIGHTS = 2, SCENE_CAMERAS = 4 };

struct SceneModelLight {
  std::string name;
  float position[3] = {0, 0, 0};
  float color[3] = {0, 0, 0};
};

struct SceneModelCamera {
  std::string name;
  float position[3] = {0, 0, 0};
  float target[3] = {0, 0, 0};
  float roll = 0.0f;
  float fov = 0.0f;
};

// The material named by a mesh's first face, as the file gives it.
struct Scene3dsMaterial {
  bool found = false;      // the file has a material of that name
  std::string textureMap;  // its first texture map's file name; empty: none
  bool twoSided = false;
  bool selfIllum = false;
  float ambient[3] = {0, 0, 0};
  float diffuse[3] = {0, 0, 0};
  float transparency = 0.0f;
};

// One object: points (x, z, -y) with texture coordinates (u, -v), faces in
// the file's order with material 0, vertex normals the negated averages of
// the face normals.
struct Scene3dsMesh {
  std::string name;
  MeshGeometry geometry;
  Scene3dsMaterial material;
};

struct Scene3ds {
  float ambient[3] = {0, 0, 0};  // the file's ambient colour
  std::vector<std::unique_ptr<Scene3dsMesh>> meshes;
  std::vector<std::unique_ptr<SceneModelLight>> lights;
  std::vector<std::unique_ptr<SceneModelCamera>> cameras;
};

// Appends what the flags select, in node order (or in the file's own lists
// when it has no nodes); objects without a face are left out. False, with
// *scene as it was, when a face names a point its object does not have (the
// chunk check refuses such files before lib3ds reads them).
bool convertScene3ds(Lib3dsFile *file, int flags, Scene3ds *scene);
// Why such a file was not made into meshes, in words.
extern const char *const SCENE_3DS_MISSING_POINT;

#endif
