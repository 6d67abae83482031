// A body striking a plane or a static item, as both solver modes answer
// it: the surface of the partner code, the motion of the contact point,
// the impulse along the normal bent by the friction, and the event the
// strike records.
#include "physics/contact_motion.h"

using namespace contact_motion;

bool PhysicsWorld::staticContactOf(int i, Vector3 vi, int code, Vector3 n, Vector3 P, StaticContact &sc) {
  if (!surfaceOf(code, sc.friction, sc.restitution))
    return false;
  RigidBody &bi = *bodies[i];
  sc.code = code;
  sc.n = n;
  sc.P = P;
  clipDisplacement(bi, n);
  sc.r = P - bi.position;
  sc.u = vi + bi.spin.cross(sc.r);
  sc.vn = sc.u.dot(n);
  return true;
}

// The friction bends the impulse away from the point's motion; when that
// direction's denominator is unsafe the plain normal takes its place, and
// when even that is unsafe there is no impulse.
void PhysicsWorld::strikeStatic(int i, const StaticContact &sc, float share, float dt) {
  RigidBody &bi = *bodies[i];
  const float mi = bi.mass;
  const float floor = SAFE_DENOMINATOR_SHARE / mi;
  const Vector3 n = sc.n, r = sc.r;
  Vector3 d = n - limitToUnit(sc.u) * sc.friction;
  float denom = responseAlong(n, d, r, mi, bi.worldInverseInertia);
  if (!safeDenominator(denom, floor)) {
    d = n;
    denom = responseAlong(n, n, r, mi, bi.worldInverseInertia);
  }
  if (!safeDenominator(denom, floor))
    return;
  const float lambda = -(1.0f + sc.restitution) * sc.vn / denom;
  if (eventsEnabled) {
    ContactEvent *ev = appendEvent();
    ev->kind = isPlaneCode(sc.code) ? EVENT_PLANE : EVENT_STATIC;
    ev->code = -sc.vn < SLOW_EVENT_SPEED ? EVENT_SLOW : EVENT_IMPACT;
    ev->point = sc.P;
    ev->body = i;
    ev->partner = isPlaneCode(sc.code) ? sc.code : itemOfCode(sc.code);
    ev->speed = sc.vn;
  }
  const Vector3 J = d * (lambda / share);
  bi.force += J / dt;
  bi.torque += r.cross(J) / dt;
  // Carried into the next step as an impulse, whatever its length (a frame
  // of another length doubled or halved it, and a die falling back onto
  // the table at a rate wavering between 60 and 30 Hz leapt four times as
  // high as it fell).
  impactForce[i] += J / dt;
  impactTorque[i] += r.cross(J) / dt;
}
