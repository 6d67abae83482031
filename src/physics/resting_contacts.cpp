// The slow contacts of a body, answered together: the contacts a body rests
// on or leans against, or meets too slowly to bounce: with other bodies in
// both solver modes; with the planes and static meshes in mode 0, which
// would answer a partner only once at the mean of its contacts and so hold
// a body on the table by the single point under its centre; and with them
// in mode 1 for a body that stands on its contacts. Each contact's
// normal impulse and friction are found by a few rounds of relaxation over
// all of them, each round correcting what the others left, so the impulses
// end where no contact still approaches and none pulls. A stack then
// holds: the contacts under a die shifted over its support share its
// weight by where they lie, not evenly, and turn it no way; and a body at
// rest stops instead of bouncing on its partner by the speed gravity gives
// it in a substep.
//
// A pair of bodies is seen on its own, as both bodies' contacts are: the
// partner moves with what the impulses give it, but only the body keeps its
// share; the partner takes the opposite share when it is processed.
#include <cmath>

#include "physics/contact_motion.h"

using namespace contact_motion;

namespace {

const int RELAXATION_ROUNDS = 6;
// A partner whose mean contact normal leans less than this from straight up
// (against gravity) holds the body up.
const float SUPPORT_NORMAL = 0.7f;
// How a contact point answers an impulse along the unit direction t on a
// body of inverse mass im and world inverse inertia w at lever r.
float answer(Vector3 t, Vector3 r, float im, const Matrix4 &w) {
  if (!(im > 0.0f))
    return 0.0f;
  return im + ((r.cross(t) * w).cross(r)).dot(t);
}

}  // namespace

// Solver mode 1 strikes contact by contact, mode 0 partner by partner at
// the mean of the partner's contacts: what one strikes is not resting.
bool PhysicsWorld::slowContact(int i, Vector3 vi, int c) const {
  const RigidBody &bi = *bodies[i];
  Vector3 point = contacts.point[c], normal = contacts.normal[c];
  if (contacts.kind[c] == CONTACT_BODY) {
    const int j = contacts.partner[c];
    if (solverMode == 0) {
      point = bodyAccumulators[j].pointSum;
      normal = bodyAccumulators[j].normalSum;
    }
    const PairContactMotion m = pairContactMotion(bi, vi, *bodies[j], savedVelocity[j], point);
    return !((m.ui - m.uj).dot(normal) < -SLOW_CONTACT_SPEED);
  }
  if (solverMode == 0) {
    const int code = partnerCode(contacts, c);
    if (code < 0 || code >= PARTNER_CODE_COUNT)
      return false;
    point = partnerAccumulators[code].pointSum;
    normal = partnerAccumulators[code].normalSum;
  }
  const Vector3 u = vi + bi.spin.cross(point - bi.position);
  return !(u.dot(normal) < -SLOW_CONTACT_SPEED);
}

bool PhysicsWorld::surfaceOf(int code, float &friction, float &restitution) const {
  if (code >= 0 && isPlaneCode(code)) {
    if (code >= planeCount)
      return false;
    friction = planeFriction[code];
    restitution = planeRestitution[code];
    return true;
  }
  const int item = itemOfCode(code);
  if (code < 0 || item < 0 || item >= staticItemCount)
    return false;
  friction = staticItems[item].friction;
  restitution = staticItems[item].restitution;
  return true;
}

