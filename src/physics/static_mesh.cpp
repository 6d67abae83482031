// Static collision meshes: adding an item, refreshing its world data, and
// the contacts of one body with the triangles its plane tree lists.
#include <cmath>

#include "math/mesh_geometry.h"
#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"
#include "physics/triangle_shapes.h"

namespace {

bool finiteMatrix(const Matrix4 &m) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      if (!std::isfinite(m.m[r][c]))
        return false;
  return true;
}

// Every contact carries the face code of its item and triangle, so an item
// may hold no more triangles than that leaves room for, and every face
// must name vertices the mesh has.
bool acceptableMesh(const MeshGeometry &mesh) {
  if (mesh.faceCount < 1 || mesh.faceCount > MAX_ITEM_TRIANGLES || mesh.vertexCount < 3 || !mesh.faces ||
      !mesh.vertices)
    return false;
  for (int f = 0; f < mesh.faceCount; f++)
    if (!mesh.faceIndicesValid(mesh.faces[f]))
      return false;
  return true;
}

// The sphere around a face's triangle at its world positions: centred on
// the corners' mean, reaching the farthest corner.
Vector4 triangleBound(const MeshGeometry &mesh, int f) {
  if (!mesh.faces || !mesh.vertices || !mesh.faceIndicesValid(mesh.faces[f]))
    return Vector4(0, 0, 0, -1);
  Vector3 corner[3];
  for (int k = 0; k < 3; k++)
    corner[k] = mesh.vertices[mesh.faces[f].index[k]].worldPosition;
  const Vector3 c = (corner[0] + corner[1] + corner[2]) / 3.0f;
  float r = 0.0f;
  for (const Vector3 &v : corner)
    r = std::fmax(r, (v - c).length());
  return Vector4(c.x, c.y, c.z, r);
}

Matrix4 withoutTranslation(Matrix4 m) {
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  return m;
}

}  // namespace

void StaticMeshItem::clear() {
  planeTree.release();
  triangleBounds.clear();
  triangleBounds.shrink_to_fit();
  mesh = nullptr;
  matrix.setIdentity();
  restitution = friction = 0.0f;
  matrixFixed = 0;
}

int PhysicsWorld::addStaticItem(MeshGeometry *mesh, const Matrix4 &matrix, float restitution,
                                float friction) {
  if (!mesh || staticItemCount >= MAX_STATIC_ITEMS || !acceptableMesh(*mesh) || !finiteMatrix(matrix) ||
      !std::isfinite(restitution) || !std::isfinite(friction))
    return -1;
  // Two items on one mesh would overwrite each other's world positions.
  for (int k = 0; k < staticItemCount; k++)
    if (staticItems[k].mesh == mesh)
      return -1;
  const int n = staticItemCount;
  StaticMeshItem &item = staticItems[n];
  item.mesh = mesh;
  item.matrix = matrix;
  item.restitution = restitution;
  item.friction = friction;
  item.matrixFixed = 1;
  buildMeshTree(item.planeTree, *mesh);
  updateStaticItems(item);
  staticItemCount = n + 1;
  return n;
}

// The face normals are made unit again after the transform, so a placement
// that scales the mesh still gives unit contact normals.
void PhysicsWorld::updateStaticItems(StaticMeshItem &item) {
  MeshGeometry *mesh = item.mesh;
  if (!mesh)
    return;
  if (item.matrixFixed) {
    mesh->transform(item.matrix, withoutTranslation(item.matrix));
  } else {
    mesh->updatePose();
    Matrix4 m;
    m.rotateEuler(mesh->rotation.x, mesh->rotation.y, mesh->rotation.z);
    m.translate(mesh->position.x, mesh->position.y, mesh->position.z);
    item.matrix = m;
  }
  for (int f = 0; f < mesh->faceCount; f++)
    mesh->faces[f].worldNormal.normalize();
  item.triangleBounds.resize(static_cast<size_t>(mesh->faceCount > 0 ? mesh->faceCount : 0));
  for (int f = 0; f < mesh->faceCount; f++)
    item.triangleBounds[f] = triangleBound(*mesh, f);
}

namespace {

// Takes out of the buffer, from `first` on, the contacts of the mesh's
// triangles that lie in the plane of face, keeping the others in order.
void dropContactsInPlane(ContactBuffer &b, int first, const MeshGeometry &mesh, const TriangleShape &face) {
  int kept = first;
  for (int c = first; c < b.count; c++) {
    const int t = b.partner[c] % MAX_ITEM_TRIANGLES;
    if (inOnePlane(face, triangleOf(mesh, t)))
      continue;
    b.depth[kept] = b.depth[c];
    b.normal[kept] = b.normal[c];
    b.point[kept] = b.point[c];
    b.bodyPoint[kept] = b.bodyPoint[c];
    b.partnerPoint[kept] = b.partnerPoint[c];
    b.kind[kept] = b.kind[c];
    b.partner[kept] = b.partner[c];
    kept++;
  }
  b.count = kept;
}

}  // namespace

