// A cylinder against a box (a box of a tree) and against another cylinder.
// Both shapes are convex, so the pair is tested along a few directions: the
// axes of the two and the directions across them. The one along which they
// overlap least is the normal of every contact, and the contacts are the
// points where each shape's features lie inside the other: the rims of a
// cylinder's end discs, the line of its side that faces the partner, the
// corners and edges of a box. A cylinder lying on a face so touches along
// the stretch of its side over the face, one standing on it all round the
// rim of its end, a box lying across a cylinder where its edges cross it.
#include <cmath>
#include <initializer_list>

#include "physics/obb_shapes.h"
#include "physics/round_shapes.h"

namespace {

// Points of each end's rim that are tested.
const int RIM_POINTS = 8;
// A feature this near the partner's surface counts as inside it.
const float INSIDE_SLACK = 1e-6f;

float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// How far the cylinder reaches from its centre along the unit direction l.
float cylinderReach(const CylinderShape &c, Vector3 l) {
  const float along = absFloat(l.dot(c.axis));
  return c.radius * std::sqrt(std::fmax(0.0f, 1.0f - along * along)) + 0.5f * c.length * along;
}

float boxReach(const ObbBox &b, Vector3 l) {
  float s = 0.0f;
  for (int k = 0; k < 3; k++)
    s += absFloat(l.dot(b.axis[k])) * b.halfExtent[k];
  return s;
}

// The direction of least overlap among the candidates, turned from the
// partner (at partnerCentre) towards the body; false when one of them
// separates the two. overlap(l) gives how far they overlap along unit l.
template <typename Overlap>
bool leastOverlap(const Vector3 *candidates, int count, Vector3 bodyToPartner, Overlap overlap,
                  Vector3 &normal) {
  bool found = false;
  float least = 0.0f;
  for (int k = 0; k < count; k++) {
    Vector3 l = candidates[k];
    if (!(l.lengthSquared() > 1e-12f))
      continue;
    l.normalize();
    const float s = overlap(l);
    if (s < 0.0f)
      return false;
    if (!found || s < least) {
      found = true;
      least = s;
      normal = l.dot(bodyToPartner) > 0.0f ? -l : l;
    }
  }
  return found;
}

bool insideBox(const ObbBox &b, Vector3 p) {
  const Vector3 d = p - b.centre;
  for (int k = 0; k < 3; k++)
    if (!(absFloat(d.dot(b.axis[k])) <= b.halfExtent[k] + INSIDE_SLACK))
      return false;
  return true;
}

bool insideCylinder(const CylinderShape &c, Vector3 p) {
  const Vector3 d = p - c.centre;
  const float along = d.dot(c.axis);
  if (!(absFloat(along) <= 0.5f * c.length + INSIDE_SLACK))
    return false;
  return (d - c.axis * along).length() <= c.radius + INSIDE_SLACK;
}

// The part [t0, t1] of the segment p + t e, t in [0, 1], between the two
// planes at -half and +half along the unit axis a from centre; false when
// none of it is.
bool clipToSlab(Vector3 p, Vector3 e, Vector3 centre, Vector3 a, float half, float &t0, float &t1) {
  const float s = (p - centre).dot(a), de = e.dot(a);
  if (absFloat(de) < 1e-12f)
    return absFloat(s) <= half + INSIDE_SLACK;
  float ta = (-half - INSIDE_SLACK - s) / de, tb = (half + INSIDE_SLACK - s) / de;
  if (ta > tb) {
    const float x = ta;
    ta = tb;
    tb = x;
  }
  t0 = std::fmax(t0, ta);
  t1 = std::fmin(t1, tb);
  return t0 <= t1;
}

bool clipToBox(Vector3 p, Vector3 e, const ObbBox &b, float &t0, float &t1) {
  for (int k = 0; k < 3; k++)
    if (!clipToSlab(p, e, b.centre, b.axis[k], b.halfExtent[k], t0, t1))
      return false;
  return true;
}

bool clipToCylinder(Vector3 p, Vector3 e, const CylinderShape &c, float &t0, float &t1) {
  if (!clipToSlab(p, e, c.centre, c.axis, 0.5f * c.length, t0, t1))
    return false;
  // Across the axis: |w + t f| <= radius, w and f the parts across it.
  const Vector3 d = p - c.centre;
  const Vector3 w = d - c.axis * d.dot(c.axis), f = e - c.axis * e.dot(c.axis);
  const float r = c.radius + INSIDE_SLACK;
  const float qa = f.dot(f), qb = 2.0f * w.dot(f), qc = w.dot(w) - r * r;
  if (qa < 1e-18f)
    return qc <= 0.0f;
  const float disc = qb * qb - 4.0f * qa * qc;
  if (!(disc >= 0.0f))
    return false;
  const float root = std::sqrt(disc);
  t0 = std::fmax(t0, (-qb - root) / (2.0f * qa));
  t1 = std::fmin(t1, (-qb + root) / (2.0f * qa));
  return t0 <= t1;
}

// Where the pair's contacts go.
struct Points {
  ContactSink &sink;
  Vector3 normal;
  int found = 0;
  void add(Vector3 p) {
    found = 1;
    if (sink.write)
      sink.append(normal, p);
  }
  // Both ends of the part of segment p-q that the clip keeps.
  template <typename Clip> void clipped(Vector3 p, Vector3 q, Clip clip) {
    float t0 = 0.0f, t1 = 1.0f;
    const Vector3 e = q - p;
    if (!clip(p, e, t0, t1))
      return;
    add(p + e * clamp01(t0));
    if (t1 - t0 > 1e-4f)
      add(p + e * clamp01(t1));
  }
};

// Two directions across the cylinder's axis, the first towards `towards`
// when that has a part across it.
void acrossAxis(const CylinderShape &c, Vector3 towards, Vector3 &u, Vector3 &v) {
  u = towards - c.axis * towards.dot(c.axis);
  if (!(u.lengthSquared() > 1e-12f))
    u.setPerpendicular(c.axis, 0);
  u.normalize();
  v = c.axis.cross(u);
  v.normalize();
}

// The cylinder's own features inside the partner: the rim points and end
// centres, and the line of its side nearest the partner (across the
// normal, which points from the partner to the cylinder).
template <typename Inside, typename Clip>
void cylinderFeatures(const CylinderShape &c, Vector3 normal, Inside inside, Clip clip, Points &points) {
  Vector3 u, v;
  acrossAxis(c, -normal, u, v);
  const float half = 0.5f * c.length;
  for (float end : {1.0f, -1.0f}) {
    const Vector3 centre = c.centre + c.axis * (end * half);
    if (inside(centre))
      points.add(centre);
    for (int k = 0; k < RIM_POINTS; k++) {
      const float a = 6.2831853f * static_cast<float>(k) / RIM_POINTS;
      const Vector3 p = centre + (u * std::cos(a) + v * std::sin(a)) * c.radius;
      if (inside(p))
        points.add(p);
    }
  }
  // The side line; none when the normal runs along the axis (an end faces
  // the partner, and its rim is tested above).
  if (absFloat(normal.dot(c.axis)) < 0.99f)
    points.clipped(c.centre + c.axis * half + u * c.radius, c.centre - c.axis * half + u * c.radius, clip);
}

}  // namespace

