// The handle by which the game and the engine name a texture. It lives at
// the bottom of the tree so that the rules, which only store and hand back
// a texture (a player's portrait), and the renderer, which makes them,
// share one type without the rules seeing the renderer.
#ifndef QUORVEL_MATH_TEXTURE_ID_H
#define QUORVEL_MATH_TEXTURE_ID_H

// 0..1023 a slot of the main manager; -1..-8 render-target textures for the
// bind operations; -1 from a loader or creation that made no texture.
typedef int TextureId;

#endif
