#include "physics/physics_world.h"

#include "physics/joint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

PhysicsWorld::PhysicsWorld() {
  std::memset(candidatePairs, 0, sizeof candidatePairs);
  std::memset(noContactPairs, 0, sizeof noContactPairs);
  std::memset(bodyTouched, 0, sizeof bodyTouched);
  std::memset(turnState, 0, sizeof turnState);
  std::memset(frozen, 0, sizeof frozen);
  std::memset(separationPush, 0, sizeof separationPush);
  std::memset(floorPush, 0, sizeof floorPush);
  std::memset(support, 0, sizeof support);
  for (int k = 0; k < BODY_TABLE_SIZE; k++)
    bodies[k] = nullptr;
  for (int k = 0; k < MAX_JOINT_GROUPS; k++)
    jointLists[k] = nullptr;
  std::memset(jointed, 0, sizeof jointed);
  std::memset(nonFinite, 0, sizeof nonFinite);
  for (int k = 0; k < MAX_PLANES; k++) {
    planeRestitution[k] = 0.0f;
    planeFriction[k] = 0.0f;
  }
  for (int k = 0; k < MAX_PARTNERS; k++)
    partnerList[k] = 0;
  for (int k = 0; k < MAX_BODIES; k++)
    sortTable[k] = SortEntry{0.0f, k};
  std::memset(contacts.depth, 0, sizeof contacts.depth);
  std::memset(contacts.kind, 0, sizeof contacts.kind);
  std::memset(contacts.partner, 0, sizeof contacts.partner);
  // One accumulator per partner code (planes and every triangle a static
  // item may hold), reset when a step first meets its partner. calloc maps
  // fresh zero pages for the table, so only the pages of the codes a world
  // meets become resident: five dice on a floor touch a few of its 7 MB.
  static_assert(std::is_trivially_copyable<ContactAccumulator>::value, "kept as plain bytes");
  partnerAccumulators =
      static_cast<ContactAccumulator *>(std::calloc(PARTNER_CODE_COUNT, sizeof(ContactAccumulator)));
  if (!partnerAccumulators)
    throw std::bad_alloc();
  restingContacts = new RestingContact[MAX_CONTACTS];
}

PhysicsWorld::~PhysicsWorld() {
  reset();
  std::free(partnerAccumulators);
  delete[] restingContacts;
  events.clear();
}

int PhysicsWorld::addBody(RigidBody *body) {
  if (!body || bodyCount >= MAX_BODIES)
    return -1;
  const int n = bodyCount;
  bodies[n] = body;
  body->index = n;
  body->kinematic = 0;
  body->fixed = 0;
  impactForce[n] = impactTorque[n] = Vector3();
  nonFinite[n] = 0;
  bodyCount = n + 1;
  return n;
}

// A plane is kept with a unit normal; one whose normal cannot be made unit
// (zero, or not finite) would put NaN into every contact, so it is refused.
int PhysicsWorld::addPlane(float a, float b, float c, float d, float restitution, float friction) {
  if (planeCount >= MAX_PLANES)
    return -1;
  const float len = std::sqrt(a * a + b * b + c * c);
  if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(d))
    return -1;
  const int n = planeCount;
  planeRestitution[n] = restitution;
  planeFriction[n] = friction;
  planes[n] = Plane(a, b, c, d);
  planes[n].normalize();
  planeCount = n + 1;
  return n;
}

// Forgets bodies, planes, static items and joints; the settings stay.
void PhysicsWorld::reset() {
  for (int k = 0; k < staticItemCount; k++)
    staticItems[k].clear();
  staticItemCount = 0;
  bodyCount = 0;
  planeCount = 0;
  for (int g = 0; g < jointGroupCount; g++) {
    for (Joint *j = jointLists[g]; j;) {
      Joint *next = j->next;
      delete j;
      j = next;
    }
    jointLists[g] = nullptr;
  }
  jointGroupCount = 0;
}

int PhysicsWorld::addJointGroup(Joint *first) {
  if (jointGroupCount >= MAX_JOINT_GROUPS || !first || !validJointGroup(first))
    return -1;
  for (int k = 0; k < first->groupBodiesUsed; k++) {
    const RigidBody *b = first->groupBodies[k];
    if (b->index < 0 || b->index >= bodyCount || bodies[b->index] != b)
      return -1;
  }
  jointLists[jointGroupCount] = first;
  return jointGroupCount++;
}

void PhysicsWorld::resetBodies() {
  for (int k = 0; k < bodyCount; k++) {
    bodies[k]->resetMotion();
    bodies[k]->computeMassProperties();
    impactForce[k] = impactTorque[k] = Vector3();
  }
}

void PhysicsWorld::step() {
  stopNonFiniteBodies();
  if (solverMode == 1)
    stepMode1();
  else if (solverMode == 0)
    stepMode0();
}

ContactEvent *PhysicsWorld::appendEvent() {
  IndexedList<ContactEvent>::Node *node = events.appendNew();
  node->value = ContactEvent();
  return &node->value;
}

bool PhysicsWorld::appendContact(int kind, int partner, Vector3 normal, Vector3 point, float depth) {
  const int e = contacts.count;
  if (e >= MAX_CONTACTS)
    return false;
  contacts.depth[e] = depth;
  contacts.normal[e] = normal;
  contacts.point[e] = point;
  contacts.bodyPoint[e] = point;
  contacts.partnerPoint[e] = point;
  contacts.kind[e] = kind;
  contacts.partner[e] = partner;
  contacts.count = e + 1;
  return true;
}
