// The rest test of the world step: a body that is slow, barely pushed and
// barely turned, and that stands on the points holding it up, may be
// frozen (with the rest countdown, until a contact wakes it).
#include <cmath>

#include "physics/physics_world.h"

namespace {

const float REST_SPEED = 0.1f;
const float REST_FORCE_FACTOR = 0.8f;
const float REST_TORQUE = 1.0f;
// A body holding another up moves when faster than this.
const float MOVING_SUPPORT_SPEED = 0.01f;

} // namespace

// The rest test compares the net force per mass with the magnitude of
// gravity: a falling body (|F| / m = |g|) never passes, a supported one can.
// It also asks that the body stand on its contacts: its centre must lie
// over the polygon of the points that hold it up, so a die tipping over an
// edge or balanced on one is not frozen there. (Compared with the signed
// gravity, negative in a y-up world, the test would never pass: dice
// stacked on one another would sink into each other, and every die would
// keep a small stored speed for ever.)
bool PhysicsWorld::passesRestTest(const RigidBody &b) const {
  return b.velocity.length() < REST_SPEED &&
         REST_FORCE_FACTOR * absFloat(gravity) > b.force.length() / b.mass &&
         b.torque.length() < REST_TORQUE && isSupported(b.index);
}

// Keeps the contact points of body i whose normal points against gravity.
// They are gathered over the whole step: the solver often answers a body
// lying flat one corner at a time. A body held up by another that moves
// does not rest: frozen, it would stay where it is (nothing wakes it) when
// its support moved away under it.
void PhysicsWorld::gatherSupport(int i) {
  SupportSet &s = support[i];
  if (!s.ofThisStep) {
    s.count = s.next = 0;
    s.onMovingBody = false;
    s.ofThisStep = true;
  }
  const RigidBody &b = *bodies[i];
  const float up = gravity < 0.0f ? 1.0f : -1.0f;
  for (int c = 0; c < contacts.count; c++) {
    if (!(contacts.normal[c].y * up > 0.5f))
      continue;
    if (contacts.kind[c] == CONTACT_BODY && !immovable(contacts.partner[c]) &&
        savedVelocity[contacts.partner[c]].length() > MOVING_SUPPORT_SPEED)
      s.onMovingBody = true;
    const int k = s.count < MAX_SUPPORT_POINTS ? s.count++ : s.next;
    s.next = (k + 1) % MAX_SUPPORT_POINTS;
    s.u[k] = contacts.point[c].x - b.position.x;
    s.v[k] = contacts.point[c].z - b.position.z;
  }
}

// The centre lies strictly inside the convex hull of the support points
// when no angular gap between their directions, seen from the centre,
// reaches a half turn less a margin (about 14 degrees), so a body poised
// over an edge, with points jittering about the line, is not taken as held.
bool PhysicsWorld::isSupported(int i) const {
  if (i < 0 || i >= MAX_BODIES)
    return false;
  const SupportSet &s = support[i];
  if (s.count < 3 || s.onMovingBody)
    return false;
  float angle[MAX_SUPPORT_POINTS];
  int n = 0;
  for (int k = 0; k < s.count; k++) {
    if (s.u[k] * s.u[k] + s.v[k] * s.v[k] < 1e-12f)
      return true; // a contact right under the centre
    angle[n++] = std::atan2(s.v[k], s.u[k]);
  }
  for (int p = 1; p < n; p++)
    for (int q = p; q > 0 && angle[q] < angle[q - 1]; q--) {
      const float t = angle[q];
      angle[q] = angle[q - 1];
      angle[q - 1] = t;
    }
  const float pi = 3.14159265f;
  float widest = angle[0] + 2.0f * pi - angle[n - 1];
  for (int k = 1; k < n; k++)
    if (angle[k] - angle[k - 1] > widest)
      widest = angle[k] - angle[k - 1];
  return widest < pi - 0.25f;
}
