// Pair separation, run after each substep on touching pairs: an entry per
// ordered pair of shape kinds measures how far to push the two apart.
#include <cmath>

#include "physics/box_frame.h"
#include "physics/physics_world.h"
#include "physics/shape_pair_table.h"
#include "physics/sphere_tree_walks.h"

namespace {

float sumOfProjections(Vector3 u, const Vector3 *halfAxes, int count) {
  float s = 0.0f;
  for (int k = 0; k < count; k++)
    s += absFloat(u.dot(halfAxes[k]));
  return s;
}

Vector3 projectedDirection(Vector3 dn, Vector3 onto) {
  Vector3 v = onto * dn.dot(onto);
  v.normalize();
  return v;
}

// The two bodies of a pair as every separation entry sees them: the line
// from the partner's centre to the body's, its direction and length, and
// the sum of their radii.
struct PairGap {
  Vector3 d, dn;
  float dist, reach;
  PairGap(const RigidBody &bi, const RigidBody &bj)
      : d(bi.position - bj.position), dn(d), dist(0.0f), reach(bi.radius + bj.radius) {
    dn.normalize();
    dist = d.length();
  }
};

// How an entry asks for the pair to be pushed apart: the partner by -s * a,
// the body by +s * b (PhysicsWorld::pushPair).
struct PairPush {
  float s = 0.0f;
  Vector3 a, b;
};

bool pushBy(PairPush &push, float s, Vector3 a, Vector3 b) {
  push.s = s;
  push.a = a;
  push.b = b;
  return true;
}

// A separation entry: true with the push the pair needs, false when it
// needs none (or the entry has separated it itself).
using SeparateEntry = bool (*)(PhysicsWorld &, int, int, const PairGap &, PairPush &);

// The boxes of the trees meet with their own faces (only gates are widened
// by the margin), so their overlap is a true one: kept a hundredth of the
// two bodies' radii deep, a tree rested sunk almost two hundredths of its
// size into a box.
const float KEPT_OVERLAP = 0.0f;

// The tree walks leave what they found in the world's overlap record,
// which starts empty.
void clearOverlap(PhysicsWorld &w) {
  w.overlapDepth = 0.0f;
  w.overlapNormal = w.overlapDirectionA = w.overlapDirectionB = Vector3();
}

bool sphereTrees(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  // The pair's own leaf spheres, walked now, measure the overlap. Unlike
  // the boxes of the box trees they are not widened by the margin, so
  // their overlap is a true one and is pushed off whole, as two boxes'.
  // They are pushed apart along the normal of that overlap, which for a
  // die resting on another is straight up, however far off its centre.
  Vector3 along = g.dn;
  const float m = sphereTreesOverlap(placedSphereTree(*w.bodies[i]), placedSphereTree(*w.bodies[j]),
                                     w.sphereTreeLeafLevel, w.contacts, &along);
  if (!(m > 0.0f))
    return false;
  w.overlapDepth = m;
  return pushBy(push, m / 16.0f, along, along);
}

bool spheres(PhysicsWorld &, int, int, const PairGap &g, PairPush &push) {
  if (!(g.dist < 0.99f * g.reach))
    return false;
  return pushBy(push, (g.reach - g.dist) / 64.0f, g.dn, g.dn);
}

bool cylinders(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  if (!(w.collideCylinderCylinder(i, j, 0) != 0 && g.dist < g.reach))
    return false;
  return pushBy(push, (g.reach - g.dist) / 16.0f, g.dn, g.dn);
}

bool boxes(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  const BoxFrame a(*w.bodies[i]), b(*w.bodies[j]);
  const Vector3 half[6] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2),
                           b.halfAxis(0), b.halfAxis(1), b.halfAxis(2)};
  // Along the face direction of the smallest overlap, the pair's contact
  // normal: pushed along the line between their centres, a die resting
  // off the middle of another was pushed sideways off it too.
  float m = g.dist;
  Vector3 along = g.dn;
  for (int k = 0; k < 6; k++) {
    Vector3 u = half[k];
    u.normalize();
    const float ov = sumOfProjections(u, half, 6) - absFloat(u.dot(g.d));
    if (ov < 0.0f)
      return false;
    if (ov < m) {
      m = ov;
      along = u.dot(g.d) < 0.0f ? -u : u;
    }
  }
  return pushBy(push, m / 16.0f, along, along);
}

