// Spheres, boxes and cylinders against a static mesh floor: a table of
// poses (apart, just in, deep, on an edge or corner, across the edges
// between triangles, past the mesh's rim, behind it), run with the floor
// flat and with the floor tilted and moved. Every contact carries the
// triangle's unit normal, pointing from the floor to the body, lies within
// the body's reach, and names an existing triangle of the item; test mode
// agrees with write mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "physics/contact_fixture.h"

#include "math/mesh_geometry.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"
#include "physics/triangle_shapes.h"

namespace {

const float SIDE = 0.2f;  // 2 x 2 cells of 0.1, eight triangles
const float R = 0.005f;
const float IN = 1e-4f;  // how far a body reaches into the floor

enum Shape { BALL, BOX, CAN };

struct Pose {
  const char *name;
  Shape shape;
  Vector3 position;  // in the floor's frame, the floor at y = 0
  Vector3 euler;
  bool touches;
};

const float S2 = std::sqrt(2.0f), S3 = std::sqrt(3.0f);

const Pose POSES[] = {
    {"ball apart", BALL, {0.02f, 0.006f, 0.02f}, {}, false},
    {"ball a hair above the face", BALL, {0.02f, R + 1e-5f, 0.02f}, {}, false},
    {"ball just in", BALL, {0.02f, R - IN, 0.02f}, {}, true},
    {"ball half sunk", BALL, {0.03f, 0.0f + 0.001f, 0.02f}, {}, true},
    {"ball on the diagonal between two triangles", BALL, {0.05f, R - IN, 0.05f}, {}, true},
    {"ball on a grid corner", BALL, {0.0f, R - IN, 0.0f}, {}, true},
    {"ball past the rim, touching its edge", BALL, {0.102f, 0.003f, 0.05f}, {}, true},
    {"ball past the rim, clear of it", BALL, {0.11f, 0.0f + 0.001f, 0.05f}, {}, false},
    {"ball centre behind the floor", BALL, {0.02f, -0.001f, 0.02f}, {}, false},
    {"box apart", BOX, {0.02f, 0.0051f, 0.02f}, {}, false},
    {"box flat, just in", BOX, {0.02f, R - IN, 0.02f}, {}, true},
    {"box flat across the diagonal", BOX, {0.05f, R - IN, 0.05f}, {}, true},
    {"box flat across four triangles", BOX, {0.0f, R - IN, 0.0f}, {}, true},
    {"box on an edge", BOX, {0.02f, R *S2 - IN, 0.02f}, {0, 0, 45}, true},
    {"box on a corner", BOX, {0.03f, R *S3 - IN, 0.03f}, {45, 0, 35.2644f}, true},
    {"box turned, partly past the rim", BOX, {0.1f, R - IN, -0.05f}, {0, 30, 0}, true},
    {"box centre behind the floor", BOX, {0.02f, -0.001f, 0.02f}, {}, false},
    {"cylinder standing, just in", CAN, {0.02f, 0.01f - IN, 0.02f}, {}, true},
    {"cylinder standing, apart", CAN, {0.02f, 0.0101f, 0.02f}, {}, false},
    {"cylinder lying, just in", CAN, {0.03f, R - IN, 0.02f}, {0, 0, 90}, true},
    {"cylinder lying across the diagonal", CAN, {0.05f, R - IN, 0.05f}, {0, 45, 90}, true},
    {"cylinder on its rim",
     CAN,
     {0.03f, 0.01f * std::cos(0.5236f) + R *std::sin(0.5236f) - IN, 0.02f},
     {0, 0, 30},
     true},
    {"cylinder lying, apart", CAN, {0.03f, R + 0.001f, 0.02f}, {0, 0, 90}, false},
    {"cylinder centre behind the floor", CAN, {0.02f, -0.001f, 0.02f}, {}, false},
};

void shapeBody(RigidBody &b, Shape s) {
  b.clear();
  if (s == BALL) {
    b.shapeType = SHAPE_SPHERE;
    b.radius = R;
  } else if (s == BOX) {
    b.makeBox();
    b.setBoxAxis0(R, 1, 0, 0);
    b.setBoxAxis1(R, 0, 1, 0);
    b.setBoxAxis2(R, 0, 0, 1);
  } else {
    b.shapeType = SHAPE_CYLINDER;
    b.radius = R;
    b.cylinderLength = 0.02f;
    b.cylinderAxis = Vector3(0, 1, 0);
  }
  b.setMass(1.0f);
  b.computeMassProperties();
}

struct MeshFloor {
  std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
  MeshGeometry mesh;
  RigidBody body;
  Matrix4 place;
  Quaternion turn;

