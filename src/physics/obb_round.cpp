// A box of a tree against a sphere (a sphere body or a sphere of a sphere
// tree) and a cylinder against a box of a tree or a box body.
#include <cmath>

#include "physics/obb_shapes.h"

namespace {

const float LINE_SLACK = 0.00001f;
const float NEARLY_ALONG_AXIS = 0.9f;

bool onSegment(float t) { return t > -LINE_SLACK && t < 1.0f + LINE_SLACK; }

// q lies inside face f (seen along its outward normal n) when it is on the
// inner side of each of the four sides.
bool insideFace(const ObbBox &box, const BoxFace &f, Vector3 n, Vector3 q) {
  for (int k = 0; k < 4; k++) {
    const Vector3 c = box.point[f.corner[k]];
    const Vector3 next = box.point[f.corner[(k + 1) % 4]];
    if (n.dot((next - c).cross(q - c)) > 0.0f)
      return false;
  }
  return true;
}

// Apart along one of the box's axes or their four diagonals, with the
// sphere's reach R. Otherwise min and normal are the smallest overlap and
// its direction (the centre line when no direction is smaller than the
// distance of the centres).
bool sphereApart(const ObbBox &a, Vector3 d, float R, float &min, Vector3 &normal) {
  const Vector3 h0 = a.halfAxis(0), h1 = a.halfAxis(1), h2 = a.halfAxis(2);
  const Vector3 dirs[7] = {h0, h1, h2, h0 + h1, h0 + h2, h1 + h2, h0 + h1 + h2};
  min = d.length();
  normal = unitOr(d, a.axis[0]);
  for (Vector3 l : dirs) {
    l.normalize();
    const float s = absFloat(h0.dot(l)) + absFloat(h1.dot(l)) + absFloat(h2.dot(l)) + R -
                    absFloat(d.dot(l));
    if (s < 0.0f)
      return true;
    if (s < min) {
      min = s;
      normal = l;
    }
  }
  return false;
}

// One contact for each face the sphere lies over within R.
void sphereFaceContacts(const ObbBox &box, const SphereShape &s, float R, ContactSink &sink) {
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = box.faceNormal(f);
    const float dist = n.dot(s.centre) - n.dot(box.point[f.corner[0]]);
    if (!(dist > 0.0f && dist < R))
      continue;
    const Vector3 q = s.centre - n * s.radius;
    if (insideFace(box, f, n, q))
      sink.append(-n, s.centre - n * dist, q);
  }
}

// Where the box's segments pass through the sphere's surface of radius R.
// The partner point is a segment end inside the sphere when there is one,
// else the crossing itself.
void sphereSegmentContacts(const ObbBox &box, const SphereShape &s, float R, ContactSink &sink) {
  const Vector3 S = s.centre;
  for (const auto &seg : BOX_SEGMENTS) {
    const Vector3 p0 = box.point[seg[0]], p1 = box.point[seg[1]];
    const Vector3 e = p1 - p0, w = p0 - S;
    const float qa = e.dot(e), qb = w.dot(e);
    const float disc = qb * qb - (w.dot(w) - R * R) * qa;
    if (!(qa > 0.0f) || !(disc >= 0.0f))
      continue;
    const float root = std::sqrt(disc);
    const float ts[2] = {(root - qb) / qa, (-qb - root) / qa};
    for (float t : ts) {
      if (!(t >= 0.0f && t <= 1.0f))
        continue;
      const Vector3 x = p0 + e * t;
      Vector3 inside = x;
      if ((p0 - S).length() < s.radius)
        inside = p0;
      if ((p1 - S).length() < s.radius)
        inside = p1;
      sink.append(unitOr(x - S, box.axis[0]), x, inside);
    }
  }
}

} // namespace

int obbNodeSphereContact(const ObbBox &a, const SphereShape &s, float reach, ObbOverlap &record,
                         ContactSink &sink) {
  const float R = s.radius + reach;
  float min = 0.0f;
  Vector3 normal;
  if (sphereApart(a, s.centre - a.centre, R, min, normal))
    return 0;
  if (a.leaf) {
    record.depth = min;
    record.normal = normal;
  }
  if (!sink.write)
    return 1;
  ObbBox box = a;
  box.buildPoints();
  const int before = sink.written;
  sphereFaceContacts(box, s, R, sink);
  // Edges and centre lines only where no face lies under the sphere.
  if (sink.written == before)
    sphereSegmentContacts(box, s, R, sink);
  return sink.written > before ? 1 : 0;
}

