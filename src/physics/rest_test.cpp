// The rest test of the world step: a body that is slow, not spinning,
// barely pushed and barely turned, and that stands on the points that hold
// it up in the substep just past, may be frozen (with the rest countdown,
// until a contact wakes it).
#include <cmath>
#include <cstdint>

#include "physics/physics_world.h"

namespace {

// A body resting on others may fall into them at up to this speed: each
// substep's gravity gives it that speed, and its contacts take away what
// the speed would carry it into them before it moves.
const float REST_SPEED = 0.1f;
// Any other motion (sliding, rolling, rising off what holds it) is slower
// than this at rest: 0.07 mm in a frame of 33 ms. (Allowing the whole rest
// speed for it froze a ball rolling on a die and a die rocking on its
// leaf spheres.)
const float REST_CREEP = 0.01f;
// Spin at rest, radians per time unit: a die turns two fifths of a degree
// in a frame of 33 ms.
const float REST_SPIN = 1.0f;
const float REST_FORCE_FACTOR = 0.8f;
const float REST_TORQUE = 1.0f;
// A body the last separation of pairs moved by more than this share of its
// radius is still being pushed out of another, and does not rest: frozen
// there, it would stay sunk into it.
const float REST_PUSH = 0.0005f;
// A contact within this share of a ball's radius of the point under its
// centre holds the ball up on its own.
const float UNDER_CENTRE = 0.01f;
// The gap of the angle stand-in of coversAllRound (a half turn is 2) below
// which the true gap is surely under a half turn less 0.25 rad.
const float GAP_TO_MEASURE = 2.0f - 0.25f;
// How far past a half turn the gaps of a lying cylinder may reach.
const float ROLL_SLACK = 0.02f;

}  // namespace

// The direction against gravity; none without gravity.
Vector3 PhysicsWorld::upDirection() const {
  return Vector3(0.0f, gravity < 0.0f ? 1.0f : (gravity > 0.0f ? -1.0f : 0.0f), 0.0f);
}

// Motion that rest allows: a fall into what holds the body below the rest
// speed, any other motion below the creep, and a spin below the rest spin.
bool PhysicsWorld::movesAsAtRest(Vector3 v, Vector3 w) const {
  const Vector3 up = upDirection();
  const float rise = v.dot(up);
  const Vector3 other = rise < 0.0f ? v - up * rise : v;
  return -rise < REST_SPEED && other.length() < REST_CREEP && w.length() < REST_SPIN;
}

// The rest test compares the net force per mass with the magnitude of
// gravity: a falling body (|F| / m = |g|) never passes, a supported one can.
// It also asks that the body stand on its contacts: its centre must lie
// over the polygon of the points that hold it up, so a die tipping over an
// edge or balanced on one is not frozen there. (Compared with the signed
// gravity, negative in a y-up world, the test would never pass: dice
// stacked on one another would sink into each other, and every die would
// keep a small stored speed for ever.)
bool PhysicsWorld::passesRestTest(const RigidBody &b) const {
  return movesAsAtRest(b.velocity, b.spin) &&
         REST_FORCE_FACTOR * absFloat(gravity) > b.force.length() / b.mass &&
         b.torque.length() < REST_TORQUE &&
         !(b.index >= 0 && b.index < MAX_BODIES && separationPush[b.index] > REST_PUSH * b.radius) &&
         isSupported(b.index);
}

// Each substep starts with no points holding the bodies up: the rest test
// reads only those of the substep before it. (Points gathered over a whole
// step held a die up after it had bounced off them, and froze it in the
// air, tilted on one leaf sphere.) A body frozen in this substep looks for
// no contact; it keeps the points it was frozen on until it looks again,
// so that a die woken by a partner that comes to rest on it can rest
// again at once.
void PhysicsWorld::forgetSupport() {
  for (int i = 0; i < bodyCount; i++) {
    SupportSet &s = support[i];
    s.fresh = false;
    s.stoodBefore = s.stood;
    s.stood = false;
    if (frozen[i])
      continue;
    s.count = s.next = 0;
    s.holders = 0;
    s.onMovingBody = false;
  }
}

// Keeps the contact points of body i whose normal points against gravity.
// A body held up by another that moves does not rest: frozen, it would
// stay where it is (nothing wakes it) when its support moved away under it.
void PhysicsWorld::gatherSupport(int i) {
  SupportSet &s = support[i];
  if (!s.fresh) {
    s.count = s.next = 0;
    s.holders = 0;
    s.onMovingBody = false;
    s.fresh = true;
  }
  const RigidBody &b = *bodies[i];
  const Vector3 up = upDirection();
  for (int c = 0; c < contacts.count; c++) {
    if (!(contacts.normal[c].dot(up) > 0.5f))
      continue;
    const int p = contacts.partner[c];
    if (contacts.kind[c] == CONTACT_BODY && p >= 0 && p < MAX_BODIES)
      s.holders |= uint64_t(1) << p;
    if (contacts.kind[c] == CONTACT_BODY && !immovable(p) &&
        !movesAsAtRest(savedVelocity[p], bodies[p]->spin))
      s.onMovingBody = true;
    const int k = s.count < MAX_SUPPORT_POINTS ? s.count++ : s.next;
    s.next = (k + 1) % MAX_SUPPORT_POINTS;
    s.u[k] = contacts.point[c].x - b.position.x;
    s.v[k] = contacts.point[c].z - b.position.z;
  }
}

// Whether a body that holds body i up moves now. A sleeping body looks for
// no contact, and one lying on a die rests a hair above it: the die below
// could slide out from under it without touching it, and leave it frozen
// in the air.
bool PhysicsWorld::holderMoves(int i) const {
  const uint64_t holders = support[i].holders;
  if (holders == 0)
    return false;
  for (int p = 0; p < bodyCount && p < MAX_BODIES; p++) {
    if (!((holders >> p) & 1))
      continue;
    const RigidBody &h = *bodies[p];
    if (!h.fixed && !h.resting && !movesAsAtRest(h.velocity, h.spin))
      return true;
  }
  return false;
}

// The centre lies strictly inside the convex hull of the support points
// when no angular gap between their directions, seen from the centre,
// reaches a half turn less a margin (about 14 degrees), so a body poised
// over an edge, with points jittering about the line, is not taken as held.
// A cylinder lying on its side is held along the line under its centre:
// its gaps are half turns, and it rests when none is wider by more than
// ROLL_SLACK (held so, it cannot tip, and never rested on a box or a die).
// A ball is held by a single point under its centre.
bool PhysicsWorld::standsOnContacts(int i) const {
  if (i < 0 || i >= MAX_BODIES || !bodies[i])
    return false;
  const SupportSet &s = support[i];
  if (s.count == 0)
    return false;
  const RigidBody &b = *bodies[i];
  if (b.shapeType == SHAPE_SPHERE) {
    const float near = UNDER_CENTRE * b.radius;
    for (int k = 0; k < s.count; k++)
      if (s.u[k] * s.u[k] + s.v[k] * s.v[k] < near * near)
        return true;
  }
  return s.count >= 2 && coversAllRound(s, b.shapeType == SHAPE_CYLINDER);
}

// To rest, a body stands on points of bodies that do not move.
bool PhysicsWorld::isSupported(int i) const { return standsOnContacts(i) && !support[i].onMovingBody; }

// Whether no angular gap between the points' directions, seen from the
// centre, reaches a half turn less a margin (a half turn and ROLL_SLACK
// along a line for a cylinder). A point right under the centre covers
// every direction.
bool PhysicsWorld::coversAllRound(const SupportSet &s, bool lies) const {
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