  explicit MeshFloor(bool tilted) {
    buildFloorGrid(mesh, 2, SIDE, 0.0f);
    if (tilted) {
      place.rotateEuler(25, 40, -30);
      place.translate(0.3f, -0.1f, 0.2f);
      RigidBody t;
      t.setEulerDegrees(25, 40, -30);
      turn = t.orientation;
    }
    world->addStaticItem(&mesh, place, 0.5f, 0.5f);
    world->addBody(&body);
  }

  void put(const Pose &p) {
    shapeBody(body, p.shape);
    body.setEulerDegrees(p.euler.x, p.euler.y, p.euler.z);
    body.orientation = turn * body.orientation;
    body.orientation.normalize();
    body.position = p.position * place;
    body.computeMassProperties();
  }

  // The body's bounding radius.
  float reach() const {
    const float half = body.shapeType == SHAPE_CYLINDER ? 0.5f * body.cylinderLength : 0.0f;
    return std::sqrt(body.radius * body.radius + half * half);
  }

  Vector3 up() const {
    Vector3 n = Vector3(0, 1, 0) * place - Vector3() * place;
    n.normalize();
    return n;
  }
};

TEST(StaticMeshContacts, PosesAgainstFlatAndPlacedFloors) {
  for (bool tilted : {false, true}) {
    MeshFloor f(tilted);
    const Vector3 up = f.up();
    for (const Pose &p : POSES) {
      SCOPED_TRACE(std::string(p.name) + (tilted ? ", floor tilted" : ", floor flat"));
      f.put(p);
      PhysicsWorld &w = *f.world;
      w.contacts.count = 0;
      EXPECT_EQ(w.collideStaticMesh(0, &w.staticItems[0], 0), p.touches ? 1 : 0);
      EXPECT_EQ(w.contacts.count, 0) << "test mode wrote";
      EXPECT_EQ(w.collideStaticMesh(0, &w.staticItems[0], 1), p.touches ? 1 : 0);
      const ContactBuffer &c = w.contacts;
      EXPECT_EQ(c.count > 0, p.touches);
      for (int e = 0; e < c.count; e++) {
        EXPECT_NEAR((c.normal[e] - up).length(), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(c.normal[e].length(), 1.0f, 1e-5f) << e;
        EXPECT_EQ(c.kind[e], CONTACT_MESH);
        EXPECT_GE(c.partner[e], 0);
        EXPECT_LT(c.partner[e], f.mesh.faceCount);
        // Points lie in the floor's reach of the body, never far along a
        // triangle's edge.
        EXPECT_LE((c.point[e] - f.body.position).length(), f.reach() + 1e-4f) << e;
        EXPECT_GT(up.dot(f.body.position - c.point[e]), 0.0f) << e;
        EXPECT_LE(std::fabs(up.dot(c.point[e] - Vector3() * f.place)), R) << e;
        EXPECT_TRUE(std::isfinite(c.depth[e]));
        EXPECT_GE(c.depth[e], 0.0f) << e;
        EXPECT_LE(c.depth[e], 2.0f * R) << e;
      }
    }
  }
}

// A ball or a flat box held the same distance into one large triangle as
// into a plane reports the plane's depth.
// An upright cylinder standing over a corner of the grid, its rim points
// on the lines between triangles, meets each point of its end (eight of the
// rim, the centre) once, on one triangle: counted on both, the points on
// the lines bore twice their share and turned the cylinder. A hair above
// the floor, within a thousandth of its radius, it touches all the same.
TEST(StaticMeshContacts, AStandingCylinderMeetsEachPointOfItsEndOnce) {
  for (float y : {0.01f - IN, 0.01f + 2e-6f}) {
    MeshFloor f(false);
    f.put({"cylinder on a grid corner", CAN, {0.0f, y, 0.0f}, {}, true});
    f.world->contacts.count = 0;
    ASSERT_EQ(f.world->collideStaticMesh(0, &f.world->staticItems[0], 1), 1) << y;
    const ContactBuffer &c = f.world->contacts;
    EXPECT_EQ(c.count, 9) << y;
    for (int a = 0; a < c.count; a++)
      for (int b = a + 1; b < c.count; b++)
        EXPECT_GT((c.point[a] - c.point[b]).length(), 1e-4f) << y << ": contacts " << a << " and " << b;
  }
}

// A ball sunk a hair into the flat floor next to the line between two
// triangles, or on it, or on a corner of the grid, is met under its
// centre alone, along the floor's normal: the edges of the triangles
// beside the one it lies on are inside the floor's surface. (Met at the
// points where those edges cross it, the ball was turned by each, and one
// rolling across the triangles sped up.)
TEST(StaticMeshContacts, ABallOnAFlatMeshIsMetUnderItsCentre) {
  const Vector3 spots[] = {{0.0003f, 0, 0.02f}, {0.0f, 0, 0.02f}, {0.0f, 0, 0.0f}, {0.0502f, 0, 0.0498f}};
  for (const Vector3 &spot : spots) {
    MeshFloor f(false);
    f.put({"ball sunk a hair", BALL, {spot.x, R - 2e-5f, spot.z}, {}, true});
    f.world->contacts.count = 0;
    ASSERT_EQ(f.world->collideStaticMesh(0, &f.world->staticItems[0], 1), 1);
    const ContactBuffer &c = f.world->contacts;
    for (int e = 0; e < c.count; e++) {
      EXPECT_NEAR(c.normal[e].y, 1.0f, 1e-6f) << spot.x << " " << spot.z;
      EXPECT_LT(std::hypot(c.point[e].x - spot.x, c.point[e].z - spot.z), 1e-6f) << spot.x << " " << spot.z;
    }
  }
}

TEST(StaticMeshContacts, DepthOnALargeTriangleIsThePenetration) {
  MeshFloor f(false);
  for (float in : {1e-4f, 5e-4f, 2e-3f}) {
    f.put(Pose{"ball", BALL, {0.02f, R - in, 0.02f}, {}, true});
    PhysicsWorld &w = *f.world;
    w.contacts.count = 0;
    ASSERT_EQ(w.collideStaticMesh(0, &w.staticItems[0], 1), 1);
    ASSERT_EQ(w.contacts.count, 1);
    EXPECT_NEAR(w.contacts.depth[0], in, 1e-6f);

    f.put(Pose{"box", BOX, {0.02f, R - in, 0.02f}, {}, true});
    w.contacts.count = 0;
    ASSERT_EQ(w.collideStaticMesh(0, &w.staticItems[0], 1), 1);
    ASSERT_EQ(w.contacts.count, 4);
    for (int e = 0; e < 4; e++)
      EXPECT_NEAR(w.contacts.depth[e], in, 1e-6f);
  }
}

std::vector<Contact> contactsOf(PhysicsWorld &w, int *result = nullptr) {
  w.contacts.count = 0;
  const int r = w.collideStaticMesh(0, &w.staticItems[0], 1);
  if (result)
    *result = r;
  std::vector<Contact> out;
  for (int e = 0; e < w.contacts.count; e++)
    out.push_back({w.contacts.normal[e], w.contacts.point[e], w.contacts.partner[e], w.contacts.kind[e],
                   w.contacts.depth[e]});
  return out;
}

void cachePose(RigidBody &b) {
  b.worldMatrix(b.worldMatrixCache);
  b.rotationMatrix(b.rotationMatrixCache);
}

ObbTreeNode *boxNode(uint8_t kind, Vector3 centre, float half) {
  ObbTreeNode *n = new ObbTreeNode;
  n->kind = kind;
  n->centre = centre;
  for (float &h : n->halfExtent)
    h = half;
  return n;
}

void expectSameContacts(const std::vector<Contact> &a, const std::vector<Contact> &b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t e = 0; e < a.size(); e++) {
    EXPECT_NEAR((a[e].point - b[e].point).length(), 0.0f, 1e-6f) << e;
    EXPECT_NEAR((a[e].normal - b[e].normal).length(), 0.0f, 1e-6f) << e;
    EXPECT_EQ(a[e].partner, b[e].partner) << e;
    EXPECT_NEAR(a[e].depth, b[e].depth, 1e-6f) << e;
  }
}

// A tree of one box meets the floor as the box body does (with no margin),
// whatever gates stand above it; a gate apart from the triangle, a null
// child and a sphere-tree child index past the end are walked past.
TEST(StaticMeshContacts, TreeShapesMeetTheMeshThroughTheirNodes) {
  const Pose poses[] = {{"flat across the diagonal", BOX, {0.05f, R - IN, 0.05f}, {}, true},
                        {"on an edge", BOX, {0.02f, R * S2 - IN, 0.02f}, {0, 0, 45}, true},
                        {"apart", BOX, {0.02f, R + 0.001f, 0.02f}, {}, false}};
  for (bool tilted : {false, true}) {
    MeshFloor f(tilted);
    PhysicsWorld &w = *f.world;
    w.contactMargin = 0.0f;
    for (const Pose &p : poses) {
      SCOPED_TRACE(std::string(p.name) + (tilted ? ", floor tilted" : ", floor flat"));
      f.put(p);
      const std::vector<Contact> asBox = contactsOf(w);
      EXPECT_EQ(!asBox.empty(), p.touches);

      // A leaf, a leaf under a single gate, a leaf under an inner gate
      // whose second child is missing.
      for (int shape = 0; shape < 3; shape++) {
        RigidBody &b = f.body;
        b.shapeType = SHAPE_OBB_TREE;
        ObbTreeNode *leaf = boxNode(OBB_NODE_LEAF, Vector3(), R);
        if (shape == 0) {
          b.obbTree = leaf;
        } else {
          b.obbTree = boxNode(shape == 1 ? OBB_NODE_SINGLE : OBB_NODE_INNER, Vector3(), R * 1.5f);
          b.obbTree->firstChild = leaf;
        }
        cachePose(b);
        int result = 0;
        expectSameContacts(contactsOf(w, &result), asBox);
        EXPECT_EQ(result, p.touches ? 1 : 0) << shape;
        RigidBody::freeObbTree(b.obbTree);
        b.obbTree = nullptr;
      }
      // An inner gate lifted clear of the floor shuts out its children.
      f.body.shapeType = SHAPE_OBB_TREE;
      f.body.obbTree = boxNode(OBB_NODE_INNER, Vector3(0, 0.05f, 0), R);
      f.body.obbTree->firstChild = boxNode(OBB_NODE_LEAF, Vector3(), R);
      EXPECT_EQ(contactsOf(w).size(), 0u);
      RigidBody::freeObbTree(f.body.obbTree);
      f.body.obbTree = nullptr;
    }

    // Two leaf spheres under a gate (with one child index past the end)
    // meet the floor as two sphere bodies there do.
    f.put(Pose{"ball", BALL, {0.05f, 0.003f, 0.02f}, {}, true});
    RigidBody &b = f.body;
    const Vector3 centre = b.position;
    std::vector<Contact> asBalls;
    for (float dx : {-0.004f, 0.004f}) {
      b.radius = 0.0035f;
      b.position = centre + (Vector3(dx, 0, 0) * f.place - Vector3() * f.place);
      const std::vector<Contact> one = contactsOf(w);
      asBalls.insert(asBalls.end(), one.begin(), one.end());
    }
    b.position = centre;
    b.radius = 0.01f;
    SphereTree tree;
    tree.count = 3;
    tree.nodes = new SphereTreeNode[3];
    tree.nodes[0].centre = Vector3(-0.004f, 0, 0);
    tree.nodes[1].centre = Vector3(0.004f, 0, 0);
    tree.nodes[0].radius = tree.nodes[1].radius = 0.0035f;
    tree.nodes[2].radius = 0.0075f;
    tree.nodes[2].level = 2;
    tree.nodes[2].child[0] = 0;
    tree.nodes[2].child[1] = 1;
    tree.nodes[2].child[2] = 7;
    b.shapeType = SHAPE_SPHERE_TREE;
    b.sphereTree = &tree;
    cachePose(b);
    ASSERT_FALSE(asBalls.empty());
    expectSameContacts(contactsOf(w), asBalls);
    b.sphereTree = nullptr;
    tree.clear();
  }
}

// A polyhedral body: a cube mesh whose vertical edges pass through the
// floor gives one contact per edge at the cube's depth; its top and bottom
// edges lie along the floor and give none.
TEST(StaticMeshContacts, PolyhedralBodyMeetsTheMeshWithItsEdges) {
  MeshFloor f(false);
  PhysicsWorld &w = *f.world;
  MeshGeometry cube;
  cube.allocate(8, 0);
  for (int c = 0; c < 8; c++)
    cube.vertices[c].position.set(c & 1 ? R : -R, c & 2 ? R : -R, c & 4 ? R : -R);
  cube.edgeList = new MeshEdgeList;
  for (int a = 0; a < 8; a++)
    for (int bit : {1, 2, 4})
      if (!(a & bit))
        cube.edgeList->edges.insert(cube.edgeList->edges.end(), {a, a | bit, 0, 0});
  cube.edgeList->edges.insert(cube.edgeList->edges.end(), {0, 99, 0, 0});  // no such vertex
  f.put(Pose{"box", BOX, {0.02f, R - IN, 0.03f}, {0, 20, 0}, true});
  RigidBody &b = f.body;
  b.shapeType = SHAPE_MESH;
  b.mesh = &cube;
  b.obbTree = boxNode(OBB_NODE_LEAF, Vector3(), R);
  cachePose(b);
  cube.transform(b.worldMatrixCache, b.rotationMatrixCache);
  w.contactMargin = 0.0f;
  const std::vector<Contact> c = contactsOf(w);
  ASSERT_EQ(c.size(), 4u);
  for (const Contact &e : c) {
    EXPECT_NEAR(e.depth, IN, 1e-6f);
    EXPECT_NEAR(e.point.y, -0.5f * IN, 1e-6f);  // between the crossing and the lower end
    EXPECT_EQ(e.kind, CONTACT_MESH);
  }
  // Lifted clear, its tree's box no longer reaches the floor.
  b.position.y += 0.002f;
  cachePose(b);
  cube.transform(b.worldMatrixCache, b.rotationMatrixCache);
  EXPECT_EQ(contactsOf(w).size(), 0u);
  b.mesh = nullptr;
}

// Every face of the item met with the body's own triangle routine, as the
// search would meet them if it looked at each.
std::vector<Contact> everyFace(PhysicsWorld &w, const MeshGeometry &mesh) {
  w.contacts.count = 0;
  const RigidBody &b = *w.bodies[0];
  for (int t = 0; t < mesh.faceCount; t++) {
    const TriangleShape tri = triangleOf(mesh, t);
    ContactSink sink(w.contacts, t, true);
    sink.kind = CONTACT_MESH;
    int visits = 64;
    switch (b.shapeType) {
    case SHAPE_SPHERE: sphereTriangleContact(sphereOf(b), tri, sink); break;
    case SHAPE_BOX: boxTriangleContact(boxBodyNow(b), tri, sink); break;
    case SHAPE_CYLINDER: cylinderTriangleContact(cylinderOf(b), tri, sink); break;
    case SHAPE_OBB_TREE: w.collideObbTreeTriangle(0, b.obbTree, tri, sink, 0, visits); break;
    default: w.collideSphereTreeTriangle(0, b.sphereTree->count - 1, tri, sink, 0, visits); break;
    }
  }
  std::vector<Contact> out;
  for (int e = 0; e < w.contacts.count; e++)
    out.push_back({w.contacts.normal[e], w.contacts.point[e], w.contacts.partner[e], w.contacts.kind[e],
                   w.contacts.depth[e]});
  return out;
}

bool byFaceAndPlace(const Contact &a, const Contact &b) {
  if (a.partner != b.partner)
    return a.partner < b.partner;
  if (a.point.x != b.point.x)
    return a.point.x < b.point.x;
  if (a.point.y != b.point.y)
    return a.point.y < b.point.y;
  return a.point.z < b.point.z;
}

// Bodies of every shape in random poses in and over a carpet of 4096 small
// triangles heaped over one another: the search (the plane tree's leaves,
// then the sphere around each triangle) finds every contact that meeting
// every face finds, and no other.
TEST(StaticMeshContacts, SearchOfAnOverlappingCarpetFindsWhatEveryFaceGives) {
  std::mt19937 rng(77);
  auto world = std::make_unique<PhysicsWorld>();
  MeshGeometry carpet;
  buildOverlappingTriangles(carpet, 4096, 0.06f, 0.006f, 0.0f, rng);
  ASSERT_EQ(world->addStaticItem(&carpet, Matrix4(), 0.5f, 0.5f), 0);
  RigidBody body;
  world->addBody(&body);
  SphereTree spheres;
  spheres.count = 3;
  spheres.nodes = new SphereTreeNode[3];
  for (int k = 0; k < 2; k++) {
    spheres.nodes[k].centre = Vector3(k ? 0.003f : -0.003f, 0, 0);
    spheres.nodes[k].radius = 0.003f;
  }
  spheres.nodes[2].radius = 0.006f;
  spheres.nodes[2].level = 2;
  spheres.nodes[2].child[0] = 0;
  spheres.nodes[2].child[1] = 1;
  std::uniform_real_distribution<float> across(-0.035f, 0.035f), up(-0.004f, 0.01f), angle(-180, 180);
  int touching = 0;
  for (int trial = 0; trial < 100; trial++) {
    const int shape = SHAPE_BOX + trial % 5;
    shapeBody(body, shape == SHAPE_SPHERE ? BALL : shape == SHAPE_CYLINDER ? CAN : BOX);
    if (shape == SHAPE_OBB_TREE) {
      body.shapeType = SHAPE_OBB_TREE;
      body.obbTree = boxNode(OBB_NODE_INNER, Vector3(), R);
      body.obbTree->firstChild = boxNode(OBB_NODE_LEAF, Vector3(0, 0.5f * R, 0), 0.5f * R);
      body.obbTree->secondChild = boxNode(OBB_NODE_LEAF, Vector3(0, -0.5f * R, 0), 0.5f * R);
    } else if (shape == SHAPE_SPHERE_TREE) {
      body.shapeType = SHAPE_SPHERE_TREE;
      body.sphereTree = &spheres;
      body.radius = 0.006f;
    }
    body.setEulerDegrees(angle(rng), angle(rng), angle(rng));
    body.orientation.normalize();
    body.position.set(across(rng), up(rng), across(rng));
    body.computeMassProperties();
    cachePose(body);
    for (float margin : {0.001f, 0.015f}) {
      world->contactMargin = margin;
      std::vector<Contact> found = contactsOf(*world), all = everyFace(*world, carpet);
      std::sort(found.begin(), found.end(), byFaceAndPlace);
      std::sort(all.begin(), all.end(), byFaceAndPlace);
      SCOPED_TRACE("trial " + std::to_string(trial) + ", shape " + std::to_string(shape));
      expectSameContacts(found, all);
      touching += !all.empty();
    }
    body.sphereTree = nullptr;
  }
  EXPECT_GT(touching, 100);
  spheres.clear();
}

// Random shapes (boxes, spheres, box trees, sphere trees, cylinders) and
// poses against a heap of random triangles, the contact
// buffer already filled to random levels up to its capacity: nothing
// written is not finite or not unit, and nothing passes the capacity.
TEST(StaticMeshContacts, RandomShapesAgainstRandomTrianglesStayInBounds) {
  std::mt19937 rng(4096);
  auto world = std::make_unique<PhysicsWorld>();
  MeshGeometry heap;
  buildRandomTriangles(heap, 300, 0.02f, rng);
  ASSERT_EQ(world->addStaticItem(&heap, Matrix4(), 0.5f, 0.5f), 0);
  RigidBody body;
  world->addBody(&body);
  std::uniform_real_distribution<float> at(-0.025f, 0.025f), size(0.0f, 0.01f), angle(-180, 180);
  SphereTree spheres;
  spheres.count = 3;
  spheres.nodes = new SphereTreeNode[3];
  for (int trial = 0; trial < 1500; trial++) {
    body.clear();
    body.shapeType = SHAPE_BOX + trial % 5;
    auto pick = [&] { return rng() % 8 == 0 ? 0.0f : size(rng); };
    if (body.shapeType == SHAPE_OBB_TREE) {
      // A gate over a leaf and, at times, a missing second child.
      body.obbTree = boxNode(OBB_NODE_INNER, Vector3(at(rng), at(rng), at(rng)) * 0.2f, pick());
      body.obbTree->firstChild = boxNode(OBB_NODE_LEAF, Vector3(at(rng), 0, 0) * 0.2f, pick());
      if (rng() % 2)
        body.obbTree->secondChild = boxNode(rng() % 4 + 1, Vector3(), pick());
    } else if (body.shapeType == SHAPE_SPHERE_TREE) {
      // Children in range and out of it, levels of every kind.
      for (int k = 0; k < 3; k++) {
        SphereTreeNode &n = spheres.nodes[k];
        n.centre = Vector3(at(rng), at(rng), at(rng)) * 0.2f;
        n.radius = pick();
        n.level = static_cast<int8_t>(rng() % 4);
        for (int16_t &c : n.child)
          c = static_cast<int16_t>(int(rng() % 6) - 2);
      }
      body.sphereTree = &spheres;
    }
    body.setBoxAxis0(pick(), 1, 0, 0);
    body.setBoxAxis1(pick(), 0, 1, 0);
    body.setBoxAxis2(pick(), 0, 0, 1);
    body.radius = pick();
    body.cylinderLength = pick();
    body.cylinderAxis = Vector3(0, 1, 0);
    body.setMass(1.0f);
    body.setEulerDegrees(angle(rng), angle(rng), angle(rng));
    body.orientation.normalize();
    body.position.set(at(rng), at(rng), at(rng));
    body.computeMassProperties();
    cachePose(body);
    const int from = trial % 4 == 0 ? MAX_CONTACTS - int(rng() % 8) : int(rng() % 64);
    world->contacts.count = from;
    world->collideStaticMesh(0, &world->staticItems[0], 1);
    const ContactBuffer &c = world->contacts;
    ASSERT_LE(c.count, MAX_CONTACTS);
    for (int e = from; e < c.count; e++) {
      ASSERT_NEAR(c.normal[e].length(), 1.0f, 1e-4f) << trial;
      ASSERT_TRUE(std::isfinite(c.point[e].lengthSquared())) << trial;
      ASSERT_TRUE(std::isfinite(c.bodyPoint[e].lengthSquared())) << trial;
      ASSERT_TRUE(std::isfinite(c.partnerPoint[e].lengthSquared())) << trial;
      ASSERT_TRUE(std::isfinite(c.depth[e])) << trial;
      ASSERT_EQ(c.kind[e], CONTACT_MESH);
      ASSERT_LT(c.partner[e], heap.faceCount);
    }
    body.sphereTree = nullptr;
  }
  spheres.clear();
}

}  // namespace
