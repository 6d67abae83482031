// Camera and light nodes: what the menu scene is seen through and lit by.
// They take part in trees and animations like every node. Drawing a camera
// sets the renderer's projection and view; drawing a light sets one point
// light of the renderer.
#ifndef QUORVEL_SCENE_CAMERA_LIGHT_H
#define QUORVEL_SCENE_CAMERA_LIGHT_H

#include <cstdint>

#include "scene/node.h"

class CameraBase : public Node {
public:
  int32_t ortho = 0;     // non-zero: orthographic projection
  float fov = 80.0f;     // vertical field of view, degrees (perspective)
  int32_t width = 800;   // orthographic width; the aspect's numerator without a screen
  int32_t height = 600;  // orthographic height; the aspect's denominator without a screen
  float nearPlane = 0.0f;
  float farPlane = 1000.0f;
  float viewDirection[3] = {0, 0, 0};  // written by each draw

  CameraBase() { kind = KIND_CAMERA; }
};

// Keeps its own matrix but gives its children none: they are placed by
// their local matrix alone.
class Camera : public CameraBase {
public:
  Matrix4 matrix;

  void updateTransform() override;
  // Sets the projection and the view on the scene's renderer (when it has
  // one) and stores the view direction.
  void render() override;
};

// The camera's projection, row-major for row vectors, for a screen of the
// given aspect (width / height; 0 for none). A perspective camera takes
// the screen's aspect, or without one its own width / height (the 1024 x
// 768 virtual screen's when either is not positive). An orthographic
// camera sees its width x height box (a zero side: the virtual screen's),
// widened along one side to the screen's aspect so that nothing is
// stretched. Equal near and far planes are taken one unit apart.
Matrix4 cameraProjection(const CameraBase &camera, float screenAspect = 0.0f);
// The camera's view from its own position and rotation (not its world
// matrix); direction receives the unit direction it looks along. Sets the
// look-at reference from the rotation, which stays set.
Matrix4 cameraView(const CameraBase &camera, Vector3 *direction);

class LightBase : public Node {
public:
  float lightColour[3] = {0.8f, 0.8f, 0.8f};
  float attenuation = 0.0f;  // linear attenuation of the point light
  float range = 10000.0f;
  int32_t slot = 0;  // renderer light slot, set before each draw

  LightBase() { kind = KIND_LIGHT; }
};

class Light : public LightBase {
public:
  Matrix4 world;

  // The common update; the light colour follows the world colour.
  void updateTransform() override;
  // Light colour := own colour; lighting on; point light at the light's
  // own position in its slot, enabled (on the scene's renderer).
  void render() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
};

#endif
