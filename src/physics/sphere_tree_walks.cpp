/*
 * Finds the contacts of a body's tree of spheres with a sphere, a cylinder, a box, a plane or
 * another such tree. Each one-tree function wraps a shape routine in a lambda and hands it to
 * walkBelowLevel, which starts the recursive walkTree with a fresh budget; two trees go through
 * walkPair instead. The caller's sink reaches only contact spheres, while the larger spheres above
 * them get a non-writing copy, so gates leave nothing in the buffer. The fast-motion test descends
 * the same child links, but reads the tree unplaced, in the body's own space.
 */
#include "physics/sphere_tree_walks.h"

namespace {

// A sink that only tests, for the gates of a walk.
ContactSink testingSink(const ContactSink &sink) {
  // The copy refers to the same buffer and partner code; kind is not a constructor argument and
  // has to be carried over by hand.
  ContactSink probe(sink.buffer, sink.partner, false);
  probe.kind = sink.kind;
  return probe;
}

// One tree walked against a shape: NodeTest(sphere, sink) tests or writes
// one node's sphere; IsContact(level) says whether a node is a contact
// sphere. Returns 1 when a contact sphere touched (test mode) or wrote.
template <typename IsContact, typename NodeTest>
int walkTree(const PlacedSphereTree &t, int k, int depth, TreeWalkBudget &budget, IsContact isContact,
             NodeTest test, ContactSink &sink) {
  // hasNode comes first because node() and sphere() index the array unchecked. The budget comes
  // last, so a bad index or too deep a node uses none of it.
  if (!t.hasNode(k) || depth >= MAX_SPHERE_TREE_DEPTH || !budget.take())
    return 0;
  const SphereTreeNode &n = t.node(k);
  const SphereShape s = t.sphere(k);
  if (isContact(n.level))
    return test(s, sink);
  // A gate that misses drops its whole subtree, so a contact is found only if each sphere above it
  // touches the shape too.
  ContactSink probe = testingSink(sink);
  if (test(s, probe) == 0)
    return 0;
  int any = 0;
  // The loop goes on after a touch, since in write mode each child may add contacts of its own.
  for (int c : n.child)
    if (c != -1 && walkTree(t, c, depth + 1, budget, isContact, test, sink) == 1)
      any = 1;
  return any;
}

template <typename NodeTest>
int walkBelowLevel(const PlacedSphereTree &t, int node, int level, NodeTest test, ContactSink &sink) {
  TreeWalkBudget budget = TreeWalkBudget::forNodes(t.count());
  return walkTree(
      t, node, 0, budget, [level](int l) { return l < level; }, test, sink);
}

int walkPair(const PlacedSphereTree &a, int ka, const PlacedSphereTree &b, int kb, int leafLevel, int depth,
             TreeWalkBudget &budget, ContactSink &sink) {
  // One step goes down only one of the trees, hence twice the depth limit of a single walk.
  if (!a.hasNode(ka) || !b.hasNode(kb) || depth < 0 || depth >= 2 * MAX_SPHERE_TREE_DEPTH || !budget.take())
    return 0;
  const SphereTreeNode &na = a.node(ka);
  const SphereTreeNode &nb = b.node(kb);
  const SphereShape sa = a.sphere(ka), sb = b.sphere(kb);
  const bool contactA = na.level < leafLevel, contactB = nb.level < leafLevel;
  if (contactA && contactB)
    return sphereSphereContact(sa, sb, 0.0f, sink);
  ContactSink probe = testingSink(sink);
  if (sphereSphereContact(sa, sb, 0.0f, probe) == 0)
    return 0;
  // The two trees take turns, so that neither is refined to the bottom
  // before the other; a contact sphere is never split.
  const bool splitB = (depth & 1) == 0 ? contactA : !contactB;
  // The pair of two contact spheres has already returned, so the node chosen here is a gate. With
  // leafLevel 2 at depth 0, levels 3 and 5 split a, while levels 1 and 5 split b.
  const SphereTreeNode &split = splitB ? nb : na;
  int any = 0;
  for (int c : split.child) {
    if (c == -1)
      continue;
    // Whichever side is split, a stays the first argument, so body and partner never change
    // places; depth + 1 passes the turn.
    const int r = splitB ? walkPair(a, ka, b, c, leafLevel, depth + 1, budget, sink)
                         : walkPair(a, c, b, kb, leafLevel, depth + 1, budget, sink);
    if (r == 1)
      any = 1;
  }
  return any;
}

bool anyNodeTooFast(const SphereTree &tree, int k, int depth, TreeWalkBudget &budget, float dt,
                    Vector3 velocity, Vector3 spin) {
  if (k < 0 || k >= tree.count || depth >= MAX_SPHERE_TREE_DEPTH || !budget.take())
    return false;
  const SphereTreeNode &n = tree.nodes[k];
  if (n.level < SPHERE_TREE_PLANE_LEVEL)
    return sphereMotionTooFast(n.centre, n.radius, dt, velocity, spin);
  bool fast = false;
  for (int c : n.child)
    if (c != -1 && anyNodeTooFast(tree, c, depth + 1, budget, dt, velocity, spin))
      fast = true;
  return fast;
}

}  // namespace

// The matrix is held by value and the tree by pointer: the tree must outlive the result, and a
// later change of the owner's matrix is not seen.
PlacedSphereTree placedSphereTree(const RigidBody &owner) {
  return PlacedSphereTree{owner.sphereTree, owner.worldMatrixCache};
}

int sphereTreeSphereContact(const PlacedSphereTree &tree, int node, const SphereShape &s, int leafLevel,
                            ContactSink &sink) {
  // The node's sphere goes first, as the body's side; the reverse function below swaps the two
  // arguments and shares the rest of the walk.
  return walkBelowLevel(
      tree, node, leafLevel,
      [&s](const SphereShape &n, ContactSink &k) { return sphereSphereContact(n, s, 0.0f, k); }, sink);
}

