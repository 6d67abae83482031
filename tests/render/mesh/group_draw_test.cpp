// The group drawing of meshes whose bump byte is set, on the recording
// backend: the bump technique choice, the layer order, the textures each
// group is drawn with, and the ranges, ids and slots that are refused.
#include "render/mesh/engine_effects.h"
#include "render/mesh/mesh_draw.h"
#include "render/mesh/render_mesh.h"
#include "render/texture/texture_manager.h"

#include "render/gfx/recording_fixture.h"

#include <string>
#include <vector>

namespace {

// The effect a draw uses follows from these flags: in the tests below a layout-7 mesh is drawn
// with B1, or with B2 when the animated option is 1, and a layout-9 mesh with B3.
const int LAYOUT7_FLAGS = MESH_THREE_UV | MESH_COLORS | MESH_VERTEX_UV;
const int LAYOUT9_FLAGS = MESH_THREE_UV | MESH_FOUR_UV | MESH_NORMALS | MESH_VERTEX_UV;
const int PLAIN_FLAGS = 135;  // layout 3: colour and one coordinate set

// The end index is exclusive: group(3, 9, 0) covers six indices, so two triangles starting at
// index 3. The vertex range keeps its defaults here, which the draws below log as the whole mesh,
// vertices 0 to 8.
RenderMeshGroup group(int firstIndex, int endIndex, int layer, int texture = -1) {
  RenderMeshGroup g;
  g.firstIndex = firstIndex;
  g.endIndex = endIndex;
  g.layer = layer;
  g.texture = texture;
  return g;
}

class GroupDrawTest : public RecordingFixture {
protected:
  // Owns what make() returns. A test that deletes its meshes itself must also clear the list, or
  // TearDown deletes them a second time.
  std::vector<RenderMesh *> meshes;

  void TearDown() override {
    // Meshes go before the base fixture is torn down, the same order the technique table follows
    // by hand when it closes a renderer.
    for (RenderMesh *m : meshes)
      delete m;
    RecordingFixture::TearDown();
  }

  void openWithEffects() {
    // Set ahead of open(), so that the configuration is complete when the renderer is opened.
    rec.config.effectsFromText = true;
    open();
  }

  // A mesh of 8 vertices and 8 triangles (every index 0..7) with its bump
  // byte set.
  RenderMesh *make(int flags, std::vector<RenderMeshGroup> groups) {
    // The mesh joins the list before anything can fail: the expectation on create() does not leave
    // the function, and TearDown still frees the mesh.
    RenderMesh *m = new RenderMesh;
    meshes.push_back(m);
    m->flags = flags;
    EXPECT_TRUE(m->create(8, 24));
    m->lockIndices();
    // The modulo wraps the last triangles round: t = 6 gives 6, 7, 0 and t = 7 gives 7, 0, 1, so
    // each index stays below the 8 vertices.
    for (int t = 0; t < 8; t++)
      m->setTriangle(t, t % 8, (t + 1) % 8, (t + 2) % 8);
    m->unlockIndices();
    m->bump = 1;
    for (const RenderMeshGroup &g : groups)
      m->addGroup(g);
    return m;
  }

  void draw(RenderMesh *m) {
    renderer->currentMesh = m;
    renderer->drawCurrentMesh();
  }

  // The name the log gives the n-th effect made since the last clear.
  std::string madeEffect(int n) {
    // Each search starts one call past the previous hit, so n counts from 0. Clear the log just
    // before the draw that makes the effects, otherwise earlier ones shift the numbering.
    int at = -1;
    for (int i = 0; i <= n; i++)
      at = rec.findCall("CreateEffect(", at + 1);
    if (at < 0)
      return "";
    const std::string &c = rec.calls[static_cast<size_t>(at)];
    // The logged call ends in "-> " and the name of the new object; the 3 skips the arrow and its
    // space.
    return c.substr(c.find("-> ") + 3);
  }

  // The technique most recently set on the effect.
  std::string technique(const std::string &fx) {
    // Later matches overwrite earlier ones, so the last choice wins. For "SetTechnique(fx, T0)"
    // the prefix and the closing bracket are cut off and "T0" remains; an effect that had no
    // technique set gives an empty string.
    std::string prefix = "SetTechnique(" + fx + ", ", found;
    for (const std::string &c : rec.calls)
      if (c.rfind(prefix, 0) == 0)
        found = c.substr(prefix.size(), c.size() - prefix.size() - 1);
    return found;
  }

