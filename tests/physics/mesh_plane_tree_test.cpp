// The plane tree of static meshes and the static items of the world: a
// query lists every triangle the sphere reaches, each once, wherever the
// mesh is placed; items that would put a partner code outside its tables
// are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "math/mesh_geometry.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"

namespace {

// The point of triangle abc nearest to p (by the regions of its corners,
// edges and face).
Vector3 nearestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0)
    return a;
  const Vector3 bp = p - b;
  const float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3)
    return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0)
    return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6)
    return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0)
    return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

Matrix4 placement(int k) {
  Matrix4 m;
  switch (k) {
  case 0: break;
  case 1:
    m.rotateEuler(30, 45, -60);
    m.translate(0.3f, -0.2f, 0.1f);
    break;
  default:
    m.scale(2.5f, 2.5f, 2.5f);
    m.rotateEuler(-10, 80, 5);
    m.translate(-0.5f, 0.25f, 0.4f);
    break;
  }
  return m;
}

// The query of the sphere (c, r) lists no triangle twice, and every
// triangle of the mesh (at its world positions) that the sphere reaches.
void expectListsEveryReachedTriangleOnce(MeshPlaneTree &tree, const MeshGeometry &mesh, Vector3 c, float r,
                                         const Matrix4 &m) {
  std::vector<int> sorted = queryMeshTree(tree, c, r, m);
  std::sort(sorted.begin(), sorted.end());
  ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
  for (int t = 0; t < mesh.faceCount; t++) {
    const MeshFace &f = mesh.faces[t];
    const float d =
        (nearestOnTriangle(c, mesh.vertices[f.index[0]].worldPosition,
                           mesh.vertices[f.index[1]].worldPosition, mesh.vertices[f.index[2]].worldPosition) -
         c)
            .length();
    if (d < r * 0.999f) {
      ASSERT_TRUE(std::binary_search(sorted.begin(), sorted.end(), t)) << "triangle " << t;
    }
  }
}

TEST(MeshPlaneTree, QueryListsEveryReachedTriangleOnceUnderAnyPlacement) {
  std::mt19937 rng(21);
  MeshGeometry mesh;
  buildRandomTriangles(mesh, 600, 1.0f, rng);
  // Small triangles as well as long slivers across many split planes.
  for (int v = 0; v < 3 * 400; v++)
    mesh.vertices[v].position = mesh.vertices[v - v % 3].position +
                                (mesh.vertices[v].position - mesh.vertices[v - v % 3].position) * 0.1f;
  mesh.computeNormals(-1);
  MeshPlaneTree tree;
  ASSERT_EQ(buildMeshTree(tree, mesh), 600);
  ASSERT_NE(tree.root, nullptr);
  std::uniform_real_distribution<float> at(-3.0f, 3.0f), size(0.0f, 0.6f);
  for (int k = 0; k < 3; k++) {
    const Matrix4 m = placement(k);
    mesh.transform(m, m);
    for (int q = 0; q < 300; q++) {
      SCOPED_TRACE("placement " + std::to_string(k) + " query " + std::to_string(q));
      const Vector3 c(at(rng), at(rng), at(rng));
      expectListsEveryReachedTriangleOnce(tree, mesh, c, size(rng), m);
      if (HasFatalFailure())
        return;
    }
  }
}

int leafEntries(const MeshPlaneNode *n) {
  if (!n)
    return 0;
  if (n->kind != MESH_NODE_SPLIT)
    return static_cast<int>(n->triangles.size());
  return leafEntries(n->front) + leafEntries(n->back);
}

// Small triangles heaped over one another: a split plane crossed by most
// of them parts little, so the tree stops there, and its leaves list each
// triangle a few times, not dozens (38 times over, before). A query still
// lists every triangle its sphere reaches, once.
TEST(MeshPlaneTree, OverlappingTrianglesAreListedAFewTimes) {
  std::mt19937 rng(5);
  MeshGeometry carpet;
  buildOverlappingTriangles(carpet, 4096, 0.06f, 0.006f, 0.0f, rng);
  carpet.transform(Matrix4(), Matrix4());
  MeshPlaneTree tree;
  ASSERT_EQ(buildMeshTree(tree, carpet), 4096);
  EXPECT_LE(leafEntries(tree.root), 8 * 4096);
  std::uniform_real_distribution<float> at(-0.04f, 0.04f), size(0.0f, 0.012f);
  for (int q = 0; q < 50; q++) {
    SCOPED_TRACE("query " + std::to_string(q));
    const Vector3 c(at(rng), at(rng) * 0.2f, at(rng));
    expectListsEveryReachedTriangleOnce(tree, carpet, c, size(rng), Matrix4());
    if (HasFatalFailure())
      return;
  }
}

