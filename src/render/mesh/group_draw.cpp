// The group drawing of a mesh whose bump byte is set: its RenderMeshGroup
// records drawn layer by layer, each with its own textures from the two
// texture managers. Layout 7 goes through B1 or B2, layout 9 through B3;
// other layouts through the mesh's own effect (or the override mesh's), the
// two-texture and environment-mapping effects, or the fixed function.
#include "render/mesh/mesh_draw_steps.h"

#include "render/mesh/render_mesh.h"
#include "render/core/render_core.h"
#include "render/texture/texture_manager.h"

#include <vector>

namespace {

const int LAYOUT_BUMP = 7;
const int LAYOUT_BUMP_HORIZON = 9;

// The layers "MGA : draw" asks for, in drawing order: 0 layer 0, 1 layer 0
// then layer 1, 2 layer 1.
std::vector<int> drawnLayers(RenderCore &r) {
  switch (r.getOption("MGA : draw")) {
  case 1: return {0, 1};
  case 2: return {1};
  default: return {0};
  }
}

// The draw of a group, or false when its index or vertex range does not
// lie inside what the mesh draws (it is then skipped).
bool groupRange(const RenderMesh &m, const RenderMeshGroup &g, MeshRange *out) {
  int indices = m.indexCount < m.createdIndexCount ? m.indexCount : m.createdIndexCount;
  int vertices = m.vertexCount < m.createdVertexCount ? m.vertexCount : m.createdVertexCount;
  if (g.firstIndex < 0 || g.endIndex > indices || g.firstIndex > g.endIndex)
    return false;
  if (g.endVertex < 0) {
    out->minIndex = 0;
    out->vertexCount = vertices;
  } else {
    if (g.firstVertex < 0 || g.endVertex > vertices || g.firstVertex >= g.endVertex)
      return false;
    out->minIndex = g.firstVertex;
    out->vertexCount = g.endVertex - g.firstVertex;
  }
  out->startIndex = g.firstIndex;
  out->triangles = (g.endIndex - g.firstIndex) / 3;
  return true;
}

// The texture of a slot, or null for an id outside the table or an empty
// slot. The id is widened first: an offset added to it cannot overflow.
GfxTexture *managerTexture(TextureManager *manager, long id) {
  if (!manager || id < 0 || id >= TEXTURE_SLOT_COUNT)
    return nullptr;
  TextureRecord *record = manager->get(static_cast<int>(id));
  return record ? record->texture : nullptr;
}

// The references handed to a bump effect, one per parameter: a parameter
// keeps its texture while the next group names the same one, and every
// reference goes back when the set is released.
class HandedTextures {
public:
  explicit HandedTextures(GfxEffect *effect) : effect(effect) {}
  HandedTextures(const HandedTextures &) = delete;
  HandedTextures &operator=(const HandedTextures &) = delete;
  ~HandedTextures() { release(); }

  void hand(const char *name, GfxTexture *texture) {
    for (Entry &e : entries)
      if (e.name == name) {
        if (e.texture == texture)
          return;
        if (e.texture)
          e.texture->release();
        e.texture = take(texture);
        effect->setTexture(name, texture);
        return;
      }
    entries.push_back({name, take(texture)});
    effect->setTexture(name, texture);
  }

