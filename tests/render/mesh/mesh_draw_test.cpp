// RenderCore::drawCurrentMesh on the recording backend: the path choice, the
// calls of each path, the light search and the planar shadows.
#include "render/mesh/mesh_draw.h"
#include "render/mesh/render_mesh.h"

#include "render/gfx/recording_fixture.h"
#include "render/mesh/mesh_shapes.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Draws render meshes against a device that records its calls as text, then checks the chosen
// path, the order and arguments of the calls, and the numbers written to the shadow buffers. A
// test opens the renderer first, then sets options, stage operations or lights, makes a mesh
// current and draws; the recording is cleared just before the draw so that set-up calls don't
// count. The planar shadow tests instead pass a geometry and a light slot straight to the renderer
// and read the result back from its built-in shadow mesh. State set on the renderer lasts through
// a test, so the order of steps inside the loops matters.
class MeshDrawTest : public RecordingFixture {
protected:
  // Gives a mesh with real buffers, since the path choice answers MESH_PATH_NONE for one without.
  // The flags go in before create(). The caller owns the result and deletes it.
  RenderMesh *make(int flags, int vertices = 4, int indices = 6) {
    RenderMesh *m = new RenderMesh;
    m->flags = flags;
    EXPECT_TRUE(m->create(vertices, indices));
    return m;
  }
};

// One row of the path table: the mesh flags and renderer state that go in, and the path that must
// come out. An effect of -1 means that the path names no effect from the renderer's sets.
struct PathCase {
  const char *what;
  int flags;
  int stage0, stage1;  // remembered stage operations
  int stencilOption;   // "Shadows : stencil"
  int envOption;       // "Env Mapping"
  bool linked, overrideSet;
  MeshDrawPathKind kind;
  int effect, linkedEffect;
};

const int MOD = GFX_TOP_MODULATE, ADD = GFX_TOP_ADD;
// VOLUME contains the LIT bit, so a volume mesh also counts as lit, and the volume path has to win
// over the fixed one. TWEEN is added to VOLUME and moves the choice to other effects, such as from
// 6 and 7 to 8 and 9.
const int LIT = 8, VOLUME = 4096 + 8, TWEEN = 524288;