  // The start index of every indexed draw, in order.
  std::vector<int> drawnStarts() {
    std::vector<int> starts;
    for (const std::string &c : rec.calls)
      if (c.rfind("DrawIndexedPrimitive(", 0) == 0) {
        int type, minIndex, count, start, triangles;
        // The four numbers are the lowest vertex, the vertex count, the start index and the
        // triangle count. "DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 3, 1)" therefore adds 3 to the
        // list.
        std::sscanf(c.c_str(), "DrawIndexedPrimitive(TRIANGLELIST, %d, %d, %d, %d)", &minIndex, &count,
                    &start, &triangles);
        (void)type;
        starts.push_back(start);
      }
    return starts;
  }

  int mainTexture() {
    // 4 by 4 texels of 4 bytes each, 64 bytes in all.
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    return renderer->makeTexture(4, pixels.data(), 4, 0);
  }
  // Ids from this manager are a number range of their own: they go into firstTextureId and
  // secondTextureId of a group, while ids from mainTexture() go into texture and secondTexture.
  int secondTexture() {
    std::vector<uint8_t> pixels(4 * 4 * 4, 100);
    return renderer->secondTextureManager->create(4, 4, pixels.data(), 4, 4, 0);
  }
  // The id must name a filled slot, since the entry is dereferenced without a check. The same
  // holds for secondName().
  std::string mainName(int id) { return gfxRecordingName(renderer->textureManager->get(id)->texture); }
  std::string secondName(int id) {
    return gfxRecordingName(renderer->secondTextureManager->get(id)->texture);
  }
  // The texture each parameter of the effect received last before the
  // draw at or after call index from, walking back from that draw.
  std::string handedBefore(const std::string &fx, const char *param, int draw) {
    // An empty result means the parameter was not set up to that call. That differs from the text
    // "null", which means a null texture was handed over on purpose, and the tests compare against
    // both kinds of value.
    std::string prefix = "SetTexture(" + fx + ", " + param + ", ";
    for (int i = draw; i >= 0; i--) {
      const std::string &c = rec.calls[static_cast<size_t>(i)];
      if (c.rfind(prefix, 0) == 0)
        return c.substr(prefix.size(), c.size() - prefix.size() - 1);
    }
    return "";
  }
};

// ---------------------------------------------------------------- technique choice

struct TechniqueCase {
  const char *what;
  bool layout9;
  bool pixelShaders;  // caps: ps.1.4
  // Values for the options "Render Target", "Bump : fast draw", "Bump : enhanced value" and "Bump
  // : animated", in that order.
  int renderTarget, fastDraw, enhanced, animated;
  const char *technique;  // of the current effect; null: the draw fails
  bool b2Current;         // layout 7: B2 is the current bump effect
};

TEST_F(GroupDrawTest, ChooseBumpTechniqueTable) {
  // The rows pin down which option wins. Render target 19 beats fast draw and the enhanced value:
  // T1 for layout 7, T7 for B3. Fast draw comes next: 1 and 2 name T1 and T2 for layout 7, and 2
  // gives B3 its T4 even with enhanced value 3. The enhanced value counts for B3 alone. Without
  // pixel shaders the default falls to the first technique that still validates, T1 or T4, but a
  // technique asked for by the enhanced value has no fallback and the draw fails.
  const TechniqueCase cases[] = {
      {"defaults", false, true, 20, 0, 0, 0, "T0", false},
      {"animated", false, true, 20, 0, 0, 1, "T0", true},
      {"fast 1", false, true, 20, 1, 0, 0, "T1", false},
      {"fast 2", false, true, 20, 2, 0, 0, "T2", false},
      {"fast 3: first valid", false, true, 20, 3, 0, 0, "T0", false},
      {"render-target pass", false, true, 19, 2, 0, 1, "T1", true},
      {"enhanced: not for B1", false, true, 20, 0, 3, 0, "T0", false},
      {"no pixel shaders", false, false, 20, 0, 0, 0, "T1", false},
      {"no pixel shaders, fast 2", false, false, 20, 2, 0, 1, "T2", true},
      {"B3 defaults", true, true, 20, 0, 0, 0, "T0", false},
      {"B3 render-target pass", true, true, 19, 1, 3, 0, "T7", false},
      {"B3 fast draw", true, true, 20, 2, 3, 0, "T4", false},
      {"B3 enhanced 2", true, true, 20, 0, 2, 0, "T2", false},
      {"B3 enhanced 3", true, true, 20, 0, 3, 0, "T3", false},
      {"B3 no pixel shaders", true, false, 20, 0, 0, 0, "T4", false},
      {"B3 no pixel shaders, enhanced 3", true, false, 20, 0, 3, 0, nullptr, false},
      {"B3 enhanced past the techniques", true, true, 20, 0, 9, 0, nullptr, false},
  };
  for (const TechniqueCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens a renderer of its own, the current one.
    RendererGlobals checked;
    // Starts from a fresh configuration, so that nothing set for the previous case carries over.
    rec.config = GfxRecordingConfig();
    rec.config.effectsFromText = true;
    // Version 0 stands for a device without pixel shaders, which makes the techniques that need
    // them invalid.
    rec.config.caps.pixelShaderVersion = c.pixelShaders ? gfxShaderVersion(1, 4) : 0;
    open();
    renderer->setOption("Render Target", c.renderTarget);
    renderer->setOption("Bump : fast draw", c.fastDraw);
    renderer->setOption("Bump : enhanced value", c.enhanced);
    renderer->setOption("Bump : animated", c.animated);
    RenderMesh *m = make(c.layout9 ? LAYOUT9_FLAGS : LAYOUT7_FLAGS, {group(0, 6, 0)});
    // The effects are made by the first draw, not by open(), so clearing here makes madeEffect(0)
    // the first one of this draw.
    rec.clearCalls();
    draw(m);
    // B2 is made before B1.
    std::string current = c.layout9 ? madeEffect(0) : madeEffect(c.b2Current ? 0 : 1);
    ASSERT_FALSE(current.empty());
    if (!c.technique) {
      EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 0);
      EXPECT_EQ(renderer->secondBumpEffect, nullptr);
    } else {
      EXPECT_EQ(technique(current), c.technique);
      EXPECT_GE(rec.findCall("Begin(" + current + ")"), 0) << joinCalls(rec.calls);
      // Although a layout-7 draw makes both B1 and B2, just the current one is begun.
      EXPECT_EQ(rec.countCalls("Begin("), 1);
      if (!c.layout9) {
        // The effect that is not current is given the same technique, so that both agree when the
        // animated option changes.
        EXPECT_EQ(technique(madeEffect(c.b2Current ? 1 : 0)), c.technique) << "the other one";
      }
    }
    // Freed by hand because the next case opens another renderer; the cleared list keeps TearDown
    // from touching these meshes again.
    for (RenderMesh *mesh : meshes)
      delete mesh;
    meshes.clear();
    renderer->releaseAll();
    delete renderer;
    renderer = nullptr;
    // Checked after every case, so a leaked device object is reported under the name of the case
    // that leaked it.
    EXPECT_EQ(rec.liveObjects, 0);
  }
}

