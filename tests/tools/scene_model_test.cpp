// The table, the die and the sky through the game's own 3DS scene loader,
// on a renderer with the recording backend: every mesh the game reaches is
// there with its texture and switches, in the order the game counts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data_set.h"
#include "render/gfx/recording/gfx_recording.h"
#include "render/model/scene_model.h"
#include "render/core/render_core.h"
#include "render/renderer_globals.h"

namespace {

class SceneModels : public RendererGlobalsTest {
protected:
  GfxRecording rec;
  RenderCore *renderer = nullptr;
  std::string dir, messages;

  void SetUp() override {
    ASSERT_FALSE(dataDir().empty());
    dir = dataDir() + "/";
    renderer = new RenderCore(&rec);
    ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  }
  void TearDown() override {
    renderer->releaseAll();
    delete renderer;
  }
  // Loads a file as the game does (meshes only, textures beside it).
  int load(SceneModel &model, const char *file) {
    model.renderer = renderer;
    testing::internal::CaptureStderr();
    int ok = model.load(dir.c_str(), file, dir.c_str(), SCENE_MESHES);
    messages = testing::internal::GetCapturedStderr();
    return ok;
  }
};

TEST_F(SceneModels, TheTableIsItsSurroundThenItsTexturedFelt) {
  SceneModel decor;
  ASSERT_EQ(load(decor, "decor.3ds"), 1);
  EXPECT_EQ(messages, "");
  ASSERT_EQ(decor.meshCount(), 2);
  EXPECT_EQ(decor.meshAt(0)->name, "surround");
  EXPECT_EQ(decor.meshAt(1)->name, "tabletop");
  for (int i = 0; i < 2; i++) {
    SceneModelMesh *m = decor.meshAt(i);
    EXPECT_NE(m->texture, -1) << m->name;
    EXPECT_EQ(m->twoSided, 1) << m->name;
  }
  // The wood takes the lights; the felt shows its own colours.
  EXPECT_EQ(decor.meshAt(0)->lit, 1);
  EXPECT_EQ(decor.meshAt(1)->lit, 0);
  // The felt's normals point up, to the game's lights above the table.
  const MeshGeometry &felt = decor.meshAt(1)->geometry;
  ASSERT_GT(felt.vertexCount, 0);
  for (int i = 0; i < felt.vertexCount; i++)
    EXPECT_GT(felt.vertices[i].normal.y, 0.99f) << i;
  decor.clear();
}

TEST_F(SceneModels, TheDieIsAnUnlitTexturedCube) {
  SceneModel dice;
  ASSERT_EQ(load(dice, "dice.3ds"), 1);
  EXPECT_EQ(messages, "");
  ASSERT_GE(dice.meshCount(), 1);
  SceneModelMesh *die = dice.meshAt(0);
  EXPECT_NE(die->texture, -1);
  EXPECT_EQ(die->lit, 0);
  EXPECT_EQ(die->twoSided, 0);
  EXPECT_EQ(die->geometry.vertexCount, 24);
  EXPECT_EQ(die->geometry.faceCount, 12);
  for (int i = 0; i < die->geometry.vertexCount; i++) {
    const Vector3 &p = die->geometry.vertices[i].position;
    EXPECT_NEAR(std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))), 0.005f, 1e-6f);
  }
  dice.clear();
}

TEST_F(SceneModels, TheSkyIsOneTexturedMesh) {
  SceneModel sky;
  ASSERT_EQ(load(sky, "background.3ds"), 1);
  EXPECT_EQ(messages, "");
  ASSERT_EQ(sky.meshCount(), 1);
  EXPECT_NE(sky.meshAt(0)->texture, -1);
  EXPECT_EQ(sky.meshAt(0)->twoSided, 1);
  sky.clear();
}

}  // namespace
