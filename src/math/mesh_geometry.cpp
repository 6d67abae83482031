/*
 * Manages the heap storage of a mesh and derives new meshes from it. allocate sizes the arrays,
 * the caller fills in the indices, and linkFaceVertices turns them into pointers, a step to repeat
 * whenever the vertex array is replaced. Moves hand the arrays over, while copies and material
 * extracts allocate their own and link them again. The vertex marks are scratch space shared with
 * computeNormals, so neither user may expect them to last.
 */
#include "math/mesh_geometry.h"

#include <cstdlib>
#include <utility>

MeshGeometry::~MeshGeometry() { freeOwnStorage(); }

// Pointers end up null and counts zero, so a second call finds nothing to free. The body, the pose
// and the child links are left alone.
void MeshGeometry::freeOwnStorage() {
  delete[] vertices;
  delete[] faces;
  vertices = nullptr;
  faces = nullptr;
  vertexCount = faceCount = 0;
  for (int i = 0; i < blockCount; i++)
    std::free(blocks[i]);
  for (int i = 0; i < blockCount; i++)
    blocks[i] = nullptr;
  blockCount = 0;
  delete edgeList;
  edgeList = nullptr;
}

// Moves every field; the arrays change hands, so the faces' vertex pointers
// stay valid, and the source is left empty.
void MeshGeometry::takeFrom(MeshGeometry &o) {
  // The pointers here are overwritten without being freed, so the receiver must own nothing yet:
  // the move constructor starts from the defaults and the assignment calls freeOwnStorage first.
  flags = o.flags;
  vertexCount = o.vertexCount;
  faceCount = o.faceCount;
  position = o.position;
  rotation = o.rotation;
  vertices = o.vertices;
  faces = o.faces;
  userMatrix[0] = o.userMatrix[0];
  userMatrix[1] = o.userMatrix[1];
  userInt = o.userInt;
  userFloat = o.userFloat;
  edgeList = o.edgeList;
  body = std::move(o.body);
  childA = o.childA;
  childB = o.childB;
  copiedMatrix = o.copiedMatrix;
  for (int i = 0; i < 3; i++)
    copiedWords[i] = o.copiedWords[i];
  for (int i = 0; i < 6; i++)
    copiedVectors[i] = o.copiedVectors[i];
  copiedInt = o.copiedInt;
  for (int i = 0; i < o.blockCount; i++)
    blocks[i] = o.blocks[i];
  blockCount = o.blockCount;
  hitPoint = o.hitPoint;
  hitParameter = o.hitParameter;
  hitNormal = o.hitNormal;
  userBytes[0] = o.userBytes[0];
  userBytes[1] = o.userBytes[1];
  userInts[0] = o.userInts[0];
  userInts[1] = o.userInts[1];

  o.vertices = nullptr;
  o.faces = nullptr;
  o.vertexCount = o.faceCount = 0;
  o.edgeList = nullptr;
  o.childA = o.childB = nullptr;
  // The source's table still holds the old block pointers; the zero count is what keeps its
  // destructor from freeing them.
  o.blockCount = 0;
}

MeshGeometry::MeshGeometry(MeshGeometry &&other) noexcept { takeFrom(other); }

MeshGeometry &MeshGeometry::operator=(MeshGeometry &&other) noexcept {
  if (this != &other) {
    freeOwnStorage();
    takeFrom(other);
  }
  return *this;
}

bool MeshGeometry::allocate(int nv, int nf) {
  // Negative counts are refused before anything is freed, so the old arrays survive a false
  // return. A count of zero is valid and leaves a null array.
  if (nv < 0 || nf < 0)
    return false;
  delete[] vertices;
  delete[] faces;
  vertices = nv > 0 ? new MeshVertex[nv] : nullptr;
  faces = nf > 0 ? new MeshFace[nf] : nullptr;
  vertexCount = nv;
  faceCount = nf;
  return true;
}

// A face whose index lies outside the vertex array gets a null link; the
// operations that walk faces skip it.
void MeshGeometry::linkFaceVertices() {
  for (int f = 0; f < faceCount; f++)
    for (int k = 0; k < 3; k++) {
      int i = faces[f].index[k];
      faces[f].vertex[k] = (i >= 0 && i < vertexCount) ? &vertices[i] : nullptr;
    }
}

// Children are released recursively, so they must still exist and their links must not lead back
// to this mesh. The body keeps its collision trees, which go when the body is destroyed or
// assigned to.
void MeshGeometry::release() {
  if (childA)
    childA->release();
  childA = nullptr;
  if (childB)
    childB->release();
  childB = nullptr;
  freeOwnStorage();
}

