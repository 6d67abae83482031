// Camera and light nodes: the projection and view a camera sets, its
// fall-backs for sizes that would divide by zero, and the point light a
// light sets.
#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/camera_light.h"
#include "scene/virtual_screen.h"
#include "script_fixture.h"

namespace {

// A perspective camera sees with the aspect of the screen it is drawn on,
// or without one its own width / height (800 / 600 is 1.333, not the
// integer 1): a square stays square.
TEST(CameraProjection, PerspectiveUsesTheScreensAspect) {
  Camera camera;
  camera.fov = 90.0f;
  camera.nearPlane = 2.0f;
  camera.farPlane = 10.0f;
  Matrix4 m = cameraProjection(camera);
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m.m[0][0], m.m[1][1] * 600.0f / 800.0f);
  EXPECT_FLOAT_EQ(m.m[2][2], 10.0f / 8.0f);
  EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], 20.0f / -8.0f);
  EXPECT_FLOAT_EQ(m.m[3][3], 0.0f);
  EXPECT_FLOAT_EQ(m.m[0][1], 0.0f);
  camera.width = 400;  // narrower than high
  EXPECT_FLOAT_EQ(cameraProjection(camera).m[0][0], m.m[1][1] * 600.0f / 400.0f);
  for (float screen : {800.0f / 600.0f, 1280.0f / 1024.0f, 1920.0f / 1080.0f})
    EXPECT_FLOAT_EQ(cameraProjection(camera, screen).m[0][0], m.m[1][1] / screen) << screen;
}

// Sizes that would divide by zero take the virtual screen's instead.
TEST(CameraProjection, UnusableSizesFallBackToTheVirtualScreen) {
  struct Case {
    int ortho, width, height;
    float m00, m11;  // expected, for fov 90 (c = 1)
  };
  const float screenAspect = float(MENU_SCREEN_WIDTH) / float(MENU_SCREEN_HEIGHT);
  for (Case c :
       {Case{0, 800, 0, 1.0f / screenAspect, 1.0f}, Case{0, 0, 600, 1.0f / screenAspect, 1.0f},
        Case{0, 0, 0, 1.0f / screenAspect, 1.0f}, Case{1, 0, 256, 2.0f / MENU_SCREEN_WIDTH, 2.0f / 256},
        Case{1, 512, 0, 2.0f / 512, 2.0f / MENU_SCREEN_HEIGHT}}) {
    Camera camera;
    camera.fov = 90.0f;
    camera.ortho = c.ortho;
    camera.width = c.width;
    camera.height = c.height;
    camera.nearPlane = camera.farPlane = 5.0f;  // equal planes: one unit apart
    Matrix4 m = cameraProjection(camera);
    for (float x : m.m[0])
      EXPECT_TRUE(std::isfinite(x));
    for (int r = 1; r < 4; r++)
      for (float x : m.m[r])
        EXPECT_TRUE(std::isfinite(x)) << c.width << "x" << c.height;
    EXPECT_NEAR(m.m[0][0], c.m00, 1e-5f) << c.ortho << " " << c.width << "x" << c.height;
    EXPECT_NEAR(m.m[1][1], c.m11, 1e-5f) << c.ortho << " " << c.width << "x" << c.height;
  }
}

TEST(CameraProjection, OrthographicMapsTheBoxToTheUnitCube) {
  Camera camera;
  camera.ortho = 1;
  camera.width = 1024;
  camera.height = 768;
  camera.nearPlane = 1.0f;
  camera.farPlane = 101.0f;
  Matrix4 m = cameraProjection(camera);
  Vector3 corner = Vector3(512.0f, 384.0f, 101.0f) * m;
  EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.z, 1.0f, 1e-5f);
  EXPECT_NEAR((Vector3(0, 0, 1.0f) * m).z, 0.0f, 1e-5f);
}

