/*
 * Checks the bookkeeping of a physics world: its start values, its tables of planes, bodies and
 * static items, its pair bits, its event list and its contact buffer. An add to one of the three
 * tables returns the index of the new entry, or -1 when it is refused, and the tests fill each
 * table to its limit before trying one entry more. Every test builds its own world, so no state
 * passes between them. The last two tests run a whole dice scene, where prepareThrow() and
 * release() come before a step or a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/dice_scene.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"

namespace {

std::unique_ptr<PhysicsWorld> newWorld() { return std::make_unique<PhysicsWorld>(); }

TEST(WorldSetup, StartsInitialised) {
  auto w = newWorld();
  EXPECT_EQ(w->substeps, 10);
  EXPECT_EQ(w->bodyCount, 0);
  EXPECT_EQ(w->planeCount, 0);
  EXPECT_EQ(w->staticItemCount, 0);
  EXPECT_EQ(w->contacts.count, 0);
  EXPECT_EQ(w->solverMode, 1);
  EXPECT_FLOAT_EQ(w->gravity, 9.81f);
  EXPECT_FLOAT_EQ(w->timeStep, 1.0f);
  EXPECT_FLOAT_EQ(w->contactMargin, 0.01f);
  EXPECT_EQ(w->events.count, 0);
  EXPECT_EQ(w->events.cachedIndex, -1);
  for (int k = 0; k < 64 * 64; k++)
    ASSERT_EQ(w->testCandidatePair(k), 0);
}

TEST(WorldSetup, PlanesAreNormalisedAndBounded) {
  auto w = newWorld();
  // The normal has length 2 and all four numbers are divided by it: b = 2 / 2 = 1 and d = -0.004 /
  // 2 = -0.002.
  EXPECT_EQ(w->addPlane(0, 2, 0, -0.004f, 0.5f, 0.7f), 0);
  EXPECT_FLOAT_EQ(w->planes[0].b, 1.0f);
  EXPECT_FLOAT_EQ(w->planes[0].d, -0.002f);
  EXPECT_FLOAT_EQ(w->planeRestitution[0], 0.5f);
  EXPECT_FLOAT_EQ(w->planeFriction[0], 0.7f);

  // A plane without a direction is refused and changes nothing.
  EXPECT_EQ(w->addPlane(0, 0, 0, 1, 0.5f, 0.5f), -1);
  // A NaN component makes the length NaN, which compares false with everything, so a test for zero
  // length alone would not catch it.
  EXPECT_EQ(w->addPlane(NAN, 1, 0, 1, 0.5f, 0.5f), -1);
  EXPECT_EQ(w->planeCount, 1);

  for (int k = 1; k < MAX_PLANES; k++)
    EXPECT_EQ(w->addPlane(1, 0, 0, static_cast<float>(k), 0, 0), k);
  EXPECT_EQ(w->addPlane(0, 1, 0, 5, 0, 0), -1);
  EXPECT_EQ(w->planeCount, MAX_PLANES);
}

TEST(WorldSetup, BodyTableIsBounded) {
  auto w = newWorld();
  std::unique_ptr<RigidBody[]> b(new RigidBody[MAX_BODIES + 1]);
  EXPECT_EQ(w->addBody(nullptr), -1);
  for (int k = 0; k < MAX_BODIES; k++) {
    // The flags are set beforehand so that the zeros below can only come from addBody().
    b[k].fixed = 1;
    b[k].kinematic = 1;
    ASSERT_EQ(w->addBody(&b[k]), k);
    EXPECT_EQ(b[k].index, k);
    EXPECT_EQ(b[k].fixed, 0);
    EXPECT_EQ(b[k].kinematic, 0);
  }
  // A marker value: a refused body must keep the index it had.
  b[MAX_BODIES].index = 77;
  EXPECT_EQ(w->addBody(&b[MAX_BODIES]), -1);
  EXPECT_EQ(b[MAX_BODIES].index, 77);
  EXPECT_EQ(w->bodyCount, MAX_BODIES);
}

TEST(WorldSetup, StaticItemsAreBounded) {
  auto w = newWorld();
  // The world reads each item's triangles; one mesh may back one item.
  std::vector<MeshGeometry> meshes(MAX_STATIC_ITEMS + 1);
  for (MeshGeometry &m : meshes)
    buildFloorGrid(m, 1, 1.0f, 0.0f);
  EXPECT_EQ(w->addStaticItem(nullptr, Matrix4(), 0.5f, 0.5f), -1);
  for (int k = 0; k < MAX_STATIC_ITEMS; k++)
    ASSERT_EQ(w->addStaticItem(&meshes[k], Matrix4(), 0.5f, 0.5f), k);
  // This mesh is as well formed as the others and backs no item yet, which leaves the full table
  // as the reason for the refusal.
  EXPECT_EQ(w->addStaticItem(&meshes[MAX_STATIC_ITEMS], Matrix4(), 0.5f, 0.5f), -1);
  EXPECT_EQ(w->staticItemCount, MAX_STATIC_ITEMS);
}

TEST(WorldSetup, ResetForgetsContentsButKeepsSettings) {
  auto w = newWorld();
  RigidBody b;
  w->addBody(&b);
  w->addPlane(0, 1, 0, 0, 0.5f, 0.5f);
  // The settings made here differ from the start values (7 substeps against 10, solver mode 0
  // against 1), so a reset that restored the defaults would be noticed.
  w->setGravity(-9.8f);
  w->setTimeStep(0.5f);
  w->setSubsteps(7);
  w->setSeparation(1);
  w->setRestCountdown(3);
  w->solverMode = 0;
  w->reset();
  EXPECT_EQ(w->bodyCount, 0);
  EXPECT_EQ(w->planeCount, 0);
  EXPECT_EQ(w->staticItemCount, 0);
  EXPECT_EQ(w->jointGroupCount, 0);
  EXPECT_FLOAT_EQ(w->gravity, -9.8f);
  EXPECT_FLOAT_EQ(w->timeStep, 0.5f);
  EXPECT_EQ(w->substeps, 7);
  EXPECT_EQ(w->separationEnabled, 1);
  EXPECT_EQ(w->restCountdownStart, 3);
  EXPECT_EQ(w->solverMode, 0);
}

TEST(WorldSetup, PairBitsAddressBytesAndBits) {
  auto w = newWorld();
  // Eight pairs share a byte, lowest bit first: 65 = 8 * 8 + 1 is bit 1 of byte 8, which has the
  // value 2.
  w->setCandidatePair(65);
  EXPECT_EQ(w->candidatePairs[8], 2);
  EXPECT_EQ(w->testCandidatePair(65), 1);
  EXPECT_EQ(w->testCandidatePair(64), 0);
  // The last pair: 4095 = 511 * 8 + 7, the top bit of the last byte.
  w->setNoContactPair(4095);
  EXPECT_EQ(w->noContactPairs[511], 0x80);
  EXPECT_EQ(w->testNoContactPair(4095), 1);
}

TEST(WorldSetup, AppendEventMakesFirstAndLast) {
  auto w = newWorld();
  ContactEvent *e = w->appendEvent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(w->events.count, 1);
  EXPECT_EQ(&w->events.firstNode->value, e);
  EXPECT_EQ(w->events.firstNode, w->events.last);
  EXPECT_EQ(w->events.cachedIndex, -1);
}

TEST(WorldSetup, ContactBufferRefusesThe4097thContact) {
  auto w = newWorld();
  for (int k = 0; k < MAX_CONTACTS; k++)
    ASSERT_TRUE(w->appendContact(CONTACT_PLANE, 0, Vector3(0, 1, 0), Vector3(), 0.0f));
  EXPECT_FALSE(w->appendContact(CONTACT_PLANE, 0, Vector3(0, 1, 0), Vector3(), 0.0f));
  EXPECT_EQ(w->contacts.count, MAX_CONTACTS);
}

// A nearly full buffer: two overlapping dice would write far more contacts
// than fit; the routine stops at the capacity.
TEST(WorldSetup, BoxContactsStopAtTheCapacity) {
  auto w = newWorld();
  RigidBody a, b;
  makeDie(a);
  makeDie(b);
  a.computeMassProperties();
  b.computeMassProperties();
  b.position.set(0.0f, 0.0095f, 0.0f);
  w->addBody(&a);
  w->addBody(&b);
  // Setting the count directly leaves room for two contacts. The pair still reports a collision
  // although its contacts are cut short.
  w->contacts.count = MAX_CONTACTS - 2;
  EXPECT_EQ(w->collideBodies(1, 0, 1), 1);
  EXPECT_EQ(w->contacts.count, MAX_CONTACTS);
}

TEST(WorldSetup, StepOfAnUnknownSolverModeChangesNothing) {
  DiceScene s(1);
  s.prepareThrow();
  s.release();
  // Modes 0 and 1 are used elsewhere in these tests; 2 is neither. A step that applied gravity
  // would leave a vertical velocity.
  s.world.solverMode = 2;
  s.world.setTimeStep(0.0032f);
  s.world.step();
  EXPECT_FLOAT_EQ(s.dice[0].position.y, 0.1f);
  EXPECT_FLOAT_EQ(s.dice[0].velocity.y, 0.0f);
}

// Each world keeps its own contact tolerance.
TEST(WorldSetup, ContactMarginBelongsToItsWorld) {
  DiceScene s(1);
  // Built before the scene runs, so a tolerance shared between worlds would show the frame's 0.001
  // here too.
  auto other = newWorld();
  s.prepareThrow();
  s.release();
  s.frame(16);
  EXPECT_FLOAT_EQ(s.world.contactMargin, 0.001f);
  EXPECT_FLOAT_EQ(other->contactMargin, 0.01f);
}

}  // namespace