// Layout 7 chooses only the techniques of B1 and B2: a technique the options
// name that B3 lacks stops the layout-9 draws, not the layout-7 ones.
TEST_F(GroupDrawTest, LayoutSevenChoosesOnlyItsOwnTechniques) {
  // With ps.1.4 B1's T0 is valid, which the last technique check relies on; without pixel shaders
  // the first valid one would be T1.
  rec.config.caps.pixelShaderVersion = gfxShaderVersion(1, 4);
  openWithEffects();
  renderer->setOption("Bump : enhanced value", 9);
  RenderMesh *m9 = make(LAYOUT9_FLAGS, {group(0, 6, 0)});
  RenderMesh *m7 = make(LAYOUT7_FLAGS, {group(0, 6, 0)});
  rec.clearCalls();
  draw(m9);
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 0) << "B3 has no T9";
  // Cleared again so that the layout-7 draw's effects count from 0: B2 first, then B1 as number 1.
  rec.clearCalls();
  draw(m7);
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 1) << joinCalls(rec.calls);
  EXPECT_EQ(technique(madeEffect(1)), "T0") << "B1's first valid technique";
  EXPECT_EQ(renderer->secondBumpEffect, nullptr);
}

TEST_F(GroupDrawTest, BumpStateChoosesTheTechniquesAgain) {
  openWithEffects();
  RenderMesh *m9 = make(LAYOUT9_FLAGS, {group(0, 6, 0)});
  RenderMesh *m7 = make(LAYOUT7_FLAGS, {group(0, 6, 0)});
  rec.clearCalls();
  draw(m9);
  std::string b3 = madeEffect(0);
  // The log is not cleared between the two draws, so the numbering runs on: B3 is 0, B2 is 1 and
  // B1 is 2.
  draw(m7);
  std::string b2 = madeEffect(1), b1 = madeEffect(2);
  EXPECT_EQ(technique(b3), "T0");

  // No draw follows: setting the state has to change the option and choose the techniques at once,
  // and the checks read the choice straight from the log.
  renderer->setState(STATE_BUMP, 1024);
  EXPECT_EQ(renderer->getOption("Bump : enhanced value"), 3);
  EXPECT_EQ(technique(b3), "T3");
  // 60 turns on fast draw 1, which overrides the enhanced value 3 still in force: B3 goes to T4,
  // B1 and B2 to T1.
  renderer->setState(STATE_BUMP, 60);
  EXPECT_EQ(technique(b3), "T4");
  EXPECT_EQ(technique(b1), "T1");
  EXPECT_EQ(technique(b2), "T1");
  // 61 ends the fast draw and 59 turns animation on, which makes B2 the current bump effect.
  renderer->setState(STATE_BUMP, 61);
  renderer->setState(STATE_BUMP, 59);
  EXPECT_EQ(renderer->currentBumpEffect, renderer->engineEffects.bump[BUMP_B2]);
  // The bump state comes after the render target so that the choice is made with 19 in place. 1024
  // asks for enhanced value 3, yet the render-target pass wins and B3 gets T7.
  renderer->setState(STATE_RENDER_TARGET, 19);
  renderer->setState(STATE_BUMP, 1024);
  EXPECT_EQ(technique(b3), "T7");
}

