// Spheres, boxes and cylinders against a static mesh floor: a table of
// poses (apart, just in, deep, on an edge or corner, across the edges
// between triangles, past the mesh's rim, behind it), run with the floor
// flat and with the floor tilted and moved. Every contact carries the
// triangle's unit normal, pointing from the floor to the body, lies within
// the body's reach, and names an existing triangle of the item; test mode
// agrees with write mode.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "math/mesh_geometry.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"

namespace {

const float SIDE = 0.2f;  // 2 x 2 cells of 0.1, eight triangles
const float R = 0.005f;
const float IN = 1e-4f;   // how far a body reaches into the floor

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
    {"box on an edge", BOX, {0.02f, R * S2 - IN, 0.02f}, {0, 0, 45}, true},
    {"box on a corner", BOX, {0.03f, R * S3 - IN, 0.03f}, {45, 0, 35.2644f}, true},
    {"box turned, partly past the rim", BOX, {0.1f, R - IN, -0.05f}, {0, 30, 0}, true},
    {"box centre behind the floor", BOX, {0.02f, -0.001f, 0.02f}, {}, false},
    {"cylinder standing, just in", CAN, {0.02f, 0.01f - IN, 0.02f}, {}, true},
    {"cylinder standing, apart", CAN, {0.02f, 0.0101f, 0.02f}, {}, false},
    {"cylinder lying, just in", CAN, {0.03f, R - IN, 0.02f}, {0, 0, 90}, true},
    {"cylinder lying across the diagonal", CAN, {0.05f, R - IN, 0.05f}, {0, 45, 90}, true},
    {"cylinder on its rim", CAN, {0.03f, 0.01f * std::cos(0.5236f) + R * std::sin(0.5236f) - IN,
                                  0.02f}, {0, 0, 30}, true},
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
    return std::sqrt(body.radius * body.radius +
                     (body.shapeType == SHAPE_CYLINDER ? 0.25f * body.cylinderLength * body.cylinderLength : 0.0f));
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
TEST(StaticMeshContacts, DepthOnALargeTriangleIsThePenetration) {
  for (float in : {1e-4f, 5e-4f, 2e-3f}) {
    MeshFloor f(false);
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

// Random shapes and poses against a heap of random triangles, the contact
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
  for (int trial = 0; trial < 1500; trial++) {
    body.clear();
    body.shapeType = (trial % 3 == 0) ? SHAPE_SPHERE : (trial % 3 == 1) ? SHAPE_BOX : SHAPE_CYLINDER;
    auto pick = [&] { return rng() % 8 == 0 ? 0.0f : size(rng); };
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
  }
}

} // namespace
