// The plane tree of a static collision mesh: split planes in the mesh's own
// frame that narrow the triangles a body's bounding sphere can reach. Leaves
// list triangle indices; a triangle that crosses a split plane is listed on
// both sides, and a query lists it once.
#ifndef QUORVEL_PHYSICS_MESH_PLANE_TREE_H
#define QUORVEL_PHYSICS_MESH_PLANE_TREE_H

#include <vector>

#include "math/matrix4.h"
#include "math/vector.h"

class MeshGeometry;

const int MESH_NODE_SPLIT = 1;
const int MESH_NODE_LEAF = 2;

struct MeshPlaneNode {
  int kind = MESH_NODE_LEAF;
  Vector3 normal;  // split nodes: unit normal, pointing to the front child
  Vector3 point;   // split nodes: a point on the plane
  MeshPlaneNode *front = nullptr;
  MeshPlaneNode *back = nullptr;
  std::vector<int> triangles;  // leaves
};

struct MeshPlaneTree {
  MeshPlaneNode *root = nullptr;
  // The triangles of the last query, in the order they were first met.
  std::vector<int> results;
  // Per triangle, the number of the last query that listed it: a query
  // lists a triangle met in many leaves once, at the cost of one look.
  std::vector<unsigned> listedBy;
  unsigned query = 0;

  MeshPlaneTree() = default;
  ~MeshPlaneTree() { release(); }
  MeshPlaneTree(const MeshPlaneTree &) = delete;
  MeshPlaneTree &operator=(const MeshPlaneTree &) = delete;

  // Frees every node and the results; root becomes null. Harmless to repeat.
  void release();
};

// Builds the tree over the mesh's faces whose three indices lie inside its
// vertex array and whose corners are not all on one line; earlier nodes are
// released first. Returns the number of triangles listed.
int buildMeshTree(MeshPlaneTree &tree, const MeshGeometry &mesh);

// The triangles whose leaves the sphere (centre and radius in world space)
// reaches, with the mesh placed by the matrix. Replaces the previous result.
const std::vector<int> &queryMeshTree(MeshPlaneTree &tree, Vector3 centre, float radius,
                                      const Matrix4 &placement);

// The descent of one query from node, appending to tree.results the
// triangles the current query has not listed yet (a negative index names
// no triangle and is never listed).
void collectMeshTreeFaces(MeshPlaneTree &tree, const MeshPlaneNode *node, Vector3 centre, float radius,
                          const Matrix4 &placement);

void freeMeshTree(MeshPlaneNode *node);

#endif
