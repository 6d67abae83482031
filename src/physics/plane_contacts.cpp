// Contacts of bodies with the world's infinite planes. The plane's unit
// normal points to the side where bodies live, so it is the contact normal
// (partner towards body); plane contacts carry a real penetration depth.
#include <cmath>

#include "physics/box_frame.h"
#include "physics/obb_shapes.h"
#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_walks.h"

namespace {

// How near a corner of a tree's box must come to a plane to touch it, as a
// share of the box's smallest half extent: a tree lying flat touches with
// its face's four corners, though the push-out leave one of them a hair
// lower than the rest.
const float CORNER_ON_PLANE = 0.001f;

float cornerReach(const float halfExtent[3]) {
  float least = halfExtent[0];
  for (int k = 1; k < 3; k++)
    least = std::fmin(least, halfExtent[k]);
  return CORNER_ON_PLANE * least;
}

Vector3 planeNormal(const Plane &p) { return Vector3(p.a, p.b, p.c); }

// Whether a corner of a box body d before the plane touches it: below it,
// and in mode 0 also exactly on it. (Left out, a body set down on the plane
// in mode 0 falls a substep into it under the first blow from above and
// comes back up with more energy than it had.)
bool reachesPlane(float d, int mode) { return d < 0.0f || (mode == 0 && d == 0.0f); }

// The eight corners of a box given by centre, unit axes and half extents,
// in the corner order shared with the box-box routine.
void boxCorners(Vector3 centre, const Vector3 axis[3], const float he[3], const Matrix4 &w, Vector3 out[8]) {
  for (int c = 0; c < 8; c++) {
    Vector3 local = centre;
    for (int k = 0; k < 3; k++)
      local += axis[k] * (BOX_POINT_SIGNS[c][k] * he[k]);
    out[c] = local * w;
  }
}

}  // namespace

// A plane contact of a round surface: the point is halfway between the
// body's deepest point and the partner's point on the plane, and both are
// kept. A full buffer drops the contact.
static void appendRoundPlaneContact(PhysicsWorld &w, int plane, Vector3 n, Vector3 bodyPoint,
                                    Vector3 partnerPoint, float depth) {
  const int e = w.contacts.count;
  if (w.appendContact(CONTACT_PLANE, plane, n, (bodyPoint + partnerPoint) * 0.5f, depth)) {
    w.contacts.bodyPoint[e] = bodyPoint;
    w.contacts.partnerPoint[e] = partnerPoint;
  }
}

int PhysicsWorld::collidePlane(int body, int plane, int writeFlag) {
  const RigidBody &b = *bodies[body];
  const Plane &pl = planes[plane];
  const Vector3 n = planeNormal(pl);
  const float centreDist = pl.distance(b.position);
  int result = 0;

  switch (b.shapeType) {
  case SHAPE_CYLINDER: return collideCylinderPlane(body, plane, writeFlag);
  case SHAPE_SPHERE:
    // A sphere touches when it reaches the plane, or lies on it within a
    // thousandth of its radius, as the push-out leaves it: so one at rest
    // keeps its contact, and rolls by its friction. (Taking it within the
    // contact margin, as the tree gate below does, held it a margin above
    // the plane, and the first substep's margin of three die sizes made it
    // hover at short frames.)
    if (centreDist < b.radius * SPHERE_ON_PLANE) {
      result = 1;
      if (writeFlag == 1)
        appendRoundPlaneContact(*this, plane, n, b.position - n * b.radius, b.position - n * centreDist,
                                b.radius - centreDist);
    }
    break;
  case SHAPE_SPHERE_TREE:
    if (b.sphereTree && b.sphereTree->count > 0 &&
        centreDist < b.radius + static_cast<float>(writeFlag) * contactMargin)
      result = collideSphereTreePlane(body, b.sphereTree->count - 1, plane, writeFlag);
    break;
  case SHAPE_BOX: {
    if (!(centreDist < b.radius))
      break;
    Matrix4 w;
    b.worldMatrix(w);
    Vector3 corner[8];
    boxCorners(Vector3(), b.boxAxis, b.halfExtent, w, corner);
    for (int c = 0; c < 8; c++) {
      if (writeFlag == 0 && result == 1)
        break;
      const float d = pl.distance(corner[c]);
      if (!reachesPlane(d, solverMode))
        continue;
      result = 1;
      if (writeFlag == 1 && !appendContact(CONTACT_PLANE, plane, n, corner[c], -d))
        break;
    }
    break;
  }
  case SHAPE_OBB_TREE:
    if (centreDist < b.radius && b.obbTree)
      return collideObbTreePlane(body, b.obbTree, plane, writeFlag);
    break;
  default: break;
  }
  return result;
}

