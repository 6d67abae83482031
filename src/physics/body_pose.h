// A body's cached pose, which the contact routines and the solvers read:
// its rotation and world matrices, and its inertia turned into the world.
#ifndef QUORVEL_PHYSICS_BODY_POSE_H
#define QUORVEL_PHYSICS_BODY_POSE_H

#include "math/matrix4.h"
#include "math/rigid_body.h"

// The rotation and world matrices of the body's present pose.
inline void cachePose(RigidBody &b) {
  b.rotationMatrix(b.rotationMatrixCache);
  b.worldMatrix(b.worldMatrixCache);
}

// The pose cached, and the body's inertia turned with it.
inline void refreshPose(RigidBody &b) {
  cachePose(b);
  const Matrix4 &r = b.rotationMatrixCache;
  Matrix4 rt;
  rt.setTranspose(r);
  b.worldInverseInertia = rt * b.inverseInertia * r;
  b.worldInertia = rt * b.inertia * r;
}

#endif
