#include <gtest/gtest.h>

#include <cmath>

#include "math/mesh_geometry.h"
#include "math_test_util.h"

// A unit cube centred at the origin: 8 shared corners, 12 triangles wound so
// that computed normals point outwards.
static void buildCube(MeshGeometry &m) {
  m.allocate(8, 12);
  for (int i = 0; i < 8; i++)
    m.vertices[i].position.set(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (int q = 0; q < 6; q++)
    m.setQuad(2 * q, quads[q][0], quads[q][1], quads[q][2], quads[q][3]);
  m.linkFaceVertices();
}

// One triangle p0, p1, p2, linked but with no normals yet.
static void buildTriangle(MeshGeometry &m, Vector3 p0, Vector3 p1, Vector3 p2) {
  m.allocate(3, 1);
  m.vertices[0].position = p0;
  m.vertices[1].position = p1;
  m.vertices[2].position = p2;
  for (int k = 0; k < 3; k++)
    m.faces[0].index[k] = k;
  m.linkFaceVertices();
}

TEST(MeshGeometry, CubeNormalsPointOutwardsAndAverageTheFaces) {
  MeshGeometry m;
  buildCube(m);
  m.computeNormals(-1);
  for (int f = 0; f < m.faceCount; f++) {
    Vector3 centre;
    for (int k = 0; k < 3; k++)
      centre += m.faces[f].vertex[k]->position;
    EXPECT_GT(m.faces[f].normal.dot(centre), 0) << "face " << f;
  }
  // Each corner is the normalised mean of the face normals of its faces,
  // which for a cube leans outwards along the corner's diagonal.
  for (int i = 0; i < 8; i++) {
    Vector3 p = m.vertices[i].position;
    Vector3 sum;
    for (int f = 0; f < m.faceCount; f++)
      for (int k = 0; k < 3; k++)
        if (m.faces[f].index[k] == i)
          sum += m.faces[f].normal;
    sum.normalize();
    EXPECT_TRUE(near(m.vertices[i].normal, sum, 1e-5f));
    EXPECT_GT(m.vertices[i].normal.dot(p), 0);
  }
}

TEST(MeshGeometry, DegenerateFacesGetZeroNormals) {
  MeshGeometry m;
  m.allocate(4, 2);
  m.vertices[0].position.set(0, 0, 0);
  m.vertices[1].position.set(1, 0, 0);
  m.vertices[2].position.set(2, 0, 0);  // collinear with 0 and 1
  m.vertices[3].position.set(0, 1, 0);
  int f0[3] = {0, 1, 2}, f1[3] = {0, 1, 3};
  for (int k = 0; k < 3; k++) {
    m.faces[0].index[k] = f0[k];
    m.faces[1].index[k] = f1[k];
  }
  m.faces[0].material = 1;
  m.linkFaceVertices();
  m.computeNormals(1);
  EXPECT_TRUE(near(m.faces[0].normal, Vector3(), 0));
  EXPECT_TRUE(near(m.vertices[2].normal, Vector3(), 0));
  m.computeNormals(-1);
  EXPECT_TRUE(near(m.vertices[2].normal, Vector3(), 0));
  EXPECT_NEAR(m.vertices[0].normal.length(), 1, 1e-6f);  // only face 1 counts
}

TEST(MeshGeometry, CopyIsIndependentOfItsSource) {
  MeshGeometry m;
  buildCube(m);
  m.position.set(1, 2, 3);
  m.flags = MESH_POSE_IS_BODY;
  MeshGeometry *copy = m.newCopy();
  ASSERT_EQ(copy->vertexCount, 8);
  EXPECT_EQ(copy->flags, 0);
  EXPECT_TRUE(near(copy->position, Vector3(1, 2, 3), 0));
  for (int f = 0; f < copy->faceCount; f++)
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(copy->faces[f].vertex[k], &copy->vertices[copy->faces[f].index[k]]);
      EXPECT_NE(copy->faces[f].vertex[k], m.faces[f].vertex[k]);
    }
  copy->vertices[0].position.set(9, 9, 9);
  EXPECT_FLOAT_EQ(m.vertices[0].position.x, -0.5f);
  copy->release();
  delete copy;
  EXPECT_FLOAT_EQ(m.vertices[7].position.x, 0.5f);

  MeshGeometry byValue = m.clone();
  MeshGeometry moved = std::move(byValue);
  EXPECT_EQ(byValue.vertices, nullptr);
  EXPECT_EQ(moved.faces[3].vertex[0], &moved.vertices[moved.faces[3].index[0]]);
}

