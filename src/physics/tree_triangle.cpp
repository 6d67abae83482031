// Tree shapes against one triangle of a static mesh: the boxes of an
// oriented-box tree and the spheres of a sphere tree, each walked from the
// root with inner nodes as gates, and the edges of a polyhedral mesh
// through the triangle. The nodes are placed by the body's cached pose: a
// tree of boxes where its body is when it meets the floor, a sphere tree
// where the substep began.
#include <cmath>

#include "math/mesh_geometry.h"
#include "physics/obb_tree_walk.h"
#include "physics/physics_world.h"
#include "physics/triangle_shapes.h"

namespace {

// Deeper sphere-tree walks are cut short.
const int MAX_WALK_DEPTH = 64;
// An edge whose two ends both lie this far along the triangle's normal,
// seen from the body's centre, lies on the triangle's side and is skipped.
const float FRONT_EDGE = 0.1f;

}  // namespace

int meshEdgeTriangleContact(Vector3 pa, Vector3 pb, const TriangleShape &t, ContactSink &sink) {
  const Vector3 n = t.normal;
  const float da = n.dot(pa) - n.dot(t.vertex[0]);
  const float db = n.dot(pb) - n.dot(t.vertex[0]);
  if (!(da * db < 0.0f))
    return 0;
  const Vector3 x = pa + (pb - pa) * (da / (da - db));
  for (int k = 0; k < 3; k++) {
    const Vector3 a = t.vertex[k], b = t.vertex[(k + 1) % 3];
    if (!((b - a).cross(x - a).dot(n) <= 0.0f))
      return 0;
  }
  if (sink.write) {
    const bool bBelow = da >= 0.0f;
    sink.append(n, x, bBelow ? pb : pa, bBelow ? -db : -da);
  }
  return 1;
}

// A gate passes when its box, widened by the margin, meets the triangle at
// all: it reaches the triangle's plane and overlaps the triangle's bounds.
// (Tested by the contact routine, which finds crossings only, the gate of
// a tree die crossed no edge of the triangle under one of its corners,
// and the corner sank into the mesh unseen.)
bool gateMeetsTriangle(const ObbBox &box, const TriangleShape &t) {
  const float d = t.normal.dot(box.centre) - t.normal.dot(t.vertex[0]);
  const float reach = absFloat(t.normal.dot(box.halfAxis(0))) + absFloat(t.normal.dot(box.halfAxis(1))) +
                      absFloat(t.normal.dot(box.halfAxis(2)));
  return absFloat(d) <= reach && boxOverlapsTriangleBounds(box, t);
}

// A leaf box meets a triangle as a box body does, with its own corners: a
// margin of the step's size would hold a die-sized tree above the mesh.
// Gates keep the margin, so they never shut out a leaf that touches.
int PhysicsWorld::collideObbNodeTriangle(int body, const ObbTreeNode *node, const TriangleShape &t,
                                         ContactSink &sink) {
  if (!node)
    return 0;
  const bool leaf = node->kind == OBB_NODE_LEAF || node->kind == OBB_NODE_LEAF_CHAIN;
  return boxTriangleContact(obbNodeBox(*bodies[body], *node, leaf ? 0.0f : contactMargin), t, sink);
}

int PhysicsWorld::collideObbTreeTriangle(int body, const ObbTreeNode *node, const TriangleShape &t,
                                         ContactSink &sink, int depth, int &visitsLeft) {
  // Gates pass when their widened box meets the triangle; leaves give the
  // contacts (written only in a writing walk).
  auto test = [&](const ObbTreeNode *n, int f) {
    const bool leaf = n->kind == OBB_NODE_LEAF || n->kind == OBB_NODE_LEAF_CHAIN;
    if (!leaf)
      return gateMeetsTriangle(obbNodeBox(*bodies[body], *n, contactMargin), t) ? 1 : 0;
    if (f == 1)
      return collideObbNodeTriangle(body, n, t, sink);
    ContactSink gate(sink.buffer, sink.partner, false);
    return collideObbNodeTriangle(body, n, t, gate);
  };
  TreeWalkBudget budget = TreeWalkBudget::forNodes(visitsLeft);
  const int r = walkObbTree(node, sink.write ? 1 : 0, test, budget, depth, nullptr);
  visitsLeft = static_cast<int>(budget.visitsLeft);
  return r;
}

// Each walk visits at most as many nodes as the tree has, so child links
// that loop back or share a node cannot make it run away.
int PhysicsWorld::collideSphereTreeTriangle(int body, int nodeIndex, const TriangleShape &t,
                                            ContactSink &sink, int depth, int &visitsLeft) {
  const RigidBody &b = *bodies[body];
  const SphereTree *tree = b.sphereTree;
  if (!tree || !tree->nodes || nodeIndex < 0 || nodeIndex >= tree->count || depth > MAX_WALK_DEPTH ||
      visitsLeft <= 0)
    return 0;
  visitsLeft--;
  const SphereTreeNode &node = tree->nodes[nodeIndex];
  const SphereShape s{node.centre * b.worldMatrixCache, node.radius};
  if (node.level < 2)
    return sphereTriangleContact(s, t, sink);
  ContactSink gate(sink.buffer, sink.partner, false);
  if (sphereTriangleContact(s, t, gate) == 0)
    return 0;
  int sum = 0;
  for (int k = 0; k < 3; k++)
    if (node.child[k] != -1)
      sum += collideSphereTreeTriangle(body, node.child[k], t, sink, depth + 1, visitsLeft);
  return sum > 0 ? 1 : 0;
}

bool PhysicsWorld::obbOverlapsTriangleBox(int body, const ObbTreeNode *node, const TriangleShape &t) {
  return node && boxOverlapsTriangleBounds(obbNodeBox(*bodies[body], *node, contactMargin), t);
}

// The mesh's edges that point away from the triangle's side, seen from the
// body's centre, each against the triangle. Edges naming vertices the mesh
// does not have are skipped.
int PhysicsWorld::collideMeshEdgesTriangle(int body, const TriangleShape &t, ContactSink &sink) {
  const RigidBody &b = *bodies[body];
  const MeshGeometry *mesh = b.mesh;
  if (!mesh || !mesh->edgeList || !mesh->vertices || !obbOverlapsTriangleBox(body, b.obbTree, t))
    return 0;
  const std::vector<int> &edges = mesh->edgeList->edges;
  int sum = 0;
  for (size_t e = 0; e + 3 < edges.size(); e += 4) {
    const int a = edges[e], c = edges[e + 1];
    if (a < 0 || a >= mesh->vertexCount || c < 0 || c >= mesh->vertexCount)
      continue;
    const Vector3 pa = mesh->vertices[a].worldPosition, pc = mesh->vertices[c].worldPosition;
    Vector3 ua = pa - b.position, uc = pc - b.position;
    ua.normalize();
    uc.normalize();
    if (ua.dot(t.normal) >= FRONT_EDGE && uc.dot(t.normal) >= FRONT_EDGE)
      continue;
    sum += meshEdgeTriangleContact(pa, pc, t, sink);
  }
  return sum > 0 ? 1 : 0;
}
