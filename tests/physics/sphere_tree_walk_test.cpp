// The rules of the sphere-tree walks on small trees built by hand: which
// nodes are contact spheres for which walk, how the pair walk takes turns,
// how the walk over a tree of boxes follows the box kinds, and that
// malformed trees are walked safely.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/sphere_tree_box_walks.h"
#include "physics/sphere_tree_walks.h"

namespace {

struct Node {
  Vector3 centre;
  float radius;
  int level;
  int c0 = -1, c1 = -1, c2 = -1;
};

// A tree record over its own node array, placed at the origin.
struct HandTree {
  SphereTree tree;
  explicit HandTree(const std::vector<Node> &nodes) {
    tree.count = static_cast<int>(nodes.size());
    tree.nodes = new SphereTreeNode[nodes.size()];
    for (size_t k = 0; k < nodes.size(); k++) {
      SphereTreeNode &n = tree.nodes[k];
      n.centre = nodes[k].centre;
      n.radius = nodes[k].radius;
      n.level = static_cast<int8_t>(nodes[k].level);
      n.child[0] = static_cast<int16_t>(nodes[k].c0);
      n.child[1] = static_cast<int16_t>(nodes[k].c1);
      n.child[2] = static_cast<int16_t>(nodes[k].c2);
    }
  }
  ~HandTree() { tree.clear(); }
  PlacedSphereTree placed(Vector3 at = Vector3()) const {
    PlacedSphereTree p{&tree, Matrix4()};
    p.world.setIdentity();
    p.world.m[3][0] = at.x;
    p.world.m[3][1] = at.y;
    p.world.m[3][2] = at.z;
    return p;
  }
};

struct Buffer {
  std::unique_ptr<ContactBuffer> b = std::make_unique<ContactBuffer>();
  ContactSink sink(bool write, int partner = 7) {
    b->count = 0;
    return ContactSink(*b, partner, write);
  }
};

// A root of level 2 with two far children: in the body walks (leaf level
// 3) it is one contact sphere; in the plane walk it is a gate whose
// children do not reach the plane.
TEST(SphereTreeWalks, ANodeBelowTheLeafLevelIsOneSphere) {
  const Vector3 far1(0, 0, 5), far2(0, 0, -5);
  for (int rootLevel : {2, 3}) {
    HandTree t({{far1, 0.1f, 0}, {far2, 0.1f, 0}, {Vector3(), 1.0f, rootLevel, 0, 1}});
    Buffer buf;
    ContactSink sink = buf.sink(true);
    const int r = sphereTreeSphereContact(t.placed(), 2, SphereShape{Vector3(1.2f, 0, 0), 0.5f}, 3, sink);
    EXPECT_EQ(r, rootLevel < 3 ? 1 : 0) << rootLevel;
    EXPECT_EQ(buf.b->count, rootLevel < 3 ? 1 : 0) << rootLevel;
    ContactSink planeSink = buf.sink(true, 0);
    planeSink.kind = CONTACT_PLANE;
    EXPECT_EQ(sphereTreePlaneContact(t.placed(), 2, Plane(0, 1, 0, 0.5f), planeSink), 0);
    EXPECT_EQ(buf.b->count, 0);
  }
}

// A stand-in for the box test: a box along the world axes, touching a
// sphere that reaches it; one contact from the sphere towards the box.
struct AxisBoxTest {
  int calls = 0;
  int operator()(const ObbTreeNode &box, const SphereShape &s, ContactSink &sink) {
    calls++;
    Vector3 q = s.centre;
    const float *h = box.halfExtent;
    q.x = std::fmax(box.centre.x - h[0], std::fmin(q.x, box.centre.x + h[0]));
    q.y = std::fmax(box.centre.y - h[1], std::fmin(q.y, box.centre.y + h[1]));
    q.z = std::fmax(box.centre.z - h[2], std::fmin(q.z, box.centre.z + h[2]));
    if (!((q - s.centre).length() < s.radius))
      return 0;
    if (sink.write)
      sink.append(Vector3(0, 1, 0), q);
    return 1;
  }
};

ObbTreeNode *box(int kind, Vector3 centre, float half, ObbTreeNode *first = nullptr,
                 ObbTreeNode *second = nullptr) {
  ObbTreeNode *b = new ObbTreeNode;
  b->kind = static_cast<uint8_t>(kind);
  b->centre = centre;
  b->halfExtent[0] = b->halfExtent[1] = b->halfExtent[2] = half;
  b->firstChild = first;
  b->secondChild = second;
  return b;
}

struct BoxTree {
  ObbTreeNode *root;
  explicit BoxTree(ObbTreeNode *r) : root(r) {}
  ~BoxTree() { RigidBody::freeObbTree(root); }
};

// Against a tree of boxes the nodes of level 1 and below are contact
// spheres: a level-2 node is a gate, and a gate with no children gives
// nothing even when its sphere touches. (A leaf of level 0 counts too: the
// walk would otherwise take it for a gate and find nothing under it.)
TEST(SphereTreeWalks, AgainstBoxesNodesOfLevelOneAndBelowAreContactSpheres) {
  BoxTree boxes(box(OBB_NODE_LEAF, Vector3(), 1.0f));
  AxisBoxTest test;
  for (int level : {0, 1, 2}) {
    // A lone node touching the box.
    HandTree t({{Vector3(1.2f, 0, 0), 0.5f, level}});
    Buffer buf;
    ContactSink sink = buf.sink(true);
    const int r = boxTreeSphereTreeContact(boxes.root, t.placed(), 0, test, sink);
    EXPECT_EQ(r, level <= 1 ? 1 : 0) << level;
    EXPECT_EQ(buf.b->count, level <= 1 ? 1 : 0) << level;
  }
}

// A chain under a head of kind 4: when the head touches, every box of the
// chain that touches adds its contacts; a head that does not touch stops
// the walk, and so does a root of kind 3.
TEST(SphereTreeWalks, EveryBoxOfAChainIsTried) {
  HandTree spheres({{Vector3(0, 0, 0), 0.5f, 1}, {Vector3(), 0.6f, 4, 0}});
  struct ChainCase {
    const char *name;
    Vector3 headCentre;
    int rootKind;
    int contacts;
  } cases[] = {{"head touching", Vector3(), OBB_NODE_SINGLE, 3},
               {"head apart", Vector3(9, 0, 0), OBB_NODE_SINGLE, 0},
               {"leaf of a chain as root", Vector3(), OBB_NODE_LEAF_CHAIN, 0}};
  for (const ChainCase &c : cases) {
    ObbTreeNode *last = box(OBB_NODE_LEAF, Vector3(0.5f, 0, 0), 0.3f);
    ObbTreeNode *mid = box(OBB_NODE_SINGLE, Vector3(-0.5f, 0, 0), 0.3f, last);
    ObbTreeNode *first = box(OBB_NODE_SINGLE, Vector3(0, 0.5f, 0), 0.3f, mid);
    BoxTree chain(box(c.rootKind, c.headCentre, 1.0f, first));
    AxisBoxTest test;
    Buffer buf;
    ContactSink sink = buf.sink(true);
    const int r = boxTreeSphereTreeContact(chain.root, spheres.placed(), 1, test, sink);
    EXPECT_EQ(r, c.contacts > 0 ? 1 : 0) << c.name;
    EXPECT_EQ(buf.b->count, c.contacts) << c.name;
  }
}

// A tree of two-child boxes: a gate box that the spheres miss is not
// descended; missing links are skipped.
TEST(SphereTreeWalks, BoxGatesPruneTheirBranches) {
  HandTree spheres(
      {{Vector3(0.5f, 0, 0), 0.3f, 1}, {Vector3(-0.5f, 0, 0), 0.3f, 1}, {Vector3(), 0.9f, 4, 0, 1}});
  BoxTree boxes(box(
      OBB_NODE_INNER, Vector3(), 1.0f,
      box(OBB_NODE_INNER, Vector3(0.6f, 0, 0), 0.2f, box(OBB_NODE_LEAF, Vector3(0.6f, 0, 0), 0.1f), nullptr),
      box(OBB_NODE_INNER, Vector3(5, 0, 0), 0.2f, box(OBB_NODE_LEAF, Vector3(-0.5f, 0, 0), 0.1f), nullptr)));
  AxisBoxTest test;
  Buffer buf;
  ContactSink sink = buf.sink(true);
  EXPECT_EQ(boxTreeSphereTreeContact(boxes.root, spheres.placed(), 2, test, sink), 1);
  // Only the leaf under the touching gate: the far gate hides a leaf that
  // the spheres would reach.
  ASSERT_EQ(buf.b->count, 1);
  EXPECT_NEAR(buf.b->point[0].x, 0.5f, 1e-6f);
}

// The pair walk splits the body's node at even depths and the partner's
// at odd ones; a contact sphere is never split.
TEST(SphereTreeWalks, ThePairWalkRefinesBothTreesInTurn) {
  // Two leaves each, side by side along y (a) and z (b), all touching.
  HandTree a({{Vector3(0, 0.1f, 0), 0.3f, 0}, {Vector3(0, -0.1f, 0), 0.3f, 0}, {Vector3(), 0.5f, 4, 0, 1}});
  HandTree b({{Vector3(0, 0, 0.1f), 0.3f, 0}, {Vector3(0, 0, -0.1f), 0.3f, 0}, {Vector3(), 0.5f, 4, 0, 1}});
  Buffer buf;
  ContactSink sink = buf.sink(true);
  EXPECT_EQ(sphereTreesContact(a.placed(), 2, b.placed(Vector3(0.4f, 0, 0)), 2, 3, 0, sink), 1);
  ASSERT_EQ(buf.b->count, 4);
  // a0 with b0 and b1, then a1 with both: a was split first.
  const float sideY[4] = {1, 1, -1, -1};
  const float sideZ[4] = {1, -1, 1, -1};
  for (int e = 0; e < 4; e++) {
    EXPECT_GT(buf.b->bodyPoint[e].y * sideY[e], 0.0f) << e;
    EXPECT_GT(buf.b->partnerPoint[e].z * sideZ[e], 0.0f) << e;
  }
  // The body's root a contact sphere: at depth 0 the partner is split.
  HandTree one({{Vector3(), 0.5f, 0}});
  ContactSink second = buf.sink(true);
  EXPECT_EQ(sphereTreesContact(one.placed(), 0, b.placed(Vector3(0.4f, 0, 0)), 2, 3, 0, second), 1);
  EXPECT_EQ(buf.b->count, 2);
}

// Trees that no builder should make: bad child indices, links back to the
// node itself or to an ancestor, children shared many times over, empty
// trees and missing node arrays. Every walk ends, writes nothing past the
// buffer, and still finds what the well-formed part of the tree touches.
TEST(SphereTreeWalks, MalformedTreesAreWalkedSafely) {
  const Vector3 o;
  struct BadTree {
    const char *name;
    std::vector<Node> nodes;
    bool touches;  // the sound part of the tree reaches the probes
  };
  std::vector<BadTree> trees = {
      {"children out of range", {{o, 0.5f, 1}, {o, 1.0f, 4, 0, 7, -9}}, true},
      {"child far out of range", {{o, 1.0f, 4, 32767, -32768, 2}}, false},
      {"node its own child", {{o, 1.0f, 4, 0, 0, 0}}, false},
      {"child is the root", {{o, 0.5f, 1}, {o, 0.8f, 4, 0, 2}, {o, 1.0f, 4, 1, 1, 1}}, true},
      {"empty", {}, false},
  };
  // Sixty gates, each with all three children the one below it: a walk
  // that followed every link would visit 3^60 nodes.
  BadTree shared{"shared children", {{o, 0.5f, 1}}, true};
  for (int k = 1; k < 60; k++)
    shared.nodes.push_back({o, 1.0f, 4, k - 1, k - 1, k - 1});
  trees.push_back(shared);

  std::unique_ptr<ContactBuffer> buffer = std::make_unique<ContactBuffer>();
  for (const BadTree &bt : trees) {
    HandTree t(bt.nodes);
    const PlacedSphereTree p = t.placed();
    const int root = p.root();
    const SphereShape ball{Vector3(0.6f, 0, 0), 0.5f};
    CylinderShape cyl;
    cyl.centre = Vector3(0.6f, 0, 0);
    cyl.axis = Vector3(0, 1, 0);
    cyl.radius = 0.5f;
    cyl.length = 1.0f;
    BoxTree boxes(box(OBB_NODE_LEAF, Vector3(0.6f, 0, 0), 0.5f));
    AxisBoxTest boxTest;
    for (bool write : {false, true}) {
      // Room for one contact only: the rest must be dropped, not written.
      buffer->count = MAX_CONTACTS - 1;
      ContactSink sink(*buffer, 1, write);
      const int results[] = {
          sphereTreeSphereContact(p, root, ball, 3, sink),
          sphereSphereTreeContact(ball, p, root, 3, sink),
          sphereTreeCylinderContact(p, root, cyl, 3, sink),
          cylinderSphereTreeContact(cyl, p, root, 3, sink),
          sphereTreesContact(p, root, p, root, 3, 0, sink),
          boxTreeSphereTreeContact(boxes.root, p, root, boxTest, sink),
      };
      for (int r : results)
        EXPECT_EQ(r, bt.touches ? 1 : 0) << bt.name << " write " << write;
      EXPECT_LE(buffer->count, MAX_CONTACTS);
      ContactSink planeSink(*buffer, 0, write);
      planeSink.kind = CONTACT_PLANE;
      EXPECT_EQ(sphereTreePlaneContact(p, root, Plane(0, 1, 0, 0.2f), planeSink), bt.touches ? 1 : 0)
          << bt.name;
      EXPECT_LE(buffer->count, MAX_CONTACTS);
    }
    EXPECT_FALSE(sphereTreeNodesMoveTooFast(&t.tree, root, 1.0f, Vector3(1, 0, 0), Vector3()));
  }
  // Nodes missing altogether: a count without an array.
  SphereTree noArray;
  noArray.count = 5;
  const PlacedSphereTree p{&noArray, Matrix4()};
  EXPECT_EQ(p.root(), -1);
  ContactSink sink(*buffer, 1, true);
  EXPECT_EQ(sphereTreeSphereContact(p, 4, SphereShape{Vector3(), 1.0f}, 3, sink), 0);
  EXPECT_EQ(sphereTreesContact(p, 4, p, 4, 3, 0, sink), 0);
  EXPECT_FALSE(sphereTreeNodesMoveTooFast(&noArray, 4, 1.0f, Vector3(1, 0, 0), Vector3()));
}

}  // namespace