// Two leaves apart at x = 0, the second listing a triangle of the first.
struct HandTree {
  MeshPlaneTree tree;
  HandTree() {
    MeshPlaneNode *root = new MeshPlaneNode;
    root->kind = MESH_NODE_SPLIT;
    root->normal = Vector3(1, 0, 0);
    root->front = new MeshPlaneNode;
    root->front->triangles = {4, 2};
    root->back = new MeshPlaneNode;
    root->back->triangles = {7, 4, 9};
    tree.root = root;
  }
};

TEST(MeshPlaneTree, DescentOfHandBuiltTree) {
  struct Case {
    const char *name;
    float x, radius;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"front only", 2.0f, 1.0f, {4, 2}},
      {"back only", -2.0f, 1.0f, {7, 4, 9}},
      {"touching the plane from the front descends both", 1.0f, 1.0f, {4, 2, 7, 9}},
      {"touching the plane from the back descends both", -1.0f, 1.0f, {4, 2, 7, 9}},
      {"not a number searches both", NAN, 1.0f, {4, 2, 7, 9}},
  };
  HandTree h;
  for (const Case &c : cases)
    EXPECT_EQ(queryMeshTree(h.tree, Vector3(c.x, 0, 0), c.radius, Matrix4()), c.expected) << c.name;
  // The matrix places the plane: moved by 2 along x, the sphere at 1 is
  // behind it.
  Matrix4 m;
  m.translate(2, 0, 0);
  EXPECT_EQ(queryMeshTree(h.tree, Vector3(0.5f, 0, 0), 1.0f, m), (std::vector<int>{7, 4, 9}));

  h.tree.release();
  EXPECT_EQ(h.tree.root, nullptr);
  EXPECT_TRUE(h.tree.results.empty());
  h.tree.release();
  EXPECT_TRUE(queryMeshTree(h.tree, Vector3(), 10.0f, Matrix4()).empty());
}

TEST(MeshPlaneTree, BuildLeavesOutFacesWithoutAreaOrNormal) {
  MeshGeometry mesh;
  buildFloorGrid(mesh, 2, 1.0f, 0.0f);
  mesh.vertices[mesh.faces[0].index[1]].position = mesh.vertices[mesh.faces[0].index[0]].position;
  mesh.faces[3].normal = Vector3();
  MeshPlaneTree tree;
  EXPECT_EQ(buildMeshTree(tree, mesh), 6);
  const std::vector<int> all = queryMeshTree(tree, Vector3(), 10.0f, Matrix4());
  EXPECT_EQ(all.size(), 6u);
  EXPECT_EQ(std::count(all.begin(), all.end(), 0), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), 3), 0);
}

TEST(StaticItems, BadItemsAreRefusedAndChangeNothing) {
  struct Case {
    const char *name;
    void (*spoil)(MeshGeometry &, Matrix4 &, float &);
  };
  const Case cases[] = {
      {"no faces", [](MeshGeometry &m, Matrix4 &, float &) { m.allocate(3, 0); }},
      {"more faces than partner codes",
       [](MeshGeometry &m, Matrix4 &, float &) { buildFloorGrid(m, 46, 1.0f, 0.0f); }},
      {"index past the vertices",
       [](MeshGeometry &m, Matrix4 &, float &) { m.faces[5].index[2] = m.vertexCount; }},
      {"negative index", [](MeshGeometry &m, Matrix4 &, float &) { m.faces[0].index[0] = -1; }},
      {"matrix not finite", [](MeshGeometry &, Matrix4 &x, float &) { x.m[3][1] = NAN; }},
      {"friction not finite", [](MeshGeometry &, Matrix4 &, float &f) { f = INFINITY; }},
  };
  auto world = std::make_unique<PhysicsWorld>();
  for (const Case &c : cases) {
    MeshGeometry mesh;
    buildFloorGrid(mesh, 4, 1.0f, 0.0f);
    Matrix4 m;
    float friction = 0.5f;
    c.spoil(mesh, m, friction);
    EXPECT_EQ(world->addStaticItem(&mesh, m, 0.5f, friction), -1) << c.name;
    EXPECT_EQ(world->staticItemCount, 0) << c.name;
  }

  EXPECT_EQ(world->addStaticItem(nullptr, Matrix4(), 0.5f, 0.5f), -1);
  MeshGeometry largest;
  buildFloorGrid(largest, 45, 1.0f, 0.0f);  // 4050 triangles
  EXPECT_EQ(world->addStaticItem(&largest, Matrix4(), 0.5f, 0.5f), 0);
  EXPECT_EQ(world->addStaticItem(&largest, Matrix4(), 0.5f, 0.5f), -1) << "one mesh twice";
}

