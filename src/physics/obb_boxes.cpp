// A box of a tree against a box of another tree, and against a box body:
// the six face directions of the two boxes as separating directions, then
// the edges of each box that pierce a face of the other inside its
// rectangle.
#include "physics/obb_shapes.h"

namespace {

// How far the two boxes overlap along the unit direction l (negative when
// l separates them).
float overlapAlong(Vector3 l, const ObbBox &a, const ObbBox &b, Vector3 d) {
  float s = -absFloat(d.dot(l));
  for (int k = 0; k < 3; k++)
    s += absFloat(a.halfAxis(k).dot(l)) + absFloat(b.halfAxis(k).dot(l));
  return s;
}

// How one pass of crossings is run: over the twelve edges only or the
// centre lines too; whether the first contact of each face is marked by
// depth 1 (the others -1).
struct CrossRule {
  int segments;
  bool markFirst;
};

// The face direction of the two boxes along which they overlap least,
// turned from b (the partner) towards a (the body): the normal of every
// contact of the pair, the direction that parts them soonest. (Each
// crossing taking the normal of the face it pierced, a box resting on
// another met the side faces of the lower one at its top edges and was
// pushed sideways off it.)
Vector3 leastOverlapNormal(const ObbBox &a, const ObbBox &b) {
  const Vector3 d = b.centre - a.centre;
  Vector3 normal = a.axis[0];
  float least = 0.0f;
  for (int k = 0; k < 6; k++) {
    const Vector3 l = k < 3 ? a.axis[k] : b.axis[k - 3];
    const float s = overlapAlong(l, a, b, d);
    if (k == 0 || s < least) {
      least = s;
      normal = l.dot(d) > 0.0f ? -l : l;
    }
  }
  return normal;
}

// The faces of `face` against the segments of `seg`, each crossing a
// contact with the pair's normal.
void crossFaces(const ObbBox &face, const ObbBox &seg, Vector3 normal, CrossRule rule, ContactSink &sink) {
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 n = face.faceNormal(f);
    const float off = n.dot(face.point[f.corner[0]]);
    float dist[14];
    for (int p = 0; p < 14; p++)
      dist[p] = n.dot(seg.point[p]) - off;
    bool first = true;
    for (int s = 0; s < rule.segments; s++) {
      const int i0 = BOX_SEGMENTS[s][0], i1 = BOX_SEGMENTS[s][1];
      const float d0 = dist[i0], d1 = dist[i1];
      if (!(d0 * d1 < 0.0f))
        continue;
      const Vector3 p0 = seg.point[i0], p1 = seg.point[i1];
      const Vector3 x = p0 + (p1 - p0) * (d0 / (d0 - d1));
      const Vector3 r = x - face.centre;
      if (!onFaceSpan(face.axis[f.inPlane1].dot(r), face.halfExtent[f.inPlane1]) ||
          !onFaceSpan(face.axis[f.inPlane2].dot(r), face.halfExtent[f.inPlane2]))
        continue;
      const float depth = rule.markFirst ? (first ? 1.0f : -1.0f) : 0.0f;
      if (sink.append(normal, x, d0 >= 0.0f ? p1 : p0, depth))
        first = false;
    }
  }
}

}  // namespace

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
  const Vector3 n = leastOverlapNormal(a, b);
  const CrossRule edges{12, false};
  crossFaces(pb, pa, n, edges, sink);
  crossFaces(pa, pb, n, edges, sink);
  return sink.written > before ? 1 : 0;
}

int obbNodeBoxContact(const ObbBox &a, const ObbBox &box, ObbOverlap &record, ContactSink &sink) {
  const Vector3 d = box.centre - a.centre;
  const Vector3 dirs[6] = {a.axis[0], a.axis[1], a.axis[2], box.axis[0], box.axis[1], box.axis[2]};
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
  const Vector3 n = leastOverlapNormal(a, box);
  const CrossRule segments{15, true};
  crossFaces(pb, pa, n, segments, sink);
  crossFaces(pa, pb, n, segments, sink);
  return sink.written > before ? 1 : 0;
}
