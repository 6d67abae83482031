// A box body seen in world space: its unit axes, half extents, centre and
// the fourteen reference points (eight corners, then the six face centres)
// that the box contact routines share, and the routine of two boxes.
#ifndef QUORVEL_PHYSICS_BOX_FRAME_H
#define QUORVEL_PHYSICS_BOX_FRAME_H

#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/contact_buffer.h"

// Sign factors along the box axes 0, 1, 2 of the reference points.
extern const float BOX_POINT_SIGNS[14][3];
// The twelve edges, then the three centre lines, as pairs of points.
extern const int BOX_SEGMENTS[15][2];

// A face: outward normal (axis and sign), its four corners (clockwise seen
// from outside; the first fixes its plane), and the two in-plane axes whose
// half extents bound it.
struct BoxFace {
  int normalAxis;
  float normalSign;
  int corner[4];
  int inPlane1;
  int inPlane2;
};
extern const BoxFace BOX_FACES[6];

// Whether a point at `offset` along an in-plane axis of a face lies on the
// face of half extent `half`, its border included: a die placed square on
// another meets it where their sides line up, and counting those crossings
// out would leave it standing on the centre lines alone.
inline bool onFaceSpan(float offset, float half) { return absFloat(offset) <= half * 1.0001f; }

struct BoxFrame {
  Vector3 centre;
  Vector3 axis[3];  // world directions of the box axes, unit length
  float halfExtent[3];
  Vector3 point[14];  // world reference points, filled by buildPoints

  // Axes from the body's current orientation (computed now, not cached).
  explicit BoxFrame(const RigidBody &body);
  void buildPoints(const RigidBody &body);
  // Half axis k: the world axis scaled by its half extent.
  Vector3 halfAxis(int k) const { return axis[k] * halfExtent[k]; }
  Vector3 faceNormal(const BoxFace &f) const { return axis[f.normalAxis] * f.normalSign; }
};

// Two box bodies, the body first and its partner second, their radius the
// bounding one: a contact wherever an edge or centre line of one pierces a
// face of the other. Returns 1 when they touch (test mode) or a contact
// was written (write mode), else 0.
int boxBoxContact(const RigidBody &body, const RigidBody &partner, ContactSink &sink);

#endif
