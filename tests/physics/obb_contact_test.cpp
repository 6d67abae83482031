// A tree of oriented boxes (a die as one leaf or as its eight octants)
// against every shape it meets: another tree, a box, a sphere and a
// cylinder, in both orders of the pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/obb_fixture.h"

namespace {

const float H = DIE_HALF;
const float R = BALL_RADIUS;
const float CR = ROLLER_RADIUS;
const float CL = ROLLER_LENGTH;
const float S2 = 1.41421356f;
const float S3 = 1.7320508f;

struct TreeCase {
  const char *name;
  int partnerShape;  // of body 1; body 0 is a tree die at the origin
  Vector3 treeEuler;
  Vector3 position;  // of body 1
  Vector3 euler;     // of body 1
  bool touching;
};

const TreeCase TREE_CASES[] = {
    {"trees apart", SHAPE_OBB_TREE, {}, {0.03f, 0, 0}, {}, false},
    {"trees face on face", SHAPE_OBB_TREE, {}, {0.001f, 2 * H - 0.0004f, 0.0015f}, {}, true},
    {"trees side by side", SHAPE_OBB_TREE, {}, {2 * H - 0.0003f, 0.001f, 0.0012f}, {}, true},
    {"tree edge on a tree face", SHAPE_OBB_TREE, {}, {0, H + H *S2 - 0.0004f, 0.001f}, {0, 0, 45}, true},
    {"tree corner into a tree face",
     SHAPE_OBB_TREE,
     {},
     {0.0005f, H + H *S3 - 0.0005f, 0.0007f},
     {35.26439f, 0, 45},
     true},
    {"trees overlapping deeply", SHAPE_OBB_TREE, {}, {0.0021f, 0.0063f, 0.0013f}, {0, 20, 0}, true},
    {"box apart", SHAPE_BOX, {}, {0, 0.03f, 0}, {}, false},
    {"box face on a tree face", SHAPE_BOX, {}, {0.001f, 2 * H - 0.0004f, 0.0015f}, {}, true},
    {"box edge on a tree face", SHAPE_BOX, {}, {0, H + H *S2 - 0.0004f, 0.001f}, {0, 0, 45}, true},
    {"box on a tree edge", SHAPE_BOX, {0, 0, 45}, {0.0003f, H *S2 + H - 0.0004f, 0.001f}, {}, true},
    {"box turned on a tree", SHAPE_BOX, {}, {0.002f, 2 * H - 0.0005f, 0.001f}, {0, 30, 0}, true},
    {"sphere apart", SHAPE_SPHERE, {}, {0, H + R + 0.003f, 0}, {}, false},
    {"sphere over a tree face", SHAPE_SPHERE, {}, {0.001f, H + R - 0.0003f, 0.0015f}, {}, true},
    {"sphere on a tree edge", SHAPE_SPHERE, {}, {H + 0.0026f, H + 0.0026f, 0.001f}, {}, true},
    {"sphere on a tree corner", SHAPE_SPHERE, {}, {H + 0.0018f, H + 0.0018f, H + 0.0018f}, {}, true},
    {"sphere inside a tree", SHAPE_SPHERE, {}, {0.001f, 0.002f, 0.0005f}, {}, true},
    {"cylinder apart", SHAPE_CYLINDER, {}, {0.03f, 0, 0}, {}, false},
    {"cylinder lying on a tree", SHAPE_CYLINDER, {}, {0.0005f, H + CR - 0.0003f, 0.0007f}, {0, 0, 90}, true},
    {"cylinder standing on a tree", SHAPE_CYLINDER, {}, {0.0005f, H + CL / 2 - 0.0003f, 0.0007f}, {}, true},
    {"cylinder across a tree edge",
     SHAPE_CYLINDER,
     {0, 0, 45},
     {0.0005f, H *S2 + CR - 0.0003f, 0.0007f},
     {0, 0, 90},
     true},
    {"cylinder beside a tree", SHAPE_CYLINDER, {}, {H + CR - 0.0003f, 0.001f, 0.0005f}, {}, true},
};

void PrintTo(const TreeCase &c, std::ostream *os) { *os << c.name; }

struct Placed : TreePair {
  Placed(const TreeCase &c, TreeForm form) {
    makeTreeDie(body[0], form, Vector3(), c.treeEuler);
    switch (c.partnerShape) {
    case SHAPE_OBB_TREE: makeTreeDie(body[1], form, c.position, c.euler); break;
    case SHAPE_BOX: makeBoxDie(body[1], c.position, c.euler); break;
    case SHAPE_SPHERE: makeBall(body[1], c.position); break;
    default: makeRoller(body[1], c.position, c.euler); break;
    }
    addBoth();
  }
};

std::string caseName(const ::testing::TestParamInfo<TreeCase> &i) {
  std::string s = i.param.name;
  for (char &ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch)))
      ch = '_';
  return s;
}

