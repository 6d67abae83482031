// Quaternion arithmetic of the world step (w first).
#ifndef QUORVEL_PHYSICS_QUATERNION_OPS_H
#define QUORVEL_PHYSICS_QUATERNION_OPS_H

#include "math/vector.h"

inline Quaternion quaternionAdd(const Quaternion &a, const Quaternion &b) {
  return Quaternion(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z);
}

inline Quaternion quaternionScale(float s, const Quaternion &q) {
  return Quaternion(s * q.w, s * q.x, s * q.y, s * q.z);
}

// (0, v) times q: the rate of change of q under the angular velocity v.
inline Quaternion vectorTimesQuaternion(Vector3 v, const Quaternion &q) {
  return Quaternion(0.0f, v.x, v.y, v.z) * q;
}

// q advanced by the angular velocity w over the time h, normalised.
inline Quaternion advanceOrientation(const Quaternion &q, Vector3 w, float h) {
  Quaternion r = quaternionAdd(q, quaternionScale(0.5f * h, vectorTimesQuaternion(w, q)));
  r.normalize();
  return r;
}

#endif
