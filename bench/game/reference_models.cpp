// 3DS meshes for the reference (reference_models.h).
#include "reference_models.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Lets the file be freed on every return path, so nothing read from it may be kept by pointer
// beyond that; the meshes copy what they need.
struct FileCloser {
  void operator()(Lib3dsFile *f) const { lib3ds_file_free(f); }
};
using File3ds = std::unique_ptr<Lib3dsFile, FileCloser>;

void sub(const float *a, const float *b, float *out) {
  for (int i = 0; i < 3; i++)
    out[i] = a[i] - b[i];
}

float length(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A face's normal from the first corner whose two edges are long enough:
// (p[c+2] - p[c]) x (p[c+1] - p[c]), made unit; false for a sliver.
bool faceNormal(const float *p[3], float *n) {
  const float minimum = 0.001f;
  // With p = (0,0,0), (1,0,0), (0,1,0), corner 0 gives e1 = (0,1,0), e2 = (1,0,0) and the normal
  // (0,0,-1): the opposite of the usual right-hand normal for that corner order. The callers' sign
  // argument depends on this.
  for (int c = 0; c < 3; c++) {
    float e1[3], e2[3];
    sub(p[(c + 2) % 3], p[c], e1);
    sub(p[(c + 1) % 3], p[c], e2);
    float x[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                  e1[0] * e2[1] - e1[1] * e2[0]};
    float l = length(x);
    if (l > 0)
      for (float &v : x)
        v /= l;
    // x is unit length by now, or zero when the edges are parallel, so its test only catches the
    // zero case; the edge tests are in model units.
    if (length(x) < minimum || length(e1) < minimum || length(e2) < minimum)
      continue;
    std::memcpy(n, x, sizeof x);
    return true;
  }
  return false;
}

// Vertex normals: the mean of the normals of the faces at each vertex,
// made unit, times sign.
void computeNormals(ReferenceMesh &m, float sign) {
  std::vector<int> count(m.vertices.size(), 0);
  for (ReferenceVertex &v : m.vertices)
    std::memset(v.normal, 0, sizeof v.normal);
  // One float per index makes three per face, so f addresses both a face's first index and its
  // normal's first float. Slivers keep zeros.
  m.faceNormals.assign(m.indices.size(), 0.0f);
  for (size_t f = 0; f + 2 < m.indices.size(); f += 3) {
    const float *p[3];
    for (int k = 0; k < 3; k++)
      p[k] = m.vertices[m.indices[f + static_cast<size_t>(k)]].position;
    float n[3];
    if (!faceNormal(p, n))
      continue;
    // The face normal is stored as computed; sign is applied to the vertex normals alone.
    std::memcpy(&m.faceNormals[f], n, sizeof n);
    for (int k = 0; k < 3; k++) {
      ReferenceVertex &v = m.vertices[m.indices[f + static_cast<size_t>(k)]];
      for (int i = 0; i < 3; i++)
        v.normal[i] += n[i];
      count[m.indices[f + static_cast<size_t>(k)]]++;
    }
  }
  for (size_t i = 0; i < m.vertices.size(); i++) {
    float *n = m.vertices[i].normal;
    // A vertex that only slivers use, or no face at all, has a count of 0 and keeps a zero normal.
    if (count[i] > 0)
      for (int k = 0; k < 3; k++)
        n[k] /= static_cast<float>(count[i]);
    float l = length(n);
    for (int k = 0; k < 3; k++)
      n[k] = l > 0 ? sign * n[k] / l : 0.0f;
  }
  m.faceNormals.resize(m.indices.size() / 3 * 3);
}

// Points as (x, z, -y), white, with their texture coordinates (v as vScale
// * v + vOffset); faces in the given corner order.
ReferenceMesh meshOf(const Lib3dsMesh &mesh, const int corner[3], float vScale, float vOffset) {
  ReferenceMesh m;
  for (Lib3dsDword i = 0; i < mesh.points; i++) {
    ReferenceVertex v{};
    const float *p = mesh.pointL[i].pos;
    // A quarter turn about x, not a mirror, so the winding survives: (1, 2, 3) becomes (1, 3, -2).
    v.position[0] = p[0], v.position[1] = p[2], v.position[2] = -p[1];
    // Points without a texel stay at (0, 0). A file v of 0.25 becomes -0.25 with scale -1 and
    // offset 0, or 0.75 with offset 1.
    if (mesh.texelL && i < mesh.texels)
      v.texCoord[0] = mesh.texelL[i][0], v.texCoord[1] = vOffset + vScale * mesh.texelL[i][1];
    std::memset(v.colour, 255, sizeof v.colour);
    m.vertices.push_back(v);
  }
  for (Lib3dsDword f = 0; f < mesh.faces; f++)
    for (int k = 0; k < 3; k++)
      m.indices.push_back(static_cast<uint16_t>(mesh.faceL[f].points[corner[k]]));
  return m;
}

// The first face's material stands for the whole mesh, so the mesh must have at least one face.
// When the name is not found, m keeps its defaults.
void takeMaterial(Lib3dsFile *file, const Lib3dsMesh &mesh, ReferenceMesh &m) {
  Lib3dsMaterial *mat = lib3ds_file_material_by_name(file, const_cast<char *>(mesh.faceL[0].material));
  if (!mat)
    return;
  m.texture = std::string(mat->texture1_map.name, strnlen(mat->texture1_map.name, 64));
  m.twoSided = mat->two_sided != 0;
  m.lit = mat->self_illum == 0;
  for (int i = 0; i < 3; i++)
    m.ambient[i] = mat->ambient[i], m.diffuse[i] = mat->diffuse[i];
  m.ambient[3] = m.diffuse[3] = mat->transparency;
}

File3ds open(const std::string &path, std::string *problem) {
  File3ds file(lib3ds_file_load(path.c_str()));
  if (!file)
    *problem = "lib3ds cannot read " + path;
  return file;
}

}  // namespace

