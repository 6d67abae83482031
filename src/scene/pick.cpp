/*
 * Decides whether a mouse ray hits a model, trying a cheap box test before the faces. pickRay
 * gives a centre and unit direction in world space; pickGeometry extends them both ways and takes
 * the two ends through the inverse world matrix. The vertices can then be used as stored.
 */
#include "scene/pick.h"

static float axis(Vector3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

bool lineCrossesBox(Vector3 boxMin, Vector3 boxMax, Vector3 s, Vector3 e) {
  // The range of t inside all slabs so far. It is not held to 0..1, so the box may lie beyond s or
  // e.
  float tNear = -1e7f;
  float tFar = 1e7f;
  for (int i = 0; i < 3; i++) {
    float lo = axis(boxMin, i), hi = axis(boxMax, i);
    float from = axis(s, i), span = axis(e, i) - from;
    if (span == 0.0f) {
      if (from < lo || from > hi)
        return false;
      continue;
    }
    // For a slab 0..2, from -2 and span 4 give 0.5 and 1; a negative span swaps the two, hence the
    // ordering below.
    float t1 = (lo - from) / span;
    float t2 = (hi - from) / span;
    float tMin = t1 < t2 ? t1 : t2;
    float tMax = t1 < t2 ? t2 : t1;
    if (tMin > tNear)
      tNear = tMin;
    if (tMax < tFar)
      tFar = tMax;
  }
  return !(tNear > tFar);
}

// The direction of the mouse ray and the centre of the picking segment.
static void pickRay(Vector3 p, const CameraBase &camera, Vector3 &centre, Vector3 &d) {
  if (camera.ortho == 1) {
    // Orthographic rays are parallel, so the direction comes from the rotation alone, as its third
    // column.
    Matrix4 r;
    r.rotateEuler(camera.rotation[0], camera.rotation[1], camera.rotation[2]);
    d = Vector3(r.m[0][2], r.m[1][2], r.m[2][2]);
    centre = p;
  } else {
    centre = Vector3(camera.position[0], camera.position[1], camera.position[2]);
    d = p - centre;
  }
  d.normalize();
}

bool pickGeometry(MeshGeometry &geometry, const Matrix4 &worldMatrix, Vector3 p, const CameraBase &camera) {
  if (geometry.vertexCount <= 0 || !geometry.vertices)
    return false;
  Vector3 centre, d;
  pickRay(p, camera, centre, d);
  Matrix4 toModel;
  toModel.setInverse(worldMatrix);
  Vector3 start = (centre - d * PICK_HALF_LENGTH) * toModel;
  Vector3 end = (centre + d * PICK_HALF_LENGTH) * toModel;

  // Starts inside out so that the first vertex sets both corners.
  Vector3 lo(1e7f, 1e7f, 1e7f), hi(-1e7f, -1e7f, -1e7f);
  for (int i = 0; i < geometry.vertexCount; i++) {
    Vector3 v = geometry.vertices[i].position;
    lo.set(v.x < lo.x ? v.x : lo.x, v.y < lo.y ? v.y : lo.y, v.z < lo.z ? v.z : lo.z);
    hi.set(v.x > hi.x ? v.x : hi.x, v.y > hi.y ? v.y : hi.y, v.z > hi.z ? v.z : hi.z);
  }
  if (!lineCrossesBox(lo, hi, start, end))
    return false;
  // The segment is already in model space, so identity keeps the face test there too.
  Matrix4 identity;
  geometry.transform(identity, identity);
  return geometry.segmentHits(start, end, start);
}