// ---------------------------------------------------------------- layers and ranges

TEST_F(GroupDrawTest, LayersInOrderAndGroupsInListOrder) {
  open();
  // Start indices name the groups: a 0, b 3, c 6, d 9 (layers 1, 0, 1, 0),
  // e 12 (layer 2, drawn by no option).
  RenderMesh *m =
      make(PLAIN_FLAGS, {group(0, 3, 1), group(3, 6, 0), group(6, 9, 1), group(9, 12, 0), group(12, 15, 2)});
  // Option 0 draws layer 0, option 2 draws layer 1, and option 1 draws layer 0 and then layer 1.
  // Within a layer the list order holds, hence 3, 9, 0, 6 for option 1.
  struct {
    int option;
    std::vector<int> starts;
  } cases[] = {{0, {3, 9}}, {1, {3, 9, 0, 6}}, {2, {0, 6}}};
  for (const auto &c : cases) {
    renderer->setOption("MGA : draw", c.option);
    rec.clearCalls();
    draw(m);
    EXPECT_EQ(drawnStarts(), c.starts) << "MGA : draw " << c.option;
  }
  // Layer 0 draws without blending; the first layer-1 draw blends SrcAlpha /
  // InvSrcAlpha.
  renderer->setOption("MGA : draw", 1);
  rec.clearCalls();
  draw(m);
  // Group a, the first of layer 1: start 0, one triangle.
  int first1 = rec.findCall("DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 0, 1)");
  int blendOn = rec.findCall("SetRenderState(ALPHABLENDENABLE, TRUE)");
  ASSERT_GE(first1, 0);
  // Group d, start 9, is the last of layer 0. Blending must come on between it and group a, or
  // layer 0 would be blended too.
  EXPECT_GT(blendOn, rec.findCall("DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 9, 1)"));
  EXPECT_LT(blendOn, first1);
  // The two blend factors follow the enable call directly, so the destination factor is the second
  // call after it.
  EXPECT_EQ(rec.findCall("SetRenderState(DESTBLEND, INVSRCALPHA)", blendOn), blendOn + 2);
  int blendOff = rec.findCall("SetRenderState(ALPHABLENDENABLE, FALSE)");
  EXPECT_GE(blendOff, 0);
  // Blending is switched off before the first draw of all, so a setting left by earlier drawing
  // cannot reach layer 0.
  EXPECT_LT(blendOff, rec.findCall("DrawIndexedPrimitive"));
}