// On a screen of another shape the box is seen whole and unstretched: one
// unit is as many pixels across as up, and the box reaches two opposite
// edges of the screen.
TEST(CameraProjection, OrthographicBoxKeepsItsShapeOnAnyScreen) {
  Camera camera;
  camera.ortho = 1;
  camera.width = 1024;
  camera.height = 768;
  for (auto size : {std::pair<int, int>{800, 600}, {1280, 1024}, {1920, 1080}, {1024, 1024}}) {
    const float w = float(size.first), h = float(size.second);
    Matrix4 m = cameraProjection(camera, w / h);
    EXPECT_FLOAT_EQ(m.m[0][0] * w, m.m[1][1] * h) << w << "x" << h;
    const float x = 512.0f * m.m[0][0], y = 384.0f * m.m[1][1];
    EXPECT_LE(x, 1.0f + 1e-6f);
    EXPECT_LE(y, 1.0f + 1e-6f);
    EXPECT_FLOAT_EQ(std::max(x, y), 1.0f) << w << "x" << h;
  }
}

// The view looks along the rotated -z axis from the camera's own position;
// a point straight ahead lands on the view axis.
TEST(CameraView, DirectionReferenceAndAxis) {
  Camera camera;
  Vector3 d;
  cameraView(camera, &d);
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, 0.0f, 1e-6f);
  EXPECT_NEAR(d.z, -1.0f, 1e-6f);
  EXPECT_NEAR(lookAtReference.y, 1.0f, 1e-6f);
  for (float yaw : {0.0f, 30.0f, 135.0f}) {
    camera.position[0] = 5.0f;
    camera.position[2] = -7.0f;
    camera.rotation[1] = yaw;
    camera.rotation[0] = 10.0f;
    Matrix4 view = cameraView(camera, &d);
    Vector3 eye(5.0f, 0.0f, -7.0f);
    Vector3 ahead = (eye + d * 50.0f) * view;
    EXPECT_NEAR(ahead.x, 0.0f, 1e-3f) << yaw;
    EXPECT_NEAR(ahead.y, 0.0f, 1e-3f) << yaw;
    EXPECT_NEAR(std::fabs(ahead.z), 50.0f, 1e-2f) << yaw;
    EXPECT_NEAR(d.length(), 1.0f, 1e-5f);
  }
  setLookAtReference(0.0f, -1.0f, 0.0f);
}

class CameraLightDrawing : public ScriptTest {};

TEST_F(CameraLightDrawing, CameraSetsProjectionAndViewOnTheRenderer) {
  ASSERT_TRUE(run("createCamera('C', 1, 1000, 0, 70) setPosition(0, 0, 300) setRotation(0, 180, 0)"));
  Camera *camera = node<Camera>("C");
  camera->render();
  Matrix4 projection = cameraProjection(*camera, 800.0f / 600.0f);  // the fixture's screen
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      EXPECT_FLOAT_EQ(renderer->projectionMatrix.m[r][c], projection.m[r][c]);
  EXPECT_NEAR(camera->viewDirection[2], 1.0f, 1e-5f);
  Vector3 d;
  Matrix4 view = cameraView(*camera, &d);
  EXPECT_FLOAT_EQ(renderer->viewMatrix.m[3][2], view.m[3][2]);
  setLookAtReference(0.0f, -1.0f, 0.0f);
}

// A light sets the point light of its slot at its own position; animating
// its red channel changes the light's colour in the next frame.
TEST_F(CameraLightDrawing, LightSetsItsPointLight) {
  ASSERT_TRUE(
      run("createLight('L', 3, 0.25, 800) setPosition(1, 2, 3) setColor(0.5, 0.5, 0.5, 1) "
          "setAnimation('RED', 1, 0, 0) animate('L') setCurve('COLOR_R', 1) "
          "addKeyFrame(0, 'COLOR_R', 1, 'LINEAR') endAnim()"));
  Light *light = node<Light>("L");
  light->render();
  const LightSlot &slot = renderer->lights[3];
  EXPECT_EQ(slot.enabled, 1);
  EXPECT_FLOAT_EQ(slot.position.z, 3.0f);
  EXPECT_FLOAT_EQ(slot.attenuation, 0.25f);
  EXPECT_FLOAT_EQ(slot.range, 800.0f);
  EXPECT_FLOAT_EQ(slot.diffuse[0], 0.5f);
  EXPECT_TRUE(rec.hasCall("SetRenderState(LIGHTING, TRUE)"));
  scene.startAnimation(scene.findAnimationByName("RED")->id, 0);
  scene.processEvents(16.0f);
  light->render();
  EXPECT_FLOAT_EQ(slot.diffuse[0], 1.0f);
}

}  // namespace