TEST_F(MeshDrawTest, PathChoiceTable) {
  // The rows also fix the precedence: an override mesh beats both the volume and the two-texture
  // path, and layout 4 beats environment mapping. In the two-texture rows ADD on stage 0 counts 2
  // and ADD on stage 1 counts 1, so ADD with MODULATE gives effect 2 and ADD with ADD gives 3.
  const PathCase cases[] = {
      {"untextured", 3, MOD, MOD, 0, 1, false, false, MESH_PATH_FIXED, -1, -1},
      {"lit", LIT + 128, MOD, MOD, 0, 1, false, false, MESH_PATH_FIXED, -1, -1},
      {"layout 4 M1", 64, MOD, MOD, 0, 1, false, false, MESH_PATH_MULTI, 0, -1},
      {"layout 4 M2", 64, MOD, ADD, 0, 1, false, false, MESH_PATH_MULTI, 1, -1},
      {"layout 4 M3", 64, ADD, MOD, 0, 1, false, false, MESH_PATH_MULTI, 2, -1},
      {"layout 6 M4", 512, ADD, ADD, 0, 1, false, false, MESH_PATH_MULTI, 3, -1},
      {"layout 4 before env", 64 + 2048, MOD, MOD, 0, 1, false, false, MESH_PATH_MULTI, 0, -1},
      {"env E2", LIT + 2048, MOD, MOD, 0, 1, false, false, MESH_PATH_ENV, 1, -1},
      {"env E1", LIT + 2048, MOD, MOD, 0, 0, false, false, MESH_PATH_ENV, 0, -1},
      {"env E1 other", LIT + 2048, MOD, MOD, 0, 5, false, false, MESH_PATH_ENV, 0, -1},
      {"depth-fail", VOLUME, MOD, MOD, 1, 1, true, false, MESH_PATH_SHADOW_VOLUME, 6, 7},
      {"depth-fail tween", VOLUME + TWEEN, MOD, MOD, 1, 1, true, false, MESH_PATH_SHADOW_VOLUME, 8, 9},
      {"depth-pass", VOLUME, MOD, MOD, 0, 1, true, false, MESH_PATH_SHADOW_VOLUME, 0, 1},
      {"depth-pass tween", VOLUME + TWEEN, MOD, MOD, 0, 1, true, false, MESH_PATH_SHADOW_VOLUME, 4, 5},
      {"other value", VOLUME, MOD, MOD, 2, 1, true, false, MESH_PATH_SHADOW_VOLUME, 2, -1},
      {"other value tween", VOLUME + TWEEN, MOD, MOD, 2, 1, true, false, MESH_PATH_SHADOW_VOLUME, 4, 5},
      {"no linked mesh", VOLUME, MOD, MOD, 0, 1, false, false, MESH_PATH_SHADOW_VOLUME, 0, -1},
      {"override before volume", VOLUME, MOD, MOD, 0, 1, false, true, MESH_PATH_OWN_EFFECT, -1, -1},
      {"override before multi", 64, MOD, MOD, 0, 1, false, true, MESH_PATH_OWN_EFFECT, -1, -1},
      {"own effect", LIT + 16384, MOD, MOD, 0, 1, false, false, MESH_PATH_OWN_EFFECT, -1, -1},
  };
  open();
  RenderMesh overrideMesh;
  for (const PathCase &c : cases) {
    // The buffers are made without the effect flag, and the full flags are put back afterwards.
    // The choice therefore sees the flag although no effect was ever loaded.
    RenderMesh *m = make(c.flags & ~MESH_HAS_EFFECT);
    m->flags = c.flags;
    if (c.linked)
      m->linkedMesh = make(VOLUME);
    renderer->stageColorOp[0] = c.stage0;
    renderer->stageColorOp[1] = c.stage1;
    renderer->setOption("Shadows : stencil", c.stencilOption);
    renderer->setOption("Env Mapping", c.envOption);
    // Only the pointer being set matters here; the override mesh itself has no buffers and no
    // effect.
    renderer->effectOverrideMesh = c.overrideSet ? &overrideMesh : nullptr;
    MeshDrawPath p = chooseMeshDrawPath(*renderer, *m);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    EXPECT_EQ(p.effect, c.effect) << c.what;
    EXPECT_EQ(p.linkedEffect, c.linkedEffect) << c.what;
    delete m;
  }
  // The override mesh is local to this test, so the renderer must not keep its address.
  renderer->effectOverrideMesh = nullptr;

  // No buffers, or a missing render target: nothing.
  RenderMesh empty;
  EXPECT_EQ(chooseMeshDrawPath(*renderer, empty).kind, MESH_PATH_NONE);
  RenderMesh *m = make(3);
  // The mesh has buffers this time, so the missing target alone must stop the choice, and below it
  // the draw as well.
  renderer->currentTarget = 14;
  EXPECT_EQ(chooseMeshDrawPath(*renderer, *m).kind, MESH_PATH_NONE);
  rec.clearCalls();
  renderer->currentMesh = m;
  renderer->drawCurrentMesh();
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 0);
  renderer->currentTarget = TARGET_BACK_BUFFER;
  delete m;
}

TEST_F(MeshDrawTest, FixedFunctionDrawsTheCountsAndRestoresTheStages) {
  open();
  RenderMesh *m = make(3, 10, 12);
  // The draw has to use these counts and not the created sizes of 10 and 12: 7 vertices, and 9
  // indices making 9 / 3 = 3 triangles.
  m->vertexCount = 7;  // an owner may draw fewer
  m->indexCount = 9;
  renderer->currentMesh = m;
  rec.clearCalls();
  renderer->drawCurrentMesh();
  // The wanted calls in their order. Some entries stop early, as at "vb" and "ib", because the
  // rest of the buffer's name doesn't matter.
  std::vector<std::string> want = {"SetRenderState(VERTEXBLEND, 0)",
                                   "SetTexture(0, null)",
                                   "SetStreamSource(0, vb",
                                   "SetVertexShader(0x42)",
                                   "SetTextureStageState(0, COLOROP, MODULATE)",
                                   "SetIndices(ib",
                                   "DrawIndexedPrimitive(TRIANGLELIST, 0, 7, 0, 3)",
                                   "SetTextureStageState(0, TEXCOORDINDEX, 0)",
                                   "SetTextureStageState(1, TEXCOORDINDEX, 1)",
                                   "SetTextureStageState(1, COLOROP, DISABLE)"};
  int at = 0;
  for (const std::string &w : want) {
    // The search starts at the previous match, so a call that came only before it is not accepted.
    // Other calls may lie in between.
    int found = rec.findCall(w, at);
    ASSERT_GE(found, at) << w << "\n" << joinCalls(rec.calls);
    at = found;
  }
  EXPECT_EQ(renderer->drawCount1, 7);
  EXPECT_EQ(renderer->drawCount2, 3);
  delete m;
}

