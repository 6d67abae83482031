#include "physics/joint.h"

namespace {

bool listed(const Joint *first, const RigidBody *b) {
  for (int k = 0; k < first->groupBodiesUsed; k++)
    if (first->groupBodies[k] == b)
      return true;
  return false;
}

// Appends b unless it is already in the table; false when it does not fit.
bool appendBody(Joint *first, RigidBody *b) {
  if (listed(first, b))
    return true;
  if (first->groupBodiesUsed >= MAX_JOINT_BODIES)
    return false;
  b->jointSlot = first->groupBodiesUsed;
  first->groupBodies[first->groupBodiesUsed++] = b;
  return true;
}

bool jointNamesItsBodies(const Joint *j) {
  if (!j->bodyA)
    return false;
  if (j->type == JOINT_BALL)
    return j->bodyB && j->bodyB != j->bodyA;
  return j->type == JOINT_WORLD_ANCHOR;
}

}  // namespace

int numberJoints(Joint *first) {
  int n = 0;
  for (Joint *j = first; j; j = j->next) {
    if (n == MAX_GROUP_JOINTS)
      return -1;
    j->index = n++;
  }
  return n;
}

// A world anchor's second body joins the group when it is given, once like
// every other body: listed twice it would get two slots and be moved twice.
int collectJointBodies(Joint *first) {
  if (!first)
    return -1;
  first->groupBodiesUsed = 0;
  int joints = 0;
  for (Joint *j = first; j; j = j->next) {
    if (++joints > MAX_GROUP_JOINTS || !jointNamesItsBodies(j) || !appendBody(first, j->bodyA))
      return -1;
    if (j->bodyB && !appendBody(first, j->bodyB))
      return -1;
  }
  return first->groupBodiesUsed;
}

bool validJointGroup(Joint *first) { return numberJoints(first) > 0 && collectJointBodies(first) > 0; }

std::unique_ptr<DenseMatrix> buildJointJacobian(Joint *first) {
  const int nj = numberJoints(first);
  const int nb = collectJointBodies(first);
  if (nj <= 0 || nb <= 0)
    return nullptr;
  first->groupJointCount = nj;
  first->groupBodyCount = nb;
  auto jac = std::make_unique<DenseMatrix>(4 * nj, 6 * nb);
  DenseMatrix block;
  for (Joint *j = first; j; j = j->next) {
    const Vector3 ra = j->anchorA * j->bodyA->rotationMatrixCache;
    block.setJointBlock(ra.x, ra.y, ra.z, 1.0f);
    jac->setBlock(4 * j->index, 6 * j->bodyA->jointSlot, block);
    if (j->type == JOINT_BALL) {
      const Vector3 rb = j->anchorB * j->bodyB->rotationMatrixCache;
      block.setJointBlock(rb.x, rb.y, rb.z, -1.0f);
      jac->setBlock(4 * j->index, 6 * j->bodyB->jointSlot, block);
    }
  }
  return jac;
}
