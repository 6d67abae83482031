#include "scene/camera_light.h"

void Camera::updateTransform() {
  composeWorld(matrix);
}

void Light::updateTransform() {
  composeWorld(world);
  for (int i = 0; i < 3; i++)
    lightColour[i] = worldColour[i];
}
