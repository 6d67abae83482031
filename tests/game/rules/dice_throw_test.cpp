// The dice throw against a recording world: the order of the physics
// calls, the hand spin, the containment and damping, the bounce sound, the
// motion test, the reading of the faces and the picking in the tray (the
// picking on the table, through a camera, is in dice_pick_test.cpp).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dice_throw_fixture.h"
#include "die_faces.h"
#include "game/rules/dice_throw.h"
#include "game/rules/dice_view.h"
#include "game_fakes.h"

namespace {

TEST_F(DiceThrowTest, PrepareRebuildsTheWorldWithTheDiceOfTheThrow) {
  setThrow({1, 0, 1, 1, 0}, {0, 1, 0, 0, 1});
  body(2).velocity.set(1, 2, 3);
  body(2).position.set(0.3f, 0.0f, 0.0f);
  body(2).resting = 1;
  table.prepareThrow(game->toThrow, 1);
  const std::vector<std::string> expected = {
      "gravity 0",   "clearPlanes", "reset",        "plane 0 1 0 -0.002 0.5 0.7",
      "body",        "body",        "body",         "gravity 0",
      "substeps 10", "mode1",       "separation 1", "countdown 1",
      "resetBodies"};
  EXPECT_EQ(world.calls, expected);
  EXPECT_EQ(world.bodies, (std::vector<RigidBody *>{&body(0), &body(2), &body(3)}));
  for (int d = 0; d < 5; ++d) {
    EXPECT_FLOAT_EQ(body(d).position.x, handPositions[d].x);
    EXPECT_FLOAT_EQ(body(d).position.y, 0.1f);
    EXPECT_EQ(body(d).velocity.lengthSquared(), 0.0f);
    EXPECT_EQ(body(d).resting, 0);
    EXPECT_EQ(body(d).restCountdown, 1);
  }
  EXPECT_TRUE(table.diceInHand());
  // A coefficient roll throws die 0 alone.
  table.prepareThrow(game->toThrow, 0);
  EXPECT_EQ(world.bodies, (std::vector<RigidBody *>{&body(0)}));
}

TEST_F(DiceThrowTest, DiceSpinInTheHandWithTheFrameTime) {
  std::srand(3);
  setThrow({1, 1, 1, 1, 0}, {0, 1, 0, 0, 0});
  table.prepareThrow(game->toThrow, 1);
  for (int frame = 0; frame < 5; ++frame)
    table.stepDice(*game, 16.0f);
  EXPECT_FLOAT_EQ(world.timeStep, 16.0f * 0.0002f);
  for (int d : {0, 2, 3}) {
    EXPECT_NEAR(body(d).spin.length(), 32.0f, 1e-3f) << d;
    EXPECT_EQ(body(d).spin.y, 0.0f) << d;
  }
  EXPECT_EQ(body(1).spin.lengthSquared(), 0.0f) << "kept";
  EXPECT_EQ(body(4).spin.lengthSquared(), 0.0f) << "not thrown";
  EXPECT_TRUE(sound.played.empty());
  // A frame of 0 ms changes nothing.
  const Vector3 spin = body(0).spin;
  int steps = 0;
  world.onStep = [&] { ++steps; };
  table.stepDice(*game, 0.0f);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(body(0).spin.x, spin.x);
  EXPECT_EQ(body(0).spin.z, spin.z);
}

// The world always steps by the game's 16 ms frame: shorter frames add up
// to one, a longer one runs several (at most eight, the rest is dropped)
// and carries what is left over to the next.
TEST_F(DiceThrowTest, FramesAddUpToFixedIncrements) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  table.prepareThrow(game->toThrow, 1);
  table.releaseDice();
  int steps = 0;
  world.onStep = [&] {
    ++steps;
    EXPECT_FLOAT_EQ(world.timeStep, 16.0f * 0.0002f);
  };
  const struct {
    float ms;
    int steps;
  } frames[] = {{5, 0}, {5, 0}, {5, 0}, {5, 1}, {100, 6}, {12, 1}, {1000, 8}, {16, 1}, {7, 0}};
  for (const auto &f : frames) {
    steps = 0;
    table.stepDice(*game, f.ms);
    EXPECT_EQ(steps, f.steps) << f.ms << " ms";
  }
}

