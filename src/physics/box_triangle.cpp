// Box against one triangle: the triangle's edges where they pass through
// the box's faces, and the box's edges where they pierce the triangle.
#include "physics/box_frame.h"
#include "physics/triangle_shapes.h"

namespace {

void grownCorners(const ObbBox &box, Vector3 out[8]) {
  for (int c = 0; c < 8; c++) {
    Vector3 p = box.centre;
    for (int k = 0; k < 3; k++)
      p += box.halfAxis(k) * BOX_POINT_SIGNS[c][k];
    out[c] = p;
  }
}

// Triangle edges that cross a face's plane inside the face's rectangle.
// The crossing is both points of the contact: it is where the edge enters
// the box.
int edgesThroughFaces(const ObbBox &box, const Vector3 corner[8], const TriangleShape &t, ContactSink &sink) {
  int result = 0;
  for (const BoxFace &f : BOX_FACES) {
    const Vector3 nf = box.axis[f.normalAxis] * f.normalSign;
    const float offset = nf.dot(corner[f.corner[0]]);
    float d[3];
    for (int k = 0; k < 3; k++)
      d[k] = nf.dot(t.vertex[k]) - offset;
    for (int k = 0; k < 3; k++) {
      const int j = (k + 1) % 3;
      if (!(d[k] * d[j] < 0.0f))
        continue;
      const Vector3 x = t.vertex[k] + (t.vertex[j] - t.vertex[k]) * (d[k] / (d[k] - d[j]));
      const Vector3 r = x - box.centre;
      if (!(absFloat(box.axis[f.inPlane1].dot(r)) < box.halfExtent[f.inPlane1]) ||
          !(absFloat(box.axis[f.inPlane2].dot(r)) < box.halfExtent[f.inPlane2]))
        continue;
      result = 1;
      if (sink.write)
        sink.append(t.normal, x);
    }
  }
  return result;
}

// Box edges whose ends lie on both sides of the triangle's plane and whose
// crossing lies inside the triangle; the depth is the lower corner's.
int edgesThroughTriangle(const Vector3 corner[8], const TriangleShape &t, ContactSink &sink) {
  const Vector3 n = t.normal;
  const float offset = n.dot(t.vertex[0]);
  float d[8];
  for (int c = 0; c < 8; c++)
    d[c] = n.dot(corner[c]) - offset;
  int result = 0;
  for (int e = 0; e < 12; e++) {
    const int a = BOX_SEGMENTS[e][0], b = BOX_SEGMENTS[e][1];
    if (!(d[a] * d[b] < 0.0f))
      continue;
    const Vector3 x = corner[a] + (corner[b] - corner[a]) * (d[a] / (d[a] - d[b]));
    if (!insideTriangle(t, x, 0.0f))
      continue;
    result = 1;
    const int lower = d[a] < 0.0f ? a : b;
    if (sink.write)
      sink.append(n, x, corner[lower], -d[lower]);
  }
  return result;
}

}  // namespace

// A box wholly in front of the triangle's plane can have no crossing with
// it: that cheap test comes first.
int boxTriangleContact(const ObbBox &box, const TriangleShape &t, ContactSink &sink) {
  const float centreDistance = t.normal.dot(box.centre) - t.normal.dot(t.vertex[0]);
  const float reach = absFloat(t.normal.dot(box.halfAxis(0))) + absFloat(t.normal.dot(box.halfAxis(1))) +
                      absFloat(t.normal.dot(box.halfAxis(2)));
  if (!(centreDistance >= 0.0f) || centreDistance > reach || !boxOverlapsTriangleBounds(box, t))
    return 0;
  Vector3 corner[8];
  grownCorners(box, corner);
  const int faces = edgesThroughFaces(box, corner, t, sink);
  const int edges = edgesThroughTriangle(corner, t, sink);
  return faces || edges ? 1 : 0;
}
