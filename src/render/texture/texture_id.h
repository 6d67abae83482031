// The handle by which the game and the engine name a texture.
#ifndef QUORVEL_RENDER_TEXTURE_ID_H
#define QUORVEL_RENDER_TEXTURE_ID_H

// 0..1023 a slot of the main manager; -1..-8 render-target textures for the
// bind operations; -1 from a loader or creation that made no texture.
typedef int TextureId;

#endif