// Every item up to the last gives contacts whose partner codes keep the
// step's tables in range; one more item is refused.
TEST(StaticItems, PartnerCodesOfTheLastItemStayInsideTheTables) {
  auto world = std::make_unique<PhysicsWorld>();
  std::vector<std::unique_ptr<MeshGeometry>> meshes;
  for (int k = 0; k <= MAX_STATIC_ITEMS; k++) {
    meshes.push_back(std::make_unique<MeshGeometry>());
    buildFloorGrid(*meshes.back(), k == MAX_STATIC_ITEMS - 1 ? 45 : 2, 1.0f, 0.0f);
    const int r = world->addStaticItem(meshes.back().get(), Matrix4(), 0.5f, 0.5f);
    EXPECT_EQ(r, k < MAX_STATIC_ITEMS ? k : -1);
  }
  RigidBody ball;
  ball.shapeType = SHAPE_SPHERE;
  ball.radius = 0.05f;
  ball.computeMassProperties();
  ball.position.set(0.49f, 0.04f, 0.49f);  // over the last triangles
  world->addBody(&ball);
  world->contacts.count = 0;
  ASSERT_EQ(world->collideStaticMesh(0, &world->staticItems[MAX_STATIC_ITEMS - 1], 1), 1);
  const ContactBuffer &c = world->contacts;
  ASSERT_GT(c.count, 0);
  for (int e = 0; e < c.count; e++) {
    EXPECT_EQ(c.kind[e], CONTACT_MESH);
    EXPECT_EQ(c.partner[e] / MAX_ITEM_TRIANGLES, MAX_STATIC_ITEMS - 1);
    EXPECT_LT(c.partner[e] % MAX_ITEM_TRIANGLES, meshes[MAX_STATIC_ITEMS - 1]->faceCount);
    EXPECT_LT(c.partner[e] + 4096, PARTNER_CODE_COUNT);
  }
  // An item the world does not hold meets nothing.
  StaticMeshItem stray;
  stray.mesh = meshes.back().get();
  EXPECT_EQ(world->collideStaticMesh(0, &stray, 1), 0);
  world->reset();
  EXPECT_EQ(world->staticItemCount, 0);
  EXPECT_EQ(world->staticItems[0].planeTree.root, nullptr);
}

// An item whose matrix is not fixed follows its mesh's pose: each step
// carries the triangles there and rebuilds the matrix the tree is queried
// with.
TEST(StaticItems, ItemOnItsMeshPoseFollowsTheMesh) {
  auto world = std::make_unique<PhysicsWorld>();
  MeshGeometry mesh;
  buildFloorGrid(mesh, 4, 0.2f, 0.0f);
  ASSERT_EQ(world->addStaticItem(&mesh, Matrix4(), 0.5f, 0.5f), 0);
  world->staticItems[0].matrixFixed = 0;
  RigidBody ball;
  ball.shapeType = SHAPE_SPHERE;
  ball.radius = 0.01f;
  ball.computeMassProperties();
  world->addBody(&ball);
  world->setTimeStep(1e-6f);
  const struct {
    Vector3 position, rotation;
  } poses[] = {{{0, 0.3f, 0}, {}}, {{0.5f, 0, 0}, {0, 0, 90}}, {{0, 0, 0}, {180, 0, 0}}};
  for (const auto &p : poses) {
    mesh.position = p.position;
    mesh.rotation = p.rotation;
    // The ball just into the floor, in the floor's own frame.
    Matrix4 r;
    r.rotateEuler(p.rotation.x, p.rotation.y, p.rotation.z);
    Matrix4 full = r;
    full.translate(p.position.x, p.position.y, p.position.z);
    const Vector3 at = Vector3(0.02f, 0.009f, 0.03f) * full;
    ball.position = at;
    ball.velocity = Vector3();
    world->step();
    ball.position = at;
    world->contacts.count = 0;
    EXPECT_EQ(world->collideStaticMesh(0, &world->staticItems[0], 1), 1);
    // The floor's normal as the pose turns it.
    const Vector3 up = Vector3(0, 1, 0) * r;
    for (int e = 0; e < world->contacts.count; e++)
      EXPECT_NEAR((world->contacts.normal[e] - up).length(), 0.0f, 1e-5f);
    // The rebuilt matrix places the mesh's centre where its pose says.
    EXPECT_NEAR((Vector3() * world->staticItems[0].matrix - p.position).length(), 0.0f, 1e-6f);
  }
}

// A mesh made smaller after it was added lists triangles it no longer has;
// they are skipped, not read.
TEST(StaticItems, MeshShrunkAfterAddIsNotReadPastItsEnd) {
  auto world = std::make_unique<PhysicsWorld>();
  MeshGeometry mesh;
  buildFloorGrid(mesh, 8, 1.0f, 0.0f);
  ASSERT_EQ(world->addStaticItem(&mesh, Matrix4(), 0.5f, 0.5f), 0);
  buildFloorGrid(mesh, 1, 1.0f, 0.0f);
  RigidBody ball;
  ball.shapeType = SHAPE_SPHERE;
  ball.radius = 0.3f;
  ball.computeMassProperties();
  ball.position.set(0.2f, 0.2f, 0.2f);
  world->addBody(&ball);
  world->step();
  world->contacts.count = 0;
  world->collideStaticMesh(0, &world->staticItems[0], 1);
  for (int e = 0; e < world->contacts.count; e++)
    EXPECT_LT(world->contacts.partner[e], 2);
}

}  // namespace
