// The world step of solver mode 1: a broad phase on predicted positions,
// then substeps that integrate the bodies, answer their contacts with forces
// for the next substep, rebuild the poses of touching bodies and push
// overlapping bodies apart.
#include <cmath>
#include <cstring>

#include "math/mesh_geometry.h"
#include "physics/body_pose.h"
#include "physics/physics_world.h"
#include "physics/quaternion_ops.h"
#include "physics/round_shapes.h"

namespace {

const float SMOOTHING_SPEED = 0.6f;
const float SMOOTHING_WEIGHT = 3.0f;
const float DISPLACEMENT_TOLERANCE = 0.00001f;
// A sleeping body that the last corrections moved by less than this share
// of its radius is left where it is by the next.
const float QUIET_PUSH = 0.00001f;

}  // namespace

// Step start: substep count and length, cleared pair bits, the events of
// the last step dropped, extra substeps for bodies that would move too far,
// predicted positions and the broad phase.
void PhysicsWorld::beginStep(int &nsub, float &dt) {
  nsub = substeps;
  dt = timeStep / static_cast<float>(nsub);
  std::memset(candidatePairs, 0, sizeof candidatePairs);
  contactMargin = 0.015f;
  for (int k = 0; k < staticItemCount; k++)
    updateStaticItems(staticItems[k]);
  events.clear();

  while (nsub < 32 * substeps && bodyCount > 0) {
    int tooFast = 0;
    for (int i = 0; i < bodyCount; i++)
      tooFast |= movesTooFast(i, dt, bodies[i]->velocity, bodies[i]->spin);
    if (!tooFast)
      break;
    dt *= 0.5f;
    nsub *= 2;
  }

  rescaleCarriedImpacts(dt);
  const float t = timeStep;
  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    b.predictedPosition = b.kinematic ? b.position : b.position + b.velocity * t;
    b.forceReach = b.force.length() * t * t / b.mass;
    setCandidatePair(i * 65);
  }
  for (int i = 0; i < bodyCount; i++)
    for (int j = i + 1; j < bodyCount; j++) {
      const RigidBody &a = *bodies[i];
      const RigidBody &b = *bodies[j];
      // (A cylinder's radius field is that of its section: a body dropped
      // onto one standing on its end was paired with it only while some
      // force widened the reach.)
      const float reach = boundingRadius(a) + a.forceReach + boundingRadius(b) + b.forceReach;
      if ((a.predictedPosition - b.predictedPosition).length() < reach || a.kinematic) {
        setCandidatePair(j * 64 + i);
        setCandidatePair(i * 64 + j);
      }
    }
}

// The impact responses of the last substep act through the first
// integration of this step. Made for the last substep's length, they are
// brought to this one's, so that a frame of another length (a display whose
// rate wavers) neither doubles nor halves the impulse they carry.
void PhysicsWorld::rescaleCarriedImpacts(float dt) {
  if (impactSubstep > 0.0f && dt != impactSubstep) {
    const float k = impactSubstep / dt - 1.0f;
    for (int i = 0; i < bodyCount; i++) {
      RigidBody &b = *bodies[i];
      b.force += impactForce[i] * k;
      b.torque += impactTorque[i] * k;
      impactForce[i] = impactForce[i] * (k + 1.0f);
      impactTorque[i] = impactTorque[i] * (k + 1.0f);
    }
  }
  impactSubstep = dt;
}

// Substep start: the pose of the substep's start cached, world inertia
// refreshed, and the bodies sorted from the highest down.
void PhysicsWorld::prepareSubstep() {
  std::memset(noContactPairs, 0, sizeof noContactPairs);
  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    refreshPose(b);
    // A polyhedral body collides through its mesh, carried to this pose.
    if (b.shapeType == SHAPE_MESH && b.mesh)
      b.mesh->transform(b.worldMatrixCache, b.rotationMatrixCache);
    sortTable[i] = SortEntry{boundingRadius(b) + b.position.y, i};
  }
  for (int p = 0; p + 1 < bodyCount; p++)
    for (int q = p + 1; q < bodyCount; q++)
      if (sortTable[q].key > sortTable[p].key) {
        const SortEntry s = sortTable[p];
        sortTable[p] = sortTable[q];
        sortTable[q] = s;
      }
}

