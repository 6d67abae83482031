// Spheres and cylinders in the game's world settings: gravity -9.8, ten
// substeps of 16 ms x 0.0002, separation on, a rest countdown of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "math/mesh_geometry.h"
#include "math/rigid_body.h"
#include "physics/dice_scene.h"
#include "physics/mesh_floor.h"
#include "physics/physics_world.h"

namespace {

const float FRAME = 16.0f * 0.0002f;

void gameSettings(PhysicsWorld &w) {
  w.setGravity(-9.8f);
  w.setSubsteps(10);
  w.setSeparation(1);
  w.setRestCountdown(1);
  w.setTimeStep(FRAME);
}

void makeBall(RigidBody &b, float r, Vector3 p) {
  b.clear();
  b.shapeType = SHAPE_SPHERE;
  b.radius = r;
  b.setMass(1.0f);
  b.orientation.setIdentity();
  b.position = p;
}

void makeRoller(RigidBody &b, float r, float len, Vector3 axis, Vector3 p) {
  b.clear();
  b.shapeType = SHAPE_CYLINDER;
  b.radius = r;
  b.cylinderLength = len;
  b.cylinderAxis = axis;
  b.setMass(1.0f);
  b.orientation.setIdentity();
  b.position = p;
}

Vector3 worldAxis(const RigidBody &b) {
  Matrix4 m;
  b.rotationMatrix(m);
  Vector3 a = b.cylinderAxis * m;
  a.normalize();
  return a;
}

double energyOf(const RigidBody &b) {
  Matrix4 r, rt;
  b.rotationMatrix(r);
  rt.setTranspose(r);
  const Vector3 iw = b.spin * (rt * b.inertia * r);
  return 0.5 * b.mass * b.velocity.lengthSquared() + 0.5 * b.spin.dot(iw) + b.mass * 9.8 * b.position.y;
}

// A sphere released on a slope of angle a rolls without slipping: its
// centre runs along the slope with acceleration (5/7) g sin a, slower
// than the g sin a of a body that slides without friction.
TEST(RoundMotion, SphereRollsDownASlopeAtTheRateOfARollingSphere) {
  const float a = 0.2f, r = 0.005f, g = 9.8f;
  PhysicsWorld w;
  w.addPlane(std::sin(a), std::cos(a), 0, 0, 0.0f, 0.7f);
  RigidBody ball;
  const Vector3 n(std::sin(a), std::cos(a), 0);
  makeBall(ball, r, n * r);
  w.addBody(&ball);
  gameSettings(w);
  w.setRestCountdown(0);
  w.resetBodies();
  const Vector3 start = ball.position;
  const int frames = 60;
  for (int f = 0; f < frames; f++)
    w.step();
  const float t = frames * FRAME;
  const Vector3 down(std::cos(a), -std::sin(a), 0);
  const float run = (ball.position - start).dot(down);
  const float rolling = 0.5f * (5.0f / 7.0f) * g * std::sin(a) * t * t;
  EXPECT_NEAR(run, rolling, 0.1f * rolling);
  // It stays on the slope and turns with its motion.
  EXPECT_NEAR((ball.position).dot(n), r, 0.1f * r);
  EXPECT_GT(ball.spin.length() * r, 0.8f * ball.velocity.length());
}

struct RestCase {
  const char *name;
  Vector3 axis;      // the cylinder's axis in the world (it starts unturned)
  float restHeight;  // of its centre above the floor
};

// A cylinder dropped a little above the floor on its side or on its end
// comes to rest there, still lying or standing.
TEST(RoundMotion, CylinderRestsOnItsSideAndOnItsEnd) {
  const float r = 0.005f, len = 0.02f;
  const RestCase cases[] = {{"side", {1, 0, 0}, r}, {"end", {0, 1, 0}, len / 2}};
  for (const RestCase &c : cases) {
    PhysicsWorld w;
    w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
    RigidBody cyl;
    makeRoller(cyl, r, len, c.axis, Vector3(0, c.restHeight + 0.002f, 0));
    w.addBody(&cyl);
    gameSettings(w);
    w.resetBodies();
    for (int f = 0; f < 200; f++)
      w.step();
    // From here on it stays where it lies: the floor holds it at its
    // height and it neither drifts nor turns.
    const Vector3 settled = cyl.position;
    for (int f = 0; f < 100; f++)
      w.step();
    EXPECT_NEAR(cyl.position.y, c.restHeight, 0.1f * r) << c.name;
    EXPECT_LT((cyl.position - settled).length(), 0.01f * r) << c.name;
    EXPECT_LT(cyl.spin.length(), 1e-3f) << c.name;
    Matrix4 m;
    cyl.rotationMatrix(m);
    Vector3 axis = c.axis * m;
    EXPECT_GT(std::fabs(axis.dot(c.axis)), 0.99f) << c.name;
  }
}

// A ball dropped onto the table at short frames comes to rest touching it.
// (The plane took any sphere within its radius and the margin of the first
// substep, 0.015, three times the radius, as touching, and held a ball
// hovering over the table at 5 and 7 ms frames.)
TEST(RoundMotion, BallRestsTouchingTheTableAtShortFrames) {
  const float r = 0.005f;
  for (float ms : {5.0f, 7.0f}) {
    PhysicsWorld w;
    w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
    RigidBody ball;
    makeBall(ball, r, Vector3(0, r + 0.004f, 0));
    w.addBody(&ball);
    gameSettings(w);
    w.setTimeStep(ms * 0.0002f);
    w.resetBodies();
    for (int f = 0; f < static_cast<int>(3000.0f / ms); f++)
      w.step();
    EXPECT_NEAR(ball.position.y, r, 0.001f * r) << ms << " ms";
    EXPECT_TRUE(ball.resting) << ms << " ms";
  }
}

// A column standing on its end, on the table or on the mesh floor, left
// alone for a minute neither turns nor moves: nothing in its resting
// contacts (their friction's rounding noise set it spinning once) gives
// it a push. Lying on the mesh floor, it does not roll away. Without
// the game's damping, its energy never rises.
TEST(RoundMotion, CylinderLeftAloneStaysPutWithoutGainingEnergy) {
  const float r = 0.005f, len = 0.02f;
  MeshGeometry floor;
  buildFloorGrid(floor, 16, 0.4f, 0.0f);
  const RestCase cases[] = {{"standing", {0, 1, 0}, len / 2}, {"lying", {1, 0, 0}, r}};
  for (bool mesh : {false, true})
    for (const RestCase &c : cases) {
      const char *on = mesh ? " on the mesh" : " on the table";
      PhysicsWorld w;
      if (mesh)
        w.addStaticItem(&floor, Matrix4(), 0.5f, 0.7f);
      else
        w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
      RigidBody cyl;
      // Off the middle of a triangle of the mesh, across its edges.
      makeRoller(cyl, r, len, c.axis, Vector3(0.0031f, c.restHeight, -0.0017f));
      w.addBody(&cyl);
      gameSettings(w);
      w.resetBodies();
      const Vector3 start = cyl.position;
      const double e0 = energyOf(cyl);
      double most = e0;
      float fastestSpin = 0.0f;
      for (int f = 0; f < 3750; f++) {
        w.step();
        most = std::fmax(most, energyOf(cyl));
        fastestSpin = std::fmax(fastestSpin, cyl.spin.length());
      }
      EXPECT_LT(fastestSpin, 0.01f) << c.name << on;
      EXPECT_LT((cyl.position - start).length(), 0.01f * r) << c.name << on;
      EXPECT_GT(std::fabs(worldAxis(cyl).dot(c.axis)), 0.9999f) << c.name << on;
      EXPECT_LT(most - e0, 0.001 * 9.8 * r) << c.name << on;
      EXPECT_TRUE(cyl.resting) << c.name << on;
    }
}

// A ball or a cylinder lying across dropped onto a column standing on the
// table stays on it, and the column stands.
TEST(RoundMotion, BodiesDroppedOnAColumnStayOnIt) {
  const float r = 0.005f, len = 0.02f;
  for (bool ball : {true, false}) {
    PhysicsWorld w;
    w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
    RigidBody column, top;
    makeRoller(column, r, len, Vector3(0, 1, 0), Vector3(0, len / 2, 0));
    const float above = len + r + 0.002f;
    if (ball)
      makeBall(top, r, Vector3(0.0004f, above, 0.0002f));
    else
      makeRoller(top, r, len, Vector3(1, 0, 0), Vector3(0.0004f, above, 0.0002f));
    w.addBody(&column);
    w.addBody(&top);
    gameSettings(w);
    w.resetBodies();
    for (int f = 0; f < 600; f++)
      w.step();
    const char *what = ball ? "ball" : "cylinder";
    EXPECT_NEAR(top.position.y, len + r, 0.01f * r) << what;
    EXPECT_GT(worldAxis(column).y, 0.9999f) << what;
    EXPECT_NEAR(column.position.y, len / 2, 0.01f * r) << what;
  }
}

// A ball dropped on the axis of an upright cylinder standing on the table
// or on the mesh floor, over a corner of its grid: the cylinder stands,
// never turning by more than a hair, the ball stays on its top, the pair
// gains no energy, and both fall asleep. (Held up at the one rim point a
// hair lowest, twice on the mesh, where that point lay on the line between
// two triangles, the cylinder on the mesh was turned by the ball's blow at
// up to two radians per time unit, and on the table at 33 ms frames the
// pair never slept.)
TEST(RoundMotion, BallDroppedOnTheAxisOfAnUprightCylinderLeavesItStanding) {
  const float r = 0.005f, len = 0.02f;
  MeshGeometry grid;
  buildFloorGrid(grid, 16, 0.4f, 0.0f);
  for (bool mesh : {false, true})
    for (float ms : {5.0f, 7.0f, 16.0f, 33.0f}) {
      SCOPED_TRACE(std::string(mesh ? "mesh" : "plane") + ", " + std::to_string(static_cast<int>(ms)) +
                   " ms");
      PhysicsWorld w;
      if (mesh)
        w.addStaticItem(&grid, Matrix4(), 0.5f, 0.7f);
      else
        w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
      RigidBody column, ball;
      makeRoller(column, r, len, Vector3(0, 1, 0), Vector3(0, len / 2, 0));
      makeBall(ball, r, Vector3(0, len + r + 0.002f, 0));
      w.addBody(&column);
      w.addBody(&ball);
      gameSettings(w);
      w.setTimeStep(ms * 0.0002f);
      w.resetBodies();
      column.restCountdown = ball.restCountdown = 1;
      const double start = energyOf(column) + energyOf(ball) - 9.8 * len / 2;
      float fastestTurn = 0.0f;
      double most = 0.0;
      const int frames = static_cast<int>(3000.0f / ms);
      for (int f = 0; f < frames; f++) {
        w.step();
        fastestTurn = std::fmax(fastestTurn, column.spin.length());
        most = std::fmax(most, energyOf(column) + energyOf(ball) - 9.8 * len / 2);
      }
      EXPECT_LT(fastestTurn, 1.0f);
      EXPECT_LT(most, 1.05 * start);
      EXPECT_GT(worldAxis(column).y, 0.9999f);
      EXPECT_NEAR(ball.position.y, len + r, 0.01f * r);
      EXPECT_EQ(column.resting, 1);
      EXPECT_EQ(ball.resting, 1);
    }
}

}  // namespace