// A copy carries the pose and the per-mesh values, and starts afresh with
// what belongs to the source alone: flags, user matrices, body, children,
// edge list and memory blocks.
TEST(MeshGeometry, CopyTakesThePerMeshValuesAndNothingOwned) {
  MeshGeometry m, child;
  buildCube(m);
  m.rotation.set(10, 20, 30);
  m.copiedMatrix.translate(1, 2, 3);
  m.copiedWords[2] = 7;
  m.copiedVectors[5].set(1, 2, 3, 4);
  m.copiedInt = 9;
  m.userMatrix[0].scale(2, 2, 2);
  m.body.mass = 5;
  m.body.shapeType = SHAPE_BOX;
  m.childA = &child;
  m.edgeList = new MeshEdgeList;
  ASSERT_NE(m.allocateBlock(16), nullptr);

  MeshGeometry copy = m.clone();
  EXPECT_TRUE(near(copy.rotation, Vector3(10, 20, 30), 0));
  EXPECT_TRUE(near(copy.copiedMatrix, m.copiedMatrix, 0));
  EXPECT_EQ(copy.copiedWords[2], 7);
  EXPECT_FLOAT_EQ(copy.copiedVectors[5].w, 4);
  EXPECT_EQ(copy.copiedInt, 9);
  EXPECT_TRUE(near(copy.userMatrix[0], Matrix4(), 0));
  EXPECT_EQ(copy.body.shapeType, SHAPE_NONE);
  EXPECT_EQ(copy.childA, nullptr);
  EXPECT_EQ(copy.edgeList, nullptr);
  EXPECT_EQ(copy.blockCount, 0);
  m.childA = nullptr;
}

TEST(MeshGeometry, MaterialExtraction) {
  MeshGeometry m;
  m.allocate(7, 3);
  for (int i = 0; i < 7; i++)
    m.vertices[i].position.set(static_cast<float>(i), 0, 0);
  int idx[3][3] = {{5, 1, 3}, {0, 2, 4}, {6, 5, 2}};
  int mat[3] = {2, 0, 2};
  for (int f = 0; f < 3; f++) {
    for (int k = 0; k < 3; k++)
      m.faces[f].index[k] = idx[f][k];
    m.faces[f].material = mat[f];
  }
  m.linkFaceVertices();

  // Vertices keep their local data only; faces keep all of theirs.
  m.vertices[5].normal.set(0, 0, 1);
  m.vertices[5].uv1.set(0.25f, 0.75f);
  m.vertices[5].colour.set(0.1f, 0.2f, 0.3f, 0.4f);
  m.vertices[5].worldPosition.set(8, 8, 8);
  m.vertices[5].weights[0] = 0.5f;
  m.vertices[5].indices[0] = 3;
  m.faces[2].uv[1].set(0.5f, 0.5f);
  m.faces[2].extra[3] = 6;
  m.faces[2].intData[1] = 11;
  m.faces[2].normal.set(1, 0, 0);

  MeshGeometry part = m.extractMaterial(2);
  ASSERT_EQ(part.faceCount, 2);
  ASSERT_EQ(part.vertexCount, 5);  // 1, 2, 3, 5, 6 in source order
  const float order[5] = {1, 2, 3, 5, 6};
  for (int i = 0; i < 5; i++)
    EXPECT_FLOAT_EQ(part.vertices[i].position.x, order[i]);
  for (int f = 0; f < 2; f++)
    for (int k = 0; k < 3; k++)
      EXPECT_FLOAT_EQ(part.faces[f].vertex[k]->position.x, static_cast<float>(idx[f == 0 ? 0 : 2][k]));

  const MeshVertex &v = part.vertices[3];  // source vertex 5
  EXPECT_TRUE(near(v.normal, Vector3(0, 0, 1), 0));
  EXPECT_FLOAT_EQ(v.uv1.v, 0.75f);
  EXPECT_FLOAT_EQ(v.colour.w, 0.4f);
  EXPECT_TRUE(near(v.worldPosition, Vector3(), 0));
  EXPECT_FLOAT_EQ(v.weights[0], 0);
  EXPECT_EQ(v.indices[0], 0);
  EXPECT_FLOAT_EQ(part.faces[1].uv[1].u, 0.5f);
  EXPECT_FLOAT_EQ(part.faces[1].extra[3], 6);
  EXPECT_EQ(part.faces[1].intData[1], 11);
  EXPECT_EQ(part.faces[1].material, 2);
  EXPECT_TRUE(near(part.faces[1].normal, Vector3(1, 0, 0), 0));
  // The source's marks keep the used flags.
  EXPECT_EQ(m.vertices[5].mark, 1);
  EXPECT_EQ(m.vertices[0].mark, 0);

  MeshGeometry none = m.extractMaterial(7);
  EXPECT_EQ(none.vertexCount, 0);
  EXPECT_EQ(none.faceCount, 0);
}

