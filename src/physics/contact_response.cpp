// The contact response of the world step: each body gathers its contacts
// with the other bodies, then with the planes and static meshes, and
// answers them with forces and torques on itself alone, which act through
// the next substep's integration. The partner gets its share when it is
// processed.
#include <cmath>

#include "physics/body_pose.h"
#include "physics/contact_motion.h"

using namespace contact_motion;

// Each body in the order from the highest down, then each one that a
// moving partner woke after its own turn had passed asleep: a sleeping
// body looks for no contact, and woken too late to answer its contacts in
// this substep, it was frozen again at the next on the points it slept
// on. Struck by a die processed after it, a sleeping die hardly moved (the
// striker bounced off it as off a wall), where struck by one processed
// before it, it was knocked away.
void PhysicsWorld::collideBodyContacts(float dt) {
  for (int i = 0; i < bodyCount; i++)
    turnState[i] = TURN_AHEAD;
  for (int s = 0; s < bodyCount; s++)
    collideBodyTurn(sortTable[s].body, dt);
  for (bool again = true; again;) {
    again = false;
    for (int s = 0; s < bodyCount; s++) {
      const int i = sortTable[s].body;
      if (turnState[i] != TURN_WOKEN_LATE)
        continue;
      turnState[i] = TURN_TAKEN;
      collideBodyTurn(i, dt);
      again = true;
    }
  }
}

// Body i gathers its contacts with the other bodies, wakes those it
// touches, and answers its contacts.
void PhysicsWorld::collideBodyTurn(int i, float dt) {
  RigidBody &bi = *bodies[i];
  bi.contactMarks = 0;
  contacts.count = 0;
  // A sleeping body looks for no contact of its own; it is woken by a
  // partner that touches it.
  if (restCountdownStart != 0 && bi.resting) {
    bodyTouched[i] = 0;
    turnState[i] = TURN_SLEPT;
    return;
  }
  turnState[i] = TURN_TAKEN;
  int any = 0;
  for (int j = 0; j < bodyCount; j++) {
    if (j == i)
      continue;
    const RigidBody &bj = *bodies[j];
    const int bit = j * 64 + i;
    if (!testCandidatePair(bit) || testNoContactPair(bit))
      continue;
    if (fixedInOneJointGroup(bi, bj))
      continue;
    if (collideBodies(i, j, 1) == 1) {
      any = 1;
      if (restCountdownStart != 0)
        wakeBody(i, j);
    } else {
      setNoContactPair(bit);
    }
  }
  bodyTouched[i] = static_cast<uint8_t>(any);
  if (!any)
    return;
  gatherSupport(i);
  bi.contactMarks += 2;
  const Vector3 vi = bi.velocity;
  accumulateBodyContacts(i);
  if (eventsEnabled)
    recordBodyEvents(i, vi);
  if (solverMode == 0)
    applyBodyPartnersMode0(i, vi, dt);
  else
    applyBodyImpacts(i, vi, dt);
  solveRestingContacts(i, vi, dt, false);
}

// Body i touched body j: j wakes, and when its turn has passed asleep and
// i moves faster than a body at rest, it takes another. (One that a
// partner settling on it woke rests again at once on the points it slept
// on: answering the contacts of a stack settling on it, the bottom die of
// a stack of five never slept.)
void PhysicsWorld::wakeBody(int i, int j) {
  bodies[j]->resting = 0;
  if (turnState[j] == TURN_SLEPT && !movesAsAtRest(savedVelocity[i], bodies[i]->spin))
    turnState[j] = TURN_WOKEN_LATE;
}

// Per partner body: contact count, mean normal and mean points.
void PhysicsWorld::accumulateBodyContacts(int) {
  for (int k = 0; k < bodyCount; k++)
    bodyAccumulators[k].count = 0;
  partnerListCount = 0;
  for (int c = 0; c < contacts.count; c++) {
    if (contacts.kind[c] != CONTACT_BODY)
      continue;
    const int p = contacts.partner[c];
    if (p < 0 || p >= bodyCount)
      continue;
    ContactAccumulator &acc = bodyAccumulators[p];
    if (acc.count == 0) {
      if (partnerListCount >= MAX_PARTNERS)
        continue;
      partnerList[partnerListCount++] = p;
      acc.normalSum = acc.pointSum = acc.partnerPointSum = acc.bodyPointSum = Vector3();
    }
    acc.normalSum += contacts.normal[c];
    acc.pointSum += contacts.point[c];
    acc.partnerPointSum += contacts.partnerPoint[c];
    acc.bodyPointSum += contacts.bodyPoint[c];
    acc.count += 1;
  }
  for (int k = 0; k < partnerListCount; k++) {
    ContactAccumulator &acc = bodyAccumulators[partnerList[k]];
    acc.pointSum = acc.pointSum.divideByInt(acc.count);
    acc.partnerPointSum = acc.partnerPointSum.divideByInt(acc.count);
    acc.bodyPointSum = acc.bodyPointSum.divideByInt(acc.count);
    acc.normalSum.normalize();
  }
}

