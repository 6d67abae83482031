// The interpreter target: each pass's vertex code recorded as steps of a
// ShaderInterpreter instead of written as text.
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"

using namespace shader_lexer;

namespace {

// The effect mnemonics that are one step each.
const struct {
  const char *mnemonic;
  int op;
} STEPS[] = {
    {"mov", OP_MOV}, {"add", OP_ADD}, {"sub", OP_SUB},   {"mul", OP_MUL},   {"rcp", OP_RCP}, {"rsq", OP_RSQ},
    {"sge", OP_SGE}, {"slt", OP_SLT}, {"max", OP_MAX},   {"min", OP_MIN},   {"dp3", OP_DP3}, {"exp", OP_EXP},
    {"log", OP_LOG}, {"lit", OP_LIT}, {"m4x4", OP_M4X4}, {"m3x3", OP_M3X3},
};

}  // namespace

// An empty b reaches execute as a null pointer, so one-source and two-source operations share this
// path. A step taken while no pass is open fails here.
void ShaderScriptCompiler::step(int op, const std::string &dest, const std::string &a, const std::string &b) {
  if (!ok())
    return;
  if (!currentInterpreter)
    return fail("internal: no interpreter program for " + dest);
  std::string error;
  if (!currentInterpreter->execute(op, dest, a, b.empty() ? nullptr : &b, error))
    fail("interpreter: " + error);
}

// The operands are a destination and one or two sources. A mnemonic outside STEPS, such as mad,
// fails; the cross product, which emits mul and mad for the other targets, calls step with
// OP_CROSS instead.
void ShaderScriptCompiler::emitStep(const std::string &mnemonic, const std::string &operands) {
  if (!ok())
    return;
  std::vector<std::string> ops = splitTopLevel(operands, ',');
  for (const auto &s : STEPS) {
    if (mnemonic != s.mnemonic)
      continue;
    if (ops.size() < 2 || ops.size() > 3)
      return fail("internal: " + mnemonic + " " + operands);
    return step(s.op, ops[0], ops[1], ops.size() == 3 ? ops[2] : std::string());
  }
  fail("interpreter: '" + mnemonic + " " + operands + "' has no step");
}

// Constants with a value are loaded; VECTOR and DWORD parameters start at
// zero, so that the caller may set them.
void ShaderScriptCompiler::generateInterpreterPass(int technique, int pass) {
  const PassSections &sections = passSections[technique][pass];
  clearVariables();
  maxTemporaries = 0;
  inPixelShader = false;
  // The new program goes at the end whatever pass says, and interpreter() looks it up by position,
  // so passes must be generated in order from 0.
  interpreters.push_back(std::unique_ptr<ShaderInterpreter>(new ShaderInterpreter()));
  currentInterpreter = interpreters.back().get();
  for (int i = 0; i < constantRegistersUsed; i++) {
    // The low 16 bits hold the kind and the high bits an array's element count: (8 << 16) | 1 is
    // an array of 8 matrices, and the mask leaves 1.
    int kind = constantKinds[i] & 0xffff;
    if (constantKinds[i] == 0)
      continue;
    const Vector4 &v = constantValues[i];
    if (constantHasValue[i])
      currentInterpreter->setConstant(i, v.x, v.y, v.z, v.w);
    else if (kind == 2 || kind == 3)
      currentInterpreter->setConstant(i, 0, 0, 0, 0);
  }
  // lookupName asks isShadowedOutput when a section first names an output, so this has to come
  // before any section is compiled. The variables are cleared once per pass, not between sections.
  shadowOutputsRead(sections);
  for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4 && ok(); s++)
    if (sections.present[s])
      compileSection(sections.text[s]);
  writeShadowedOutputs();
  currentInterpreter = nullptr;
}

// Gives null for a negative pass or one not generated yet; the compiler keeps ownership of the
// program.
const ShaderInterpreter *ShaderScriptCompiler::interpreter(int pass) const {
  return pass >= 0 && pass < int(interpreters.size()) ? interpreters[size_t(pass)].get() : nullptr;
}

ShaderInterpreter *ShaderScriptCompiler::interpreter(int pass) {
  return pass >= 0 && pass < int(interpreters.size()) ? interpreters[size_t(pass)].get() : nullptr;
}
