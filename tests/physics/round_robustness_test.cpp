// Random shapes and poses through every contact routine of spheres, boxes
// and cylinders: no routine writes a non-finite value or a normal that is
// not unit length, and none writes past the buffer's capacity, however
// full the buffer already is.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "physics/physics_world.h"
#include "physics/sound_contacts.h"

namespace {

const int SHAPES[] = {SHAPE_BOX, SHAPE_SPHERE, SHAPE_CYLINDER};

void randomBody(RigidBody &b, std::mt19937 &rng) {
  std::uniform_real_distribution<float> pos(-0.015f, 0.015f), size(0.0f, 0.01f), angle(-180.0f, 180.0f);
  b.clear();
  b.shapeType = SHAPES[rng() % 3];
  // Degenerate sizes (zero radius, zero length, flat boxes) come up too.
  auto pick = [&] { return rng() % 8 == 0 ? 0.0f : size(rng); };
  if (b.shapeType == SHAPE_BOX) {
    b.setBoxAxis0(pick(), 1, 0, 0);
    b.setBoxAxis1(pick(), 0, 1, 0);
    b.setBoxAxis2(pick(), 0, 0, 1);
  } else {
    b.radius = pick();
    b.cylinderLength = pick();
    b.cylinderAxis = Vector3(0, 1, 0);
  }
  b.setMass(1.0f);
  b.setEulerDegrees(angle(rng), angle(rng), angle(rng));
  b.orientation.normalize();
  b.position = Vector3(pos(rng), pos(rng), pos(rng));
  if (rng() % 16 == 0)
    b.position = Vector3();  // coincident centres
  b.computeMassProperties();
}

TEST(RoundRobustness, RandomPairsWriteSoundContactsWithinCapacity) {
  std::mt19937 rng(2026);
  auto world = std::make_unique<PhysicsWorld>();
  RigidBody a, b;
  world->addBody(&a);
  world->addBody(&b);
  world->addPlane(0, 1, 0, 0.004f, 0.5f, 0.7f);
  for (int trial = 0; trial < 3000; trial++) {
    randomBody(a, rng);
    randomBody(b, rng);
    // Start from an empty buffer, or one with room for a few contacts.
    const int start = trial % 3 == 0 ? MAX_CONTACTS - static_cast<int>(rng() % 4) : 0;
    for (int flag = 0; flag <= 2; flag++) {
      world->contacts.count = start;
      world->collideBodies(0, 1, flag);
      expectSound(world->contacts, start);
      if (flag == 0) {
        EXPECT_EQ(world->contacts.count, start);
      }
      world->contacts.count = start;
      world->collideBodies(1, 0, flag);
      expectSound(world->contacts, start);
      world->contacts.count = start;
      world->collidePlane(0, 0, flag);
      expectSound(world->contacts, start);
    }
    world->separatePair(0, 1);
    ASSERT_TRUE(std::isfinite(a.position.lengthSquared()) && std::isfinite(b.position.lengthSquared()));
  }
}

}  // namespace