// Explicit integration, position before velocity.
void PhysicsWorld::integrateBody(RigidBody &b, float dt) {
  b.position += b.velocity * dt;
  b.velocity += b.force * (dt / b.mass);
  b.predictedPosition = b.position;
  b.angularAcceleration = b.torque * b.worldInverseInertia;
  b.spin += b.angularAcceleration * dt;
  b.orientation = advanceOrientation(b.orientation, b.spin, dt);
}

// Integration: save the substep's start, decide rest or motion, integrate.
void PhysicsWorld::integrateBodies(float dt) {
  for (int s = 0; s < bodyCount; s++) {
    const int i = sortTable[s].body;
    RigidBody &b = *bodies[i];
    frozen[i] = 0;
    bodyClip[i] = Vector3();
    if (b.fixed || jointed[i] || nonFinite[i])
      continue;
    b.savedPosition = b.position;
    b.savedVelocity = b.velocity;
    b.savedSpin = b.spin;
    b.savedOrientation = b.orientation;

    // A body held up by another that moves does not rest, asleep or not.
    if (b.resting && holderMoves(i)) {
      b.resting = 0;
      support[i].onMovingBody = true;
    }
    // A sleeping body whose countdown has run out stays frozen whatever
    // its test says (a failed test keeps it as it is), so it is not tested.
    const bool asleep = restCountdownStart != 0 && b.resting != 0 && b.restCountdown <= 0;
    const bool pass = !asleep && passesRestTest(b);
    bool freeze;
    if (asleep) {
      freeze = true;
    } else if (restCountdownStart == 0) {
      freeze = pass;
    } else if (pass) {
      freeze = b.restCountdown <= 0;
      if (!freeze)
        b.restCountdown -= 1;
    } else {
      freeze = b.resting != 0;
    }

    // A frozen body is still: it keeps no velocity or spin, which the game
    // would read as motion and its partners as a push.
    frozen[i] = freeze ? 1 : 0;
    if (freeze) {
      b.predictedPosition = b.position;
      b.resting = 1;
      b.velocity.set(0, 0, 0);
      b.spin.set(0, 0, 0);
    } else {
      b.resting = 0;
      integrateBody(b, dt);
      if (restCountdownStart != 0 && !pass && b.restCountdown <= restCountdownStart)
        b.restCountdown = restCountdownStart;
    }
    b.stepDisplacement = b.position - b.savedPosition;
  }
}

// Forces start again from gravity; a sleeping body keeps its own.
void PhysicsWorld::resetForces() {
  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    savedVelocity[i] = b.velocity;
    b.torque.set(0, 0, 0);
    impactTorque[i] = Vector3();
    keptImpactForce[i] = Vector3();
    if (restCountdownStart != 0 && b.resting) {
      keptImpactForce[i] = impactForce[i];
      continue;
    }
    impactForce[i] = Vector3();
    b.force.set(0.0f, gravity * b.mass, 0.0f);
  }
}

// Pose rebuild: a touching body's position becomes its saved position plus
// the contact-corrected displacement, smoothed at low speed, and its
// rotation is scaled down as much as its displacement was. Fixed bodies
// stay put. The smoothing blends back some of the motion the contacts took
// away; what other bodies took away stays away: blended back, it sank a
// slow body into the one it rested on by a quarter of its approach in
// every substep (a plane or mesh pushes a body out of itself at once).
void PhysicsWorld::rebuildPoses(float dt) {
  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    if (b.contactMarks == 0 || b.fixed)
      continue;
    const Vector3 d = b.predictedPosition - b.savedPosition;
    const Vector3 kept = b.stepDisplacement;
    const float s = b.velocity.length();
    if (s < SMOOTHING_SPEED) {
      const float w = (1.0f - s) * (1.0f - s);
      b.position =
          b.savedPosition + ((d - bodyClip[i]) * w + kept * SMOOTHING_WEIGHT) / (w + SMOOTHING_WEIGHT);
      b.stepDisplacement = (d * w + kept * SMOOTHING_WEIGHT) / (w + SMOOTHING_WEIGHT);
    } else {
      b.position = b.savedPosition + kept;
    }
    // The share of its integrated motion that the body kept. (Taking the
    // kept length itself as the share once it is below the tolerance would
    // stop the turning of every slow body in short substeps: a die would
    // then sit tilted on an edge with all its spin.)
    const float moved = b.stepDisplacement.length();
    const float integrated = d.length();
    const float ratio = integrated < DISPLACEMENT_TOLERANCE ? 1.0f : moved / integrated;
    if (!b.resting)
      b.orientation = advanceOrientation(b.savedOrientation, b.spin, ratio * dt);
  }
}

