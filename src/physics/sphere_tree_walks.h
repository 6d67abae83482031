// Walks of a sphere tree against a sphere, a cylinder, a plane, another
// sphere tree and a tree of oriented boxes, as plain functions over the
// shapes and a contact sink. A node whose sphere is a contact sphere for
// the walk is tested with the sink as given; every other node is a gate,
// tested without writing, whose children are walked only when it touches.
//
// Sphere trees are built outside the world, so the walks trust nothing in
// them: a child index that is not a node of the tree is skipped, an empty
// tree (no nodes, or no node array) touches nothing, a walk descends at
// most MAX_SPHERE_TREE_DEPTH levels into a tree, and it visits no more
// nodes than a well-formed tree has, so child links that loop back or
// share a node cannot make it run away.
#ifndef QUORVEL_PHYSICS_SPHERE_TREE_WALKS_H
#define QUORVEL_PHYSICS_SPHERE_TREE_WALKS_H

#include "math/matrix4.h"
#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/box_frame.h"
#include "physics/contact_buffer.h"
#include "physics/round_shapes.h"
#include "physics/tree_walk_budget.h"

const int MAX_SPHERE_TREE_DEPTH = 64;

// The node levels below which a node is a contact sphere: the body walks
// use the world's leaf level, the plane walk and the fast-motion test the
// plane level. Against a tree of boxes the nodes of level 1 are the
// contact spheres, and so is a leaf of level 0 that the walk reaches.
const int SPHERE_TREE_PLANE_LEVEL = 2;
const int SPHERE_TREE_BOX_LEVEL = 2;

// A sphere tree placed in the world by its owner's matrix (the pose the
// step cached at the substep's start).
struct PlacedSphereTree {
  const SphereTree *tree = nullptr;
  Matrix4 world;

  int count() const { return tree && tree->nodes && tree->count > 0 ? tree->count : 0; }
  // The root index, or -1 for an empty tree.
  int root() const { return count() - 1; }
  bool hasNode(int k) const { return k >= 0 && k < count(); }
  // Valid only for hasNode(k).
  const SphereTreeNode &node(int k) const { return tree->nodes[k]; }
  SphereShape sphere(int k) const {
    const SphereTreeNode &n = tree->nodes[k];
    return SphereShape{n.centre * world, n.radius};
  }
};

PlacedSphereTree placedSphereTree(const RigidBody &owner);

// The body's tree against the partner's sphere and the reverse; spheres
// touch when they overlap (no margin). Nodes of a level below leafLevel
// are contact spheres.
int sphereTreeSphereContact(const PlacedSphereTree &tree, int node, const SphereShape &s, int leafLevel,
                            ContactSink &sink);
int sphereSphereTreeContact(const SphereShape &s, const PlacedSphereTree &tree, int node, int leafLevel,
                            ContactSink &sink);
int sphereTreeCylinderContact(const PlacedSphereTree &tree, int node, const CylinderShape &c, int leafLevel,
                              ContactSink &sink);
int cylinderSphereTreeContact(const CylinderShape &c, const PlacedSphereTree &tree, int node, int leafLevel,
                              ContactSink &sink);

// A box body against the partner's tree and the reverse, each node's
// sphere met as the box-sphere routines meet a sphere body. The box's
// reference points must be built; boundingRadius is the box body's.
int boxSphereTreeContact(const BoxFrame &box, float boundingRadius, const PlacedSphereTree &tree, int node,
                         int leafLevel, ContactSink &sink);
int sphereTreeBoxContact(const PlacedSphereTree &tree, int node, const BoxFrame &box, float boundingRadius,
                         int leafLevel, ContactSink &sink);

// Two trees refined together: at an even depth the body's node is split
// unless it is a contact sphere, at an odd depth the partner's unless it
// is one. Callers start at depth 0.
int sphereTreesContact(const PlacedSphereTree &a, int nodeA, const PlacedSphereTree &b, int nodeB,
                       int leafLevel, int depth, ContactSink &sink);

// The deepest overlap of the two trees' touching contact spheres, 0 when
// none touch; direction, when given, receives its normal (from b towards a)
// when there is one. The contacts are written to the buffer past its count
// and dropped again: the count and the contacts below it stay as they were.
float sphereTreesOverlap(const PlacedSphereTree &a, const PlacedSphereTree &b, int leafLevel,
                         ContactBuffer &buffer, Vector3 *direction = nullptr);

// One sphere against a plane whose normal points to the side the bodies
// live on: a contact when the centre lies closer to the plane than the
// radius, with its depth. The sink's kind and partner code are the plane's.
int spherePlaneContact(const SphereShape &s, const Plane &plane, ContactSink &sink);
// The nodes below level 2 against the plane, the others gates.
int sphereTreePlaneContact(const PlacedSphereTree &tree, int node, const Plane &plane, ContactSink &sink);

// Whether a sphere, its centre in the body's own space, would move
// further than its radius in dt: the speed is taken as |(v + w) x c|, the
// velocity and spin summed as vectors.
bool sphereMotionTooFast(Vector3 centre, float radius, float dt, Vector3 velocity, Vector3 spin);
// The same for every node of level below 2 under the given node; the
// nodes above are not tested, only descended.
bool sphereTreeNodesMoveTooFast(const SphereTree *tree, int node, float dt, Vector3 velocity, Vector3 spin);

#endif
