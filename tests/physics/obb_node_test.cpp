// One box of a tree against one box, a box body, a sphere and a cylinder:
// the overlap record they leave for the separation, the contacts of the
// particular configurations, and the separation of tree pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/box_frame.h"
#include "physics/obb_fixture.h"

namespace {

const float H = DIE_HALF;
const float M = 0.001f;  // the contact margin of the tests
const Vector3 CUBE(H, H, H);

bool unitAndFinite(Vector3 v) { return std::fabs(v.length() - 1.0f) < 1e-5f; }

void expectRecordSound(const PhysicsWorld &w) {
  EXPECT_TRUE(std::isfinite(w.overlapDepth));
  EXPECT_TRUE(unitAndFinite(w.overlapNormal));
  EXPECT_TRUE(unitAndFinite(w.overlapDirectionA));
  EXPECT_TRUE(unitAndFinite(w.overlapDirectionB));
}

void spoilRecord(PhysicsWorld &w) {
  w.overlapDepth = -7.0f;
  w.overlapNormal = w.overlapDirectionA = w.overlapDirectionB = Vector3(0, 0, 7);
}

bool recordSpoilt(const PhysicsWorld &w) {
  return w.overlapDepth == -7.0f && w.overlapNormal.z == 7.0f && w.overlapDirectionA.z == 7.0f &&
         w.overlapDirectionB.z == 7.0f;
}

struct TwoTrees : TreePair {
  TwoTrees(Vector3 p, Vector3 euler = Vector3()) {
    makeTreeDie(body[0], ONE_LEAF, Vector3());
    makeTreeDie(body[1], ONE_LEAF, p, euler);
    addBoth();
  }
  int nodes(int flag) { return world->collideObbNodes(0, 1, body[0].obbTree, body[1].obbTree, flag); }
};

// Coincident leaves: nothing is smaller than the distance 0 of the
// centres, so the record holds depth 0 and defined directions.
TEST(ObbOverlapRecord, CoincidentLeavesGiveDepthZeroAndDefinedDirections) {
  TwoTrees t{Vector3()};
  spoilRecord(*t.world);
  EXPECT_EQ(t.nodes(0), 1);
  EXPECT_EQ(t.world->overlapDepth, 0.0f);
  EXPECT_NEAR((t.world->overlapNormal - Vector3(1, 1, 1) * (1.0f / std::sqrt(3.0f))).length(), 0.0f, 1e-6f);
  expectRecordSound(*t.world);
}

TEST(ObbOverlapRecord, LeavesOverlappingLeastAlongTheFirstAxisRecordIt) {
  TwoTrees t(Vector3(2 * H - 0.002f, 0, 0));
  EXPECT_EQ(t.nodes(0), 1);
  EXPECT_NEAR(t.world->overlapDepth, 2 * H - (2 * H - 0.002f), 1e-7f);
  EXPECT_NEAR((t.world->overlapNormal - Vector3(1, 0, 0)).length(), 0.0f, 1e-6f);
  EXPECT_NEAR((t.world->overlapDirectionA - Vector3(1, 0, 0)).length(), 0.0f, 1e-6f);
  EXPECT_NEAR((t.world->overlapDirectionB - Vector3(-1, 0, 0)).length(), 0.0f, 1e-6f);
}

// Gates never write the record: two inner nodes, and a gate against a box
// or a sphere.
TEST(ObbOverlapRecord, GatesLeaveTheRecordAlone) {
  TwoTrees t(Vector3(0.002f, 0.003f, 0));
  for (RigidBody &b : t.body)
    b.obbTree->kind = OBB_NODE_INNER;
  spoilRecord(*t.world);
  EXPECT_EQ(t.nodes(0), 1);
  EXPECT_TRUE(recordSpoilt(*t.world));
  for (int kind : {OBB_NODE_INNER, OBB_NODE_SINGLE}) {
    TreePair p;
    makeTreeDie(p.body[0], ONE_LEAF, Vector3());
    p.body[0].obbTree->kind = static_cast<uint8_t>(kind);
    makeBoxDie(p.body[1], Vector3(0.001f, 0.008f, 0));
    p.addBoth();
    spoilRecord(*p.world);
    EXPECT_EQ(p.world->collideObbNodeBox(0, 1, p.body[0].obbTree, 0), 1);
    EXPECT_TRUE(recordSpoilt(*p.world));
    makeBall(p.body[1], Vector3(0.001f, 0.008f, 0));
    EXPECT_EQ(p.world->collideObbNodeSphere(0, 1, p.body[0].obbTree, 0), 1);
    EXPECT_TRUE(recordSpoilt(*p.world));
  }
}

TEST(ObbOverlapRecord, SphereAtTheBoxCentreGetsADefinedNormal) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3(0.001f, 0.002f, 0.003f), Vector3(10, 20, 30));
  makeBall(t.body[1], Vector3(0.001f, 0.002f, 0.003f));
  t.addBoth();
  spoilRecord(*t.world);
  EXPECT_EQ(t.world->collideObbNodeSphere(0, 1, t.body[0].obbTree, 0), 1);
  EXPECT_EQ(t.world->overlapDepth, 0.0f);
  EXPECT_TRUE(unitAndFinite(t.world->overlapNormal));
}

