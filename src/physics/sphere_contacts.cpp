// Sphere against sphere: one contact on the line between the centres.
#include "physics/physics_world.h"
#include "physics/round_shapes.h"

int sphereSphereContact(const SphereShape &s1, const SphereShape &s2, float reach, ContactSink &sink) {
  const Vector3 d = s2.centre - s1.centre;
  const float dist = d.length();
  if (!(dist < s1.radius + s2.radius + reach))
    return 0;
  if (!sink.write)
    return 1;
  // Coincident centres give no line between them; the spheres are then
  // parted along y, the world's up.
  const Vector3 u = dist > 0.0f ? d / dist : Vector3(0, 1, 0);
  sink.append(-u, s1.centre + u * s1.radius, s2.centre - u * s2.radius);
  return 1;
}

// Two sphere bodies touch when they overlap: within the contact margin, one
// would rest a margin above the other.
int PhysicsWorld::collideSphereSphere(int body, int partner, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereContact(sphereOf(*bodies[body]), sphereOf(*bodies[partner]), 0.0f, sink);
}

int PhysicsWorld::collideSphereWithBodySphere(int, int partner, float x, float y, float z, float radius,
                                              int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereContact(SphereShape{Vector3(x, y, z), radius}, sphereOf(*bodies[partner]), 0.0f, sink);
}

int PhysicsWorld::collideBodySphereWithSphere(int body, int partner, float x, float y, float z, float radius,
                                              int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereContact(sphereOf(*bodies[body]), SphereShape{Vector3(x, y, z), radius}, 0.0f, sink);
}

int PhysicsWorld::collideFreeSpheres(int, int partner, float x1, float y1, float z1, float radius1, float x2,
                                     float y2, float z2, float radius2, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag == 1);
  return sphereSphereContact(SphereShape{Vector3(x1, y1, z1), radius1},
                             SphereShape{Vector3(x2, y2, z2), radius2}, 0.0f, sink);
}
