// Which boxes of a tree the walks test: gates without writing, leaves with
// the caller's flag, chains in order; and trees with missing links, which
// every walk passes over without following a null link.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "physics/mesh_floor.h"
#include "physics/obb_fixture.h"
#include "physics/obb_tree_walk.h"

namespace {

const float H = DIE_HALF;
const Vector3 CUBE(H, H, H);

bool sameList(const std::vector<Contact> &a, const std::vector<Contact> &b, float sign = 1.0f) {
  if (a.size() != b.size())
    return false;
  for (size_t k = 0; k < a.size(); k++)
    if ((a[k].point - b[k].point).length() > 1e-7f || (a[k].normal - b[k].normal * sign).length() > 1e-6f ||
        a[k].depth != b[k].depth)
      return false;
  return true;
}

std::vector<Contact> concat(std::vector<Contact> a, const std::vector<Contact> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A tree body (0) with a tree built by hand, and a box die (1) lying on it.
struct TreeUnderBox : TreePair {
  explicit TreeUnderBox(ObbTreeNode *root) {
    makeTreeDie(body[0], ONE_LEAF, Vector3());
    RigidBody::freeObbTree(body[0].obbTree);
    body[0].obbTree = root;
    makeBoxDie(body[1], Vector3(0.001f, 2 * H - 0.0004f, 0.0015f), Vector3(0, 25, 0));
    addBoth();
  }
  std::vector<Contact> node(ObbTreeNode *n) {
    return run([&](PhysicsWorld &w) { return w.collideObbNodeBox(0, 1, n, 1); });
  }
  std::vector<Contact> walk(int flag, int *r = nullptr) {
    return run([&](PhysicsWorld &w) { return w.collideObbTreeBox(0, 1, w.bodies[0]->obbTree, flag); }, r);
  }
};

TEST(ObbTreeWalk, LeafRootGivesTheContactsOfOneNodeTest) {
  TreeUnderBox t(obbNode(OBB_NODE_LEAF, Vector3(), CUBE));
  const std::vector<Contact> one = t.node(t.body[0].obbTree);
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(sameList(t.walk(1), one));
}

// A gate whose box misses the partner stops the walk, even though its
// children (larger than it here) would touch.
TEST(ObbTreeWalk, GateThatMissesThePartnerSkipsItsChildren) {
  for (int kind : {OBB_NODE_INNER, OBB_NODE_SINGLE}) {
    ObbTreeNode *root = obbNode(kind, Vector3(0, -0.5f * H, 0), Vector3(0.4f * H, 0.4f * H, 0.4f * H));
    root->firstChild = obbNode(OBB_NODE_LEAF, Vector3(), CUBE);
    if (kind == OBB_NODE_INNER)
      root->secondChild = obbNode(OBB_NODE_LEAF, Vector3(), CUBE);
    TreeUnderBox t(root);
    ASSERT_FALSE(t.node(root->firstChild).empty());
    int r = -1;
    EXPECT_TRUE(t.walk(1, &r).empty()) << kind;
    EXPECT_EQ(r, 0);
  }
}

// Three chained leaves under an inner root: every leaf that touches gives
// its contacts, in chain order; the root's own box writes none.
TEST(ObbTreeWalk, ChainOfLeavesGivesEveryLeafsContactsInOrder) {
  ObbTreeNode *root = obbNode(OBB_NODE_INNER, Vector3(), CUBE);
  ObbTreeNode *l1 = obbNode(OBB_NODE_LEAF_CHAIN, Vector3(-0.5f * H, 0, 0), Vector3(0.5f * H, H, H));
  ObbTreeNode *l2 = obbNode(OBB_NODE_LEAF_CHAIN, Vector3(0.5f * H, 0, 0), Vector3(0.5f * H, H, H));
  ObbTreeNode *l3 = obbNode(OBB_NODE_LEAF_CHAIN, Vector3(0, -0.5f * H, 0), Vector3(H, 0.5f * H, H));
  root->firstChild = l1;
  l1->firstChild = l2;
  l2->firstChild = l3;
  root->secondChild = obbNode(OBB_NODE_LEAF, Vector3(0, 0, 0.5f * H), Vector3(H, H, 0.5f * H));
  TreeUnderBox t(root);
  const std::vector<Contact> a = t.node(l1), b = t.node(l2), c = t.node(l3);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(c.empty());  // the lower half reaches no higher than the middle
  const std::vector<Contact> tail = t.node(root->secondChild);
  EXPECT_TRUE(sameList(t.walk(1), concat(concat(a, b), tail)));
  int r = -1;
  EXPECT_TRUE(t.walk(0, &r).empty());
  EXPECT_EQ(r, 1);
}

// The box's side of the same walk: each contact turned round exactly once
// and given the tree's owner as partner.
TEST(ObbTreeWalk, BoxAgainstTreeTurnsEachContactOnce) {
  TreeUnderBox t(dieTree(OCTANTS));
  const std::vector<Contact> tree = t.walk(1);
  int r = -1;
  const std::vector<Contact> box =
      t.run([](PhysicsWorld &w) { return w.collideBoxObbTree(1, 0, w.bodies[0]->obbTree, 1); }, &r);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(sameList(box, tree, -1.0f));
  for (const Contact &k : box)
    EXPECT_EQ(k.partner, 0);
  EXPECT_TRUE(
      t.run([](PhysicsWorld &w) { return w.collideBoxObbTree(1, 0, w.bodies[0]->obbTree, 0); }, &r).empty());
  EXPECT_EQ(r, 1);
}

// Two trees of two leaves each: the body's tree is descended at depth 0,
// the partner's at depth 1, so the leaf pairs come as (a1 b1) (a1 b2)
// (a2 b1) (a2 b2).
TEST(ObbPairWalk, DescendsTheBodysTreeFirstThenThePartners) {
  TreePair t;
  makeTreeDie(t.body[0], OCTANTS, Vector3());
  makeTreeDie(t.body[1], OCTANTS, Vector3(0.0012f, 2 * H - 0.0004f, 0.0009f), Vector3(0, 15, 0));
  for (RigidBody &b : t.body) {
    RigidBody::freeObbTree(b.obbTree);
    b.obbTree = splitTree(Vector3(), CUBE, 1);
  }
  t.addBoth();
  ObbTreeNode *a = t.body[0].obbTree, *b = t.body[1].obbTree;
  auto pair = [&](ObbTreeNode *x, ObbTreeNode *y) {
    return t.run([&](PhysicsWorld &w) { return w.collideObbNodes(0, 1, x, y, 1); });
  };
  const std::vector<Contact> want =
      concat(concat(pair(a->firstChild, b->firstChild), pair(a->firstChild, b->secondChild)),
             concat(pair(a->secondChild, b->firstChild), pair(a->secondChild, b->secondChild)));
  ASSERT_FALSE(want.empty());
  EXPECT_TRUE(sameList(t.collide(0, 1, 1), want));
}

// A chain head (kind 4) of two boxes, both touching a leaf of the partner:
// only the first box gives contacts. A chain of leaves (kind 3) takes part
// in no pair walk, on either side.
TEST(ObbPairWalk, ChainStopsAtItsFirstTouchingBoxAndLeafChainsTakeNoPart) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  makeTreeDie(t.body[1], ONE_LEAF, Vector3(0.001f, 2 * H - 0.0004f, 0.0015f), Vector3(0, 20, 0));
  ObbTreeNode *head = obbNode(OBB_NODE_SINGLE, Vector3(), CUBE);
  head->firstChild = obbNode(OBB_NODE_SINGLE, Vector3(0, 0, -0.3f * H), Vector3(H, H, 0.7f * H));
  head->firstChild->firstChild = obbNode(OBB_NODE_LEAF, Vector3(0, 0, 0.3f * H), Vector3(H, H, 0.7f * H));
  RigidBody::freeObbTree(t.body[0].obbTree);
  t.body[0].obbTree = head;
  t.addBoth();
  ObbTreeNode *leaf = t.body[1].obbTree;
  auto pair = [&](ObbTreeNode *x) {
    return t.run([&](PhysicsWorld &w) { return w.collideObbNodes(0, 1, x, leaf, 1); });
  };
  const std::vector<Contact> first = pair(head->firstChild);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(pair(head->firstChild->firstChild).empty());
  EXPECT_TRUE(sameList(t.collide(0, 1, 1), first));

  leaf->kind = OBB_NODE_LEAF_CHAIN;
  for (int order = 0; order < 2; order++) {
    t.world->contacts.count = 0;
    EXPECT_EQ(
        t.world->collideObbTrees(order, 1 - order, t.body[order].obbTree, t.body[1 - order].obbTree, 1, 0),
        0);
    EXPECT_EQ(t.world->contacts.count, 0);
  }
}

// Trees with links missing or looping back, and a tree body with no tree
// at all, through every walk, the separation and the fast-motion test:
// nothing is followed that is not there and every walk ends.
struct BrokenTree {
  const char *name;
  std::function<ObbTreeNode *()> build;
};

const BrokenTree BROKEN[] = {
    {"no tree", [] { return nullptr; }},
    {"inner without children", [] { return obbNode(OBB_NODE_INNER, Vector3(), CUBE); }},
    {"inner with one child",
     [] {
       ObbTreeNode *n = obbNode(OBB_NODE_INNER, Vector3(), CUBE);
       n->secondChild = obbNode(OBB_NODE_LEAF, Vector3(), CUBE);
       return n;
     }},
    {"single without child", [] { return obbNode(OBB_NODE_SINGLE, Vector3(), CUBE); }},
    {"chain ending early", [] { return obbNode(OBB_NODE_LEAF_CHAIN, Vector3(), CUBE); }},
    {"unknown kind",
     [] {
       ObbTreeNode *n = obbNode(0, Vector3(), CUBE);
       n->firstChild = obbNode(9, Vector3(), CUBE);
       return n;
     }},
};

void walkEverything(TreePair &t, int other, int flags = 2) {
  PhysicsWorld &w = *t.world;
  for (int flag = 0; flag < flags; flag++) {
    w.contacts.count = 0;
    w.collideBodies(0, 1, flag);
    w.collideBodies(1, 0, flag);
    ObbTreeNode *root = t.body[0].obbTree;
    w.collideObbTrees(0, 1, root, t.body[1].obbTree, flag, 0);
    w.collideObbTrees(1, 0, t.body[1].obbTree, root, flag, 0);
    if (other == SHAPE_BOX) {
      w.collideObbTreeBox(0, 1, root, flag);
      w.collideBoxObbTree(1, 0, root, flag);
    } else if (other == SHAPE_SPHERE) {
      w.collideObbTreeSphere(0, 1, root, flag);
      w.collideSphereObbTree(1, 0, root, flag);
      w.collideObbNodeFreeSphere(0, 1, root, 0, 0, 0, 0.004f, flag);
    } else if (other == SHAPE_CYLINDER) {
      w.collideObbTreeCylinder(0, 1, root, flag);
      w.collideCylinderObbTree(1, 0, root, flag);
    }
    w.collidePlane(0, 0, flag);
  }
  w.separatePair(0, 1);
  w.movesTooFast(0, 1.0f, Vector3(1, 2, 3), Vector3(40, 50, 60));
  EXPECT_TRUE(std::isfinite(w.overlapDepth));
}

// Bodies 0 (the tree) and 1 (the other shape) near each other over a
// floor; one world serves all the cases of a test.
void placePair(TreePair &t, ObbTreeNode *tree, int other, Vector3 near,
               const std::function<ObbTreeNode *()> &otherTree) {
  makeTreeDie(t.body[0], ONE_LEAF, Vector3(0, 0.004f, 0));
  RigidBody::freeObbTree(t.body[0].obbTree);
  t.body[0].obbTree = tree;
  if (other == SHAPE_BOX)
    makeBoxDie(t.body[1], near);
  else if (other == SHAPE_SPHERE)
    makeBall(t.body[1], near);
  else if (other == SHAPE_CYLINDER)
    makeRoller(t.body[1], near);
  else {
    makeTreeDie(t.body[1], ONE_LEAF, near);
    RigidBody::freeObbTree(t.body[1].obbTree);
    t.body[1].obbTree = otherTree();
    t.body[0].shapeType = t.body[1].shapeType = other;
  }
}

TEST(ObbTreeWalk, MissingLinksAreNeverFollowed) {
  TreePair t;
  t.addBoth();
  t.world->addPlane(0, 1, 0, 0, 0.5f, 0.7f);
  for (const BrokenTree &b : BROKEN)
    for (int other : {SHAPE_OBB_TREE, SHAPE_BOX, SHAPE_SPHERE, SHAPE_CYLINDER, SHAPE_MESH}) {
      SCOPED_TRACE(std::string(b.name) + " against shape " + std::to_string(other));
      placePair(t, b.build(), other, Vector3(0.001f, 0.006f, 0.001f), b.build);
      walkEverything(t, other);
    }
}

// Chains that link back to themselves end at the walk's depth limit. (Test
// mode: the walks go as deep as they can without the cost of contacts.)
TEST(ObbTreeWalk, ChainsThatLoopEnd) {
  TreePair t;
  t.addBoth();
  t.world->addPlane(0, 1, 0, 0, 0.5f, 0.7f);
  for (int kind : {OBB_NODE_LEAF_CHAIN, OBB_NODE_SINGLE}) {
    ObbTreeNode loop;
    loop.kind = static_cast<uint8_t>(kind);
    loop.halfExtent[0] = loop.halfExtent[1] = loop.halfExtent[2] = H;
    loop.firstChild = &loop;
    for (int other : {SHAPE_OBB_TREE, SHAPE_BOX, SHAPE_SPHERE, SHAPE_CYLINDER}) {
      placePair(t, &loop, other, Vector3(0.001f, 0.012f, 0.001f), [&] { return &loop; });
      walkEverything(t, other, 1);
      EXPECT_LE(t.world->contacts.count, MAX_CONTACTS);
      // The loop belongs to this test, not to the bodies.
      t.body[0].obbTree = nullptr;
      if (other == SHAPE_OBB_TREE)
        t.body[1].obbTree = nullptr;
    }
  }
}

}  // namespace

