// Picking: the box test never produces NaN for a ray parallel to a face,
// and a model is hit exactly where its faces are.
#include <gtest/gtest.h>

#include "scene/pick.h"

namespace {

const Vector3 LO(-1, -1, -1), HI(1, 1, 1);

TEST(LineBox, AxisParallelLinesInsideAndOutsideTheSlabs) {
  struct Case {
    Vector3 s, e;
    bool crosses;
  };
  for (Case c : std::vector<Case>{
           {{0, 0, -5}, {0, 0, 5}, true},  // along z through the centre
           {{0.5f, 0.5f, -5}, {0.5f, 0.5f, 5}, true},
           {{2, 0, -5}, {2, 0, 5}, false},  // parallel to x = 1, outside
           {{1, 1, -5}, {1, 1, 5}, true},   // along an edge
           {{-5, 1.01f, 0}, {5, 1.01f, 0}, false},
           {{-5, -5, -5}, {5, 5, 5}, true},  // diagonal
           {{-5, 5, 0}, {5, 15, 0}, false},
           {{0, 0, 0}, {0, 0, 0}, true},   // a point inside
           {{3, 0, 0}, {3, 0, 0}, false},  // a point outside
       }) {
    EXPECT_EQ(lineCrossesBox(LO, HI, c.s, c.e), c.crosses)
        << c.s.x << " " << c.s.y << " " << c.s.z << " -> " << c.e.x << " " << c.e.y << " " << c.e.z;
  }
}

// A unit quad in the z = 0 plane of model space, facing +z.
class QuadPick : public ::testing::Test {
protected:
  MeshGeometry quad;
  void SetUp() override {
    quad.allocate(4, 2);
    float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++)
      quad.vertices[i].position.set(corners[i][0], corners[i][1], 0.0f);
    int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; f++)
      for (int k = 0; k < 3; k++)
        quad.faces[f].index[k] = faces[f][k];
    quad.linkFaceVertices();
    quad.computeNormals(-1);
  }
};

TEST_F(QuadPick, PerspectiveCameraHitsOnlyTheQuad) {
  Camera camera;
  camera.position[2] = 100.0f;
  Matrix4 world;
  world.translate(10.0f, 0.0f, 0.0f);
  EXPECT_TRUE(pickGeometry(quad, world, Vector3(10.5f, 0.5f, 0.0f), camera));
  EXPECT_FALSE(pickGeometry(quad, world, Vector3(0.0f, 0.0f, 0.0f), camera));
  EXPECT_FALSE(pickGeometry(quad, world, Vector3(12.0f, 0.0f, 0.0f), camera));
}

// The camera looks straight along z: the ray is parallel to four faces of
// the quad's flat box (zero extent in z) and must still hit.
TEST_F(QuadPick, OrthographicRayParallelToTheBoxFaces) {
  Camera camera;
  camera.ortho = 1;
  Matrix4 world;
  world.scale(50.0f, 50.0f, 1.0f);
  EXPECT_TRUE(pickGeometry(quad, world, Vector3(0.0f, 0.0f, 300.0f), camera));
  EXPECT_TRUE(pickGeometry(quad, world, Vector3(-49.0f, 49.0f, 0.0f), camera));
  EXPECT_FALSE(pickGeometry(quad, world, Vector3(51.0f, 0.0f, 0.0f), camera));
  // Looking along x, a ray above the quad's plane runs parallel to it.
  camera.rotation[1] = 90.0f;
  EXPECT_FALSE(pickGeometry(quad, world, Vector3(0.0f, 0.0f, 5.0f), camera));
}

TEST(EmptyModel, IsNeverPicked) {
  MeshGeometry empty;
  Camera camera;
  EXPECT_FALSE(pickGeometry(empty, Matrix4(), Vector3(0, 0, 0), camera));
}

}  // namespace
