// The reference's own reading of the data set's 3DS files with lib3ds:
// triangle lists in its own vertex layout, with the materials the frame
// needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReferenceVertex {
  float position[3];
  float normal[3];
  float texCoord[2];
  unsigned char colour[4];
};

struct ReferenceMesh {
  std::vector<ReferenceVertex> vertices;
  std::vector<uint16_t> indices;
  // Face normals, unit length, one per triangle (for the shadows).
  std::vector<float> faceNormals;
  std::string texture;  // the picture's file name, "" for none
  float ambient[4] = {}, diffuse[4] = {};
  bool lit = false, twoSided = false;
};

// The meshes of a scene file in the order the game keeps them (the node
// list walked each node before its children, each chain in order). The
// file's (x, y, z) is (x, z, -y), its v negated; vertex normals are the
// negated mean of their faces' normals.
std::vector<ReferenceMesh> readSceneMeshes(const std::string &path, std::string *problem);

// The first object of a widget model: (x, y, z) as (x, z, -y), faces
// turned the other way, v as 1 - v, normals the mean of the faces'.
ReferenceMesh readWidgetMesh(const std::string &path, std::string *problem);