// A thin rod of the body's tree through the partner's box, above its
// centre: every contact of the pair, the rod's edges through the box's
// faces and the box's through the rod's, takes the one face direction
// along which the two overlap least, from the box towards the rod.
TEST(ObbNodes, EveryContactTakesTheDirectionOfLeastOverlap) {
  TwoTrees t{Vector3(0, -0.002f, -0.001f)};
  ObbTreeNode *rod = t.body[0].obbTree;
  rod->halfExtent[0] = 3 * H;
  rod->halfExtent[1] = rod->halfExtent[2] = 0.0005f;
  const std::vector<Contact> c =
      t.run([&](PhysicsWorld &w) { return w.collideObbNodes(0, 1, rod, w.bodies[1]->obbTree, 1); });
  ASSERT_FALSE(c.empty());
  for (const Contact &k : c)
    EXPECT_NEAR((k.normal - Vector3(0, 1, 0)).length(), 0.0f, 1e-6f);
}

// A small box on a leaf: the leaf's upright centre line pierces the box's
// lower face; the box's four upright edges and its upright centre line
// pierce the leaf's upper face. The first contact of each face is marked.
TEST(ObbNodeBox, FirstContactOfEachFaceIsMarked) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  const float small = 0.003f;
  makeDie(t.body[1]);
  t.body[1].setBoxAxis0(small, 1, 0, 0);
  t.body[1].setBoxAxis1(small, 0, 1, 0);
  t.body[1].setBoxAxis2(small, 0, 0, 1);
  turn(t.body[1], Vector3(0.0002f, H + small - 0.0004f, -0.0001f), Vector3());
  t.addBoth();
  const std::vector<Contact> c =
      t.run([](PhysicsWorld &w) { return w.collideObbNodeBox(0, 1, w.bodies[0]->obbTree, 1); });
  ASSERT_EQ(c.size(), 6u);
  const float depths[6] = {1, 1, -1, -1, -1, -1};
  for (size_t k = 0; k < c.size(); k++) {
    EXPECT_EQ(c[k].depth, depths[k]);
    EXPECT_NEAR(c[k].normal.y, -1.0f, 1e-6f);
  }
}

// Without a margin, a box set exactly on a leaf has its segment ends on the
// face planes and its edges on the face borders: touching, but no contact.
TEST(ObbNodeBox, EndsOnAFacePlaneAndCrossingsOnABorderAreNoContact) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  makeBoxDie(t.body[1], Vector3(0, 2 * H, 0));
  t.addBoth();
  t.world->contactMargin = 0.0f;
  ObbTreeNode *leaf = t.body[0].obbTree;
  EXPECT_EQ(t.world->collideObbNodeBox(0, 1, leaf, 0), 1);
  int r = -1;
  EXPECT_TRUE(t.run([&](PhysicsWorld &w) { return w.collideObbNodeBox(0, 1, leaf, 1); }, &r).empty());
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(t.run([&](PhysicsWorld &w) { return w.collideObbNodes(0, 1, leaf, leaf, 1); }, &r).empty());
}

