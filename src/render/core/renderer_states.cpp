// RenderCore::setState: the one switch from the engine's small integer codes
// to device states, texture-stage set-ups, render targets and options.
#include "render/core/render_core.h"

namespace {

// Turns a state code and a small integer into device render states, texture-stage states and named
// options. setState picks the case by code: simple ones are finished on the spot, larger ones go
// to a handler in which the value selects the action. Many handlers call flush2D before they touch
// the device, so that quads waiting in the 2D batch are drawn under the states they were queued
// with. Fields such as specularSwitch, currentTarget, boundTexture and batch2D carry state from
// one call to the next, and stencilEnabled decides whether the stencil set-ups run.
const uint32_t ALL_ONES = 0xffffffffu;

// Value codes 256..263 as device compare functions; 0 for others.
uint32_t compareOf(int value) {
  switch (value) {
  case 256: return GFX_CMP_LESS;
  case 257: return GFX_CMP_GREATER;
  case 258: return GFX_CMP_ALWAYS;
  case 259: return GFX_CMP_LESSEQUAL;
  case 260: return GFX_CMP_GREATEREQUAL;
  case 261: return GFX_CMP_EQUAL;
  case 262: return GFX_CMP_NOTEQUAL;
  case 263: return GFX_CMP_NEVER;
  // Callers check the range before they ask, so this 0 does not reach the device as a compare
  // function.
  default: return 0;
  }
}

}  // namespace

void RenderCore::setState(int code, int value) {
  switch (code) {
  case STATE_ZBUFFER: setZBufferState(value); break;
  case STATE_CULL:
    // Queued triangles must be drawn under the old cull mode before it changes.
    flush2D();
    if (value == 0) {
      // Culling goes off without a change to the "Cull" option, which keeps the winding chosen
      // last by 4 or 5.
      renderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    } else if (value == 4) {
      setOption("Cull", 0);
      renderState(GFX_RS_CULLMODE, GFX_CULL_CW);
    } else if (value == 5) {
      setOption("Cull", 1);
      renderState(GFX_RS_CULLMODE, GFX_CULL_CCW);
    }
    break;
  case STATE_TEXTURE: setTextureState(value); break;
  case STATE_BLEND: setBlendState(value); break;
  case STATE_TEXTURE_OPTIONS:
    // These values come in on/off pairs, and the comparison gives the option its 1 or 0: 8 sets
    // clamp to 1, 9 to 0. A value outside the three pairs changes nothing.
    if (value == 8 || value == 9)
      setOption("Texture : clamp", value == 8);
    else if (value == 11 || value == 12)
      setOption("Texture : dithering", value == 11);
    else if (value == 15 || value == 16)
      setOption("Texture : mipmap", value == 15);
    break;
  case STATE_RENDER_TARGETS:
    if (value == 1) {
      renderTargetsOn = 1;
      renderTargetCount = 1;
    } else if (value == 0) {
      // Only the switch is cleared; renderTargetCount keeps its last number.
      renderTargetsOn = 0;
    } else if (value == 36 || value == 37) {
      setOption("Screen", value == 36);
    } else if (value >= 38 && value <= 45) {
      renderTargetsOn = 1;
      // 38 to 45 ask for 1 to 8 targets, so 40 gives 3. setRenderTargetState uses the same codes
      // with 38 taken off, as slot numbers 0 to 7.
      renderTargetCount = value - 37;
    }
    break;
  case STATE_RENDER_TARGET: setRenderTargetState(value); break;
  case STATE_LIGHTING: setLightingState(value); break;
  case STATE_ZBIAS: renderState(GFX_RS_ZBIAS, static_cast<uint32_t>(value)); break;
  case STATE_STENCIL: setStencilState(value); break;
  case STATE_DITHER: renderState(GFX_RS_DITHERENABLE, value == 1); break;
  case STATE_TEXTURE_STAGE1: setTextureStage1State(value); break;
  case STATE_SPECULAR:
    // The choice is remembered because setLightingState turns specular off together with lighting
    // and needs this value to bring it back.
    specularSwitch = value == 1;
    renderState(GFX_RS_SPECULARENABLE, value == 1);
    break;
  case STATE_ENV_MAPPING:
    if (value == 50 || value == 51)
      setOption("Env Mapping", value == 51);
    break;
  case STATE_SHADOWS_DRAW:
    if (value == 52 || value == 53)
      setOption("Shadows : draw", value == 52);
    break;
  case STATE_MGA_DRAW:
    // Three-way option: 52 stores 1, 53 stores 0 and 54 stores 2.
    if (value == 52 || value == 53 || value == 54)
      setOption("MGA : draw", value == 52 ? 1 : value == 53 ? 0 : 2);
    break;
  case STATE_MGA_ENV_EXTERN: setOption("MGA : env extern", value == 55); break;
  // The offset is only stored here; no device state changes.
  case STATE_TEXTURE_OFFSET: textureOffset1 = value; break;
  case STATE_ALPHA_TEST: setAlphaTestState(value); break;
  case STATE_HARDWARE_VP:
    if (value == 0 || value == 1)
      setOption("Hardware VP : enabling", value);
    break;
  case STATE_BUMP: setBumpState(value); break;
  case STATE_SHADOWS_STENCIL:
    // The stored level does not follow the order of the codes: 63 gives 1, 64 gives 2 and 73 gives
    // 0.
    if (value == 63 || value == 64 || value == 73)
      setOption("Shadows : stencil", value == 63 ? 1 : value == 64 ? 2 : 0);
    break;
  case STATE_TEXTURE_OFFSET_2: textureOffset2 = value; break;
  case STATE_TEXTURE_OFFSET_3: textureOffset3 = value; break;
  case STATE_BATCH_2D: setBatch2D(value); break;
  case STATE_SYNCHRO_VBL:
    // 68 stores 1, 69 stores 0, 73 stores 2 and 74 stores 3.
    if (value == 68 || value == 69 || value == 73 || value == 74)
      setOption("Synchro VBL", value == 68 ? 1 : value == 69 ? 0 : value == 73 ? 2 : 3);
    break;
  case STATE_LIGHTMAPS_BACKUP:
    // Values other than 71 and 72 are passed on to setBatch2D, which acts on 0 and 1 alone, so
    // this code can also switch the 2D batch.
    if (value == 71 || value == 72)
      setOption("Lightmaps : Backup", value == 71);
    else
      setBatch2D(value);
    break;
  case STATE_STENCIL_REPLACE_AT_END: setOption("Stencil : Replace at End", value == 1); break;
  default: break;
  }
}