TEST(MeshGeometry, ReleaseReachesChildrenAndRepeats) {
  MeshGeometry parent, a, b;
  buildCube(parent);
  buildCube(a);
  buildCube(b);
  parent.childA = &a;
  parent.childB = &b;
  ASSERT_NE(parent.allocateBlock(64), nullptr);
  parent.release();
  EXPECT_EQ(parent.childA, nullptr);
  EXPECT_EQ(parent.childB, nullptr);
  EXPECT_EQ(a.vertices, nullptr);
  EXPECT_EQ(b.faceCount, 0);
  EXPECT_EQ(parent.blockCount, 0);
  parent.release();
}

TEST(MeshGeometry, OutOfRangeFaceIndicesAreSkipped) {
  MeshGeometry m;
  m.allocate(3, 1);
  m.faces[0].index[2] = 99;
  m.linkFaceVertices();
  EXPECT_EQ(m.faces[0].vertex[2], nullptr);
  m.computeNormals(-1);
  m.updatePose();
  EXPECT_FALSE(m.segmentHits(Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(0, 0, -1)));
  EXPECT_EQ(m.extractMaterial(0).faceCount, 0);
}

TEST(MeshGeometry, PoseRotatesThenMoves) {
  MeshGeometry m;
  buildCube(m);
  m.computeNormals(-1);
  m.rotation.set(0, 0, 90);
  m.position.set(10, 0, 0);
  m.updatePose();
  Vector3 p = m.vertices[1].position;  // (0.5, -0.5, -0.5)
  Matrix4 r;
  r.rotateEuler(0, 0, 90);
  EXPECT_TRUE(near(m.vertices[1].worldPosition, p * r + Vector3(10, 0, 0), 1e-5f));
  EXPECT_TRUE(near(m.faces[0].worldNormal, m.faces[0].normal * r, 1e-6f));
}

TEST(MeshGeometry, SegmentHitEdgeCases) {
  MeshGeometry m;
  buildTriangle(m, Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
  m.computeNormals(-1);
  m.updatePose();
  // Ending exactly on the plane is no hit.
  EXPECT_FALSE(m.segmentHits(Vector3(0.2f, 0.2f, -1), Vector3(0.2f, 0.2f, 0), Vector3(0.2f, 0.2f, -1)));
  // Through an edge point counts.
  ASSERT_TRUE(m.segmentHits(Vector3(0.5f, 0, -1), Vector3(0.5f, 0, 1), Vector3(0.5f, 0, -1)));
  EXPECT_NEAR(m.hitParameter, 0.5f, 1e-6f);
  EXPECT_TRUE(near(m.hitPoint, Vector3(0.5f, 0, 0), 1e-6f));
  // The reference point rule: a hit no farther than the reference is skipped.
  EXPECT_FALSE(m.segmentHits(Vector3(0.2f, 0.2f, -1), Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, 5)));
}

