// The cameras, the dice shown and the tray of the dice-table view.
#include "game/rules/dice_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "game/rules/dice_throw.h"
#include "game/rules/game_app.h"

namespace {

TEST(DiceView, CamerasFollowTheTurn) {
  EXPECT_TRUE(usesOrbitCamera(ROLLING, true));
  EXPECT_FALSE(usesOrbitCamera(ROLLING, false));  // a computer's turn
  EXPECT_FALSE(usesOrbitCamera(CHOOSING, true));
  EXPECT_FALSE(usesOrbitCamera(MESSAGE, true));

  // The orbit keeps the eye's distance to the centre whatever the angles.
  Vector3 rest = orbitEye(0, 0);
  EXPECT_FLOAT_EQ(rest.x, 0.25f);
  EXPECT_FLOAT_EQ(rest.y, 0.17f);
  for (float e : {312.0f, 340.0f, 370.0f})
    for (float a : {0.0f, 90.0f, 233.0f})
      EXPECT_NEAR(orbitEye(e, a).length(), rest.length(), 1e-5f) << e << " " << a;
  // Turning about y leaves the height alone.
  EXPECT_NEAR(orbitEye(0, 90).y, 0.17f, 1e-6f);

  // Five columns at 800 x 600: (562 / 800 - 0.5) x 0.46666667.
  EXPECT_NEAR(fixedEyeX(800, 600, 5), 0.0945f, 1e-6f);
  EXPECT_NEAR(fixedEyeX(1024, 768, 2), ((1024 + 80 + 125) / 2 / 1024.0f - 0.5f) * 0.46666667f, 1e-6f);
  // At 5:4 the view is 0.4375 wide.
  EXPECT_NEAR(fixedEyeX(1280, 1024, 1), ((1280 + 40 + 125) / 2 / 1280.0f - 0.5f) * 0.4375f, 1e-6f);

  Matrix4 p = fixedProjection(800, 600);
  EXPECT_FLOAT_EQ(p.m[0][0], 4.2857142f);
  EXPECT_FLOAT_EQ(p.m[1][1], 5.7142859f);
  EXPECT_FLOAT_EQ(p.m[2][2], 0.50251257f);
  EXPECT_FLOAT_EQ(p.m[3][2], -0.0050251256f);
  EXPECT_FLOAT_EQ(p.m[3][3], 1.0f);
  // A unit of the table is as many pixels across as up on every screen.
  for (auto size : {std::pair<int, int>{800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}}) {
    Matrix4 q = fixedProjection(size.first, size.second);
    EXPECT_FLOAT_EQ(q.m[0][0] * float(size.first), q.m[1][1] * float(size.second)) << size.first;
    EXPECT_FLOAT_EQ(q.m[1][1], p.m[1][1]) << "0.35 high at " << size.first;
  }
}

// Where a world point falls in the orbit camera's view: x and y from -1 to
// 1 across the screen, and its depth in front of the eye.
struct ViewPoint {
  float x, y, depth;
};

ViewPoint orbitView(Vector3 p, float elevation, float azimuth, int width, int height) {
  Vector3 eye = orbitEye(elevation, azimuth);
  Vector3 direction = Vector3(0, 0, 0) - eye;
  direction.normalize();
  Matrix4 view;
  view.setIdentity();
  view.lookAt(eye, direction, 0);
  Vector3 v = p * view;
  float f = orbitFocalLength(width);
  return {v.x / v.z * 2 * f / float(width), v.y / v.z * 2 * f / float(height), v.z};
}

// The orbit camera shows the dice in the hand big enough to see their
// faces, and the whole area the dice are kept in, at every screen size and
// every angle a drag allows.
TEST(DiceView, OrbitCameraFramesTheHandAndTheTable) {
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto &size : sizes)
    for (float elevation : {0.0f, 312.0f, 340.0f, 360.0f, 370.0f})
      for (float azimuth : {0.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " elevation " +
                     std::to_string(elevation) + " azimuth " + std::to_string(azimuth));
        for (const Vector3 &hand : handPositions) {
          ViewPoint v = orbitView(hand, elevation, azimuth, size[0], size[1]);
          ASSERT_GT(v.depth, 0.0f);
          EXPECT_LT(std::fabs(v.x), 1.0f);
          EXPECT_LT(std::fabs(v.y), 1.0f);
          // A die's side, 0.01, in pixels.
          float pixels = orbitFocalLength(size[0]) * 0.01f / v.depth;
          EXPECT_GT(pixels, 0.025f * float(size[1]));
        }
        // The edge of the area the dice are turned back into.
        for (int a = 0; a < 16; ++a) {
          float angle = float(a) * 3.14159265f / 8;
          Vector3 edge(std::sqrt(0.009f) * std::cos(angle), 0.002f, std::sqrt(0.009f) * std::sin(angle));
          ViewPoint v = orbitView(edge, elevation, azimuth, size[0], size[1]);
          EXPECT_LT(std::fabs(v.x), 1.0f) << a;
          EXPECT_LT(std::fabs(v.y), 1.0f) << a;
        }
      }
}

// Kept dice leave the table for the tray, right to left in die order,
// whether kept in this throw or an earlier one; the click finds each.
TEST(DiceView, KeptDiceMoveFromTheTableToTheTray) {
  const int toThrow[5] = {1, 0, 1, 1, 1}, kept[5] = {0, 1, 1, 0, 1};
  const bool onTable[5] = {true, false, false, true, false};
  for (int d = 0; d < 5; ++d)
    EXPECT_EQ(dieOnTable(d, kept, toThrow, 1), onTable[d]) << d;
  EXPECT_FALSE(dieOnTable(3, kept, toThrow, 0)) << "one die while coefficients are rolled";
  EXPECT_TRUE(dieOnTable(0, kept, toThrow, 0));

  TraySlot slots[5];
  ASSERT_EQ(traySlots(1024, 768, toThrow, kept, slots), 3);
  const int dice[3] = {1, 2, 4}, xs[3] = {924, 864, 804};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slots[i].die, dice[i]);
    EXPECT_EQ(slots[i].x, xs[i]);
    EXPECT_EQ(slots[i].y, 693);
    // Die 1 was locked in an earlier throw: its slot does not give it back.
    int expected = dice[i] == 1 ? -1 : dice[i];
    EXPECT_EQ(pickTraySlot(xs[i] + 25, 693 + 25, 1024, 768, toThrow, kept), expected) << dice[i];
  }
}

TEST(DiceView, TheComputersSignBlinksEverySecond) {
  const struct {
    unsigned ms;
    bool lit;
  } cases[] = {{0, false}, {1000, false}, {1001, true}, {1999, true}, {2000, false}, {3500, true}};
  for (const auto &c : cases)
    EXPECT_EQ(automaticSignLit(c.ms), c.lit) << c.ms;
}

}  // namespace