void RenderCore::setZBufferState(int value) {
  // The raw value is recorded before it is examined, so the option holds the last code given, even
  // one that matches no branch below.
  setOption("ZBuffer", value);
  if (value == 0 || value == 265) {
    renderState(GFX_RS_ZENABLE, 0);
    renderState(GFX_RS_ZWRITEENABLE, 0);
  } else if (value == 1 || value == 264) {
    renderState(GFX_RS_ZENABLE, 1);
    renderState(GFX_RS_ZWRITEENABLE, 1);
  } else if (value == 17) {
    // Depth writes stop while the depth test stays as it was, unlike 0 and 265, which turn off
    // both.
    renderState(GFX_RS_ZWRITEENABLE, 0);
  } else if (value >= 256 && value <= 262) {
    renderState(GFX_RS_ZFUNC, compareOf(value));
  } else if (value == 266) {
    // Puts back the less-or-equal comparison, the same result as value 259.
    renderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
  }
}

// Texture colour and alpha against the vertex colour on stage 0.
void RenderCore::setStage0Arguments() {
  // Only the arguments are set here; the caller chooses the operation that combines them, before
  // or after this call.
  stageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
  stageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
  stageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
  stageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
}

void RenderCore::setTextureState(int value) {
  flush2D();
  switch (value) {
  case 0:
    // The record of bound textures is reset together with the device bindings, so that the two
    // agree. Without a device the record alone changes.
    boundTexture[0] = boundTexture[1] = TEXTURE_NONE_BOUND;
    if (device) {
      device->setTexture(0, nullptr);
      device->setTexture(1, nullptr);
    }
    stageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    stageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    break;
  case 1:
    setStage0Arguments();
    stageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    stageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    break;
  case 6:
  case 46: {
    GfxTextureOp op = value == 6 ? GFX_TOP_MODULATE : GFX_TOP_ADD;
    // The operation is kept in stageColorOp as well as sent to the stage; 6 multiplies texture and
    // vertex colour, 46 adds them.
    stageColorOp[0] = op;
    stageState(0, GFX_TSS_COLOROP, op);
    setStage0Arguments();
    break;
  }
  case 47:
    // Both coordinate sets wrap in u and v until value 48 clears them again.
    renderState(GFX_RS_WRAP0, GFX_WRAP_U | GFX_WRAP_V);
    renderState(GFX_RS_WRAP1, GFX_WRAP_U | GFX_WRAP_V);
    break;
  case 48:
    renderState(GFX_RS_WRAP0, 0);
    renderState(GFX_RS_WRAP1, 0);
    break;
  default: break;
  }
}

