// Spheres and cylinders seen in world space, the two line helpers of their
// contact routines, and those routines as plain functions of two shapes and
// a contact sink. Every routine takes the body's shape first and the
// partner's second, puts normals from the partner towards the body, and
// returns 1 when the shapes touch (test mode) or when a contact was
// written (write mode), else 0.
#ifndef QUORVEL_PHYSICS_ROUND_SHAPES_H
#define QUORVEL_PHYSICS_ROUND_SHAPES_H

#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/box_frame.h"
#include "physics/contact_buffer.h"

// How near a sphere's surface must come to a plane to touch it, as a share
// of its radius: within a thousandth, where the push-out leaves it, so that
// one at rest keeps its contact.
const float SPHERE_ON_PLANE = 1.001f;
// How near a point of a cylinder's rim must come to a plane or triangle to
// touch it, as a share of the cylinder's radius: a cylinder standing on
// its end touches with its rim all round, though the push-out leave one
// point of it lower than the rest, and one lying on its side touches at
// both ends.
const float RIM_ON_SURFACE = 0.001f;

struct SphereShape {
  Vector3 centre;
  float radius = 0.0f;
};

struct CylinderShape {
  Vector3 centre;
  Vector3 axis;  // world direction, unit length
  float radius = 0.0f;
  float length = 0.0f;  // full length; the end centres lie half of it away
};

SphereShape sphereOf(const RigidBody &body);
// The radius of the sphere about the body's centre that holds its shape: a
// cylinder's radius field is that of its section, and the sphere around it
// reaches its rims; every other shape keeps its bounding radius there.
float boundingRadius(const RigidBody &body);
// The axis is the body-space axis turned by the current orientation.
CylinderShape cylinderOf(const RigidBody &body);

// The foot of the perpendicular from q onto the line through p with
// direction n. A zero direction makes the line the single point p.
Vector3 pointOnLineNearest(Vector3 q, Vector3 p, Vector3 n);

// Roots of a t^2 + b t + c = 0. The discriminant b^2 - 4ac is always
// stored; when it is 0 or more both roots are written. With a = 0 the
// equation is linear: both roots are -c / b, and when b is 0 too there is
// no root and the discriminant is stored as -1.
void solveQuadratic(float a, float b, float c, float *root1, float *root2, float *discriminant);

// Two spheres touch when their centres are closer than the sum of the
// radii plus reach (the contact margin for two body spheres, 0 otherwise).
int sphereSphereContact(const SphereShape &s1, const SphereShape &s2, float reach, ContactSink &sink);
int cylinderSphereContact(const CylinderShape &c, const SphereShape &s, ContactSink &sink);
int sphereCylinderContact(const SphereShape &s, const CylinderShape &c, ContactSink &sink);
int cylinderCylinderContact(const CylinderShape &ci, const CylinderShape &cj, ContactSink &sink);
// The box's reference points must be built (BoxFrame::buildPoints).
int boxSphereContact(const BoxFrame &box, float boundingRadius, const SphereShape &s, ContactSink &sink);
int sphereBoxContact(const SphereShape &s, const BoxFrame &box, float boundingRadius, ContactSink &sink);

// v made unit, or fallback when v has no direction.
inline Vector3 unitOr(Vector3 v, Vector3 fallback) {
  if (!(v.length() > 0.0f))
    return fallback;
  v.normalize();
  return v;
}

#endif
