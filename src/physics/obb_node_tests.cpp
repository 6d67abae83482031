// The world's node tests of oriented-box trees: thin wrappers that take the
// two shapes from the bodies, run the plain tests of obb_shapes.h on the
// world's contact buffer and keep the overlap record in the world; and a
// box body against a cylinder through the same tests.
#include "math/matrix4.h"
#include "physics/obb_shapes.h"
#include "physics/physics_world.h"

namespace {

ObbOverlap recordOf(const PhysicsWorld &w) {
  return ObbOverlap{w.overlapDepth, w.overlapNormal, w.overlapDirectionA, w.overlapDirectionB};
}

void keepRecord(PhysicsWorld &w, const ObbOverlap &r) {
  w.overlapDepth = r.depth;
  w.overlapNormal = r.normal;
  w.overlapDirectionA = r.directionA;
  w.overlapDirectionB = r.directionB;
}

// The cylinder in the pose the step cached at the start of the substep.
CylinderShape cachedCylinder(const RigidBody &b) {
  CylinderShape c;
  c.centre = b.position;
  const Matrix4 &r = b.rotationMatrixCache;
  const Vector3 a = b.cylinderAxis;
  c.axis = Vector3(a.x * r.m[0][0] + a.y * r.m[1][0] + a.z * r.m[2][0],
                   a.x * r.m[0][1] + a.y * r.m[1][1] + a.z * r.m[2][1],
                   a.x * r.m[0][2] + a.y * r.m[1][2] + a.z * r.m[2][2]);
  c.axis.normalize();
  if (!(c.axis.lengthSquared() > 0.0f))
    c.axis = Vector3(0, 1, 0);
  c.radius = b.radius;
  c.length = b.cylinderLength;
  return c;
}

// A gate bounds the leaves below it; its box is no surface of the tree.
bool isGate(const ObbTreeNode &n) { return n.kind != OBB_NODE_LEAF && n.kind != OBB_NODE_LEAF_CHAIN; }

}  // namespace

// Only a gate is widened by the contact margin, so that it never shuts out
// a leaf that touches. The leaves meet their partners with their own
// faces: widened, a tree would rest a margin above what it stands on (and
// in the first substep, whose margin outgrows a die, meet it from afar).
float PhysicsWorld::nodeMargin(const ObbTreeNode &node) const { return isGate(node) ? contactMargin : 0.0f; }

int PhysicsWorld::collideObbNodes(int body, int partner, ObbTreeNode *a, ObbTreeNode *b, int writeFlag) {
  if (!a || !b)
    return 0;
  ObbOverlap record = recordOf(*this);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = obbNodesContact(obbNodeBox(*bodies[body], *a, nodeMargin(*a)),
                                obbNodeBox(*bodies[partner], *b, nodeMargin(*b)), record, sink);
  keepRecord(*this, record);
  return r;
}

int PhysicsWorld::collideObbNodeBox(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (!node)
    return 0;
  ObbOverlap record = recordOf(*this);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = obbNodeBoxContact(obbNodeBox(*bodies[body], *node, nodeMargin(*node)),
                                  obbBodyBox(*bodies[partner], 0.0f), record, sink);
  keepRecord(*this, record);
  return r;
}

int PhysicsWorld::collideObbNodeSphere(int body, int partner, ObbTreeNode *node, int writeFlag,
                                       const TreeLeaves *leaves) {
  if (!node)
    return 0;
  ObbOverlap record = recordOf(*this);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = obbNodeSphereContact(obbNodeBox(*bodies[body], *node, nodeMargin(*node)),
                                     sphereOf(*bodies[partner]), 0.0f, record, sink, leaves, node);
  keepRecord(*this, record);
  return r;
}

int PhysicsWorld::collideObbNodeFreeSphere(int body, int partner, ObbTreeNode *node, float cx, float cy,
                                           float cz, float radius, int writeFlag) {
  if (!node)
    return 0;
  ObbOverlap record = recordOf(*this);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = obbNodeSphereContact(obbNodeBox(*bodies[body], *node, nodeMargin(*node)),
                                     SphereShape{Vector3(cx, cy, cz), radius}, 0.0f, record, sink);
  keepRecord(*this, record);
  return r;
}

// A cylinder that carries a tree of boxes meets the node with that tree's
// root box. A gate node in test mode is tested for overlap only.
int PhysicsWorld::collideCylinderObbNode(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (!node)
    return 0;
  const RigidBody &c = *bodies[body];
  if (c.obbTree)
    return collideObbNodes(body, partner, c.obbTree, node, writeFlag);
  const float margin = nodeMargin(*node);
  const ObbBox box = obbNodeBox(*bodies[partner], *node, margin);
  if (writeFlag != 1 && isGate(*node))
    return cylinderObbNodeOverlap(cachedCylinder(c), margin, box);
  ContactSink sink(contacts, partner, writeFlag == 1);
  return cylinderBoxContact(cachedCylinder(c), box, sink);
}

int PhysicsWorld::collideObbNodeCylinder(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (!node)
    return 0;
  const RigidBody &c = *bodies[partner];
  if (c.obbTree)
    return collideObbNodes(body, partner, node, c.obbTree, writeFlag);
  const float margin = nodeMargin(*node);
  const ObbBox box = obbNodeBox(*bodies[body], *node, margin);
  if (writeFlag != 1 && isGate(*node))
    return cylinderObbNodeOverlap(cachedCylinder(c), margin, box);
  const int first = contacts.count;
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = cylinderBoxContact(cachedCylinder(c), box, sink);
  negateContactsFrom(contacts, first);
  return r;
}

// A box body and a cylinder meet as a cylinder and one leaf box, at the
// box's own extents (box bodies touch their partners without a margin). A
// cylinder that carries a tree of boxes meets the box through it.
int PhysicsWorld::collideCylinderBox(int body, int partner, int writeFlag) {
  const RigidBody &c = *bodies[body];
  if (c.obbTree)
    return collideObbTreeBox(body, partner, c.obbTree, writeFlag);
  ContactSink sink(contacts, partner, writeFlag == 1);
  return cylinderBoxContact(cachedCylinder(c), obbBodyBox(*bodies[partner], 0.0f), sink);
}

int PhysicsWorld::collideBoxCylinder(int body, int partner, int writeFlag) {
  const RigidBody &c = *bodies[partner];
  if (c.obbTree)
    return collideBoxObbTree(body, partner, c.obbTree, writeFlag);
  const int first = contacts.count;
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = cylinderBoxContact(cachedCylinder(c), obbBodyBox(*bodies[body], 0.0f), sink);
  negateContactsFrom(contacts, first);
  return r;
}

float PhysicsWorld::boxCylinderOverlap(int box, int cylinder, Vector3 &normal) {
  if (collideBoxCylinder(box, cylinder, 0) != 1)
    return 0.0f;
  return cylinderBoxOverlap(cachedCylinder(*bodies[cylinder]), obbBodyBox(*bodies[box], 0.0f), normal);
}