void RenderCore::setBlendState(int value) {
  flush2D();
  GfxBlend src, dest;
  int option;
  switch (value) {
  case 0:
    renderState(GFX_RS_ALPHABLENDENABLE, 0);
    setOption("Blend", 0);
    return;
  // With a source alpha of 0.25, value 1 weighs source and destination 0.25 to 0.75, and 58 swaps
  // the weights. Value 18 adds the weighted source to the full destination, and 49 multiplies the
  // two colours.
  case 1: src = GFX_BLEND_SRCALPHA, dest = GFX_BLEND_INVSRCALPHA, option = 0; break;
  case 18: src = GFX_BLEND_SRCALPHA, dest = GFX_BLEND_ONE, option = 1; break;
  case 49: src = GFX_BLEND_DESTCOLOR, dest = GFX_BLEND_ZERO, option = -1; break;
  case 58: src = GFX_BLEND_INVSRCALPHA, dest = GFX_BLEND_SRCALPHA, option = 2; break;
  // An unknown value leaves blending as it was, though the batch has been flushed by now.
  default: return;
  }
  renderState(GFX_RS_ALPHABLENDENABLE, 1);
  renderState(GFX_RS_SRCBLEND, src);
  renderState(GFX_RS_DESTBLEND, dest);
  // -1 marks the multiply mode, which has no option number of its own, so "Blend" keeps its
  // previous value.
  if (option >= 0)
    setOption("Blend", option);
}

void RenderCore::setRenderTargetState(int value) {
  // Queued quads belong to the target that is current now and must be drawn before it changes.
  flush2D();
  if (value == TARGET_BACK_BUFFER) {
    if (currentTarget != TARGET_BACK_BUFFER)
      restoreBackBufferTarget();
  } else if (value == 14 || (value >= 38 && value <= 45)) {
    // 14 and 38 both name slot 0; 45 names slot 7.
    RenderTargetSlot &slot = renderTargets[value == 14 ? 0 : value - 38];
    // A slot that was never made (render targets off) is no target: the
    // drawing stays on the back buffer and the renderer says so.
    if (device && slot.surface) {
      // The back buffer's surfaces and viewport are saved only on leaving it. Going from 38
      // straight to 39 must not save again, or slot 0 would be kept as the back buffer and
      // restored later in its place.
      if (currentTarget == TARGET_BACK_BUFFER) {
        device->getRenderTarget(&savedColorSurface);
        device->getDepthStencilSurface(&savedDepthSurface);
        device->getViewport(&savedViewport);
      }
      currentTarget = value;
      device->setRenderTarget(slot.surface, slot.depth);
      // Each slot brings its own viewport, since its surface need not have the size of the target
      // before it.
      device->setViewport(slot.viewport);
    }
  }
  // This runs for every value, also for pass codes such as 19 or 35 that switch no target and for
  // a slot without a surface.
  setOption("Render Target", value);
  setRenderTargetPass(value);
}