namespace {

// The direction (from the box towards the cylinder) along which the two
// overlap least, and by how much; false when they are apart.
bool cylinderBoxLeast(const CylinderShape &c, const ObbBox &box, Vector3 &normal, float &depth) {
  const Vector3 d = box.centre - c.centre;
  const Vector3 candidates[8] = {box.axis[0],
                                 box.axis[1],
                                 box.axis[2],
                                 c.axis,
                                 c.axis.cross(box.axis[0]),
                                 c.axis.cross(box.axis[1]),
                                 c.axis.cross(box.axis[2]),
                                 d - c.axis * d.dot(c.axis)};
  const auto overlap = [&](Vector3 l) { return cylinderReach(c, l) + boxReach(box, l) - absFloat(l.dot(d)); };
  if (!leastOverlap(candidates, 8, d, overlap, normal))
    return false;
  depth = overlap(normal);
  return true;
}

}  // namespace

float cylinderBoxOverlap(const CylinderShape &c, const ObbBox &box, Vector3 &normal) {
  Vector3 n;
  float depth = 0.0f;
  if (!cylinderBoxLeast(c, box, n, depth) || !(depth > 0.0f))
    return 0.0f;
  normal = -n;
  return depth;
}

int cylinderBoxContact(const CylinderShape &c, const ObbBox &box, ContactSink &sink) {
  Points points{sink, Vector3()};
  float depth = 0.0f;
  if (!cylinderBoxLeast(c, box, points.normal, depth))
    return 0;
  cylinderFeatures(
      c, points.normal, [&](Vector3 p) { return insideBox(box, p); },
      [&](Vector3 p, Vector3 e, float &t0, float &t1) { return clipToBox(p, e, box, t0, t1); }, points);
  // The box's corners and edges inside the cylinder.
  Vector3 corner[8];
  for (int k = 0; k < 8; k++) {
    corner[k] = box.centre;
    for (int a = 0; a < 3; a++)
      corner[k] += box.axis[a] * (BOX_POINT_SIGNS[k][a] * box.halfExtent[a]);
    if (insideCylinder(c, corner[k]))
      points.add(corner[k]);
  }
  for (int s = 0; s < 12; s++)
    points.clipped(
        corner[BOX_SEGMENTS[s][0]], corner[BOX_SEGMENTS[s][1]],
        [&](Vector3 p, Vector3 e, float &t0, float &t1) { return clipToCylinder(p, e, c, t0, t1); });
  return points.found;
}

int cylinderCylinderContact(const CylinderShape &ci, const CylinderShape &cj, ContactSink &sink) {
  const Vector3 d = cj.centre - ci.centre;
  // The line between the axes where they pass nearest: the direction that
  // parts two cylinders side by side.
  const Vector3 w = ci.axis.cross(cj.axis);
  Vector3 between = d - ci.axis * d.dot(ci.axis);
  if (w.lengthSquared() > 1e-6f)
    between = w * (d.dot(w) / w.lengthSquared());
  const Vector3 candidates[5] = {ci.axis, cj.axis, w, between, d - cj.axis * d.dot(cj.axis)};
  Points points{sink, Vector3()};
  const auto overlap = [&](Vector3 l) {
    return cylinderReach(ci, l) + cylinderReach(cj, l) - absFloat(l.dot(d));
  };
  if (!leastOverlap(candidates, 5, d, overlap, points.normal))
    return 0;
  cylinderFeatures(
      ci, points.normal, [&](Vector3 p) { return insideCylinder(cj, p); },
      [&](Vector3 p, Vector3 e, float &t0, float &t1) { return clipToCylinder(p, e, cj, t0, t1); }, points);
  cylinderFeatures(
      cj, -points.normal, [&](Vector3 p) { return insideCylinder(ci, p); },
      [&](Vector3 p, Vector3 e, float &t0, float &t1) { return clipToCylinder(p, e, ci, t0, t1); }, points);
  return points.found;
}
