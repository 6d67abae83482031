// Contacts of two boxes: a bounding-sphere test, the six face axes of both
// boxes as separating directions, then every edge and centre line of each
// box that pierces a face of the other inside its rectangle.
#include "physics/box_frame.h"
#include "physics/physics_world.h"

namespace {

// How far the two boxes overlap along the unit direction l (negative when
// l separates them).
float overlapAlong(Vector3 l, const BoxFrame &a, const BoxFrame &b, Vector3 d) {
  const float ra =
      absFloat(l.dot(a.halfAxis(0))) + absFloat(l.dot(a.halfAxis(1))) + absFloat(l.dot(a.halfAxis(2)));
  const float rb =
      absFloat(l.dot(b.halfAxis(0))) + absFloat(l.dot(b.halfAxis(1))) + absFloat(l.dot(b.halfAxis(2)));
  return ra + rb - absFloat(l.dot(d));
}

// The faces of `face` against the segments of `seg`, each crossing a
// contact with the pair's normal, until the sink is full.
void crossFaces(const BoxFrame &face, const BoxFrame &seg, Vector3 normal, ContactSink &sink) {
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = face.faceNormal(f);
    const float planeOffset = n.dot(face.point[f.corner[0]]);
    float dist[14];
    for (int p = 0; p < 14; p++)
      dist[p] = n.dot(seg.point[p]) - planeOffset;
    bool firstOnFace = true;
    for (const auto &s : BOX_SEGMENTS) {
      const float d0 = dist[s[0]], d1 = dist[s[1]];
      if (!(d0 * d1 < 0.0f))
        continue;
      const float t = d0 / (d0 - d1);
      const Vector3 x = seg.point[s[0]] + (seg.point[s[1]] - seg.point[s[0]]) * t;
      const Vector3 r = x - face.centre;
      if (!onFaceSpan(face.axis[f.inPlane1].dot(r), face.halfExtent[f.inPlane1]) ||
          !onFaceSpan(face.axis[f.inPlane2].dot(r), face.halfExtent[f.inPlane2]))
        continue;
      // The depth only marks the first contact found on each face.
      if (!sink.append(normal, x, x, firstOnFace ? 1.0f : -1.0f)) {
        if (sink.full)
          return;
        continue;
      }
      firstOnFace = false;
    }
  }
}

}  // namespace

int boxBoxContact(const RigidBody &ba, const RigidBody &bb, ContactSink &sink) {
  const Vector3 d = bb.position - ba.position;
  if (!(d.length() < ba.radius + bb.radius))
    return 0;

  // Every contact of the pair takes the face direction along which the
  // boxes overlap least, turned from the partner towards the body: the
  // direction that parts them soonest. (Each crossing taking the normal of
  // the face it pierced, a die resting on another met the side faces of the
  // lower one at its top edges, and was pushed sideways off it.)
  BoxFrame a(ba), b(bb);
  Vector3 normal = a.axis[0];
  float least = 0.0f;
  for (int k = 0; k < 6; k++) {
    const Vector3 l = k < 3 ? a.axis[k] : b.axis[k - 3];
    const float s = overlapAlong(l, a, b, d);
    if (s < 0.0f)
      return 0;
    if (k == 0 || s < least) {
      least = s;
      normal = l.dot(d) > 0.0f ? -l : l;
    }
  }
  if (!sink.write)
    return 1;

  a.buildPoints(ba);
  b.buildPoints(bb);
  const int before = sink.written;
  crossFaces(b, a, normal, sink);
  if (!sink.full)
    crossFaces(a, b, normal, sink);
  return sink.written > before ? 1 : 0;
}

// Any flag but 1 only tests.
int PhysicsWorld::collideBoxBox(int body, int partner, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return boxBoxContact(*bodies[body], *bodies[partner], sink);
}
