// Cylinder against sphere; the world's wrappers of the cylinder pairs.
#include "physics/physics_world.h"
#include "physics/round_shapes.h"

namespace {

// Some unit direction across the axis.
Vector3 across(Vector3 axis) {
  Vector3 p;
  p.setPerpendicular(axis, 0);
  return unitOr(p, Vector3(1, 0, 0));
}

}  // namespace

// The sphere against the cylinder's own surface: its curved side, its end
// discs and the rims between them. The one contact lies where the sphere
// meets the point of the cylinder nearest its centre, along the line
// between the two, so a sphere on an end disc is held straight up and one
// on the side straight across. (A normal towards the cylinder's centre
// pushed a sphere off the end it lay on, and tipped a cylinder standing on
// one; a box around the cylinder took spheres beyond its rims as touching.)
// A centre inside the cylinder leaves by the nearer of the side and the end.
int cylinderSphereContact(const CylinderShape &c, const SphereShape &s, ContactSink &sink) {
  const float half = c.length * 0.5f;
  const Vector3 w = s.centre - c.centre;
  const float along = w.dot(c.axis);
  const Vector3 radial = w - c.axis * along;
  const float out = radial.length();
  const Vector3 side = unitOr(radial, across(c.axis));
  const float clamped = along < -half ? -half : (along > half ? half : along);
  Vector3 nearest = c.centre + c.axis * clamped + (out > c.radius ? side * c.radius : radial);
  Vector3 n;  // from the sphere towards the cylinder
  const bool inside = !(absFloat(along) > half) && !(out > c.radius);
  if (inside) {
    if (half - absFloat(along) < c.radius - out) {
      const float end = along < 0.0f ? -1.0f : 1.0f;
      nearest = c.centre + c.axis * (half * end) + radial;
      n = c.axis * -end;
    } else {
      nearest = c.centre + c.axis * along + side * c.radius;
      n = -side;
    }
  } else {
    const Vector3 gap = nearest - s.centre;
    if (!(gap.length() < s.radius))
      return 0;
    n = unitOr(gap, -side);
  }
  if (!sink.write)
    return 1;
  sink.append(n, nearest, s.centre + n * s.radius);
  return 1;
}

int sphereCylinderContact(const SphereShape &s, const CylinderShape &c, ContactSink &sink) {
  const int first = sink.buffer.count;
  const int r = cylinderSphereContact(c, s, sink);
  ContactBuffer &b = sink.buffer;
  for (int e = first; e < b.count; e++) {
    b.normal[e] = -b.normal[e];
    const Vector3 p = b.bodyPoint[e];
    b.bodyPoint[e] = b.partnerPoint[e];
    b.partnerPoint[e] = p;
  }
  return r;
}

int PhysicsWorld::collideCylinderSphere(int body, int partner, Vector3 centre, float radius, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderSphereContact(cylinderOf(*bodies[body]), SphereShape{centre, radius}, sink);
}

// The sphere's side of a sphere against a cylinder: the cylinder's contacts
// turned round.
int PhysicsWorld::collideSphereCylinder(int, int partner, Vector3 centre, float radius, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return sphereCylinderContact(SphereShape{centre, radius}, cylinderOf(*bodies[partner]), sink);
}

int PhysicsWorld::collideCylinderCylinder(int body, int partner, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderCylinderContact(cylinderOf(*bodies[body]), cylinderOf(*bodies[partner]), sink);
}