// The lit layout takes its material from the bound texture's record, or
// white with power 20.
TEST_F(MeshDrawTest, LitLayoutSetsTheMaterial) {
  // No texture is bound in this test, so the white fallback is the material to expect.
  open();
  RenderMesh *m = make(LIT);
  renderer->currentMesh = m;
  rec.clearCalls();
  renderer->drawCurrentMesh();
  EXPECT_EQ(rec.countCalls("SetMaterial(diffuse 1 1 1 1, ambient 1 1 1 1, specular 1 1 1 1, "
                           "emissive 0 0 0 0, power 20)"),
            1)
      << joinCalls(rec.calls);
  delete m;
}

TEST_F(MeshDrawTest, TwoTextureEffectGetsTexturesAndCoordinates) {
  open();
  RenderMesh *m = make(512);  // layout 6: coordinates swapped
  // Only stage 0 is changed. ADD there without ADD on stage 1 selects effect 2, as in the "layout
  // 4 M3" row of the path table.
  renderer->stageColorOp[0] = GFX_TOP_ADD;
  renderer->currentMesh = m;
  rec.clearCalls();
  renderer->drawCurrentMesh();
  // The first draw makes the whole set of four effects, not just the one it needs.
  EXPECT_EQ(rec.countCalls("CreateEffect"), 4) << joinCalls(rec.calls);
  EXPECT_GE(rec.findCall("SetTextureStageState(0, TEXCOORDINDEX, 1)"), 0);
  // M3 is the third effect made.
  std::vector<std::string> made;
  // A recorded creation ends in "-> " and the new effect's name; skipping those three characters
  // leaves the name. The list keeps the order of creation, so its index is the effect number.
  for (const std::string &c : rec.calls)
    if (c.rfind("CreateEffect", 0) == 0)
      made.push_back(c.substr(c.find("-> ") + 3));
  ASSERT_EQ(made.size(), 4u);
  const std::string &name = made[2];
  // Layout 6 swaps the coordinate sets: the first texture reads set 1 and the second reads set 0.
  EXPECT_GE(rec.findCall("SetDword(" + name + ", coord0, 1)"), 0) << joinCalls(rec.calls);
  EXPECT_GE(rec.findCall("SetDword(" + name + ", coord1, 0)"), 0);
  EXPECT_GE(rec.findCall("Begin(" + name + ")"), 0);
  // A second draw makes nothing new.
  rec.clearCalls();
  renderer->drawCurrentMesh();
  EXPECT_EQ(rec.countCalls("CreateEffect"), 0);
  delete m;
}

// With "Stencil : Replace at End" non-zero (or absent) the last pass
// replaces the stencil value; with 0 the passes leave the stencil states.
TEST_F(MeshDrawTest, StencilReplaceAtEndRule) {
  open();
  RenderMesh *m = make(LIT + 128);
  ASSERT_EQ(m->createEffect("TECHNIQUE T0 { PASS P0 { } }"), nullptr);
  renderer->currentMesh = m;
  // The absent case has to run first, because the loop only ever sets the option and never removes
  // it.
  for (int option : {OPTION_ABSENT, 1, 0}) {
    if (option != OPTION_ABSENT)
      renderer->setOption("Stencil : Replace at End", option);
    rec.clearCalls();
    renderer->drawCurrentMesh();
    int replace = rec.findCall("SetRenderState(STENCILPASS, REPLACE)");
    if (option == 0) {
      EXPECT_LT(replace, 0);
    } else {
      ASSERT_GE(replace, 0) << option;
      // The effect has a single pass, which is both first and last, so the state must be set
      // before the first Pass call.
      EXPECT_LT(replace, rec.findCall("Pass("));
    }
    EXPECT_GE(rec.findCall("DrawIndexedPrimitive"), 0);
  }
  delete m;
}

