// RenderCore::drawCurrentMesh: the stream set-up by layout, the path choice
// and each path's draw, and the nearest-light search of the effects.
#include "render/mesh/mesh_draw.h"

#include "render/mesh/engine_effects.h"
#include "render/mesh/mesh_draw_steps.h"
#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"
#include "render/texture/texture_manager.h"

#include <cmath>
#include <cstring>

namespace {

const int LAYOUT_LIT = 5;  // position, normal, uv0: the effects' own vertex input

// An override mesh sends every mesh that reaches this test down the own-effect path, even one
// without MESH_HAS_EFFECT.
bool hasOwnEffectPath(RenderCore &r, const RenderMesh &m) {
  return (m.flags & MESH_HAS_EFFECT) || r.effectOverrideMesh;
}

// Returns the shadow effect for the mesh and stores the one for its linked mesh in *linked. Option
// 1 with tweening gives 8 and 9, option 0 without tweening gives 0 and 1.
int shadowVolumeChoice(int stencilOption, bool tweened, int *linked) {
  if (stencilOption == 1) {
    *linked = tweened ? 9 : 7;
    return tweened ? 8 : 6;
  }
  // A tweened mesh takes the pair 4 and 5 under every option but 1, so effect 2, which has no
  // linked partner, is left to untweened meshes.
  if (stencilOption == 0 || tweened) {
    *linked = tweened ? 5 : 1;
    return tweened ? 4 : 0;
  }
  *linked = -1;
  return 2;
}

}  // namespace

int multiEffectIndex(const RenderCore &r) {
  // Builds a two-bit number in which stage 0 counts 2 and stage 1 counts 1: ADD on stage 0 alone
  // gives 2, ADD on both gives 3.
  return (r.stageColorOp[0] == GFX_TOP_ADD ? 2 : 0) + (r.stageColorOp[1] == GFX_TOP_ADD ? 1 : 0);
}

// The order of the tests is the priority: a mesh with both the bump byte and MESH_HAS_EFFECT is
// drawn by groups, and a shadow volume with an effect of its own uses that effect. An early return
// leaves the default kind, MESH_PATH_NONE.
MeshDrawPath chooseMeshDrawPath(RenderCore &r, const RenderMesh &m) {
  MeshDrawPath path;
  if (!m.hasBuffers())
    return path;
  if (!r.renderTargetsOn && r.currentTarget != TARGET_BACK_BUFFER)
    return path;
  if (m.bump) {
    path.kind = MESH_PATH_GROUPS;
  } else if (hasOwnEffectPath(r, m)) {
    path.kind = MESH_PATH_OWN_EFFECT;
  } else if (m.flags & MESH_SHADOW_VOLUME) {
    path.kind = MESH_PATH_SHADOW_VOLUME;
    bool tweened = (m.flags & MESH_EXTRA_BUFFERS) != 0;
    path.effect = shadowVolumeChoice(r.getOption("Shadows : stencil"), tweened, &path.linkedEffect);
    if (!m.linkedMesh)
      path.linkedEffect = -1;
  } else if (m.formatCode == 4 || m.formatCode == 6) {
    // Codes 36 and 38 do not come here although setupStreams picks texture coordinates for them as
    // for 4 and 6; they go on to the environment or fixed path.
    path.kind = MESH_PATH_MULTI;
    path.effect = multiEffectIndex(r);
  } else if (m.flags & MESH_ENV_MAPPING) {
    path.kind = MESH_PATH_ENV;
    // Effect 1 is lit from the enabled lights, effect 0 from the mesh's own reference point; any
    // option value other than 1 selects the latter.
    path.effect = r.getOption("Env Mapping") == 1 ? 1 : 0;
  } else {
    path.kind = MESH_PATH_FIXED;
  }
  return path;
}

// ---------------------------------------------------------------- lights

