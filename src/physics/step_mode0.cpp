// The world step of solver mode 0: the step of mode 1 with another contact
// response. Each partner is answered once, at the mean contact point along
// the mean normal, with its own bend of the impulse direction, its own
// friction terms and its own tolerances for planes and static meshes.
#include <cmath>

#include "physics/contact_motion.h"
#include "physics/physics_world.h"

using namespace contact_motion;

namespace {

const float BODY_BEND = 0.15f;
const float STATIC_TOLERANCE = 0.001f;

Vector3 limitToUnit(Vector3 v) {
  if (v.length() > 1.0f)
    v.normalize();
  return v;
}

} // namespace

void PhysicsWorld::stepMode0() {
  if (!(timeStep > 0.0f) || !std::isfinite(timeStep) || substeps < 1)
    return;
  int nsub = 0;
  float dt = 0.0f;
  beginStep(nsub, dt);
  runSubsteps(nsub, dt);
}

// Body partners: an impact impulse per partner that strikes, at the mean
// point along the mean normal. The slower contacts are the resting solve's.
void PhysicsWorld::applyBodyPartnersMode0(int i, Vector3 vi, float dt) {
  RigidBody &bi = *bodies[i];
  const float mi = bi.mass;
  for (int k = 0; k < partnerListCount; k++) {
    const int j = partnerList[k];
    const RigidBody &bj = *bodies[j];
    const ContactAccumulator &acc = bodyAccumulators[j];
    const Vector3 n = acc.normalSum;
    clipBodyDisplacement(i, n);
    const PairContactMotion m = pairContactMotion(bi, vi, bj, savedVelocity[j], acc.pointSum);
    const float vn = (m.ui - m.uj).dot(n);
    if (!(vn < -SLOW_CONTACT_SPEED))
      continue;
    Vector3 ui = m.ui, uj = m.uj;
    ui.normalize();
    uj.normalize();
    const Vector3 b1 = n - ui * BODY_BEND, b2 = n - uj * BODY_BEND;
    const float denom = responseAlong(n, b1, m.ri, mi, bi.worldInverseInertia) +
                        responseAlong(n, b2, m.rj, bj.mass, bj.worldInverseInertia);
    if (!safeDenominator(denom, SAFE_DENOMINATOR_SHARE * (1.0f / mi + 1.0f / bj.mass)))
      continue;
    // One impulse answers the partner's whole contact, so it is not shared
    // among the contacts (a share of 1 / count would let a body sink into a
    // partner it touches at many points).
    const float lambda = -(1.0f + bj.restitution) * vn / denom;
    const Vector3 J = b1 * lambda;
    bi.force += J / dt;
    bi.torque += m.ri.cross(J) / dt;
  }
}

// Planes and static meshes: per partner code one impulse when it
// approaches, or the resting support, shared among the partners, with
// Coulomb friction.
void PhysicsWorld::applyStaticContactsMode0(int i, float dt) {
  RigidBody &bi = *bodies[i];
  const float mi = bi.mass;
  const Vector3 vi = bi.velocity;
  const float floor = SAFE_DENOMINATOR_SHARE / mi;
  // A body on a static mesh meets every triangle under it as a partner of
  // its own; each answering the whole approach would throw the body off.
  // The partners that the body approaches share the impulse.
  int approaching = 0;
  for (int k = 0; k < partnerListCount; k++) {
    const ContactAccumulator &acc = partnerAccumulators[partnerList[k]];
    const Vector3 u = vi + bi.spin.cross(acc.pointSum - bi.position);
    if (u.dot(acc.normalSum) < -STATIC_TOLERANCE)
      approaching++;
  }
  for (int k = 0; k < partnerListCount; k++) {
    const int code = partnerList[k];
    float mu, e;
    if (code < 4096) {
      if (code >= planeCount)
        continue;
      mu = planeFriction[code];
      e = planeRestitution[code];
    } else {
      const int item = (code - 4096) / 4096;
      if (item < 0 || item >= staticItemCount)
        continue;
      mu = staticItems[item].friction;
      e = staticItems[item].restitution;
    }
    const ContactAccumulator &acc = partnerAccumulators[code];
    const Vector3 n = acc.normalSum, P = acc.pointSum;
    clipDisplacement(bi, n);
    const Vector3 r = P - bi.position;
    const Vector3 u = vi + bi.spin.cross(r);
    const float vn = u.dot(n);

    if (vn < -STATIC_TOLERANCE) {
      Vector3 d = n - limitToUnit(u) * mu;
      float denom = responseAlong(n, d, r, mi, bi.worldInverseInertia);
      if (!safeDenominator(denom, floor)) {
        d = n;
        denom = responseAlong(n, n, r, mi, bi.worldInverseInertia);
      }
      if (safeDenominator(denom, floor)) {
        const float lambda = -(1.0f + e) * vn / denom;
        if (eventsEnabled) {
          ContactEvent *ev = appendEvent();
          ev->kind = code < 4096 ? EVENT_PLANE : EVENT_STATIC;
          ev->code = -vn < SLOW_EVENT_SPEED ? EVENT_SLOW : EVENT_IMPACT;
          ev->point = P;
          ev->body = i;
          ev->partner = code < 4096 ? code : (code - 4096) / 4096;
          ev->speed = vn;
        }
        const Vector3 J = d * (lambda / static_cast<float>(approaching));
        bi.force += J / dt;
        bi.torque += r.cross(J) / dt;
      }
    }
    if (absFloat(vn) < STATIC_TOLERANCE) {
      const float s = std::fmax(0.0f, -bi.force.dot(n) / static_cast<float>(partnerListCount));
      const Vector3 N = n * s;
      bi.force += N;
      bi.torque += r.cross(N);
      const Vector3 Ff = slidingFriction(u, n, r, mi, bi.worldInverseInertia, mu * N.length(),
                                         dt, static_cast<float>(partnerListCount));
      bi.force += Ff;
      bi.torque += r.cross(Ff);
    }
  }
}