TEST_F(GroupDrawTest, GroupRangesAndRefusedGroups) {
  open();
  // Six indices from 3 with vertices 2 up to but not including 6: logged as lowest vertex 2, count
  // 4, start 3, two triangles.
  RenderMeshGroup vertices = group(3, 9, 0);
  vertices.firstVertex = 2;
  vertices.endVertex = 6;
  RenderMeshGroup badIndices = group(18, 27, 0);  // past the 24 indices
  RenderMeshGroup negative = group(-3, 3, 0);
  RenderMeshGroup badVertices = group(0, 3, 0);
  badVertices.firstVertex = 4;
  badVertices.endVertex = 9;  // past the 8 vertices
  // Begin and end are equal, so the vertex range is empty, and that is refused as well.
  RenderMeshGroup reversed = group(0, 3, 0);
  reversed.firstVertex = 5;
  reversed.endVertex = 5;
  RenderMesh *m = make(
      PLAIN_FLAGS, {group(0, 6, 0), vertices, badIndices, negative, badVertices, reversed, group(21, 24, 0)});
  renderer->setOption("MGA : draw", 0);
  rec.clearCalls();
  draw(m);
  std::vector<std::string> draws;
  for (const std::string &c : rec.calls)
    if (c.rfind("DrawIndexedPrimitive", 0) == 0)
      draws.push_back(c);
  // Three of the seven groups remain. The last one stands behind four refused groups, which shows
  // that a refused group is skipped and does not end the loop.
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 0, 2)",
                                             "DrawIndexedPrimitive(TRIANGLELIST, 2, 4, 3, 2)",
                                             "DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 21, 1)"}));
  // The draw still ends by restoring the stages.
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(1, COLOROP, DISABLE)"));
}

// ---------------------------------------------------------------- textures

TEST_F(GroupDrawTest, Layout7GroupsGetTheirTexturesFromBothManagers) {
  openWithEffects();
  renderer->setState(STATE_TEXTURE_OFFSET, 2);
  int light[2], bumpMap[2];
  // Each round takes three neighbouring slots, the light map, a spare and the bump map, as the
  // bump map is found by adding the texture offset to the group's texture id.
  for (int i = 0; i < 2; i++) {
    light[i] = mainTexture();
    mainTexture();  // the slot between: offset 2 skips it
    bumpMap[i] = mainTexture();
    ASSERT_EQ(bumpMap[i], light[i] + 2);
  }
  int colour[2] = {secondTexture(), secondTexture()};
  int vectors = secondTexture();
  // Group a is alone in layer 0; b and c share layer 1, so c also shows that b's textures do not
  // linger when its own slots are empty.
  RenderMeshGroup a = group(0, 6, 0, light[0]);
  a.firstTextureId = colour[0];
  a.secondTextureId = vectors;
  RenderMeshGroup b = group(6, 12, 1, light[1]);
  b.firstTextureId = colour[1];
  b.secondTextureId = vectors;
  RenderMeshGroup c = group(12, 18, 1, 1000);  // empty slots: no textures
  c.firstTextureId = -1;
  c.secondTextureId = 5000;
  RenderMesh *m = make(LAYOUT7_FLAGS, {a, b, c});
  renderer->setOption("MGA : draw", 1);
  // Taken before the draw, as the effects are made during it; the check at the end allows for
  // exactly B2 and B1.
  int live = rec.liveObjects;
  rec.clearCalls();
  draw(m);
  std::string b1 = madeEffect(1);
  struct Want {
    int start;
    std::string tex, lightmap, vectors, bump, transparent;
  } wants[] = {
      {0, secondName(colour[0]), mainName(light[0]), secondName(vectors), mainName(bumpMap[0]), "0"},
      {6, secondName(colour[1]), mainName(light[1]), secondName(vectors), mainName(bumpMap[1]), "1"},
      {12, "null", "null", "null", "null", "1"},
  };
  for (const Want &w : wants) {
    SCOPED_TRACE(w.start);
    int at = rec.findCall("DrawIndexedPrimitive(TRIANGLELIST, 0, 8, " + std::to_string(w.start));
    ASSERT_GE(at, 0) << joinCalls(rec.calls);
    EXPECT_EQ(handedBefore(b1, "tex", at), w.tex);
    EXPECT_EQ(handedBefore(b1, "lightmap", at), w.lightmap);
    EXPECT_EQ(handedBefore(b1, "vectors", at), w.vectors);
    EXPECT_EQ(handedBefore(b1, "bump", at), w.bump);
    int dword = -1;
    // Walks back to the nearest setting of transparent before this draw, since the value changes
    // between layers.
    for (int i = at; i >= 0 && dword < 0; i--)
      if (rec.calls[static_cast<size_t>(i)].rfind("SetDword(" + b1 + ", transparent", 0) == 0)
        dword = i;
    ASSERT_GE(dword, 0);
    EXPECT_EQ(rec.calls[static_cast<size_t>(dword)],
              "SetDword(" + b1 + ", transparent, " + w.transparent + ")");
  }
  // The shared vectors texture is handed once per layer, not per group.
  EXPECT_EQ(rec.countCalls("SetTexture(" + b1 + ", vectors, " + secondName(vectors) + ")"), 2);
  // Every reference handed is given back (the effects made are the new
  // objects).
  EXPECT_EQ(rec.liveObjects, live + 2);
}