class TreeContacts : public ::testing::TestWithParam<TreeCase> {};

// In both orders and for both trees: the result says whether the shapes
// touch, test mode writes nothing, every normal is unit length and pushes
// the body out of the partner where they meet (together they point from
// the partner to the body), and each contact is a body contact against the
// partner. Two octant trees also touch along the inner faces of their
// leaves, whose normals are the leaves' own and not the dice's: for them
// only the sum of the normals is checked.
TEST_P(TreeContacts, NormalsPointFromPartnerToBody) {
  const TreeCase &c = GetParam();
  for (TreeForm form : {ONE_LEAF, OCTANTS}) {
    Placed t(c, form);
    for (int order = 0; order < 2; order++) {
      const int i = order, j = 1 - order;
      SCOPED_TRACE(std::string(c.name) + (form == ONE_LEAF ? " one leaf" : " octants") + " order " +
                   std::to_string(order));
      int tested = -1, written = -1;
      EXPECT_TRUE(t.collide(i, j, 0, &tested).empty());
      const std::vector<Contact> got = t.collide(i, j, 1, &written);
      EXPECT_EQ(tested, c.touching ? 1 : 0);
      EXPECT_EQ(written, c.touching ? 1 : 0);
      EXPECT_EQ(got.empty(), !c.touching);
      const Vector3 pi = t.body[i].position, pj = t.body[j].position;
      const bool innerFaces = form == OCTANTS && c.partnerShape == SHAPE_OBB_TREE;
      Vector3 sum;
      for (const Contact &k : got) {
        EXPECT_NEAR(k.normal.length(), 1.0f, 1e-5f);
        EXPECT_TRUE(innerFaces || k.normal.dot(k.point - pj) > 0.0f || k.normal.dot(pi - k.point) > 0.0f)
            << k.normal.x << " " << k.normal.y << " " << k.normal.z;
        EXPECT_EQ(k.partner, j);
        EXPECT_EQ(k.kind, CONTACT_BODY);
        sum += k.normal;
      }
      if (!got.empty()) {
        EXPECT_GT(sum.dot(pi - pj), 0.0f);
      }
    }
  }
}

TEST_P(TreeContacts, ExchangedOrderNegatesTheContacts) {
  const TreeCase &c = GetParam();
  for (TreeForm form : {ONE_LEAF, OCTANTS}) {
    Placed t(c, form);
    const std::vector<Contact> ab = t.collide(0, 1, 1);
    const std::vector<Contact> ba = t.collide(1, 0, 1);
    EXPECT_TRUE(sameContactsNegated(ab, ba))
        << c.name << (form == ONE_LEAF ? " one leaf: " : " octants: ") << ab.size() << " vs " << ba.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, TreeContacts, ::testing::ValuesIn(TREE_CASES), caseName);

// A ball resting on the top of a tree die made of its octants, near or on
// the seams between the octants that cross the top, meets the top as a
// single box's face: every contact along the face's normal and under the
// ball's centre, so nothing pushes it sideways or turns it. (The edges of
// the octants along the seams met it as creases of the die, their normals
// leaning a fifth of a radian off the face's, and a ball dropped there
// rolled off the die.) The die's outer edges still meet it as edges.
TEST(TreeSeams, ABallOnTheSeamsOfAFaceMeetsTheFace) {
  const Vector3 offsets[] = {{0.0003f, 0, 0.0002f}, {0.0003f, 0, 0}, {0, 0, 0}, {0.0021f, 0, -0.0003f}};
  for (const Vector3 &off : offsets)
    for (bool ballFirst : {true, false}) {
      TreePair t;
      makeTreeDie(t.body[0], OCTANTS, Vector3());
      makeBall(t.body[1], Vector3(off.x, H + R - 0.00002f, off.z));
      t.addBoth();
      const std::vector<Contact> c = ballFirst ? t.collide(1, 0, 1) : t.collide(0, 1, 1);
      ASSERT_FALSE(c.empty()) << off.x << " " << off.z;
      const float up = ballFirst ? 1.0f : -1.0f;
      for (const Contact &k : c) {
        EXPECT_NEAR(k.normal.y, up, 1e-5f) << off.x << " " << off.z;
        EXPECT_LT(std::hypot(k.point.x - off.x, k.point.z - off.z), 1e-6f) << off.x << " " << off.z;
      }
    }
  TreePair edge;
  makeTreeDie(edge.body[0], OCTANTS, Vector3());
  makeBall(edge.body[1], Vector3(H + 0.5f * R, H + 0.5f * R, 0.0003f));
  edge.addBoth();
  const std::vector<Contact> c = edge.collide(1, 0, 1);
  ASSERT_FALSE(c.empty());
  for (const Contact &k : c)
    EXPECT_GT(k.normal.x, 0.5f);
}

}  // namespace
