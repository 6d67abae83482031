// The world step of solver mode 0: the step of mode 1 with another contact
// response. Each partner is answered once, at the mean contact point along
// the mean normal, with its own bend of the impulse direction, its own
// friction terms and its own tolerances for planes and static meshes.
#include <algorithm>
#include <cmath>

#include "physics/contact_motion.h"
#include "physics/physics_world.h"

using namespace contact_motion;

namespace {

const float BODY_BEND = 0.15f;

// A patch of more contacts than this is answered at its mean point.
const int PATCH_POINTS = 64;
// Seen from a point inside a patch, no two neighbouring contacts lie more
// than this angle apart (a half turn would put the point on an edge).
const float PATCH_GAP = 0.97f * 3.14159265f;

// Whether centre, seen along the normal n, lies inside the patch of the
// contacts with partner p: the angles at which the contacts lie around it
// leave no gap of a half turn.
bool overPatch(const ContactBuffer &contacts, int p, Vector3 centre, Vector3 n) {
  Vector3 t1, t2;
  t1.setPerpendicular(n, 0);
  t2 = n.cross(t1);
  float angle[PATCH_POINTS];
  int count = 0;
  for (int c = 0; c < contacts.count; c++) {
    if (contacts.kind[c] != CONTACT_BODY || contacts.partner[c] != p)
      continue;
    if (count == PATCH_POINTS)
      return false;
    const Vector3 d = contacts.point[c] - centre;
    angle[count++] = std::atan2(d.dot(t2), d.dot(t1));
  }
  if (count < 3)
    return false;
  std::sort(angle, angle + count);
  float gap = angle[0] + 6.2831853f - angle[count - 1];
  for (int k = 1; k < count; k++)
    gap = std::fmax(gap, angle[k] - angle[k - 1]);
  return gap < PATCH_GAP;
}

// Where one impulse answers a partner's contacts: under the body's centre
// when the centre is over their patch, else at their mean point. A face
// landing flat on a face whose contacts are cut unevenly by the partner's
// edges (a column standing on a die as wide as it, a little off its
// middle) was struck off its centre, spun, and fell off.
Vector3 impactPoint(const ContactBuffer &contacts, int p, const ContactAccumulator &acc, Vector3 centre) {
  const Vector3 n = acc.normalSum;
  if (!overPatch(contacts, p, centre, n))
    return acc.pointSum;
  return centre + n * (acc.pointSum - centre).dot(n);
}

}  // namespace

void PhysicsWorld::stepMode0() { runStep(); }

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
    const PairContactMotion m =
        pairContactMotion(bi, vi, bj, savedVelocity[j], impactPoint(contacts, j, acc, bi.position));
    const float vn = (m.ui - m.uj).dot(n);
    if (!(vn < -SLOW_CONTACT_SPEED))
      continue;
    Vector3 ui = m.ui, uj = m.uj;
    ui.normalize();
    uj.normalize();
    const Vector3 b1 = n - ui * BODY_BEND, b2 = n - uj * BODY_BEND;
    const float floor = SAFE_DENOMINATOR_SHARE * (1.0f / mi + 1.0f / bj.mass);
    float denom = responseAlong(n, b1, m.ri, mi, bi.worldInverseInertia) +
                  responseAlong(n, b2, m.rj, bj.mass, bj.worldInverseInertia);
    // One impulse answers the partner's whole contact, so it is not shared
    // among the contacts (a share of 1 / count would let a body sink into a
    // partner it touches at many points). A bent direction that is unsafe,
    // or that would hand the pair more energy than it brought, falls back
    // to the plain normal, as in mode 1 (bent, a tree die landing on a box
    // left it with a third more energy than it fell with).
    // The approach the impulse answers is at most the one the pair had at
    // the substep's start: what the integration added since is speed gained
    // while the contact held the body where it was, and bounced back it
    // lifted a pair higher than it fell.
    const Vector3 ui0 = bi.savedVelocity + bi.savedSpin.cross(m.ri);
    const Vector3 uj0 = bj.savedVelocity + bj.savedSpin.cross(m.rj);
    // Parting at the substep's start, the pair takes no impulse (the
    // capped approach would be a pull).
    const float approach = std::fmax(vn, (ui0 - uj0).dot(n));
    if (!(approach < 0.0f))
      continue;
    Vector3 J = b1 * (safeDenominator(denom, floor) ? -(1.0f + bj.restitution) * approach / denom : 0.0f);
    if (!safeDenominator(denom, floor) ||
        energyGain(bi, vi, m.ri, J) + energyGain(bj, savedVelocity[j], m.rj, -J) > 0.0f) {
      denom = responseAlong(n, n, m.ri, mi, bi.worldInverseInertia) +
              responseAlong(n, n, m.rj, bj.mass, bj.worldInverseInertia);
      if (!safeDenominator(denom, floor))
        continue;
      J = n * (-(1.0f + bj.restitution) * approach / denom);
    }
    bi.force += J / dt;
    bi.torque += m.ri.cross(J) / dt;
    impactForce[i] += J / dt;
    impactTorque[i] += m.ri.cross(J) / dt;
  }
}

// Planes and static meshes: per partner code that strikes one impulse,
// shared among the partners that strike; the slower contacts are the
// resting solve's, contact by contact.
void PhysicsWorld::applyStaticContactsMode0(int i, float dt) {
  RigidBody &bi = *bodies[i];
  const Vector3 vi = bi.velocity;
  // A body on a static mesh meets every triangle under it as a partner of
  // its own; each answering the whole approach would throw the body off.
  // The partners that the body approaches share the impulse.
  int approaching = 0;
  for (int k = 0; k < partnerListCount; k++) {
    const ContactAccumulator &acc = partnerAccumulators[partnerList[k]];
    const Vector3 u = vi + bi.spin.cross(acc.pointSum - bi.position);
    if (u.dot(acc.normalSum) < -SLOW_CONTACT_SPEED)
      approaching++;
  }
  for (int k = 0; k < partnerListCount; k++) {
    const int code = partnerList[k];
    const ContactAccumulator &acc = partnerAccumulators[code];
    StaticContact sc;
    if (!staticContactOf(i, vi, code, acc.normalSum, acc.pointSum, sc))
      continue;
    if (sc.vn < -SLOW_CONTACT_SPEED)
      strikeStatic(i, sc, static_cast<float>(approaching), dt);
  }
  solveRestingContacts(i, vi, dt, true);
}