// Corrections: touching pairs pushed apart, then every body out of the
// planes (by its deepest corner) and out of the static meshes.
void PhysicsWorld::applyCorrections() {
  contactMargin = 0.001f;
  // The trees are measured where their bodies now are: placed where the
  // substep began, a tree resting on a mesh or a box was pushed out by how
  // far it reached in before its last move, and sank by the difference.
  for (int i = 0; i < bodyCount; i++)
    if (bodies[i]->shapeType == SHAPE_OBB_TREE)
      cachePose(*bodies[i]);
  // A body frozen in this substep that nothing woke, and that the last
  // corrections left where it was, is where it was then: it is not pushed
  // out of the floor again. (Testing every sleeping body against the
  // meshes in every substep took over half the step of a settled scene.)
  bool quiet[MAX_BODIES];
  for (int i = 0; i < bodyCount; i++) {
    const RigidBody &b = *bodies[i];
    quiet[i] = frozen[i] && b.resting != 0 && floorPush[i] < QUIET_PUSH * b.radius;
    separationPush[i] = floorPush[i] = 0.0f;
  }
  if (separationEnabled)
    for (int i = 0; i < bodyCount; i++)
      for (int j = i + 1; j < bodyCount; j++) {
        const RigidBody &a = *bodies[i];
        const RigidBody &b = *bodies[j];
        if (fixedInOneJointGroup(a, b))
          continue;
        if (!testCandidatePair(j * 64 + i) || (a.contactMarks == 0 && b.contactMarks == 0))
          continue;
        separatePair(i, j);
      }

  for (int i = 0; i < bodyCount; i++) {
    RigidBody &b = *bodies[i];
    if (!testCandidatePair(i * 65) || b.fixed || quiet[i])
      continue;
    for (int p = 0; p < planeCount; p++) {
      contacts.count = 0;
      if (collidePlane(i, p, 1) != 1)
        continue;
      // Only a penetration pushes: a round body within the margin above the
      // plane has a negative depth, and pushing by its size would lift it
      // off the plane it rests on.
      float dmax = 0.0f;
      for (int c = 0; c < contacts.count; c++)
        if (contacts.depth[c] > dmax)
          dmax = contacts.depth[c];
      if (dmax > 0.0f && contacts.count > 0) {
        b.position += contacts.normal[0] * dmax;
        floorPush[i] += dmax;
      }
    }
    for (int k = 0; k < staticItemCount; k++) {
      contacts.count = 0;
      if (collideStaticMesh(i, &staticItems[k], 1) != 1 || contacts.count == 0)
        continue;
      // Only penetrations push, as on a plane: a contact within the margin
      // above a triangle has a negative depth, and counted by its size it
      // pushed a body lying on the mesh down into it, or sideways.
      Vector3 dir;
      float mean = 0.0f;
      int sunk = 0;
      for (int c = 0; c < contacts.count; c++) {
        if (!(contacts.depth[c] > 0.0f))
          continue;
        dir += contacts.normal[c] * contacts.depth[c];
        mean += contacts.depth[c];
        sunk++;
      }
      if (sunk == 0)
        continue;
      mean /= static_cast<float>(sunk);
      dir.normalize();
      b.position += dir * (mean / 4.0f);
      floorPush[i] += mean / 4.0f;
    }
  }
}

void PhysicsWorld::stepMode1() { runStep(); }

// The step of both solver modes; the contact response chooses the mode's
// answers. A step of no time (or a nonsensical one) changes nothing: the
// impulses are divided by the substep length.
void PhysicsWorld::runStep() {
  if (!(timeStep > 0.0f) || !std::isfinite(timeStep) || substeps < 1)
    return;
  int nsub = 0;
  float dt = 0.0f;
  beginStep(nsub, dt);
  markJointedBodies();
  for (int s = 0; s < nsub; s++) {
    stopNonFiniteBodies();
    prepareSubstep();
    integrateBodies(dt);
    forgetSupport();
    solveJointGroups(dt);
    resetForces();
    collideBodyContacts(dt);
    collideStaticContacts(dt);
    rebuildPoses(dt);
    applyCorrections();
  }
}
