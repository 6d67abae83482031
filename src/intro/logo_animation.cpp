/*
 * Runs the turn down to zero and then the fade, or both in the same call once skip is set.
 */
#include "intro/logo_animation.h"

#include <algorithm>

bool LogoAnimation::advance(float h) {
  if (angle > 0.0f) {
    angle -= 5.0f * h;
    intensity = angle / 720.0f;
    eyeZ = 3.0f * intensity - 3.1f;
    intensity = std::max(intensity, 0.0f);
    angle = std::max(angle, 0.0f);
    if (!skip)
      return false;
  }
  if (fade > 0.0f) {
    fade = std::max(fade - 4.0f * h, 0.0f);
    return false;
  }
  return true;
}
