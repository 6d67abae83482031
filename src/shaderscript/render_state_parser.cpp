// [RENDER_STATE] blocks: keyword and value pairs and texture bindings in,
// effect-state lines out.
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"

using namespace shader_lexer;
using namespace render_states;

namespace {
std::string stateError(const std::string &word) { return "Error: RS:'" + word + "'"; }

// The stage of "TEXTURE[n]" for n from 0 to 15, or -1.
int bindingStage(const std::string &word) {
  // Whole words are compared: TEXTURE[3] gives 3, while TEXTURE[16] and TEXTURE[03] give -1.
  for (int n = 0; n < STATE_TEXTURE_SLOTS; n++)
    if (word == "TEXTURE[" + std::to_string(n) + "]")
      return n;
  return -1;
}
}  // namespace

// Reads pairs up to the next header (left unread). A keyword whose value is
// missing (the text ends, or a header follows) is rejected like a bad value.
bool ShaderScriptCompiler::parseRenderStates(const std::string &script, size_t &pos, RenderStateBlock &block,
                                             std::string &message) {
  // A rejected pair does not end the loop: later pairs are still stored, and message ends up
  // naming the last rejection. The block is not cleared here, so slots and stages the text does
  // not mention keep what they held.
  bool result = true;
  std::string word, value;
  auto readValue = [&](std::string &out) {
    size_t start = pos;
    if (!readWord(script, pos, out))
      return false;
    if (!cleanWord(out).empty() && cleanWord(out)[0] == '[') {
      // The header goes back to the text so that the main loop meets it again and stops there.
      pos = start;
      return false;
    }
    return true;
  };
  int states = 0;
  auto tooMany = [&]() {
    // Counting comes before the value is read, so rejected pairs count too, while words that are
    // no keyword do not. On true both callers return at once, since fail() has already made the
    // script fatal.
    if (++states <= shader_limits::MAX_RENDER_STATES)
      return false;
    fail("[RENDER_STATE] section with more than " + std::to_string(shader_limits::MAX_RENDER_STATES) +
         " states");
    return true;
  };
  for (size_t start = pos; ok() && readWord(script, pos, word); start = pos) {
    std::string w = cleanWord(word);
    if (!w.empty() && w[0] == '[') {
      pos = start;
      break;
    }
    // Tested before the slot table, which holds no texture bindings. TEXTURECOORDINATE[0] does not
    // match, as its bracket does not follow TEXTURE directly.
    if (containsText(w, "TEXTURE[")) {
      if (tooMany())
        return false;
      int stage = bindingStage(w);
      if (stage < 0 || !readValue(value)) {
        result = false;
        message = stateError(w);
        continue;
      }
      std::string name = stripBlanks(value);
      // The search stops once this entry is no longer negative, so an earlier binding of the stage
      // must be cleared or the new name would not be looked up. An undeclared name leaves the
      // stage unbound.
      block.textures[stage] = -1;
      for (int i = 0; i < textureCount && block.textures[stage] < 0; i++)
        if (textureNames[i] == name)
          block.textures[stage] = i;
      if (block.textures[stage] < 0) {
        result = false;
        message = stateError(name);
      }
      continue;
    }
    int slot = findStateSlot(w);
    if (slot < 0)
      continue;
    if (tooMany())
      return false;
    if (!readValue(value)) {
      result = false;
      message = stateError(w);
      continue;
    }
    std::string v = cleanWord(value);
    int code = parseStateValue(v);
    // Zero is a valid code (from 0X00), so the test is for negative ones; the slot then keeps its
    // former value. The word UNDEFINED passes and stores 500, for which no line is written.
    if (code < 0) {
      result = false;
      message = stateError(v);
    } else {
      block.values[slot] = code;
    }
  }
  return result;
}

