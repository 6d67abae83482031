// The world's sphere-tree routines: thin wrappers that place the trees by
// their owners' poses at the substep's start and run the walks of
// sphere_tree_walks.h on the world's contact buffer.
#include "physics/obb_shapes.h"
#include "physics/physics_world.h"
#include "physics/sphere_tree_box_walks.h"
#include "physics/sphere_tree_walks.h"

namespace {

// One box of the box owner's tree against one sphere of the other body's
// sphere tree (not widened), keeping the overlap record. Only a gate box
// is widened by the margin. The box is placed once for all the spheres
// tested against it; the tree's leaves, once for the walk, so that its
// seams are seen as its surface shows them.
struct FreeSphereBoxTest {
  const RigidBody &boxOwner;
  float margin;
  ObbOverlap &record;
  const ObbTreeNode *placedNode = nullptr;
  ObbBox placed;
  TreeLeaves leaves;

  FreeSphereBoxTest(const RigidBody &owner, const ObbTreeNode *tree, float m, ObbOverlap &r, int writeFlag)
      : boxOwner(owner), margin(m), record(r) {
    if (writeFlag == 1)
      placeTreeLeaves(owner, tree, leaves);
  }

  int operator()(const ObbTreeNode &node, const SphereShape &s, ContactSink &sink) {
    if (placedNode != &node) {
      const bool leaf = node.kind == OBB_NODE_LEAF || node.kind == OBB_NODE_LEAF_CHAIN;
      placed = obbNodeBox(boxOwner, node, leaf ? 0.0f : margin);
      placedNode = &node;
    }
    return obbNodeSphereContact(placed, s, 0.0f, record, sink, &leaves, &node);
  }
};

ObbOverlap overlapRecord(const PhysicsWorld &w) {
  return ObbOverlap{w.overlapDepth, w.overlapNormal, w.overlapDirectionA, w.overlapDirectionB};
}

void keepOverlapRecord(PhysicsWorld &w, const ObbOverlap &r) {
  w.overlapDepth = r.depth;
  w.overlapNormal = r.normal;
  w.overlapDirectionA = r.directionA;
  w.overlapDirectionB = r.directionB;
}

}  // namespace

int PhysicsWorld::collideSphereTreeSphere(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereTreeSphereContact(placedSphereTree(*bodies[body]), node, sphereOf(*bodies[partner]),
                                 sphereTreeLeafLevel, sink);
}

int PhysicsWorld::collideSphereSphereTree(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereTreeContact(sphereOf(*bodies[body]), placedSphereTree(*bodies[partner]), node,
                                 sphereTreeLeafLevel, sink);
}

// The cylinder routines write for any non-zero flag, and so do these.
int PhysicsWorld::collideSphereTreeCylinder(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return sphereTreeCylinderContact(placedSphereTree(*bodies[body]), node, cylinderOf(*bodies[partner]),
                                   sphereTreeLeafLevel, sink);
}

int PhysicsWorld::collideCylinderSphereTree(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderSphereTreeContact(cylinderOf(*bodies[body]), placedSphereTree(*bodies[partner]), node,
                                   sphereTreeLeafLevel, sink);
}

// Like the box-sphere routines, these write for flag 1, test for 0 and do
// neither for any other flag.
int PhysicsWorld::collideBoxSphereTree(int body, int partner, int node, int writeFlag) {
  if (writeFlag != 0 && writeFlag != 1)
    return 0;
  const RigidBody &b = *bodies[body];
  BoxFrame box(b);
  box.buildPoints(b);
  ContactSink sink(contacts, partner, writeFlag == 1);
  return boxSphereTreeContact(box, b.radius, placedSphereTree(*bodies[partner]), node, sphereTreeLeafLevel,
                              sink);
}

int PhysicsWorld::collideSphereTreeBox(int body, int partner, int node, int writeFlag) {
  if (writeFlag != 0 && writeFlag != 1)
    return 0;
  const RigidBody &b = *bodies[partner];
  BoxFrame box(b);
  box.buildPoints(b);
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereTreeBoxContact(placedSphereTree(*bodies[body]), node, box, b.radius, sphereTreeLeafLevel,
                              sink);
}

int PhysicsWorld::collideSphereTrees(int body, int partner, int nodeA, int nodeB, int writeFlag, int depth) {
  if (depth == 0)
    overlapDepth = 0.0f;
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereTreesContact(placedSphereTree(*bodies[body]), nodeA, placedSphereTree(*bodies[partner]), nodeB,
                            sphereTreeLeafLevel, depth, sink);
}

int PhysicsWorld::collideObbTreeSphereTree(int body, int partner, ObbTreeNode *tree, int node,
                                           int writeFlag) {
  ObbOverlap record = overlapRecord(*this);
  FreeSphereBoxTest test(*bodies[body], tree, contactMargin, record, writeFlag);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = boxTreeSphereTreeContact(tree, placedSphereTree(*bodies[partner]), node, test, sink);
  keepOverlapRecord(*this, record);
  return r;
}

// The same walk with the partner's boxes: its contacts are the box owner's,
// turned round into the sphere tree's.
int PhysicsWorld::collideSphereTreeObbTree(int body, int partner, int node, ObbTreeNode *tree,
                                           int writeFlag) {
  const int first = contacts.count;
  ObbOverlap record = overlapRecord(*this);
  FreeSphereBoxTest test(*bodies[partner], tree, contactMargin, record, writeFlag);
  ContactSink sink(contacts, partner, writeFlag == 1);
  const int r = boxTreeSphereTreeContact(tree, placedSphereTree(*bodies[body]), node, test, sink);
  negateContactsFrom(contacts, first);
  keepOverlapRecord(*this, record);
  return r;
}

int PhysicsWorld::collideSphereTreePlane(int body, int nodeIndex, int plane, int writeFlag) {
  if (plane < 0 || plane >= planeCount)
    return 0;
  ContactSink sink(contacts, plane, writeFlag == 1);
  sink.kind = CONTACT_PLANE;
  return sphereTreePlaneContact(placedSphereTree(*bodies[body]), nodeIndex, planes[plane], sink);
}

int PhysicsWorld::sphereTreeMovesTooFast(int body, int node, float dt, Vector3 velocity, Vector3 spin) {
  return sphereTreeNodesMoveTooFast(bodies[body]->sphereTree, node, dt, velocity, spin) ? 1 : 0;
}
