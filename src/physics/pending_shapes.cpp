// Contact routines of a sphere tree against a tree of oriented boxes. The
// dispatch already calls them; until they are simulated each reports no
// contact and writes nothing.
#include "physics/physics_world.h"

int PhysicsWorld::collideSphereTreeObbTree(int, int, int, ObbTreeNode *, int) { return 0; }
int PhysicsWorld::collideObbTreeSphereTree(int, int, ObbTreeNode *, int, int) { return 0; }
