// Contact routines of sphere trees. The dispatch and the separation already
// call them; until those shapes are simulated each reports no contact and
// writes nothing, so such bodies only meet planes.
#include "physics/physics_world.h"

int PhysicsWorld::collideSphereTrees(int, int, int, int, int, int) { return 0; }
int PhysicsWorld::collideSphereTreeSphere(int, int, int, int) { return 0; }
int PhysicsWorld::collideSphereSphereTree(int, int, int, int) { return 0; }
int PhysicsWorld::collideSphereTreeCylinder(int, int, int, int) { return 0; }
int PhysicsWorld::collideSphereTreeObbTree(int, int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbTreeSphereTree(int, int, ObbTreeNode *, int, int) { return 0; }
int PhysicsWorld::collideCylinderSphereTree(int, int, int, int) { return 0; }