void PhysicsWorld::recordBodyEvents(int i, Vector3 vi) {
  const RigidBody &bi = *bodies[i];
  for (int k = 0; k < partnerListCount; k++) {
    const int p = partnerList[k];
    const RigidBody &bp = *bodies[p];
    const ContactAccumulator &acc = bodyAccumulators[p];
    const Vector3 n = acc.normalSum, P = acc.pointSum;
    const PairContactMotion m = pairContactMotion(bi, vi, bp, savedVelocity[p], P);
    const float vn = (m.ui - m.uj).dot(n);
    if (!(vn < -RESTING_TOLERANCE))
      continue;
    ContactEvent *e = appendEvent();
    e->kind = EVENT_BODY;
    e->code = -vn < SLOW_EVENT_SPEED ? EVENT_SLOW : EVENT_IMPACT;
    e->point = P;
    e->body = i;
    e->partner = p;
    e->speed = vn;
  }
}

void PhysicsWorld::clipBodyDisplacement(int i, Vector3 n) {
  RigidBody &b = *bodies[i];
  const Vector3 before = b.stepDisplacement;
  clipDisplacement(b, n);
  bodyClip[i] += before - b.stepDisplacement;
}

// Impacts: each contact that strikes (faster than a resting one) gets an
// impulse along the normal bent by the two bodies' contact-point
// velocities, shared by all contacts of the body. A bent direction whose denominator is not safely positive,
// or that would add energy to the pair, falls back to the plain normal; when even that is unsafe the contact
// is skipped.
void PhysicsWorld::applyBodyImpacts(int i, Vector3 vi, float dt) {
  RigidBody &bi = *bodies[i];
  const float mi = bi.mass;
  const float count = static_cast<float>(contacts.count);
  for (int c = 0; c < contacts.count; c++) {
    if (contacts.kind[c] != CONTACT_BODY)
      continue;
    const int j = contacts.partner[c];
    const RigidBody &bj = *bodies[j];
    const float mj = bj.mass;
    const Vector3 n = contacts.normal[c];
    clipBodyDisplacement(i, n);
    const PairContactMotion m = pairContactMotion(bi, vi, bj, savedVelocity[j], contacts.point[c]);
    const Vector3 ri = m.ri, rj = m.rj;
    const float vn = (m.ui - m.uj).dot(n);
    if (!(vn < -SLOW_CONTACT_SPEED))
      continue;

    const Vector3 hi = bendDirection(m.ui), hj = bendDirection(m.uj);
    Vector3 b1 = n + (hj * mj - hi * mi) * (BEND_FACTOR / (mi + mj));
    Vector3 b2 = n + (hi * mi - hj * mj) * (BEND_FACTOR / (mi + mj));
    const float floor = SAFE_DENOMINATOR_SHARE * (1.0f / mi + 1.0f / mj);
    float denom = responseAlong(n, b1, ri, mi, bi.worldInverseInertia) +
                  responseAlong(n, b2, rj, mj, bj.worldInverseInertia);
    // The bent direction can hand a glancing, spinning contact more energy
    // than the pair brought (a die meeting another corner first gained a
    // fifth). The contacts share the impulse, so what the pair gains is at
    // most the mean of what each contact's whole impulse would give it
    // alone (the energy is convex in the impulse). A bent direction whose
    // denominator is unsafe, or whose whole impulse would add energy to the
    // pair (the partner taking the opposite one), falls back to the plain
    // normal, which with a restitution up to 1 adds none.
    bool keepBend = safeDenominator(denom, floor);
    float whole = keepBend ? -(1.0f + bj.restitution) * vn / denom : 0.0f;
    if (keepBend && (b1.x != n.x || b1.y != n.y || b1.z != n.z)) {
      const Vector3 bent = b1 * whole;
      keepBend = !(energyGain(bi, vi, ri, bent) + energyGain(bj, savedVelocity[j], rj, -bent) > 0.0f);
    }
    if (!keepBend) {
      b1 = n;
      denom = responseAlong(n, n, ri, mi, bi.worldInverseInertia) +
              responseAlong(n, n, rj, mj, bj.worldInverseInertia);
      if (!safeDenominator(denom, floor))
        continue;
      whole = -(1.0f + bj.restitution) * vn / denom;
    }
    const Vector3 J = b1 * (whole / count);
    bi.force += J / dt;
    bi.torque += ri.cross(J) / dt;
    impactForce[i] += J / dt;
    impactTorque[i] += ri.cross(J) / dt;
  }
}

