// Which components of its registers an instruction reads and writes. Each
// named variable (and each variable that stands for an output the code
// reads back) keeps the components its statements wrote; an instruction
// that reads a component none of them wrote fails the compile, since the
// register holds there whatever an earlier use left.
#include <algorithm>
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;

namespace {

// A register text split into its register and its selector letters:
// -r3.yzx, 1-r0.a, r1.x_bx2, c[7+a0.x].y.
struct RegisterText {
  std::string reg, letters;
};

RegisterText splitRegisterText(const std::string &text) {
  std::string t = text;
  if (startsWith(t, "1-"))
    t.erase(0, 2);
  else if (startsWith(t, "-"))
    t.erase(0, 1);
  size_t close = t.find(']');
  size_t modifier = t.find('_', close == std::string::npos ? 0 : close);
  if (modifier != std::string::npos)
    t.erase(modifier);
  size_t dot = selectorStart(t);
  RegisterText r;
  r.reg = t.substr(0, dot);
  if (dot != std::string::npos)
    r.letters = t.substr(dot + 1);
  return r;
}

// The positions of a source an instruction reads (bit k: the k-th letter of
// its selector, the last letter repeated): those it writes for an
// instruction that works component by component, fixed ones for the others.
int positionsRead(const std::string &mnemonic, size_t source, int destMask) {
  if (mnemonic == "rcp" || mnemonic == "rsq" || mnemonic == "exp" || mnemonic == "log" ||
      mnemonic == "expp" || mnemonic == "logp")
    return 8;
  if (mnemonic == "dp3" || mnemonic == "dp3_sat" || mnemonic == "texld" || mnemonic == "texcrd")
    return 7;
  if (mnemonic == "dp4")
    return 15;
  if (mnemonic == "m4x4" || mnemonic == "m3x3")
    return source == 1 ? (mnemonic == "m4x4" ? 15 : 7) : 0;  // the matrix is constants
  if (mnemonic == "lit")
    return 11;
  return destMask;
}

}  // namespace

// Inside a macro its bindings first, then the variables of the code.
ShaderVariable *ShaderScriptCompiler::variableInRegister(const std::string &reg) {
  if (inMacro)
    for (ShaderVariable &v : macroBindings)
      if (v.kind == 2 && v.reg == reg)
        return &v;
  for (ShaderVariable &v : variables)
    if (v.kind == 2 && v.reg == reg)
      return &v;
  return nullptr;
}

void ShaderScriptCompiler::noteRead(const std::string &source, int positions) {
  RegisterText r = splitRegisterText(source);
  const ShaderVariable *v = variableInRegister(r.reg);
  if (!v || !ok())
    return;
  int read = 0;
  for (size_t k = 0; k < 4; k++)
    if (positions & (1 << k))
      read |=
          r.letters.empty() ? 1 << k : componentMask(r.letters.substr(std::min(k, r.letters.size() - 1), 1));
  int missing = read & ~v->writtenMask;
  if (missing)
    fail(quoted(v->name) + " is read in ." + maskLetters(missing) + ", which no statement assigned");
}

void ShaderScriptCompiler::noteWrite(const std::string &dest) {
  RegisterText r = splitRegisterText(dest);
  if (ShaderVariable *v = variableInRegister(r.reg))
    v->writtenMask |= componentMask(r.letters);
}

void ShaderScriptCompiler::trackComponents(const std::string &mnemonic, const std::string &operands) {
  std::vector<std::string> ops = splitTopLevel(operands, ',');
  if (ops.empty())
    return;
  int destMask = componentMask(splitRegisterText(ops[0]).letters);
  for (size_t i = 1; i < ops.size(); i++)
    noteRead(ops[i], positionsRead(mnemonic, i, destMask));
  noteWrite(ops[0]);
}
