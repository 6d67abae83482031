// The walks of oriented-box trees: which boxes of a tree are tested against
// a box, sphere or cylinder partner, and which pairs of boxes of two trees
// are tested against each other. Inner and single-child boxes are gates,
// tested without writing; contacts come from the leaf-level boxes. A walk
// follows no null link, goes no deeper than MAX_OBB_WALK_DEPTH and tests
// no more boxes (or pairs of boxes) than the trees hold.
#include <algorithm>

#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"

// The links are followed from a list of boxes still to see; each box seen
// adds at most two and takes one, so the list never holds more than one
// box beyond those seen.
int countObbTreeNodes(const ObbTreeNode *root) {
  const ObbTreeNode *seen[MAX_OBB_TREE_NODES];
  const ObbTreeNode *toSee[MAX_OBB_TREE_NODES + 1];
  int seenCount = 0, toSeeCount = 0;
  if (root)
    toSee[toSeeCount++] = root;
  while (toSeeCount > 0 && seenCount < MAX_OBB_TREE_NODES) {
    const ObbTreeNode *n = toSee[--toSeeCount];
    if (std::find(seen, seen + seenCount, n) != seen + seenCount)
      continue;
    seen[seenCount++] = n;
    const bool leaf = n->kind == OBB_NODE_LEAF;
    const bool chain = n->kind == OBB_NODE_LEAF_CHAIN || n->kind == OBB_NODE_SINGLE;
    const ObbTreeNode *links[2] = {leaf ? nullptr : n->firstChild, leaf || chain ? nullptr : n->secondChild};
    for (const ObbTreeNode *l : links)
      if (l && toSeeCount <= MAX_OBB_TREE_NODES)
        toSee[toSeeCount++] = l;
  }
  return seenCount;
}

// The walk itself lists the leaves: every box passes as a gate, so every
// leaf is reached.
void placeTreeLeaves(const RigidBody &owner, const ObbTreeNode *root, TreeLeaves &out) {
  out.count = 0;
  auto place = [&](const ObbTreeNode *n, int) {
    if (n->kind != OBB_NODE_LEAF && n->kind != OBB_NODE_LEAF_CHAIN)
      return 1;
    if (out.count >= MAX_TREE_LEAVES || out.count < 0) {
      out.count = -1;
      return 1;
    }
    const ObbBox b = obbNodeBox(owner, *n, 0.0f);
    TreeLeaves::Box &kept = out.box[out.count];
    kept.centre = b.centre;
    for (int k = 0; k < 3; k++) {
      kept.axis[k] = b.axis[k];
      kept.halfExtent[k] = b.halfExtent[k];
    }
    out.node[out.count++] = n;
    return 1;
  };
  TreeWalkBudget budget = obbTreeBudget(root);
  walkObbTree(root, 1, place, budget, 0, nullptr);
}

namespace {

bool isLeaf(ObbTreeNode *n) { return n->kind == OBB_NODE_LEAF; }

// A walk in write mode ends when the buffer is full: nothing it finds
// further could be kept.
bool bufferFull(const ContactBuffer &b, int flag) { return flag == 1 && b.count >= MAX_CONTACTS; }

// The walk of one tree against a body; test(node, flag) is the node test
// at each box.
template <typename NodeTest>
int walkTree(ObbTreeNode *node, int flag, NodeTest test, const ContactBuffer &b) {
  TreeWalkBudget budget = obbTreeBudget(node);
  return walkObbTree(node, flag, test, budget, 0, &b);
}

// A node test run with the two bodies exchanged appends contacts of the
// tree's owner; right after each call they are turned into the processed
// body's: normals negated, the partner code the tree owner's. Each contact
// is turned exactly once, however deep the walk.
template <typename NodeTest> struct Mirrored {
  ContactBuffer &buffer;
  int partner;
  NodeTest test;
  int operator()(ObbTreeNode *node, int flag) {
    const int first = buffer.count;
    const int r = test(node, flag);
    if (flag == 1) {
      negateContactsFrom(buffer, first);
      for (int e = first; e < buffer.count; e++)
        buffer.partner[e] = partner;
    }
    return r;
  }
};

template <typename NodeTest> Mirrored<NodeTest> mirrored(ContactBuffer &b, int partner, NodeTest t) {
  return Mirrored<NodeTest>{b, partner, t};
}

}  // namespace