TEST_F(GroupDrawTest, Layout9HandsSixTexturesAndTheBlankOneInRenderTargetPasses) {
  openWithEffects();
  // Offsets 1, 2 and 3 from the light map's id reach the bump, displace and horizon textures,
  // which is why the four ids must be neighbours.
  renderer->setState(STATE_TEXTURE_OFFSET, 1);
  renderer->setState(STATE_TEXTURE_OFFSET_2, 2);
  renderer->setState(STATE_TEXTURE_OFFSET_3, 3);
  int ids[4];
  for (int &id : ids)
    id = mainTexture();
  int colour = secondTexture(), vectors = secondTexture();
  RenderMeshGroup g = group(0, 6, 1, ids[0]);
  g.firstTextureId = colour;
  g.secondTextureId = vectors;
  RenderMesh *m = make(LAYOUT9_FLAGS, {g});
  renderer->setOption("MGA : draw", 1);
  rec.clearCalls();
  draw(m);
  std::string b3 = madeEffect(0);
  int at = rec.findCall("DrawIndexedPrimitive");
  ASSERT_GE(at, 0);
  const char *names[] = {"tex", "lightmap", "vectors", "bump", "displace", "horizon"};
  std::string want[] = {secondName(colour), mainName(ids[0]), secondName(vectors),
                        mainName(ids[1]),   mainName(ids[2]), mainName(ids[3])};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(handedBefore(b3, names[i], at), want[i]) << names[i];
  EXPECT_TRUE(rec.hasCall("SetDword(" + b3 + ", transparent, 1)"));

  // Flag 131072: opaque, and zero vecVar vectors.
  m->flags |= MESH_BUMP_OPAQUE;
  // The effect is kept from the first draw, so the name in b3 stays valid after the log is
  // cleared.
  rec.clearCalls();
  draw(m);
  EXPECT_TRUE(rec.hasCall("SetDword(" + b3 + ", transparent, 0)"));
  EXPECT_TRUE(rec.hasCall("SetVector(" + b3 + ", vecVar2, 0 0 0 0)"));

  // The render-target pass: the blank texture in all six, not transparent.
  m->flags &= ~MESH_BUMP_OPAQUE;
  renderer->setOption("Render Target", 19);
  rec.clearCalls();
  draw(m);
  at = rec.findCall("DrawIndexedPrimitive");
  ASSERT_GE(at, 0);
  std::string blank = gfxRecordingName(renderer->blankTexture);
  for (const char *name : names)
    EXPECT_EQ(handedBefore(b3, name, at), blank) << name;
  EXPECT_TRUE(rec.hasCall("SetDword(" + b3 + ", transparent, 0)"));
  // Besides the six effect parameters, the blank texture is also bound directly to stages 0 and 1.
  EXPECT_TRUE(rec.hasCall("SetTexture(0, " + blank + ")"));
  EXPECT_TRUE(rec.hasCall("SetTexture(1, " + blank + ")"));
}