namespace {

// Trees whose boxes are shared: an inner box whose two children are itself,
// and forty inner boxes each of whose two children is the one below,
// ending in a leaf. A walk that followed every link would test 2^40 boxes.
// The test owns the boxes; the bodies only borrow them.
struct SharedTree {
  const char *name;
  int boxes;
  std::vector<std::unique_ptr<ObbTreeNode>> pool;
  ObbTreeNode *root = nullptr;
  ObbTreeNode *leaf = nullptr;  // the one box that gives contacts, if any

  ObbTreeNode *add(int kind) {
    pool.emplace_back(obbNode(kind, Vector3(), CUBE));
    return pool.back().get();
  }
  static SharedTree selfLinked() {
    SharedTree t{"inner box its own children", 1, {}};
    t.root = t.add(OBB_NODE_INNER);
    t.root->firstChild = t.root->secondChild = t.root;
    return t;
  }
  static SharedTree sharedChain() {
    SharedTree t{"forty shared inner boxes", 41, {}};
    t.leaf = t.add(OBB_NODE_LEAF);
    ObbTreeNode *below = t.leaf;
    for (int k = 0; k < 40; k++) {
      ObbTreeNode *n = t.add(OBB_NODE_INNER);
      n->firstChild = n->secondChild = below;
      below = n;
    }
    t.root = below;
    return t;
  }
};

// What one routine writes with body 0 made of the given tree.
struct SharedTreeWorld : TreePair {
  MeshGeometry floor;
  SphereTree spheres;
  std::vector<SphereTreeNode> sphereNodes;

