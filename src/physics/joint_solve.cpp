// The solve of each joint group, after the other bodies' integration in a
// substep: one dense solve gives the group's velocities under its joints,
// a second one moves its bodies back onto their anchors. The group's
// bodies are integrated here only (integrateBodies leaves them alone), so
// a jointed body advances once per substep like any other.
#include <cstring>

#include "math/dense_matrix.h"
#include "physics/joint.h"
#include "physics/physics_world.h"
#include "physics/quaternion_ops.h"

namespace {

Vector3 rowOf(const DenseMatrix &x, int r) {
  return Vector3(x.at(r, 0), x.at(r + 1, 0), x.at(r + 2, 0));
}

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

// The body's position and orientation caches from its present pose.
void refreshPose(RigidBody &b) {
  Matrix4 r, rt;
  b.rotationMatrix(r);
  b.rotationMatrixCache = r;
  b.worldMatrix(b.worldMatrixCache);
  rt.setTranspose(r);
  b.worldInverseInertia = rt * b.inverseInertia * r;
  b.worldInertia = rt * b.inertia * r;
}

// Plain integration, for a group whose system could not be solved: its
// bodies then move as if free rather than not at all.
void integrateFree(RigidBody &b, float dt) {
  b.position += b.velocity * dt;
  b.velocity += b.force * (dt / b.mass);
  b.spin += (b.torque * b.worldInverseInertia) * dt;
  b.orientation = advanceOrientation(b.orientation, b.spin, dt);
}

} // namespace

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

void PhysicsWorld::solveJointGroup(int g, float dt) {
  Joint *first = jointLists[g];
  std::unique_ptr<DenseMatrix> jac = buildJointJacobian(first);
  if (!jac)
    return;
  const int nb = first->groupBodyCount;
  RigidBody *const *group = first->groupBodies;
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    b.jointGroup = g;
    b.savedPosition = b.position;
    b.savedVelocity = b.velocity;
    b.savedSpin = b.spin;
    b.savedOrientation = b.orientation;
  }

  // Velocities: momentum after the substep's forces, under the joints.
  DenseMatrix m, rhs(6 * nb + jac->rows, 1);
  buildSystem(first, *jac, m);
  for (int k = 0; k < nb; k++) {
    const RigidBody &b = *group[k];
    if (b.jointFixed)
      continue;
    setRow(rhs, 6 * k, b.spin * b.worldInertia + b.torque * dt);
    setRow(rhs, 6 * k + 3, b.velocity * b.mass + b.force * dt);
  }
  std::unique_ptr<DenseMatrix> x = m.solve(rhs);
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    if (b.jointFixed)
      continue;
    b.resting = 0;
    if (!x) {
      integrateFree(b, dt);
      continue;
    }
    b.position += b.velocity * dt;
    b.spin = rowOf(*x, 6 * k);
    b.velocity = rowOf(*x, 6 * k + 3);
    b.orientation = advanceOrientation(b.orientation, b.spin, dt);
  }

  // Positions: the smallest move (weighted by mass and inertia) that puts
  // every anchor back on its partner.
  for (int k = 0; k < nb; k++)
    if (!group[k]->jointFixed)
      refreshPose(*group[k]);
  jac = buildJointJacobian(first);
  if (jac) {
    DenseMatrix err(6 * nb + jac->rows, 1);
    for (Joint *j = first; j; j = j->next) {
      const Vector3 pa = j->bodyA->position + j->anchorA * j->bodyA->rotationMatrixCache;
      const Vector3 target = j->type == JOINT_BALL
                                 ? j->bodyB->position + j->anchorB * j->bodyB->rotationMatrixCache
                                 : j->worldAnchor;
      setRow(err, 6 * nb + 4 * j->index, target - pa);
    }
    buildSystem(first, *jac, m);
    std::unique_ptr<DenseMatrix> x2 = m.solve(err);
    if (x2)
      for (int k = 0; k < nb; k++) {
        RigidBody &b = *group[k];
        if (b.jointFixed)
          continue;
        b.position += rowOf(*x2, 6 * k + 3);
        b.orientation = advanceOrientation(b.orientation, rowOf(*x2, 6 * k), 1.0f);
      }
  }
  for (int k = 0; k < nb; k++) {
    RigidBody &b = *group[k];
    b.predictedPosition = b.position;
    b.stepDisplacement = b.position - b.savedPosition;
  }
}
