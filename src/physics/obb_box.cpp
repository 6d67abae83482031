#include "math/matrix4.h"
#include "physics/obb_shapes.h"

void ObbBox::buildPoints() {
  const Vector3 h[3] = {halfAxis(0), halfAxis(1), halfAxis(2)};
  for (int p = 0; p < 14; p++)
    point[p] =
        centre + h[0] * BOX_POINT_SIGNS[p][0] + h[1] * BOX_POINT_SIGNS[p][1] + h[2] * BOX_POINT_SIGNS[p][2];
}

// Axes that cannot be made unit (a node whose record holds a zero axis)
// fall back to the owner's own axes, so that every direction the tests
// derive from them stays finite.
static void turnAxes(const Vector3 local[3], const Matrix4 &rotation, Vector3 out[3]) {
  static const Vector3 fallback[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  for (int k = 0; k < 3; k++) {
    const Vector3 a = local[k].lengthSquared() > 0.0f ? local[k] : fallback[k];
    Vector3 w(a.x * rotation.m[0][0] + a.y * rotation.m[1][0] + a.z * rotation.m[2][0],
              a.x * rotation.m[0][1] + a.y * rotation.m[1][1] + a.z * rotation.m[2][1],
              a.x * rotation.m[0][2] + a.y * rotation.m[1][2] + a.z * rotation.m[2][2]);
    w.normalize();
    out[k] = w;
  }
}

ObbBox obbNodeBox(const RigidBody &owner, const ObbTreeNode &node, float margin) {
  ObbBox b;
  b.centre = node.centre * owner.worldMatrixCache;
  turnAxes(node.axis, owner.rotationMatrixCache, b.axis);
  for (int k = 0; k < 3; k++)
    b.halfExtent[k] = node.halfExtent[k];
  b.margin = margin;
  b.leaf = node.kind == OBB_NODE_LEAF || node.kind == OBB_NODE_LEAF_CHAIN;
  return b;
}

ObbBox obbBodyBox(const RigidBody &box, float margin) {
  ObbBox b;
  b.centre = box.position;
  turnAxes(box.boxAxis, box.rotationMatrixCache, b.axis);
  for (int k = 0; k < 3; k++)
    b.halfExtent[k] = box.halfExtent[k];
  b.margin = margin;
  b.leaf = true;
  return b;
}

void negateContactsFrom(ContactBuffer &buffer, int first) {
  for (int e = first; e < buffer.count; e++) {
    buffer.normal[e] = -buffer.normal[e];
    // The two surface points change owners with it.
    const Vector3 p = buffer.bodyPoint[e];
    buffer.bodyPoint[e] = buffer.partnerPoint[e];
    buffer.partnerPoint[e] = p;
  }
}