void PhysicsWorld::collideStaticContacts(float dt) {
  for (int s = 0; s < bodyCount; s++) {
    const int i = sortTable[s].body;
    RigidBody &bi = *bodies[i];
    if (!testCandidatePair(i * 65))
      continue;
    if (restCountdownStart != 0 && bi.resting)
      continue;
    // A tree of boxes meets the floor where its body now is, as a box
    // body does. Placed where the substep began, a die rocking on a mesh
    // under a ball was answered for a tilt it had already left, which fed
    // the rocking, and it crept and hopped for seconds.
    if (bi.shapeType == SHAPE_OBB_TREE)
      cachePose(bi);
    contacts.count = 0;
    int any = bodyTouched[i];
    for (int p = 0; p < planeCount; p++)
      if (collidePlane(i, p, 1) == 1)
        any = 1;
    for (int k = 0; k < staticItemCount; k++)
      if (collideStaticMesh(i, &staticItems[k], 1) == 1)
        any = 1;
    if (!any)
      continue;
    bi.contactMarks += 1;
    gatherSupport(i);
    accumulateStaticContacts(i);
    if (solverMode == 0)
      applyStaticContactsMode0(i, dt);
    else
      applyStaticContacts(i, dt);
  }
}

// Planes and static meshes: per partner code the mean normal and point.
void PhysicsWorld::accumulateStaticContacts(int) {
  partnerListCount = 0;
  for (int c = 0; c < contacts.count; c++) {
    const int code = partnerCode(contacts, c);
    if (code < 0 || code >= PARTNER_CODE_COUNT)
      continue;
    int k = 0;
    while (k < partnerListCount && partnerList[k] != code)
      k++;
    if (k == partnerListCount) {
      if (partnerListCount >= MAX_PARTNERS)
        continue;
      partnerList[partnerListCount++] = code;
      ContactAccumulator &fresh = partnerAccumulators[code];
      fresh.count = 0;
      fresh.normalSum = fresh.pointSum = Vector3();
    }
    ContactAccumulator &acc = partnerAccumulators[code];
    acc.normalSum += contacts.normal[c];
    acc.pointSum += contacts.point[c];
    acc.count += 1;
  }
  for (int k = 0; k < partnerListCount; k++) {
    ContactAccumulator &acc = partnerAccumulators[partnerList[k]];
    acc.pointSum = acc.pointSum.divideByInt(acc.count);
    acc.normalSum.normalize();
  }
}

// Mode 1: per contact an impact impulse whose direction carries the
// friction (normal minus friction times the contact-point velocity), and
// for resting contacts the support force with Coulomb friction. A body
// that stands on its contacts (its centre over the points that hold it
// up, in this substep or the one before) rests on them: its slower
// contacts are answered together by the resting solve, which shares its
// weight among them by where they lie and stops their sliding within the
// friction cone. (Answered one by one, a cylinder standing on its end bore
// the load on the one point of its rim a hair lowest, and turned; a ball
// on a die kept the die bouncing a hair on the table by the ball's weight,
// so the pair never slept; and a die sliding slowly was barely slowed by
// the friction, which the strikes give in proportion to the speed. A die
// that lands on an edge or a corner, held by none, is still struck
// contact by contact, and slides off the edge as it did.) The substep
// before counts too: a die lying flat touches with the corners that the
// last push-out left lowest, some substeps with fewer than hold it. The
// support of a body answered contact by contact holds up its own load, not
// the push its partners gave it in this substep, which the strikes answer
// in the next: taken at the contacts found (a die lying flat may touch
// with the one corner the push-out left lowest), the push of a die
// dropped onto one spun it hundreds of radians per time unit.
void PhysicsWorld::applyStaticContacts(int i, float dt) {
  RigidBody &bi = *bodies[i];
  const float mi = bi.mass;
  const Vector3 vi = bi.velocity;
  const float count = static_cast<float>(contacts.count);
  SupportSet &standing = support[i];
  standing.stood = standsOnContacts(i);
  const bool held = standing.stood || standing.stoodBefore;
  const Vector3 partnerPush = impactForce[i] - keptImpactForce[i];
  for (int c = 0; c < contacts.count; c++) {
    StaticContact sc;
    if (!staticContactOf(i, vi, partnerCode(contacts, c), contacts.normal[c], contacts.point[c], sc))
      continue;
    if (held) {
      if (sc.vn < -SLOW_CONTACT_SPEED)
        strikeStatic(i, sc, count, dt);
      continue;
    }
    const Vector3 n = sc.n, r = sc.r;
    if (sc.vn < 0.0f)
      strikeStatic(i, sc, count, dt);
    if (absFloat(sc.vn) < RESTING_TOLERANCE) {
      float s = -(bi.force - partnerPush).dot(n) / count;
      if (s < 0.0f)
        s = 0.0f;
      const Vector3 N = n * s;
      bi.force += N;
      bi.torque += r.cross(N);
      const Vector3 Ff =
          slidingFriction(sc.u, n, r, mi, bi.worldInverseInertia, sc.friction * N.length(), dt, count);
      bi.force += Ff;
      bi.torque += r.cross(Ff);
      // Carried into the next step as the impulses are, so that a frame of
      // another length does not undo the support they cancel.
      impactForce[i] += N + Ff;
      impactTorque[i] += r.cross(N + Ff);
    }
  }
  if (held)
    solveRestingContacts(i, vi, dt, true);
}
