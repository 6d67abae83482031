// Cylinder against sphere and cylinder against cylinder.
#include "physics/physics_world.h"
#include "physics/round_shapes.h"

namespace {

const float LINE_SLACK = 0.00001f;
const float NEARLY_PARALLEL = 0.9f;
const float ALONG_AXIS = 0.99999f;

// Some unit direction across the axis.
Vector3 across(Vector3 axis) {
  Vector3 p;
  p.setPerpendicular(axis, 0);
  return unitOr(p, Vector3(1, 0, 0));
}

bool onSegment(float t) { return t > -LINE_SLACK && t < 1.0f + LINE_SLACK; }

// The part of n across the axis, unit; zero when n runs along the axis.
Vector3 acrossTowards(Vector3 axis, Vector3 n, bool zeroAlongAxis) {
  if (zeroAlongAxis && absFloat(axis.dot(n)) > ALONG_AXIS)
    return Vector3();
  Vector3 v = axis.cross(n).cross(axis);
  v.normalize();
  return v;
}

// Writes a contact (when the sink writes) and marks the pair touching.
struct Hits {
  ContactSink &sink;
  int result = 0;
  void add(Vector3 normal, Vector3 point) {
    result = 1;
    if (sink.write)
      sink.append(normal, point);
  }
};

// The rim line g1-g2 of one cylinder against the end cap of the other
// (centre c, plane normal nc, radius r): the point where the line crosses
// the cap's plane inside its disc.
bool rimThroughCap(Vector3 g1, Vector3 g2, Vector3 c, Vector3 nc, float r, Vector3 &x) {
  const float s1 = nc.dot(g1 - c), s2 = nc.dot(g2 - c);
  if (!(s1 * s2 < 0.0f))
    return false;
  const float t = s1 / (s1 - s2);
  if (!onSegment(t))
    return false;
  x = g1 + (g2 - g1) * t;
  return (x - c).length() < r;
}

} // namespace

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
  Vector3 n; // from the sphere towards the cylinder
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
  for (int e = first; e < sink.buffer.count; e++)
    sink.buffer.normal[e] = -sink.buffer.normal[e];
  return r;
}

int cylinderCylinderContact(const CylinderShape &ci, const CylinderShape &cj, ContactSink &sink) {
  Hits hits{sink};
  const Vector3 Pi = ci.centre, Pj = cj.centre, Ai = ci.axis, Aj = cj.axis;
  const float hi = ci.length * 0.5f, hj = cj.length * 0.5f;

  if (absFloat(Ai.dot(Aj)) > NEARLY_PARALLEL) {
    // Side by side: J's end centres and centre against I's length.
    const float dist = (Pi - Pj).length();
    const Vector3 n = unitOr(Pi - Pj, across(Ai));
    const Vector3 probe[3] = {Pj + Aj * hj, Pj, Pj - Aj * hj};
    for (const Vector3 &q : probe) {
      const Vector3 f = pointOnLineNearest(q, Pi, Ai);
      if ((f - Pi).length() < hi && ci.radius + cj.radius > dist)
        hits.add(n, Pj + n * cj.radius);
    }
  } else {
    // J's rim line nearest to I against I's curved surface.
    const Vector3 n = unitOr(Pj - Pi, across(Aj));
    const Vector3 v = acrossTowards(Aj, n, true);
    const Vector3 e1 = Pj + Aj * hj - v * cj.radius;
    const Vector3 e2 = Pj - Aj * hj - v * cj.radius;
    const Vector3 d1 = pointOnLineNearest(e1, Pi, Ai) - e1;
    const Vector3 d2 = pointOnLineNearest(e2, Pi, Ai) - e2;
    if (d1.length() >= ci.radius || d2.length() >= ci.radius) {
      const Vector3 w = d2 - d1;
      float t[2] = {2.0f, 2.0f}, disc = -1.0f;
      solveQuadratic(w.lengthSquared(), 2.0f * d1.dot(w), d1.lengthSquared() - ci.radius * ci.radius,
                     &t[0], &t[1], &disc);
      if (disc >= 0.0f)
        for (float tk : t) {
          if (!onSegment(tk))
            continue;
          const Vector3 x = e1 + (e2 - e1) * tk;
          if (absFloat(Ai.dot(x - Pi)) < hi)
            hits.add(unitOr(Pi - x, -n), x);
        }
    } else {
      hits.add(unitOr(Pi - Pj, -n), (e1 + e2) * 0.5f);
    }
  }

  // I's rim against J's end caps.
  {
    const Vector3 n = unitOr(Pi - Pj, across(Ai));
    const Vector3 v = acrossTowards(Ai, n, false);
    const Vector3 g1 = Pi + Ai * hi - v * ci.radius;
    const Vector3 g2 = Pi - Ai * hi - v * ci.radius;
    Vector3 x;
    if (rimThroughCap(g1, g2, Pj + Aj * hj, Aj, cj.radius, x))
      hits.add(Aj, x);
    if (rimThroughCap(g1, g2, Pj - Aj * hj, -Aj, cj.radius, x))
      hits.add(-Aj, x);
  }
  // J's rim against I's end caps.
  {
    const Vector3 n = unitOr(Pj - Pi, across(Aj));
    const Vector3 v = acrossTowards(Aj, n, false);
    const Vector3 h1 = Pj + Aj * hj - v * cj.radius;
    const Vector3 h2 = Pj - Aj * hj - v * cj.radius;
    Vector3 x;
    if (rimThroughCap(h1, h2, Pi + Ai * hi, Ai, ci.radius, x))
      hits.add(-Ai, x);
    if (rimThroughCap(h1, h2, Pi - Ai * hi, -Ai, ci.radius, x)) {
      hits.add(Ai, x);
      return 1;
    }
  }
  return hits.result;
}

int PhysicsWorld::collideCylinderSphere(int body, int partner, Vector3 centre, float radius,
                                        int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderSphereContact(cylinderOf(*bodies[body]), SphereShape{centre, radius}, sink);
}

// The sphere's side of a sphere against a cylinder: the cylinder's contacts
// turned round.
int PhysicsWorld::collideSphereCylinder(int, int partner, Vector3 centre, float radius,
                                        int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return sphereCylinderContact(SphereShape{centre, radius}, cylinderOf(*bodies[partner]), sink);
}

int PhysicsWorld::collideCylinderCylinder(int body, int partner, int writeFlag) {
  ContactSink sink(contacts, partner, writeFlag != 0);
  return cylinderCylinderContact(cylinderOf(*bodies[body]), cylinderOf(*bodies[partner]), sink);
}