// A still die is read only when it lies within about 8 degrees of a face
// (it then keeps still); leaning further, it keeps the throw going and is
// turned, by TIPPING_SPIN about a horizontal axis, so that the face
// nearest up comes up: over every face, with its axes turned every way.
// The world may have frozen the die where it leans (asleep, it would keep
// no spin): the turn wakes it. (Die 2: die 0's spin is damped each
// increment.)
TEST_F(DiceThrowTest, AStillDieIsReadFlatOrTurnedTowardsTheFaceNearestUp) {
  setThrow({0, 0, 1, 0, 0}, {0, 0, 0, 0, 0});
  RigidBody &die = body(2);
  for (int face = 1; face <= 6; ++face)
    for (float spin : {0.0f, 90.0f, 180.0f, 270.0f, 37.0f})
      for (float heading : {0.0f, 150.0f})
        for (float tilt : {0.0f, 5.0f, -7.5f, 9.0f, -12.0f, 20.0f, -30.0f, 44.0f}) {
          const std::string what = "face " + std::to_string(face) + " spun " + std::to_string(spin) +
                                   ", tilted " + std::to_string(tilt) + ", heading " +
                                   std::to_string(heading);
          table.prepareThrow(game->toThrow, 1);
          table.releaseDice();
          die.position.set(0.0f, TABLE_HEIGHT + DIE_HALF_EXTENT, 0.0f);
          leanDie(die, face, spin, tilt, heading);
          die.spin.set(0, 0, 0);
          die.resting = 1;
          die.restCountdown = 0;
          float cosine = 0.0f;
          const int nearest = faceNearestUp(die, cosine);
          ASSERT_EQ(nearest, face) << what;
          const bool leaning = std::fabs(tilt) > 8.5f;
          EXPECT_EQ(table.diceMoving(), leaning) << what;
          table.stepDice(*game, 16.0f);
          if (!leaning) {
            EXPECT_EQ(die.spin.lengthSquared(), 0.0f) << what;
            continue;
          }
          EXPECT_EQ(die.resting, 0) << what << ": left asleep";
          EXPECT_NEAR(die.spin.length(), TIPPING_SPIN, 1e-3f) << what;
          EXPECT_NEAR(die.spin.y, 0.0f, 1e-4f) << what;
          // The face's normal n turns at spin x n: it must rise.
          const Vector3 n = worldFaceNormal(die, nearest);
          EXPECT_GT(die.spin.cross(n).y, 0.1f * TIPPING_SPIN) << what;
        }
}

// A die lying still but tilted is given its turn after each increment,
// never on a frame that stepped nothing, nor once for a frame of two: the
// spins the world is handed at its steps are the same whatever frames the
// time comes in. Each step takes back four fifths of the die's spin and
// turns it the other way, as a die pushed into its neighbour rebounds;
// so the die is often left slow enough to be turned again, and a second
// turn on a frame without a step would show in the next step's spin. (Die
// 2: die 0's spin is damped each increment.)
TEST_F(DiceThrowTest, ATiltedDieIsTurnedOnceAnIncrementWhateverTheFrames) {
  setThrow({0, 0, 1, 0, 0}, {0, 0, 0, 0, 0});
  RigidBody &die = body(2);
  // Frames repeated until two hundred increments have run.
  auto spinsSeen = [&](std::vector<float> frames) {
    float cycle = 0.0f;
    for (float ms : frames)
      cycle += ms;
    table.prepareThrow(game->toThrow, 1);
    table.releaseDice();
    die.position.set(0.0f, 0.0089f, 0.0f);
    die.setEulerDegrees(0, 0, 30);
    die.spin.set(0, 0, 0);
    std::vector<float> seen;
    world.onStep = [&] {
      seen.push_back(die.spin.z);
      die.spin = die.spin * -0.8f;
    };
    for (float time = 0.0f; time < 200.0f * DICE_INCREMENT_MS; time += cycle)
      for (float ms : frames)
        table.stepDice(*game, ms);
    world.onStep = nullptr;
    return seen;
  };
  const std::vector<float> reference = spinsSeen({16});
  ASSERT_EQ(reference.size(), 200u);
  EXPECT_EQ(reference[0], 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(reference[1]), TIPPING_SPIN) << "turned after the first increment";
  float largest = 0.0f;
  for (float spin : reference)
    largest = std::fmax(largest, std::fabs(spin));
  EXPECT_GT(largest, 1.2f * TIPPING_SPIN) << "the turn of a die that stays tilted grows";
  EXPECT_EQ(spinsSeen(std::vector<float>(16, 1.0f)), reference) << "1 ms frames";
  EXPECT_EQ(spinsSeen({5, 5, 6}), reference) << "5, 5 and 6 ms frames";
  EXPECT_EQ(spinsSeen({32}), reference) << "two increments a frame";
  EXPECT_EQ(spinsSeen({33, 31}), reference) << "33 and 31 ms frames";
}

