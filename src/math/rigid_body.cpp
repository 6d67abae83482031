/*
 * Looks after a rigid body's collision trees, builds matrices from its pose and derives its
 * inertia from mass and shape. The shape type, sizes, axes and mass have to be set before
 * computeMassProperties, which reads them and refreshes the body-space inertia and its inverse.
 * Moving a body transfers its trees, and clear relies on that by moving in a default body.
 */
#include "math/rigid_body.h"

#include <cmath>
#include <cstring>

void SphereTree::clear() {
  delete[] nodes;
  nodes = nullptr;
  count = 0;
}

RigidBody::~RigidBody() { releaseShapes(); }

// The box tree is deleted node by node; for the sphere tree only the node array is freed, not the
// SphereTree object, which must still exist here. Nulling both pointers makes a repeat harmless.
void RigidBody::releaseShapes() {
  if (obbTree)
    freeObbTree(obbTree);
  obbTree = nullptr;
  if (sphereTree)
    sphereTree->clear();
  sphereTree = nullptr;
}

// Member-wise move; the trees change hands and the source forgets them.
void RigidBody::takeFrom(RigidBody &o) {
  // A field added to the class must be added to this list too, or moves will drop it and clear
  // will leave its old value. The receiver's own trees are not freed here; the assignment does
  // that first.
  index = o.index;
  jointSlot = o.jointSlot;
  jointGroup = o.jointGroup;
  fixed = o.fixed;
  jointFixed = o.jointFixed;
  kinematic = o.kinematic;
  position = o.position;
  predictedPosition = o.predictedPosition;
  savedPosition = o.savedPosition;
  velocity = o.velocity;
  savedVelocity = o.savedVelocity;
  resting = o.resting;
  force = o.force;
  angularAcceleration = o.angularAcceleration;
  orientation = o.orientation;
  savedOrientation = o.savedOrientation;
  torque = o.torque;
  spin = o.spin;
  savedSpin = o.savedSpin;
  inertia = o.inertia;
  inverseInertia = o.inverseInertia;
  worldInverseInertia = o.worldInverseInertia;
  worldInertia = o.worldInertia;
  worldMatrixCache = o.worldMatrixCache;
  rotationMatrixCache = o.rotationMatrixCache;
  stepDisplacement = o.stepDisplacement;
  forceReach = o.forceReach;
  restitution = o.restitution;
  contactMarks = o.contactMarks;
  mass = o.mass;
  shapeType = o.shapeType;
  for (int k = 0; k < 3; k++) {
    boxAxis[k] = o.boxAxis[k];
    halfExtent[k] = o.halfExtent[k];
  }
  radius = o.radius;
  cylinderAxis = o.cylinderAxis;
  cylinderLength = o.cylinderLength;
  obbTree = o.obbTree;
  sphereTree = o.sphereTree;
  mesh = o.mesh;
  restCountdown = o.restCountdown;
  // Without these two lines both bodies would free the same trees. The mesh pointer stays set in
  // the source, as releaseShapes does not free it.
  o.obbTree = nullptr;
  o.sphereTree = nullptr;
}

RigidBody::RigidBody(RigidBody &&other) noexcept { takeFrom(other); }

RigidBody &RigidBody::operator=(RigidBody &&other) noexcept {
  if (this != &other) {
    releaseShapes();
    takeFrom(other);
  }
  return *this;
}

void RigidBody::clear() {
  RigidBody fresh;
  *this = static_cast<RigidBody &&>(fresh);
}

void RigidBody::freeObbTree(ObbTreeNode *node) {
  if (!node)
    return;
  // The child pointers live in the node, so the subtrees go before it. Each node must hang from
  // one parent only, or it would be deleted twice.
  freeObbTree(node->thirdChild);
  freeObbTree(node->firstChild);
  freeObbTree(node->secondChild);
  delete node;
}

// Only the direction of (x, y, z) counts, while h is half the side length. The radius and inertia
// are not refreshed until computeMassProperties runs.
void RigidBody::setBoxAxis(int k, float h, float x, float y, float z) {
  boxAxis[k].set(x, y, z);
  boxAxis[k].normalize();
  halfExtent[k] = h;
}

void RigidBody::setBoxAxis0(float h, float x, float y, float z) { setBoxAxis(0, h, x, y, z); }
void RigidBody::setBoxAxis1(float h, float x, float y, float z) { setBoxAxis(1, h, x, y, z); }
void RigidBody::setBoxAxis2(float h, float x, float y, float z) { setBoxAxis(2, h, x, y, z); }

Matrix4 RigidBody::worldMatrix(Matrix4 &out) const {
  // rotationMatrix resets out to the identity, so its earlier contents do not matter. Translating
  // afterwards keeps the position itself from being rotated.
  rotationMatrix(out);
  out.translate(position.x, position.y, position.z);
  return out;
}