TEST(ObbNodeSphere, SphereOverAFaceGivesOneFaceContact) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  makeBall(t.body[1], Vector3(0.001f, H + BALL_RADIUS - 0.0003f, 0.0015f));
  t.addBoth();
  const std::vector<Contact> c = t.collide(0, 1, 1);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].normal.y, -1.0f, 1e-6f);
}

// A leaf meets a sphere with its own faces, whatever the contact margin:
// a sphere just beyond the face touches it neither as a body nor as a
// sphere of a sphere tree; a little into it, both touch, once, and the
// free sphere's contact carries the code given.
TEST(ObbNodeSphere, LeafIsNotWidened) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  const Vector3 c(0.001f, H + BALL_RADIUS + 0.5f * M, 0.0005f);
  makeBall(t.body[1], c);
  t.addBoth();
  ObbTreeNode *leaf = t.body[0].obbTree;
  int r = -1;
  EXPECT_TRUE(t.run([&](PhysicsWorld &w) { return w.collideObbNodeSphere(0, 1, leaf, 1); }, &r).empty());
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(t.run(
                   [&](PhysicsWorld &w) {
                     return w.collideObbNodeFreeSphere(0, 7, leaf, c.x, c.y, c.z, BALL_RADIUS, 1);
                   },
                   &r)
                  .empty());
  EXPECT_EQ(r, 0);
  makeBall(t.body[1], c - Vector3(0, M, 0));
  t.addBoth();
  const std::vector<Contact> body =
      t.run([&](PhysicsWorld &w) { return w.collideObbNodeSphere(0, 1, leaf, 1); }, &r);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_NEAR(body[0].normal.y, -1.0f, 1e-6f);
  const std::vector<Contact> near = t.run(
      [&](PhysicsWorld &w) {
        return w.collideObbNodeFreeSphere(0, 7, leaf, c.x, c.y - M, c.z, BALL_RADIUS, 1);
      },
      &r);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].partner, 7);
}

// A cylinder (body 0) and a tree leaf (body 1) of the given size and place.
struct CylinderAndNode : TreePair {
  CylinderAndNode(Vector3 nodeCentre, float half) {
    makeRoller(body[0], Vector3());
    makeTreeDie(body[1], ONE_LEAF, nodeCentre);
    for (float &h : body[1].obbTree->halfExtent)
      h = half;
    addBoth();
  }
  std::vector<Contact> node(int flag, int *r) {
    return run([&](PhysicsWorld &w) { return w.collideCylinderObbNode(0, 1, w.bodies[1]->obbTree, flag); },
               r);
  }
};

// A node wholly inside the cylinder: each of its corners is a contact, and
// every contact takes the one direction along which the two overlap least,
// from the node towards the cylinder: across the axis beside the middle,
// along it near an end.
TEST(CylinderObbNode, NodeInsideGivesItsCornersAlongTheLeastOverlap) {
  const struct {
    Vector3 centre, normal;
  } cases[] = {{{0.002f, 0.001f, 0}, {-1, 0, 0}}, {{0.001f, 0.0075f, 0.0005f}, {0, -1, 0}}};
  for (const auto &k : cases) {
    CylinderAndNode t(k.centre, 0.0005f);
    int r = -1;
    const std::vector<Contact> c = t.node(1, &r);
    EXPECT_EQ(r, 1);
    ASSERT_GE(c.size(), 8u);
    for (const Contact &e : c)
      EXPECT_NEAR((e.normal - k.normal).length(), 0.0f, 1e-5f) << k.centre.y;
    for (const auto &s : BOX_POINT_SIGNS) {
      if (s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f)
        continue;  // a face centre
      const Vector3 corner = k.centre + Vector3(s[0], s[1], s[2]) * 0.0005f;
      bool found = false;
      for (const Contact &e : c)
        found = found || (e.point - corner).length() < 1e-6f;
      EXPECT_TRUE(found) << corner.x << " " << corner.y << " " << corner.z;
    }
  }
}

// A node beyond an end cap but within the radius overlaps the box around
// the cylinder without touching the cylinder: no contact, and the test
// says so.
TEST(CylinderObbNode, NodeBeyondAnEndWithinTheRadiusIsNoContact) {
  CylinderAndNode t(Vector3(0.001f, ROLLER_LENGTH / 2 + 0.0018f, 0), 0.0005f);
  for (int flag = 0; flag < 2; flag++) {
    int r = -1;
    EXPECT_TRUE(t.node(flag, &r).empty());
    EXPECT_EQ(r, 0) << flag;
  }
}

