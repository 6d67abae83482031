// The fixed-capacity world in which the dice move: pointers to the bodies,
// infinite planes, static collision meshes, the scratch buffers of the world
// step and an optional list of contact events. The world owns no body; the
// bodies belong to their meshes and must outlive their registration.
//
// Every contact routine takes the body being processed first, its partner
// second and a write flag last (0 tests only, 1 appends contacts). Normals
// point from the partner towards the body. Capacities are enforced: a call
// that would pass one returns failure and writes nothing.
#ifndef QUORVEL_PHYSICS_PHYSICS_WORLD_H
#define QUORVEL_PHYSICS_PHYSICS_WORLD_H

#include <cstdint>
#include <vector>

#include "math/indexed_list.h"
#include "math/matrix4.h"
#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/contact_buffer.h"
#include "physics/mesh_plane_tree.h"
#include "physics/partner_code.h"

class MeshGeometry;
struct Joint;
struct TreeLeaves;
struct TriangleShape;

const int MAX_BODIES = 64;
const int BODY_TABLE_SIZE = 192;
const int MAX_PLANES = 16;
const int MAX_STATIC_ITEMS = 32;
const int MAX_PARTNERS = 64;
const int MAX_JOINT_GROUPS = 128;
const int MAX_SUPPORT_POINTS = 32;
// The plane codes, then every static item's face codes (partner_code.h).
const int PARTNER_CODE_COUNT = PLANE_CODES + MAX_STATIC_ITEMS * MAX_ITEM_TRIANGLES;
static_assert(MAX_PLANES <= PLANE_CODES, "every plane needs a code of its own");

// Sums of one body's contacts against one partner.
struct ContactAccumulator {
  int count = 0;
  Vector3 normalSum;
  Vector3 pointSum;
  Vector3 partnerPointSum;
  Vector3 bodyPointSum;
};

enum ContactEventKind { EVENT_BODY = 1, EVENT_PLANE = 2, EVENT_STATIC = 3 };
enum ContactEventCode { EVENT_IMPACT = 1, EVENT_SLOW = 5 };

struct ContactEvent {
  uint8_t kind = 0;
  uint8_t code = 0;
  Vector3 point;
  int body = 0;
  int partner = 0;
  float speed = 0.0f;
};

// One static collision mesh placed by a matrix, with the plane tree over its
// triangles. With matrixFixed the matrix places the mesh; otherwise the
// mesh's own pose does, and the matrix is rebuilt from it each step.
struct StaticMeshItem {
  MeshGeometry *mesh = nullptr;
  MeshPlaneTree planeTree;
  // Per face, the sphere around its triangle in world space as the last
  // update placed it (centre, radius; radius -1 for a face that names
  // vertices the mesh does not have): a triangle the tree lists whose
  // sphere a body cannot reach is passed over before it is read.
  std::vector<Vector4> triangleBounds;
  Matrix4 matrix;
  float restitution = 0.0f;
  float friction = 0.0f;
  uint8_t matrixFixed = 0;

  // Releases the tree and returns to an empty item.
  void clear();
};

// Two fixed bodies last solved in the same joint group are never tested
// against each other, for contact or for separation: neither of them moves.
inline bool fixedInOneJointGroup(const RigidBody &a, const RigidBody &b) {
  return a.fixed && b.fixed && a.jointGroup == b.jointGroup;
}

