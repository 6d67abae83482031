// What the contact responses of both solver modes share: tolerances, the
// response of a body to an impulse direction, and the motion of a contact
// point on each of two bodies.
#ifndef QUORVEL_PHYSICS_CONTACT_MOTION_H
#define QUORVEL_PHYSICS_CONTACT_MOTION_H

#include <cmath>

#include "physics/physics_world.h"

namespace contact_motion {

constexpr float RESTING_TOLERANCE = 0.00001f;
constexpr float BEND_THRESHOLD = 0.1f;
constexpr float BEND_FACTOR = 0.3f;
constexpr float SLOW_EVENT_SPEED = 0.1f;
// Body contacts that approach slower than this are answered as resting
// ones, together and without a bounce; faster ones strike.
constexpr float SLOW_CONTACT_SPEED = 0.1f;
// Friction between two bodies at rest on each other.
constexpr float BODY_FRICTION = 0.8f;
// An impulse denominator below this share of the plain linear one (the
// pure-normal denominator is never smaller) would make the impulse explode.
constexpr float SAFE_DENOMINATOR_SHARE = 0.1f;

// The part of the response along n of an impulse direction b applied at
// the lever r of a body of mass m and world inverse inertia W.
inline float responseAlong(Vector3 n, Vector3 b, Vector3 r, float m, const Matrix4 &w) {
  return (b / m).dot(n) + ((r.cross(b) * w).cross(r)).dot(n);
}

// Coulomb friction of at most `most` against the sliding of a contact
// point moving with u across the normal n, at the lever r of a body of mass
// m and world inverse inertia w, the `share` contacts that answer it alike
// taking their part. It acts through the next substep dt, in which what
// drives the sliding goes on driving it, so it may take back twice the
// sliding it sees, and no more: a point at rest (its velocity only rounding
// noise) then gets no push along the direction of that noise, which turned
// a cylinder standing on its end.
inline Vector3 slidingFriction(Vector3 u, Vector3 n, Vector3 r, float m, const Matrix4 &w, float most,
                               float dt, float share) {
  Vector3 t = u - n * u.dot(n);
  const float speed = t.length();
  if (!(speed > 0.0f) || !(most > 0.0f))
    return Vector3();
  t = t / speed;
  const float k = responseAlong(t, t, r, m, w) * dt * share;
  const float f = k > 0.0f ? std::fmin(most, 2.0f * speed / k) : most;
  return t * -f;
}

// v, shortened to unit length when it is longer.
inline Vector3 limitToUnit(Vector3 v) {
  if (v.length() > 1.0f)
    v.normalize();
  return v;
}

inline bool safeDenominator(float denom, float floor) {
  return std::isfinite(denom) && denom >= floor && floor > 0.0f;
}

// Removes from the substep's displacement the part that runs into the
// partner.
inline void clipDisplacement(RigidBody &b, Vector3 n) {
  const float into = n.dot(b.stepDisplacement);
  if (into < 0.0f)
    b.stepDisplacement -= n * into;
}

// Kinetic energy a body gains from the impulse J at its lever r, moving
// with v and spinning with its own spin: v.J + |J|^2 / 2m for the motion,
// w.L + (W L).L / 2 for the spin, with L = r x J.
inline float energyGain(const RigidBody &b, Vector3 v, Vector3 r, Vector3 J) {
  const Vector3 L = r.cross(J);
  return v.dot(J) + 0.5f * J.dot(J) / b.mass + b.spin.dot(L) + 0.5f * (L * b.worldInverseInertia).dot(L);
}

inline Vector3 bendDirection(Vector3 u) {
  if (u.length() > BEND_THRESHOLD)
    u.normalize();
  return u;
}

// One contact between two bodies seen from the body: the levers from both
// centres to the contact point and the velocities of that point on each.
// The body moves with vi and the partner with vj, the velocities both had
// when the substep's forces were reset.
struct PairContactMotion {
  Vector3 ri, rj;
  Vector3 ui, uj;
};

inline PairContactMotion pairContactMotion(const RigidBody &bi, Vector3 vi, const RigidBody &bj, Vector3 vj,
                                           Vector3 P) {
  PairContactMotion m;
  m.ri = P - bi.position;
  m.rj = P - bj.position;
  m.ui = vi + bi.spin.cross(m.ri);
  m.uj = vj + bj.spin.cross(m.rj);
  return m;
}

}  // namespace contact_motion

#endif
