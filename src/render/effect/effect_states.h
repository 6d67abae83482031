// The state names of effect passes and their value words (see
// effect_states.cpp for the tables).
#ifndef QUORVEL_RENDER_EFFECT_EFFECT_STATES_H
#define QUORVEL_RENDER_EFFECT_EFFECT_STATES_H

#include <cstdint>
#include <string>

// Which words a state's value may be; VALUE_NUMBER takes only numbers.
enum EffectValueKind {
  VALUE_NUMBER,
  VALUE_BOOL,
  VALUE_COMPARE,
  VALUE_CULL,
  VALUE_SHADE,
  VALUE_BLEND,
  VALUE_STENCIL_OP,
  VALUE_TEXTURE_OP,
  VALUE_TEXTURE_ARG,
  VALUE_ADDRESS,
  VALUE_FILTER,
};

struct EffectStateInfo {
  bool stage;  // a texture-stage state, written Name[stage]
  int state;   // GfxRenderState or GfxTextureStageState
  EffectValueKind kind;
};

bool findEffectState(const std::string &name, EffectStateInfo *out);
// The code of a value word of that kind.
bool effectValueWord(EffectValueKind kind, const std::string &word, uint32_t *out);

#endif
