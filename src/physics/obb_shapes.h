// Boxes of oriented-box trees seen in world space, the overlap record their
// tests leave for the pair separation, and the node tests as plain functions
// of two shapes and a contact sink. Every test takes the body's shape first
// and the partner's second, puts normals from the partner towards the body,
// and returns 1 when the shapes touch (test mode) or when a contact was
// written (write mode), else 0.
#ifndef QUORVEL_PHYSICS_OBB_SHAPES_H
#define QUORVEL_PHYSICS_OBB_SHAPES_H

#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/box_frame.h"
#include "physics/contact_buffer.h"
#include "physics/round_shapes.h"

// Deepest nesting a tree walk follows (children and chain links alike); a
// tree deeper than this (a chain that links back to itself, say) is cut
// off there instead of exhausting the stack.
const int MAX_OBB_WALK_DEPTH = 256;

// One box in world space: a node of a tree carried by its owner's pose, or
// a box body. Every test widens the half extents by the margin; the face
// rectangles that a crossing must fall inside keep the box's own extents.
struct ObbBox {
  Vector3 centre;
  Vector3 axis[3];  // unit world directions
  float halfExtent[3] = {0.0f, 0.0f, 0.0f};
  float margin = 0.0f;
  bool leaf = true;   // a contact box: a leaf-level node or a box body
  Vector3 point[14];  // widened reference points, filled by buildPoints

  Vector3 halfAxis(int k) const { return axis[k] * (halfExtent[k] + margin); }
  Vector3 faceNormal(const BoxFace &f) const { return axis[f.normalAxis] * f.normalSign; }
  // The corners and face centres of the widened box, in the order of the
  // box tables.
  void buildPoints();
};

// A node of the owner's tree in the pose the step cached at the start of
// the substep (worldMatrixCache, rotationMatrixCache).
ObbBox obbNodeBox(const RigidBody &owner, const ObbTreeNode &node, float margin);
// A box body: centred on its position, axes turned by its cached rotation.
ObbBox obbBodyBox(const RigidBody &box, float margin);

// What the last overlapping pair of contact boxes found: the smallest
// overlap, the direction it was found along, and the directions along which
// the separation moves the partner (A) and the body (B). Every field is a
// finite value, and each direction is unit length.
struct ObbOverlap {
  float depth = 0.0f;
  Vector3 normal;
  Vector3 directionA;
  Vector3 directionB;
};

// The leaf boxes of one tree in world space, for the contacts its leaves
// make with spheres: where another leaf covers an edge of a leaf, that
// edge is no edge of the tree's outer surface. A tree of more leaves than
// this is met leaf by leaf, each on its own.
const int MAX_TREE_LEAVES = 32;
struct TreeLeaves {
  struct Box {
    Vector3 centre;
    Vector3 axis[3];
    float halfExtent[3];
  };
  int count = 0;  // -1: too many to hold
  Box box[MAX_TREE_LEAVES];
  const ObbTreeNode *node[MAX_TREE_LEAVES];
  // Whether a leaf other than `self` holds p, within slack of its faces.
  bool covers(Vector3 p, const ObbTreeNode *self, float slack) const;
};
// The leaf boxes of the owner's tree from root, placed as obbNodeBox places
// them.
void placeTreeLeaves(const RigidBody &owner, const ObbTreeNode *root, TreeLeaves &out);

// Node against node; a (the body's) and b (the partner's). When both are
// contact boxes and they overlap, the record is replaced.
int obbNodesContact(const ObbBox &a, const ObbBox &b, ObbOverlap &record, ContactSink &sink);
// Node a against a box body; a contact box that overlaps replaces the
// record's depth and normal. The first contact on each face carries depth
// 1, the later ones -1.
int obbNodeBoxContact(const ObbBox &a, const ObbBox &box, ObbOverlap &record, ContactSink &sink);
// Node a against a sphere. reach widens the sphere: the contact margin for
// a sphere body, 0 for a sphere of a sphere tree. A contact box that
// overlaps replaces the record's depth and normal. With the leaves of its
// tree given (self the node of a among them), an edge of a that another
// leaf covers gives no contact where it lies inside the tree, and one
// along the normal of the tree's face where it lies on that face.
int obbNodeSphereContact(const ObbBox &a, const SphereShape &s, float reach, ObbOverlap &record,
                         ContactSink &sink, const TreeLeaves *leaves = nullptr,
                         const ObbTreeNode *self = nullptr);
// A cylinder (the body) against a box, node a of the partner's tree or a
// box body (cylinder_pairs.cpp), by the box's own faces. No record is
// written. In test mode the result says whether a contact would be made.
int cylinderBoxContact(const CylinderShape &c, const ObbBox &a, ContactSink &sink);
// Whether the box around the cylinder and node a overlap: the test of a
// gate, whose box bounds the leaves below it but is no surface of the tree
// (a cylinder inside it may touch a leaf without meeting the gate's faces
// or edges).
int cylinderObbNodeOverlap(const CylinderShape &c, float margin, const ObbBox &a);

// How deep a box reaches into a cylinder along the direction in which the
// two overlap least, the normal of their contacts (cylinder_pairs.cpp): a
// box's face normal where a cylinder lies on it, a cylinder's axis where a
// box lies on its end. 0, normal untouched, when they are apart. normal
// gets the direction from the cylinder towards the box.
float cylinderBoxOverlap(const CylinderShape &c, const ObbBox &box, Vector3 &normal);

// The contacts appended since `first` turned into the partner's: normals
// negated, the points on the two surfaces swapped (the contact point, their
// midpoint, stays).
void negateContactsFrom(ContactBuffer &buffer, int first);

#endif
