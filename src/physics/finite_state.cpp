// Bodies whose state is not a finite number. Such a body hands NaN or
// infinite values to every partner it touches, and its search for static
// contacts lists every triangle of a mesh; it is stopped instead, left out
// of every contact and correction, and named once in a message, until its
// owner gives it a finite state again.
#include <cmath>
#include <cstdio>

#include "physics/physics_world.h"

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The first part of the body's state that is not finite, or null.
const char *nonFinitePart(const RigidBody &b) {
  const Quaternion &q = b.orientation;
  if (!finite(b.position))
    return "position";
  if (!finite(b.velocity))
    return "velocity";
  if (!(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)))
    return "orientation";
  if (!finite(b.spin))
    return "spin";
  if (!finite(b.force))
    return "force";
  if (!finite(b.torque))
    return "torque";
  return nullptr;
}

}  // namespace

void PhysicsWorld::stopNonFiniteBodies() {
  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    const char *part = nonFinitePart(b);
    if (!part) {
      nonFinite[i] = 0;
      continue;
    }
    if (!nonFinite[i])
      std::fprintf(stderr,
                   "Physics world: body %d has a %s that is not a finite number: it is stopped "
                   "and takes part in no contact until it has a finite state\n",
                   i, part);
    nonFinite[i] = 1;
    b.velocity = b.spin = b.force = b.torque = Vector3();
    impactForce[i] = impactTorque[i] = Vector3();
    b.resting = 0;
    b.contactMarks = 0;
    for (int j = 0; j < bodyCount; j++) {
      clearCandidatePair(j * 64 + i);
      clearCandidatePair(i * 64 + j);
    }
  }
}