namespace {

// A contact of the cylinder against the node: recorded as touching, and
// written when the sink writes.
struct CylinderHits {
  ContactSink &sink;
  int result = 0;
  void add(Vector3 normal, Vector3 point) {
    result = 1;
    if (sink.write)
      sink.append(normal, point);
  }
};

// The box around the cylinder (its half axes c) against the node's box.
// The last seven directions are sums of half axes, left unnormalised: only
// the sign of each overlap counts.
bool cylinderBoxApart(const Vector3 c[3], const ObbBox &a, Vector3 d) {
  const Vector3 h[3] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2)};
  Vector3 dirs[13] = {c[0], c[1], c[2], h[0], h[1], h[2], h[0] + h[1], h[1] + h[2],
                      h[0] + h[2], h[0] + h[1] + h[2], c[0] + c[1], c[1] + c[2], c[0] + c[2]};
  for (int k = 0; k < 6; k++)
    dirs[k].normalize();
  for (const Vector3 &l : dirs) {
    float s = -absFloat(d.dot(l));
    for (int k = 0; k < 3; k++)
      s += absFloat(c[k].dot(l)) + absFloat(h[k].dot(l));
    if (s < 0.0f)
      return true;
  }
  return false;
}

// The half axes of the box around the cylinder, widened by the margin;
// returns the first direction across the axis.
Vector3 cylinderBox(const CylinderShape &c, float margin, Vector3 around[3]) {
  Vector3 p1, p2;
  p1.setPerpendicular(c.axis, 0);
  p2.setPerpendicular(c.axis, 1);
  around[0] = p1 * (c.radius + margin);
  around[1] = p2 * (c.radius + margin);
  around[2] = c.axis * (c.length * 0.5f + margin);
  return p1;
}

// The node's segment p0-p1 through the cylinder's curved surface, between
// its end planes. The normal is the surface's (across the axis, from the
// node towards the axis), or capNormal when that is given: a node whose
// centre lies beyond an end rests on that cap, and its edges that overhang
// the rim cross the side just below it.
void curvedSurfaceCrossings(const CylinderShape &c, Vector3 p0, Vector3 p1, Vector3 rho0,
                            Vector3 rho1, Vector3 capNormal, CylinderHits &hits) {
  const Vector3 w = rho1 - rho0;
  float t[2] = {2.0f, 2.0f}, disc = -1.0f;
  solveQuadratic(w.dot(w), 2.0f * rho0.dot(w), rho0.dot(rho0) - c.radius * c.radius, &t[0],
                 &t[1], &disc);
  if (!(disc >= 0.0f))
    return;
  for (float tk : t) {
    if (!onSegment(tk))
      continue;
    const Vector3 x = p0 + (p1 - p0) * tk;
    if (!(absFloat((x - c.centre).dot(c.axis)) < c.length * 0.5f))
      continue;
    const Vector3 foot = pointOnLineNearest(x, c.centre, c.axis);
    hits.add(capNormal.lengthSquared() > 0.0f ? capNormal
                                              : unitOr(foot - x, unitOr(c.centre - x, c.axis)),
             x);
  }
}

// The segment p0-p1 through the end cap at centre e (plane normal n, the
// cap's outward direction). The contact's normal points into the cylinder.
void capCrossing(const CylinderShape &c, Vector3 e, Vector3 n, Vector3 p0, Vector3 p1,
                 CylinderHits &hits) {
  const float e0 = n.dot(p0 - e), e1 = n.dot(p1 - e);
  if (!(e0 * e1 < 0.0f))
    return;
  const float t = -e0 / (e1 - e0);
  if (!onSegment(t))
    return;
  const Vector3 x = p0 + (p1 - p0) * t;
  if ((x - e).length() < c.radius)
    hits.add(-n, x);
}

// Whether a point lies further beyond an end plane of the cylinder than
// beyond its curved side: its nearest surface is then an end cap.
bool nearestToAnEnd(const CylinderShape &c, Vector3 p) {
  const Vector3 d = p - c.centre;
  const float along = d.dot(c.axis);
  return absFloat(along) - 0.5f * c.length >= (d - c.axis * along).length() - c.radius;
}

// The direction from a point into the cylinder across its nearest surface:
// along the axis through an end cap, else across the axis. (The straight
// line from the point to the centre tilts with the point's offset, and
// pushed a box resting on an end cap off it.)
Vector3 towardsNearestSurface(const CylinderShape &c, Vector3 p, Vector3 fallback) {
  const Vector3 d = p - c.centre;
  const float along = d.dot(c.axis);
  if (nearestToAnEnd(c, p))
    return c.axis * (along > 0.0f ? -1.0f : 1.0f);
  return unitOr(c.axis * along - d, fallback);
}