void *MeshGeometry::allocateBlock(size_t bytes) {
  if (blockCount >= MESH_MAX_BLOCKS)
    return nullptr;
  // A request for zero bytes becomes one byte, so null means failure and not an empty block. The
  // memory is zero-filled, and a failed call uses up no table entry.
  void *p = std::calloc(1, bytes ? bytes : 1);
  if (p)
    blocks[blockCount++] = p;
  return p;
}

// Flags, user values, edge list, body, children, blocks and the last hit are not copied; in a
// fresh target they keep their defaults.
void MeshGeometry::copyInto(MeshGeometry &copy) const {
  copy.allocate(vertexCount, faceCount);
  for (int i = 0; i < vertexCount; i++)
    copy.vertices[i] = vertices[i];
  for (int i = 0; i < faceCount; i++)
    copy.faces[i] = faces[i];
  // The faces were copied whole, so until this call their vertex pointers still aim into the
  // source's array.
  copy.linkFaceVertices();
  copy.position = position;
  copy.rotation = rotation;
  copy.copiedMatrix = copiedMatrix;
  for (int i = 0; i < 3; i++)
    copy.copiedWords[i] = copiedWords[i];
  for (int i = 0; i < 6; i++)
    copy.copiedVectors[i] = copiedVectors[i];
  copy.copiedInt = copiedInt;
}

// The caller owns the returned mesh and deletes it.
MeshGeometry *MeshGeometry::newCopy() const {
  MeshGeometry *copy = new MeshGeometry;
  copyInto(*copy);
  return copy;
}

MeshGeometry MeshGeometry::clone() const {
  MeshGeometry copy;
  copyInto(copy);
  return copy;
}

MeshGeometry *MeshGeometry::newMaterialExtract(int material) {
  MeshGeometry *out = new MeshGeometry;
  *out = extractMaterial(material);
  return out;
}

bool MeshGeometry::faceIndicesValid(const MeshFace &f) const {
  for (int k = 0; k < 3; k++)
    if (f.index[k] < 0 || f.index[k] >= vertexCount)
      return false;
  return true;
}

MeshGeometry MeshGeometry::extractMaterial(int material) {
  // Mark the vertices used by faces of the material, then number them in
  // source order.
  int used = 0;
  for (int i = 0; i < vertexCount; i++)
    vertices[i].mark = 0;
  for (int f = 0; f < faceCount; f++) {
    if (faces[f].material != material || !faceIndicesValid(faces[f]))
      continue;
    for (int k = 0; k < 3; k++)
      vertices[faces[f].index[k]].mark = 1;
    used++;
  }
  // If the material's faces use vertices 1, 3 and 4 of 5, the table becomes -1, 0, -1, 1, 2, and a
  // face (4, 1, 3) is rewritten as (2, 0, 1).
  std::vector<int> renumber(vertexCount, -1);
  int kept = 0;
  for (int i = 0; i < vertexCount; i++)
    if (vertices[i].mark)
      renumber[i] = kept++;

  MeshGeometry out;
  out.allocate(kept, used);
  // Weights, bone-style indices and world copies are not carried over, nor is the mesh's pose;
  // they stay at their defaults in the extract.
  for (int i = 0; i < vertexCount; i++) {
    if (renumber[i] < 0)
      continue;
    MeshVertex &v = out.vertices[renumber[i]];
    v.position = vertices[i].position;
    v.normal = vertices[i].normal;
    v.uv0 = vertices[i].uv0;
    v.uv1 = vertices[i].uv1;
    v.colour = vertices[i].colour;
  }
  int next = 0;
  for (int f = 0; f < faceCount; f++) {
    // Must be the same test as in the counting loop: out.faces has exactly that many entries, and
    // next is not checked against it.
    if (faces[f].material != material || !faceIndicesValid(faces[f]))
      continue;
    MeshFace &face = out.faces[next++];
    face = faces[f];
    face.worldNormal = Vector3();
    for (int k = 0; k < 3; k++)
      face.index[k] = renumber[faces[f].index[k]];
  }
  out.linkFaceVertices();
  return out;
}

void MeshGeometry::setQuad(int i, int a, int b, int c, int d) {
  // Two consecutive faces are needed, so with faceCount 2 only i = 0 passes. The corners run
  // around the quad, which is split along a-c. The vertex links are not updated here, so
  // linkFaceVertices has to follow.
  if (i < 0 || i + 1 >= faceCount)
    return;
  MeshFace &f0 = faces[i];
  f0.index[0] = a;
  f0.index[1] = b;
  f0.index[2] = c;
  f0.uv[0].set(0, 0);
  f0.uv[1].set(1, 0);
  f0.uv[2].set(1, 1);
  f0.material = 0;
  MeshFace &f1 = faces[i + 1];
  f1.index[0] = a;
  f1.index[1] = c;
  f1.index[2] = d;
  f1.uv[0].set(0, 0);
  f1.uv[1].set(1, 1);
  f1.uv[2].set(0, 1);
  f1.material = 0;
}
