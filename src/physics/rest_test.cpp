// The rest test of the world step: a body that is slow, barely pushed and
// barely turned, and that stands on the points holding it up, may be
// frozen (with the rest countdown, until a contact wakes it).
#include <cmath>
#include <cstdint>

#include "physics/physics_world.h"

namespace {

const float REST_SPEED = 0.1f;
const float REST_FORCE_FACTOR = 0.8f;
const float REST_TORQUE = 1.0f;
// A body holding another up moves when faster than this.
const float MOVING_SUPPORT_SPEED = 0.01f;
// A body the last separation of pairs moved by more than this share of its
// radius is still being pushed out of another, and does not rest: frozen
// there, it would stay sunk into it.
const float REST_PUSH = 0.0005f;
// The gap of the angle stand-in of isSupported (a half turn is 2) below
// which the true gap is surely under a half turn less 0.25 rad.
const float GAP_TO_MEASURE = 2.0f - 0.25f;
// How far past a half turn the gaps of a lying cylinder may reach.
const float ROLL_SLACK = 0.02f;

}  // namespace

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
         b.torque.length() < REST_TORQUE &&
         !(b.index >= 0 && b.index < MAX_BODIES && separationPush[b.index] > REST_PUSH * b.radius) &&
         isSupported(b.index);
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
// A cylinder lying on its side is held along the line under its centre:
// its gaps are half turns, and it rests when none is wider by more than
// ROLL_SLACK (held so, it cannot tip, and never rested on a box or a die).
bool PhysicsWorld::isSupported(int i) const {
  if (i < 0 || i >= MAX_BODIES)
    return false;
  const SupportSet &s = support[i];
  if (s.count < 3 || s.onMovingBody)
    return false;
  // The directions are ordered by a cheap stand-in for the angle, growing
  // with it round the turn, 4 for a turn (the perimeter of the unit
  // diamond walked by the direction). It never grows faster than the
  // angle, so a gap below GAP_TO_MEASURE in it is below the true limit;
  // only the wider gaps are measured in true angle.
  float angle[MAX_SUPPORT_POINTS];
  int order[MAX_SUPPORT_POINTS];
  int n = 0;
  uint32_t sectors = 0;
  for (int k = 0; k < s.count; k++) {
    const float u = s.u[k], v = s.v[k];
    if (u * u + v * v < 1e-12f)
      return true;  // a contact right under the centre
    const float t = v / (absFloat(u) + absFloat(v));
    angle[n] = u >= 0.0f ? (v >= 0.0f ? t : 4.0f + t) : 2.0f - t;
    order[n++] = k;
    const int sector = static_cast<int>(angle[n - 1] * 4.0f);
    sectors |= 1u << (sector < 0 ? 0 : (sector > 15 ? 15 : sector));
  }
  // First, cheaply: the stand-in's sixteen sectors of 0.25 are each at
  // most 26.6 degrees wide, so with no five empty ones in a row no gap
  // reaches six of them (160 degrees), and the body is held. (Sorting the
  // points, which a step gathers by the tens, cost a sixth of the step.)
  const uint32_t empty = ~(sectors | (sectors << 16));
  if (!((empty & (empty >> 1) & (empty >> 2) & (empty >> 3) & (empty >> 4)) & 0xffffu))
    return true;
  for (int p = 1; p < n; p++)
    for (int q = p; q > 0 && angle[q] < angle[q - 1]; q--) {
      const float t = angle[q];
      angle[q] = angle[q - 1];
      angle[q - 1] = t;
      const int o = order[q];
      order[q] = order[q - 1];
      order[q - 1] = o;
    }
  const float pi = 3.14159265f;
  const bool lies = bodies[i] && bodies[i]->shapeType == SHAPE_CYLINDER;
  const float limit = lies ? pi + ROLL_SLACK : pi - 0.25f;
  const float widest = lies ? 2.0f + ROLL_SLACK : 2.0f;
  for (int k = 0; k < n; k++) {
    const int next = k + 1 < n ? k + 1 : 0;
    const float gap = angle[next] - angle[k] + (next == 0 ? 4.0f : 0.0f);
    if (gap < GAP_TO_MEASURE)
      continue;
    if (gap > widest)
      return false;  // wider than the limit in either measure
    const float au = s.u[order[k]], av = s.v[order[k]];
    const float bu = s.u[order[next]], bv = s.v[order[next]];
    float turn = std::atan2(au * bv - av * bu, au * bu + av * bv);
    if (turn < 0.0f)
      turn += 2.0f * pi;
    if (turn >= limit)
      return false;
  }
  return true;
}