// A box and a cylinder are pushed apart along their contacts' normal: a
// box on a cylinder off the surface it lies on (it sank into a cylinder
// standing on the table), a cylinder on a box along the box's face
// normal (pushed from the box's centre, a lying one rolled off).
bool boxCylinder(PhysicsWorld &w, int i, int j, const PairGap &, PairPush &push) {
  Vector3 n;
  const float m = w.boxCylinderOverlap(i, j, n);
  if (!(m > 0.0f))
    return false;
  return pushBy(push, m / 16.0f, n, n);
}

bool cylinderBox(PhysicsWorld &w, int i, int j, const PairGap &, PairPush &push) {
  Vector3 n;
  const float m = w.boxCylinderOverlap(j, i, n);
  if (!(m > 0.0f))
    return false;
  return pushBy(push, m / 16.0f, -n, -n);
}

// A box and a sphere, either of them the body.
bool boxAndSphere(const RigidBody &box, float sphereRadius, const PairGap &g, PairPush &push) {
  const BoxFrame a(box);
  const Vector3 half[3] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2)};
  float m = g.dist;
  for (int k = 0; k < 3; k++) {
    const float ov = sumOfProjections(a.axis[k], half, 3) + sphereRadius - absFloat(a.axis[k].dot(g.d));
    if (ov < 0.0f)
      return false;
    if (ov < m)
      m = ov;
  }
  return pushBy(push, m / 32.0f, g.dn, g.dn);
}

bool boxSphere(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  return boxAndSphere(*w.bodies[i], w.bodies[j]->radius, g, push);
}

bool sphereBox(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  return boxAndSphere(*w.bodies[j], w.bodies[i]->radius, g, push);
}

bool obbTreeSphere(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  clearOverlap(w);
  if (!(w.collideObbTreeSphere(i, j, w.bodies[i]->obbTree, 0) == 1 && w.overlapDepth > KEPT_OVERLAP))
    return false;
  w.overlapDepth -= KEPT_OVERLAP;
  w.overlapNormal = projectedDirection(g.dn, w.overlapNormal);
  return pushBy(push, w.overlapDepth / 64.0f, g.dn, w.overlapNormal);
}

bool sphereObbTree(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  clearOverlap(w);
  if (!(w.collideSphereObbTree(i, j, w.bodies[j]->obbTree, 0) == 1 && w.overlapDepth > KEPT_OVERLAP))
    return false;
  w.overlapDepth -= KEPT_OVERLAP;
  w.overlapNormal = projectedDirection(g.dn, w.overlapNormal);
  return pushBy(push, w.overlapDepth / 64.0f, w.overlapNormal, g.dn);
}

// A box tree and a box, as the routine of the pair found them.
bool treeAndBox(PhysicsWorld &w, int touched, const PairGap &g, PairPush &push) {
  if (!(touched == 1 && w.overlapDepth > KEPT_OVERLAP))
    return false;
  w.overlapDepth -= KEPT_OVERLAP;
  return pushBy(push, w.overlapDepth / 16.0f, g.dn, g.dn);
}

bool obbTreeBox(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  clearOverlap(w);
  return treeAndBox(w, w.collideObbTreeBox(i, j, w.bodies[i]->obbTree, 0), g, push);
}

bool boxObbTree(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  clearOverlap(w);
  return treeAndBox(w, w.collideBoxObbTree(i, j, w.bodies[j]->obbTree, 0), g, push);
}

bool obbTrees(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  clearOverlap(w);
  if (!(w.collideObbTrees(i, j, w.bodies[i]->obbTree, w.bodies[j]->obbTree, 0, 0) == 1 &&
        w.overlapDepth > KEPT_OVERLAP))
    return false;
  w.overlapDepth -= KEPT_OVERLAP;
  w.overlapDirectionA = projectedDirection(g.dn, w.overlapDirectionA);
  w.overlapDirectionB = projectedDirection(g.dn, w.overlapDirectionB);
  return pushBy(push, w.overlapDepth / 16.0f, w.overlapDirectionA, w.overlapDirectionB);
}