TEST_F(DiceThrowTest, ReleasedDiceAreKeptOnTheTableAndDamped) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  table.prepareThrow(game->toThrow, 1);
  table.releaseDice();
  EXPECT_FALSE(table.diceInHand());
  EXPECT_FLOAT_EQ(world.g, -9.8f);
  body(0).position.set(0.1f, 0.01f, 0.0f);  // outside, moving out in x, in along z
  body(0).velocity.set(1.0f, 0.0f, 1.0f);
  body(0).spin.set(10, 20, 30);
  body(1).position.set(0.0f, 0.01f, -0.096f);  // outside, moving in
  body(1).velocity.set(1.0f, 0.0f, 1.0f);
  body(1).spin.set(10, 20, 30);
  body(2).position.set(0.05f, 0.01f, 0.05f);  // inside
  body(2).velocity.set(1.0f, 0.0f, 1.0f);
  table.stepDice(*game, 16.0f);
  EXPECT_FLOAT_EQ(body(0).velocity.x, -0.98f);
  EXPECT_FLOAT_EQ(body(0).velocity.z, 0.98f);
  EXPECT_FLOAT_EQ(body(0).spin.z, 27.0f);
  EXPECT_FLOAT_EQ(body(1).velocity.x, 0.98f);
  EXPECT_FLOAT_EQ(body(1).velocity.z, 0.98f);
  EXPECT_FLOAT_EQ(body(1).spin.z, 30.0f) << "only die 0's spin is damped";
  EXPECT_FLOAT_EQ(body(2).velocity.x, 0.98f);
}

TEST_F(DiceThrowTest, OneBounceSoundAFrame) {
  setThrow({1, 1, 1, 1, 0}, {0, 0, 0, 0, 0});
  table.prepareThrow(game->toThrow, 1);
  table.releaseDice();
  std::vector<int> bouncing;
  world.onStep = [&] {
    for (int d : bouncing)
      body(d).velocity.y = 0.5f;
  };
  auto frame = [&](std::vector<int> b) {
    for (int d = 0; d < 5; ++d)
      body(d).velocity.y = -0.5f;
    bouncing = b;
    table.stepDice(*game, 16.0f);
  };
  frame({1, 3});
  frame({});
  frame({4});  // not in the throw
  frame({0, 1, 2, 3});
  EXPECT_EQ(sound.played, (std::vector<std::pair<int, int>>{{0, 100}, {0, 100}}));
  game->soundOn = 0;
  frame({2});
  EXPECT_EQ(sound.played.size(), 2u) << "sound switched off";
}

TEST_F(DiceThrowTest, MotionTestLooksAtTheDiceOfTheThrowOnly) {
  setThrow({1, 1, 0, 1, 1}, {0, 0, 0, 0, 0});
  for (int d = 0; d < 5; ++d)
    body(d).position.set(0, 0.007f, 0);
  EXPECT_FALSE(table.diceMoving());
  body(2).velocity.set(1, 0, 0);  // not thrown
  EXPECT_FALSE(table.diceMoving());
  body(3).velocity.set(0.2f, 0, 0.2f);
  EXPECT_TRUE(table.diceMoving()) << "velocity";
  body(3).velocity.set(0, 0, 0);
  body(4).spin.set(3, 3, 0);
  EXPECT_TRUE(table.diceMoving()) << "spin";
  body(4).spin.set(0, 0, 0);
  body(0).position.y = 0.06f;
  EXPECT_TRUE(table.diceMoving()) << "height";
  game->fiveDiceMode = 0;
  body(0).position.y = 0.0f;
  body(3).velocity.set(1, 0, 0);
  EXPECT_FALSE(table.diceMoving()) << "a coefficient roll looks at die 0";
}

TEST(DieFaces, EachOrientationReadsItsFace) {
  RigidBody b;
  for (int face = 1; face <= 6; ++face)
    for (float yaw : {0.0f, 37.0f, 180.0f}) {
      float e[3];
      faceOrientation(face, e);
      b.setEulerDegrees(e[0], e[1], e[2]);
      Quaternion turn;
      turn.setAxisAngle(Vector3(0, 1, 0), yaw * 0.0174533f);
      b.orientation = turn * b.orientation;
      EXPECT_EQ(upperFace(b), face) << "yaw " << yaw;
    }
}