  void release() {
    for (Entry &e : entries)
      if (e.texture)
        e.texture->release();
    entries.clear();
  }

private:
  struct Entry {
    const char *name;
    GfxTexture *texture;
  };
  static GfxTexture *take(GfxTexture *t) {
    if (t)
      t->addRef();
    return t;
  }
  GfxEffect *effect;
  std::vector<Entry> entries;
};

// The device's view, world and projection, as the effects want them.
struct BumpMatrices {
  GfxMatrix world, view, projection, viewProj;
};

BumpMatrices readMatrices(GfxDevice *d) {
  BumpMatrices m;
  d->getTransform(GFX_TS_VIEW, &m.view);
  d->getTransform(GFX_TS_WORLD, &m.world);
  d->getTransform(GFX_TS_PROJECTION, &m.projection);
  gfxMatrixMultiply(&m.viewProj, m.view, m.projection);
  return m;
}

void setVector(GfxEffect *e, const char *name, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  e->setVector(name, v);
}

// vecLight1..3: the positions of the mesh's three light slots; vecVar1..3:
// each slot's vecVar in x, y and z (zero with zeroVars). A slot outside the
// table gives zero vectors: it adds nothing to the colour.
void setBumpLights(RenderCore &r, const RenderMesh &m, GfxEffect *e, bool lights, bool zeroVars) {
  static const char *const LIGHT[MESH_LIGHT_SLOTS] = {"vecLight1", "vecLight2", "vecLight3"};
  static const char *const VAR[MESH_LIGHT_SLOTS] = {"vecVar1", "vecVar2", "vecVar3"};
  for (int i = 0; i < MESH_LIGHT_SLOTS; i++) {
    int slot = m.lightSlots[i];
    bool known = slot >= 0 && slot < LIGHT_SLOT_COUNT;
    if (lights) {
      Vector3 p = known ? r.lights[slot].position : Vector3();
      setVector(e, LIGHT[i], p.x, p.y, p.z, 0.0f);
    }
    if (lights || zeroVars) {
      float v = known && !zeroVars ? r.lights[slot].vecVar : 0.0f;
      setVector(e, VAR[i], v, v, v, 0.0f);
    }
  }
}

bool renderTargetPass(RenderCore &r) { return r.getOption("Render Target") == 19; }

// The blank texture on stages 0 and 1, for the render-target passes.
void bindBlank(RenderCore &r) {
  r.device->setTexture(0, r.blankTexture);
  r.device->setTexture(1, r.blankTexture);
}

// ---------------------------------------------------------------- layout 7

bool drawLayout7(RenderCore &r, RenderMesh &m) {
  GfxDevice *d = r.device;
  GfxEffect **bump = r.engineEffects.bump;
  if (!bump[BUMP_B1] && (!makeEngineEffect(d, &bump[BUMP_B2], EFFECT_BUMP, BUMP_B2) ||
                         !makeEngineEffect(d, &bump[BUMP_B1], EFFECT_BUMP, BUMP_B1)))
    return false;
  if (!r.currentBumpEffect && !r.chooseLightMapTechnique())
    return false;
  GfxEffect *e = r.currentBumpEffect;
  if (!e)
    return false;
  d->setIndices(m.indexBuffer, 0);
  BumpMatrices mx = readMatrices(d);
  bool blank = renderTargetPass(r);
  if (r.getOption("Bump : animated") != 0 && !blank)
    setBumpLights(r, m, e, true, false);
  e->setMatrix("matWorld", mx.world);
  e->setMatrix("matViewProj", mx.viewProj);
  if (blank)
    bindBlank(r);

  for (int layer : drawnLayers(r)) {
    HandedTextures handed(e);
    for (const RenderMeshGroup &g : m.groups) {
      MeshRange range;
      if (g.layer != layer || !groupRange(m, g, &range))
        continue;
      if (blank) {
        for (const char *name : {"tex", "lightmap", "vectors", "bump"})
          handed.hand(name, r.blankTexture);
      } else {
        handed.hand("tex", managerTexture(r.secondTextureManager, g.firstTextureId));
        handed.hand("lightmap", managerTexture(r.textureManager, g.texture));
        handed.hand("vectors", managerTexture(r.secondTextureManager, g.secondTextureId));
        handed.hand("bump",
                    managerTexture(r.textureManager, static_cast<long>(g.texture) + r.textureOffset1));
      }
      e->setDword("transparent", !blank && g.layer != 0 ? 1 : 0);
      passLoop(r, e, range, true);
    }
  }
  return true;
}

// ---------------------------------------------------------------- layout 9

bool drawLayout9(RenderCore &r, RenderMesh &m) {
  GfxDevice *d = r.device;
  GfxEffect **bump = r.engineEffects.bump;
  if (!makeEngineEffect(d, &bump[BUMP_B3], EFFECT_BUMP, BUMP_B3))
    return false;
  if (!r.secondBumpEffect && !r.chooseBumpTechnique())
    return false;
  GfxEffect *e = r.secondBumpEffect;
  if (!e)
    return false;
  d->setIndices(m.indexBuffer, 0);
  BumpMatrices mx = readMatrices(d);
  GfxMatrix inverseView;
  if (!gfxMatrixInverse(&inverseView, mx.view))
    inverseView = GfxMatrix();
  setVector(e, "Eye", inverseView.m[12], inverseView.m[13], inverseView.m[14], 0.0f);
  bool blank = renderTargetPass(r);
  bool opaque = (m.flags & MESH_BUMP_OPAQUE) != 0;
  setBumpLights(r, m, e, r.getOption("Bump : animated") != 0 && !blank, opaque);
  e->setMatrix("matWorld", mx.world);
  e->setMatrix("matViewProj", mx.viewProj);
  if (blank)
    bindBlank(r);

  static const char *const NAMES[6] = {"tex", "lightmap", "vectors", "bump", "displace", "horizon"};
  for (int layer : drawnLayers(r)) {
    for (const RenderMeshGroup &g : m.groups) {
      MeshRange range;
      if (g.layer != layer || !groupRange(m, g, &range))
        continue;
      HandedTextures handed(e);
      if (blank) {
        for (const char *name : NAMES)
          handed.hand(name, r.blankTexture);
      } else {
        const long base = g.texture;
        handed.hand("tex", managerTexture(r.secondTextureManager, g.firstTextureId));
        handed.hand("lightmap", managerTexture(r.textureManager, base));
        handed.hand("vectors", managerTexture(r.secondTextureManager, g.secondTextureId));
        handed.hand("bump", managerTexture(r.textureManager, base + r.textureOffset1));
        handed.hand("displace", managerTexture(r.textureManager, base + r.textureOffset2));
        handed.hand("horizon", managerTexture(r.textureManager, base + r.textureOffset3));
      }
      e->setDword("transparent", g.layer != 0 && !opaque && !blank ? 1 : 0);
      passLoop(r, e, range, true);
    }
  }
  return true;
}

// ---------------------------------------------------------------- other layouts

void blendByLayer(GfxDevice *d, int layer) {
  if (layer != 1 && layer != 2) {
    d->setRenderState(GFX_RS_ALPHABLENDENABLE, 0);
    return;
  }
  d->setRenderState(GFX_RS_ALPHABLENDENABLE, 1);
  d->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
  d->setRenderState(GFX_RS_DESTBLEND, layer == 1 ? GFX_BLEND_INVSRCALPHA : GFX_BLEND_ONE);
}

// The mesh's own effect (or the override mesh's), each group handing its
// textures through the mesh's group-texture names. The references are
// given back after each group's draw, so that the six places of the
// hand-over list serve every group and each group is drawn with its own.
void drawOwnEffectGroups(RenderCore &r, RenderMesh &m) {
  RenderMesh *holder = r.effectOverrideMesh ? r.effectOverrideMesh : &m;
  GfxEffect *e = holder->effect;
  if (!e)
    return;
  r.device->setIndices(m.indexBuffer, 0);
  const char *const *names = m.groupTextureNames;
  for (int layer : drawnLayers(r)) {
    for (const RenderMeshGroup &g : m.groups) {
      MeshRange range;
      if (g.layer != layer || !groupRange(m, g, &range))
        continue;
      blendByLayer(r.device, g.layer);
      if (names[0])
        holder->setTextureParam(names[0], g.texture);
      if (names[1])
        holder->setTextureParam(names[1], g.secondTexture);
      if (names[2])
        holder->setTextureParamSecond(names[2], g.firstTextureId);
      if (names[3])
        holder->setTextureParamSecond(names[3], g.secondTextureId);
      if (names[4]) {
        long bumpId = static_cast<long>(g.texture) + r.textureOffset1;
        holder->setTextureParam(names[4], bumpId >= 0 && bumpId < TEXTURE_SLOT_COUNT
                                              ? static_cast<int>(bumpId)
                                              : TEXTURE_SLOT_COUNT);
      }
      passLoop(r, e, range, true);
      holder->releaseHandedTextures();
    }
  }
  holder->releaseHandedTextures();
}

// A main-manager texture on stage 0 or 1; an id outside the table binds
// nothing (an empty slot too, as RenderCore::bindTexture has it).
void bindGroupTexture(RenderCore &r, int stage, int id) {
  if (id < 0 || id >= TEXTURE_SLOT_COUNT) {
    r.device->setTexture(stage, nullptr);
    r.boundTexture[stage] = TEXTURE_NONE_BOUND;
  } else if (stage == 0) {
    r.bindTexture(id);
  } else {
    r.bindTextureStage1(id);
  }
}

void bindLayoutTextures(RenderCore &r, const RenderMesh &m, const RenderMeshGroup &g) {
  if (m.formatCode == 6) {
    r.device->setTexture(0, managerTexture(r.secondTextureManager, g.firstTextureId));
    bindGroupTexture(r, 1, g.texture);
  } else if (m.formatCode == 4) {
    bindGroupTexture(r, 0, g.texture);
    bindGroupTexture(r, 1, g.secondTexture);
  } else if (!(m.flags & MESH_ENV_MAPPING)) {
    bindGroupTexture(r, 0, g.texture);
  } else {
    // With "MGA : env extern" 1 the environment map bound by the caller
    // stays on stage 0.
    bindGroupTexture(r, 1, g.texture);
    if (r.getOption("MGA : env extern") == 0)
      bindGroupTexture(r, 0, g.secondTexture);
  }
  if (m.formatCode == 5)
    setTextureMaterial(r, g.texture);
}

bool drawPlainGroups(RenderCore &r, RenderMesh &m) {
  GfxDevice *d = r.device;
  d->setIndices(m.indexBuffer, 0);
  bool twoTextures = m.formatCode == 4 || m.formatCode == 6;
  for (int layer : drawnLayers(r)) {
    for (const RenderMeshGroup &g : m.groups) {
      MeshRange range;
      if (g.layer != layer || !groupRange(m, g, &range))
        continue;
      blendByLayer(d, g.layer);
      bindLayoutTextures(r, m, g);
      if (m.flags & MESH_ENV_MAPPING) {
        if (!drawEnvironment(r, m, r.getOption("Env Mapping") == 1 ? 1 : 0, range))
          return false;
      } else if (twoTextures) {
        if (renderTargetPass(r)) {
          bindBlank(r);
          d->setRenderState(GFX_RS_ALPHABLENDENABLE, 0);
        }
        if (!drawMulti(r, m, multiEffectIndex(r), range))
          return false;
      } else {
        if (r.getOption("Stencil : Replace at End") != 0)
          d->setRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
        drawRange(d, range);
      }
    }
  }
  return true;
}

}  // namespace

bool drawGroups(RenderCore &r, RenderMesh &m) {
  if (m.formatCode == LAYOUT_BUMP)
    return drawLayout7(r, m);
  if (m.formatCode == LAYOUT_BUMP_HORIZON)
    return drawLayout9(r, m);
  if ((m.flags & MESH_HAS_EFFECT) || r.effectOverrideMesh) {
    drawOwnEffectGroups(r, m);
    return true;
  }
  return drawPlainGroups(r, m);
}