// The line T-B of the cylinder's surface through a face plane of the node,
// both its ends on the face's side of the node's centre: a contact where it
// crosses, its normal the cylinder's surface nearest the node (fallback
// when that has no direction).
void surfaceLineCrossings(const CylinderShape &c, const ObbBox &box, Vector3 T, Vector3 B,
                          Vector3 fallback, CylinderHits &hits) {
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = box.faceNormal(f);
    const float sT = n.dot(T) - n.dot(box.point[f.corner[0]]);
    const float sB = n.dot(B) - n.dot(box.point[f.corner[0]]);
    if (!(sB - sT != 0.0f))
      continue;
    const float t = -sT / (sB - sT);
    if (t > 0.0f && t < 1.0f && n.dot(T - box.centre) > 0.0f && n.dot(B - box.centre) > 0.0f)
      hits.add(towardsNearestSurface(c, box.centre, fallback.lengthSquared() > 0.0f ? fallback : n),
               T + (B - T) * t);
  }
}

} // namespace

int cylinderObbNodeOverlap(const CylinderShape &c, float margin, const ObbBox &a) {
  Vector3 around[3];
  cylinderBox(c, margin, around);
  return cylinderBoxApart(around, a, a.centre - c.centre) ? 0 : 1;
}

int cylinderObbNodeContact(const CylinderShape &c, float margin, const ObbBox &a,
                           ContactSink &sink) {
  const Vector3 C = c.centre, Aw = c.axis;
  const float half = c.length * 0.5f;
  Vector3 around[3];
  const Vector3 p1 = cylinderBox(c, margin, around);
  const Vector3 d = a.centre - C;
  if (cylinderBoxApart(around, a, d))
    return 0;

  ObbBox box = a;
  box.buildPoints();
  CylinderHits hits{sink};
  const Vector3 dn = unitOr(d, Vector3());
  // The line of the cylinder's surface that faces the node's centre; when
  // the centre lies near the axis line (beyond an end) the axis itself.
  Vector3 u;
  if (!(absFloat(dn.dot(Aw)) > NEARLY_ALONG_AXIS))
    u = unitOr(Aw.cross(dn).cross(Aw), Vector3());
  const Vector3 T = C + Aw * half + u * c.radius;
  const Vector3 B = C - Aw * half + u * c.radius;

  // Beside the cylinder that line meets the node first. Beyond an end it
  // is only a last resort (a cylinder's end pushed into a wide face, no
  // segment of the node near it): a box lying on the end cap is held by
  // its segments, and one more contact where the axis meets its face would
  // turn it.
  const bool beyondAnEnd = nearestToAnEnd(c, a.centre);
  if (!beyondAnEnd)
    surfaceLineCrossings(c, box, T, B, -u, hits);

  // The direction from the node into the cylinder for segments wholly
  // inside, and for its segments through the side when it lies on a cap.
  const Vector3 towards = towardsNearestSurface(c, a.centre, -p1);
  const Vector3 capNormal = beyondAnEnd ? towards : Vector3();
  for (const auto &seg : BOX_SEGMENTS) {
    const Vector3 s0 = box.point[seg[0]], s1 = box.point[seg[1]];
    const Vector3 rho0 = s0 - pointOnLineNearest(s0, C, Aw);
    const Vector3 rho1 = s1 - pointOnLineNearest(s1, C, Aw);
    const bool withinLength =
        absFloat((s0 - C).dot(Aw)) < half && absFloat((s1 - C).dot(Aw)) < half;
    if (rho0.length() < c.radius && rho1.length() < c.radius && withinLength)
      hits.add(towards, (s0 + s1) * 0.5f);
    else
      curvedSurfaceCrossings(c, s0, s1, rho0, rho1, capNormal, hits);
    capCrossing(c, C + Aw * half, Aw, s0, s1, hits);
    capCrossing(c, C - Aw * half, -Aw, s0, s1, hits);
  }
  if (beyondAnEnd && hits.result == 0)
    surfaceLineCrossings(c, box, T, B, -u, hits);
  return hits.result;
}

float cylinderBoxOverlap(const CylinderShape &c, const ObbBox &box, Vector3 &normal) {
  const Vector3 d = box.centre - c.centre;
  const float along = d.dot(c.axis);
  const Vector3 out = d - c.axis * along;
  const Vector3 radial = unitOr(out, c.axis.cross(unitOr(d, Vector3(1, 0, 0))));
  float alongAxis = 0.0f, alongRadial = 0.0f;
  for (int k = 0; k < 3; k++) {
    alongAxis += absFloat(box.halfAxis(k).dot(c.axis));
    alongRadial += absFloat(box.halfAxis(k).dot(radial));
  }
  const float throughEnd = 0.5f * c.length + alongAxis - absFloat(along);
  const float throughSide = c.radius + alongRadial - out.length();
  if (!(throughEnd > 0.0f) || !(throughSide > 0.0f))
    return 0.0f;
  if (nearestToAnEnd(c, box.centre)) {
    normal = c.axis * (along > 0.0f ? 1.0f : -1.0f);
    return throughEnd;
  }
  normal = radial;
  return throughSide;
}