TEST_F(MeshDrawTest, NearestLightAmongTheFirstSixtyFour) {
  open();
  // Slot 64 lies one past the searched range of 0 to 63. Its light is enabled and sits exactly at
  // the query point, so it would win if it were searched; the answer must still be -1.
  renderer->setPointLight(64, Vector3(0, 0, 0), Colour(1, 1, 1), 0, 100);
  renderer->enableLight(64);
  EXPECT_EQ(renderer->nearestLight(0, 0, 0), -1);
  renderer->setPointLight(5, Vector3(3, 0, 0), Colour(1, 1, 1), 0, 100);
  renderer->setPointLight(9, Vector3(-3, 0, 0), Colour(1, 1, 1), 0, 100);
  renderer->setPointLight(2, Vector3(0, 50, 0), Colour(1, 1, 1), 0, 100);
  renderer->enableLight(5);
  renderer->enableLight(9);
  renderer->enableLight(2);
  EXPECT_EQ(renderer->nearestLight(0, 0, 0), 5);  // tie: the lower slot
  // From x = -1 slot 9 is 2 away and slot 5 is 4 away, so the tie at the origin is broken by
  // distance.
  EXPECT_EQ(renderer->nearestLight(-1, 0, 0), 9);
  EXPECT_EQ(renderer->nearestLightExcept(5, 0, 0, 0), 9);
  renderer->disableLight(9);
  // With 5 excluded and 9 disabled, slot 2 wins from 50 away, although the enabled light in slot
  // 64 has distance 0.
  EXPECT_EQ(renderer->nearestLightExcept(5, 0, 0, 0), 2);
}

// Without an enabled light the environment light vector stays zero and the
// light matrix finite.
TEST_F(MeshDrawTest, EnvironmentLightVectorWithoutLightIsZero) {
  open();
  RenderMesh *m = make(LIT + 2048);
  renderer->currentMesh = m;
  // The two values cover both environment effects: 1 selects effect 1, and 0 selects effect 0.
  for (int env : {1, 0}) {
    renderer->setOption("Env Mapping", env);
    // Reset before both draws, so that the second doesn't depend on what the first left in the
    // mesh.
    m->referencePoint = Vector3();  // the mesh sits at the reference point
    rec.clearCalls();
    renderer->drawCurrentMesh();
    int at = rec.findCall("SetVector(fx");
    bool seen = false;
    for (const std::string &c : rec.calls) {
      if (c.find(", vecLight, ") != std::string::npos) {
        EXPECT_NE(c.find("0 0 0 0)"), std::string::npos) << c;
        seen = true;
      }
      if (c.find(", matLight, ") != std::string::npos) {
        EXPECT_EQ(c.find("nan"), std::string::npos) << c;
      }
    }
    // The checks in the loop run only on matching calls. Without this one the test would pass even
    // if no light vector had been handed over.
    EXPECT_TRUE(seen) << joinCalls(rec.calls);
    EXPECT_GE(at, 0);
    EXPECT_EQ(m->lightVector.lengthSquared(), 0.0f);
  }
  delete m;
}

TEST_F(MeshDrawTest, ShadowVolumeDrawsTheMeshThenItsLinkedMesh) {
  open();
  RenderMesh *m = make(VOLUME);
  m->linkedMesh = make(VOLUME);
  // The volume takes its light from this slot of the mesh, not from a search: the light in slot 3
  // is never enabled, yet its position must reach the effect.
  m->shadowLightSlot = 3;
  m->volumeLength = 2.5f;
  renderer->setPointLight(3, Vector3(1, 2, 3), Colour(1, 1, 1), 0, 10);
  renderer->currentMesh = m;
  rec.clearCalls();
  renderer->drawCurrentMesh();
  // The first volume draw makes the whole set of ten, matching the effect numbers 0 to 9 in the
  // path table.
  EXPECT_EQ(rec.countCalls("CreateEffect"), 10);
  EXPECT_GE(rec.findCall("SetVector(fx"), 0);
  EXPECT_EQ(rec.countCalls("Begin("), 2) << joinCalls(rec.calls);
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive"), 2);
  bool light = false, len = false;
  // Position and length may be found in different calls, so the two flags are gathered over the
  // whole recording. The length is repeated in x, y and z, with w at 0.
  for (const std::string &c : rec.calls) {
    light = light || c.find(", Light, 1 2 3 0)") != std::string::npos;
    len = len || c.find(", Len, 2.5 2.5 2.5 0)") != std::string::npos;
  }
  EXPECT_TRUE(light && len);
  delete m;
}