// A node lying on the top end, near the axis line or overhanging the rim:
// every contact holds the cylinder down from the node, along the axis,
// with a defined unit normal (edges through the side just below the rim
// pushed a die lying there sideways off the cap); the contacts lie on or
// in the end disc; and the tree's side of the pair gets every contact
// turned round.
TEST(CylinderObbNode, NodeOnTheEndCapIsPushedAlongTheAxis) {
  for (Vector3 at : {Vector3(0.0003f, 0.002f, 0.0002f), Vector3(0.003f, 0.0025f, -0.002f)}) {
    CylinderAndNode t(Vector3(0, ROLLER_LENGTH / 2, 0) + at, 0.003f);
    int r = -1;
    const std::vector<Contact> c = t.node(1, &r);
    ASSERT_FALSE(c.empty());
    for (const Contact &k : c) {
      EXPECT_TRUE(unitAndFinite(k.normal));
      EXPECT_NEAR(k.normal.y, -1.0f, 1e-6f) << at.x;
      EXPECT_LE(k.point.y, ROLLER_LENGTH / 2 + 1e-5f);
      EXPECT_GE(k.point.y, ROLLER_LENGTH / 2 + at.y - 0.003f - 1e-5f);
    }
    const std::vector<Contact> m =
        t.run([](PhysicsWorld &w) { return w.collideObbNodeCylinder(1, 0, w.bodies[1]->obbTree, 1); });
    ASSERT_EQ(m.size(), c.size());
    for (size_t k = 0; k < m.size(); k++) {
      EXPECT_NEAR((m[k].normal + c[k].normal).length(), 0.0f, 1e-6f);
      EXPECT_EQ(m[k].partner, 0);
    }
  }
}

// A wide node pressed onto the end, no edge or corner of it near the
// cylinder: the end's rim inside the node meets it, every contact between
// the node's face and the cap and pointing through the cap.
TEST(CylinderObbNode, EndPressedIntoAWideFaceMeetsIt) {
  CylinderAndNode t(Vector3(0.01f, ROLLER_LENGTH / 2 + 0.02f - 0.0005f, 0), 0.02f);
  int r = -1;
  const std::vector<Contact> c = t.node(1, &r);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(r, 1);
  for (const Contact &k : c) {
    EXPECT_NEAR((k.normal - Vector3(0, -1, 0)).length(), 0.0f, 1e-6f);
    EXPECT_GE(k.point.y, ROLLER_LENGTH / 2 - 0.0005f - 1e-6f);
    EXPECT_LE(k.point.y, ROLLER_LENGTH / 2 + 1e-6f);
  }
}

// A tree whose root box is far larger than its leaves: the cylinder lies
// inside the root's box, on one leaf. The root is a gate and only has to
// overlap; the leaf gives the contacts.
TEST(CylinderObbNode, CylinderInsideAGateBoxMeetsTheLeafBelowIt) {
  TreePair t;
  makeTreeDie(t.body[0], ONE_LEAF, Vector3());
  RigidBody::freeObbTree(t.body[0].obbTree);
  ObbTreeNode *root = obbNode(OBB_NODE_INNER, Vector3(), Vector3(0.04f, 0.04f, 0.04f));
  root->firstChild = obbNode(OBB_NODE_LEAF, Vector3(0.016f, -0.01f, 0.015f), Vector3(0.012f, 0.002f, 0.01f));
  root->secondChild = obbNode(OBB_NODE_LEAF, Vector3(-0.03f, 0.03f, -0.03f), CUBE);
  t.body[0].obbTree = root;
  t.body[0].computeMassProperties();  // the bounds of the new root
  // Away from the root's centre lines, which would pierce it.
  makeRoller(t.body[1], Vector3(0.017f, -0.008f + ROLLER_RADIUS - 0.0003f, 0.0155f), Vector3(0, 0, 90));
  t.addBoth();
  const std::vector<Contact> leaf =
      t.run([&](PhysicsWorld &w) { return w.collideObbNodeCylinder(0, 1, root->firstChild, 1); });
  ASSERT_FALSE(leaf.empty());
  for (int order = 0; order < 2; order++) {
    int tested = -1;
    EXPECT_TRUE(t.collide(order, 1 - order, 0, &tested).empty());
    EXPECT_EQ(tested, 1) << order;
    const std::vector<Contact> walked = t.collide(order, 1 - order, 1);
    ASSERT_EQ(walked.size(), leaf.size()) << order;
    for (size_t k = 0; k < leaf.size(); k++)
      EXPECT_NEAR((walked[k].normal - leaf[k].normal * (order == 0 ? 1.0f : -1.0f)).length(), 0.0f, 1e-6f);
  }
}

