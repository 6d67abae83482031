// The packing of one texel into a device format, which the upload uses for
// every pixel: apart from the texture table so that its users do not see
// the device layer's formats.
#ifndef QUORVEL_RENDER_TEXTURE_PACK_H
#define QUORVEL_RENDER_TEXTURE_PACK_H

#include <cstdint>

#include "render/gfx/gfx_layer.h"

// The pixel packed in a format (R, G, B, A bytes in).
uint32_t packTexel(GfxFormat format, const uint8_t *rgba);

#endif