// ---------------------------------------------------------------- planar shadows

class PlanarShadowTest : public MeshDrawTest {
protected:
  // Copies the whole vertex buffer of the shadow mesh, so that it is unlocked again before the
  // values are looked at. The renderer must have drawn a shadow first for the contents to mean
  // something.
  std::string shadowVertices() {
    RenderMesh *s = renderer->builtinMeshes[BUILTIN_SHADOW_MESH];
    void *p = nullptr;
    s->vertexBuffer->lock(0, 0, &p);
    std::string bytes(static_cast<char *>(p), static_cast<size_t>(s->vertexBuffer->length()));
    s->vertexBuffer->unlock();
    return bytes;
  }
  // Reads one float of a 16-byte vertex: fields 0 to 2 are x, y and z, and the colour follows at
  // byte 12. Vertex 2, field 1 is at byte 2 * 16 + 4 = 36.
  float at(const std::string &bytes, int vertex, int field) {
    float f;
    std::memcpy(&f, bytes.data() + 16 * vertex + 4 * field, 4);
    return f;
  }
};

// A box of half-size 1 at height 3 under a light at (0, 10, 0): each
// vertex lands where the line from the light through it meets y = 0, the
// faces turned away from the light are drawn, the ones facing it are not.
TEST_F(PlanarShadowTest, ProjectsTheFacesTurnedAwayOntoThePlane) {
  open();
  MeshGeometry box;
  makeBox(box, 1.0f);
  box.position.set(0, 3, 0);
  renderer->setPointLight(0, Vector3(0, 10, 0), Colour(1, 1, 1), 0, 100);
  renderer->enableLight(0);
  rec.clearCalls();
  // The arguments are the light slot, the geometry and the plane as normal (0, 1, 0) with distance
  // 0, which is y = 0.
  renderer->drawPlanarShadow(0, &box, 0, 1, 0, 0);
  EXPECT_EQ(rec.calls.back(), "SetRenderState(ALPHABLENDENABLE, FALSE)");
  RenderMesh *s = renderer->builtinMeshes[BUILTIN_SHADOW_MESH];
  EXPECT_EQ(s->vertexCount, 8);
  std::string v = shadowVertices();
  for (int i = 0; i < 8; i++) {
    Vector3 p = box.vertices[i].position + Vector3(0, 3, 0);
    // A point on the line is light + s * (p - light), and its y is zero at s = 10 / (10 - p.y).
    // The top corners at y = 4 give 10 / 6, about 1.67, and the bottom ones at y = 2 give 1.25.
    // The light's x and z are 0, so s scales x and z directly.
    float scale = 10.0f / (10.0f - p.y);
    EXPECT_EQ(box.vertices[i].mark, 0);
    EXPECT_NEAR(at(v, i, 0), p.x * scale, 1e-4) << i;
    EXPECT_NEAR(at(v, i, 1), 0.0f, 1e-4);
    EXPECT_NEAR(at(v, i, 2), p.z * scale, 1e-4);
    uint32_t colour;
    std::memcpy(&colour, v.data() + 16 * i + 12, 4);
    // 0.6 * 255 = 153, which is 0x99 in the top byte.
    EXPECT_EQ(colour, 0x99000000u);  // 0.6 alpha, black
  }
  // Faces whose normal has a y below zero face away from the light above...
  int away = 0;
  for (int n = 0; n < box.faceCount; n++) {
    Vector3 c = (box.vertices[box.faces[n].index[0]].position + box.vertices[box.faces[n].index[1]].position +
                 box.vertices[box.faces[n].index[2]].position) *
                    (1.0f / 3.0f) +
                Vector3(0, 3, 0);
    // The sign tells whether the normal points along the ray from the light. A bottom face gives
    // -1 * (2 - 10) = 8 and is drawn, a top face 4 - 10 = -6 and is not. The upright sides count
    // as away too, as the light stands over the middle of the box. The draw leaves this answer in
    // the face's material field.
    int facing = box.faces[n].normal.dot(c - Vector3(0, 10, 0)) >= 0 ? 1 : 0;
    EXPECT_EQ(box.faces[n].material, facing) << n;
    away += facing;
  }
  EXPECT_EQ(s->indexCount, 3 * away);
  EXPECT_GE(rec.findCall("DrawIndexedPrimitive(TRIANGLELIST, 0, 8, 0, " + std::to_string(away)), 0)
      << joinCalls(rec.calls);
}

