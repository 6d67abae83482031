/*
 * Translates the words of a render-state block into numbers and those numbers back into effect
 * text. The parser looks up a keyword's slot and a value's code and stores the code at that slot;
 * when a pass is written, slot and code are turned into the two sides of an effect line. One
 * integer serves both kinds of value: codes below 256 are literal numbers, table words start at
 * 500. The tables are constant, so the lookups share no changing state.
 */
#include "shaderscript/render_states.h"

#include <cstring>

namespace {

// A row's index is its slot, so moving or inserting rows shifts SLOT_RENDERTARGET and
// SLOT_STENCIL. STATE_SLOTS must equal the number of rows: with fewer, the remaining keywords
// would be null pointers, which findStateSlot compares as strings.
struct KeywordRow {
  const char *keyword;
  const char *effectName;
};

// In slot order.
const KeywordRow KEYWORDS[STATE_SLOTS] = {
    {"ALPHAOP[0]", "AlphaOp[0]"},
    {"ALPHAOP[1]", "AlphaOp[1]"},
    {"ALPHAOP[2]", "AlphaOp[2]"},
    {"ALPHAOP[3]", "AlphaOp[3]"},
    {"ALPHAARG1[0]", "AlphaArg1[0]"},
    {"ALPHAARG1[1]", "AlphaArg1[1]"},
    {"ALPHAARG1[2]", "AlphaArg1[2]"},
    {"ALPHAARG1[3]", "AlphaArg1[3]"},
    {"ALPHAARG2[0]", "AlphaArg2[0]"},
    {"ALPHAARG2[1]", "AlphaArg2[1]"},
    {"ALPHAARG2[2]", "AlphaArg2[2]"},
    {"ALPHAARG2[3]", "AlphaArg2[3]"},
    {"COLOROP[0]", "ColorOp[0]"},
    {"COLOROP[1]", "ColorOp[1]"},
    {"COLOROP[2]", "ColorOp[2]"},
    {"COLOROP[3]", "ColorOp[3]"},
    {"COLORARG1[0]", "ColorArg1[0]"},
    {"COLORARG1[1]", "ColorArg1[1]"},
    {"COLORARG1[2]", "ColorArg1[2]"},
    {"COLORARG1[3]", "ColorArg1[3]"},
    {"COLORARG2[0]", "ColorArg2[0]"},
    {"COLORARG2[1]", "ColorArg2[1]"},
    {"COLORARG2[2]", "ColorArg2[2]"},
    {"COLORARG2[3]", "ColorArg2[3]"},
    {"TEXTURECOORDINATE[0]", "TexCoordIndex[0]"},
    {"TEXTURECOORDINATE[1]", "TexCoordIndex[1]"},
    {"TEXTURECOORDINATE[2]", "TexCoordIndex[2]"},
    {"TEXTURECOORDINATE[3]", "TexCoordIndex[3]"},
    {"BLEND", "AlphaBlendEnable"},
    {"SRCBLEND", "SrcBlend"},
    {"DSTBLEND", "DestBlend"},
    {"ZBUFFER", "ZEnable"},
    {"ZBUFFERWRITE", "ZWriteEnable"},
    {"ZBIAS", "Zbias"},
    {"SHADEMODE", "ShadeMode"},
    {"ZFUNC", "ZFunc"},
    {"ALPHATEST", "AlphaTestEnable"},
    {"ALPHAREF", "AlphaRef"},
    {"ALPHAFUNC", "AlphaFunc"},
    {"DITHER", "DitherEnable"},
    {"CULL", "CullMode"},
    {"RENDERTARGET", ""},
    {"STENCIL", ""},
};

// Rows are found by their code or keyword, not by position, so gaps in the numbering do no harm.
// An empty effectText marks a word with no text of its own, such as those writePassStates expands
// into several lines.
struct ValueRow {
  int code;
  const char *keyword;
  const char *effectText;
};

// Codes must stay at 256 or above, or valueEffectText would print them as numbers. Different words
// may share a text: TEXCOO1 and OFFSET_1 both give "1".
const ValueRow VALUES[] = {
    {500, "UNDEFINED", ""},
    {501, "MODULATE", "Modulate"},
    {502, "ADD", "Add"},
    {503, "DOT3", "DotProduct3"},
    {504, "DISABLE", "Disable"},
    {505, "ADDSIGNED", "AddSigned"},
    {506, "MODULATE2X", "Modulate2x"},
    {507, "SUBTRACT", "Subtract"},
    {508, "TRUE", "True"},
    {509, "FALSE", "False"},
    {510, "TEXTURE", "Texture"},
    {511, "DIFFUSE", "Diffuse"},
    {512, "SPECULAR", "Specular"},
    {513, "CURRENT", "Current"},
    {514, "NONE", "None"},
    {515, "CW", "Cw"},
    {516, "CCW", "Ccw"},
    {517, "ZERO", "Zero"},
    {518, "ONE", "One"},
    {519, "SRCALPHA", "SrcAlpha"},
    {520, "INVSRCALPHA", "InvSrcAlpha"},
    {521, "SRCCOLOR", "SrcColor"},
    {522, "INVSRCCOLOR", "InvSrcColor"},
    {523, "DSTALPHA", "DestAlpha"},
    {524, "INVDSTALPHA", "InvDestAlpha"},
    {525, "DSTCOLOR", "DestColor"},
    {526, "INVDSTCOLOR", "invDestColor"},
    {527, "TEXCOO0", "0"},
    {528, "TEXCOO1", "1"},
    {529, "TEXCOO2", "2"},
    {530, "STENCIL", ""},
    {531, "RENDER", ""},
    {532, "BOTH", ""},
    {533, "STENCIL_NOZTEST", ""},
    {534, "ZBUFFER", ""},
    {535, "INCREMENT", ""},
    {536, "DECREMENT", ""},
    {537, "SET_ONE", ""},
    {538, "EQUAL_ZERO", ""},
    {539, "EQUAL_ONE", ""},
    {540, "ALWAYS", "Always"},
    {541, "NOT_ONE", ""},
    {542, "NOT_ZERO", ""},
    {543, "LEQUAL_ONE", ""},
    {544, "GEQUAL_ONE", ""},
    {547, "SMOOTH", "Gouraud"},
    {548, "FLAT", "Flat"},
    {549, "OFFSET_0", "0"},
    {550, "OFFSET_1", "1"},
    {551, "OFFSET_2", "2"},
    {552, "OFFSET_3", "3"},
    {553, "OFFSET_4", "4"},
    {554, "OFFSET_5", "5"},
    {555, "OFFSET_6", "6"},
    {556, "OFFSET_7", "7"},
    {557, "NEVER", "Never"},
    {558, "LESS", "Less"},
    {559, "EQUAL", "Equal"},
    {560, "LEQUAL", "LessEqual"},
    {561, "GREATER", "Greater"},
    {562, "NOTEQUAL", "NotEqual"},
    {563, "GEQUAL", "GreaterEqual"},
    {564, "SELECTARG1", "SelectArg1"},
    {565, "SELECTARG2", "SelectArg2"},
};

}  // namespace

