// 3DS models written with lib3ds. Meshes are built in the game's own
// coordinates (y up) and turned into the file's z-up coordinates on
// writing: the game reads a file point (x, y, z) as (x, z, -y), so a game
// point (x, y, z) is stored as (x, -z, y).
#ifndef QUORVEL_TOOLS_MODELS_H
#define QUORVEL_TOOLS_MODELS_H

#include <array>
#include <string>
#include <vector>

struct ModelPoint {
  float x, y, z;  // game coordinates
  float u, v;     // texture coordinates as stored in the file
};

struct ModelMesh {
  std::string name;
  std::string material;
  std::vector<ModelPoint> points;
  std::vector<std::array<int, 3>> faces;

  int point(float x, float y, float z, float u, float v);
  void triangle(int a, int b, int c) { faces.push_back({a, b, c}); }
  // Two triangles a b c and a c d.
  void quad(int a, int b, int c, int d);
};

struct ModelMaterial {
  std::string name;
  std::string texture;  // file name of the first texture map, may be empty
  float ambient[3] = {0.3f, 0.3f, 0.3f};
  float diffuse[3] = {0.8f, 0.8f, 0.8f};
  float specular[3] = {0.5f, 0.5f, 0.5f};
  float shininess = 0.3f;
  bool twoSided = false;
  bool selfIllum = false;
};

// Writes the meshes (one object node each, in order) and materials.
bool save3ds(const std::string &path, const std::vector<ModelMesh> &meshes,
             const std::vector<ModelMaterial> &materials);

// Both groups of models with their textures: the menu widgets into
// dir/menu/, the table, the dice and the background into dir.
bool writeMenuArt(const std::string &dir);
bool writeSceneArt(const std::string &dir);
inline bool writeModels(const std::string &dir) { return writeMenuArt(dir) && writeSceneArt(dir); }

#endif