// A vertex at the light's height (a zero divisor) and one above the light
// (a negative s) are left out with every face that uses them; nothing of
// the output is infinite.
TEST_F(PlanarShadowTest, UnprojectableVerticesDropTheirFaces) {
  open();
  MeshGeometry box;
  makeBox(box, 1.0f);
  box.position.set(0, 5, 0);
  // The top corners are at y = 6 and the bottom ones at y = 4. With the light at 6 the top divisor
  // is 6 - 6 = 0; at 5.5 s is 5.5 / -0.5 = -11. The bottom corners keep a positive s, 3 and about
  // 3.67.
  for (float lightY : {6.0f, 5.5f}) {  // at the top corners' height, and inside the box
    renderer->setPointLight(0, Vector3(0.25f, lightY, 0.25f), Colour(1, 1, 1), 0, 100);
    renderer->drawPlanarShadow(0, &box, 0, 1, 0, 0);
    RenderMesh *s = renderer->builtinMeshes[BUILTIN_SHADOW_MESH];
    for (int i = 0; i < 8; i++) {
      bool top = box.vertices[i].position.y > 0;
      // A mark of 1 means that the vertex could not be projected. The marks must come out right on
      // both turns, although the same box is used again.
      EXPECT_EQ(box.vertices[i].mark, top ? 1 : 0) << lightY << " " << i;
    }
    void *p = nullptr;
    s->indexBuffer->lock(0, 0, &p);
    const uint16_t *ix = static_cast<uint16_t *>(p);
    for (int k = 0; k < s->indexCount; k++)
      EXPECT_LT(box.vertices[ix[k]].position.y, 0.0f) << "a top vertex is drawn";
    s->indexBuffer->unlock();
    std::string v = shadowVertices();
    // Marked vertices are passed over, as no index refers to them and their stored position has no
    // meaning.
    for (int i = 0; i < 8; i++)
      if (box.vertices[i].mark == 0) {
        for (int f = 0; f < 3; f++)
          EXPECT_TRUE(std::isfinite(at(v, i, f)));
      }
  }
}

// A geometry larger than the shadow mesh fills it and stops there.
TEST_F(PlanarShadowTest, LargeGeometryStopsAtTheShadowMeshCapacity) {
  open();
  MeshGeometry big;
  const int triangles = 8000;
  big.allocate(3 * triangles, triangles);
  // Lays the triangles out in rows of 100, so number 250 starts at x = 0.5, z = 0.02. None share a
  // vertex, which makes 24000 vertices in all.
  for (int t = 0; t < triangles; t++) {
    float x = static_cast<float>(t % 100) * 0.01f, z = static_cast<float>(t / 100) * 0.01f;
    big.vertices[3 * t].position.set(x, 1, z);
    big.vertices[3 * t + 1].position.set(x + 0.005f, 1, z);
    big.vertices[3 * t + 2].position.set(x, 1, z + 0.005f);
    for (int k = 0; k < 3; k++)
      big.faces[t].index[k] = 3 * t + k;
    // With the light at y = 10 and the faces at y = 1 the facing test gives 9 for all of them, so
    // only the capacity can leave faces out.
    big.faces[t].normal.set(0, -1, 0);  // facing the plane, away from the light
  }
  big.linkFaceVertices();
  renderer->setPointLight(0, Vector3(0, 10, 0), Colour(1, 1, 1), 0, 100);
  renderer->drawPlanarShadow(0, &big, 0, 1, 0, 0);
  RenderMesh *s = renderer->builtinMeshes[BUILTIN_SHADOW_MESH];
  EXPECT_EQ(s->vertexCount, BUILTIN_MESH_SIZE);
  EXPECT_LE(s->indexCount, BUILTIN_MESH_SIZE);
  // Triangle t uses vertices 3t to 3t + 2, so it is drawn only if all three fitted. The integer
  // division drops an incomplete last one: a capacity of 10 would give 9 indices.
  EXPECT_EQ(s->indexCount, 3 * (BUILTIN_MESH_SIZE / 3));
}

}  // namespace
