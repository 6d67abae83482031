// The world's sphere-tree routines: thin wrappers that place the trees by
// their owners' poses at the substep's start and run the walks of
// sphere_tree_walks.h on the world's contact buffer.
#include "physics/physics_world.h"
#include "physics/sphere_tree_walks.h"

int PhysicsWorld::collideSphereTreeSphere(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereTreeSphereContact(placedSphereTree(*bodies[body]), node,
                                 sphereOf(*bodies[partner]), sphereTreeLeafLevel, sink);
}

int PhysicsWorld::collideSphereSphereTree(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereTreeContact(sphereOf(*bodies[body]), placedSphereTree(*bodies[partner]),
                                 node, sphereTreeLeafLevel, sink);
}

// The cylinder routines write for any non-zero flag, and so do these.
int PhysicsWorld::collideSphereTreeCylinder(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return sphereTreeCylinderContact(placedSphereTree(*bodies[body]), node,
                                   cylinderOf(*bodies[partner]), sphereTreeLeafLevel, sink);
}

int PhysicsWorld::collideCylinderSphereTree(int body, int partner, int node, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderSphereTreeContact(cylinderOf(*bodies[body]), placedSphereTree(*bodies[partner]),
                                   node, sphereTreeLeafLevel, sink);
}

int PhysicsWorld::collideSphereTrees(int body, int partner, int nodeA, int nodeB, int writeFlag,
                                     int depth) {
  if (depth == 0)
    overlapDepth = 0.0f;
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereTreesContact(placedSphereTree(*bodies[body]), nodeA,
                            placedSphereTree(*bodies[partner]), nodeB, sphereTreeLeafLevel, depth,
                            sink);
}

int PhysicsWorld::collideSphereTreePlane(int body, int nodeIndex, int plane, int writeFlag) {
  if (plane < 0 || plane >= planeCount)
    return 0;
  ContactSink sink(contacts, plane, writeFlag == 1);
  sink.kind = CONTACT_PLANE;
  return sphereTreePlaneContact(placedSphereTree(*bodies[body]), nodeIndex, planes[plane], sink);
}

int PhysicsWorld::sphereTreeMovesTooFast(int body, int node, float dt, Vector3 velocity,
                                         Vector3 spin) {
  return sphereTreeNodesMoveTooFast(bodies[body]->sphereTree, node, dt, velocity, spin) ? 1 : 0;
}