class PhysicsWorld {
public:
  uint8_t candidatePairs[512];
  uint8_t noContactPairs[512];
  uint8_t eventsEnabled = 0;
  int sphereTreeLeafLevel = 3;
  IndexedList<ContactEvent> events;
  int solverMode = 1;
  // First joint of each joint group; the joints are the world's from
  // addJointGroup on, and reset deletes them.
  Joint *jointLists[MAX_JOINT_GROUPS];
  int jointGroupCount = 0;
  StaticMeshItem staticItems[MAX_STATIC_ITEMS];
  int staticItemCount = 0;
  RigidBody *bodies[BODY_TABLE_SIZE];
  // Each body's velocity after the substep's integration, taken when the
  // forces are reset; the contact response reads its partners' velocities
  // here. (RigidBody::savedVelocity is the one from before the
  // integration.)
  Vector3 savedVelocity[MAX_BODIES];
  int bodyCount = 0;
  Plane planes[MAX_PLANES];
  int planeCount = 0;
  float planeRestitution[MAX_PLANES];
  float planeFriction[MAX_PLANES];
  float gravity = 9.81f;
  float timeStep = 1.0f;
  int substeps = 10;
  uint8_t separationEnabled = 0;
  float overlapDepth = 0.0f;
  Vector3 overlapNormal;
  Vector3 overlapDirectionA;
  Vector3 overlapDirectionB;
  ContactBuffer contacts;
  ContactAccumulator bodyAccumulators[MAX_BODIES];
  ContactAccumulator *partnerAccumulators = nullptr;
  int partnerList[MAX_PARTNERS];
  int partnerListCount = 0;
  int restCountdownStart = 0;
  // Bodies found at the start of a step or substep with a position,
  // velocity, orientation, spin, force or torque that is not finite: they
  // are stopped (no velocity, spin, force or torque), neither integrated
  // nor solved with their joint group, and take part in no contact or
  // correction until their state is finite again. A message on stderr
  // names each such body once.
  uint8_t nonFinite[MAX_BODIES];
  // Tolerance added to distances by the round and tree contact routines;
  // the step sets it, and each world has its own.
  float contactMargin = 0.01f;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld &) = delete;
  PhysicsWorld &operator=(const PhysicsWorld &) = delete;

  // Set-up. addBody and addPlane return the new index, or -1 when the table
  // is full (or the body is null, or the plane's normal is zero or not
  // finite).
  int addBody(RigidBody *body);
  int addPlane(float a, float b, float c, float d, float restitution, float friction);
  // Adds a static collision mesh placed by matrix and returns its index,
  // or -1 (nothing added) when the items are full, or the mesh is null,
  // already held by an item, has no faces or more than MAX_ITEM_TRIANGLES,
  // or a face whose indices leave its vertex array, or a value is not
  // finite. The mesh's face normals must be computed; faces without one
  // (and degenerate ones) are left out of the tree. The mesh is not owned.
  int addStaticItem(MeshGeometry *mesh, const Matrix4 &matrix, float restitution, float friction);
  // Adds a group of joints allocated with new and linked through next; the
  // world then owns them. Returns the group's index, or -1 (the world takes
  // nothing) when the groups are full or a joint lacks a body its type
  // needs, a body is not registered, or the group's bodies do not fit.
  int addJointGroup(Joint *first);
  void setGravity(float g) { gravity = g; }
  void setSubsteps(int n) { substeps = n; }
  void setTimeStep(float t) { timeStep = t; }
  void setSeparation(uint8_t flag) { separationEnabled = flag; }
  void setRestCountdown(int n) { restCountdownStart = n; }
  void selectStepMode1() { solverMode = 1; }
  void selectStepMode0() { solverMode = 0; }
  void clearPlanes() { planeCount = 0; }
  void reset();
  void resetBodies();

  void step();
  void stepMode1();
  void stepMode0();

  // Pair bitsets: bit j * 64 + i for the pair (i, j), i * 65 for body i
  // against the static world.
  void setCandidatePair(int k) { candidatePairs[k >> 3] |= uint8_t(1u << (k & 7)); }
  void clearCandidatePair(int k) { candidatePairs[k >> 3] &= uint8_t(~(1u << (k & 7))); }
  int testCandidatePair(int k) const { return (candidatePairs[k >> 3] >> (k & 7)) & 1; }
  void setNoContactPair(int k) { noContactPairs[k >> 3] |= uint8_t(1u << (k & 7)); }
  int testNoContactPair(int k) const { return (noContactPairs[k >> 3] >> (k & 7)) & 1; }

  ContactEvent *appendEvent();

  // Appends one contact; false (nothing written) when the buffer is full.
  bool appendContact(int kind, int partner, Vector3 normal, Vector3 point, float depth);

  // Narrow phase of one ordered pair of bodies.
  int collideBodies(int body, int partner, int writeFlag);
  int collideBoxBox(int body, int partner, int writeFlag);

  // Contact routines of the round shapes: thin wrappers over the plain
  // shape-pair functions of round_shapes.h.
  int collideSphereSphere(int body, int partner, int writeFlag);
  int collideSphereWithBodySphere(int body, int partner, float x, float y, float z, float radius,
                                  int writeFlag);
  int collideBodySphereWithSphere(int body, int partner, float x, float y, float z, float radius,
                                  int writeFlag);
  int collideFreeSpheres(int body, int partner, float x1, float y1, float z1, float radius1, float x2,
                         float y2, float z2, float radius2, int writeFlag);
  int collideBoxSphere(int body, int partner, int writeFlag);
  int collideSphereBox(int body, int partner, int writeFlag);
  int collideCylinderSphere(int body, int partner, Vector3 centre, float radius, int writeFlag);
  int collideSphereCylinder(int body, int partner, Vector3 centre, float radius, int writeFlag);
  int collideCylinderCylinder(int body, int partner, int writeFlag);
  // Contact routines of the tree shapes: walks of the trees of oriented
  // boxes (the walks follow no null link), and node tests that are thin
  // wrappers over the plain functions of obb_shapes.h. The node tests carry
  // a node's box by its owner's cached matrices, widen a gate by
  // contactMargin and leave what overlapping leaf boxes found in the
  // overlap record.
  int collideObbTrees(int body, int partner, ObbTreeNode *a, ObbTreeNode *b, int writeFlag, int depth);
  int collideObbTreeBox(int body, int partner, ObbTreeNode *node, int writeFlag);
  int collideBoxObbTree(int body, int partner, ObbTreeNode *node, int writeFlag);
  int collideObbTreeSphere(int body, int partner, ObbTreeNode *node, int writeFlag);
  int collideSphereObbTree(int body, int partner, ObbTreeNode *node, int writeFlag);
  int collideObbTreeCylinder(int body, int partner, ObbTreeNode *node, int writeFlag);
  int collideCylinderObbTree(int body, int partner, ObbTreeNode *node, int writeFlag);
  // The margin a node is widened by: the contact margin for a gate, none
  // for a leaf.
  float nodeMargin(const ObbTreeNode &node) const;
  int collideObbNodes(int body, int partner, ObbTreeNode *a, ObbTreeNode *b, int writeFlag);
  int collideObbNodeBox(int body, int partner, ObbTreeNode *node, int writeFlag);
  // With the leaves of the body's tree, the seams between them are seen
  // as the tree's surface shows them (obbNodeSphereContact).
  int collideObbNodeSphere(int body, int partner, ObbTreeNode *node, int writeFlag,
                           const TreeLeaves *leaves = nullptr);
  // The sphere is given in world space and is not widened; partner is the
  // code its contacts carry.
  int collideObbNodeFreeSphere(int body, int partner, ObbTreeNode *node, float cx, float cy, float cz,
                               float radius, int writeFlag);
  // The cylinder is the body; the node belongs to the partner's tree.
  int collideCylinderObbNode(int body, int partner, ObbTreeNode *node, int writeFlag);
  // The node belongs to the body's tree, the partner is the cylinder.
  int collideObbNodeCylinder(int body, int partner, ObbTreeNode *node, int writeFlag);
  // A box body against a cylinder, either way round.
  int collideCylinderBox(int body, int partner, int writeFlag);
  int collideBoxCylinder(int body, int partner, int writeFlag);
  // How deep a box body that touches a cylinder body reaches into it
  // (cylinderBoxOverlap of obb_shapes.h), 0 when they do not touch.
  float boxCylinderOverlap(int box, int cylinder, Vector3 &normal);
  // Sphere-tree walks from the given node (callers pass the root,
  // SphereTree::count - 1): thin wrappers over sphere_tree_walks.h, the
  // trees placed by their owners' cached world matrices. An index that is
  // no node of the tree touches nothing.
  int collideSphereTrees(int body, int partner, int nodeA, int nodeB, int writeFlag, int depth);
  int collideSphereTreeSphere(int body, int partner, int node, int writeFlag);
  int collideSphereSphereTree(int body, int partner, int node, int writeFlag);
  int collideSphereTreeCylinder(int body, int partner, int node, int writeFlag);
  int collideCylinderSphereTree(int body, int partner, int node, int writeFlag);
  int collideBoxSphereTree(int body, int partner, int node, int writeFlag);
  int collideSphereTreeBox(int body, int partner, int node, int writeFlag);
  int collideSphereTreeObbTree(int body, int partner, int node, ObbTreeNode *tree, int writeFlag);
  int collideObbTreeSphereTree(int body, int partner, ObbTreeNode *tree, int node, int writeFlag);

  // Plane contacts.
  int collidePlane(int body, int plane, int writeFlag);
  int collideCylinderPlane(int body, int plane, int writeFlag);
  int collideObbNodePlane(int body, ObbTreeNode *node, int plane, int writeFlag);
  // Tree walks go no deeper than MAX_OBB_WALK_DEPTH (obb_shapes.h) and
  // test each box of the tree at most once (obb_tree_walk.h).
  int collideObbTreePlane(int body, ObbTreeNode *node, int plane, int writeFlag, int depth = 0);
  int collideSphereNodePlane(float x, float y, float z, float radius, int plane, int writeFlag);
  int collideSphereTreePlane(int body, int nodeIndex, int plane, int writeFlag);

  // Static collision meshes. updateStaticItems refreshes the item's world
  // data; collideStaticMesh runs the body's triangle routine on each
  // triangle the item's tree lists near it and returns 1 when any touched.
  // An item the world does not hold, and a body without shape, meet
  // nothing.
  void updateStaticItems(StaticMeshItem &item);
  int collideStaticMesh(int body, StaticMeshItem *item, int writeFlag);
  // Tree shapes against one triangle, into the sink: the boxes and spheres
  // of the body's trees at the substep's cached pose (inner nodes gate
  // their children), and a polyhedral body's edges once its tree's root
  // box reaches the triangle's bounding box. Walks end at null or
  // out-of-range children, and when visitsLeft (one visit per node tested,
  // callers start from the tree's node count) runs out.
  int collideObbNodeTriangle(int body, const ObbTreeNode *node, const TriangleShape &t, ContactSink &sink);
  int collideObbTreeTriangle(int body, const ObbTreeNode *node, const TriangleShape &t, ContactSink &sink,
                             int depth, int &visitsLeft);
  int collideSphereTreeTriangle(int body, int nodeIndex, const TriangleShape &t, ContactSink &sink, int depth,
                                int &visitsLeft);
  bool obbOverlapsTriangleBox(int body, const ObbTreeNode *node, const TriangleShape &t);
  int collideMeshEdgesTriangle(int body, const TriangleShape &t, ContactSink &sink);

  // Separation of two overlapping bodies and the fast-motion test.
  void separatePair(int i, int j);
  // The separation of a pair without an overlap measure of its own: by the
  // shapes' reach along the mean normal of their contacts.
  void separateByContacts(int i, int j);
  float shapeReach(const RigidBody &b, Vector3 direction) const;
  int movesTooFast(int body, float dt, Vector3 velocity, Vector3 spin);
  int sphereMovesTooFast(Vector3 centre, float radius, float dt, Vector3 velocity, Vector3 spin);
  int sphereTreeMovesTooFast(int body, int node, float dt, Vector3 velocity, Vector3 spin);
  int obbTreeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity, Vector3 spin,
                          int depth = 0);
  int obbNodeMovesTooFast(int body, ObbTreeNode *node, float dt, Vector3 velocity, Vector3 spin);