int PhysicsWorld::collideStaticMesh(int body, StaticMeshItem *item, int writeFlag) {
  int itemIndex = 0;
  while (itemIndex < staticItemCount && &staticItems[itemIndex] != item)
    itemIndex++;
  if (itemIndex == staticItemCount || !item->mesh)
    return 0;
  const RigidBody &b = *bodies[body];
  const int shape = b.shapeType;
  if (shape < SHAPE_BOX || shape > SHAPE_MESH)
    return 0;
  const MeshGeometry &mesh = *item->mesh;
  // A cylinder's radius field is that of its section: the sphere around
  // it reaches its end caps too.
  const float reach = shape == SHAPE_CYLINDER
                          ? std::sqrt(b.radius * b.radius + 0.25f * b.cylinderLength * b.cylinderLength)
                          : b.radius;
  const std::vector<int> &listed = queryMeshTree(item->planeTree, b.position, reach, item->matrix);

  const SphereShape sphere = sphereOf(b);
  ObbBox box;
  CylinderShape cylinder;
  if (shape == SHAPE_BOX)
    box = boxBodyNow(b);
  else if (shape == SHAPE_CYLINDER)
    cylinder = cylinderOf(b);

  // Each triangle's walk of a tree of boxes tests each box at most once.
  const int boxCount = shape == SHAPE_OBB_TREE ? countObbTreeNodes(b.obbTree) : 0;
  // The trees' gates are widened by the margin.
  const float bodyReach = reach + contactMargin;
  const std::vector<Vector4> &bounds = item->triangleBounds;
  auto reachable = [&](int t) {
    // The mesh may have been changed since the tree was built.
    if (t >= mesh.faceCount || static_cast<size_t>(t) >= bounds.size() || !(bounds[t].w >= 0.0f))
      return false;
    const Vector4 &s = bounds[t];
    const Vector3 apart = b.position - Vector3(s.x, s.y, s.z);
    const float near = bodyReach + s.w;
    return apart.lengthSquared() <= near * near && mesh.faceIndicesValid(mesh.faces[t]);
  };
  // A ball lying on a face (its lowest point on it, or on its edges) meets
  // the mesh there alone, under its centre: the edges of the face and of
  // the triangles beside it in the face's plane lie inside the mesh's
  // surface, and give no contacts of their own. (Sunk a hair into a flat
  // mesh, a ball met them at points round the one under its centre, each of
  // which turned it, and a ball rolling across the triangles sped up.)
  const bool ballOnFaces = shape == SHAPE_SPHERE && writeFlag == 1;
  const int first = contacts.count;
  int onFace = -1;
  TriangleShape face;
  int sum = 0;
  for (int t : listed) {
    if (!reachable(t))
      continue;
    const TriangleShape tri = triangleOf(mesh, t);
    if (ballOnFaces && onFace >= 0 && inOnePlane(face, tri))
      continue;
    if (ballOnFaces && onFace < 0 && sphereOnFace(sphere, tri)) {
      onFace = t;
      face = tri;
      dropContactsInPlane(contacts, first, mesh, face);
      ContactSink sink(contacts, faceCode(itemIndex, t), true);
      sink.kind = CONTACT_MESH;
      sphereFaceContact(sphere, face, sink);
      sum += 1;
      continue;
    }
    ContactSink sink(contacts, faceCode(itemIndex, t), writeFlag == 1);
    sink.kind = CONTACT_MESH;
    switch (shape) {
    case SHAPE_SPHERE: sum += sphereTriangleContact(sphere, tri, sink); break;
    case SHAPE_BOX: sum += boxTriangleContact(box, tri, sink); break;
    case SHAPE_CYLINDER: sum += cylinderTriangleContact(cylinder, tri, sink); break;
    case SHAPE_OBB_TREE: {
      int visits = boxCount;
      sum += collideObbTreeTriangle(body, b.obbTree, tri, sink, 0, visits);
      break;
    }
    case SHAPE_SPHERE_TREE:
      if (b.sphereTree) {
        int visits = b.sphereTree->count;
        sum += collideSphereTreeTriangle(body, b.sphereTree->count - 1, tri, sink, 0, visits);
      }
      break;
    default: sum += collideMeshEdgesTriangle(body, tri, sink); break;
    }
    // Nothing further can change the answer: a test has found a touch, or
    // the buffer has no room for another contact.
    if (sum > 0 && (writeFlag != 1 || contacts.count >= MAX_CONTACTS))
      break;
  }
  return sum > 0 ? 1 : 0;
}