int PhysicsWorld::collideObbTreeBox(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = [&](ObbTreeNode *n, int f) { return collideObbNodeBox(body, partner, n, f); };
  return walkTree(node, writeFlag, test, contacts);
}

int PhysicsWorld::collideBoxObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = mirrored(contacts, partner,
                       [&](ObbTreeNode *n, int f) { return collideObbNodeBox(partner, body, n, f); });
  return walkTree(node, writeFlag, test, contacts);
}

// The contacts of the leaves see the edges that other leaves cover as the
// tree's surface shows them.
int PhysicsWorld::collideObbTreeSphere(int body, int partner, ObbTreeNode *node, int writeFlag) {
  TreeLeaves leaves;
  if (writeFlag == 1)
    placeTreeLeaves(*bodies[body], node, leaves);
  auto test = [&](ObbTreeNode *n, int f) { return collideObbNodeSphere(body, partner, n, f, &leaves); };
  return walkTree(node, writeFlag, test, contacts);
}

int PhysicsWorld::collideSphereObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  TreeLeaves leaves;
  if (writeFlag == 1)
    placeTreeLeaves(*bodies[partner], node, leaves);
  auto test = mirrored(contacts, partner, [&](ObbTreeNode *n, int f) {
    return collideObbNodeSphere(partner, body, n, f, &leaves);
  });
  return walkTree(node, writeFlag, test, contacts);
}

// A cylinder that carries a tree of boxes is collided through it: the two
// trees are walked against each other once.
int PhysicsWorld::collideObbTreeCylinder(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (ObbTreeNode *own = bodies[partner]->obbTree)
    return collideObbTrees(body, partner, node, own, writeFlag, 0);
  auto test = [&](ObbTreeNode *n, int f) { return collideObbNodeCylinder(body, partner, n, f); };
  return walkTree(node, writeFlag, test, contacts);
}

int PhysicsWorld::collideCylinderObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (ObbTreeNode *own = bodies[body]->obbTree)
    return collideObbTrees(body, partner, own, node, writeFlag, 0);
  auto test = [&](ObbTreeNode *n, int f) { return collideCylinderObbNode(body, partner, n, f); };
  return walkTree(node, writeFlag, test, contacts);
}

// The pair walks. The order of the two nodes in every node test stays
// (body's node, partner's node).
namespace {

struct PairWalk {
  PhysicsWorld &w;
  int body, partner, flag;
  TreeWalkBudget budget;

  int nodes(ObbTreeNode *a, ObbTreeNode *b, int f) {
    return budget.take() ? w.collideObbNodes(body, partner, a, b, f) : 0;
  }
  // Nothing more to find: the buffer is full, or the pairs are spent.
  bool full() const { return bufferFull(w.contacts, flag) || budget.visitsLeft <= 0; }

  // Trees of two-child nodes. A node of another kind met below the roots
  // (it has no second child to descend) starts the walk of its own kind.
  int pairs(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    const bool twoChild =
        (a->kind == OBB_NODE_INNER || isLeaf(a)) && (b->kind == OBB_NODE_INNER || isLeaf(b));
    if (!twoChild)
      return entry(a, b, depth);
    if (isLeaf(a) && isLeaf(b))
      return nodes(a, b, flag);
    if (nodes(a, b, 0) != 1)
      return 0;
    // Even depths descend the body's tree unless its node is a leaf, odd
    // depths the partner's unless its node is.
    // The first branch is walked before the second.
    const bool descendB = depth % 2 == 0 ? isLeaf(a) : !isLeaf(b);
    if (descendB) {
      const int r1 = pairs(a, b->firstChild, depth + 1);
      return combineResults(r1, pairs(a, b->secondChild, depth + 1));
    }
    const int r1 = pairs(a->firstChild, b, depth + 1);
    return combineResults(r1, pairs(a->secondChild, b, depth + 1));
  }

