// A box body seen in world space: its unit axes, half extents, centre and
// the fourteen reference points (eight corners, then the six face centres)
// that the box contact routines share.
#ifndef QUORVEL_PHYSICS_BOX_FRAME_H
#define QUORVEL_PHYSICS_BOX_FRAME_H

#include "math/rigid_body.h"
#include "math/vector.h"

// Sign factors along the box axes 0, 1, 2 of the reference points.
extern const float BOX_POINT_SIGNS[14][3];

struct BoxFrame {
  Vector3 centre;
  Vector3 axis[3];      // world directions of the box axes, unit length
  float halfExtent[3];
  Vector3 point[14];    // world reference points, filled by buildPoints

  // Axes from the body's current orientation (computed now, not cached).
  explicit BoxFrame(const RigidBody &body);
  void buildPoints(const RigidBody &body);
  // Half axis k: the world axis scaled by its half extent.
  Vector3 halfAxis(int k) const { return axis[k] * halfExtent[k]; }
};

#endif
