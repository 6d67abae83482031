// A box of a tree against a sphere (a sphere body or a sphere of a sphere
// tree), and whether a cylinder reaches a gate box of a tree.
#include <cmath>

#include "physics/obb_shapes.h"

namespace {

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
    const float s = absFloat(h0.dot(l)) + absFloat(h1.dot(l)) + absFloat(h2.dot(l)) + R - absFloat(d.dot(l));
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

// How far out of a face, and along it from an edge, the probes of
// edgeSeenFromTree look, and the slack of their cover, as shares of the
// box's smallest half extent.
const float EDGE_PROBE = 0.01f;
const float COVER_SLACK = 0.001f;

enum EdgeInTree { TREE_CREASE, TREE_INSIDE, TREE_FACE };

// What the point x on edge k (one of the twelve) of a leaf is to its tree:
// a crease of the tree's surface when no other leaf covers it; inside the
// tree when another leaf lies beyond both faces that meet there; else on
// the one face of the two that no leaf lies beyond, whose outward normal
// is put in face. (Two halves of a die side by side: the edges of the seam
// across its top lie on its top face, and a ball resting there met them
// as creases, each pushing it sideways off the seam.)
EdgeInTree edgeSeenFromTree(const ObbBox &box, int k, Vector3 x, const TreeLeaves &leaves,
                            const ObbTreeNode *self, Vector3 &face) {
  float least = box.halfExtent[0];
  for (float h : box.halfExtent)
    least = std::fmin(least, h);
  const float slack = COVER_SLACK * least, step = EDGE_PROBE * least;
  if (!leaves.covers(x, self, slack))
    return TREE_CREASE;
  // The two faces that meet at the edge: the axes along which both ends
  // of the edge lie on the same side.
  const float *a = BOX_POINT_SIGNS[BOX_SEGMENTS[k][0]], *b = BOX_POINT_SIGNS[BOX_SEGMENTS[k][1]];
  Vector3 n[2];
  int m = 0;
  for (int axis = 0; axis < 3 && m < 2; axis++)
    if (a[axis] == b[axis])
      n[m++] = box.axis[axis] * a[axis];
  // A face is covered where a point just out of it, a little way along it
  // from the edge, lies in another leaf.
  const bool covered0 = leaves.covers(x + (n[0] - n[1]) * step, self, slack);
  const bool covered1 = leaves.covers(x + (n[1] - n[0]) * step, self, slack);
  if (covered0 == covered1)
    return covered0 ? TREE_INSIDE : TREE_CREASE;
  face = covered0 ? n[1] : n[0];
  return TREE_FACE;
}

// Where the box's segments pass through the sphere's surface of radius R.
// The partner point is a segment end inside the sphere when there is one,
// else the crossing itself. With the leaves of the box's tree, an edge
// that another leaf covers is seen as the tree's surface shows it.
void sphereSegmentContacts(const ObbBox &box, const SphereShape &s, float R, ContactSink &sink,
                           const TreeLeaves *leaves, const ObbTreeNode *self) {
  const Vector3 S = s.centre;
  for (int k = 0; k < 15; k++) {
    const auto &seg = BOX_SEGMENTS[k];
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
      Vector3 face;
      const EdgeInTree seen =
          leaves && k < 12 ? edgeSeenFromTree(box, k, x, *leaves, self, face) : TREE_CREASE;
      if (seen == TREE_INSIDE || (seen == TREE_FACE && !(face.dot(S - x) > 0.0f)))
        continue;
      // Met on the tree's face, the sphere touches it under its centre, as
      // a face contact does: taken at the edge, the contact turned the
      // sphere about its centre. A centre beyond the face's rim is met by
      // the rim's own edges.
      if (seen == TREE_FACE) {
        const Vector3 under = S - face * face.dot(S - x);
        if (leaves->covers(under, nullptr, COVER_SLACK * box.halfExtent[0]))
          sink.append(-face, under, S - face * s.radius);
        continue;
      }
      Vector3 inside = x;
      if ((p0 - S).length() < s.radius)
        inside = p0;
      if ((p1 - S).length() < s.radius)
        inside = p1;
      sink.append(unitOr(x - S, box.axis[0]), x, inside);
    }
  }
}

}  // namespace

bool TreeLeaves::covers(Vector3 p, const ObbTreeNode *self, float slack) const {
  for (int k = 0; k < count; k++) {
    if (node[k] == self)
      continue;
    const Box &b = box[k];
    const Vector3 d = p - b.centre;
    if (absFloat(d.dot(b.axis[0])) <= b.halfExtent[0] + slack &&
        absFloat(d.dot(b.axis[1])) <= b.halfExtent[1] + slack &&
        absFloat(d.dot(b.axis[2])) <= b.halfExtent[2] + slack)
      return true;
  }
  return false;
}

int obbNodeSphereContact(const ObbBox &a, const SphereShape &s, float reach, ObbOverlap &record,
                         ContactSink &sink, const TreeLeaves *leaves, const ObbTreeNode *self) {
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
    sphereSegmentContacts(box, s, R, sink, leaves && leaves->count > 0 ? leaves : nullptr, self);
  return sink.written > before ? 1 : 0;
}

namespace {

// The box around the cylinder (its half axes c) against the node's box.
// The last seven directions are sums of half axes, left unnormalised: only
// the sign of each overlap counts.
bool cylinderBoxApart(const Vector3 c[3], const ObbBox &a, Vector3 d) {
  const Vector3 h[3] = {a.halfAxis(0), a.halfAxis(1), a.halfAxis(2)};
  Vector3 dirs[13] = {c[0],        c[1],        c[2],        h[0],        h[1],
                      h[2],        h[0] + h[1], h[1] + h[2], h[0] + h[2], h[0] + h[1] + h[2],
                      c[0] + c[1], c[1] + c[2], c[0] + c[2]};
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

// The half axes of the box around the cylinder, widened by the margin.
void cylinderBox(const CylinderShape &c, float margin, Vector3 around[3]) {
  Vector3 p1, p2;
  p1.setPerpendicular(c.axis, 0);
  p2.setPerpendicular(c.axis, 1);
  around[0] = p1 * (c.radius + margin);
  around[1] = p2 * (c.radius + margin);
  around[2] = c.axis * (c.length * 0.5f + margin);
}

}  // namespace

int cylinderObbNodeOverlap(const CylinderShape &c, float margin, const ObbBox &a) {
  Vector3 around[3];
  cylinderBox(c, margin, around);
  return cylinderBoxApart(around, a, a.centre - c.centre) ? 0 : 1;
}