// A cylinder that carries a tree of boxes meets a tree through it: the
// pair walk of the two trees, run once.
TEST(CylinderObbNode, CylinderWithATreeCollidesThroughIt) {
  TreePair t;
  makeRoller(t.body[0], Vector3(0.001f, 2 * H - 0.0004f, 0.0007f));
  t.body[0].obbTree = dieTree(OCTANTS);
  makeTreeDie(t.body[1], OCTANTS, Vector3());
  t.addBoth();
  for (int order = 0; order < 2; order++) {
    const int i = order, j = 1 - order;
    const std::vector<Contact> walked = t.collide(i, j, 1);
    const std::vector<Contact> pair = t.run([&](PhysicsWorld &w) {
      return w.collideObbTrees(i, j, w.bodies[i]->obbTree, w.bodies[j]->obbTree, 1, 0);
    });
    ASSERT_FALSE(pair.empty());
    ASSERT_EQ(walked.size(), pair.size());
    for (size_t k = 0; k < pair.size(); k++)
      EXPECT_NEAR((walked[k].point - pair[k].point).length(), 0.0f, 1e-7f);
  }
}

// Overlapping pairs pushed apart by the separation: the centres move
// apart and stay finite. A cylinder without a tree of boxes is not walked
// against a tree: it is parted by how far the two reach into each other
// along their contacts' normal.
TEST(ObbSeparation, OverlappingTreePairsMoveApart) {
  struct Case {
    const char *name;
    int shape;
    Vector3 p;
  } cases[] = {
      {"tree on tree", SHAPE_OBB_TREE, {0.001f, 2 * H - 0.003f, 0.002f}},
      {"box on tree", SHAPE_BOX, {0.001f, 2 * H - 0.003f, 0.002f}},
      {"sphere on tree", SHAPE_SPHERE, {0.001f, H + BALL_RADIUS - 0.003f, 0.002f}},
      {"cylinder without a tree", SHAPE_CYLINDER, {0.001f, H + ROLLER_RADIUS - 0.003f, 0.002f}},
      {"cylinder with a tree", SHAPE_MESH, {0.001f, 2 * H - 0.003f, 0.002f}},
  };
  for (const Case &c : cases)
    for (int order = 0; order < 2; order++) {
      SCOPED_TRACE(std::string(c.name) + " order " + std::to_string(order));
      TreePair t;
      RigidBody &tree = t.body[order], &other = t.body[1 - order];
      makeTreeDie(tree, ONE_LEAF, Vector3());
      if (c.shape == SHAPE_OBB_TREE)
        makeTreeDie(other, ONE_LEAF, c.p);
      else if (c.shape == SHAPE_BOX)
        makeBoxDie(other, c.p);
      else if (c.shape == SHAPE_SPHERE)
        makeBall(other, c.p);
      else {
        makeRoller(other, c.p, Vector3(0, 0, 90));
        if (c.shape == SHAPE_MESH)
          other.obbTree = dieTree(ONE_LEAF);
      }
      t.addBoth();
      const float before = (t.body[0].position - t.body[1].position).length();
      t.world->separatePair(0, 1);
      const float after = (t.body[0].position - t.body[1].position).length();
      EXPECT_TRUE(std::isfinite(after));
      EXPECT_GT(after, before);
      EXPECT_TRUE(std::isfinite(t.world->overlapNormal.lengthSquared()));
      EXPECT_TRUE(std::isfinite(t.world->overlapDirectionA.lengthSquared()));
      EXPECT_TRUE(std::isfinite(t.world->overlapDirectionB.lengthSquared()));
    }
}

}  // namespace
