// A 3DS scene written with lib3ds, loaded, built into render meshes and
// drawn on OpenGL from the file's own camera: every part shows where the
// camera's projection of it says, in the colour its material and texture
// give it.
#include "render/gfx/gl_fixture.h"
#include "render/model/scene_model.h"
#include "render/model/scene_writer.h"
#include "render/image/png_libpng.h"
#include "render/shots/screenshot.h"

#include <SDL/SDL.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

const int SW = 320, SH = 240;

// The 2 x 2 checker of the table: red, green on the first row, blue,
// yellow on the second.
const uint8_t CHECKER[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};

// An RGB PNG, without alpha.
bool writeChecker(const std::string &path) {
  PngLayout layout;
  layout.width = layout.height = 2;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 2; x++)
      layout.samples.insert(layout.samples.end(), CHECKER[y][x], CHECKER[y][x] + 3);
  const Bytes png = writePngWithLibpng(layout);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(png.data()), std::streamsize(png.size()));
  return bool(out);
}

// A 4 x 4 textured table in the file's ground plane, a small one-sided
// square floating over one of its quarters, a lamp and a camera above.
WrittenScene tableScene() {
  WrittenScene s;
  s.materials.push_back({"Cloth", {0.2f, 0.2f, 0.2f}, {1, 1, 1}, 0, true, true, "checker.png"});
  s.materials.push_back({"Ivory", {0.1f, 0.1f, 0.1f}, {0.2f, 0.4f, 1.0f}, 0, false, true, ""});
  WrittenMesh table;
  table.name = "Table";
  table.points = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
  table.texels = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  table.faces = {{0, 1, 2}, {0, 2, 3}};
  table.faceMaterials = {"Cloth", "Cloth"};
  WrittenMesh die;
  die.name = "Die";
  die.points = {{0.5f, 0.5f, 1}, {1.5f, 0.5f, 1}, {1.5f, 1.5f, 1}, {0.5f, 1.5f, 1}};
  die.faces = {{0, 1, 2}, {0, 2, 3}};
  die.faceMaterials = {"Ivory", "Ivory"};
  s.meshes = {table, die};
  s.lights.push_back({"Lamp", {0, 0, 10}, {1, 1, 1}});
  s.cameras.push_back({"Cam", {0, -6, 6}, {0, 0, 0}, 0, 60});
  s.nodes = {"Table", "Die", "Lamp", "Cam"};
  return s;
}