Matrix4 RigidBody::rotationMatrix(Matrix4 &out) const {
  out.setIdentity();
  out.rotateQuaternion(orientation.w, orientation.x, orientation.y, orientation.z);
  return out;
}

// Diagonal inertia of a solid box of full sides a, b, c.
static void setBoxInertia(Matrix4 &inertia, float m, float a, float b, float c) {
  const float twelfth = 0.0833333358f;
  inertia.setIdentity();
  // Each axis uses the two sides across it: mass 12 with sides 1, 2, 3 gives 13, 10 and 5.
  inertia.m[0][0] = m * (b * b + c * c) * twelfth;
  inertia.m[1][1] = m * (a * a + c * c) * twelfth;
  inertia.m[2][2] = m * (a * a + b * b) * twelfth;
}

// A solid cylinder turns about its own axis with m r^2 / 2 and about any
// axis across it with m (r^2 + L^2 / 3) / 4. The axis is the body's
// cylinder axis, z when it has none. (Taken always about z, a cylinder
// standing on its end along y tipped as if it weighed a third as much.)
static void setCylinderInertia(Matrix4 &inertia, float m, float r, float length, Vector3 axis) {
  const float across = m * (r * r + length * length / 3.0f) / 4.0f;
  const float along = m * (r * r) / 2.0f;
  Vector3 a = axis;
  a.normalize();
  // After normalizing, the squared length is about 1 for a usable axis, so 0.5 separates it from a
  // zero one. The negated comparison also catches NaN.
  if (!(a.lengthSquared() > 0.5f))
    a.set(0.0f, 0.0f, 1.0f);
  const float c[3] = {a.x, a.y, a.z};
  inertia.setIdentity();
  // Gives along in the axis direction and across at right angles to it, with off-diagonal terms
  // for a tilted axis. Mass 4, radius 1 and length 3 make across 4 and along 2, so an axis along y
  // yields the diagonal 4, 2, 4.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      inertia.m[i][j] = (i == j ? across : 0.0f) + (along - across) * c[i] * c[j];
}

static float rootSumOfSquares(const float h[3]) { return std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]); }

void RigidBody::computeMassProperties() {
  const float m = mass;
  switch (shapeType) {
  case SHAPE_BOX:
    // The radius of a box is its half diagonal, the sphere that encloses it: half extents 1, 2, 2
    // give 3.
    radius = rootSumOfSquares(halfExtent);
    setBoxInertia(inertia, m, 2 * halfExtent[0], 2 * halfExtent[1], 2 * halfExtent[2]);
    break;
  case SHAPE_SPHERE:
    inertia.setIdentity();
    inertia.m[0][0] = inertia.m[1][1] = inertia.m[2][2] = 0.4f * m * (radius * radius);
    break;
  case SHAPE_OBB_TREE:
  case SHAPE_SPHERE_TREE:
  case SHAPE_MESH:
    // These shapes take their bounds from the root box of their tree; a
    // body without one keeps what it has.
    if (obbTree) {
      const float *h = obbTree->halfExtent;
      // A sphere-tree body keeps the radius it already has; only its inertia comes from the root
      // box.
      if (shapeType != SHAPE_SPHERE_TREE)
        radius = rootSumOfSquares(h);
      setBoxInertia(inertia, m, 2 * h[0], 2 * h[1], 2 * h[2]);
    }
    break;
  // Here radius is an input, the cylinder's own radius, so it is not replaced by an enclosing one.
  case SHAPE_CYLINDER: setCylinderInertia(inertia, m, radius, cylinderLength, cylinderAxis); break;
  default: break;
  }
  // Runs for unhandled shapes as well, inverting whatever inertia they hold. The mass must not be
  // zero for the shapes computed above, or setInverse would divide by a zero pivot.
  inverseInertia.setInverse(inertia);
}

// Position and orientation stay as they are; it is the saved orientation that returns to the
// identity.
void RigidBody::resetMotion() {
  velocity.set(0, 0, 0);
  spin.set(0, 0, 0);
  force.set(0, 0, 0);
  torque.set(0, 0, 0);
  savedOrientation.setIdentity();
}

void RigidBody::setEulerDegrees(float ax, float ay, float az) {
  // The factor is DEGREES_TO_RADIANS negated, in keeping with Matrix4::rotateEuler, which turns
  // against rotateAxis. The factors are multiplied z, y, x, so under the usual quaternion product
  // the x turn acts first, as it does there.
  const float k = -0.017453292f;
  Quaternion qx, qy, qz;
  qx.setAxisAngle(Vector3(1, 0, 0), ax * k);
  qy.setAxisAngle(Vector3(0, 1, 0), ay * k);
  qz.setAxisAngle(Vector3(0, 0, 1), az * k);
  Quaternion q;
  q = q * qz;
  q = q * qy;
  q = q * qx;
  orientation = q;
}
