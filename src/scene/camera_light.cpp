/*
 * Turns camera and light nodes into renderer state at each draw, looking the renderer up through
 * the current scene every time. A camera draw works out the screen's aspect, then the projection,
 * then the view, and keeps the view direction for its caller. Drawing uses the node's own
 * position, rotation and colour, while the matrices composed by updateTransform are not read here.
 * Without a renderer the node's own fields are still updated, but nothing is sent.
 */
#include "scene/camera_light.h"

#include <cmath>

#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/virtual_screen.h"

static Renderer *sceneRenderer() {
  Scene *scene = currentScene();
  return scene ? scene->getRenderer() : nullptr;
}

void Camera::updateTransform() { composeWorld(matrix); }

// The camera's own aspect: width / height, or the virtual screen's when
// either is not positive.
static float ownAspect(const CameraBase &camera) {
  if (camera.width > 0 && camera.height > 0)
    return static_cast<float>(camera.width) / static_cast<float>(camera.height);
  return static_cast<float>(MENU_SCREEN_WIDTH) / static_cast<float>(MENU_SCREEN_HEIGHT);
}

Matrix4 cameraProjection(const CameraBase &camera, float screenAspect) {
  Matrix4 m;
  m.set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  float nearPlane = camera.nearPlane;
  // Equal planes would divide by zero in the depth terms of both projections.
  float farPlane = camera.farPlane == camera.nearPlane ? camera.nearPlane + 1.0f : camera.farPlane;
  if (camera.ortho != 0) {
    // Only a zero side is replaced; a negative one stays and skips the widening below.
    float width = static_cast<float>(camera.width != 0 ? camera.width : MENU_SCREEN_WIDTH);
    float height = static_cast<float>(camera.height != 0 ? camera.height : MENU_SCREEN_HEIGHT);
    // The box is widened along one side to the screen's shape, so that it
    // is seen whole and unstretched on any screen.
    if (screenAspect > 0.0f && width > 0.0f && height > 0.0f) {
      // An 800 x 600 box on a 16:9 screen becomes about 1067 x 600; at aspect 1.25 it becomes 800
      // x 640. Neither side ever shrinks.
      if (screenAspect > width / height)
        width = height * screenAspect;
      else
        height = width / screenAspect;
    }
    m.m[0][0] = 2.0f / width;
    m.m[1][1] = 2.0f / height;
    m.m[2][2] = 1.0f / (farPlane - nearPlane);
    // With the scale above, this maps the near plane to depth 0 and the far plane to 1.
    m.m[3][2] = nearPlane / (nearPlane - farPlane);
    m.m[3][3] = 1.0f;
    return m;
  }
  float aspect = screenAspect > 0.0f ? screenAspect : ownAspect(camera);
  float h = camera.fov * 0.01745328f * 0.5f;
  // Cotangent of half the vertical angle, about 1.19 for 80 degrees; an angle of 0 would divide by
  // zero.
  float c = std::cos(h) / std::sin(h);
  m.m[0][0] = c / aspect;
  m.m[1][1] = c;
  m.m[2][2] = farPlane / (farPlane - nearPlane);
  // Copies view z into w, so the later divide by w shrinks distant things.
  m.m[2][3] = 1.0f;
  m.m[3][2] = nearPlane * farPlane / (nearPlane - farPlane);
  m.m[3][3] = 0.0f;
  return m;
}

Matrix4 cameraView(const CameraBase &camera, Vector3 *direction) {
  Matrix4 r;
  r.rotateEuler(camera.rotation[0], camera.rotation[1], camera.rotation[2]);
  // The negated third column is the direction looked along; an identity rotation gives (0, 0, -1).
  Vector3 d(-r.m[0][2], -r.m[1][2], -r.m[2][2]);
  d.normalize();
  // Set before lookAt from the rotation's second column, so that the reference belongs to this
  // camera and not to an earlier one.
  setLookAtReference(r.m[0][1], r.m[1][1], r.m[2][1]);
  Matrix4 view;
  view.lookAt(Vector3(camera.position[0], camera.position[1], camera.position[2]), d, 0.0f);
  if (direction)
    *direction = d;
  return view;
}

// The scene is seen with the shape of the screen it is drawn on.
void Camera::render() {
  Renderer *renderer = sceneRenderer();
  // Stays 0 without a usable screen size, which makes cameraProjection fall back to the camera's
  // own shape.
  float screenAspect = 0.0f;
  if (renderer && renderer->screenWidth > 0 && renderer->screenHeight > 0)
    screenAspect = static_cast<float>(renderer->screenWidth) * renderer->pixelAspect /
                   static_cast<float>(renderer->screenHeight);
  Matrix4 projection = cameraProjection(*this, screenAspect);
  if (renderer)
    renderer->setProjectionMatrix(projection);
  Vector3 d;
  Matrix4 view = cameraView(*this, &d);
  // Stored with or without a renderer; the menu drawing reads it right after this call to sort
  // nodes by depth.
  viewDirection[0] = d.x;
  viewDirection[1] = d.y;
  viewDirection[2] = d.z;
  if (renderer)
    renderer->setViewMatrix(view);
}

void Light::updateTransform() {
  composeWorld(world);
  for (int i = 0; i < 3; i++)
    lightColour[i] = worldColour[i];
}

void Light::render() {
  // Done before the renderer check, so the draw replaces the colour left by updateTransform in
  // either case.
  for (int i = 0; i < 3; i++)
    lightColour[i] = colour[i];
  Renderer *renderer = sceneRenderer();
  if (!renderer)
    return;
  renderer->setState(STATE_LIGHTING, 1);
  // The slot must already be set by the caller; two lights drawn with the same slot would share
  // one renderer light.
  renderer->setPointLight(slot, position[0], position[1], position[2], lightColour[0], lightColour[1],
                          lightColour[2], attenuation, range);
  renderer->enableLight(slot);
}
