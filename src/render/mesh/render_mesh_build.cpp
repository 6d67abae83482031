// Building a RenderMesh from a MeshGeometry: the mesh itself, and the edge
// quads of the shadow-volume extrusion.
#include "math/mesh_geometry.h"
#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"

#include <vector>

bool RenderMesh::buildFromModel(const MeshGeometry &geometry, int newFlags) {
  flags = newFlags;
  int extras = ((flags & MESH_EXTRA_BUFFERS) && (flags & MESH_NORMALS)) ? 1 : 0;
  if (geometry.vertexCount < 0 || geometry.faceCount < 0 ||
      !create(geometry.vertexCount, 3 * geometry.faceCount, extras))
    return false;
  if (!lockVertices())
    return false;
  if (!lockIndices()) {
    unlockVertices();
    return false;
  }
  for (int j = 0; j < geometry.vertexCount; j++) {
    const MeshVertex &v = geometry.vertices[j];
    Vector3 p = (flags & MESH_WORLD_POSITIONS) ? v.worldPosition : v.position;
    setPosition(j, p.x, p.y, p.z);
    if (flags & MESH_VERTEX_UV) {
      setUv0(j, v.uv0.u, v.uv0.v);
      if (flags & MESH_SECOND_UV)
        setUv1(j, v.uv1.u, v.uv1.v);
    }
    if (flags & MESH_NORMALS)
      setNormal(j, v.normal.x, v.normal.y, v.normal.z);
    if (flags & MESH_COLORS)
      setColor(j, v.colour.x, v.colour.y, v.colour.z, v.colour.w);
    if (flags & MESH_SKINNED)
      for (int k = 0; k < 4; k++) {
        setBlendWeight(j, k, v.weights[k]);
        setBlendIndex(j, k, v.indices[k]);
      }
  }
  // A face with an index outside the vertices stays a degenerate triangle.
  for (int n = 0; n < geometry.faceCount; n++) {
    const MeshFace &f = geometry.faces[n];
    if (!geometry.faceIndicesValid(f)) {
      setTriangle(n, 0, 0, 0);
      continue;
    }
    setTriangle(n, f.index[0], f.index[1], f.index[2]);
    if (!(flags & MESH_VERTEX_UV) && (flags & MESH_FACE_UV))
      for (int k = 0; k < 3; k++)
        setUv0(f.index[k], f.uv[k].u, f.uv[k].v);
  }
  unlockVertices();
  unlockIndices();
  return true;
}

namespace {

struct Edge {
  int a, b;
};

// Distinct edges in face order, each as its first face walks it.
std::vector<Edge> listEdges(const MeshGeometry &g) {
  std::vector<Edge> edges;
  for (int n = 0; n < g.faceCount; n++) {
    const MeshFace &f = g.faces[n];
    if (!g.faceIndicesValid(f))
      continue;
    for (int k = 0; k < 3; k++) {
      int a = f.index[k], b = f.index[(k + 1) % 3];
      bool listed = false;
      for (const Edge &e : edges)
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) {
          listed = true;
          break;
        }
      if (!listed)
        edges.push_back({a, b});
    }
  }
  return edges;
}

// The first face whose edge cycle holds a followed by b, or -1.
int faceWalking(const MeshGeometry &g, int a, int b) {
  for (int n = 0; n < g.faceCount; n++) {
    const MeshFace &f = g.faces[n];
    if (!g.faceIndicesValid(f))
      continue;
    for (int k = 0; k < 3; k++)
      if (f.index[k] == a && f.index[(k + 1) % 3] == b)
        return n;
  }
  return -1;
}

}  // namespace

bool RenderMesh::buildShadowEdges(const MeshGeometry &geometry, int newFlags) {
  std::vector<Edge> edges = listEdges(geometry);
  flags = newFlags;
  // Static buffers: the quads never change, so they need no copies.
  unsigned char hardware = hardwareVertexProcessing;
  hardwareVertexProcessing = 0;
  bool made = create(4 * static_cast<int>(edges.size()), 6 * static_cast<int>(edges.size()));
  hardwareVertexProcessing = hardware;
  if (!made || !lockVertices())
    return false;
  if (!lockIndices()) {
    unlockVertices();
    return false;
  }
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < static_cast<int>(edges.size()); k++) {
    const Edge &e = edges[static_cast<size_t>(k)];
    int f1 = faceWalking(geometry, e.a, e.b);
    int f2 = faceWalking(geometry, e.b, e.a);
    // An open edge has one face: both sides take its normal, so the quad
    // stays without area instead of reading a face that is not there.
    if (f2 < 0)
      f2 = f1;
    if (f1 < 0)
      f1 = f2;
    const int corner[4] = {e.a, e.b, e.b, e.a};
    const int face[4] = {f1, f1, f2, f2};
    for (int i = 0; i < 4; i++) {
      int v = 4 * k + i;
      Vector3 p = geometry.vertices[corner[i]].position;
      Vector3 n = face[i] >= 0 ? geometry.faces[face[i]].normal : Vector3();
      setPosition(v, p.x, p.y, p.z);
      setNormal(v, n.x, n.y, n.z);
      setUv0(v, uv[i][0], uv[i][1]);
    }
    setTriangle(2 * k, 4 * k, 4 * k + 1, 4 * k + 2);
    setTriangle(2 * k + 1, 4 * k, 4 * k + 2, 4 * k + 3);
  }
  unlockVertices();
  unlockIndices();
  return true;
}