// Any rest, however leaning, reads as the face whose axis is nearest to
// vertical.
TEST(DieFaces, LeaningDiceReadTheNearestFace) {
  RigidBody b;
  std::srand(11);
  for (int k = 0; k < 2000; ++k) {
    Vector3 axis(std::rand() % 200 - 100.0f, std::rand() % 200 - 100.0f, std::rand() % 200 - 100.0f);
    axis.normalize();
    if (axis.lengthSquared() == 0.0f)
      continue;
    b.orientation.setAxisAngle(axis, static_cast<float>(std::rand() % 628) * 0.01f);
    Matrix4 r;
    b.rotationMatrix(r);
    const Vector3 local[6] = {Vector3(0, 1, 0),  Vector3(0, 0, -1), Vector3(1, 0, 0),
                              Vector3(-1, 0, 0), Vector3(0, 0, 1),  Vector3(0, -1, 0)};
    int face = upperFace(b), best = 1;
    for (int f = 2; f <= 6; ++f)
      if ((local[f - 1] * r).y > (local[best - 1] * r).y)
        best = f;
    ASSERT_EQ(face, best);
  }
  // 40 degrees off face 1 (no axis beyond 0.8): still 1.
  b.orientation.setAxisAngle(Vector3(0, 0, 1), 40.0f * 0.0174533f);
  EXPECT_EQ(upperFace(b), 1);
}

const int ALL[5] = {1, 1, 1, 1, 1};

TEST_F(DiceThrowTest, ReadingWritesTheThrownDiceOnly) {
  int faces[5] = {0, 0, 0, 0, 0};
  const int toThrow[5] = {1, 0, 1, 0, 1};
  float e[3];
  faceOrientation(5, e);
  body(2).setEulerDegrees(e[0], e[1], e[2]);
  game->fiveDiceMode = 1;
  table.readDiceFaces(faces, toThrow);
  EXPECT_EQ(std::vector<int>(faces, faces + 5), (std::vector<int>{1, 0, 5, 0, 1}));
  // A coefficient roll throws die 0 alone: the others are not read.
  int coefficientRoll[5] = {3, 3, 3, 3, 3};
  game->fiveDiceMode = 0;
  table.readDiceFaces(coefficientRoll, ALL);
  EXPECT_EQ(std::vector<int>(coefficientRoll, coefficientRoll + 5), (std::vector<int>{1, 3, 3, 3, 3}));
}

TEST(DiceTray, SlotsFromTheRightOnlyThisThrowsKeptDiceClick) {
  // Die 3 kept after the first throw, die 1 after the second.
  const int toThrow[5] = {1, 1, 1, 0, 1};
  const int kept[5] = {0, 1, 0, 1, 0};
  const int w = 800, h = 600;
  // Slot 1 (left w - 100) is die 1, slot 2 (w - 160) is die 3.
  EXPECT_EQ(pickTraySlot(w - 100, h - 75, w, h, toThrow, kept), 1);
  EXPECT_EQ(pickTraySlot(w - 50, h - 25, w, h, toThrow, kept), 1);
  EXPECT_EQ(pickTraySlot(w - 135, h - 50, w, h, toThrow, kept), -1);
  EXPECT_EQ(pickTraySlot(w - 49, h - 50, w, h, toThrow, kept), -1);
  EXPECT_EQ(pickTraySlot(w - 120, h - 50, w, h, toThrow, kept), -1) << "locked die 3";
  EXPECT_EQ(pickTraySlot(w - 75, h - 76, w, h, toThrow, kept), -1);
}

TEST_F(DiceThrowTest, ComputerDiceArePlacedShowingTheirFaces) {
  Vector3 places[5];
  for (int d = 0; d < 5; ++d)
    places[d].set(0.01f * d, 0.01f, 0.0f);
  const int faces[5] = {6, 2, 3, 4, 5};
  const int toThrow[5] = {1, 1, 1, 1, 0};
  game->fiveDiceMode = 1;
  table.placeDice(places, faces, toThrow);
  int read[5] = {0, 0, 0, 0, 0};
  table.readDiceFaces(read, toThrow);
  EXPECT_EQ(std::vector<int>(read, read + 5), (std::vector<int>{6, 2, 3, 4, 0}));
  EXPECT_FLOAT_EQ(body(4).position.x, 0.04f);
}

}  // namespace

namespace {

// The mode fell back (1280 x 1024 asked, 1024 x 768 given): a click on a
// kept die in the tray, as drawn at the real size, gives it back.
TEST_F(DiceThrowTest, TrayClicksAreTestedAtTheRealScreenSize) {
  struct FallBack : GamePlatform {
    bool screenSize(int &w, int &h) override {
      w = 1024;
      h = 768;
      return true;
    }
  } platform;
  game->bindServices(&widgets, &table, &platform);
  game->screenX = 1280;
  game->screenY = 1024;
  setThrow({1, 1, 1, 1, 1}, {1, 0, 0, 0, 0});
  EXPECT_EQ(table.pickDieInTray(1024 - 75, 768 - 50), 0);
  EXPECT_EQ(table.pickDieInTray(1280 - 75, 1024 - 50), -1);
  game->bindServices(&widgets, nullptr, nullptr);
}

}  // namespace