class SceneGl : public GlFixture {
protected:
  // The pixel that the device's transforms put a point of the file at
  // (view with its y column mirrored, as the renderer gives it).
  bool project(float fx, float fy, float fz, int *sx, int *sy) {
    float p[4] = {fx, fz, -fy, 1};
    Matrix4 view = renderer->viewMatrix;
    for (int row = 0; row < 4; row++)
      view.m[row][1] = -view.m[row][1];
    float v[4] = {0, 0, 0, 0}, c[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
        v[j] += p[k] * view.m[k][j];
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
        c[j] += v[k] * renderer->projectionMatrix.m[k][j];
    if (c[3] <= 0)
      return false;
    *sx = int(std::floor((c[0] / c[3] + 1) * 0.5f * SW));
    *sy = int(std::floor((1 - c[1] / c[3]) * 0.5f * SH));
    return *sx >= 0 && *sx < SW && *sy >= 0 && *sy < SH;
  }
};

TEST_F(SceneGl, TheSceneDrawsWhereItsCameraPutsIt) {
  ASSERT_EQ(renderer->setVideoMode(SW, SH, 2), 1);
  renderer->setupViewportMatrix();
  renderer->setOption("Texture : 32bits", 1);
  std::string dir = ::testing::TempDir();
  ASSERT_TRUE(writeChecker(dir + "checker.png"));
  ASSERT_TRUE(writeScene(tableScene(), dir + "table.3ds"));

  SceneModel model;
  model.renderer = renderer;
  ASSERT_EQ(model.load(dir.c_str(), "table.3ds", dir.c_str(), 7), 1);
  ASSERT_EQ(model.meshCount(), 2);
  ASSERT_EQ(model.cameras.size(), 1u);
  model.bindMeshes();
  const SceneModelCamera &cam = *model.cameras[0];

  // An empty scene (nothing loaded) draws too, and draws nothing.
  SceneModel empty;
  empty.renderer = renderer;

  ASSERT_TRUE(renderer->beginFrame());
  renderer->clear();
  renderer->focalLength = 200;
  renderer->setPerspective();
  Vector3 eye(cam.position[0], cam.position[1], cam.position[2]);
  Vector3 direction(cam.target[0] - eye.x, cam.target[1] - eye.y, cam.target[2] - eye.z);
  Matrix4 view;
  view.lookAt(eye, direction, 0);
  renderer->setViewMatrix(view);
  renderer->setState(STATE_ZBUFFER, 1);
  empty.draw();
  model.draw();
  std::vector<uint8_t> rgba = readBackBuffer(SW, SH);
  renderer->endFrame();
  renderer->present();
  std::string shot = std::string(SCREENSHOT_DIR) + "/scene_model.png";
  EXPECT_TRUE(writeScreenshot(shot, rgba, SW, SH)) << shot;
  auto at = [&](int x, int y) { return &rgba[(size_t(y) * SW + size_t(x)) * 4]; };
  auto near = [](const uint8_t *p, int r, int g, int b) {
    // Linear filtering lets a little of the neighbouring texels in.
    return std::abs(p[0] - r) <= 16 && std::abs(p[1] - g) <= 16 && std::abs(p[2] - b) <= 16;
  };

  // Each quarter of the table shows, at its centre, the texel its
  // coordinates (u, -v) fall on (the square floats nearer the camera and
  // lands elsewhere on the screen).
  const float quarters[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (const auto &q : quarters) {
    int sx, sy;
    ASSERT_TRUE(project(q[0], q[1], 0, &sx, &sy)) << q[0] << ", " << q[1];
    float u = (q[0] + 2) / 4, v = -(q[1] + 2) / 4;
    int column = int(u * 2), row = int((v - std::floor(v)) * 2);
    const uint8_t *want = CHECKER[row][column];
    const uint8_t *p = at(sx, sy);
    EXPECT_TRUE(near(p, want[0], want[1], want[2]))
        << "quarter " << q[0] << ", " << q[1] << " at " << sx << ", " << sy << ": " << int(p[0]) << " "
        << int(p[1]) << " " << int(p[2]);
  }
  // The one-sided square, seen from above, in its material's colour at each
  // of its corners pulled a little inwards, and nothing beyond the table.
  int sx, sy;
  const float corners[4][2] = {{0.6f, 0.6f}, {1.4f, 0.6f}, {1.4f, 1.4f}, {0.6f, 1.4f}};
  for (const auto &c : corners) {
    ASSERT_TRUE(project(c[0], c[1], 1, &sx, &sy));
    EXPECT_TRUE(near(at(sx, sy), 51, 102, 255)) << "square corner " << c[0] << ", " << c[1];
  }
  ASSERT_TRUE(project(0, 2.6f, 0, &sx, &sy));
  EXPECT_TRUE(near(at(sx, sy), 0, 0, 0)) << "behind the table's far edge";
  ASSERT_TRUE(project(-2.6f, 0, 0, &sx, &sy));
  EXPECT_TRUE(near(at(sx, sy), 0, 0, 0)) << "left of the table";
  model.clear();
}

// A textured, lit mesh is drawn in its material as the file gives it: GL
// holds the file's ambient colour and its diffuse colour, each its own,
// after the draw (the file holds the ambient colour in bytes).
TEST_F(SceneGl, ATexturedMaterialReachesGlAsTheFileGivesIt) {
  ASSERT_EQ(renderer->setVideoMode(SW, SH, 2), 1);
  renderer->setupViewportMatrix();
  std::string dir = ::testing::TempDir();
  ASSERT_TRUE(writeChecker(dir + "checker.png"));
  WrittenScene scene = tableScene();
  scene.materials[0].ambient = {0.3f, 0.5f, 0.7f};
  scene.materials[0].diffuse = {0.9f, 0.8f, 0.1f};
  scene.materials[0].selfIllum = false;
  ASSERT_TRUE(writeScene(scene, dir + "colours.3ds"));

  SceneModel model;
  model.renderer = renderer;
  ASSERT_EQ(model.load(dir.c_str(), "colours.3ds", dir.c_str(), 7), 1);
  model.bindMeshes();
  SceneModelMesh *table = nullptr;
  for (int k = 0; k < model.meshCount(); k++)
    if (model.meshAt(k)->name == "Table")
      table = model.meshAt(k);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->texture, -1);
  ASSERT_EQ(table->lit, 1);

  ASSERT_TRUE(renderer->beginFrame());
  renderer->clear();
  renderer->setPerspective();
  table->draw();
  float ambient[4] = {-1, -1, -1, -1}, diffuse[4] = {-1, -1, -1, -1};
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  renderer->endFrame();
  const float wantAmbient[3] = {0.3f, 0.5f, 0.7f}, wantDiffuse[3] = {0.9f, 0.8f, 0.1f};
  for (int c = 0; c < 3; c++) {
    EXPECT_NEAR(ambient[c], wantAmbient[c], 0.01f) << "ambient channel " << c;
    EXPECT_NEAR(diffuse[c], wantDiffuse[c], 0.01f) << "diffuse channel " << c;
  }
  model.clear();
}

}  // namespace
