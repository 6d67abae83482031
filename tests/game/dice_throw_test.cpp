// The dice throw against a recording world: the order of the physics
// calls, the hand spin, the containment and damping, the bounce sound, the
// motion test, the reading of the faces and the picking.
#include <cmath>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "game/dice_throw.h"
#include "game/dice_view.h"
#include "game_fakes.h"
#include "render/gfx/recording/gfx_recording.h"
#include "render/renderer.h"

namespace {

class RecordingWorld : public DiceWorld {
public:
  std::vector<std::string> calls;
  std::vector<RigidBody *> bodies;
  float g = 9.81f;
  float timeStep = -1.0f;
  std::function<void()> onStep;

  float gravity() const override { return g; }
  void setGravity(float v) override { g = v; calls.push_back("gravity " + number(v)); }
  void clearPlanes() override { calls.push_back("clearPlanes"); }
  void reset() override { bodies.clear(); calls.push_back("reset"); }
  int addPlane(float a, float b, float c, float d, float r, float f) override {
    calls.push_back("plane " + number(a) + " " + number(b) + " " + number(c) + " " + number(d) +
                    " " + number(r) + " " + number(f));
    return 0;
  }
  int addBody(RigidBody *body) override {
    bodies.push_back(body);
    calls.push_back("body");
    return static_cast<int>(bodies.size()) - 1;
  }
  void setSubsteps(int n) override { calls.push_back("substeps " + std::to_string(n)); }
  void selectStepMode1() override { calls.push_back("mode1"); }
  void setSeparation(int f) override { calls.push_back("separation " + std::to_string(f)); }
  void setRestCountdown(int n) override { calls.push_back("countdown " + std::to_string(n)); }
  void resetBodies() override { calls.push_back("resetBodies"); }
  void setTimeStep(float t) override { timeStep = t; }
  void step() override {
    if (onStep) onStep();
  }

  static std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
};

class RecordingSound : public SoundPlayer {
public:
  std::vector<std::pair<int, int>> played;
  void playSound(int id, int volume) override { played.push_back({id, volume}); }
};

struct DiceThrowTest : ::testing::Test, GameFixture {
  RecordingWorld world;
  RecordingSound sound;
  DiceThrow table{*game, world, sound};

  DiceThrowTest() { game->bindServices(&widgets, &table, nullptr); }
  // The game outlives these members: it is unbound before they go.
  ~DiceThrowTest() override { game->bindServices(&widgets, nullptr, nullptr); }
  RigidBody &body(int d) { return table.dice[d].body; }
  void setThrow(std::vector<int> toThrow, std::vector<int> kept, int fiveDiceMode = 1) {
    for (int d = 0; d < 5; ++d) {
      game->toThrow[d] = toThrow[d];
      game->kept[d] = kept[d];
    }
    game->fiveDiceMode = fiveDiceMode;
  }
};

TEST_F(DiceThrowTest, PrepareRebuildsTheWorldWithTheDiceOfTheThrow) {
  setThrow({1, 0, 1, 1, 0}, {0, 1, 0, 0, 1});
  body(2).velocity.set(1, 2, 3);
  body(2).position.set(0.3f, 0.0f, 0.0f);
  body(2).resting = 1;
  table.prepareThrow(game->toThrow, 1);
  const std::vector<std::string> expected = {
    "gravity 0", "clearPlanes", "reset", "plane 0 1 0 -0.002 0.5 0.7", "body", "body", "body",
    "gravity 0", "substeps 10", "mode1", "separation 1", "countdown 1", "resetBodies"};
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
  for (int frame = 0; frame < 5; ++frame) table.stepDice(*game, 16.0f);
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
    for (int d : bouncing) body(d).velocity.y = 0.5f;
  };
  auto frame = [&](std::vector<int> b) {
    for (int d = 0; d < 5; ++d) body(d).velocity.y = -0.5f;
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
  for (int d = 0; d < 5; ++d) body(d).position.set(0, 0.007f, 0);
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
    if (axis.lengthSquared() == 0.0f) continue;
    b.orientation.setAxisAngle(axis, static_cast<float>(std::rand() % 628) * 0.01f);
    Matrix4 r;
    b.rotationMatrix(r);
    const Vector3 local[6] = {Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(1, 0, 0),
                              Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)};
    int face = upperFace(b), best = 1;
    for (int f = 2; f <= 6; ++f)
      if ((local[f - 1] * r).y > (local[best - 1] * r).y) best = f;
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

// A camera of the table set on a renderer over the recording backend as
// the table's drawing sets it. Where a point shows comes from the
// transforms the device received and the layer's screen rule (pixel
// centres at whole coordinates, row 0 at the top), that is from the frame
// as drawn, not from the copies the renderer keeps; the ray is the one the
// drawing records.
enum class View { FROM_ABOVE, ORBIT };

class Camera {
public:
  static const int W = 800, H = 600;