// With afterGiven, the solve starts from the motion the body has once the
// impulses it was given earlier in the substep act (those of its partner
// bodies and its strikes): the floor under a die then holds up the push of
// a ball lying off the die's centre in the substep it comes. Started from
// the motion before them, it left that push to turn the die for a substep
// before the floor answered, and the ball, held by friction to the die's
// top as it turned, was carried outward in every substep: it rolled off a
// die on the mesh floor, and a die on another gained energy.
// What a sleeping body keeps of the impulses of the substeps before (its
// support of the last substep it moved in) is not given in this one: a die
// asleep at the substep's start and woken by the ball on it was counted as
// held up already, so the floor answered only the turn of the ball's push,
// lifting and spinning the die, and the ball rolled off it all the same.
void PhysicsWorld::solveRestingContacts(int i, Vector3 vi, float dt, bool afterGiven) {
  RigidBody &bi = *bodies[i];
  const float imi = 1.0f / bi.mass;
  const Matrix4 &wi = bi.worldInverseInertia;
  const Vector3 up(0.0f, gravity < 0.0f ? 1.0f : (gravity > 0.0f ? -1.0f : 0.0f), 0.0f);
  Vector3 v = vi, w = bi.spin;
  if (afterGiven) {
    v += (impactForce[i] - keptImpactForce[i]) * (dt * imi);
    w += (impactTorque[i] * dt) * wi;
  }

  // The partners' motion as this solve sees it. A partner that stays
  // (fixed, or frozen in this substep) answers no impulse, and nor does one
  // the body stands on: the body comes to move as its support does, so the
  // dice of a stack, each taken as resting on a support that gives
  // nothing, stop together instead of each sinking a little faster than
  // the one under it.
  Vector3 pv[MAX_BODIES], pw[MAX_BODIES];
  float pim[MAX_BODIES];
  for (int k = 0; k < partnerListCount; k++) {
    const int j = partnerList[k];
    if (j < 0 || j >= bodyCount)
      continue;
    const RigidBody &bj = *bodies[j];
    const bool still = immovable(j);
    const bool holdsUp = bodyAccumulators[j].normalSum.dot(up) > SUPPORT_NORMAL;
    pv[j] = still ? Vector3() : savedVelocity[j];
    pw[j] = still ? Vector3() : bj.spin;
    pim[j] = still || holdsUp ? 0.0f : 1.0f / bj.mass;
  }

  int n = 0;
  for (int c = 0; c < contacts.count; c++) {
    const bool body = contacts.kind[c] == CONTACT_BODY;
    float mu = BODY_FRICTION, e = 0.0f;
    if (body ? bodyAccumulators[contacts.partner[c]].count == 0 : !surfaceOf(partnerCode(contacts, c), mu, e))
      continue;  // a partner the accumulation could not list
    if (!slowContact(i, vi, c))
      continue;
    RestingContact &rc = restingContacts[n++];
    rc.c = c;
    rc.j = body ? contacts.partner[c] : -1;
    rc.friction = mu;
    rc.ri = contacts.point[c] - bi.position;
    rc.rj = body ? contacts.point[c] - bodies[rc.j]->position : Vector3();
    const Vector3 nc = contacts.normal[c];
    rc.kn = answer(nc, rc.ri, imi, wi);
    if (body)
      rc.kn += answer(nc, rc.rj, pim[rc.j], bodies[rc.j]->worldInverseInertia);
    rc.pn = 0.0f;
    rc.pt = Vector3();
  }
  if (n == 0)
    return;

  auto partnerPointVelocity = [&](const RestingContact &rc) {
    return rc.j < 0 ? Vector3() : pv[rc.j] + pw[rc.j].cross(rc.rj);
  };
  auto give = [&](const RestingContact &rc, Vector3 J) {
    v += J * imi;
    w += rc.ri.cross(J) * wi;
    if (rc.j >= 0 && pim[rc.j] > 0.0f) {
      pv[rc.j] -= J * pim[rc.j];
      pw[rc.j] -= rc.rj.cross(J) * bodies[rc.j]->worldInverseInertia;
    }
  };
  for (int round = 0; round < RELAXATION_ROUNDS; round++)
    for (int k = 0; k < n; k++) {
      RestingContact &rc = restingContacts[k];
      const Vector3 nc = contacts.normal[rc.c];
      if (!(rc.kn > 0.0f))
        continue;
      Vector3 u = v + w.cross(rc.ri) - partnerPointVelocity(rc);
      const float pn = std::fmax(0.0f, rc.pn - u.dot(nc) / rc.kn);
      give(rc, nc * (pn - rc.pn));
      rc.pn = pn;

      // Friction: the sliding at the point stopped, within the cone the
      // normal impulse allows.
      u = v + w.cross(rc.ri) - partnerPointVelocity(rc);
      const Vector3 slide = u - nc * u.dot(nc);
      const float speed = slide.length();
      Vector3 pt = rc.pt;
      if (speed > 0.0f) {
        const Vector3 t = slide / speed;
        float kt = answer(t, rc.ri, imi, wi);
        if (rc.j >= 0)
          kt += answer(t, rc.rj, pim[rc.j], bodies[rc.j]->worldInverseInertia);
        if (kt > 0.0f)
          pt -= t * (speed / kt);
      }
      const float limit = rc.friction * pn;
      const float l = pt.length();
      if (l > limit)
        pt = l > 0.0f ? pt * (limit / l) : Vector3();
      give(rc, pt - rc.pt);
      rc.pt = pt;
    }

  Vector3 J, L;
  for (int k = 0; k < n; k++) {
    const RestingContact &rc = restingContacts[k];
    const Vector3 jc = contacts.normal[rc.c] * rc.pn + rc.pt;
    J += jc;
    L += rc.ri.cross(jc);
  }
  bi.force += J / dt;
  bi.torque += L / dt;
  impactForce[i] += J / dt;
  impactTorque[i] += L / dt;
}
