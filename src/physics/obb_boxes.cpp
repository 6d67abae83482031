// A box of a tree against a box of another tree, and against a box body:
// the six face directions of the two boxes as separating directions, then
// the edges of each box that pierce a face of the other inside its
// rectangle.
#include "physics/obb_shapes.h"

namespace {

Vector3 unitOr(Vector3 v, Vector3 fallback) {
  if (!(v.length() > 0.0f))
    return fallback;
  v.normalize();
  return v;
}

// How far the two boxes overlap along the unit direction l (negative when
// l separates them).
float overlapAlong(Vector3 l, const ObbBox &a, const ObbBox &b, Vector3 d) {
  float s = -absFloat(d.dot(l));
  for (int k = 0; k < 3; k++)
    s += absFloat(a.halfAxis(k).dot(l)) + absFloat(b.halfAxis(k).dot(l));
  return s;
}

int oppositeFace(int f) {
  for (int g = 0; g < 6; g++)
    if (BOX_FACES[g].normalAxis == BOX_FACES[f].normalAxis &&
        BOX_FACES[g].normalSign != BOX_FACES[f].normalSign)
      return g;
  return f;
}

// The outward direction of an edge: the sum of the outward normals of the
// two faces that hold it, which are those of the axes along which both its
// ends lie on the same side.
Vector3 edgeOutward(const ObbBox &box, int p, int q) {
  Vector3 n;
  for (int k = 0; k < 3; k++)
    if (BOX_POINT_SIGNS[p][k] == BOX_POINT_SIGNS[q][k])
      n += box.axis[k] * BOX_POINT_SIGNS[p][k];
  return unitOr(n, box.axis[0]);
}

// How one pass of crossings is run: over the twelve edges only or the
// centre lines too; whether an edge that runs from outside a face to beyond
// the opposite one takes its own outward direction as the normal; whether
// the first contact of each face is marked by depth 1 (the others -1).
struct CrossRule {
  int segments;
  bool throughEdges;
  bool markFirst;
};

// The faces of `face` against the segments of `seg`. sign is +1 when the
// face box is the partner (its outward normal points towards the body), -1
// when it is the body's.
void crossFaces(const ObbBox &face, const ObbBox &seg, float sign, CrossRule rule,
                ContactSink &sink) {
  for (int fi = 0; fi < 6; fi++) {
    const BoxFace &f = BOX_FACES[fi];
    const BoxFace &g = BOX_FACES[oppositeFace(fi)];
    const Vector3 n = face.faceNormal(f), n2 = face.faceNormal(g);
    const float off = n.dot(face.point[f.corner[0]]), off2 = n2.dot(face.point[g.corner[0]]);
    float dist[14], beyond[14];
    for (int p = 0; p < 14; p++) {
      dist[p] = n.dot(seg.point[p]) - off;
      beyond[p] = n2.dot(seg.point[p]) - off2;
    }
    bool first = true;
    for (int s = 0; s < rule.segments; s++) {
      const int i0 = BOX_SEGMENTS[s][0], i1 = BOX_SEGMENTS[s][1];
      const float d0 = dist[i0], d1 = dist[i1];
      if (!(d0 * d1 < 0.0f))
        continue;
      const Vector3 p0 = seg.point[i0], p1 = seg.point[i1];
      const Vector3 x = p0 + (p1 - p0) * (d0 / (d0 - d1));
      const Vector3 r = x - face.centre;
      if (!(absFloat(face.axis[f.inPlane1].dot(r)) < face.halfExtent[f.inPlane1]) ||
          !(absFloat(face.axis[f.inPlane2].dot(r)) < face.halfExtent[f.inPlane2]))
        continue;
      Vector3 normal = n * sign;
      const bool through = (d0 > 0.0f && beyond[i1] > 0.0f) || (d1 > 0.0f && beyond[i0] > 0.0f);
      if (rule.throughEdges && through)
        normal = edgeOutward(seg, i0, i1) * -sign;
      const float depth = rule.markFirst ? (first ? 1.0f : -1.0f) : 0.0f;
      if (sink.append(normal, x, d0 >= 0.0f ? p1 : p0, depth))
        first = false;
    }
  }
}

} // namespace

int obbNodesContact(const ObbBox &a, const ObbBox &b, ObbOverlap &record, ContactSink &sink) {
  const Vector3 d = b.centre - a.centre;
  const Vector3 dirs[6] = {a.axis[0], a.axis[1], a.axis[2], b.axis[0], b.axis[1], b.axis[2]};
  float min = d.length();
  Vector3 normal = unitOr(a.halfAxis(0) + a.halfAxis(1) + a.halfAxis(2), a.axis[0]);
  // Until a face direction gives a smaller overlap, the separation moves
  // the two along the line between the centres.
  Vector3 towardsPartner = unitOr(d, a.axis[0]);
  Vector3 towardsBody = -towardsPartner;
  for (int k = 0; k < 6; k++) {
    const Vector3 l = dirs[k];
    const float s = overlapAlong(l, a, b, d);
    if (s < 0.0f)
      return 0;
    if (!(s < min) || k == 5)
      continue;
    min = s;
    if (k < 2) {
      normal = l;
      towardsPartner = l;
      towardsBody = -l;
    } else {
      normal = -l;
      towardsBody = -l;
    }
  }
  if (a.leaf && b.leaf)
    record = ObbOverlap{min, normal, towardsPartner, towardsBody};
  if (!sink.write)
    return 1;

  ObbBox pa = a, pb = b;
  pa.buildPoints();
  pb.buildPoints();
  const int before = sink.written;
  const CrossRule edges{12, true, false};
  crossFaces(pb, pa, 1.0f, edges, sink);
  crossFaces(pa, pb, -1.0f, edges, sink);
  return sink.written > before ? 1 : 0;
}

int obbNodeBoxContact(const ObbBox &a, const ObbBox &box, ObbOverlap &record, ContactSink &sink) {
  const Vector3 d = box.centre - a.centre;
  const Vector3 dirs[6] = {a.axis[0],   a.axis[1],   a.axis[2],
                           box.axis[0], box.axis[1], box.axis[2]};
  float min = d.length();
  Vector3 normal = unitOr(d, a.axis[0]);
  for (int k = 0; k < 6; k++) {
    const Vector3 l = dirs[k];
    const float s = overlapAlong(l, a, box, d);
    if (s < 0.0f)
      return 0;
    if (s < min) {
      min = s;
      normal = k < 2 ? l : -l;
    }
  }
  if (a.leaf) {
    record.depth = min;
    record.normal = normal;
  }
  if (!sink.write)
    return 1;

  ObbBox pa = a, pb = box;
  pa.buildPoints();
  pb.buildPoints();
  const int before = sink.written;
  const CrossRule segments{15, false, true};
  crossFaces(pb, pa, 1.0f, segments, sink);
  crossFaces(pa, pb, -1.0f, segments, sink);
  return sink.written > before ? 1 : 0;
}
