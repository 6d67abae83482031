// The effect runtime: a parsed effect text run on any device of the
// graphics layer. Passes set their states, textures, shader constants and
// shaders through the device; Begin saves what the technique's passes
// change and End puts it back. A technique is valid when every shader of
// its passes compiles on the device. A device loss releases the compiled
// shaders and keeps the parse; they are made again when next used.
#ifndef QUORVEL_RENDER_EFFECT_EFFECT_RUNTIME_H
#define QUORVEL_RENDER_EFFECT_EFFECT_RUNTIME_H

#include "render/effect/effect_text.h"
#include "render/gfx/gfx_layer.h"

#include <string>

// Parses the text and makes the effect; on a parse error GFX_FAIL, *out
// null and the message (with its line) in *message when given.
GfxResult createTextEffect(GfxDevice *device, const char *text, int length, GfxEffect **out,
                           std::string *message = nullptr);

// Matrix parameters are loaded into vertex-shader constants column by
// column: register k holds column k, so that m4x4 (four dot products of
// the input with consecutive registers) gives the row vector times the
// matrix.
void matrixToConstants(const GfxMatrix &m, float out[16]);

#endif