private:
  void pushPair(int i, int j, float s, Vector3 a, Vector3 b);

  // Step phases; the sort table orders bodies from the highest down.
  struct SortEntry {
    float key;
    int body;
  };
  SortEntry sortTable[MAX_BODIES];
  uint8_t bodyTouched[MAX_BODIES];
  // Where each body stands in the substep's pass over body contacts.
  enum BodyTurn : uint8_t { TURN_AHEAD, TURN_SLEPT, TURN_WOKEN_LATE, TURN_TAKEN };
  BodyTurn turnState[MAX_BODIES];
  void collideBodyTurn(int i, float dt);
  void wakeBody(int i, int j);
  // Bodies frozen in this substep's integration: until it passes they do
  // not move, whatever touches them, so their partners meet them as fixed.
  uint8_t frozen[MAX_BODIES];
  // What body contacts took away from each body's displacement in this
  // substep.
  Vector3 bodyClip[MAX_BODIES];
  void clipBodyDisplacement(int i, Vector3 n);
  // How far the last corrections moved each body: by the separation of
  // pairs (one still being pushed out of another does not rest yet), and
  // out of the planes and meshes.
  float separationPush[MAX_BODIES];
  float floorPush[MAX_BODIES];
  bool immovable(int i) const { return bodies[i]->fixed || frozen[i]; }
  // Per body, the points of its contacts that hold it up (normal against
  // gravity), as horizontal offsets from its centre, gathered in one
  // substep for the rest test of the next; when full the oldest are
  // replaced. onMovingBody: one of them is on a body that moves; fresh:
  // they were gathered in this substep; stood, stoodBefore: the body stood
  // on its contacts with the planes and meshes in this substep and in the
  // one before.
  struct SupportSet {
    int count;
    int next;
    float u[MAX_SUPPORT_POINTS];
    float v[MAX_SUPPORT_POINTS];
    uint64_t holders;  // bit p: body p is among them
    bool onMovingBody;
    bool fresh;
    bool stood;
    bool stoodBefore;
  };
  SupportSet support[MAX_BODIES];
  // The part of each body's force and torque that answers impacts: an
  // impulse divided by the substep length it was made for, and that
  // length. A step of another length rescales it, so an impulse carried
  // into the next step changes the velocity by itself and no more.
  Vector3 impactForce[MAX_BODIES];
  Vector3 impactTorque[MAX_BODIES];
  // The impact force a sleeping body keeps from the substeps before this
  // one (none for a body awake at the substep's start).
  Vector3 keptImpactForce[MAX_BODIES];
  float impactSubstep = 0.0f;
  void rescaleCarriedImpacts(float dt);
  void gatherSupport(int i);
  void forgetSupport();
  bool isSupported(int i) const;
  bool holderMoves(int i) const;
  bool standsOnContacts(int i) const;
  bool coversAllRound(const SupportSet &s, bool lies) const;
  Vector3 upDirection() const;
  bool movesAsAtRest(Vector3 v, Vector3 w) const;
  void stopNonFiniteBodies();
  void beginStep(int &nsub, float &dt);
  void prepareSubstep();
  void integrateBodies(float dt);
  // Jointed bodies are moved by their group's solve, not by integrateBodies.
  uint8_t jointed[MAX_BODIES];
  void markJointedBodies();
  void solveJointGroups(float dt);
  void solveJointGroup(int g, float dt);
  void runStep();
  void applyBodyPartnersMode0(int i, Vector3 vi, float dt);
  void accumulateStaticContacts(int i);
  void applyStaticContactsMode0(int i, float dt);
  void integrateBody(RigidBody &b, float dt);
  bool passesRestTest(const RigidBody &b) const;
  void resetForces();
  void collideBodyContacts(float dt);
  void accumulateBodyContacts(int i);
  void recordBodyEvents(int i, Vector3 vi);
  void applyBodyImpacts(int i, Vector3 vi, float dt);
  // The slow contacts in the buffer of body i, solved together: the
  // contact, its partner body (-1 for a plane or mesh), friction, levers,
  // the normal's answer and the impulses found.
  struct RestingContact {
    int c, j;
    float friction;
    Vector3 ri, rj;
    float kn, pn;
    Vector3 pt;
  };
  RestingContact *restingContacts = nullptr;  // MAX_CONTACTS entries
  bool slowContact(int i, Vector3 vi, int c) const;
  void solveRestingContacts(int i, Vector3 vi, float dt, bool afterGiven);
  // Friction and restitution of the plane or static item of a partner
  // code; false for a code of none.
  bool surfaceOf(int code, float &friction, float &restitution) const;
  void collideStaticContacts(float dt);
  void applyStaticContacts(int i, float dt);
  // One contact of a body with a plane or static item as both modes'
  // responses see it: the partner code and its surface, the normal and
  // point, the lever from the body's centre, the point's velocity and its
  // part along the normal.
  struct StaticContact {
    int code;
    float friction, restitution;
    Vector3 n, P, r, u;
    float vn;
  };
  // False for a code of no plane or item; otherwise the contact, the
  // body's displacement into the surface taken away.
  bool staticContactOf(int i, Vector3 vi, int code, Vector3 n, Vector3 P, StaticContact &sc);
  // The impulse of a strike, shared by the `share` contacts or partners
  // that strike in this substep, and its event.
  void strikeStatic(int i, const StaticContact &sc, float share, float dt);
  void rebuildPoses(float dt);
  void applyCorrections();
};

#endif
