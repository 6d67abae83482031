// The names of the states an effect pass may set, and the value words each
// takes, mapped onto the graphics layer's codes. Matching ignores case.
#include "render/effect/effect_states.h"

#include "render/gfx/gfx_layer.h"

#include <strings.h>

namespace {

// Translates the words of an effect text into graphics-layer codes by a linear search over two
// constant tables. A lookup goes in two steps: findEffectState turns a state name into its code,
// tells whether it belongs to a texture stage and gives the kind of value it takes; that kind then
// goes to effectValueWord with the value's word to get the number to set. The kind is the only
// link between the tables.
struct StateName {
  const char *name;
  // Tells which enumeration the code in state comes from: GfxTextureStageState when true,
  // GfxRenderState when false. The code alone does not show its origin, so the two must travel
  // together.
  bool stage;
  int state;
  // Picks the group of VALUES whose words this state accepts; ColorOp and AlphaOp share one group,
  // so both take Modulate.
  EffectValueKind kind;
};

// Names must differ even with case ignored, because the search stops at the first match; otherwise
// the order is free. Texture, VertexShader, PixelShader and the VertexShaderConstant forms have no
// row, so looking them up here fails and they have to be recognised elsewhere.
const StateName STATES[] = {
    {"ZEnable", false, GFX_RS_ZENABLE, VALUE_BOOL},
    {"ZWriteEnable", false, GFX_RS_ZWRITEENABLE, VALUE_BOOL},
    {"ZFunc", false, GFX_RS_ZFUNC, VALUE_COMPARE},
    {"ZBias", false, GFX_RS_ZBIAS, VALUE_NUMBER},
    {"CullMode", false, GFX_RS_CULLMODE, VALUE_CULL},
    {"ShadeMode", false, GFX_RS_SHADEMODE, VALUE_SHADE},
    {"AlphaBlendEnable", false, GFX_RS_ALPHABLENDENABLE, VALUE_BOOL},
    {"SrcBlend", false, GFX_RS_SRCBLEND, VALUE_BLEND},
    {"DestBlend", false, GFX_RS_DESTBLEND, VALUE_BLEND},
    {"AlphaTestEnable", false, GFX_RS_ALPHATESTENABLE, VALUE_BOOL},
    {"AlphaRef", false, GFX_RS_ALPHAREF, VALUE_NUMBER},
    {"AlphaFunc", false, GFX_RS_ALPHAFUNC, VALUE_COMPARE},
    {"DitherEnable", false, GFX_RS_DITHERENABLE, VALUE_BOOL},
    {"Lighting", false, GFX_RS_LIGHTING, VALUE_BOOL},
    {"SpecularEnable", false, GFX_RS_SPECULARENABLE, VALUE_BOOL},
    {"Ambient", false, GFX_RS_AMBIENT, VALUE_NUMBER},
    {"StencilEnable", false, GFX_RS_STENCILENABLE, VALUE_BOOL},
    {"StencilFunc", false, GFX_RS_STENCILFUNC, VALUE_COMPARE},
    {"StencilRef", false, GFX_RS_STENCILREF, VALUE_NUMBER},
    {"StencilMask", false, GFX_RS_STENCILMASK, VALUE_NUMBER},
    {"StencilWriteMask", false, GFX_RS_STENCILWRITEMASK, VALUE_NUMBER},
    {"StencilFail", false, GFX_RS_STENCILFAIL, VALUE_STENCIL_OP},
    {"StencilZFail", false, GFX_RS_STENCILZFAIL, VALUE_STENCIL_OP},
    {"StencilPass", false, GFX_RS_STENCILPASS, VALUE_STENCIL_OP},
    {"Wrap0", false, GFX_RS_WRAP0, VALUE_NUMBER},
    {"Wrap1", false, GFX_RS_WRAP1, VALUE_NUMBER},
    {"FogEnable", false, GFX_RS_FOGENABLE, VALUE_BOOL},
    {"NormalizeNormals", false, GFX_RS_NORMALIZENORMALS, VALUE_BOOL},
    {"ColorWriteEnable", false, GFX_RS_COLORWRITEENABLE, VALUE_NUMBER},
    {"ColorOp", true, GFX_TSS_COLOROP, VALUE_TEXTURE_OP},
    {"ColorArg1", true, GFX_TSS_COLORARG1, VALUE_TEXTURE_ARG},
    {"ColorArg2", true, GFX_TSS_COLORARG2, VALUE_TEXTURE_ARG},
    {"AlphaOp", true, GFX_TSS_ALPHAOP, VALUE_TEXTURE_OP},
    {"AlphaArg1", true, GFX_TSS_ALPHAARG1, VALUE_TEXTURE_ARG},
    {"AlphaArg2", true, GFX_TSS_ALPHAARG2, VALUE_TEXTURE_ARG},
    {"TexCoordIndex", true, GFX_TSS_TEXCOORDINDEX, VALUE_NUMBER},
    {"AddressU", true, GFX_TSS_ADDRESSU, VALUE_ADDRESS},
    {"AddressV", true, GFX_TSS_ADDRESSV, VALUE_ADDRESS},
    {"MagFilter", true, GFX_TSS_MAGFILTER, VALUE_FILTER},
    {"MinFilter", true, GFX_TSS_MINFILTER, VALUE_FILTER},
    {"MipFilter", true, GFX_TSS_MIPFILTER, VALUE_FILTER},
};

// The same word may stand under several kinds with separate codes: Zero is both a blend factor and
// a stencil operation, None both a cull mode and a filter.
struct ValueName {
  EffectValueKind kind;
  const char *name;
  uint32_t value;
};

// VALUE_NUMBER has no row, so a state of that kind, such as AlphaRef, matches no word. A new kind
// needs rows here, or every word given for it is refused.
const ValueName VALUES[] = {
    {VALUE_BOOL, "True", 1},
    {VALUE_BOOL, "False", 0},
    {VALUE_COMPARE, "Never", GFX_CMP_NEVER},
    {VALUE_COMPARE, "Less", GFX_CMP_LESS},
    {VALUE_COMPARE, "Equal", GFX_CMP_EQUAL},
    {VALUE_COMPARE, "LessEqual", GFX_CMP_LESSEQUAL},
    {VALUE_COMPARE, "Greater", GFX_CMP_GREATER},
    {VALUE_COMPARE, "NotEqual", GFX_CMP_NOTEQUAL},
    {VALUE_COMPARE, "GreaterEqual", GFX_CMP_GREATEREQUAL},
    {VALUE_COMPARE, "Always", GFX_CMP_ALWAYS},
    {VALUE_CULL, "None", GFX_CULL_NONE},
    {VALUE_CULL, "Cw", GFX_CULL_CW},
    {VALUE_CULL, "Ccw", GFX_CULL_CCW},
    {VALUE_SHADE, "Flat", GFX_SHADE_FLAT},
    {VALUE_SHADE, "Gouraud", GFX_SHADE_GOURAUD},
    {VALUE_BLEND, "Zero", GFX_BLEND_ZERO},
    {VALUE_BLEND, "One", GFX_BLEND_ONE},
    {VALUE_BLEND, "SrcColor", GFX_BLEND_SRCCOLOR},
    {VALUE_BLEND, "InvSrcColor", GFX_BLEND_INVSRCCOLOR},
    {VALUE_BLEND, "SrcAlpha", GFX_BLEND_SRCALPHA},
    {VALUE_BLEND, "InvSrcAlpha", GFX_BLEND_INVSRCALPHA},
    {VALUE_BLEND, "DestAlpha", GFX_BLEND_DESTALPHA},
    {VALUE_BLEND, "InvDestAlpha", GFX_BLEND_INVDESTALPHA},
    {VALUE_BLEND, "DestColor", GFX_BLEND_DESTCOLOR},
    {VALUE_BLEND, "InvDestColor", GFX_BLEND_INVDESTCOLOR},
    {VALUE_STENCIL_OP, "Keep", GFX_STENCILOP_KEEP},
    {VALUE_STENCIL_OP, "Zero", GFX_STENCILOP_ZERO},
    {VALUE_STENCIL_OP, "Replace", GFX_STENCILOP_REPLACE},
    {VALUE_STENCIL_OP, "IncrSat", GFX_STENCILOP_INCRSAT},
    {VALUE_STENCIL_OP, "DecrSat", GFX_STENCILOP_DECRSAT},
    {VALUE_STENCIL_OP, "Invert", GFX_STENCILOP_INVERT},
    {VALUE_STENCIL_OP, "Incr", GFX_STENCILOP_INCR},
    {VALUE_STENCIL_OP, "Decr", GFX_STENCILOP_DECR},
    {VALUE_TEXTURE_OP, "Disable", GFX_TOP_DISABLE},
    {VALUE_TEXTURE_OP, "SelectArg1", GFX_TOP_SELECTARG1},
    {VALUE_TEXTURE_OP, "SelectArg2", GFX_TOP_SELECTARG2},
    {VALUE_TEXTURE_OP, "Modulate", GFX_TOP_MODULATE},
    {VALUE_TEXTURE_OP, "Modulate2x", GFX_TOP_MODULATE2X},
    {VALUE_TEXTURE_OP, "Modulate4x", GFX_TOP_MODULATE4X},
    {VALUE_TEXTURE_OP, "Add", GFX_TOP_ADD},
    {VALUE_TEXTURE_OP, "AddSigned", GFX_TOP_ADDSIGNED},
    {VALUE_TEXTURE_OP, "Subtract", GFX_TOP_SUBTRACT},
    {VALUE_TEXTURE_OP, "BlendDiffuseAlpha", GFX_TOP_BLENDDIFFUSEALPHA},
    {VALUE_TEXTURE_OP, "BlendTextureAlpha", GFX_TOP_BLENDTEXTUREALPHA},
    {VALUE_TEXTURE_OP, "BlendCurrentAlpha", GFX_TOP_BLENDCURRENTALPHA},
    {VALUE_TEXTURE_OP, "DotProduct3", GFX_TOP_DOTPRODUCT3},
    {VALUE_TEXTURE_ARG, "Diffuse", GFX_TA_DIFFUSE},
    {VALUE_TEXTURE_ARG, "Current", GFX_TA_CURRENT},
    {VALUE_TEXTURE_ARG, "Texture", GFX_TA_TEXTURE},
    {VALUE_TEXTURE_ARG, "TFactor", GFX_TA_TFACTOR},
    {VALUE_TEXTURE_ARG, "Specular", GFX_TA_SPECULAR},
    {VALUE_ADDRESS, "Wrap", GFX_TADDRESS_WRAP},
    {VALUE_ADDRESS, "Mirror", GFX_TADDRESS_MIRROR},
    {VALUE_ADDRESS, "Clamp", GFX_TADDRESS_CLAMP},
    {VALUE_FILTER, "None", GFX_TEXF_NONE},
    {VALUE_FILTER, "Point", GFX_TEXF_POINT},
    {VALUE_FILTER, "Linear", GFX_TEXF_LINEAR},
};

}  // namespace

// The whole name has to match, without its index: colorop gives stage true, GFX_TSS_COLOROP and
// VALUE_TEXTURE_OP, while ColorOp[0] finds nothing. On false, out is left as it was.
bool findEffectState(const std::string &name, EffectStateInfo *out) {
  for (const StateName &s : STATES)
    if (strcasecmp(s.name, name.c_str()) == 0) {
      *out = {s.stage, s.state, s.kind};
      return true;
    }
  return false;
}

// Kind and word must both match: none gives GFX_CULL_NONE under VALUE_CULL, GFX_TEXF_NONE under
// VALUE_FILTER and false under VALUE_BLEND.
bool effectValueWord(EffectValueKind kind, const std::string &word, uint32_t *out) {
  for (const ValueName &v : VALUES)
    if (v.kind == kind && strcasecmp(v.name, word.c_str()) == 0) {
      *out = v.value;
      return true;
    }
  // Numerals are not converted, so the text 1 for a VALUE_BOOL state also ends here with out
  // untouched.
  return false;
}
