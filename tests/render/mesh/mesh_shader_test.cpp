// A render mesh's own effect from a shader script, on the recording
// backend: what loading gives, once and again after a failure, and what
// the parameter setters hand to the effect.
#include "render/mesh/render_mesh.h"

#include "render/gfx/recording_fixture.h"
#include "shaderscript/logo_scripts.h"
#include "shaderscript/shader_compiler.h"

#include <string>
#include <vector>

namespace {

class MeshShaderTest : public RecordingFixture {
protected:
  RenderMesh *make() {
    RenderMesh *m = new RenderMesh;
    m->flags = 139;
    EXPECT_TRUE(m->create(4, 6));
    return m;
  }
  // The name the recording gave the last effect made.
  std::string lastEffect() const {
    for (size_t i = rec.calls.size(); i-- > 0;)
      if (rec.calls[i].rfind("CreateEffect", 0) == 0)
        return rec.calls[i].substr(rec.calls[i].find("-> ") + 3);
    return "";
  }
};

TEST_F(MeshShaderTest, ScriptBecomesTheMeshsEffect) {
  open();
  RenderMesh *m = make();
  rec.clearCalls();
  EXPECT_EQ(m->loadShader(tubeScript().c_str()), nullptr);
  EXPECT_TRUE(m->flags & MESH_HAS_EFFECT);
  ASSERT_NE(m->effect, nullptr);
  // The effect is made from the compiled text, whole.
  ShaderScriptCompiler c;
  c.compile(tubeScript(), COMPILE_EFFECT);
  std::string text = c.buildOutputText();
  EXPECT_GE(rec.findCall("CreateEffect(" + std::to_string(text.size()) + ")"), 0) << joinCalls(rec.calls);
  EXPECT_GE(rec.findCall("SetTechnique(" + lastEffect() + ", T0)"), 0);
  // Once loaded, a later load makes nothing.
  rec.clearCalls();
  EXPECT_EQ(m->loadShader(tubeScript().c_str()), nullptr);
  EXPECT_EQ(rec.countCalls("CreateEffect"), 0);
  delete m;
}

// A failure is reported by every later load too, and the mesh draws
// without an effect.
TEST_F(MeshShaderTest, FailuresStayFailures) {
  struct Case {
    const char *what;
    std::string script;
    bool deviceFails;
    int effectsMade;
  } cases[] = {
      {"device refuses the effect", tubeScript(), true, 1},
      {"compiler refuses the script", "[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=nothing;\n", false, 0},
      {"no script", "", false, 0},
  };
  open();
  for (const Case &k : cases) {
    RenderMesh *m = make();
    rec.config.failCreateEffect = k.deviceFails;
    rec.clearCalls();
    const char *script = k.script.empty() ? nullptr : k.script.c_str();
    EXPECT_STREQ(m->loadShader(script), "ERROR Create Effect") << k.what;
    EXPECT_EQ(rec.countCalls("CreateEffect"), k.effectsMade) << k.what;
    rec.config.failCreateEffect = false;
    for (int again = 0; again < 2; again++)
      EXPECT_STREQ(m->loadShader(tubeScript().c_str()), "ERROR Create Effect") << k.what;
    EXPECT_FALSE(m->flags & MESH_HAS_EFFECT) << k.what;
    EXPECT_EQ(m->effect, nullptr) << k.what;
    // Setters of a mesh without effect do nothing.
    rec.clearCalls();
    m->setScalarParam("alpha", 1.0f);
    m->setWorldParam("WORLD");
    m->setTextureParam("tex", 0);
    EXPECT_TRUE(rec.calls.empty()) << joinCalls(rec.calls);
    delete m;
  }
}

// A rejected render-state block still gives effect text.
TEST_F(MeshShaderTest, RejectedStatesStillLoad) {
  open();
  RenderMesh *m = make();
  EXPECT_EQ(m->loadShader("[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=iPos;\n[RENDER_STATE]\nCull Sideways\n"),
            nullptr);
  EXPECT_TRUE(m->flags & MESH_HAS_EFFECT);
  delete m;
}

TEST_F(MeshShaderTest, SettersPassVectorsAndTheDevicesMatrices) {
  open();
  RenderMesh *m = make();
  ASSERT_EQ(m->loadShader(lightShaftScript().c_str()), nullptr);
  std::string fx = lastEffect();
  Matrix4 world;
  world.translate(1, 2, 3);
  renderer->setWorldMatrix(world);
  Matrix4 view;
  view.rotateEuler(0, 30, 0);
  view.translate(0, 0, 5);
  renderer->setViewMatrix(view);
  renderer->setPerspective();
  rec.clearCalls();
  m->setScalarParam("Len", 2.5f);
  m->setVectorParam("Light", 0, 0, 25);
  m->setWorldParam("WORLD");
  m->setViewProjParam("VIEWPROJ");
  ASSERT_GE(rec.calls.size(), 4u);
  EXPECT_GE(rec.findCall("SetVector(" + fx + ", Len, 2.5 2.5 2.5 0)"), 0) << joinCalls(rec.calls);
  EXPECT_GE(rec.findCall("SetVector(" + fx + ", Light, 0 0 25 0)"), 0);
  std::vector<std::string> bySetters;
  for (const std::string &c : rec.calls)
    if (c.rfind("SetMatrix(", 0) == 0)
      bySetters.push_back(c);
  // The world matrix is the device's; view x projection is their product.
  GfxDevice *d = renderer->device;
  GfxMatrix w, v, p, vp;
  d->getTransform(GFX_TS_WORLD, &w);
  d->getTransform(GFX_TS_VIEW, &v);
  d->getTransform(GFX_TS_PROJECTION, &p);
  gfxMatrixMultiply(&vp, v, p);
  ASSERT_EQ(bySetters.size(), 2u);
  rec.clearCalls();
  m->effect->setMatrix("WORLD", w);
  m->effect->setMatrix("VIEWPROJ", vp);
  EXPECT_EQ(bySetters, rec.calls);
  delete m;
}

// Each texture handed over is the stage-0 texture of its id; afterwards
// stage 0 holds again what the renderer's cache says. Six fit between two
// draws; the seventh is not handed.
TEST_F(MeshShaderTest, TexturesAreHandedOverAndTheBindingRestored) {
  open();
  RenderMesh *m = make();
  ASSERT_EQ(m->loadShader(tubeScript().c_str()), nullptr);
  std::string fx = lastEffect();
  std::vector<uint8_t> pixels(8 * 8 * 4, 200);
  int a = renderer->makeTexture(8, pixels.data(), 8, 0);
  int b = renderer->makeTexture(8, pixels.data(), 8, 0);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  renderer->bindTexture(a);
  rec.clearCalls();
  m->setTextureParam("tex", b);
  EXPECT_EQ(m->handedCount, 1);
  EXPECT_EQ(renderer->boundTexture[0], a);
  std::vector<std::string> setTextures;
  for (const std::string &c : rec.calls)
    if (c.rfind("SetTexture(", 0) == 0)
      setTextures.push_back(c);
  ASSERT_EQ(setTextures.size(), 3u) << joinCalls(rec.calls);
  // Bound b, handed b, bound a again.
  std::string bName = setTextures[0].substr(setTextures[0].find(", ") + 2);
  std::string aName = setTextures[2].substr(setTextures[2].find(", ") + 2);
  EXPECT_NE(aName, bName);
  EXPECT_EQ(setTextures[1], "SetTexture(" + fx + ", tex, " + bName);
  // A render-target texture, then more up to the limit.
  m->setTextureParam("tex", -2);
  for (int i = 0; i < 5; i++)
    m->setTextureParamSecond("tex", 0);
  EXPECT_EQ(m->handedCount, MESH_HANDED_TEXTURES);
  EXPECT_EQ(renderer->boundTexture[0], a);
  delete m;
}

}  // namespace
