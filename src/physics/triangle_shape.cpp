/*
 * Copies mesh faces and box bodies into plain world-space shapes and answers two questions about a
 * triangle: whether a point lies over it and whether a box may reach its bounds. The copies don't
 * follow later motion, so they must be taken after the mesh's world positions are current.
 */
#include <cmath>

#include "math/matrix4.h"
#include "math/mesh_geometry.h"
#include "physics/box_frame.h"
#include "physics/triangle_shapes.h"

TriangleShape triangleOf(const MeshGeometry &mesh, int face) {
  const MeshFace &f = mesh.faces[face];
  TriangleShape t;
  for (int k = 0; k < 3; k++)
    t.vertex[k] = mesh.vertices[f.index[k]].worldPosition;
  t.normal = f.worldNormal;
  return t;
}

bool insideTriangle(const TriangleShape &t, Vector3 x, float bound) {
  for (int k = 0; k < 3; k++) {
    const Vector3 a = t.vertex[k], b = t.vertex[(k + 1) % 3];
    // The product is the edge's length times x's signed distance from it, negative inside: 0.5
    // inside an edge 2 long gives -1. A NaN counts as outside.
    if (!((b - a).cross(x - a).dot(t.normal) < bound))
      return false;
  }
  return true;
}

ObbBox boxBodyNow(const RigidBody &body) {
  const BoxFrame f(body);
  ObbBox b;
  b.centre = f.centre;
  for (int k = 0; k < 3; k++) {
    b.axis[k] = f.axis[k];
    b.halfExtent[k] = f.halfExtent[k];
  }
  return b;
}

// Each direction L parts the two boxes when the centres lie further apart
// along it than the sum of the boxes' reaches.
bool boxOverlapsTriangleBounds(const ObbBox &box, const TriangleShape &t) {
  Vector3 low = t.vertex[0], high = t.vertex[0];
  for (int k = 1; k < 3; k++) {
    const Vector3 v = t.vertex[k];
    low.set(std::fmin(low.x, v.x), std::fmin(low.y, v.y), std::fmin(low.z, v.z));
    high.set(std::fmax(high.x, v.x), std::fmax(high.y, v.y), std::fmax(high.z, v.z));
  }
  const Vector3 c = (low + high) * 0.5f, h = (high - low) * 0.5f;
  Vector3 a[3];
  for (int k = 0; k < 3; k++)
    a[k] = box.halfAxis(k);
  // Cross products of the axes are not tried, so boxes slightly apart may still pass; false is
  // certain.
  const Vector3 directions[6] = {box.axis[0],      box.axis[1],      box.axis[2],
                                 Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  // Every direction is unit already: the box's axes are.
  for (const Vector3 &l : directions) {
    const float reach = absFloat(l.dot(a[0])) + absFloat(l.dot(a[1])) + absFloat(l.dot(a[2])) +
                        absFloat(l.x) * h.x + absFloat(l.y) * h.y + absFloat(l.z) * h.z;
    // Touching boxes pass: reach 3 at distance 3 gives 0, at 3.5 it gives -0.5 and parts them.
    if (reach - absFloat(l.dot(c - box.centre)) < 0.0f)
      return false;
  }
  return true;
}
