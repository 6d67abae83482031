// 3DS files made with lib3ds for the scene tests, the benchmark and the
// fuzz corpus: a description of objects, materials, lights and cameras in
// the file's own z-up coordinates, written through lib3ds_file_save.
#ifndef QUORVEL_TESTS_RENDER_MODEL_SCENE_WRITER_H
#define QUORVEL_TESTS_RENDER_MODEL_SCENE_WRITER_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct WrittenMaterial {
  std::string name;
  std::array<float, 3> ambient{}, diffuse{};
  float transparency = 0.0f;
  bool twoSided = false, selfIllum = false;
  std::string textureMap;  // empty: none
};

struct WrittenMesh {
  std::string name;
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<float, 2>> texels;  // may be fewer than the points, or none
  std::vector<std::array<int, 3>> faces;
  std::vector<std::string> faceMaterials;  // one per face; missing ones get ""
};

struct WrittenLight {
  std::string name;
  std::array<float, 3> position{}, color{};
};

struct WrittenCamera {
  std::string name;
  std::array<float, 3> position{}, target{};
  float roll = 0, fov = 45;
};

struct WrittenScene {
  std::array<float, 3> ambient{};
  std::vector<WrittenMaterial> materials;
  std::vector<WrittenMesh> meshes;  // in the file's mesh list in this order
  std::vector<WrittenLight> lights;
  std::vector<WrittenCamera> cameras;
  // The node list, in order: names of meshes, lights and cameras (the kind
  // is found from the name); empty writes no nodes.
  std::vector<std::string> nodes;
  // Also the chunks a scene may have besides: a second node of each mesh
  // under the first, animation keys (with spline settings) on the object
  // nodes, spotlights, a bump map on every material, fog
  // of the three kinds, a bitmap and gradient background and a viewport
  // layout with a camera view.
  bool everyKindOfChunk = false;
};

// False when lib3ds could not write the file.
bool writeScene(const WrittenScene &scene, const std::string &path);
std::vector<uint8_t> readFileBytes(const std::string &path);

// A grid of n x n quads (2 n^2 triangles) in the file's x-y plane.
WrittenMesh gridMesh(const std::string &name, int n, const std::string &material);

#endif
