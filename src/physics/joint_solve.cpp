// The solve of each joint group, after the other bodies' integration in a
// substep: dense solves move the group's drifted bodies back onto their
// anchors, then give their velocities under the joints. The group's
// bodies are integrated here only (integrateBodies leaves them alone), so
// a jointed body advances once per substep like any other.
#include <cstring>

#include "math/dense_matrix.h"
#include "physics/body_pose.h"
#include "physics/joint.h"
#include "physics/physics_world.h"
#include "physics/quaternion_ops.h"

namespace {

Vector3 rowOf(const DenseMatrix &x, int r) { return Vector3(x.at(r, 0), x.at(r + 1, 0), x.at(r + 2, 0)); }

void setRow(DenseMatrix &b, int r, Vector3 v) {
  b.at(r, 0) = v.x;
  b.at(r + 1, 0) = v.y;
  b.at(r + 2, 0) = v.z;
}

// M = [[mass blocks, -J^T], [J, 0]] of size 6 nb + 4 nj. A joint row of J
// that is all zero (the fourth row of a joint anchored at the centres of
// its bodies) constrains nothing; it gets a 1 on the diagonal so that its
// multiplier is 0 instead of the system being singular.
void buildSystem(const Joint *first, const DenseMatrix &jac, DenseMatrix &m) {
  const int nb = first->groupBodyCount;
  const int n = 6 * nb + jac.rows;
  m.create(n, n);
  for (int k = 0; k < nb; k++) {
    const RigidBody &b = *first->groupBodies[k];
    DenseMatrix block(6, 6);
    for (int r = 0; r < 6; r++)
      block.at(r, r) = 1.0f;
    if (!b.jointFixed) {
      for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
          block.at(r, c) = b.worldInertia.m[c][r];
        block.at(3 + r, 3 + r) = b.mass;
      }
    }
    m.setBlock(6 * k, 6 * k, block);
  }
  std::unique_ptr<DenseMatrix> jn = jac.transposed();
  jn->scale(-1.0f);
  m.setBlock(6 * nb, 0, jac);
  m.setBlock(0, 6 * nb, *jn);
  for (int r = 0; r < jac.rows; r++) {
    bool zero = true;
    for (int c = 0; c < jac.cols && zero; c++)
      zero = jac.at(r, c) == 0.0f;
    if (zero)
      m.at(6 * nb + r, 6 * nb + r) = 1.0f;
  }
}

// Half of the substep's forces on a free body's motion.
void halfKick(RigidBody &b, float dt) {
  b.velocity += b.force * (0.5f * dt / b.mass);
  b.spin += (b.torque * b.worldInverseInertia) * (0.5f * dt);
}

// The moves back onto the anchors, each from the gaps left by the one
// before: one move, taken along the directions of the substep's start,
// leaves a gap of the order of the turn in the substep, whose correction
// in the next substep fed a chain of short links (0.012) 3% of its swing
// energy in 3,000 frames; after two it kept it within 0.02%.
const int ANCHOR_PASSES = 2;

Vector3 anchorGap(const Joint &j) {
  const Vector3 pa = j.bodyA->position + j.anchorA * j.bodyA->rotationMatrixCache;
  const Vector3 target =
      j.type == JOINT_BALL ? j.bodyB->position + j.anchorB * j.bodyB->rotationMatrixCache : j.worldAnchor;
  return target - pa;
}

// One move of the group's bodies (m the system of the substep's start)
// that closes the anchors' gaps, carried into the velocities too.
void moveOntoAnchors(Joint *first, const DenseMatrix &m, float dt) {
  const int nb = first->groupBodyCount;
  DenseMatrix err(m.rows, 1);
  for (Joint *j = first; j; j = j->next)
    setRow(err, 6 * nb + 4 * j->index, anchorGap(*j));
  std::unique_ptr<DenseMatrix> move = m.solve(err);
  if (!move)
    return;
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *first->groupBodies[k];
    if (b.jointFixed)
      continue;
    const Vector3 turn = rowOf(*move, 6 * k), shift = rowOf(*move, 6 * k + 3);
    b.position += shift;
    b.orientation = advanceOrientation(b.orientation, turn, 1.0f);
    b.velocity += shift / dt;
    b.spin += turn / dt;
    refreshPose(b);
  }
}

}  // namespace

void PhysicsWorld::markJointedBodies() {
  std::memset(jointed, 0, sizeof jointed);
  for (int g = 0; g < jointGroupCount; g++) {
    Joint *first = jointLists[g];
    if (collectJointBodies(first) <= 0)
      continue;
    for (int k = 0; k < first->groupBodiesUsed; k++) {
      const int i = first->groupBodies[k]->index;
      if (i >= 0 && i < bodyCount && bodies[i] == first->groupBodies[k])
        jointed[i] = 1;
    }
  }
}

void PhysicsWorld::solveJointGroups(float dt) {
  for (int g = 0; g < jointGroupCount; g++)
    solveJointGroup(g, dt);
}

// The substep is split in two half kicks of the forces around a drift, and
// the joints act at both ends: the drifted bodies are moved back onto their
// anchors by the smallest move along the joints' directions at the
// substep's start, a move that is part of the substep's velocity, and the
// velocities are then kept to what the joints allow at the new pose. (A
// drift with the velocity from before the solve, or a correction of the
// positions alone, fed the swing: a pendulum released at 20 degrees rose to
// 76.) Each half kick is linear in the forces, so a group whose system
// cannot be solved still moves as if free.
void PhysicsWorld::solveJointGroup(int g, float dt) {
  Joint *first = jointLists[g];
  std::unique_ptr<DenseMatrix> jac = buildJointJacobian(first);
  if (!jac)
    return;
  const int nb = first->groupBodyCount;
  RigidBody *const *group = first->groupBodies;
  // A body stopped for a state that is not finite would spoil the whole
  // group's solve: the group holds still until it is finite again.
  for (int k = 0; k < nb; k++) {
    const int i = group[k]->index;
    if (i >= 0 && i < bodyCount && nonFinite[i])
      return;
  }
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    b.jointGroup = g;
    b.savedPosition = b.position;
    b.savedVelocity = b.velocity;
    b.savedSpin = b.spin;
    b.savedOrientation = b.orientation;
  }
  DenseMatrix m;
  buildSystem(first, *jac, m);

  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    if (b.jointFixed)
      continue;
    b.resting = 0;
    halfKick(b, dt);
    b.position += b.velocity * dt;
    b.orientation = advanceOrientation(b.orientation, b.spin, dt);
    refreshPose(b);
  }

  for (int pass = 0; pass < ANCHOR_PASSES; pass++)
    moveOntoAnchors(first, m, dt);

  jac = buildJointJacobian(first);
  std::unique_ptr<DenseMatrix> x;
  if (jac) {
    DenseMatrix rhs(6 * nb + jac->rows, 1);
    for (int k = 0; k < nb; k++) {
      const RigidBody &b = *group[k];
      if (b.jointFixed)
        continue;
      setRow(rhs, 6 * k, b.spin * b.worldInertia + b.torque * (0.5f * dt));
      setRow(rhs, 6 * k + 3, b.velocity * b.mass + b.force * (0.5f * dt));
    }
    buildSystem(first, *jac, m);
    x = m.solve(rhs);
  }
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    if (!b.jointFixed && x) {
      b.spin = rowOf(*x, 6 * k);
      b.velocity = rowOf(*x, 6 * k + 3);
    } else if (!b.jointFixed) {
      halfKick(b, dt);
    }
    b.predictedPosition = b.position;
    b.stepDisplacement = b.position - b.savedPosition;
  }
}
