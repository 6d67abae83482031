// A sphere tree walked against a tree of oriented boxes. The nodes of
// level 1 (and any leaf of level 0 the walk reaches) are the contact
// spheres here; on the box side the walk follows the
// kinds of the box tree. Every gate on a box walks the whole sphere tree in
// test mode, so a box branch is descended only when some level-1 sphere
// touches its box.
//
// BoxTest is the test of one box of the tree against one sphere in world
// space: int test(const ObbTreeNode &box, const SphereShape &sphere,
// ContactSink &sink), writing contacts of the box's owner against the
// sphere's when the sink writes. Null links are never followed, and the
// box side is cut off as deep as the box-tree walks cut it and after as
// many boxes as the tree holds.
#ifndef QUORVEL_PHYSICS_SPHERE_TREE_BOX_WALKS_H
#define QUORVEL_PHYSICS_SPHERE_TREE_BOX_WALKS_H

#include "math/rigid_body.h"
#include "physics/obb_shapes.h"
#include "physics/obb_tree_walk.h"
#include "physics/sphere_tree_walks.h"

namespace sphere_tree_box_walk {

inline ContactSink testing(const ContactSink &sink) {
  ContactSink probe(sink.buffer, sink.partner, false);
  probe.kind = sink.kind;
  return probe;
}

template <typename BoxTest>
int spheresAgainstBox(const ObbTreeNode &box, const PlacedSphereTree &t, int k, int depth,
                      TreeWalkBudget &budget, BoxTest &test, ContactSink &sink) {
  if (!t.hasNode(k) || depth >= MAX_SPHERE_TREE_DEPTH || !budget.take())
    return 0;
  const SphereTreeNode &n = t.node(k);
  const SphereShape s = t.sphere(k);
  if (n.level < SPHERE_TREE_BOX_LEVEL)
    return test(box, s, sink);
  ContactSink probe = testing(sink);
  if (test(box, s, probe) == 0)
    return 0;
  int any = 0;
  for (int c : n.child)
    if (c != -1 && spheresAgainstBox(box, t, c, depth + 1, budget, test, sink) == 1)
      any = 1;
  return any;
}

}  // namespace sphere_tree_box_walk

// One box against the sphere tree from node s down.
template <typename BoxTest>
int sphereTreeAgainstBox(const ObbTreeNode *box, const PlacedSphereTree &t, int s, BoxTest &test,
                         ContactSink &sink) {
  if (!box)
    return 0;
  TreeWalkBudget budget = TreeWalkBudget::forNodes(t.count());
  return sphere_tree_box_walk::spheresAgainstBox(*box, t, s, 0, budget, test, sink);
}

// A chain headed by a box of kind 4: when the head touches, every box of
// the chain below it, down to the first of kind 2, is tried.
template <typename BoxTest>
int boxChainAgainstSphereTree(const ObbTreeNode *head, const PlacedSphereTree &t, int s, BoxTest &test,
                              ContactSink &sink, TreeWalkBudget &boxes) {
  if (!head || head->kind != OBB_NODE_SINGLE || !boxes.take())
    return 0;
  ContactSink probe = sphere_tree_box_walk::testing(sink);
  if (sphereTreeAgainstBox(head, t, s, test, probe) != 1)
    return 0;
  int sum = 0;
  int length = 0;
  for (const ObbTreeNode *box = head->firstChild; box && length <= MAX_OBB_WALK_DEPTH && boxes.take();
       box = box->firstChild, length++) {
    sum += sphereTreeAgainstBox(box, t, s, test, sink);
    if (box->kind == OBB_NODE_LEAF)
      break;
  }
  return sum > 0 ? 1 : 0;
}

// A tree of two-child boxes: a gate box descends both children when the
// sphere tree touches it.
template <typename BoxTest>
int boxTreeAgainstSphereTree(const ObbTreeNode *node, const PlacedSphereTree &t, int s, BoxTest &test,
                             ContactSink &sink, TreeWalkBudget &boxes, int depth = 0) {
  if (!node || depth > MAX_OBB_WALK_DEPTH || !boxes.take())
    return 0;
  if (node->kind == OBB_NODE_LEAF)
    return sphereTreeAgainstBox(node, t, s, test, sink);
  ContactSink probe = sphere_tree_box_walk::testing(sink);
  if (sphereTreeAgainstBox(node, t, s, test, probe) != 1)
    return 0;
  const int r1 = boxTreeAgainstSphereTree(node->firstChild, t, s, test, sink, boxes, depth + 1);
  const int r2 = boxTreeAgainstSphereTree(node->secondChild, t, s, test, sink, boxes, depth + 1);
  return r1 != 0 ? r1 : (r2 == 1 ? 1 : 0);
}

// The walk from the box tree's root, by the root's kind; a root of kind 3
// (a leaf of a chain) touches nothing. Each box is tried at most once, and
// against each the sphere tree is walked at most once per sphere.
template <typename BoxTest>
int boxTreeSphereTreeContact(const ObbTreeNode *root, const PlacedSphereTree &t, int s, BoxTest &test,
                             ContactSink &sink) {
  if (!root)
    return 0;
  TreeWalkBudget boxes = obbTreeBudget(root);
  switch (root->kind) {
  case OBB_NODE_LEAF: return sphereTreeAgainstBox(root, t, s, test, sink);
  case OBB_NODE_SINGLE: return boxChainAgainstSphereTree(root, t, s, test, sink, boxes);
  case OBB_NODE_INNER: return boxTreeAgainstSphereTree(root, t, s, test, sink, boxes);
  default: return 0;
  }
}

#endif