// A cylinder meets a tree of boxes through its own tree; one without a
// tree has none to walk and is not pushed.
bool cylinderAndTree(PhysicsWorld &w, int i, int j, const PairGap &g, PairPush &push) {
  if (!(w.bodies[i]->obbTree && w.bodies[j]->obbTree)) {
    w.separateByContacts(i, j);
    return false;
  }
  return obbTrees(w, i, j, g, push);
}

// Every other pair is separated by its contacts, the overlap record
// cleared first.
bool byContacts(PhysicsWorld &w, int i, int j, const PairGap &, PairPush &) {
  clearOverlap(w);
  w.separateByContacts(i, j);
  return false;
}

constexpr ShapePairRow<SeparateEntry> SEPARATE_ROWS[] = {
    {SHAPE_SPHERE_TREE, SHAPE_SPHERE_TREE, sphereTrees},
    {SHAPE_SPHERE, SHAPE_SPHERE, spheres},
    {SHAPE_CYLINDER, SHAPE_CYLINDER, cylinders},
    {SHAPE_CYLINDER, SHAPE_OBB_TREE, cylinderAndTree},
    {SHAPE_OBB_TREE, SHAPE_CYLINDER, cylinderAndTree},
    {SHAPE_BOX, SHAPE_BOX, boxes},
    {SHAPE_BOX, SHAPE_CYLINDER, boxCylinder},
    {SHAPE_CYLINDER, SHAPE_BOX, cylinderBox},
    {SHAPE_BOX, SHAPE_SPHERE, boxSphere},
    {SHAPE_SPHERE, SHAPE_BOX, sphereBox},
    {SHAPE_OBB_TREE, SHAPE_SPHERE, obbTreeSphere},
    {SHAPE_SPHERE, SHAPE_OBB_TREE, sphereObbTree},
    {SHAPE_OBB_TREE, SHAPE_BOX, obbTreeBox},
    {SHAPE_BOX, SHAPE_OBB_TREE, boxObbTree},
    {SHAPE_OBB_TREE, SHAPE_OBB_TREE, obbTrees},
    {SHAPE_MESH, SHAPE_MESH, obbTrees},
};

constexpr ShapePairTable<SeparateEntry> SEPARATE_TABLE = makeShapePairTable(SEPARATE_ROWS);

}  // namespace

// Moves j by -s * a and i by +s * b. A fixed body never moves, nor does
// one frozen in this substep: when one of the two stays the other takes
// both shares, so the pair still separates at the same rate; two that stay
// stay as they are. The one that stays is counted as pushed all the same,
// and does not rest while it is: frozen sunk into a die it had landed on,
// a die kept that die being pushed down into the floor and back up for
// ever, the pair never parting and never sleeping.
void PhysicsWorld::pushPair(int i, int j, float s, Vector3 a, Vector3 b) {
  RigidBody &bi = *bodies[i];
  RigidBody &bj = *bodies[j];
  if (immovable(i) && immovable(j))
    return;
  if (immovable(i)) {
    bj.position -= a * (2.0f * s);
    separationPush[j] += 2.0f * s * a.length();
    separationPush[i] += 2.0f * s * b.length();
    return;
  }
  if (immovable(j)) {
    bi.position += b * (2.0f * s);
    separationPush[i] += 2.0f * s * b.length();
    separationPush[j] += 2.0f * s * a.length();
    return;
  }
  bj.position -= a * s;
  bi.position += b * s;
  separationPush[j] += s * a.length();
  separationPush[i] += s * b.length();
}

void PhysicsWorld::separatePair(int i, int j) {
  overlapDepth = 0.0f;
  const PairGap gap(*bodies[i], *bodies[j]);
  SeparateEntry separate = SEPARATE_TABLE.at(bodies[i]->shapeType, bodies[j]->shapeType);
  if (!separate)
    separate = byContacts;
  PairPush push;
  if (separate(*this, i, j, gap, push))
    pushPair(i, j, push.s, push.a, push.b);
}
