// The walks of oriented-box trees: which boxes of a tree are tested against
// a box, sphere or cylinder partner, and which pairs of boxes of two trees
// are tested against each other. Inner and single-child boxes are gates,
// tested without writing; contacts come from the leaf-level boxes. A walk
// follows no null link and goes no deeper than MAX_OBB_WALK_DEPTH.
#include "physics/obb_shapes.h"
#include "physics/physics_world.h"

namespace {

bool isLeaf(ObbTreeNode *n) { return n->kind == OBB_NODE_LEAF; }

// The result of a node (or first branch) and of the rest.
int combine(int r1, int r2) { return r1 != 0 ? r1 : (r2 == 1 ? 1 : 0); }

// A walk in write mode ends when the buffer is full: nothing it finds
// further could be kept.
bool bufferFull(const ContactBuffer &b, int flag) { return flag == 1 && b.count >= MAX_CONTACTS; }

// The walk of one tree; test(node, flag) is the node test at each box.
template <typename NodeTest>
int walkTree(ObbTreeNode *node, int flag, NodeTest &test, int depth, const ContactBuffer &b) {
  if (!node || depth > MAX_OBB_WALK_DEPTH || bufferFull(b, flag))
    return 0;
  switch (node->kind) {
  case OBB_NODE_SINGLE:
    return test(node, 0) == 1 ? walkTree(node->firstChild, flag, test, depth + 1, b) : 0;
  case OBB_NODE_LEAF_CHAIN: {
    const int r1 = test(node, flag);
    return combine(r1, walkTree(node->firstChild, flag, test, depth + 1, b));
  }
  case OBB_NODE_LEAF:
    return test(node, flag);
  default: {
    if (test(node, 0) != 1)
      return 0;
    const int r1 = walkTree(node->firstChild, flag, test, depth + 1, b);
    return combine(r1, walkTree(node->secondChild, flag, test, depth + 1, b));
  }
  }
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

template <typename NodeTest>
Mirrored<NodeTest> mirrored(ContactBuffer &b, int partner, NodeTest t) {
  return Mirrored<NodeTest>{b, partner, t};
}

} // namespace

int PhysicsWorld::collideObbTreeBox(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = [&](ObbTreeNode *n, int f) {
    return collideObbNodeBox(body, partner, n, f);
  };
  return walkTree(node, writeFlag, test, 0, contacts);
}

int PhysicsWorld::collideBoxObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = mirrored(contacts, partner, [&](ObbTreeNode *n, int f) {
    return collideObbNodeBox(partner, body, n, f);
  });
  return walkTree(node, writeFlag, test, 0, contacts);
}

int PhysicsWorld::collideObbTreeSphere(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = [&](ObbTreeNode *n, int f) {
    return collideObbNodeSphere(body, partner, n, f);
  };
  return walkTree(node, writeFlag, test, 0, contacts);
}

int PhysicsWorld::collideSphereObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  auto test = mirrored(contacts, partner, [&](ObbTreeNode *n, int f) {
    return collideObbNodeSphere(partner, body, n, f);
  });
  return walkTree(node, writeFlag, test, 0, contacts);
}

// A cylinder that carries a tree of boxes is collided through it: the two
// trees are walked against each other once.
int PhysicsWorld::collideObbTreeCylinder(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (ObbTreeNode *own = bodies[partner]->obbTree)
    return collideObbTrees(body, partner, node, own, writeFlag, 0);
  auto test = [&](ObbTreeNode *n, int f) {
    return collideObbNodeCylinder(body, partner, n, f);
  };
  return walkTree(node, writeFlag, test, 0, contacts);
}

int PhysicsWorld::collideCylinderObbTree(int body, int partner, ObbTreeNode *node, int writeFlag) {
  if (ObbTreeNode *own = bodies[body]->obbTree)
    return collideObbTrees(body, partner, own, node, writeFlag, 0);
  auto test = [&](ObbTreeNode *n, int f) {
    return collideCylinderObbNode(body, partner, n, f);
  };
  return walkTree(node, writeFlag, test, 0, contacts);
}

// The pair walks. The order of the two nodes in every node test stays
// (body's node, partner's node).
namespace {

struct PairWalk {
  PhysicsWorld &w;
  int body, partner, flag;

  int nodes(ObbTreeNode *a, ObbTreeNode *b, int f) { return w.collideObbNodes(body, partner, a, b, f); }
  bool full() const { return bufferFull(w.contacts, flag); }

  // Trees of two-child nodes. A node of another kind met below the roots
  // (it has no second child to descend) starts the walk of its own kind.
  int pairs(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    const bool twoChild = (a->kind == OBB_NODE_INNER || isLeaf(a)) &&
                          (b->kind == OBB_NODE_INNER || isLeaf(b));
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
      return combine(r1, pairs(a, b->secondChild, depth + 1));
    }
    const int r1 = pairs(a->firstChild, b, depth + 1);
    return combine(r1, pairs(a->secondChild, b, depth + 1));
  }

  // The body's node heads a chain: under each leaf of the partner's tree
  // the chain's boxes are tried in order until one touches.
  int chainFirst(ObbTreeNode *a, ObbTreeNode *b, int depth) {
    if (!a || !b || depth > MAX_OBB_WALK_DEPTH || full())
      return 0;
    int result = 0;
    if (b->kind == OBB_NODE_INNER && nodes(a, b, 0) == 1) {
      const int r1 = chainFirst(a, b->firstChild, depth + 1);
      result = combine(r1, chainFirst(a, b->secondChild, depth + 1));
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
      result = combine(r1, chainSecond(a->secondChild, b, depth + 1));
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

} // namespace

int PhysicsWorld::collideObbTrees(int body, int partner, ObbTreeNode *a, ObbTreeNode *b,
                                  int writeFlag, int depth) {
  PairWalk walk{*this, body, partner, writeFlag};
  return walk.entry(a, b, depth < 0 ? 0 : depth);
}
