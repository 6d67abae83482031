// The visits a walk of a shape tree may still make. Trees are built outside
// the world, so a walk trusts none of their links: children shared by many
// parents, or linking back to an ancestor, would make a walk that followed
// every link run away. A walk takes one visit per node it tests and stops
// descending when none is left; it is given one visit per node of the tree,
// or per pair of nodes of two trees, which is all a well-formed tree needs.
#ifndef QUORVEL_PHYSICS_TREE_WALK_BUDGET_H
#define QUORVEL_PHYSICS_TREE_WALK_BUDGET_H

struct TreeWalkBudget {
  long long visitsLeft;

  static TreeWalkBudget forNodes(long long count) { return {count}; }
  static TreeWalkBudget forPairs(long long countA, long long countB) { return {countA * countB}; }
  bool take() {
    if (visitsLeft <= 0)
      return false;
    visitsLeft--;
    return true;
  }
};

#endif