  // From above: the fixed camera's orthographic view, beside a grid of two
  // columns. Orbit: the orbit camera's perspective, turned a little.
  explicit Camera(View view) {
    EXPECT_EQ(renderer.setVideoMode(W, H, 2), 1);
    Vector3 eye(fixedEyeX(W, H, 2), 1.0f, 0), direction(0, -1, 0);
    if (view == View::ORBIT) {
      renderer.nearPlane = 0.01f;
      renderer.farPlane = 100.0f;
      renderer.focalLength = orbitFocalLength(W);
      renderer.setPerspective();
      eye = orbitEye(320.0f, 35.0f);
      direction = Vector3(0, 0, 0) - eye;
      direction.normalize();
    } else {
      renderer.setProjectionMatrix(fixedProjection(W, H));
    }
    Matrix4 m;
    m.setIdentity();
    m.lookAt(eye, direction, 0);
    renderer.setViewMatrix(m);
  }
  ~Camera() { renderer.releaseAll(); }
  Camera(const Camera &) = delete;
  Camera &operator=(const Camera &) = delete;

  // The pixel showing p.
  void pixelOf(Vector3 p, int &x, int &y) {
    GfxMatrix view, projection, m;
    renderer.device->getTransform(GFX_TS_VIEW, &view);
    renderer.device->getTransform(GFX_TS_PROJECTION, &projection);
    gfxMatrixMultiply(&m, view, projection);
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = p.x * m.m[k] + p.y * m.m[4 + k] + p.z * m.m[8 + k] + m.m[12 + k];
    x = static_cast<int>(std::floor((c[0] / c[3] + 1) / 2 * W + 0.5f));
    y = static_cast<int>(std::floor((1 - c[1] / c[3]) / 2 * H + 0.5f));
  }
  PickRay ray(int x, int y) {
    PickRay r;
    EXPECT_TRUE(renderer.screenRay(static_cast<float>(x), static_cast<float>(y), &r.eye, &r.point));
    return r;
  }

private:
  GfxRecording backend;
  Renderer renderer{&backend};
};

TEST_F(DiceThrowTest, PicksTheDieUnderTheCursorOfTheCameraThatDrew) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  const Vector3 places[5] = {Vector3(0.07f, 0.007f, 0.02f), Vector3(-0.06f, 0.007f, 0.03f),
                             Vector3(0.06f, 0.007f, -0.04f), Vector3(-0.02f, 0.007f, 0.07f),
                             Vector3(-0.03f, 0.007f, -0.07f)};
  for (int d = 0; d < 5; ++d) body(d).position = places[d];
  Camera above(View::FROM_ABOVE), orbit(View::ORBIT);
  for (Camera *camera : {&above, &orbit})
    for (int d = 0; d < 5; ++d) {
      int x, y;
      camera->pixelOf(places[d], x, y);
      ASSERT_TRUE(x >= 0 && x < Camera::W && y >= 0 && y < Camera::H) << d;
      // Off the middle row, where a ray mirrored about it would find the
      // die too.
      ASSERT_GT(std::abs(y - Camera::H / 2), 20) << d;
      table.setPickRay(camera->ray(x, y));
      EXPECT_EQ(table.pickDieInScene(x, y), d) << "die " << d << " at (" << x << ", " << y << ")";
    }
  table.setPickRay(above.ray(5, 5));
  EXPECT_EQ(table.pickDieInScene(5, 5), -1);
  // Dice out of the throw are not picked.
  game->toThrow[2] = 0;
  int x, y;
  above.pixelOf(places[2], x, y);
  table.setPickRay(above.ray(x, y));
  EXPECT_EQ(table.pickDieInScene(x, y), -1);
}

TEST_F(DiceThrowTest, TheNearestOfTwoDiceOnTheRayWins) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  for (int d = 0; d < 5; ++d) body(d).position.set(0.5f, 0.007f, 0.5f);
  body(3).position.set(0, 0.007f, 0);
  body(1).position.set(0, 0.05f, 0);  // above die 3, nearer the eye
  Camera top(View::FROM_ABOVE);
  int x, y;
  top.pixelOf(Vector3(0, 0.007f, 0), x, y);
  table.setPickRay(top.ray(x, y));
  EXPECT_EQ(table.pickDieInScene(x, y), 1);
  // Dice 0, 2 and 4 lie in one place: the first in index order wins.
  top.pixelOf(Vector3(0.5f, 0.007f, 0.5f), x, y);
  table.setPickRay(top.ray(x, y));
  EXPECT_EQ(table.pickDieInScene(x, y), 0);
}

TEST_F(DiceThrowTest, ComputerDiceArePlacedShowingTheirFaces) {
  Vector3 places[5];
  for (int d = 0; d < 5; ++d) places[d].set(0.01f * d, 0.01f, 0.0f);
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
