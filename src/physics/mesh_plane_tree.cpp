#include "physics/mesh_plane_tree.h"

#include <algorithm>
#include <cmath>

#include "math/mesh_geometry.h"

namespace {

// A leaf holds at most this many triangles unless no split plane parts
// them; the depth bound keeps the descent short whatever the mesh.
const int LEAF_TRIANGLES = 8;
const int MAX_TREE_DEPTH = 24;

Vector3 corner(const MeshGeometry &mesh, const MeshFace &f, int k) {
  return mesh.vertices[f.index[k]].position;
}

float axisValue(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The extent of a triangle along one axis.
void triangleRange(const MeshGeometry &mesh, int t, int axis, float &low, float &high) {
  const MeshFace &f = mesh.faces[t];
  low = high = axisValue(corner(mesh, f, 0), axis);
  for (int k = 1; k < 3; k++) {
    const float v = axisValue(corner(mesh, f, k), axis);
    low = std::min(low, v);
    high = std::max(high, v);
  }
}

// A face needs its three vertices, some area and a normal.
bool usableTriangle(const MeshGeometry &mesh, const MeshFace &f) {
  const float normal = f.normal.length();
  if (!mesh.faceIndicesValid(f) || !(normal > 0.0f) || !std::isfinite(normal))
    return false;
  const Vector3 a = corner(mesh, f, 0), b = corner(mesh, f, 1), c = corner(mesh, f, 2);
  const float area = (b - a).cross(c - a).length();
  return area > 0.0f && std::isfinite(area);
}

MeshPlaneNode *makeLeaf(std::vector<int> &&triangles) {
  MeshPlaneNode *leaf = new MeshPlaneNode;
  leaf->kind = MESH_NODE_LEAF;
  leaf->triangles = std::move(triangles);
  return leaf;
}

// Splits at the median centre along the axis where the centres spread
// most. A triangle goes to every side it reaches, so each side lists all
// triangles a sphere there can touch.
MeshPlaneNode *buildNode(const MeshGeometry &mesh, std::vector<int> &&triangles, int depth) {
  if (static_cast<int>(triangles.size()) <= LEAF_TRIANGLES || depth >= MAX_TREE_DEPTH)
    return makeLeaf(std::move(triangles));

  Vector3 low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
  std::vector<Vector3> centres;
  centres.reserve(triangles.size());
  for (int t : triangles) {
    const MeshFace &f = mesh.faces[t];
    const Vector3 c = (corner(mesh, f, 0) + corner(mesh, f, 1) + corner(mesh, f, 2)) / 3.0f;
    centres.push_back(c);
    low.set(std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z));
    high.set(std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z));
  }
  const Vector3 spread = high - low;
  const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
  std::vector<float> along;
  along.reserve(centres.size());
  for (const Vector3 &c : centres)
    along.push_back(axisValue(c, axis));
  std::nth_element(along.begin(), along.begin() + along.size() / 2, along.end());
  const float split = along[along.size() / 2];

  std::vector<int> front, back;
  for (int t : triangles) {
    float lo, hi;
    triangleRange(mesh, t, axis, lo, hi);
    if (hi >= split)
      front.push_back(t);
    if (lo <= split)
      back.push_back(t);
  }
  // A plane that leaves one side with everything parts nothing, and one
  // that lists most triangles on both sides (small triangles heaped over
  // one another) parts little and multiplies the lists below it: a carpet
  // of 4096 overlapping triangles was listed 157,849 times over its leaves.
  const size_t listed = front.size() + back.size();
  if (front.size() == triangles.size() || back.size() == triangles.size() ||
      2 * listed > 3 * triangles.size())
    return makeLeaf(std::move(triangles));

  MeshPlaneNode *node = new MeshPlaneNode;
  node->kind = MESH_NODE_SPLIT;
  node->normal = Vector3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
  node->point = node->normal * split;
  triangles.clear();
  node->front = buildNode(mesh, std::move(front), depth + 1);
  node->back = buildNode(mesh, std::move(back), depth + 1);
  return node;
}

// A direction carried by the matrix without its translation.
Vector3 turned(Vector3 d, const Matrix4 &m) {
  return Vector3(d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
                 d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
                 d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]);
}

}  // namespace

void freeMeshTree(MeshPlaneNode *node) {
  if (!node)
    return;
  if (node->kind == MESH_NODE_SPLIT) {
    freeMeshTree(node->front);
    freeMeshTree(node->back);
  }
  delete node;
}

void MeshPlaneTree::release() {
  freeMeshTree(root);
  root = nullptr;
  results.clear();
  results.shrink_to_fit();
  listedBy.clear();
  listedBy.shrink_to_fit();
  query = 0;
}

int buildMeshTree(MeshPlaneTree &tree, const MeshGeometry &mesh) {
  tree.release();
  std::vector<int> triangles;
  for (int t = 0; t < mesh.faceCount; t++)
    if (usableTriangle(mesh, mesh.faces[t]))
      triangles.push_back(t);
  const int listed = static_cast<int>(triangles.size());
  tree.listedBy.assign(static_cast<size_t>(mesh.faceCount > 0 ? mesh.faceCount : 0), 0u);
  if (listed > 0)
    tree.root = buildNode(mesh, std::move(triangles), 0);
  return listed;
}

// The plane's normal is carried to world space and made unit again, so a
// placement that scales the mesh still measures the sphere's distance in
// world units. A matrix that flattens the normal away leaves the side
// unknown: both sides are searched.
void collectMeshTreeFaces(MeshPlaneTree &tree, const MeshPlaneNode *node, Vector3 centre, float radius,
                          const Matrix4 &placement) {
  while (node) {
    if (node->kind != MESH_NODE_SPLIT) {
      for (int t : node->triangles) {
        if (t < 0)
          continue;
        if (static_cast<size_t>(t) >= tree.listedBy.size())
          tree.listedBy.resize(static_cast<size_t>(t) + 1, 0);
        if (tree.listedBy[t] != tree.query) {
          tree.listedBy[t] = tree.query;
          tree.results.push_back(t);
        }
      }
      return;
    }
    const Vector3 n = turned(node->normal, placement);
    const float len = n.length();
    const float s = len > 0.0f ? n.dot(centre - node->point * placement) / len : 0.0f;
    if (!(std::fabs(s) > radius)) {
      collectMeshTreeFaces(tree, node->front, centre, radius, placement);
      node = node->back;
    } else if (s > radius) {
      node = node->front;
    } else {
      node = node->back;
    }
  }
}

const std::vector<int> &queryMeshTree(MeshPlaneTree &tree, Vector3 centre, float radius,
                                      const Matrix4 &placement) {
  tree.results.clear();
  // Query numbers start at 1 (0 is no query's); when they wrap, every
  // mark is cleared.
  if (++tree.query == 0) {
    std::fill(tree.listedBy.begin(), tree.listedBy.end(), 0u);
    tree.query = 1;
  }
  collectMeshTreeFaces(tree, tree.root, centre, radius, placement);
  return tree.results;
}
