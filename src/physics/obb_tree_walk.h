// The walk of one tree of oriented boxes, shared by the walks against a
// body, a plane and a triangle, and the count of a tree's boxes that bounds
// every walk. Inner and single-child boxes are gates, tested without
// writing, whose children are walked only when they touch; a chain of
// leaves gives the contacts of every box along it; contacts come from the
// leaf-level boxes. A walk follows no null link, goes no deeper than
// MAX_OBB_WALK_DEPTH and tests no more boxes than the tree holds, so a box
// shared by many parents, or one linking back to an ancestor, cannot make
// it run away.
#ifndef QUORVEL_PHYSICS_OBB_TREE_WALK_H
#define QUORVEL_PHYSICS_OBB_TREE_WALK_H

#include "math/rigid_body.h"
#include "physics/contact_buffer.h"
#include "physics/obb_shapes.h"
#include "physics/tree_walk_budget.h"

// Boxes of one tree that a walk counts; the boxes of a larger tree past
// this many are left out of its walks.
const int MAX_OBB_TREE_NODES = 1024;

// The distinct boxes reachable from root through the links the walks
// follow (none below a leaf, the first below a chain box, both below any
// other), at most MAX_OBB_TREE_NODES; 0 for a null root.
int countObbTreeNodes(const ObbTreeNode *root);

// One visit per box of the tree from root.
inline TreeWalkBudget obbTreeBudget(const ObbTreeNode *root) {
  return TreeWalkBudget::forNodes(countObbTreeNodes(root));
}

// The result of a node (or first branch) and of the rest.
inline int combineResults(int r1, int r2) { return r1 != 0 ? r1 : (r2 == 1 ? 1 : 0); }

// The walk of one tree from node: test(node, flag) is the node test at each
// box, run with flag 0 at the gates. With a buffer given, a walk in write
// mode also ends once the buffer is full: nothing it found further could be
// kept.
template <typename Node, typename NodeTest>
int walkObbTree(Node *node, int flag, NodeTest &test, TreeWalkBudget &budget, int depth,
                const ContactBuffer *buffer) {
  if (!node || depth > MAX_OBB_WALK_DEPTH || (buffer && flag == 1 && buffer->count >= MAX_CONTACTS) ||
      !budget.take())
    return 0;
  switch (node->kind) {
  case OBB_NODE_SINGLE:
    return test(node, 0) == 1 ? walkObbTree(node->firstChild, flag, test, budget, depth + 1, buffer) : 0;
  case OBB_NODE_LEAF_CHAIN: {
    const int r1 = test(node, flag);
    return combineResults(r1, walkObbTree(node->firstChild, flag, test, budget, depth + 1, buffer));
  }
  case OBB_NODE_LEAF: return test(node, flag);
  default: {
    if (test(node, 0) != 1)
      return 0;
    const int r1 = walkObbTree(node->firstChild, flag, test, budget, depth + 1, buffer);
    return combineResults(r1, walkObbTree(node->secondChild, flag, test, budget, depth + 1, buffer));
  }
  }
}

#endif