TEST_F(GroupDrawTest, LightSlotsOutsideTheTableAreIgnored) {
  openWithEffects();
  renderer->setPointLight(7, Vector3(1, 2, 3), Colour(1, 1, 1), 0, 100);
  // The one number fills x, y and z of vecVar1, expected below as 0.5 0.5 0.5 0.
  renderer->lights[7].vecVar = 0.5f;
  // Animation makes B2 the current effect, the one whose light vectors are checked.
  renderer->setOption("Bump : animated", 1);
  RenderMesh *m = make(LAYOUT7_FLAGS, {group(0, 6, 0)});
  // Slot 7 is valid; the others lie just outside the table or at the far ends of int. They must
  // give zero vectors instead of an index into the table. The lowest int is written as a
  // subtraction because 2147483648 does not fit an int literal.
  const int slots[][3] = {{7, -1, 1024}, {7, 1 << 30, -2147483647 - 1}};
  std::string b2;
  for (const auto &s : slots) {
    for (int i = 0; i < 3; i++)
      m->lightSlots[i] = s[i];
    rec.clearCalls();
    draw(m);
    if (b2.empty())
      b2 = madeEffect(0);  // B2, made by the first draw
    EXPECT_TRUE(rec.hasCall("SetVector(" + b2 + ", vecLight1, 1 2 3 0)")) << joinCalls(rec.calls);
    EXPECT_TRUE(rec.hasCall("SetVector(" + b2 + ", vecVar1, 0.5 0.5 0.5 0)"));
    for (const char *zero :
         {"vecLight2, 0 0 0 0", "vecVar2, 0 0 0 0", "vecLight3, 0 0 0 0", "vecVar3, 0 0 0 0"})
      EXPECT_TRUE(rec.hasCall("SetVector(" + b2 + ", " + zero + ")")) << zero;
    EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 1);
  }
}

// Five group-texture names over three groups: each group is drawn with its
// own five textures, the six places of the hand-over list are never
// overrun, and every reference goes back.
TEST_F(GroupDrawTest, OwnEffectGroupsEachHandTheirOwnTextures) {
  open();
  RenderMesh *m = make(PLAIN_FLAGS, {});
  // createEffect() returns null on success. The text declares just the parameter a; the names t1
  // to t5 need no declaration here because the recording backend logs whatever name it is given.
  ASSERT_EQ(m->createEffect("TEXTURE a;\nTECHNIQUE T0 { PASS P0 { Texture[0] = <a>; } }\n"), nullptr);
  const char *names[5] = {"t1", "t2", "t3", "t4", "t5"};
  for (int i = 0; i < 5; i++)
    m->groupTextureNames[i] = names[i];
  std::vector<int> main, second;
  for (int g = 0; g < 3; g++) {
    main.push_back(mainTexture());
    main.push_back(mainTexture());
    second.push_back(secondTexture());
    second.push_back(secondTexture());
    // Group g takes indices 6g to 6g + 6 and the g-th pair from each manager: g = 1 covers 6 to 12
    // and uses entries 2 and 3 of both lists.
    RenderMeshGroup r = group(6 * g, 6 * g + 6, 0, main[2 * g]);
    r.secondTexture = main[2 * g + 1];
    r.firstTextureId = second[2 * g];
    r.secondTextureId = second[2 * g + 1];
    m->addGroup(r);
  }
  // The textures of a pair were made one after the other, so offset 1 from the group's texture
  // lands on its second texture. That is why t2 and t5 expect the same name.
  renderer->setState(STATE_TEXTURE_OFFSET, 1);  // name 5: the second texture's slot
  renderer->setOption("MGA : draw", 0);
  int live = rec.liveObjects;
  rec.clearCalls();
  draw(m);
  std::string fx;
  // Cuts the name out of "Begin(name)": 6 characters in front, one bracket behind.
  for (const std::string &c : rec.calls)
    if (c.rfind("Begin(", 0) == 0)
      fx = c.substr(6, c.size() - 7);
  ASSERT_FALSE(fx.empty());
  for (int g = 0; g < 3; g++) {
    SCOPED_TRACE(g);
    int at = rec.findCall("DrawIndexedPrimitive(TRIANGLELIST, 0, 8, " + std::to_string(6 * g));
    ASSERT_GE(at, 0);
    EXPECT_EQ(handedBefore(fx, "t1", at), mainName(main[2 * g]));
    EXPECT_EQ(handedBefore(fx, "t2", at), mainName(main[2 * g + 1]));
    EXPECT_EQ(handedBefore(fx, "t3", at), secondName(second[2 * g]));
    EXPECT_EQ(handedBefore(fx, "t4", at), secondName(second[2 * g + 1]));
    EXPECT_EQ(handedBefore(fx, "t5", at), mainName(main[2 * g + 1]));
  }
  // An empty hand-over list and an unchanged object count together show that the references were
  // returned. The effect was made before the count was taken, so it adds nothing here.
  EXPECT_EQ(m->handedCount, 0);
  EXPECT_EQ(rec.liveObjects, live);
}

