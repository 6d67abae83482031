// The dice picked on the table through the camera that drew them.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dice_throw_fixture.h"
#include "game/rules/dice_view.h"
#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"

namespace {

// A camera of the table set on a renderer over the recording backend as
// the table's drawing sets it. Where a point shows comes from the
// transforms the device received and the layer's screen rule (pixel
// centres at whole coordinates, row 0 at the top), that is from the frame
// as drawn, not from the copies the renderer keeps; the ray is the one the
// drawing records.
enum class View { FROM_ABOVE, ORBIT };

// Five dice lying apart on the table.
const Vector3 SCATTERED_DICE[5] = {Vector3(0.07f, 0.007f, 0.02f), Vector3(-0.06f, 0.007f, 0.03f),
                                   Vector3(0.06f, 0.007f, -0.04f), Vector3(-0.02f, 0.007f, 0.07f),
                                   Vector3(-0.03f, 0.007f, -0.07f)};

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
    for (int k = 0; k < 4; ++k)
      c[k] = p.x * m.m[k] + p.y * m.m[4 + k] + p.z * m.m[8 + k] + m.m[12 + k];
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
  RenderCore renderer{&backend};
};

TEST_F(DiceThrowTest, PicksTheDieUnderTheCursorOfTheCameraThatDrew) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  for (int d = 0; d < 5; ++d)
    body(d).position = SCATTERED_DICE[d];
  Camera above(View::FROM_ABOVE), orbit(View::ORBIT);
  for (Camera *camera : {&above, &orbit})
    for (int d = 0; d < 5; ++d) {
      int x, y;
      camera->pixelOf(SCATTERED_DICE[d], x, y);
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
  above.pixelOf(SCATTERED_DICE[2], x, y);
  table.setPickRay(above.ray(x, y));
  EXPECT_EQ(table.pickDieInScene(x, y), -1);
}

// The frame records its rays once, wherever the mouse is; a click made
// later anywhere on the screen finds the die drawn under it.
TEST_F(DiceThrowTest, PicksTheDieUnderAClickMadeAfterTheFrameWasDrawn) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  for (int d = 0; d < 5; ++d)
    body(d).position = SCATTERED_DICE[d];
  Camera above(View::FROM_ABOVE), orbit(View::ORBIT);
  for (Camera *camera : {&above, &orbit}) {
    table.setPickRays(PickRays::fromCorners(camera->ray(0, 0), camera->ray(Camera::W, 0),
                                            camera->ray(0, Camera::H), Camera::W, Camera::H));
    for (int d = 0; d < 5; ++d) {
      int x, y;
      camera->pixelOf(SCATTERED_DICE[d], x, y);
      EXPECT_EQ(table.pickDieInScene(x, y), d) << "die " << d << " at (" << x << ", " << y << ")";
    }
    EXPECT_EQ(table.pickDieInScene(5, 5), -1);
  }
}

TEST_F(DiceThrowTest, TheNearestOfTwoDiceOnTheRayWins) {
  setThrow({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0});
  for (int d = 0; d < 5; ++d)
    body(d).position.set(0.5f, 0.007f, 0.5f);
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

}  // namespace