namespace {

struct CylinderSupport {
  const char *name;
  float radius, length;
  Vector3 axis;
  float top;  // its height above the table
};

// A die on a cylinder that stands on the table, the world stepped in frames
// of the given length; the die starts over the cylinder's top, turned
// about y by yaw and tipped by tilt degrees.
struct DieOnCylinder {
  PhysicsWorld w;
  RigidBody cyl, die;
  const CylinderSupport &s;
  DieOnCylinder(const CylinderSupport &support, Vector3 offset, float yaw, float tilt, float ms)
      : s(support) {
    const float h = DIE_HALF;
    w.addPlane(0, 1, 0, 0, 0.5f, 0.7f);
    const float centre = s.axis.y > 0.0f ? s.top - 0.5f * s.length : s.top - s.radius;
    makeRoller(cyl, s.radius, s.length, s.axis, Vector3(0, centre, 0));
    makeDie(die);
    die.setEulerDegrees(tilt, yaw, 0.4f * tilt);
    die.orientation.normalize();
    die.position = offset + Vector3(0, s.top + 2 * h, 0);
    w.addBody(&cyl);
    w.addBody(&die);
    gameSettings(w);
    w.setTimeStep(ms * 0.0002f);
    w.resetBodies();
  }
  // How far the die's centre has gone into the cylinder (negative while it
  // is outside).
  float inside() const {
    Matrix4 m;
    cyl.rotationMatrix(m);
    const Vector3 axis = s.axis * m;
    const Vector3 d = die.position - cyl.position;
    const float along = d.dot(axis);
    return std::fmin(s.radius - (d - axis * along).length(), 0.5f * s.length - std::fabs(along));
  }
};

const CylinderSupport UPRIGHT{"upright", 0.008f, 0.016f, {0, 1, 0}, 0.016f};
const CylinderSupport LYING{"lying", 0.005f, 0.03f, {1, 0, 0}, 0.01f};

// A die dropped onto a cylinder standing upright or lying on the table,
// flat or tipped, from eight poses over it: it never passes into the
// cylinder. (Without a contact routine for the pair it fell straight
// through, and with the contacts alone it sank into an upright one.)
TEST(RoundMotion, DieDroppedOntoACylinderStaysOutOfIt) {
  for (const CylinderSupport *s : {&UPRIGHT, &LYING})
    for (float tilt : {0.0f, 20.0f})
      for (int k = 0; k < 8; k++) {
        SCOPED_TRACE(std::string(s->name) + " tilt " + std::to_string(tilt) + " drop " + std::to_string(k));
        DieOnCylinder t(*s, Vector3(0.001f * (k % 3 - 1), 0.002f * k, 0.001f * (k % 2)), 40.0f * k, tilt,
                        16.0f);
        float deepest = -1.0f;
        for (int f = 0; f < 400; f++) {
          t.w.step();
          deepest = std::fmax(deepest, t.inside());
        }
        EXPECT_LT(deepest, 0.0f);
        EXPECT_TRUE(std::isfinite(t.die.position.y));
      }
}

// Dropped flat onto the top of an upright cylinder wider than itself, a
// die stays there, flat, at the height of the top plus its half size,
// whatever the frame length, and the two fall asleep. (Before, neither
// slept: the cylinder, held up at the one rim point a hair lowest, never
// came to rest under the die.)
TEST(RoundMotion, DieComesToRestOnAnUprightCylinder) {
  const float h = DIE_HALF;
  for (float ms : {5.0f, 7.0f, 16.0f, 33.0f})
    for (int k = 0; k < 4; k++) {
      SCOPED_TRACE(std::to_string(ms) + " ms, drop " + std::to_string(k));
      DieOnCylinder t(UPRIGHT, Vector3(0.001f * (k % 3 - 1), 0.0015f * k, 0.001f * (k % 2)), 40.0f * k, 0.0f,
                      ms);
      const int frames = static_cast<int>(2000.0f / ms);
      for (int f = 0; f < frames; f++)
        t.w.step();
      EXPECT_NEAR(t.die.position.y, UPRIGHT.top + h, 0.01f * h);
      EXPECT_LT(std::hypot(t.die.position.x, t.die.position.z), 0.5f * UPRIGHT.radius);
      Matrix4 m;
      t.die.rotationMatrix(m);
      EXPECT_GT((Vector3(0, 1, 0) * m).y, 0.999f);
      EXPECT_EQ(t.die.resting, 1);
      EXPECT_EQ(t.cyl.resting, 1);
    }
}

}  // namespace
