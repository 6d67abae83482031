// The texts of the engine's built-in effects: environment mapping (E1, E2),
// two-texture blending (M1..M4) and the stencil shadow volumes (S1..S10).
// Parameter names, technique names and passes are what the mesh drawing
// relies on.
#ifndef QUORVEL_RENDER_MESH_ENGINE_EFFECTS_H
#define QUORVEL_RENDER_MESH_ENGINE_EFFECTS_H

enum EngineEffectFamily { EFFECT_ENV = 0, EFFECT_MULTI = 1, EFFECT_SHADOW = 2 };

// The effect text of E1 + index, M1 + index or S1 + index (an empty text
// for an index outside the family).
const char *engineEffectText(EngineEffectFamily family, int index);

#endif