TEST_F(GroupDrawTest, TextureIdsOutsideBothRangesBindNothing) {
  open();
  RenderMesh *m = make(PLAIN_FLAGS, {});
  ASSERT_EQ(m->createEffect("TEXTURE a;\nTECHNIQUE T0 { PASS P0 { Texture[0] = <a>; } }\n"), nullptr);
  int kept = mainTexture();
  // A real texture is bound first, so the test can see that setTextureParam() puts stage 0 back
  // afterwards.
  renderer->bindTexture(kept);
  for (int id : {-9, -1000, -2147483647 - 1, TEXTURE_SLOT_COUNT, 2147483647}) {
    SCOPED_TRACE(id);
    rec.clearCalls();
    m->setTextureParam("a", id);
    // The effect's own calls carry a name starting with fx, while direct stage bindings carry the
    // stage number, so the two searches do not mix.
    int at = rec.findCall("SetTexture(fx");
    ASSERT_GE(at, 0);
    int unbound = rec.findCall("SetTexture(0, null)");
    EXPECT_TRUE(unbound >= 0 && unbound < at) << joinCalls(rec.calls);
    // A sampler call after the hand-over is accepted, because restoring the kept texture may set
    // one.
    int address = rec.findCall("SetTextureStageState(0, ADDRESSU");
    EXPECT_TRUE(address < 0 || address > at) << "no sampler set for a texture that is none";
    EXPECT_NE(rec.calls[static_cast<size_t>(at)].find(", a, null)"), std::string::npos);
    // The cached binding comes back.
    EXPECT_TRUE(rec.hasCall("SetTexture(0, " + mainName(kept) + ")"));
    EXPECT_EQ(renderer->boundTexture[0], kept);
    // Gives back what this id handed over before the next one is tried.
    m->releaseHandedTextures();
  }
}

TEST_F(GroupDrawTest, EnvironmentGroupsKeepTheCallersMapWithEnvExtern) {
  open();
  int envMap = mainTexture(), map = mainTexture(), other = mainTexture();
  RenderMeshGroup g = group(0, 6, 0, map);
  g.secondTexture = other;
  RenderMesh *m = make(MESH_NORMALS | MESH_VERTEX_UV | MESH_ENV_MAPPING, {g});
  renderer->setOption("MGA : draw", 0);
  for (int envExtern : {1, 0}) {
    SCOPED_TRACE(envExtern);
    renderer->setState(STATE_MGA_ENV_EXTERN, envExtern ? 55 : 0);
    // Bound anew in each round, as the draw before it may have left another texture on the stage.
    renderer->bindTexture(envMap);
    rec.clearCalls();
    draw(m);
    int begin = rec.findCall("Begin(");
    ASSERT_GE(begin, 0) << joinCalls(rec.calls);
    std::string fx = rec.calls[static_cast<size_t>(begin)].substr(6);
    fx.pop_back();
    // The textures are handed over before Begin, so the walk back starts there. With the state on,
    // the caller's bound texture serves as the environment map; with it off, the group's second
    // texture does.
    EXPECT_EQ(handedBefore(fx, "texEnvMap", begin), mainName(envExtern ? envMap : other));
    EXPECT_EQ(handedBefore(fx, "texMap", begin), mainName(map));
  }
}

}  // namespace
