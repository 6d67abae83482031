// Effect text, parsed: the parameters (texture, matrix, vector, dword), the
// techniques with their passes, and per pass the state assignments in text
// order: render states, texture-stage states and stage textures, vertex
// shader constants, and the vertex and pixel shaders with their assembly.
//
// The language is the subset the engine's built-in effects and the shader
// compiler write:
//   TEXTURE tex;  MATRIX WORLD;  VECTOR v;  DWORD d;
//   TECHNIQUE T0 { PASS P0 { ZEnable = True; ColorOp[0] = Modulate;
//     Texture[0] = <tex>; AlphaRef = 0x80; VertexShaderConstant4[0] = <WORLD>;
//     VertexShaderConstant1[8] = { 0.5f, 0, 0, 1 };
//     VertexShader = decl { stream 0; float v0[3]; } asm { vs.1.1 ... };
//     PixelShader = asm { ps.1.4 ... }; } }
// State and value names are matched without regard to case; parameter names
// exactly. "//" starts a comment outside the asm blocks.
#ifndef QUORVEL_RENDER_EFFECT_EFFECT_TEXT_H
#define QUORVEL_RENDER_EFFECT_EFFECT_TEXT_H

#include "render/effect/shader_asm.h"
#include "render/gfx/gfx_layer.h"

#include <cstdint>
#include <string>
#include <vector>

enum EffectParamType { EFFECT_PARAM_TEXTURE, EFFECT_PARAM_MATRIX, EFFECT_PARAM_VECTOR, EFFECT_PARAM_DWORD };

struct EffectParam {
  std::string name;
  EffectParamType type = EFFECT_PARAM_DWORD;
};

enum EffectAssignmentKind {
  EFFECT_SET_RENDER_STATE,   // state: a GfxRenderState
  EFFECT_SET_STAGE_STATE,    // state: a GfxTextureStageState of stage
  EFFECT_SET_TEXTURE,        // the texture of stage
  EFFECT_SET_VS_CONSTANT,    // registers [stage, stage + count) from the value
  EFFECT_SET_VERTEX_SHADER,  // shader: index in EffectDescription::shaders
  EFFECT_SET_PIXEL_SHADER,
};

const int EFFECT_MAX_VS_CONSTANTS = 96;
const int EFFECT_MAX_STAGES = 8;
// Counts an effect text may hold; past one the text is refused. The shader
// compiler writes at most 4 techniques of 4 passes, the engine's own
// effects a few techniques of up to 12 passes; the whole text's bound keeps
// the passes to run (and the time and memory of a hostile text) small.
const int EFFECT_MAX_TECHNIQUES = 16;
const int EFFECT_MAX_PASSES = 16;  // in one technique
const int EFFECT_MAX_PARAMS = 256;
const int EFFECT_MAX_ASSIGNMENTS = 256;        // states, constants and shaders of one pass
const int EFFECT_MAX_TEXT_ASSIGNMENTS = 4096;  // in all passes of the text

struct EffectShader {
  bool pixel = false;
  std::vector<GfxShaderInput> inputs;  // vertex shaders: the decl block
  std::string assembly;                // the text inside asm { }
  ShaderAssembly parsed;
  int line = 0;  // where the asm block starts
};

struct EffectAssignment {
  EffectAssignmentKind kind = EFFECT_SET_RENDER_STATE;
  int state = 0;
  int stage = 0;
  int count = 0;             // registers of a constant assignment
  int param = -1;            // the parameter referenced (<name>), or -1
  uint32_t value = 0;        // the literal value otherwise
  float constants[16] = {};  // the literal registers of a constant assignment
  int shader = -1;
  int line = 0;
};

struct EffectPass {
  std::string name;
  std::vector<EffectAssignment> assignments;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectDescription {
  std::vector<EffectParam> params;
  std::vector<EffectTechnique> techniques;
  std::vector<EffectShader> shaders;

  int findParam(const std::string &name) const;
};

enum EffectParseStatus {
  EFFECT_PARSE_OK = 0,
  EFFECT_PARSE_UNEXPECTED,  // a word or sign that does not belong there
  EFFECT_PARSE_UNCLOSED,    // the text ends inside a block
  EFFECT_PARSE_UNKNOWN_STATE,
  EFFECT_PARSE_UNKNOWN_VALUE,    // a value word the state does not take
  EFFECT_PARSE_UNKNOWN_PARAM,    // <name> of no declared parameter, or of the wrong type
  EFFECT_PARSE_BAD_INDEX,        // a stage or register outside its range
  EFFECT_PARSE_BAD_DECLARATION,  // a decl element that is not a register of a known type
  EFFECT_PARSE_DUPLICATE,        // a parameter declared twice
  EFFECT_PARSE_BAD_SHADER,       // assembly that does not parse (bad register, ...)
  EFFECT_PARSE_TOO_MANY,         // more techniques, passes, parameters or assignments than allowed
};

struct EffectParseResult {
  EffectParseStatus status = EFFECT_PARSE_OK;
  int line = 0;
  std::string message;  // "line N: ..." naming what was wrong
};

// Parses length bytes of text (no terminator needed).
EffectParseResult parseEffectText(const char *text, int length, EffectDescription *out);

#endif
