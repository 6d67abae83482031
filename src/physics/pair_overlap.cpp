// The separation of a touching pair that has no overlap measure of its own
// (a sphere tree against a box, a sphere, a cylinder or a tree of boxes; a
// cylinder against a sphere or a box): how far the two reach into each
// other along the mean normal of their contacts, each shape's reach being
// the furthest its surface gets along that direction. Without it nothing
// but the contact impulses kept such a pair apart, and a body came to rest
// sunk a few hundredths of its size into the one below.
#include <cmath>

#include "physics/physics_world.h"

namespace {

Vector3 turned(Vector3 v, const Matrix4 &r) {
  return Vector3(v.x * r.m[0][0] + v.y * r.m[1][0] + v.z * r.m[2][0],
                 v.x * r.m[0][1] + v.y * r.m[1][1] + v.z * r.m[2][1],
                 v.x * r.m[0][2] + v.y * r.m[1][2] + v.z * r.m[2][2]);
}

float boxReach(Vector3 d, const Vector3 axis[3], const float half[3], const Matrix4 &r) {
  float s = 0.0f;
  for (int k = 0; k < 3; k++) {
    Vector3 a = turned(axis[k], r);
    a.normalize();
    s += absFloat(d.dot(a)) * half[k];
  }
  return s;
}

}  // namespace

// The furthest the body's surface reaches from its centre along the unit
// direction d, at its current pose: a tree of boxes by its root box, a
// sphere tree by its contact spheres.
float PhysicsWorld::shapeReach(const RigidBody &b, Vector3 d) const {
  Matrix4 r;
  b.rotationMatrix(r);
  switch (b.shapeType) {
  case SHAPE_BOX: return boxReach(d, b.boxAxis, b.halfExtent, r);
  case SHAPE_SPHERE: return b.radius;
  case SHAPE_CYLINDER: {
    Vector3 a = turned(b.cylinderAxis, r);
    a.normalize();
    const float along = absFloat(d.dot(a));
    return b.radius * std::sqrt(std::fmax(0.0f, 1.0f - along * along)) + 0.5f * b.cylinderLength * along;
  }
  case SHAPE_SPHERE_TREE: {
    const SphereTree *t = b.sphereTree;
    if (!t || !t->nodes || t->count <= 0)
      return 0.0f;
    float most = 0.0f;
    bool any = false;
    for (int k = 0; k < t->count; k++) {
      const SphereTreeNode &n = t->nodes[k];
      if (n.level >= sphereTreeLeafLevel)
        continue;
      const float s = d.dot(turned(n.centre, r)) + n.radius;
      most = any ? std::fmax(most, s) : s;
      any = true;
    }
    return any ? most : t->nodes[t->count - 1].radius;
  }
  case SHAPE_OBB_TREE:
  case SHAPE_MESH:
    if (!b.obbTree)
      return 0.0f;
    return d.dot(turned(b.obbTree->centre, r)) + boxReach(d, b.obbTree->axis, b.obbTree->halfExtent, r);
  default: return 0.0f;
  }
}

// The contacts are written past the buffer's count and dropped again. Where
// they carry a point on each surface (two spheres' do), the deepest of
// their overlaps is the measure: the reach of a sphere tree is that of the
// hull of its spheres, and a ball lying in the hollow between them would be
// pushed up to the hull and roll back, for ever.
void PhysicsWorld::separateByContacts(int i, int j) {
  const int start = contacts.count;
  collideBodies(i, j, 1);
  Vector3 n;
  float deepest = 0.0f;
  bool measured = false;
  for (int c = start; c < contacts.count; c++) {
    n += contacts.normal[c];
    const Vector3 gap = contacts.partnerPoint[c] - contacts.bodyPoint[c];
    if (gap.lengthSquared() > 0.0f) {
      measured = true;
      deepest = std::fmax(deepest, gap.dot(contacts.normal[c]));
    }
  }
  contacts.count = start;
  if (!(n.length() > 0.0f))
    return;
  n.normalize();
  const RigidBody &bi = *bodies[i];
  const RigidBody &bj = *bodies[j];
  const float overlap =
      measured ? deepest : shapeReach(bj, n) + shapeReach(bi, -n) - n.dot(bi.position - bj.position);
  if (overlap > 0.0f && std::isfinite(overlap))
    pushPair(i, j, overlap / 16.0f, n, n);
}
