// World-space transforms, smoothed normals and segment hits of a mesh.
#include "math/mesh_geometry.h"

// Normals go through rotationOnly because a direction must not pick up the translation held in
// full. The local positions and normals stay unchanged, so repeated calls do not accumulate error.
Matrix4 MeshGeometry::transform(const Matrix4 &full, const Matrix4 &rotationOnly) {
  for (int i = 0; i < vertexCount; i++) {
    vertices[i].worldPosition = vertices[i].position * full;
    vertices[i].worldNormal = vertices[i].normal * rotationOnly;
  }
  for (int f = 0; f < faceCount; f++)
    faces[f].worldNormal = faces[f].normal * rotationOnly;
  return rotationOnly;
}

void MeshGeometry::updatePose() {
  Matrix4 r;
  r.rotateEuler(rotation.x, rotation.y, rotation.z);
  Matrix4 f = r;
  // The translation is added to a copy, leaving r a pure rotation for the normals. Segment tests
  // read the world copies, so run this again after changing the pose, the positions or the
  // normals.
  f.translate(position.x, position.y, position.z);
  transform(f, r);
}

bool MeshGeometry::computeFaceNormal(MeshFace &face) {
  if (!faceIndicesValid(face))
    return false;
  const float minimum = 0.001f;
  Vector3 p[3];
  for (int k = 0; k < 3; k++)
    p[k] = vertices[face.index[k]].position;
  // Try each corner in turn, so a face with one very short edge still gets
  // the normal of its two longer ones.
  for (int c = 0; c < 3; c++) {
    Vector3 e1 = p[(c + 2) % 3] - p[c];
    Vector3 e2 = p[(c + 1) % 3] - p[c];
    // For corners (0,0,0), (1,0,0), (0,1,0) this gives (0, 0, -1). The edge test in
    // segmentHitsFace relies on this orientation.
    Vector3 n = e1.cross(e2);
    n.normalize();
    if (n.length() < minimum || e1.length() < minimum || e2.length() < minimum)
      continue;
    face.normal = n;
    for (int k = 0; k < 3; k++) {
      vertices[face.index[k]].normal += n;
      vertices[face.index[k]].mark += 1;
    }
    return true;
  }
  return false;
}

void MeshGeometry::computeNormals(int material) {
  // A mark of -1 excludes a vertex from the rebuild, and 0 means its normal is reset and then
  // counts the faces added. A vertex shared with another material is rebuilt from the chosen
  // material's faces alone.
  for (int i = 0; i < vertexCount; i++)
    vertices[i].mark = (material == -1) ? 0 : -1;
  if (material != -1)
    for (int f = 0; f < faceCount; f++)
      if (faces[f].material == material && faceIndicesValid(faces[f]))
        for (int k = 0; k < 3; k++)
          vertices[faces[f].index[k]].mark = 0;
  for (int i = 0; i < vertexCount; i++)
    if (vertices[i].mark == 0)
      vertices[i].normal.set(0, 0, 0);
  for (int f = 0; f < faceCount; f++) {
    if (material != -1 && faces[f].material != material)
      continue;
    if (!computeFaceNormal(faces[f]))
      faces[f].normal.set(0, 0, 0);
  }
  for (int i = 0; i < vertexCount; i++) {
    if (vertices[i].mark > 0)
      vertices[i].normal = vertices[i].normal * (1.0f / static_cast<float>(vertices[i].mark));
    vertices[i].normal.normalize();
  }
}

bool MeshGeometry::segmentHitsFace(Vector3 a, Vector3 b, const MeshFace &face) {
  if (!faceIndicesValid(face))
    return false;
  Vector3 n = face.worldNormal;
  Vector3 q[3];
  for (int k = 0; k < 3; k++)
    q[k] = vertices[face.index[k]].worldPosition;
  float da = n.dot(a) - n.dot(q[0]);
  float db = n.dot(b) - n.dot(q[0]);
  // Ends on the same side, or an end exactly on the plane, give no hit; neither does a zero
  // normal. Past this point the signs differ, so db - da is not zero: da = 2 and db = -1 give t =
  // 2/3.
  if (da * db >= 0.0f)
    return false;
  float t = -da / (db - da);
  Vector3 p = a + (b - a) * t;
  for (int k = 0; k < 3; k++) {
    Vector3 qi = q[k], qj = q[(k + 1) % 3];
    // A point exactly on an edge gives zero and still counts as inside.
    if ((p - qi).cross(qj - qi).dot(n) < 0.0f)
      return false;
  }
  hitPoint = p;
  hitParameter = t;
  hitNormal = n;
  return true;
}

bool MeshGeometry::segmentHits(Vector3 a, Vector3 b, Vector3 reference) {
  // The first face in array order that is hit beyond the reference's distance from a ends the
  // search, so it need not be the nearest. Nearer hits also overwrite hitPoint, even when the
  // result is false.
  for (int f = 0; f < faceCount; f++)
    if (segmentHitsFace(a, b, faces[f]) && (reference - a).length() < (hitPoint - a).length())
      return true;
  return false;
}