// The stencil and render-target groups follow the single states, so a state such as ZWriteEnable
// can appear a second time, after the line of its own keyword.
void ShaderScriptCompiler::writePassStates(int technique, int pass) {
  const RenderStateBlock &block = stateBlocks[technique][pass];
  for (int s = 0; s < STATE_TEXTURE_SLOTS; s++)
    if (block.textures[s] >= 0)
      appendLine("Texture[" + std::to_string(s) + "] = <" + textureNames[block.textures[s]] + ">;");
  // Stops before slots 41 and 42, which have no effect name and are expanded below. ZBIAS with
  // 0X0A holds 10 and comes out as "Zbias = 0x0A;".
  for (int s = 0; s < SLOT_RENDERTARGET; s++)
    if (block.values[s] != UNDEFINED)
      appendLine(std::string(stateEffectName(s)) + " = " + valueEffectText(block.values[s]) + ";");

  static const char *const STENCIL_SET[] = {"StencilRef = 0x1;", "StencilMask = 0xffffffff;",
                                            "StencilWriteMask = 0xffffffff;"};
  auto stencilTest = [this](const char *ref, const char *func) {
    appendLine(std::string("StencilRef = ") + ref + ";");
    appendLine(std::string("StencilFunc = ") + func + ";");
    appendLine("StencilPass = Replace;");
  };
  // The cases are codes of the VALUES table and must change with it. Code 540 has two uses: for
  // ZFUNC it is the text Always, here it becomes three lines with reference 0x1.
  switch (block.values[SLOT_STENCIL]) {
  case 535:
  case 536:
  case 537:
    for (const char *line : STENCIL_SET)
      appendLine(line);
    appendLine(block.values[SLOT_STENCIL] == 535   ? "StencilPass = Incr;"
               : block.values[SLOT_STENCIL] == 536 ? "StencilPass = Decr;"
                                                   : "StencilPass = Replace;");
    break;
  case 538: stencilTest("0x0", "Equal"); break;
  case 539: stencilTest("0x1", "Equal"); break;
  case 540: stencilTest("0x1", "Always"); break;
  case 541: stencilTest("0x1", "NotEqual"); break;
  case 542: stencilTest("0x0", "NotEqual"); break;
  case 543: stencilTest("0x1", "LessEqual"); break;
  case 544: stencilTest("0x1", "GreaterEqual"); break;
  default: break;
  }

  static const char *const STENCIL_TARGET[] = {
      "AlphaBlendEnable = True;", "SrcBlend = Zero;",      "DestBlend = One;",
      "StencilFunc = Always;",    "StencilZFail = Keep;",  "StencilFail = Keep;",
      "ZWriteEnable = False;",    "StencilEnable = True;", "ShadeMode = Flat;"};
  static const char *const RENDER_TARGET[] = {"ZWriteEnable = True;", "StencilEnable = False;",
                                              "ShadeMode = Gouraud;"};
  static const char *const BOTH_TARGET[] = {"ZWriteEnable = False;", "StencilEnable = True;",
                                            "StencilZFail = Keep;", "StencilFail = Keep;",
                                            "ShadeMode = Gouraud;"};
  static const char *const NO_Z_TEST_TARGET[] = {
      "AlphaBlendEnable = True;", "SrcBlend = Zero;",        "DestBlend = One;",
      "StencilFunc = Always;",    "StencilZFail = Replace;", "StencilFail = Keep;",
      "ZWriteEnable = False;",    "StencilEnable = True;",   "ShadeMode = Flat;"};
  static const char *const Z_BUFFER_TARGET[] = {"AlphaBlendEnable = True;", "SrcBlend = Zero;",
                                                "DestBlend = One;", "ZWriteEnable = True;"};
  // The array arrives as a bare pointer, so n must match its length: a line added to a group needs
  // the count in the switch below raised as well.
  auto lines = [this](const char *const *group, size_t n) {
    for (size_t i = 0; i < n; i++)
      appendLine(group[i]);
  };
  switch (block.values[SLOT_RENDERTARGET]) {
  case 530: lines(STENCIL_TARGET, 9); break;
  case 531: lines(RENDER_TARGET, 3); break;
  case 532: lines(BOTH_TARGET, 5); break;
  case 533: lines(NO_Z_TEST_TARGET, 9); break;
  case 534: lines(Z_BUFFER_TARGET, 4); break;
  default: break;
  }
  appendLine("");
}
