// The triangle mesh kept in main memory: vertex and face arrays, a pose,
// world-space copies of positions and normals, two child links, the last
// segment hit, and an embedded rigid body so that any mesh can also be a
// physics body. Dice, scene meshes, widget models, the intro's tubes and the
// physics world's static meshes are all MeshGeometry objects.
#ifndef QUORVEL_MATH_MESH_GEOMETRY_H
#define QUORVEL_MATH_MESH_GEOMETRY_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/matrix4.h"
#include "math/rigid_body.h"
#include "math/vector.h"

struct MeshVertex {
  int mark = 0;  // scratch: faces averaged into the normal, or a used flag
  Vector3 position;
  Vector3 worldPosition;
  Vector3 normal;
  Vector3 worldNormal;
  Vector2 uv0, uv1;
  Vector4 colour;
  float weights[4] = {0, 0, 0, 0};
  uint8_t indices[4] = {0, 0, 0, 0};
};

struct MeshFace {
  int index[3] = {0, 0, 0};
  MeshVertex *vertex[3] = {nullptr, nullptr, nullptr};  // after linkFaceVertices
  Vector3 normal;
  Vector3 worldNormal;
  Vector2 uv[3];
  float extra[4] = {0, 0, 0, 0};
  int material = 0;
  // Further per-face data, copied with the face.
  uint16_t shortData[2] = {0, 0};
  int intData[2] = {0, 0};
  uint8_t byteData = 0;
};

// Edge data of polyhedral-mesh bodies.
struct MeshEdgeList {
  std::vector<int> edges;
  std::vector<int> faceEdges;
};

const int MESH_POSE_IS_BODY = 0x100;
const int MESH_MAX_BLOCKS = 512;

class MeshGeometry {
public:
  int flags = 0;
  int vertexCount = 0;
  int faceCount = 0;
  Vector3 position;
  Vector3 rotation;  // Euler angles of the pose, degrees
  MeshVertex *vertices = nullptr;
  MeshFace *faces = nullptr;
  Matrix4 userMatrix[2];
  int userInt = 0;
  float userFloat = -1.0f;
  MeshEdgeList *edgeList = nullptr;
  RigidBody body;
  MeshGeometry *childA = nullptr;
  MeshGeometry *childB = nullptr;
  // Per-mesh values that copies carry over.
  Matrix4 copiedMatrix;
  int copiedWords[3] = {0, 0, 0};
  Vector4 copiedVectors[6];
  int copiedInt = 0;
  void *blocks[MESH_MAX_BLOCKS] = {};
  int blockCount = 0;
  Vector3 hitPoint;
  float hitParameter = 0.0f;
  Vector3 hitNormal;
  uint8_t userBytes[2] = {1, 0};
  int userInts[2] = {-1, 0};

  MeshGeometry() = default;
  // Frees the mesh's own arrays, blocks, edge list and body trees; the
  // children belong to whoever made them.
  ~MeshGeometry();
  // The face array points into the vertex array: copies are made with
  // newCopy or clone, which re-link them.
  MeshGeometry(const MeshGeometry &) = delete;
  MeshGeometry &operator=(const MeshGeometry &) = delete;
  MeshGeometry(MeshGeometry &&other) noexcept;
  MeshGeometry &operator=(MeshGeometry &&other) noexcept;

  // New arrays for the given counts (earlier arrays are freed); false when a
  // count is negative.
  bool allocate(int vertexCount, int faceCount);
  void linkFaceVertices();
  // Releases the children (links cleared, children not deleted), frees the
  // arrays, the blocks and the edge list. Harmless to repeat.
  void release();
  // Memory owned by the mesh, freed by release; null when the table is full.
  void *allocateBlock(size_t bytes);

  MeshGeometry *newCopy() const;
  MeshGeometry clone() const;
  MeshGeometry *newMaterialExtract(int material);
  MeshGeometry extractMaterial(int material);
  void setQuad(int face, int a, int b, int c, int d);

  Matrix4 transform(const Matrix4 &full, const Matrix4 &rotationOnly);
  void updatePose();
  bool computeFaceNormal(MeshFace &face);
  void computeNormals(int material);
  bool segmentHitsFace(Vector3 start, Vector3 end, const MeshFace &face);
  bool segmentHits(Vector3 start, Vector3 end, Vector3 reference);
  // True when the face's three indices lie inside the vertex array.
  bool faceIndicesValid(const MeshFace &face) const;

private:
  void freeOwnStorage();
  void copyInto(MeshGeometry &copy) const;
  void takeFrom(MeshGeometry &other);
};

#endif
