// The renderer's texture operations, as functions of the texture layer:
// creation with the engine options, materials, binding with the one-entry
// cache per stage, and what the texture managers do at the device's
// events. The renderer's texture methods call these.
#ifndef QUORVEL_RENDER_TEXTURE_TEXTURE_RENDERER_H
#define QUORVEL_RENDER_TEXTURE_TEXTURE_RENDERER_H

#include "render/core/device_notice.h"

#include <cstdint>

class RenderCore;
struct TextureMaterial;

// A texture of the main manager in the lowest free slot, or in the given
// one: the side limited by "Texture : max width", the flags the options
// add. -1 when it cannot be made.
int textureMake(RenderCore &r, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
int textureReplace(RenderCore &r, int id, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight,
                   int flags);
void textureFree(RenderCore &r, int id);
// Empties the main manager (or the records of its name filter).
void textureClear(RenderCore &r);
// The record's material, made on first use; null for an empty slot.
TextureMaterial *textureMaterialOf(RenderCore &r, int id);
// Binds id on one stage: -1..-8 a render-target texture with clamped,
// linear, unmipped sampling; a record of the main manager with its own
// addressing and mip filter; anything else (an empty slot, no table, an id
// outside both ranges) no texture. A different texture on stage 0 first
// draws what the 2D batch holds, so consecutive quads with one texture
// keep being queued.
void textureBind(RenderCore &r, int stage, int id);

// The managers' listener of the device notice: records made before the
// device go, dirty rectangles are uploaded at the frame's end, and every
// texture is released before the device.
void textureDeviceEvent(RenderCore &r, DeviceEvent event);

#endif