void resetStateBlock(RenderStateBlock &block) {
  // Zero cannot stand for "not set" in either array: it is the value 0x00 in one and the first
  // declared texture in the other.
  for (int &v : block.values)
    v = UNDEFINED;
  for (int &t : block.textures)
    t = -1;
}

namespace render_states {

int findStateSlot(const std::string &keyword) {
  for (int i = 0; i < STATE_SLOTS; i++)
    if (keyword == KEYWORDS[i].keyword)
      return i;
  return -1;
}

// The slot is not checked; it must lie in 0 .. 42, as a successful findStateSlot returns it.
const char *stateEffectName(int slot) { return KEYWORDS[slot].effectName; }
const char *keywordForSlot(int slot) { return KEYWORDS[slot].keyword; }

int hexDigitValue(char c) {
  // '0' is left to the final return, which gives 0 for it as for a character that is no digit.
  // Lower-case letters also end there, hence the need for upper-cased words.
  if (c >= '1' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 0;
}

// The mask keeps the low four bits, so a caller may pass a whole code to get its last digit: 167
// gives '7'.
char hexDigitChar(int value) { return "0123456789ABCDEF"[value & 15]; }

// Table words are tried first, then numbers: 0X7F gives 16 * 7 + 15 = 127. Two digits reach 255 at
// most, so a number cannot collide with a word's code.
int parseStateValue(const std::string &word) {
  for (const ValueRow &row : VALUES)
    if (word == row.keyword)
      return row.code;
  // "0X" and two characters; a missing second character counts 0, as any
  // character that is not a hexadecimal digit does. "0X" alone is no number.
  if (word.size() >= 3 && word[0] == '0' && word[1] == 'X')
    return 16 * hexDigitValue(word[2]) + (word.size() >= 4 ? hexDigitValue(word[3]) : 0);
  return -1;
}

std::string valueEffectText(int code) {
  // 167 is written as 0xA7: 167 >> 4 is 10, the digit A, and the low four bits are 7.
  if (code < 256) {
    std::string hex = "0x";
    hex += hexDigitChar(code >> 4);
    hex += hexDigitChar(code);
    return hex;
  }
  for (const ValueRow &row : VALUES)
    if (row.code == code)
      return row.effectText;
  return "";
}

}  // namespace render_states
