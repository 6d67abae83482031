// The [RENDER_STATE] vocabulary: state keywords, value words and the block
// of one pass's states.
#ifndef QUORVEL_SHADERSCRIPT_RENDER_STATES_H
#define QUORVEL_SHADERSCRIPT_RENDER_STATES_H

#include <string>

constexpr int UNDEFINED = 500;
constexpr int STATE_SLOTS = 43;  // keyword slots 0 .. 42
constexpr int STATE_TEXTURE_SLOTS = 16;
constexpr int SLOT_RENDERTARGET = 41;  // composite, written as a group
constexpr int SLOT_STENCIL = 42;       // composite, written as a group

// One pass's states: value codes per keyword slot, and the declared
// texture (its index in the compiler's texture table, -1 none) per stage.
struct RenderStateBlock {
  int values[STATE_SLOTS];
  int textures[STATE_TEXTURE_SLOTS];
};

void resetStateBlock(RenderStateBlock &block);

namespace render_states {
// Slot of a cleaned, upper-cased keyword, or -1.
int findStateSlot(const std::string &keyword);
const char *stateEffectName(int slot);
const char *keywordForSlot(int slot);
// Code of a cleaned, upper-cased value word (a table word, or "0X" and two
// hexadecimal characters), or -1.
int parseStateValue(const std::string &word);
// Effect text of a value code: the table's text for codes of 256 and more,
// "0x" and two hexadecimal digits below.
std::string valueEffectText(int code);
int hexDigitValue(char c);
char hexDigitChar(int value);
}  // namespace render_states

#endif
