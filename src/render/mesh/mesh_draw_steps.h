// The pieces of RenderCore::drawCurrentMesh that the whole-mesh draw and the
// group drawing share: the index range of one draw, the effects' pass loop,
// the lazily made engine effects, and the two-texture and environment draws.
#ifndef QUORVEL_RENDER_MESH_MESH_DRAW_STEPS_H
#define QUORVEL_RENDER_MESH_MESH_DRAW_STEPS_H

#include "render/gfx/gfx_layer.h"
#include "render/mesh/engine_effects.h"

class RenderCore;
class RenderMesh;

// The arguments of one indexed triangle-list draw.
struct MeshRange {
  int minIndex = 0;
  int vertexCount = 0;
  int startIndex = 0;
  int triangles = 0;
};

// What a draw of the whole mesh covers: its draw counts.
MeshRange wholeMeshRange(const RenderMesh &m);
// One indexed draw of the range (nothing for an empty one).
void drawRange(GfxDevice *device, const MeshRange &range);
// Begin, each pass with the draw of the range, End. With stencilRule and
// "Stencil : Replace at End" on (also when the option is absent), the last
// pass replaces the stencil value and the others keep it.
void passLoop(RenderCore &r, GfxEffect *effect, const MeshRange &range, bool stencilRule);
// An effect slot made from its text on first use, with its first valid
// technique chosen; false when it cannot be made.
bool makeEngineEffect(GfxDevice *d, GfxEffect **slot, EngineEffectFamily family, int index);
// The material of a main-manager texture (its TextureMaterial, else white
// with power 20).
void setTextureMaterial(RenderCore &r, int textureId);
// Which of M1..M4 (0..3) the remembered stage operations select.
int multiEffectIndex(const RenderCore &r);
// M1..M4 with the stage-0 and stage-1 textures, over the range; false when
// an effect cannot be made.
bool drawMulti(RenderCore &r, const RenderMesh &m, int index, const MeshRange &range);
// E1 or E2 with texEnvMap the stage-0 and texMap the stage-1 texture, over
// the range; false when an effect or its technique cannot be had.
bool drawEnvironment(RenderCore &r, RenderMesh &m, int index, const MeshRange &range);

// The group drawing of a mesh whose bump byte is set (group_draw.cpp);
// false when an engine effect or its technique cannot be had, which ends
// the draw at once.
bool drawGroups(RenderCore &r, RenderMesh &m);

#endif
