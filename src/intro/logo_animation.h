// The values the logo animates by: the turn left to go, the intensity of
// the glow and the camera distance that follow it, and the fade to black.
#ifndef QUORVEL_INTRO_LOGO_ANIMATION_H
#define QUORVEL_INTRO_LOGO_ANIMATION_H

struct LogoAnimation {
  float angle = 720.0f;    // degrees left to turn about y
  float intensity = 1.0f;  // angle / 720
  float eyeZ = -0.1f;      // 3 x intensity - 3.1
  float fade = 256.0f;     // counts down to 0 while the screen goes black
  bool skip = false;       // a key was released: fade at once

  // Advances by the half frame h; true once the fade had already ended.
  bool advance(float h);
  // Whether this frame draws the black fade quad.
  bool fading() const { return angle <= 0.0f || skip; }
};

#endif
