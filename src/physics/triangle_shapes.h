// Triangles of static meshes seen in world space, and the contact routines
// of body shapes against one triangle as plain functions of the two shapes
// and a contact sink. Every normal is the triangle's world normal: it
// points to the triangle's front side, where bodies are expected, so it
// runs from the partner (the triangle) towards the body. Each routine
// returns 1 when the shapes touch (test mode) or when it found a contact
// (write mode), else 0; a body whose centre lies behind the triangle's
// plane never touches it.
#ifndef QUORVEL_PHYSICS_TRIANGLE_SHAPES_H
#define QUORVEL_PHYSICS_TRIANGLE_SHAPES_H

#include "math/rigid_body.h"
#include "math/vector.h"
#include "physics/contact_buffer.h"
#include "physics/obb_shapes.h"
#include "physics/round_shapes.h"

class MeshGeometry;

struct TriangleShape {
  Vector3 vertex[3];  // world positions
  Vector3 normal;     // world normal, unit length
};

// The face's world vertex positions and world normal; the caller checks
// the face's indices.
TriangleShape triangleOf(const MeshGeometry &mesh, int face);

// True when x lies inside the triangle seen along its normal: for each
// edge ((next vertex - vertex) x (x - vertex)).normal < bound. A bound of 0
// keeps the edges out; a small positive one lets them in.
bool insideTriangle(const TriangleShape &t, Vector3 x, float bound);

// A box body at its current pose (not the substep's cached one), with no
// margin.
ObbBox boxBodyNow(const RigidBody &body);

// False when a separating direction parts the box (its half extents grown
// by its margin) from the triangle's axis-aligned bounding box: the box's
// three axes and the world axes.
bool boxOverlapsTriangleBounds(const ObbBox &box, const TriangleShape &t);

int sphereTriangleContact(const SphereShape &s, const TriangleShape &t, ContactSink &sink);
// Whether the sphere lies on the triangle's face: its centre within its
// radius before the plane, its lowest point over the triangle or on its
// edges; and that face contact, under the sphere's centre.
bool sphereOnFace(const SphereShape &s, const TriangleShape &t);
void sphereFaceContact(const SphereShape &s, const TriangleShape &t, ContactSink &sink);
// Whether two triangles lie in one plane, facing the same way.
bool inOnePlane(const TriangleShape &a, const TriangleShape &b);
// The box's corners are grown by its margin; faces are bounded by the half
// extents themselves.
int boxTriangleContact(const ObbBox &box, const TriangleShape &t, ContactSink &sink);
int cylinderTriangleContact(const CylinderShape &c, const TriangleShape &t, ContactSink &sink);
// An edge of a polyhedral body from pa to pb where it passes through the
// triangle (edges included); the depth is that of the end below its plane.
int meshEdgeTriangleContact(Vector3 pa, Vector3 pb, const TriangleShape &t, ContactSink &sink);

#endif
