// Camera and light nodes: what the menu scene is seen through and lit by.
// They take part in trees and animations like every node; what they hand
// to the renderer is read from these fields by the drawing code.
#ifndef QUORVEL_SCENE_CAMERA_LIGHT_H
#define QUORVEL_SCENE_CAMERA_LIGHT_H

#include <cstdint>

#include "scene/node.h"

class CameraBase : public Node {
public:
  int32_t ortho = 0;     // non-zero: orthographic projection
  float fov = 80.0f;     // vertical field of view, degrees (perspective)
  int32_t width = 800;   // orthographic width; also the aspect's numerator
  int32_t height = 600;  // orthographic height; also the aspect's denominator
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
};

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
  const Matrix4 *getWorldMatrix() const override { return &world; }
};

#endif
