// Joint groups in a world without planes, and the stack of solver mode 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/contact_fixture.h"
#include "physics/joint.h"

namespace {

const float FRAME = 16.0f * 0.0002f;

// A ball's mass and inertia; it takes part in no contact, so that bodies
// held together by joints do not also push each other.
void makeBall(RigidBody &b, float r, Vector3 p) {
  b.clear();
  b.shapeType = SHAPE_SPHERE;
  b.radius = r;
  b.setMass(1.0f);
  b.orientation.setIdentity();
  b.position = p;
  b.computeMassProperties();
  b.shapeType = SHAPE_NONE;
}

struct JointWorld {
  PhysicsWorld world;
  RigidBody body[5];
  explicit JointWorld(int n) {
    world.setGravity(-9.8f);
    world.setSubsteps(10);
    world.setTimeStep(FRAME);
    for (int k = 0; k < n; k++) {
      makeBall(body[k], 0.002f, Vector3());
      world.addBody(&body[k]);
    }
  }
  // Motion reset, as resetBodies does, keeping the balls' inertia.
  void start() {
    for (int k = 0; k < world.bodyCount; k++)
      world.bodies[k]->resetMotion();
  }
};

Joint *worldAnchor(RigidBody *a, Vector3 anchorA, Vector3 point) {
  Joint *j = new Joint;
  j->type = JOINT_WORLD_ANCHOR;
  j->bodyA = a;
  j->anchorA = anchorA;
  j->worldAnchor = point;
  return j;
}

Joint *ball(RigidBody *a, Vector3 anchorA, RigidBody *b, Vector3 anchorB) {
  Joint *j = new Joint;
  j->type = JOINT_BALL;
  j->bodyA = a;
  j->bodyB = b;
  j->anchorA = anchorA;
  j->anchorB = anchorB;
  return j;
}

TEST(Joints, GroupsListBodiesOnceAndNumberJoints) {
  JointWorld w(3);
  Joint *a = ball(&w.body[0], Vector3(), &w.body[1], Vector3());
  a->next = ball(&w.body[1], Vector3(), &w.body[2], Vector3());
  a->next->next = worldAnchor(&w.body[2], Vector3(), Vector3());
  EXPECT_EQ(numberJoints(a), 3);
  EXPECT_EQ(a->next->next->index, 2);
  EXPECT_EQ(collectJointBodies(a), 3);
  EXPECT_EQ(w.body[2].jointSlot, 2);
  for (RigidBody &b : w.body)
    b.rotationMatrix(b.rotationMatrixCache);
  auto jac = buildJointJacobian(a);
  ASSERT_TRUE(jac);
  EXPECT_EQ(jac->rows, 12);
  EXPECT_EQ(jac->cols, 18);
  EXPECT_EQ(w.world.addJointGroup(a), 0);
}

// What the world refuses takes nothing: the caller still owns the joints.
TEST(Joints, InvalidGroupsAreRefused) {
  JointWorld w(2);
  RigidBody stranger;
  makeBall(stranger, 0.002f, Vector3());
  std::vector<Joint *> bad = {
      ball(&w.body[0], Vector3(), nullptr, Vector3()),
      ball(&w.body[0], Vector3(), &w.body[0], Vector3()),
      worldAnchor(nullptr, Vector3(), Vector3()),
      worldAnchor(&stranger, Vector3(), Vector3()),
  };
  for (Joint *j : bad) {
    EXPECT_EQ(w.world.addJointGroup(j), -1);
    delete j;
  }
  // More bodies than a group's table holds.
  std::vector<RigidBody> many(MAX_JOINT_BODIES + 1);
  Joint *first = nullptr;
  for (RigidBody &b : many) {
    makeBall(b, 0.002f, Vector3());
    Joint *j = worldAnchor(&b, Vector3(), Vector3());
    j->next = first;
    first = j;
  }
  EXPECT_EQ(collectJointBodies(first), -1);
  EXPECT_EQ(numberJoints(first), -1);
  EXPECT_EQ(w.world.addJointGroup(first), -1);
  while (first) {
    Joint *n = first->next;
    delete first;
    first = n;
  }
  // Lists that never end: a joint whose next is itself, and two joints
  // linked to each other. (Numbering them ran until the count overflowed.)
  Joint *self = worldAnchor(&w.body[0], Vector3(), Vector3());
  self->next = self;
  Joint *pair = ball(&w.body[0], Vector3(), &w.body[1], Vector3());
  pair->next = worldAnchor(&w.body[1], Vector3(), Vector3());
  pair->next->next = pair;
  for (Joint *endless : {self, pair}) {
    EXPECT_EQ(numberJoints(endless), -1);
    EXPECT_EQ(collectJointBodies(endless), -1);
    EXPECT_FALSE(buildJointJacobian(endless));
    EXPECT_EQ(w.world.addJointGroup(endless), -1);
  }
  delete self;
  delete pair->next;
  delete pair;
  // A world anchor without a second body is a body of one.
  Joint *one = worldAnchor(&w.body[0], Vector3(0, 0.01f, 0), Vector3(0, 0.01f, 0));
  EXPECT_EQ(collectJointBodies(one), 1);
  EXPECT_EQ(w.world.addJointGroup(one), 0);
}

// A ball hung on a rod of length L (its anchor L above its centre) swings
// with the period of a pendulum, 2 pi sqrt(I / (m g L)) with I the moment
// about the pivot, and keeps its length.
TEST(Joints, PendulumKeepsItsLengthAndPeriod) {
  const float L = 0.05f, r = 0.002f, angle = 0.1f;
  JointWorld w(1);
  const Vector3 pivot(0, 0.2f, 0);
  w.body[0].position = pivot + Vector3(L * std::sin(angle), -L * std::cos(angle), 0);
  w.start();
  ASSERT_EQ(w.world.addJointGroup(worldAnchor(&w.body[0], Vector3(0, L, 0), pivot)), 0);
  // The anchor is L above the centre in the body's axes: turn the body so
  // that it points at the pivot.
  w.body[0].orientation.setAxisAngle(Vector3(0, 0, 1), angle);
  w.body[0].orientation.normalize();

  std::vector<float> crossings;
  float lastX = w.body[0].position.x;
  float maxLengthError = 0.0f;
  for (int f = 1; f < 600; f++) {
    w.world.step();
    const float x = w.body[0].position.x;
    if (lastX > 0.0f && x <= 0.0f)
      crossings.push_back(f * FRAME - FRAME * x / (x - lastX));
    lastX = x;
    maxLengthError = std::fmax(maxLengthError, std::fabs((w.body[0].position - pivot).length() - L));
  }
  ASSERT_GE(crossings.size(), 2u);
  const float period = (crossings.back() - crossings.front()) / (crossings.size() - 1);
  const float inertia = 0.4f * r * r + L * L;
  const float expected = 2.0f * 3.14159265f * std::sqrt(inertia / (9.8f * L));
  EXPECT_NEAR(period, expected, 0.03f * expected);
  EXPECT_LT(maxLengthError, 0.01f * L);
}

// Two balls, the first hung from a pivot, the second from the first: while
// the chain falls and swings every anchor stays on its partner.
TEST(Joints, TwoBodyChainKeepsItsLengths) {
  const float L = 0.03f;
  JointWorld w(2);
  const Vector3 pivot(0, 0.2f, 0);
  w.body[0].position = pivot + Vector3(L, 0, 0);
  w.body[1].position = pivot + Vector3(2 * L, 0, 0);
  w.start();
  Joint *top = worldAnchor(&w.body[0], Vector3(-L, 0, 0), pivot);
  top->next = ball(&w.body[0], Vector3(L * 0.5f, 0, 0), &w.body[1], Vector3(-L * 0.5f, 0, 0));
  ASSERT_EQ(w.world.addJointGroup(top), 0);
  float worst = 0.0f;
  for (int f = 0; f < 300; f++) {
    w.world.step();
    Matrix4 r0, r1;
    w.body[0].rotationMatrix(r0);
    w.body[1].rotationMatrix(r1);
    const Vector3 top0 = w.body[0].position + Vector3(-L, 0, 0) * r0;
    const Vector3 link0 = w.body[0].position + Vector3(L * 0.5f, 0, 0) * r0;
    const Vector3 link1 = w.body[1].position + Vector3(-L * 0.5f, 0, 0) * r1;
    worst = std::fmax(worst, (top0 - pivot).length());
    worst = std::fmax(worst, (link0 - link1).length());
  }
  EXPECT_LT(worst, 1e-3f * L);
  EXPECT_LT(w.body[1].position.y, pivot.y);  // it fell and swings below
}

// Kinetic energy of translation and turning, and the height energy
// against gravity -9.8.
float energy(const RigidBody &b) {
  Matrix4 r, rt;
  b.rotationMatrix(r);
  rt.setTranspose(r);
  const Matrix4 inertia = rt * b.inertia * r;
  return 0.5f * b.mass * b.velocity.lengthSquared() + 0.5f * b.spin.dot(b.spin * inertia) +
         b.mass * 9.8f * b.position.y;
}

// A pendulum at game scale (a rod of 0.025 released at 20 degrees) swings
// on with its amplitude for 10,000 frames of 16 ms. (Positions advanced
// with the velocity from before the joint solve drove it to ~76 degrees.)
TEST(Joints, PendulumKeepsItsAmplitude) {
  const float L = 0.025f, start = 20.0f * 3.14159265f / 180.0f;
  JointWorld w(1);
  const Vector3 pivot(0, 0.2f, 0);
  w.body[0].position = pivot + Vector3(L * std::sin(start), -L * std::cos(start), 0);
  w.body[0].orientation.setAxisAngle(Vector3(0, 0, 1), start);
  w.body[0].orientation.normalize();
  w.start();
  ASSERT_EQ(w.world.addJointGroup(worldAnchor(&w.body[0], Vector3(0, L, 0), pivot)), 0);
  Matrix4 r;
  w.body[0].rotationMatrix(r);
  ASSERT_LT((w.body[0].position + Vector3(0, L, 0) * r - pivot).length(), 1e-6f);
  float lastSwing = 0.0f, widest = 0.0f;
  for (int f = 0; f < 10000; f++) {
    w.world.step();
    const Vector3 d = w.body[0].position - pivot;
    const float angle = std::fabs(std::atan2(d.x, -d.y));
    widest = std::fmax(widest, angle);
    if (f >= 9700)
      lastSwing = std::fmax(lastSwing, angle);
  }
  EXPECT_NEAR(widest, start, 0.01f * start);
  EXPECT_NEAR(lastSwing, start, 0.01f * start);
}

// Five links hung from a pivot and released at 45 degrees swing for 300
// frames without gaining energy, with long and with short links. (They
// gained 1.5% and 4.4% of their swing energy there, 29% and 141% in
// longer swings.) Their joints stay closed.
TEST(Joints, ChainGainsNoEnergy) {
  for (float link : {0.04f, 0.012f}) {
    SCOPED_TRACE(link);
    JointWorld w(5);
    const Vector3 pivot(0, 0.5f, 0);
    const Vector3 along(std::sqrt(0.5f), -std::sqrt(0.5f), 0);
    for (int k = 0; k < 5; k++)
      w.body[k].position = pivot + along * (link * (k + 0.5f));
    w.start();
    const float c = std::sqrt(0.5f), s = -std::sqrt(0.5f);
    // Each link turned so that its anchors, half a link either side of its
    // centre along body x, lie on the line of the chain.
    for (int k = 0; k < 5; k++) {
      w.body[k].orientation.setAxisAngle(Vector3(0, 0, 1), std::atan2(s, c));
      w.body[k].orientation.normalize();
    }
    const Vector3 half(0.5f * link, 0, 0);
    Joint *first = worldAnchor(&w.body[0], -half, pivot);
    Joint *last = first;
    for (int k = 1; k < 5; k++)
      last = last->next = ball(&w.body[k - 1], half, &w.body[k], -half);
    ASSERT_EQ(w.world.addJointGroup(first), 0);
    Matrix4 r;
    w.body[4].rotationMatrix(r);
    ASSERT_LT((w.body[4].position + half * r - pivot - along * (5 * link)).length(), 1e-5f);
    // The swing energy: what the chain holds above hanging straight down.
    float hanging = 0.0f, e0 = 0.0f;
    for (int k = 0; k < 5; k++) {
      hanging += 9.8f * (pivot.y - link * (k + 0.5f));
      e0 += energy(w.body[k]);
    }
    float highest = e0, gap = 0.0f;
    for (int f = 0; f < 300; f++) {
      w.world.step();
      float e = 0.0f;
      for (int k = 0; k < 5; k++)
        e += energy(w.body[k]);
      highest = std::fmax(highest, e);
      Matrix4 r0;
      w.body[0].rotationMatrix(r0);
      gap = std::fmax(gap, (w.body[0].position - half * r0 - pivot).length());
    }
    EXPECT_LT(highest - e0, 0.005f * (e0 - hanging));
    EXPECT_LT(gap, 0.01f * link);
  }
}

// Anchored at both centres, a joint's fourth row is empty: the system
// stays solvable and the two bodies move as one.
TEST(Joints, AnchorAtTheCentresHoldsTheBodiesTogether) {
  JointWorld w(2);
  w.body[0].position = Vector3(0, 0.1f, 0);
  w.body[1].position = Vector3(0, 0.1f, 0);
  w.start();
  w.body[1].velocity = Vector3(0.2f, 0, 0);
  ASSERT_EQ(w.world.addJointGroup(ball(&w.body[0], Vector3(), &w.body[1], Vector3())), 0);
  for (int f = 0; f < 30; f++)
    w.world.step();
  EXPECT_LT((w.body[0].position - w.body[1].position).length(), 1e-5f);
  EXPECT_NEAR(w.body[0].velocity.x, 0.1f, 1e-3f);  // momentum shared
  EXPECT_LT(w.body[0].position.y, 0.1f);           // and falling
}

TEST(Joints, JointFixedBodyStaysStill) {
  JointWorld w(2);
  w.body[0].position = Vector3(0, 0.1f, 0);
  w.body[1].position = Vector3(0.02f, 0.1f, 0);
  w.start();
  w.body[0].jointFixed = 1;
  ASSERT_EQ(w.world.addJointGroup(ball(&w.body[0], Vector3(0.01f, 0, 0), &w.body[1], Vector3(-0.01f, 0, 0))),
            0);
  const Quaternion q = w.body[0].orientation;
  for (int f = 0; f < 50; f++)
    w.world.step();
  EXPECT_EQ(w.body[0].position.y, 0.1f);
  EXPECT_EQ(w.body[0].velocity.length(), 0.0f);
  EXPECT_EQ(w.body[0].orientation.w, q.w);
  EXPECT_LT(w.body[1].position.y, 0.1f);  // the free end swings down
  Matrix4 r0, r1;
  w.body[0].rotationMatrix(r0);
  w.body[1].rotationMatrix(r1);
  const Vector3 a0 = w.body[0].position + Vector3(0.01f, 0, 0) * r0;
  const Vector3 a1 = w.body[1].position + Vector3(-0.01f, 0, 0) * r1;
  EXPECT_LT((a0 - a1).length(), 0.0005f);
}

// Solver mode 0: a die dropped flat onto the table settles there, lying
// flat and still, and a die thrown sideways along the table is stopped by
// the friction (which opposes the sliding with gravity negative).
TEST(ModeZero, DieSettlesOnTheTableAndFrictionStopsIt) {
  const float slide[] = {0.0f, 0.3f};
  for (float vx : slide) {
    PlacedDice d;
    addTable(*d.world);
    d.place(0, Vector3(0, TABLE_HEIGHT + DIE_HALF + 0.003f, 0));
    d.addAll(1);
    d.world->setGravity(-9.8f);
    d.world->setSubsteps(10);
    d.world->setSeparation(1);
    d.world->setRestCountdown(1);
    d.world->setTimeStep(FRAME);
    d.world->selectStepMode0();
    d.world->resetBodies();
    d.body[0].velocity = Vector3(vx, 0, 0);
    for (int f = 0; f < 400; f++)
      d.world->step();
    EXPECT_NEAR(d.body[0].position.y, TABLE_HEIGHT + DIE_HALF, 0.1f * DIE_HALF) << vx;
    EXPECT_LT(d.body[0].velocity.length(), 0.05f) << vx;
    EXPECT_GT(flatness(d.body[0]), 0.99f) << vx;
    EXPECT_LE(d.body[0].position.x, 0.5f * vx * 400 * FRAME) << vx;  // slowed by friction
  }
}

// Solver mode 0: three dice dropped flat, one above the other, settle
// into a standing stack.
TEST(ModeZero, SettlesAStack) {
  PlacedDice d;
  addTable(*d.world);
  for (int k = 0; k < 3; k++)
    d.place(k, Vector3(0, TABLE_HEIGHT + DIE_HALF + k * (2 * DIE_HALF + 0.0005f) + 0.001f, 0));
  d.addAll(3);
  d.world->setGravity(-9.8f);
  d.world->setSubsteps(10);
  d.world->setSeparation(1);
  d.world->setRestCountdown(1);
  d.world->setTimeStep(FRAME);
  d.world->selectStepMode0();
  d.world->resetBodies();
  for (int f = 0; f < 400; f++)
    d.world->step();
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(d.body[k].position.y, TABLE_HEIGHT + DIE_HALF * (1 + 2 * k), 0.05f * DIE_HALF) << k;
    EXPECT_LT(d.body[k].velocity.length(), 0.05f) << k;
    EXPECT_GT(flatness(d.body[k]), 0.99f) << k;
  }
}

}  // namespace
