// Widget models: the shared cache (one model per path, freed with its last
// user, an unreadable file reported once), what a 3DS file becomes, the
// text depth, drawing states and picking through the mesh part.
#include <algorithm>
#include <cstdio>
#include <string>

#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"
#include "render/renderer_globals.h"
#include "scene/camera_light.h"
#include "scene/model_cache.h"
#include "scene/widgets.h"
#include "model_fixture.h"
#include "scene_fixture.h"

namespace {

std::string tempPath(const char *name) { return scratchPath(name); }

TEST(ModelCache, OneModelPerPathFreedWithItsLastUser) {
  std::string path = tempPath("shared.3ds");
  ASSERT_TRUE(writeSquare3ds(path, SquareShape{0.0f, -3.0f}));
  {
    Button first, second;
    ASSERT_TRUE(first.load(path.c_str()));
    // Removing the file shows the second load is served from the cache.
    remove(path.c_str());
    ASSERT_TRUE(second.load(path.c_str()));
    EXPECT_EQ(first.model, second.model);
    EXPECT_EQ(first.model->refCount, 2);
    EXPECT_EQ(cachedModelCount(), 1);
    // The builder draws its text 0.5 in front of the greatest z; the
    // second user keeps depth 0.
    EXPECT_FLOAT_EQ(first.textDepth, 2.5f);  // model z 2 at the raised corners
    EXPECT_FLOAT_EQ(second.textDepth, 0.0f);
  }
  EXPECT_EQ(cachedModelCount(), 0);
  EXPECT_EQ(findCachedModel(path.c_str()), nullptr);
}

TEST(ModelCache, AFileBecomesYUpGeometryWithFlippedTexelsAndFacesTurned) {
  std::string path = tempPath("square.3ds");
  ASSERT_TRUE(writeSquare3ds(path, SquareShape{5.0f, 0.0f}));
  Graphic g;
  ASSERT_TRUE(g.load(path.c_str()));
  const MeshGeometry &geometry = g.model->geometry;
  ASSERT_EQ(geometry.vertexCount, 4);
  ASSERT_EQ(geometry.faceCount, 2);
  // File (x, y, z) -> (x, z, -y); (u, v) -> (u, 1 - v).
  EXPECT_FLOAT_EQ(geometry.vertices[2].position.x, 1.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[2].position.y, 5.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[2].position.z, -1.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[2].uv0.u, 1.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[2].uv0.v, 0.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[0].uv0.v, 1.0f);
  // Points first, third, second.
  EXPECT_EQ(geometry.faces[0].index[0], 0);
  EXPECT_EQ(geometry.faces[0].index[1], 2);
  EXPECT_EQ(geometry.faces[0].index[2], 1);
  remove(path.c_str());
}

TEST(ModelCache, UnreadableFileIsReportedOnceAndNoObjectNodeGivesNoVertices) {
  forgetUnreadableModels();
  // Missing, damaged (a face naming point 9 of 4: the whole file is
  // refused, as the scenes refuse it), or no file at all.
  std::string missing = tempPath("missing.3ds"), badFace = tempPath("bad_face.3ds");
  ASSERT_TRUE(writeSquare3ds(badFace, SquareShape{5.0f, 0.0f, true, true}));
  // Each is named once, with what is wrong with it when it is there.
  struct Case {
    std::string path, problem;
  };
  for (const Case &c :
       {Case{missing, ": cannot be opened: No such file or directory"}, Case{badFace, ": face names a missing point"},
        Case{"/dev/zero", ": is not a regular file"}, Case{testing::TempDir(), ": is not a regular file"}}) {
    const std::string &path = c.path;
    testing::internal::CaptureStderr();
    Button a, b;
    EXPECT_FALSE(a.load(path.c_str()));
    EXPECT_FALSE(b.load(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open 3DS file " + path + c.problem + "\n");
    EXPECT_EQ(a.model, nullptr);
    EXPECT_FALSE(a.pick(Matrix4(), Vector3(0, 0, 0), Camera()));
  }
  remove(badFace.c_str());
  Button a;

  std::string ambient = tempPath("ambient.3ds");
  ASSERT_TRUE(writeSquare3ds(ambient, SquareShape{0.0f, 0.0f, false}));
  Graphic g;
  ASSERT_TRUE(g.load(ambient.c_str()));
  EXPECT_EQ(g.model->geometry.vertexCount, 0);
  EXPECT_FALSE(g.pick(Matrix4(), Vector3(0, 0, 0), Camera()));
  remove(ambient.c_str());
  // A path too long for the cache key is refused.
  std::string longPath(200, 'p');
  testing::internal::CaptureStderr();
  EXPECT_FALSE(a.load(longPath.c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 127"), std::string::npos);
}

// Loading again lets the earlier model go; loading the model held again
// keeps it, and reads no file.
TEST(ModelCache, ReloadingReleasesTheEarlierModel) {
  std::string one = tempPath("one.3ds"), two = tempPath("two.3ds");
  ASSERT_TRUE(writeSquare3ds(one));
  ASSERT_TRUE(writeSquare3ds(two));
  Button b;
  bool built = false;
  ASSERT_TRUE(b.load(one.c_str(), nullptr, &built));
  EXPECT_TRUE(built);
  ASSERT_TRUE(b.load(two.c_str()));
  EXPECT_EQ(findCachedModel(one.c_str()), nullptr);
  EXPECT_NE(findCachedModel(two.c_str()), nullptr);
  const Model *held = b.model;
  float depth = b.textDepth;
  ASSERT_TRUE(b.load(two.c_str(), nullptr, &built));
  EXPECT_FALSE(built);
  EXPECT_EQ(b.model, held);
  EXPECT_EQ(b.model->refCount, 1);
  EXPECT_EQ(b.textDepth, depth);
  remove(one.c_str());
  remove(two.c_str());
}

// Unreadable paths are remembered up to a bound, then the record starts
// again: any number of missing files keeps it bounded. A caller that takes
// the message gets it, and nothing reaches stderr.
TEST(ModelCache, TheRecordOfUnreadablePathsIsBounded) {
  forgetUnreadableModels();
  testing::internal::CaptureStderr();
  Button b;
  std::string error;
  int most = 0;
  for (int i = 0; i < MODEL_UNREADABLE_MAX + 100; i++) {
    std::string path = tempPath(("missing_" + std::to_string(i) + ".3ds").c_str());
    EXPECT_FALSE(b.load(path.c_str(), &error));
    ASSERT_EQ(error, "Can't open 3DS file " + path + ": cannot be opened: No such file or directory") << i;
    most = std::max(most, unreadableModelCount());
  }
  std::string last = "missing_" + std::to_string(MODEL_UNREADABLE_MAX + 99) + ".3ds";
  EXPECT_FALSE(b.load(tempPath(last.c_str()).c_str(), &error));
  EXPECT_EQ(error, "") << "remembered: no second message";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(most, MODEL_UNREADABLE_MAX);
  EXPECT_LE(unreadableModelCount(), MODEL_UNREADABLE_MAX);
  forgetUnreadableModels();
}

// A square model seen by a camera at z = -10 looking along +z (rotation
// (0, 180, 0)): the mouse ray through a point picks it only inside.
TEST(MeshPicking, PerspectiveAndOrthographicRays) {
  std::string path = tempPath("pick.3ds");
  ASSERT_TRUE(writeSquare3ds(path));
  Graphic g;
  ASSERT_TRUE(g.load(path.c_str()));
  // The file square lies in the file's x-y plane, that is the model's x-z
  // plane: turn it to face the camera.
  Matrix4 world;
  world.rotateEuler(90, 0, 0);
  Camera perspective;
  perspective.position[2] = -10.0f;
  Camera ortho;
  ortho.ortho = 1;
  ortho.rotation[1] = 180.0f;
  struct Case {
    Vector3 p;
    bool hit;
  };
  for (Case c : {Case{Vector3(0.5f, 0.5f, 0.0f), true}, Case{Vector3(1.5f, 0.0f, 0.0f), false},
                 Case{Vector3(-0.9f, -0.9f, 0.0f), true}, Case{Vector3(0.0f, 2.0f, 0.0f), false}}) {
    EXPECT_EQ(g.pick(world, c.p, perspective), c.hit) << c.p.x << " " << c.p.y;
    EXPECT_EQ(g.pick(world, c.p, ortho), c.hit) << c.p.x << " " << c.p.y;
  }
  remove(path.c_str());
}

// Drawing states on the recording backend: textured meshes blend and set
// their material; untextured ones draw opaque with texturing off.
TEST(MeshDrawing, TexturedAndUntexturedStates) {
  RendererGlobals checked;
  GfxRecording rec;
  RenderCore renderer(&rec);
  ASSERT_EQ(renderer.setVideoMode(800, 600, 1), 1);
  std::string path = tempPath("draw.3ds");
  ASSERT_TRUE(writeSquare3ds(path));
  Button b;
  ASSERT_TRUE(b.load(path.c_str()));
  uint8_t pixels[4 * 4 * 4] = {};
  int texture = renderer.makeTexture(4, pixels, 4, 0);
  ASSERT_GE(texture, 0);

  rec.clearCalls();
  b.Mesh::render(&renderer, true);
  EXPECT_TRUE(rec.hasCall("SetRenderState(CULLMODE, CCW)"));
  EXPECT_TRUE(rec.hasCall("SetRenderState(LIGHTING, TRUE)"));
  EXPECT_FALSE(rec.hasCall("SetRenderState(ALPHABLENDENABLE, TRUE)"));
  EXPECT_EQ(rec.countCalls("SetTexture(0, tex"), 0);
  // The model's render mesh is drawn: two triangles.
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive(TRIANGLELIST"), 1);
  rec.clearCalls();
  b.texture = texture;
  b.diffuse[0] = 0.25f;
  b.alpha = 0.5f;
  b.power = 7.9f;
  b.cull = 0;
  b.Mesh::render(&renderer, false);
  EXPECT_TRUE(rec.hasCall("SetRenderState(CULLMODE, NONE)"));
  EXPECT_TRUE(rec.hasCall("SetRenderState(LIGHTING, FALSE)"));  // no light set this frame
  int blendOn = rec.findCall("SetRenderState(ALPHABLENDENABLE, TRUE)");
  EXPECT_GE(blendOn, 0);
  EXPECT_GT(rec.findCall("SetTexture(0, tex"), blendOn);
  EXPECT_EQ(rec.calls.back(), "SetRenderState(ALPHABLENDENABLE, FALSE)");
  TextureMaterial *m = renderer.textureMaterial(texture);
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->diffuse[0], 0.25f);
  EXPECT_FLOAT_EQ(m->diffuse[3], 0.5f);
  EXPECT_FLOAT_EQ(m->ambient[0], 0.4f);
  EXPECT_EQ(m->power, 7);
  EXPECT_EQ(renderer.boundTexture[0], texture);
  // Without a model or a renderer nothing is touched.
  rec.clearCalls();
  Button empty;
  empty.Mesh::render(&renderer, true);
  b.Mesh::render(nullptr, true);
  EXPECT_TRUE(rec.calls.empty());
  renderer.releaseAll();
  remove(path.c_str());
}

}  // namespace