int RenderCore::nearestLightExcept(int excluded, float x, float y, float z) {
  // A best of -1 means nothing found yet, so the first enabled light is taken whatever its
  // distance. Squared distances order the same way as real ones and save the root. On a tie the
  // lower index stays.
  int best = -1;
  float bestDistance = 0.0f;
  for (int i = 0; i < 64; i++) {
    if (i == excluded || lights[i].enabled != 1)
      continue;
    Vector3 d = lights[i].position - Vector3(x, y, z);
    float distance = d.lengthSquared();
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// No light has index -1, so nothing is excluded.
int RenderCore::nearestLight(float x, float y, float z) { return nearestLightExcept(-1, x, y, z); }

// ---------------------------------------------------------------- pieces

namespace {

GfxMatrix toGfx(const Matrix4 &m) {
  GfxMatrix g;
  for (int i = 0; i < 16; i++)
    g.m[i] = m.data()[i];
  return g;
}

void setVector(GfxEffect *e, const char *name, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  e->setVector(name, v);
}

}  // namespace

MeshRange wholeMeshRange(const RenderMesh &m) {
  MeshRange range;
  range.vertexCount = m.vertexCount;
  // minIndex and startIndex keep their zero defaults. An incomplete triangle at the end is
  // dropped: 10 indices give 3 triangles.
  range.triangles = m.indexCount / 3;
  return range;
}

void drawRange(GfxDevice *device, const MeshRange &range) {
  if (range.triangles > 0)
    device->drawIndexedPrimitive(GFX_PT_TRIANGLELIST, range.minIndex, range.vertexCount, range.startIndex,
                                 range.triangles);
}

void passLoop(RenderCore &r, GfxEffect *effect, const MeshRange &range, bool stencilRule) {
  GfxDevice *d = r.device;
  int passes = 0;
  // When begin fails, neither a pass nor end is run, and the caller is not told: drawMulti and
  // drawEnvironment still return true.
  if (effect->begin(&passes) != GFX_OK)
    return;
  int replaceAtEnd = r.getOption("Stencil : Replace at End");
  for (int i = 0; i < passes; i++) {
    // With three passes the operations are KEEP, KEEP, REPLACE; a single pass gets REPLACE.
    if (stencilRule && replaceAtEnd != 0)
      d->setRenderState(GFX_RS_STENCILPASS, i == passes - 1 ? GFX_STENCILOP_REPLACE : GFX_STENCILOP_KEEP);
    effect->pass(i);
    drawRange(d, range);
  }
  effect->end();
}

// The slot is written only after a valid technique was found. A failure therefore leaves it null,
// and the next draw that needs the effect tries again.
bool makeEngineEffect(GfxDevice *d, GfxEffect **slot, EngineEffectFamily family, int index) {
  if (*slot)
    return true;
  const char *text = engineEffectText(family, index);
  GfxEffect *e = nullptr;
  if (d->createEffect(text, static_cast<int>(std::strlen(text)), &e) != GFX_OK || !e) {
    if (e)
      e->release();
    return false;
  }
  GfxTechniqueDesc t;
  if (e->findNextValidTechnique(nullptr, &t) != GFX_OK) {
    e->release();
    return false;
  }
  e->setTechnique(t.name.c_str());
  *slot = e;
  return true;
}

void setTextureMaterial(RenderCore &r, int textureId) {
  GfxMaterial material;
  // A negative id means no texture and skips the lookup, which leads to the white material below.
  TextureRecord *record = textureId >= 0 ? r.textureManager->get(textureId) : nullptr;
  if (record && record->material) {
    const TextureMaterial *t = record->material;
    material.diffuse = {t->diffuse[0], t->diffuse[1], t->diffuse[2], t->diffuse[3]};
    material.ambient = {t->ambient[0], t->ambient[1], t->ambient[2], t->ambient[3]};
    material.specular = {t->specular[0], t->specular[1], t->specular[2], t->specular[3]};
    material.power = static_cast<float>(t->power);
  } else {
    material.diffuse = material.ambient = material.specular = {1, 1, 1, 1};
    material.power = 20.0f;
  }
  r.device->setMaterial(material);
}

namespace {

void setStream(GfxDevice *d, const RenderMesh &m, int code) {
  MeshVertexFormat f = meshVertexFormat(code);
  d->setStreamSource(0, m.vertexBuffer, f.stride);
  d->setVertexShader(f.fvf);
}

// The layout's streams, vertex format and the stage set-up it needs.
void setupStreams(RenderCore &r, RenderMesh &m) {
  GfxDevice *d = r.device;
  int code = m.formatCode;
  // For these two codes nothing is bound or changed here, so the streams, vertex format and stage
  // states stay as they were. The codes in pairs such as 2 and 34 or 8 and 40 differ by 32.
  if (code == 8 || code == 40)
    return;
  if (code == 2 || code == 34)
    d->setTexture(0, nullptr);
  // Without an extra buffer there is nothing to blend towards, so a mesh that has the flag but an
  // empty list is drawn from its single stream.
  if (code == 5 && !(m.flags & MESH_SHADOW_VOLUME) && (m.flags & MESH_EXTRA_BUFFERS) &&
      !m.extraBuffers.empty()) {
    // Tweened between the vertex buffer and the first extra buffer.
    setStream(d, m, code);
    d->setStreamSource(1, m.extraBuffers[0], vertexStride(code));
    d->setRenderState(GFX_RS_VERTEXBLEND, GFX_VBLEND_TWEENING);
    uint32_t factor;
    // The render state takes a 32-bit integer but the device reads it as the bits of a float. A
    // cast would turn 0.5 into 0; copying the bytes passes 0x3F000000.
    std::memcpy(&factor, &m.tweenFactor, sizeof factor);
    d->setRenderState(GFX_RS_TWEENFACTOR, factor);
  } else {
    setStream(d, m, code);
  }
  // Taking the remainder gives a skinned code the same stage 1 set-up as its plain counterpart.
  int plain = code % SKINNED_FORMAT_OFFSET;
  if (plain == 7 || plain == 9) {
    d->setTextureStageState(1, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
    d->setTextureStageState(1, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
    d->setTextureStageState(1, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
  }
  // Codes 6 and 38 exchange the two coordinate sets: stage 0 reads set 1 and stage 1 reads set 0.
  // restoreStages puts the direct order back after the draw.
  if (code == 4 || code == 36 || code == 6 || code == 38) {
    bool swapped = code == 6 || code == 38;
    d->setTextureStageState(0, GFX_TSS_TEXCOORDINDEX, swapped ? 1 : 0);
    d->setTextureStageState(1, GFX_TSS_TEXCOORDINDEX, swapped ? 0 : 1);
  }
  if ((code == 5 && !(m.flags & MESH_SHADOW_VOLUME)) || code == 37)
    setTextureMaterial(r, r.boundTexture[0]);
}

// Undoes the coordinate exchange of setupStreams and turns stage 1 off, so a later draw that wants
// two stages must have stage 1's operations set again first.
void restoreStages(GfxDevice *d) {
  d->setTextureStageState(0, GFX_TSS_TEXCOORDINDEX, 0);
  d->setTextureStageState(1, GFX_TSS_TEXCOORDINDEX, 1);
  d->setTextureStageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
  d->setTextureStageState(1, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
  d->setTextureStageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
  d->setTextureStageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
}

void drawFixed(RenderCore &r, const RenderMesh &m) {
  r.device->setIndices(m.indexBuffer, 0);
  drawRange(r.device, wholeMeshRange(m));
}

}  // namespace

// All four effects are made before one is used, so a failure of any of them ends the draw, even if
// it is not the one asked for.
bool drawMulti(RenderCore &r, const RenderMesh &m, int index, const MeshRange &range) {
  GfxDevice *d = r.device;
  for (int i = 0; i < 4; i++)
    if (!makeEngineEffect(d, &r.engineEffects.multi[i], EFFECT_MULTI, i))
      return false;
  GfxEffect *e = r.engineEffects.multi[index];
  GfxTexture *tex[2] = {nullptr, nullptr};
  // getTexture hands out a reference of its own, which the loop after the passes gives back. An
  // early return added in between would leak it.
  d->getTexture(0, &tex[0]);
  d->getTexture(1, &tex[1]);
  bool swapped = m.formatCode == 6;
  e->setTexture("tex1", tex[0]);
  e->setTexture("tex2", tex[1]);
  e->setDword("coord0", swapped ? 1 : 0);
  e->setDword("coord1", swapped ? 0 : 1);
  d->setIndices(m.indexBuffer, 0);
  passLoop(r, e, range, true);
  for (GfxTexture *t : tex)
    if (t)
      t->release();
  return true;
}

namespace {

// The light vector: unit, or zero when there is nothing to point from.
Vector3 unitOrZero(Vector3 v) {
  // Dividing by a zero length gives components that are not finite. They are replaced by a zero
  // vector so that they do not reach the effect's parameters.
  v.normalize();
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    return Vector3();
  return v;
}

}  // namespace

bool drawEnvironment(RenderCore &r, RenderMesh &m, int index, const MeshRange &range) {
  GfxDevice *d = r.device;
  // envMade is set only once both effects exist. If the second fails, the first stays in its slot
  // and is found there on the next try. releaseEngineEffects must clear the flag together with the
  // slots, or the lookup below would give a null effect.
  if (!r.engineEffects.envMade) {
    for (int i = 0; i < 2; i++)
      if (!makeEngineEffect(d, &r.engineEffects.env[i], EFFECT_ENV, i))
        return false;
    r.engineEffects.envMade = 1;
  }
  GfxEffect *e = r.engineEffects.env[index];
  GfxTechniqueDesc t;
  if (e->findNextValidTechnique(nullptr, &t) != GFX_OK)
    return false;
  e->setTechnique(t.name.c_str());

  GfxMatrix world, view, projection, viewProj, inverseView;
  d->getTransform(GFX_TS_WORLD, &world);
  d->getTransform(GFX_TS_VIEW, &view);
  d->getTransform(GFX_TS_PROJECTION, &projection);
  gfxMatrixMultiply(&viewProj, view, projection);
  // The camera's world position is the translation row of the inverse view matrix, elements 12 to
  // 14. A view without an inverse is replaced by a default GfxMatrix.
  if (!gfxMatrixInverse(&inverseView, view))
    inverseView = GfxMatrix();
  GfxTexture *tex[2] = {nullptr, nullptr};
  d->getTexture(0, &tex[0]);
  d->getTexture(1, &tex[1]);
  e->setMatrix("matWorld", world);
  e->setMatrix("matViewProj", viewProj);
  setVector(e, "posCamera", inverseView.m[12], inverseView.m[13], inverseView.m[14], 1.0f);
  e->setTexture("texEnvMap", tex[0]);
  e->setTexture("texMap", tex[1]);

  Vector3 position(world.m[12], world.m[13], world.m[14]);
  Vector3 toMesh;
  // Both branches make toMesh point from the light to the mesh. With a light at (0, 10, 0) and the
  // mesh at the origin it is (0, -1, 0), and the lightVector kept in the mesh is the opposite, (0,
  // 1, 0).
  if (index == 1) {
    int nearest = r.nearestLight(position.x, position.y, position.z);
    if (nearest >= 0)
      toMesh = unitOrZero(position - r.lights[nearest].position);
    // The first light is excluded so that it is not counted twice; with a single enabled light
    // vecLight2 is zero.
    int other = nearest >= 0 ? r.nearestLightExcept(nearest, position.x, position.y, position.z) : -1;
    Vector3 second = other >= 0 ? unitOrZero(position - r.lights[other].position) : Vector3();
    setVector(e, "vecLight2", second.x, second.y, second.z, 0.0f);
    setVector(e, "ambient", r.ambient[0], r.ambient[1], r.ambient[2], 0.0f);
  } else {
    toMesh = unitOrZero(position - m.referencePoint);
  }
  setVector(e, "vecLight", toMesh.x, toMesh.y, toMesh.z, 0.0f);
  m.lightVector = -toMesh;
  Matrix4 light;
  // A zero vector gives lookAt no direction, so the matrix then keeps its default value.
  if (m.lightVector.lengthSquared() > 0.0f)
    light.lookAt(Vector3(), m.lightVector, 0.0f);
  e->setMatrix("matLight", toGfx(light));

  // Replaces the stream and vertex format from setupStreams, since the effect takes this layout
  // whatever the mesh's format code is.
  MeshVertexFormat f = meshVertexFormat(LAYOUT_LIT);
  d->setStreamSource(0, m.vertexBuffer, f.stride);
  d->setVertexShader(f.fvf);
  d->setIndices(m.indexBuffer, 0);
  passLoop(r, e, range, true);
  for (GfxTexture *tx : tex)
    if (tx)
      tx->release();
  return true;
}

namespace {

// Passes false for stencilRule, so passLoop does not set the stencil pass operation during a
// volume's passes.
void drawVolume(RenderCore &r, GfxEffect *e, const RenderMesh &m, bool tweened) {
  GfxDevice *d = r.device;
  MeshVertexFormat f = meshVertexFormat(LAYOUT_LIT);
  d->setStreamSource(0, m.vertexBuffer, f.stride);
  if (tweened && !m.extraBuffers.empty())
    d->setStreamSource(1, m.extraBuffers[0], f.stride);
  d->setVertexShader(f.fvf);
  d->setIndices(m.indexBuffer, 0);
  passLoop(r, e, wholeMeshRange(m), false);
}

bool drawShadowVolume(RenderCore &r, const RenderMesh &m, const MeshDrawPath &path) {
  GfxDevice *d = r.device;
  for (int i = 0; i < 10; i++)
    if (!makeEngineEffect(d, &r.engineEffects.shadow[i], EFFECT_SHADOW, i))
      return false;
  GfxMatrix world, view, projection, viewProj;
  d->getTransform(GFX_TS_VIEW, &view);
  d->getTransform(GFX_TS_WORLD, &world);
  d->getTransform(GFX_TS_PROJECTION, &projection);
  gfxMatrixMultiply(&viewProj, view, projection);
  Vector3 light;
  // The slot is checked before it indexes lights; outside the range the light position stays at
  // the default Vector3.
  if (m.shadowLightSlot >= 0 && m.shadowLightSlot < LIGHT_SLOT_COUNT)
    light = r.lights[m.shadowLightSlot].position;
  bool tweened = (m.flags & MESH_EXTRA_BUFFERS) != 0;
  // Every effect gets the same parameters, so the main and the linked volume can be drawn without
  // setting them again. The linked mesh is thus drawn with this mesh's world matrix, length and
  // tween factor.
  for (GfxEffect *e : r.engineEffects.shadow) {
    e->setMatrix("matView", view);
    e->setMatrix("matWorld", world);
    e->setMatrix("matViewProj", viewProj);
    setVector(e, "Light", light.x, light.y, light.z, 0.0f);
    float len = m.volumeLength;
    setVector(e, "Len", len, len, len, 0.0f);
    float zNear = r.nearPlane + 0.005f;
    setVector(e, "ZNear", zNear, zNear, zNear, zNear);
    if (tweened) {
      float t = m.tweenFactor;
      setVector(e, "Interpolant", t, t, t, t);
    }
  }
  drawVolume(r, r.engineEffects.shadow[path.effect], m, tweened);
  if (path.linkedEffect >= 0 && m.linkedMesh && m.linkedMesh->hasBuffers())
    drawVolume(r, r.engineEffects.shadow[path.linkedEffect], *m.linkedMesh, tweened);
  return true;
}

void drawOwnEffect(RenderCore &r, RenderMesh &m) {
  // The override supplies only the effect and its handed textures; the buffers and the range are
  // still those of m.
  RenderMesh *holder = r.effectOverrideMesh ? r.effectOverrideMesh : &m;
  GfxEffect *e = holder->effect;
  if (!e)
    return;
  GfxDevice *d = r.device;
  // setupStreams leaves out the second stream for a mesh marked as a shadow volume. Such a mesh
  // can still arrive here, since its own effect takes priority, so both streams are bound again.
  if (m.formatCode == LAYOUT_LIT && (m.flags & MESH_EXTRA_BUFFERS) && !m.extraBuffers.empty()) {
    MeshVertexFormat f = meshVertexFormat(LAYOUT_LIT);
    d->setStreamSource(0, m.vertexBuffer, f.stride);
    d->setStreamSource(1, m.extraBuffers[0], f.stride);
    d->setVertexShader(f.fvf);
  }
  d->setIndices(m.indexBuffer, 0);
  passLoop(r, e, wholeMeshRange(m), true);
  holder->releaseHandedTextures();
}

}  // namespace

void RenderCore::drawCurrentMesh() {
  RenderMesh *m = currentMesh;
  if (!m || !device)
    return;
  // The counts are added before the path is chosen, so a mesh that ends up not being drawn is
  // counted too.
  drawCount1 += m->vertexCount;
  drawCount2 += m->indexCount / 3;
  flush2D();
  // Must come before setupStreams, which may turn tweening on. restoreStages does not turn it off
  // again, so each draw starts by clearing what an earlier one left.
  device->setRenderState(GFX_RS_VERTEXBLEND, GFX_VBLEND_DISABLE);
  MeshDrawPath path = chooseMeshDrawPath(*this, *m);
  // A mesh whose buffers could not be made said so once at its creation.
  if (path.kind == MESH_PATH_NONE)
    return;
  setupStreams(*this, *m);
  device->setTextureStageState(0, GFX_TSS_COLOROP, static_cast<uint32_t>(stageColorOp[0]));
  device->setTextureStageState(0, GFX_TSS_ALPHAOP, static_cast<uint32_t>(stageColorOp[0]));
  device->setTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
  device->setTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
  device->setTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
  device->setTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);

  // A built-in effect that cannot be made ends the draw at once.
  switch (path.kind) {
  case MESH_PATH_OWN_EFFECT: drawOwnEffect(*this, *m); break;
  case MESH_PATH_SHADOW_VOLUME:
    if (!drawShadowVolume(*this, *m, path))
      return;
    break;
  case MESH_PATH_MULTI:
    if (!drawMulti(*this, *m, path.effect, wholeMeshRange(*m)))
      return;
    break;
  case MESH_PATH_ENV:
    if (!drawEnvironment(*this, *m, path.effect, wholeMeshRange(*m)))
      return;
    break;
  case MESH_PATH_GROUPS:
    if (!drawGroups(*this, *m))
      return;
    break;
  default: drawFixed(*this, *m); break;
  }
  restoreStages(device);
}

// ---------------------------------------------------------------- effects

void RenderCore::releaseEngineEffects() {
  // Takes the slot by reference to null it after the release. An empty slot is what makes
  // makeEngineEffect build the effect again on next use.
  auto release = [](GfxEffect *&e) {
    if (e)
      e->release();
    e = nullptr;
  };
  for (GfxEffect *&e : engineEffects.env)
    release(e);
  for (GfxEffect *&e : engineEffects.multi)
    release(e);
  for (GfxEffect *&e : engineEffects.shadow)
    release(e);
  for (GfxEffect *&e : engineEffects.bump)
    release(e);
  engineEffects.envMade = 0;
  // Both pointers are cleared without a release, so that they do not outlast the effects released
  // above.
  currentBumpEffect = secondBumpEffect = nullptr;
}

namespace {

// Slots may be empty because effects are made on first use. The function gets a copy of each
// pointer and so cannot clear a slot, which is why releaseEngineEffects has its own loops.
template <typename F> void eachEngineEffect(EngineEffects &fx, F f) {
  for (GfxEffect *e : fx.env)
    if (e)
      f(e);
  for (GfxEffect *e : fx.multi)
    if (e)
      f(e);
  for (GfxEffect *e : fx.shadow)
    if (e)
      f(e);
  for (GfxEffect *e : fx.bump)
    if (e)
      f(e);
}

}  // namespace

// Effects let go of their device-bound resources here, which has to happen before the device is
// reset. They stay in their slots, and engineEffectsReset revives the same objects afterwards.
void RenderCore::engineEffectsLost() {
  eachEngineEffect(engineEffects, [](GfxEffect *e) { e->onLostDevice(); });
}

void RenderCore::engineEffectsReset() {
  eachEngineEffect(engineEffects, [](GfxEffect *e) { e->onResetDevice(); });
}