std::vector<ReferenceMesh> readSceneMeshes(const std::string &path, std::string *problem) {
  std::vector<ReferenceMesh> out;
  File3ds file = open(path, problem);
  if (!file)
    return out;
  const int corner[3] = {0, 1, 2};
  std::vector<Lib3dsNode *> pending;
  if (file->nodes)
    pending.push_back(file->nodes);
  while (!pending.empty()) {
    Lib3dsNode *n = pending.back();
    pending.pop_back();
    // The sibling is pushed before the child, so the child is popped first and meshes come out
    // depth first, in file order. Both are pushed before the type test, so objects below other
    // kinds of node are still reached.
    if (n->next)
      pending.push_back(n->next);
    if (n->childs)
      pending.push_back(n->childs);
    if (n->type != LIB3DS_OBJECT_NODE)
      continue;
    Lib3dsMesh *mesh = lib3ds_file_mesh_by_name(file.get(), n->name);
    if (!mesh || !mesh->pointL || !mesh->faceL || mesh->faces == 0)
      continue;
    ReferenceMesh m = meshOf(*mesh, corner, -1.0f, 0.0f);
    // Corners in file order give the reversed normal, and -1 turns it back for the vertices.
    computeNormals(m, -1.0f);
    takeMaterial(file.get(), *mesh, m);
    out.push_back(m);
  }
  if (out.empty() && problem->empty())
    *problem = path + " holds no object";
  return out;
}

ReferenceMesh readWidgetMesh(const std::string &path, std::string *problem) {
  File3ds file = open(path, problem);
  ReferenceMesh m;
  if (!file)
    return m;
  // Only the first node is looked at; its siblings and children are ignored.
  Lib3dsMesh *mesh = file->nodes ? lib3ds_file_mesh_by_name(file.get(), file->nodes->name) : nullptr;
  if (!mesh || !mesh->pointL || !mesh->faceL) {
    *problem = path + " holds no object";
    return m;
  }
  // Swapping two corners reverses the winding and with it the computed normal, so sign 1 here
  // gives vertex normals on the same side as readSceneMeshes does with -1.
  const int corner[3] = {0, 2, 1};
  m = meshOf(*mesh, corner, -1.0f, 1.0f);
  computeNormals(m, 1.0f);
  m.lit = true;
  return m;
}