  SharedTreeWorld() {
    addBoth();
    world->addPlane(0, 1, 0, 0, 0.5f, 0.7f);
    buildFloorGrid(floor, 2, 0.1f, 0.0f);
    world->addStaticItem(&floor, Matrix4(), 0.5f, 0.5f);
    // A sphere tree of one gate over one contact sphere.
    sphereNodes.resize(2);
    sphereNodes[0].radius = 0.004f;
    sphereNodes[0].level = 1;
    sphereNodes[1].radius = 0.005f;
    sphereNodes[1].level = 3;
    sphereNodes[1].child[0] = 0;
  }
  ~SharedTreeWorld() { release(); }
  void release() {
    for (RigidBody &b : body) {
      b.obbTree = nullptr;
      b.sphereTree = nullptr;
    }
  }
  // Body 0 with the tree low over the floor, body 1 of the given shape just
  // above it, both touching it.
  void place(ObbTreeNode *tree, int other, ObbTreeNode *otherTree) {
    release();
    const bool sphereTree = other == SHAPE_SPHERE_TREE;
    placePair(*this, tree, sphereTree ? SHAPE_SPHERE : other, Vector3(0.001f, 0.012f, 0.001f),
              [&] { return otherTree; });
    turn(body[1], body[1].position, Vector3(0, 25, 0));
    if (sphereTree) {
      body[1].shapeType = SHAPE_SPHERE_TREE;
      body[1].radius = 0.005f;
      spheres.nodes = sphereNodes.data();
      spheres.count = 2;
      body[1].sphereTree = &spheres;
    }
    for (RigidBody &b : body)
      cachePose(b);
  }
  int written(const std::function<int(PhysicsWorld &)> &routine) {
    return static_cast<int>(run(routine).size());
  }
  // Every walk of body 0's tree against the partner and the plane, the
  // mesh and the other body, in write mode: the contacts each writes.
  std::vector<int> walks(int other) {
    PhysicsWorld &w = *world;
    ObbTreeNode *root = body[0].obbTree;
    std::vector<int> n = {
        written([](PhysicsWorld &x) { return x.collideBodies(0, 1, 1); }),
        written([](PhysicsWorld &x) { return x.collideBodies(1, 0, 1); }),
        written([&](PhysicsWorld &x) { return x.collideObbTreePlane(0, root, 0, 1); }),
        written([&](PhysicsWorld &x) { return x.collideStaticMesh(0, &x.staticItems[0], 1); }),
    };
    if (other == SHAPE_SPHERE_TREE)
      n.push_back(written([&](PhysicsWorld &x) { return x.collideObbTreeSphereTree(0, 1, root, 1, 1); }));
    // Test mode, the separation and the fast-motion test must end too.
    w.contacts.count = 0;
    w.collideBodies(0, 1, 0);
    w.collideObbTreePlane(0, root, 0, 0);
    w.collideStaticMesh(0, &w.staticItems[0], 0);
    w.separatePair(0, 1);
    w.movesTooFast(0, 1.0f, Vector3(1, 2, 3), Vector3(40, 50, 60));
    return n;
  }
};

// Each walk tests a shared box no more often than the tree has boxes: the
// contacts of the shared chain's leaf are written once, as a tree of that
// leaf alone writes them; the walk of two such trees against each other
// ends within its pairs of boxes. (Walks counted only their depth, and a
// step with such a tree did not end.)
TEST(ObbTreeWalk, SharedBoxesAreTestedOncePerWalk) {
  std::unique_ptr<ObbTreeNode, void (*)(ObbTreeNode *)> octants(dieTree(OCTANTS), RigidBody::freeObbTree);
  EXPECT_EQ(countObbTreeNodes(octants.get()), 15);
  EXPECT_EQ(countObbTreeNodes(nullptr), 0);
  SharedTreeWorld t;
  for (SharedTree (*make)() : {&SharedTree::selfLinked, &SharedTree::sharedChain})
    for (int other : {SHAPE_BOX, SHAPE_SPHERE, SHAPE_CYLINDER, SHAPE_SPHERE_TREE, SHAPE_OBB_TREE}) {
      SharedTree tree = make();
      SCOPED_TRACE(std::string(tree.name) + " against shape " + std::to_string(other));
      EXPECT_EQ(countObbTreeNodes(tree.root), tree.boxes);
      SharedTree partner = make();
      std::unique_ptr<ObbTreeNode> alone(obbNode(OBB_NODE_LEAF, Vector3(), CUBE));
      t.place(alone.get(), other, alone.get());
      const std::vector<int> once = t.walks(other);
      t.place(tree.root, other, partner.root);
      const std::vector<int> shared = t.walks(other);
      ASSERT_EQ(shared.size(), once.size());
      for (size_t k = 0; k < once.size(); k++) {
        if (!tree.leaf) {
          EXPECT_EQ(shared[k], 0) << k;  // gates only: nothing to write
        } else if (other == SHAPE_OBB_TREE && k < 2) {
          EXPECT_GT(shared[k], 0) << k;
          EXPECT_LE(shared[k], tree.boxes * tree.boxes * once[k]) << k;
        } else {
          EXPECT_EQ(shared[k], once[k]) << k;
        }
      }
      EXPECT_GT(once[0], 0);
      EXPECT_GT(once[2], 0);
      EXPECT_GT(once[3], 0);
    }
}

}  // namespace