// The pass set-ups of the render-target and stencil passes; those that need
// a stencil buffer do nothing without one.
void RenderCore::setRenderTargetPass(int value) {
  bool needsStencil = value == 19 || value == 34 || value == 21 || value == 57;
  if (needsStencil && !stencilEnabled)
    return;
  switch (value) {
  case 19:
  case 34:
    // Source times zero plus destination times one leaves the colours untouched, so the geometry
    // drawn in this pass marks the stencil buffer only. The reference and the pass operation are
    // not set here; they stay as setStencilState left them.
    renderState(GFX_RS_ALPHABLENDENABLE, 1);
    renderState(GFX_RS_SRCBLEND, GFX_BLEND_ZERO);
    renderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    renderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    // The two codes differ where the depth test fails: 19 keeps the stencil value, 34 replaces it
    // with the reference.
    renderState(GFX_RS_STENCILZFAIL, value == 19 ? GFX_STENCILOP_KEEP : GFX_STENCILOP_REPLACE);
    renderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
    renderState(GFX_RS_ZWRITEENABLE, 0);
    renderState(GFX_RS_STENCILENABLE, 1);
    renderState(GFX_RS_SHADEMODE, GFX_SHADE_FLAT);
    setOption("ZBuffer : fail", value == 34);
    break;
  case 20:
    // One and zero let the source through unchanged, so drawing is opaque again even though the
    // blend switch is not touched.
    renderState(GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    renderState(GFX_RS_DESTBLEND, GFX_BLEND_ZERO);
    renderState(GFX_RS_ZWRITEENABLE, 1);
    renderState(GFX_RS_STENCILENABLE, 0);
    renderState(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    break;
  case 21:
  case 57:
    // 57 writes depth and 21 does not. The compare function and reference come from
    // setStencilState.
    renderState(GFX_RS_ZWRITEENABLE, value == 57);
    renderState(GFX_RS_STENCILENABLE, 1);
    renderState(GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP);
    renderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
    renderState(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    break;
  case 35:
    // Colours stay as they are, as in 19 and 34, but depth is written, so this pass fills the
    // depth buffer alone.
    renderState(GFX_RS_ALPHABLENDENABLE, 1);
    renderState(GFX_RS_SRCBLEND, GFX_BLEND_ZERO);
    renderState(GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    renderState(GFX_RS_ZWRITEENABLE, 1);
    break;
  default: break;
  }
}

void RenderCore::setLightingState(int value) {
  flush2D();
  if (value == 1) {
    renderState(GFX_RS_LIGHTING, 1);
    GfxMaterial m;
    // A white material leaves the light colours unscaled.
    m.diffuse = m.ambient = m.specular = GfxColorValue{1, 1, 1, 1};
    m.power = 20.0f;
    if (device)
      device->setMaterial(m);
    renderState(GFX_RS_SPECULARENABLE, specularSwitch);
  } else {
    // Any value but 1 ends here. specularSwitch is not cleared, so the next 1 restores the
    // setting.
    renderState(GFX_RS_LIGHTING, 0);
    renderState(GFX_RS_SPECULARENABLE, 0);
  }
}

void RenderCore::setStencilState(int value) {
  if (!stencilEnabled)
    return;
  if (value >= 1000 && value <= 2000) {
    flush2D();
    // The reference is carried in the value: 1003 writes 3 wherever the test passes. The compare
    // function stays as last set.
    renderState(GFX_RS_STENCILREF, static_cast<uint32_t>(value - 1000));
    renderState(GFX_RS_STENCILMASK, ALL_ONES);
    renderState(GFX_RS_STENCILWRITEMASK, ALL_ONES);
    renderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    renderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
  } else if (value > 2000) {
    flush2D();
    // Above 2000 the reference is also a test: 2003 passes only where the buffer holds 3.
    renderState(GFX_RS_STENCILREF, static_cast<uint32_t>(value - 2000));
    renderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    renderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    renderState(GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP);
  } else {
    setStencilTable(value);
  }
}

namespace {

// One row of the stencil table: reference, compare function (0: not set),
// whether the masks are set, then the pass, fail and depth-fail operations
// (0: not set).
struct StencilRow {
  int value;
  uint32_t ref, func;
  bool masks;
  // Pass and fail are written for every row, so each row needs a real operation in both; only
  // zfail may be 0.
  uint32_t pass, fail, zfail;
};

// Rows with function 0 choose how the buffer is written and leave the test alone. The first row
// with a matching value is used, so a second row for the same value would never be reached.
const StencilRow stencilRows[] = {
    {22, 1, 0, true, GFX_STENCILOP_INCR, GFX_STENCILOP_KEEP, 0},
    {23, 1, 0, true, GFX_STENCILOP_DECR, GFX_STENCILOP_KEEP, 0},
    {32, 1, 0, true, GFX_STENCILOP_INCRSAT, GFX_STENCILOP_KEEP, 0},
    {33, 1, 0, true, GFX_STENCILOP_DECRSAT, GFX_STENCILOP_KEEP, 0},
    {24, 1, 0, true, GFX_STENCILOP_REPLACE, GFX_STENCILOP_KEEP, 0},
    {65, 0, 0, true, GFX_STENCILOP_REPLACE, GFX_STENCILOP_KEEP, 0},
    {25, 0, GFX_CMP_EQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {26, 1, GFX_CMP_EQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {28, 1, GFX_CMP_NOTEQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {29, 0, GFX_CMP_NOTEQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {30, 1, GFX_CMP_LESSEQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {31, 1, GFX_CMP_GREATEREQUAL, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {258, 1, GFX_CMP_ALWAYS, false, GFX_STENCILOP_KEEP, GFX_STENCILOP_KEEP, 0},
    {74, 0, GFX_CMP_NOTEQUAL, true, GFX_STENCILOP_ZERO, GFX_STENCILOP_INCR, GFX_STENCILOP_INCR},
    {75, 0, GFX_CMP_NOTEQUAL, false, GFX_STENCILOP_REPLACE, GFX_STENCILOP_KEEP, 0},
    {76, 0, GFX_CMP_EQUAL, false, GFX_STENCILOP_REPLACE, GFX_STENCILOP_KEEP, 0},
};

}  // namespace

void RenderCore::setStencilTable(int value) {
  for (const StencilRow &row : stencilRows) {
    if (row.value != value)
      continue;
    // The flush waits until a row is found, so an unknown value does not break up the batch.
    flush2D();
    renderState(GFX_RS_STENCILREF, row.ref);
    if (row.func)
      renderState(GFX_RS_STENCILFUNC, row.func);
    if (row.masks) {
      renderState(GFX_RS_STENCILMASK, ALL_ONES);
      renderState(GFX_RS_STENCILWRITEMASK, ALL_ONES);
    }
    renderState(GFX_RS_STENCILPASS, row.pass);
    renderState(GFX_RS_STENCILFAIL, row.fail);
    // Without an operation in the row, the depth-fail setting of an earlier pass, such as 34,
    // stays in force.
    if (row.zfail)
      renderState(GFX_RS_STENCILZFAIL, row.zfail);
    return;
  }
}

void RenderCore::setTextureStage1State(int value) {
  if (value == 0) {
    // Quads queued with the stage-0 texture are drawn with it first, as
    // every texture bind does.
    flush2D();
    if (device) {
      device->setTexture(0, nullptr);
      device->setTexture(1, nullptr);
    }
    boundTexture[0] = boundTexture[1] = TEXTURE_NONE_BOUND;
    stageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    stageState(1, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
  } else if (value == 1) {
    stageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    // CURRENT is the result of stage 0, so stage 1 combines its own texture with what stage 0
    // produced. The operation is chosen separately by 6 or 46.
    stageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
  } else if (value == 6 || value == 46) {
    GfxTextureOp op = value == 6 ? GFX_TOP_MODULATE : GFX_TOP_ADD;
    stageColorOp[1] = op;
    stageState(1, GFX_TSS_COLOROP, op);
  }
}

void RenderCore::setAlphaTestState(int value) {
  flush2D();
  // One integer carries three kinds of setting: 128 sets the reference, 260 then makes the test
  // greater-or-equal, and 264 turns it on.
  if (value >= 0 && value < 256)
    renderState(GFX_RS_ALPHAREF, static_cast<uint32_t>(value));
  else if (value >= 256 && value <= 263)
    renderState(GFX_RS_ALPHAFUNC, compareOf(value));
  else if (value == 264 || value == 265)
    renderState(GFX_RS_ALPHATESTENABLE, value == 264);
}

// The low 10 bits select one switch; otherwise the rest of the value picks
// the enhanced level.
void RenderCore::setBumpState(int value) {
  int low = value & 1023;
  // What remains is a multiple of 1024. For 1083 the low part is 59 and the rest 1024; the low
  // part matches a switch, so the rest is ignored.
  int high = value - low;
  if (low == 59 || low == 62) {
    setOption("Bump : animated", low == 59);
  } else if (low == 60 || low == 61 || low == 70) {
    setOption("Bump : fast draw", low == 60 ? 1 : low == 61 ? 0 : 2);
  } else {
    if (high == 15360 || high == 7168) {
      setOption("Bump : enhanced value", 0);
      setOption("Bump : fast draw", 0);
    } else if (high == 3072) {
      setOption("Bump : enhanced value", 2);
      setOption("Bump : fast draw", 0);
    } else if (high == 1024) {
      setOption("Bump : enhanced value", 3);
    }
    // None of the exact matches above contains this bit, so it cannot override them; 17408, which
    // is 16384 plus 1024, gets level 3 here.
    if (high & 16384)
      setOption("Bump : enhanced value", 3);
  }
  // Listeners are told on every call, even when no option was set.
  notice.tell(*this, BUMP_OPTIONS_CHANGED);
}

// The batch buffer comes and goes with value 1 and 0. What is queued when it
// is emptied or freed is drawn first, so no quad is lost.
void RenderCore::setBatch2D(int value) {
  if (value == 1) {
    flush2D();
    // A repeated 1 keeps the buffer it has. The size is three vertices a triangle, the step
    // queueTriangle2D uses to find its place.
    if (!batch2D)
      batch2D = new Vertex2D[BATCH_2D_TRIANGLES * 3];
    batch2DCount = 0;
  } else if (value == 0) {
    flush2D();
    delete[] batch2D;
    // The null pointer is what tells drawQuad2D and flush2D that batching is off, so it must
    // follow the delete.
    batch2D = nullptr;
    batch2DCount = 0;
  }
}