// The rims of both end discs: at each end the rim point nearest the plane,
// the farthest, and the two halfway between, each a contact when it is
// below the plane or within RIM_ON_SURFACE of it, with its depth. A
// cylinder lying on its side touches with the two lowest rim points; one
// standing on an end touches with that end's rim all round, so it stands
// on its disc and not on the single point of its axis, round which any
// push would turn it. (Counted only below the plane, the rim of an end
// the push-out had left a hair from flat touched at its lowest point
// alone, which bore the whole load and turned the cylinder.)
int PhysicsWorld::collideCylinderPlane(int body, int plane, int writeFlag) {
  const RigidBody &b = *bodies[body];
  Vector3 n = planeNormal(planes[plane]);
  n.normalize();
  Matrix4 r;
  b.rotationMatrix(r);
  Vector3 axis = b.cylinderAxis * r;
  axis.normalize();

  // The direction across the axis that leans most towards the normal, and
  // the one across both; any pair across the axis when it stands along
  // the normal.
  Vector3 across = axis.cross(n).cross(axis);
  across.normalize();
  if (absFloat(axis.dot(n)) > 0.99999f || !(across.lengthSquared() > 0.5f))
    across.setPerpendicular(axis, 0);
  Vector3 side = axis.cross(across);
  side.normalize();
  const Vector3 rims[4] = {-across, across, side, -side};

  const float halfLength = b.cylinderLength * 0.5f;
  const float near = RIM_ON_SURFACE * b.radius;
  int result = 0;
  for (float end : {1.0f, -1.0f})
    for (const Vector3 &rim : rims) {
      const Vector3 p = b.position + axis * (end * halfLength) + rim * b.radius;
      const float d = planes[plane].distance(p);
      if (!(d < near))
        continue;
      if (writeFlag == 0)
        return 1;
      result = 1;
      const int e = contacts.count;
      if (appendContact(CONTACT_PLANE, plane, n, p, -d))
        contacts.partnerPoint[e] = p - n * d;
    }
  return result;
}

int PhysicsWorld::collideObbNodePlane(int body, ObbTreeNode *node, int plane, int writeFlag) {
  const RigidBody &b = *bodies[body];
  const Plane &pl = planes[plane];
  const Vector3 n = planeNormal(pl);
  Matrix4 w;
  b.worldMatrix(w);
  Vector3 corner[8];
  boxCorners(node->centre, node->axis, node->halfExtent, w, corner);
  const float near = cornerReach(node->halfExtent);
  int result = 0;
  for (int c = 0; c < 8; c++) {
    if (writeFlag == 0 && result == 1)
      break;
    // A corner counts when it is below the plane or within CORNER_ON_PLANE
    // of it. (Counting corners within the contact margin above it made
    // every corner of a tilted tree a contact in the first substep, whose
    // margin outgrows a die, and froze the tree tilted on the table;
    // counting only those below, a tree lying flat touched with the one or
    // two corners the push-out had left a hair lowest, and rocked on them.)
    const float d = pl.distance(corner[c]);
    if (!(d < near))
      continue;
    result = 1;
    if (writeFlag != 1)
      continue;
    const Vector3 foot = corner[c] - n * d;
    const int e = contacts.count;
    if (!appendContact(CONTACT_PLANE, plane, n, foot, -d))
      break;
    contacts.partnerPoint[e] = corner[c];
  }
  return result;
}

// An inner box is only a gate: it tests its corners as the leaves do, but
// writes nothing.
int PhysicsWorld::collideObbTreePlane(int body, ObbTreeNode *node, int plane, int writeFlag, int depth) {
  auto test = [&](ObbTreeNode *n, int f) { return collideObbNodePlane(body, n, plane, f); };
  TreeWalkBudget budget = obbTreeBudget(node);
  return walkObbTree(node, writeFlag, test, budget, depth, nullptr);
}

// A free sphere (a node of a sphere tree) against a plane.
int PhysicsWorld::collideSphereNodePlane(float x, float y, float z, float radius, int plane, int writeFlag) {
  ContactSink sink(contacts, plane, writeFlag == 1);
  sink.kind = CONTACT_PLANE;
  return spherePlaneContact(SphereShape{Vector3(x, y, z), radius}, planes[plane], sink);
}
