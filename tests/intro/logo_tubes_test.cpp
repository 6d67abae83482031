// The logo's tubes: the polylines read from the table, the rings of the
// sweep and the mesh's counts, materials and winding.
#include "intro/logo_tubes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

float length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(LogoPolylines, TableGivesEightPolylinesOnlyThePentagonClosed) {
  LogoPolylines lines;
  buildLogoPolylines(&lines, logoPointTable());
  ASSERT_EQ(lines.count, 8);
  const int counts[8] = {6, 19, 19, 19, 2, 60, 36, 18};
  int i = 0;
  for (auto *n = lines.firstNode; n; n = n->next, i++) {
    EXPECT_EQ(n->value.points.count, counts[i]) << "polyline " << i + 1;
    EXPECT_EQ(n->value.closed, i == 0 ? 1 : 0) << "polyline " << i + 1;
  }
  // The arcs lie on the circle, to the six decimals they are stored with.
  for (auto *n = lines.nodeAt(5); n; n = n->next)
    for (auto *p = n->value.points.firstNode; p; p = p->next)
      EXPECT_NEAR(length(p->value), 0.645258f, 2e-6f);
}

TEST(LogoPolylines, StopsAtTheDoubleTerminatorOrTheEnd) {
  LogoPolylines lines;
  buildLogoPolylines(&lines, {0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, -1, 5, 5, 0});
  EXPECT_EQ(lines.count, 1);
  LogoPolylines unterminated;
  buildLogoPolylines(&unterminated, {0, 0, 0, 1, 0, 0, 2, 0});
  EXPECT_EQ(unterminated.count, 1);
  EXPECT_EQ(unterminated.firstNode->value.points.count, 2);
}

TEST(LogoTubes, TheLogoMeshHasItsCountsPerMaterial) {
  LogoPolylines lines;
  buildLogoPolylines(&lines, logoPointTable());
  MeshGeometry *mesh = buildLogoTubes(&lines, 8, 0.05f);
  EXPECT_EQ(lines.count, 0) << "the polylines are consumed";
  EXPECT_EQ(mesh->vertexCount, 1750);
  EXPECT_EQ(mesh->faceCount, 3472);
  std::map<int, int> perMaterial;
  for (int f = 0; f < mesh->faceCount; f++)
    perMaterial[mesh->faces[f].material]++;
  EXPECT_EQ(perMaterial[0], 1280);
  EXPECT_EQ(perMaterial[1], 80);
  EXPECT_EQ(perMaterial[2], 2112);
  for (int v = 0; v < mesh->vertexCount; v++) {
    const Vector3 &p = mesh->vertices[v].position;
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    ASSERT_LE(std::fabs(p.z), 0.05f + 1e-6f) << "tubes lie around z = 0";
    ASSERT_LE(length(p), 0.645258f * 1.5f);
  }
  delete mesh;
}

// A closed polyline of m points gives m rings and 2 n m faces, an open one
// of L points 3 + L + 3 rings, two extra vertices and 2n + 2n (L + 5) faces.
TEST(LogoTubes, RingAndFaceCountsOfOnePolyline) {
  for (int n : {3, 8, 12}) {
    for (int points : {2, 5, 9}) {
      LogoPolylines open;
      buildLogoPolylines(&open, {});
      open.appendNew();
      for (int i = 0; i < points; i++)
        open.last->value.points.append(Vector3(0.1f * i, 0.02f * i * i, 0.0f));
      MeshGeometry *mesh = buildLogoTubes(&open, n, 0.05f);
      EXPECT_EQ(mesh->vertexCount, (6 + points) * n + 2) << n << " sides, " << points << " points";
      EXPECT_EQ(mesh->faceCount, 2 * n + 2 * n * (points + 5));
      delete mesh;
    }
    LogoPolylines square;
    square.appendNew();
    for (Vector3 p :
         {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0), Vector3(0, 0, 0)})
      square.last->value.points.append(p);
    MeshGeometry *mesh = buildLogoTubes(&square, n, 0.05f);
    EXPECT_EQ(mesh->vertexCount, 4 * n);
    EXPECT_EQ(mesh->faceCount, 2 * n * 4);
    for (int f = 0; f < mesh->faceCount; f++)
      EXPECT_EQ(mesh->faces[f].material, 1);
    delete mesh;
  }
}

// Every ring vertex lies at its radius from the ring's centre, in the
// plane of the frame's x axis and the world z axis.
TEST(LogoTubes, RingVerticesLieOnTheirCircle) {
  Vector3 a(0.1f, 0.2f, 0.0f), b(0.4f, 0.3f, 0.0f), c(0.5f, 0.7f, 0.0f);
  for (const Matrix4 &frame : {logoJointFrame(a, b, c), logoEndFrame(a, b, b)}) {
    Vector3 x(frame.m[0][0], frame.m[0][1], frame.m[0][2]);
    EXPECT_NEAR(length(x), 1.0f, 1e-6f);
    EXPECT_NEAR(x.z, 0.0f, 1e-7f);
    for (int i = 0; i < 8; i++) {
      float angle = 2.0f * 3.14159265f * i / 8.0f;
      Vector3 p = Vector3(0.03f * std::cos(angle), 0.03f * std::sin(angle), 0.0f) * frame;
      Vector3 d = p - b;
      EXPECT_NEAR(length(d), 0.03f, 1e-6f);
      // d = cos * x + sin * z: nothing of it along the third direction.
      Vector3 third(x.y, -x.x, 0.0f);
      EXPECT_NEAR(d.x * third.x + d.y * third.y, 0.0f, 1e-6f);
    }
  }
}

// The faces are wound one way: no directed edge is used twice among the
// faces that are not degenerate, and on the closed pentagon tube every
// edge is met once in each direction.
TEST(LogoTubes, FacesAreConsistentlyWound) {
  LogoPolylines lines;
  buildLogoPolylines(&lines, logoPointTable());
  MeshGeometry *mesh = buildLogoTubes(&lines, 8, 0.05f);
  std::map<std::pair<int, int>, int> directed;
  for (int f = 0; f < mesh->faceCount; f++) {
    const int *i = mesh->faces[f].index;
    if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2])
      continue;
    for (int k = 0; k < 3; k++)
      directed[{i[k], i[(k + 1) % 3]}]++;
  }
  for (const auto &e : directed)
    ASSERT_EQ(e.second, 1) << "edge " << e.first.first << " -> " << e.first.second;
  for (int f = 0; f < mesh->faceCount; f++) {
    if (mesh->faces[f].material != 1)
      continue;
    const int *i = mesh->faces[f].index;
    for (int k = 0; k < 3; k++)
      ASSERT_EQ(directed.count({i[(k + 1) % 3], i[k]}), 1u) << "pentagon face " << f;
  }
  delete mesh;
}

}  // namespace
