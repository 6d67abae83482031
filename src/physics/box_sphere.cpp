// Box against sphere: a bounding-sphere test and seven separating
// directions, then a contact for each face the sphere lies over within its
// radius and for each box segment that runs through the sphere's surface.
#include <cmath>

#include "physics/physics_world.h"
#include "physics/round_shapes.h"

namespace {

// Apart along one of the box's three axes or their four diagonals.
bool apartOnBoxDirections(const BoxFrame &box, Vector3 d, float r) {
  const Vector3 a0 = box.halfAxis(0), a1 = box.halfAxis(1), a2 = box.halfAxis(2);
  const Vector3 dirs[7] = {a0, a1, a2, a0 + a1, a0 + a2, a1 + a2, a0 + a1 + a2};
  for (Vector3 l : dirs) {
    l.normalize();
    if (absFloat(l.dot(d)) > absFloat(l.dot(a0)) + absFloat(l.dot(a1)) + absFloat(l.dot(a2)) + r)
      return true;
  }
  return false;
}

bool insideFace(const BoxFrame &box, const BoxFace &f, Vector3 n, Vector3 q) {
  for (int k = 0; k < 4; k++) {
    const Vector3 c = box.point[f.corner[k]];
    const Vector3 next = box.point[f.corner[(k + 1) % 4]];
    if ((next - c).cross(q - c).dot(n) > 0.0f)
      return false;
  }
  return true;
}

// Appends the contacts; sign +1 puts the normals from the sphere towards
// the box (the box is the body), -1 the other way.
int boxSphereContacts(const BoxFrame &box, float boundingRadius, const SphereShape &s, float sign,
                      ContactSink &sink) {
  const Vector3 C = s.centre;
  const float r = s.radius;
  const Vector3 d = C - box.centre;
  if (!(d.length() < boundingRadius + r) || apartOnBoxDirections(box, d, r))
    return 0;
  if (!sink.write)
    return 1;
  const int before = sink.written;

  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = box.faceNormal(f);
    const float b = n.dot(C) - n.dot(box.point[f.corner[0]]);
    if (!(b > 0.0f && b < r))
      continue;
    const Vector3 q = C - n * r;
    if (insideFace(box, f, n, q))
      sink.append(n * -sign, q);
  }

  for (const auto &seg : BOX_SEGMENTS) {
    const Vector3 A = box.point[seg[0]], B = box.point[seg[1]];
    const Vector3 e = B - A;
    const float a = e.lengthSquared();
    if (!(a > 0.0f))
      continue;
    const float bq = (A - C).dot(e);
    const float disc = bq * bq - a * ((A - C).lengthSquared() - r * r);
    if (!(disc >= 0.0f))
      continue;
    const float root = std::sqrt(disc);
    const float ts[2] = {(root - bq) / a, (-bq - root) / a};
    for (float t : ts) {
      if (!(t >= 0.0f && t <= 1.0f))
        continue;
      const Vector3 x = A + e * t;
      Vector3 n = (x - C) * sign;
      n.normalize();
      sink.append(n, x);
    }
  }
  return sink.written > before ? 1 : 0;
}

}  // namespace

int boxSphereContact(const BoxFrame &box, float boundingRadius, const SphereShape &s, ContactSink &sink) {
  return boxSphereContacts(box, boundingRadius, s, 1.0f, sink);
}

int sphereBoxContact(const SphereShape &s, const BoxFrame &box, float boundingRadius, ContactSink &sink) {
  return boxSphereContacts(box, boundingRadius, s, -1.0f, sink);
}

// Flag 1 writes, 0 tests; any other flag value does neither.
static int boxSpherePair(PhysicsWorld &w, int boxBody, int sphereBody, int partner, bool boxFirst,
                         int writeFlag) {
  if (writeFlag != 0 && writeFlag != 1)
    return 0;
  const RigidBody &b = *w.bodies[boxBody];
  BoxFrame box(b);
  box.buildPoints(b);
  ContactSink sink(w.contacts, partner, writeFlag == 1);
  const SphereShape s = sphereOf(*w.bodies[sphereBody]);
  return boxFirst ? boxSphereContact(box, b.radius, s, sink) : sphereBoxContact(s, box, b.radius, sink);
}

int PhysicsWorld::collideBoxSphere(int body, int partner, int writeFlag) {
  return boxSpherePair(*this, body, partner, partner, true, writeFlag);
}

int PhysicsWorld::collideSphereBox(int body, int partner, int writeFlag) {
  return boxSpherePair(*this, partner, body, partner, false, writeFlag);
}
