// The texts of the engine's built-in effects: environment mapping (E1, E2),
// two-texture blending (M1..M4) and the stencil shadow volumes (S1..S10).
// Parameter names, technique names and passes are what the mesh drawing
// relies on.
#ifndef QUORVEL_RENDER_MESH_ENGINE_EFFECTS_H
#define QUORVEL_RENDER_MESH_ENGINE_EFFECTS_H

enum EngineEffectFamily { EFFECT_ENV = 0, EFFECT_MULTI = 1, EFFECT_SHADOW = 2, EFFECT_BUMP = 3 };

// The effect text of E1 + index, M1 + index, S1 + index or B1 + index (an
// empty text for an index outside the family).
const char *engineEffectText(EngineEffectFamily family, int index);

// The bump and light-map texts (bump_effects.cpp): B1 and B2 whole, B3 as
// its four pieces (head with T0, T1, T2, T3 to T7) joined.
const char *bumpEffectText(int index);
const int BUMP_B3_PIECES = 4;
const char *bumpB3Piece(int piece);

#endif
