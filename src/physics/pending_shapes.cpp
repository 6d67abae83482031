// Contact routines of trees of oriented boxes and sphere trees. The
// dispatch, the plane walks and the separation already call them; until
// those shapes are simulated each reports no contact and writes nothing,
// so such bodies only meet planes.
#include "physics/physics_world.h"

int PhysicsWorld::collideObbTrees(int, int, ObbTreeNode *, ObbTreeNode *, int, int) { return 0; }
int PhysicsWorld::collideObbTreeBox(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideBoxObbTree(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbTreeSphere(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideSphereObbTree(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbTreeCylinder(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideCylinderObbTree(int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbNodes(int, int, ObbTreeNode *, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideSphereTreeObbTree(int, int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbTreeSphereTree(int, int, ObbTreeNode *, int, int) { return 0; }