  // The body's node heads a chain: under each leaf of the partner's tree
  // the chain's boxes are tried in order until one touches.
  int chainFirst(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    int result = 0;
    if (b->kind == OBB_NODE_INNER && nodes(a, b, 0) == 1) {
      const int r1 = chainFirst(a, b->firstChild, depth + 1);
      result = combineResults(r1, chainFirst(a, b->secondChild, depth + 1));
    }
    if (isLeaf(b))
      for (int k = 0; result == 0 && !full() && k < MAX_OBB_WALK_DEPTH; k++) {
        a = a->firstChild;
        if (!a)
          break;
        result = nodes(a, b, flag);
        if (isLeaf(a))
          break;
      }
    return result;
  }

  // The mirror image: the partner's node heads the chain.
  int chainSecond(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    int result = 0;
    if (a->kind == OBB_NODE_INNER && nodes(a, b, 0) == 1) {
      const int r1 = chainSecond(a->firstChild, b, depth + 1);
      result = combineResults(r1, chainSecond(a->secondChild, b, depth + 1));
    }
    if (isLeaf(a))
      for (int k = 0; result == 0 && !full() && k < MAX_OBB_WALK_DEPTH; k++) {
        b = b->firstChild;
        if (!b)
          break;
        result = nodes(a, b, flag);
        if (isLeaf(b))
          break;
      }
    return result;
  }

  // Both nodes head chains: the pairs (A1, B1) ... (A1, Bn), (A2, B1) ...
  // are tried in order and the first that touches ends the search.
  int chains(ObbTreeNode *a, ObbTreeNode *headB) {
    if (nodes(a, headB, 0) != 1)
      return 0;
    int result = 0;
    for (int i = 0; result == 0 && !full() && !isLeaf(a) && i < MAX_OBB_WALK_DEPTH; i++) {
      a = a->firstChild;
      if (!a)
        break;
      ObbTreeNode *b = headB;
      for (int j = 0; result == 0 && !full() && !isLeaf(b) && j < MAX_OBB_WALK_DEPTH; j++) {
        b = b->firstChild;
        if (!b)
          break;
        result = nodes(a, b, flag);
      }
    }
    return result;
  }

  // The walk chosen by the kinds of the two nodes. A chain of leaves (kind
  // 3) takes part in no pair walk.
  int entry(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    const int ka = a->kind, kb = b->kind;
    const bool twoA = ka == OBB_NODE_INNER || ka == OBB_NODE_LEAF;
    const bool twoB = kb == OBB_NODE_INNER || kb == OBB_NODE_LEAF;
    if (ka == OBB_NODE_LEAF && kb == OBB_NODE_LEAF)
      return nodes(a, b, flag);
    if (ka == OBB_NODE_SINGLE && twoB)
      return chainFirst(a, b, depth);
    if (twoA && kb == OBB_NODE_SINGLE)
      return chainSecond(a, b, depth);
    if (twoA && twoB)
      return pairs(a, b, depth);
    if (ka == OBB_NODE_SINGLE && kb == OBB_NODE_SINGLE)
      return chains(a, b);
    return 0;
  }
};

}  // namespace

int PhysicsWorld::collideObbTrees(int body, int partner, ObbTreeNode *a, ObbTreeNode *b, int writeFlag,
                                  int depth) {
  PairWalk walk{*this, body, partner, writeFlag,
                TreeWalkBudget::forPairs(countObbTreeNodes(a), countObbTreeNodes(b))};
  return walk.entry(a, b, depth < 0 ? 0 : depth);
}
