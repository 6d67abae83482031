// Joints tie bodies together at anchor points: a ball joint holds an anchor
// of one body on an anchor of another, a world anchor holds an anchor of
// one body on a fixed world point. A group is a linked list of joints; its
// first joint keeps the group's body table.
#ifndef QUORVEL_PHYSICS_JOINT_H
#define QUORVEL_PHYSICS_JOINT_H

#include <memory>

#include "math/dense_matrix.h"
#include "math/rigid_body.h"
#include "math/vector.h"

const int MAX_JOINT_BODIES = 32;
// Joints of one group: a chain of every body of a full table hung from a
// world anchor. A longer list, or one that links back into itself, is
// refused.
const int MAX_GROUP_JOINTS = MAX_JOINT_BODIES;

enum JointType { JOINT_BALL = 1, JOINT_WORLD_ANCHOR = 2 };

struct Joint {
  int type = JOINT_BALL;
  int index = 0;
  int groupBodyCount = 0;
  int groupJointCount = 0;
  RigidBody *groupBodies[MAX_JOINT_BODIES] = {};
  int groupBodiesUsed = 0;
  Vector3 worldAnchor;
  RigidBody *bodyA = nullptr;
  // The second body of a ball joint. A world anchor constrains none; a
  // body given here still moves with the group.
  RigidBody *bodyB = nullptr;
  Vector3 anchorA;  // in body A's axes, from its centre
  Vector3 anchorB;
  Joint *next = nullptr;
};

// Numbers the joints along the list from 0; returns their number, or -1
// (the first MAX_GROUP_JOINTS numbered) when the list has more than
// MAX_GROUP_JOINTS joints or does not end.
int numberJoints(Joint *first);
// Lists the group's bodies in the first joint, each once, in order of first
// appearance, and gives each its slot. Returns their number, or -1 when
// they do not fit the table, a joint lacks a body it needs or the list is
// longer than MAX_GROUP_JOINTS.
int collectJointBodies(Joint *first);
// The group's Jacobian (4 rows per joint, 6 columns per body) from the
// bodies' cached rotation matrices; null when the group is not valid.
std::unique_ptr<DenseMatrix> buildJointJacobian(Joint *first);
// Whether every joint of the list names the bodies its type needs and the
// group fits its body table.
bool validJointGroup(Joint *first);

#endif