int sphereSphereTreeContact(const SphereShape &s, const PlacedSphereTree &tree, int node, int leafLevel,
                            ContactSink &sink) {
  return walkBelowLevel(
      tree, node, leafLevel,
      [&s](const SphereShape &n, ContactSink &k) { return sphereSphereContact(s, n, 0.0f, k); }, sink);
}

int sphereTreeCylinderContact(const PlacedSphereTree &tree, int node, const CylinderShape &c, int leafLevel,
                              ContactSink &sink) {
  return walkBelowLevel(
      tree, node, leafLevel,
      [&c](const SphereShape &n, ContactSink &k) { return sphereCylinderContact(n, c, k); }, sink);
}

int cylinderSphereTreeContact(const CylinderShape &c, const PlacedSphereTree &tree, int node, int leafLevel,
                              ContactSink &sink) {
  return walkBelowLevel(
      tree, node, leafLevel,
      [&c](const SphereShape &n, ContactSink &k) { return cylinderSphereContact(c, n, k); }, sink);
}

int boxSphereTreeContact(const BoxFrame &box, float boundingRadius, const PlacedSphereTree &tree, int node,
                         int leafLevel, ContactSink &sink) {
  return walkBelowLevel(
      tree, node, leafLevel,
      [&box, boundingRadius](const SphereShape &n, ContactSink &k) {
        return boxSphereContact(box, boundingRadius, n, k);
      },
      sink);
}

int sphereTreeBoxContact(const PlacedSphereTree &tree, int node, const BoxFrame &box, float boundingRadius,
                         int leafLevel, ContactSink &sink) {
  return walkBelowLevel(
      tree, node, leafLevel,
      [&box, boundingRadius](const SphereShape &n, ContactSink &k) {
        return sphereBoxContact(n, box, boundingRadius, k);
      },
      sink);
}

int sphereTreesContact(const PlacedSphereTree &a, int nodeA, const PlacedSphereTree &b, int nodeB,
                       int leafLevel, int depth, ContactSink &sink) {
  // The budget is sized from the whole trees, even when the walk starts at lower nodes.
  TreeWalkBudget budget = TreeWalkBudget::forPairs(a.count(), b.count());
  return walkPair(a, nodeA, b, nodeB, leafLevel, depth, budget, sink);
}

float sphereTreesOverlap(const PlacedSphereTree &a, const PlacedSphereTree &b, int leafLevel,
                         ContactBuffer &buffer, Vector3 *direction) {
  const int start = buffer.count;
  // Writing is on because the overlap is worked out from the stored points and normals; the
  // partner code 0 is dropped with the contacts.
  ContactSink sink(buffer, 0, true);
  sphereTreesContact(a, a.root(), b, b.root(), leafLevel, 0, sink);
  // A sphere contact's two points lie on the two surfaces: their distance
  // along the normal is how far the spheres overlap.
  float deepest = 0.0f;
  for (int e = start; e < buffer.count; e++) {
    // With radii 1 and centres 1.5 apart along x, the points lie at 1 and 0.5 and the normal is
    // -x, giving (0.5 - 1) * -1 = 0.5.
    const float overlap = (buffer.partnerPoint[e] - buffer.bodyPoint[e]).dot(buffer.normal[e]);
    if (overlap > deepest) {
      deepest = overlap;
      if (direction)
        *direction = buffer.normal[e];
    }
  }
  // Only the count goes back; the slots above it keep what was written there.
  buffer.count = start;
  return deepest;
}

int spherePlaneContact(const SphereShape &s, const Plane &plane, ContactSink &sink) {
  // Within a thousandth of its radius, as for a sphere body: a tree pushed
  // out of the plane rests exactly on it, and found touching only once it
  // had sunk again, it took a blow from above with no floor beneath it.
  const float dist = plane.distance(s.centre);
  // The distance is signed and has no lower limit, so a sphere wholly behind the plane still
  // touches. Written as a negation, the test also turns away a NaN distance.
  if (!(dist < s.radius * SPHERE_ON_PLANE))
    return 0;
  if (!sink.write)
    return 1;
  const Vector3 n(plane.a, plane.b, plane.c);
  // The plane's normal must be unit length for these points to be right. With radius 2 and
  // distance 1.5 they lie 2 and 1.5 below the centre, and the depth is 0.5; within the resting
  // margin the depth comes out slightly negative.
  sink.append(n, s.centre - n * s.radius, s.centre - n * dist, s.radius - dist);
  return 1;
}

int sphereTreePlaneContact(const PlacedSphereTree &tree, int node, const Plane &plane, ContactSink &sink) {
  return walkBelowLevel(
      tree, node, SPHERE_TREE_PLANE_LEVEL,
      [&plane](const SphereShape &n, ContactSink &k) { return spherePlaneContact(n, plane, k); }, sink);
}

bool sphereMotionTooFast(Vector3 centre, float radius, float dt, Vector3 velocity, Vector3 spin) {
  const Vector3 w = velocity + spin;
  return w.cross(centre).length() * dt > radius;
}

bool sphereTreeNodesMoveTooFast(const SphereTree *tree, int node, float dt, Vector3 velocity, Vector3 spin) {
  // anyNodeTooFast checks the index against the count but not the node array, so a missing tree or
  // array has to be turned away here.
  if (!tree || !tree->nodes || tree->count <= 0)
    return false;
  TreeWalkBudget budget = TreeWalkBudget::forNodes(tree->count);
  return anyNodeTooFast(*tree, node, 0, budget, dt, velocity, spin);
}
