// Sphere-tree dice against spheres, cylinders, planes and one another,
// through the world's dispatch; and the walks' own rules on small trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/contact_fixture.h"
#include "physics/sphere_tree_die.h"
#include "physics/sphere_tree_walks.h"

namespace {

const float H = DIE_HALF;
const float SR = 0.004f;  // sphere radius
const float CR = 0.003f;  // cylinder radius
const float CL = 0.012f;  // cylinder length

enum Kind { TREE, TREE_NO_BOX, SPHERE, CYLINDER, BOX, BOX_TREE };

struct Shape {
  Kind kind;
  Vector3 position;
  Vector3 euler;
  float radius = SR;  // of a sphere
};

struct Pair {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  SphereTree tree[2];
  RigidBody body[2];

  Pair(const Shape &a, const Shape &b) {
    make(0, a);
    make(1, b);
    world->addBody(&body[0]);
    world->addBody(&body[1]);
    world->contactMargin = 0.001f;
  }
  void make(int k, const Shape &s) {
    RigidBody &b = body[k];
    if (s.kind == TREE || s.kind == TREE_NO_BOX) {
      makeSphereTreeDie(b, tree[k], s.kind == TREE);
    } else if (s.kind == BOX || s.kind == BOX_TREE) {
      makeDie(b);
      if (s.kind == BOX_TREE) {
        // A box-tree die: its tree is the die's one box.
        b.shapeType = SHAPE_OBB_TREE;
        b.obbTree = new ObbTreeNode;
        b.obbTree->kind = OBB_NODE_LEAF;
        for (float &h : b.obbTree->halfExtent)
          h = H;
      }
      b.computeMassProperties();
    } else {
      b.clear();
      b.shapeType = s.kind == SPHERE ? SHAPE_SPHERE : SHAPE_CYLINDER;
      b.radius = s.kind == SPHERE ? s.radius : CR;
      b.cylinderLength = CL;
      b.cylinderAxis = Vector3(0, 1, 0);
      b.setMass(1.0f);
      b.computeMassProperties();
    }
    b.setEulerDegrees(s.euler.x, s.euler.y, s.euler.z);
    b.orientation.normalize();
    b.position = s.position;
    cachePose(b);
  }
  std::vector<Contact> run(int i, int j, int flag, int &result) {
    world->contacts.count = 0;
    result = world->collideBodies(i, j, flag);
    std::vector<Contact> out;
    const ContactBuffer &cb = world->contacts;
    for (int e = 0; e < cb.count; e++)
      out.push_back({cb.normal[e], cb.point[e], cb.partner[e], cb.kind[e], cb.depth[e]});
    return out;
  }
};

struct TreeCase {
  const char *name;
  Shape a, b;
  bool touching;
};

// The tree die sits at the origin; its leaves reach H along each axis.
const TreeCase TREE_CASES[] = {
    {"sphere apart", {TREE, {}, {}}, {SPHERE, {0.02f, 0, 0}, {}}, false},
    {"sphere on a face", {TREE, {}, {}}, {SPHERE, {H + SR - 0.0003f, 0.0002f, 0.0001f}, {}}, true},
    {"sphere on a turned die", {TREE, {}, {20, 30, 40}}, {SPHERE, {0.001f, H + SR, 0.002f}, {}}, true},
    {"sphere pressed into an edge", {TREE, {}, {}}, {SPHERE, {H + 0.002f, H + 0.002f, 0.0005f}, {}}, true},
    // Inside the root's sphere and the gates', but between the leaves.
    {"small sphere by a corner", {TREE, {}, {}}, {SPHERE, {0.0047f, 0.0047f, 0.0047f}, {}, 0.0005f}, false},
    {"cylinder beside", {TREE, {}, {}}, {CYLINDER, {H + CR - 0.0004f, 0.001f, 0}, {}}, true},
    {"cylinder standing on top",
     {TREE, {}, {}},
     {CYLINDER, {0.001f, H + CL / 2 - 0.0003f, 0.0005f}, {}},
     true},
    {"cylinder lying across",
     {TREE, {}, {10, 0, 0}},
     {CYLINDER, {0, H + CR - 0.0005f, 0.0002f}, {0, 0, 90}},
     true},
    {"cylinder apart", {TREE, {}, {}}, {CYLINDER, {0.02f, 0, 0}, {}}, false},
    {"dice face to face", {TREE_NO_BOX, {}, {}}, {TREE_NO_BOX, {2 * H - 0.0003f, 0.0004f, 0}, {}}, true},
    {"dice edge to face",
     {TREE_NO_BOX, {}, {}},
     {TREE_NO_BOX, {0.01108f, 0.0003f, 0.0001f}, {0, 0, 45}},
     true},
    {"dice turned both",
     {TREE_NO_BOX, {}, {15, 25, 0}},
     {TREE_NO_BOX, {0.0004f, 0.0098f, 0.0003f}, {0, 40, 10}},
     true},
    {"dice a hair apart", {TREE_NO_BOX, {}, {}}, {TREE_NO_BOX, {2 * H + 0.0005f, 0, 0}, {}}, false},
    {"dice apart", {TREE_NO_BOX, {}, {}}, {TREE_NO_BOX, {0.03f, 0, 0}, {}}, false},
    // With their box roots the dice are first tested box against box.
    {"dice with boxes face to face", {TREE, {}, {}}, {TREE, {2 * H - 0.0003f, 0.0004f, 0}, {}}, true},
    {"dice with boxes turned",
     {TREE, {}, {15, 25, 0}},
     {TREE, {0.0004f, 0.0098f, 0.0003f}, {0, 40, 10}},
     true},
    {"dice with boxes apart", {TREE, {}, {}}, {TREE, {0.03f, 0, 0}, {}}, false},
    {"box die under", {TREE, {}, {}}, {BOX, {0.0002f, -2 * H + 0.0003f, 0.0001f}, {}}, true},
    {"box die edge on", {TREE, {}, {}}, {BOX, {H + 0.00707f - 0.0003f, 0.0002f, 0.0001f}, {0, 0, 45}}, true},
    {"box die apart", {TREE, {}, {}}, {BOX, {0.03f, 0, 0}, {}}, false},
    {"box-tree die face to face", {TREE, {}, {}}, {BOX_TREE, {2 * H - 0.0003f, 0.0004f, 0}, {}}, true},
    {"box-tree die edge on",
     {TREE, {}, {10, 0, 0}},
     {BOX_TREE, {H + 0.00707f - 0.0003f, 0.0002f, 0.0001f}, {0, 0, 45}},
     true},
    {"box-tree die past the margin", {TREE, {}, {}}, {BOX_TREE, {2 * H + 0.003f, 0, 0}, {}}, false},
};

class TreePair : public ::testing::TestWithParam<TreeCase> {};

// Both orders: the result says whether the shapes touch, test mode writes
// nothing, and every contact is a unit normal from the partner towards
// the body with the partner's index as its code.
TEST_P(TreePair, NormalsPointFromPartnerToBody) {
  const TreeCase &c = GetParam();
  Pair t(c.a, c.b);
  for (int order = 0; order < 2; order++) {
    const int i = order, j = 1 - order;
    int tested = -1, written = -1;
    EXPECT_TRUE(t.run(i, j, 0, tested).empty()) << c.name;
    const std::vector<Contact> got = t.run(i, j, 1, written);
    EXPECT_EQ(tested, c.touching ? 1 : 0) << c.name << " order " << order;
    EXPECT_EQ(written, c.touching ? 1 : 0) << c.name << " order " << order;
    EXPECT_EQ(got.empty(), !c.touching) << c.name << " order " << order;
    const Vector3 away = t.body[i].position - t.body[j].position;
    for (const Contact &k : got) {
      EXPECT_NEAR(k.normal.length(), 1.0f, 1e-5f) << c.name;
      EXPECT_EQ(k.partner, j) << c.name;
      EXPECT_EQ(k.kind, CONTACT_BODY) << c.name;
      EXPECT_GT(k.normal.dot(away), 0.0f) << c.name << " order " << order;
    }
  }
}

TEST_P(TreePair, ExchangedOrderNegatesTheContacts) {
  const TreeCase &c = GetParam();
  Pair t(c.a, c.b);
  int r0 = 0, r1 = 0;
  const std::vector<Contact> ab = t.run(0, 1, 1, r0);
  const std::vector<Contact> ba = t.run(1, 0, 1, r1);
  EXPECT_TRUE(sameContactsNegated(ab, ba)) << c.name << ": " << ab.size() << " vs " << ba.size();
}

INSTANTIATE_TEST_SUITE_P(Cases, TreePair, ::testing::ValuesIn(TREE_CASES),
                         [](const ::testing::TestParamInfo<TreeCase> &i) {
                           std::string s = i.param.name;
                           for (char &ch : s)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return s;
                         });

// Two dice face to face: each of the nine leaves of one face meets the
// leaf opposite it, and no other.
TEST(SphereTreeContacts, DiceFaceToFaceMeetLeafByLeaf) {
  Pair t(TREE_CASES[9].a, TREE_CASES[9].b);
  int r = 0;
  const std::vector<Contact> got = t.run(0, 1, 1, r);
  EXPECT_EQ(got.size(), 9u);
  for (const Contact &k : got) {
    EXPECT_NEAR(k.point.x, H - 0.00015f, 1e-4f);
    EXPECT_LT(k.normal.x, -0.99f);
  }
}

// A tree die pressed into a plane: one contact per leaf below it, each
// with the plane's normal, its code and the leaf's depth under the plane.
TEST(SphereTreeContacts, DieOnAPlaneTouchesWithItsLowestLeaves) {
  struct PlaneCase {
    const char *name;
    Vector3 euler;
    float lift;  // of the lowest point above the plane
    size_t contacts;
  } cases[] = {{"flat", {}, -0.0002f, 9},
               {"on an edge", {0, 0, 45}, -0.0002f, 3},
               {"on a corner", {35.26439f, 0, 45}, -0.0002f, 1},
               {"above", {}, 0.0002f, 0}};
  for (const PlaneCase &c : cases) {
    Pair t({TREE, {}, c.euler}, {SPHERE, {0.1f, 0, 0}, {}});
    PhysicsWorld &w = *t.world;
    RigidBody &die = t.body[0];
    cachePose(die);
    float lowest = 1.0f;
    for (int k = 0; k < 27; k++)
      lowest = std::fmin(lowest, (t.tree[0].nodes[k].centre * die.worldMatrixCache).y - H / 3);
    w.addPlane(0, 1, 0, c.lift - lowest, 0.5f, 0.7f);
    w.contacts.count = 0;
    const int r = w.collidePlane(0, 0, 1);
    EXPECT_EQ(r, c.contacts > 0 ? 1 : 0) << c.name;
    ASSERT_EQ(static_cast<size_t>(w.contacts.count), c.contacts) << c.name;
    for (int e = 0; e < w.contacts.count; e++) {
      EXPECT_EQ(w.contacts.kind[e], CONTACT_PLANE);
      EXPECT_EQ(w.contacts.partner[e], 0);
      EXPECT_NEAR(w.contacts.normal[e].y, 1.0f, 1e-6f);
      EXPECT_NEAR(w.contacts.depth[e], -c.lift, 2e-5f) << c.name;
    }
    w.contacts.count = 0;
    EXPECT_EQ(w.collidePlane(0, 0, 0), r) << c.name;
    EXPECT_EQ(w.contacts.count, 0);
  }
}

}  // namespace