// The mesh test takes faces in order and stops at the first hit beyond the
// reference, near or not; when none qualifies the record keeps the last hit.
TEST(MeshGeometry, SegmentHitsTakesFacesInOrder) {
  MeshGeometry m;
  m.allocate(6, 2);
  for (int f = 0; f < 2; f++) {
    float z = f == 0 ? 2.0f : 1.0f;  // face 0 is the farther from the start
    m.vertices[3 * f + 0].position.set(0, 0, z);
    m.vertices[3 * f + 1].position.set(0, 1, z);
    m.vertices[3 * f + 2].position.set(1, 0, z);
    for (int k = 0; k < 3; k++)
      m.faces[f].index[k] = 3 * f + k;
  }
  m.linkFaceVertices();
  m.computeNormals(-1);
  m.updatePose();
  Vector3 a(0.2f, 0.2f, 0), b(0.2f, 0.2f, 3);
  ASSERT_TRUE(m.segmentHits(a, b, a));
  EXPECT_NEAR(m.hitPoint.z, 2, 1e-6f);
  EXPECT_FALSE(m.segmentHits(a, b, Vector3(0.2f, 0.2f, 2.5f)));
  EXPECT_NEAR(m.hitPoint.z, 1, 1e-6f);
}

// A sliver with one edge too short to trust still gets its normal, from
// the corner whose two edges are long.
TEST(MeshGeometry, ShortEdgeFallsBackToAnotherCorner) {
  MeshGeometry m;
  buildTriangle(m, Vector3(0, 0, 0), Vector3(0.0005f, 0, 0), Vector3(0, 1, 0));
  ASSERT_TRUE(m.computeFaceNormal(m.faces[0]));
  // (p2 - p0) x (p1 - p0) points along -z for this winding.
  EXPECT_TRUE(near(m.faces[0].normal, Vector3(0, 0, -1), 1e-5f));
  EXPECT_EQ(m.vertices[1].mark, 1);
}

// Independent test of a segment against a triangle, by barycentric
// coordinates; returns the margin of the decision so that near-ties can be
// skipped.
static bool bruteHit(Vector3 a, Vector3 b, Vector3 q0, Vector3 q1, Vector3 q2, float &margin) {
  Vector3 d = b - a, e1 = q1 - q0, e2 = q2 - q0;
  Vector3 h = d.cross(e2);
  float det = e1.dot(h);
  if (std::fabs(det) < 1e-6f) {
    margin = 0;
    return false;
  }
  Vector3 s = a - q0;
  float u = s.dot(h) / det;
  Vector3 q = s.cross(e1);
  float v = d.dot(q) / det;
  float t = e2.dot(q) / det;
  margin = std::fmin(std::fmin(std::fabs(u), std::fabs(v)),
                     std::fmin(std::fabs(1 - u - v), std::fmin(std::fabs(t), std::fabs(1 - t))));
  return u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < 1;
}

TEST(MeshGeometry, SegmentHitsAgreeWithBruteForceOnRandomMeshes) {
  Random rnd(17);
  int agreedHits = 0;
  for (int trial = 0; trial < 400; trial++) {
    MeshGeometry m;
    int nv = rnd.integer(3, 12), nf = rnd.integer(1, 10);
    m.allocate(nv, nf);
    for (int i = 0; i < nv; i++)
      m.vertices[i].position = rnd.vector(2);
    for (int f = 0; f < nf; f++)
      for (int k = 0; k < 3; k++)
        m.faces[f].index[k] = rnd.integer(0, nv - 1);
    m.linkFaceVertices();
    m.computeNormals(-1);
    m.rotation = rnd.vector(180);
    m.position = rnd.vector(0.5f);
    m.updatePose();

    // Segments through the mesh's neighbourhood, so that hits are common.
    Vector3 a = rnd.vector(6), b = rnd.vector(1) - a;
    bool expected = false, ambiguous = false;
    for (int f = 0; f < nf; f++) {
      const MeshFace &face = m.faces[f];
      if (face.normal.length() == 0)
        continue;  // degenerate faces have no plane to cross
      float margin;
      bool hit = bruteHit(a, b, face.vertex[0]->worldPosition, face.vertex[1]->worldPosition,
                          face.vertex[2]->worldPosition, margin);
      if (margin < 1e-3f)
        ambiguous = true;
      expected = expected || hit;
    }
    if (ambiguous)
      continue;
    EXPECT_EQ(m.segmentHits(a, b, a), expected) << "trial " << trial;
    agreedHits += expected;
  }
  EXPECT_GT(agreedHits, 50);  // the random segments do reach the meshes
}
