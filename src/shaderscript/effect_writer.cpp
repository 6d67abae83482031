// The line list of the effect text and its fixed pieces: passes, the
// vertex-shader head with its constant bindings and input declarations, the
// pixel-shader head, and the indented join.
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

namespace L = shader_limits;

namespace {

bool worksPerComponent(const std::string &m) {
  return m == "mov" || m == "add" || m == "sub" || m == "mul" || m == "mad" || m == "min" || m == "max" ||
         m == "sge" || m == "slt";
}

}  // namespace

void ShaderScriptCompiler::appendLine(const std::string &line) {
  if (line.size() > L::MAX_LINE) {
    fail("effect line longer than " + std::to_string(L::MAX_LINE) + " characters: " + quoted(line));
    return;
  }
  outputLines.push_back(line);
}

void ShaderScriptCompiler::appendInstruction(const std::string &line) {
  if (ok())
    appendLine(line);
}

// Every instruction is written in the effect form; the other targets
// translate it.
void ShaderScriptCompiler::emit(const char *mnemonic, const std::string &operands) {
  if (!ok())
    return;
  trackComponents(mnemonic, operands);
  if (compileTarget == TARGET_ARB)
    return emitArb(mnemonic, operands);
  if (compileTarget == TARGET_INTERPRETER)
    return emitStep(mnemonic, operands);
  if (!inPixelShader)
    return emitVertexInstruction(mnemonic, operands);
  appendInstruction(std::string(mnemonic) + " " + operands);
}

// vs.1.1 reads at most one constant register and one input register in an
// instruction (a matrix counts as one constant). A further one is moved
// first: into the destination when the instruction works component by
// component and reads nothing else from that register, else into a new
// temporary.
void ShaderScriptCompiler::emitVertexInstruction(const std::string &mnemonic, const std::string &operands) {
  std::vector<std::string> ops = shader_lexer::splitTopLevel(operands, ',');
  if (ops.size() < 3)
    return appendInstruction(mnemonic + " " + operands);
  std::string kept[2];  // the constant and the input register read as they stand
  size_t sources = ops.size();
  if (mnemonic == "m4x4" || mnemonic == "m3x3")
    kept[0] = registerOf(ops[--sources]);
  const std::string destRegister = registerOf(ops[0]);
  bool destFree = worksPerComponent(mnemonic) && !destRegister.empty() && destRegister[0] == 'r';
  for (size_t i = 1; i < ops.size(); i++)
    destFree = destFree && registerOf(ops[i]) != destRegister;
  for (size_t i = 1; i < sources && ok(); i++) {
    std::string reg = registerOf(ops[i]);
    int kind = reg.empty() ? -1 : reg[0] == 'c' ? 0 : reg[0] == 'v' ? 1 : -1;
    if (kind < 0)
      continue;
    if (kept[kind].empty() || kept[kind] == reg) {
      kept[kind] = reg;
      continue;
    }
    bool negative = ops[i][0] == '-';
    std::string via = destFree ? destRegister : "r" + std::to_string(allocateTemporary());
    appendInstruction("mov " + (destFree ? ops[0] : via) + "," + (negative ? ops[i].substr(1) : ops[i]));
    destFree = false;
    ops[i] = (negative ? "-" : "") + via;
  }
  std::string line = mnemonic + " " + ops[0];
  for (size_t i = 1; i < ops.size(); i++)
    line += "," + ops[i];
  appendInstruction(line);
}

void ShaderScriptCompiler::openPass(int pass) {
  appendLine("PASS P" + std::to_string(pass));
  appendLine("{");
}

void ShaderScriptCompiler::writeVertexShader(int format, int /*sectionMask*/) {
  maxTemporaries = 0;
  appendLine("");
  for (int i = 0; i < constantRegistersUsed; i++) {
    if (constantKinds[i] == 0)
      continue;
    std::string head = "VertexShaderConstant" + std::to_string(registerCountOfKind(constantKinds[i])) + "[" +
                       std::to_string(i) + "] = ";
    if (constantHasValue[i])
      appendLine(head + "{ " + constantValueTexts[i] + " };");
    else
      appendLine(head + "<" + constantNames[i] + ">;");
  }
  appendLine("");
  appendLine("VertexShader =");
  appendLine("decl");
  appendLine("{");
  bool dcl = (format & COMPILE_DCL) != 0;
  bool morph = (format & FORMAT_MORPH) != 0;
  if (!dcl && morph) {
    for (const char *l : {"stream 0;", "float v0[3];", "float v3[3];", "float v7[2];", "stream 1;",
                          "float v1[3];", "float v4[3];", "float v8[2];"})
      appendLine(l);
  }
  static const struct {
    int bit;
    const char *decl[2];
    const char *dcl[2];
  } INPUTS[] = {
      {FORMAT_XYZ, {"float v0[3];", nullptr}, {"dcl_position v0", nullptr}},
      {FORMAT_BLEND, {"float v1[4];", "ubyte v2[4];"}, {"dcl_blendweight v1", "dcl_blendindices v2"}},
      {FORMAT_NORMAL, {"float v3[3];", nullptr}, {"dcl_normal v3", nullptr}},
      {FORMAT_DIFFUSE, {"d3dcolor v5[1];", nullptr}, {"dcl_color0 v5", nullptr}},
      {FORMAT_SPECULAR, {"d3dcolor v6[1];", nullptr}, {"dcl_color1 v6", nullptr}},
      {FORMAT_TEX0, {"float v7[2];", nullptr}, {"dcl_texcoord0 v7", nullptr}},
      {FORMAT_TEX1, {"float v8[2];", nullptr}, {"dcl_texcoord1 v8", nullptr}},
      {FORMAT_TEX2, {"float v9[2];", nullptr}, {"dcl_texcoord2 v9", nullptr}},
  };
  if (!dcl && !morph)
    for (const auto &in : INPUTS)
      if (format & in.bit)
        for (const char *l : in.decl)
          if (l)
            appendLine(l);
  appendLine("}");
  appendLine("asm");
  appendLine("{");
  appendLine("vs.1.1");
  if (dcl && morph) {
    for (const char *l :
         {"dcl_position0 v0", "dcl_position1 v1", "dcl_normal0 v3", "dcl_normal1 v4", "dcl_texcoord v7"})
      appendLine(l);
  } else if (dcl) {
    for (const auto &in : INPUTS)
      if (format & in.bit)
        for (const char *l : in.dcl)
          if (l)
            appendLine(l);
  }
}

void ShaderScriptCompiler::closeVertexShader() {
  appendLine("};");
  appendLine("");
}

// Out becomes the first named variable, r0, before the pixel code is read.
void ShaderScriptCompiler::writePixelShader() {
  maxTemporaries = 0;
  for (const char *l : {"PixelShader =", "asm", "{", "ps.1.4", ""})
    appendLine(l);
  clearVariables();
  resolveOperand("Out", false);
  nextTemporary = namedVariableCount;
  phaseEmitted = false;
  for (int i = 0; i < pixelConstantCount; i++)
    if (!pixelConstantNames[i].empty())
      appendLine("def  c" + std::to_string(i) + ", " + pixelConstantValueTexts[i]);
  appendLine("");
}

void ShaderScriptCompiler::closePixelShader() { appendLine("};"); }

void ShaderScriptCompiler::closePass() {
  appendLine("");
  appendLine("}");
}

// A line that begins with "{" opens a level of two blanks after it is
// written; one that begins with "}" closes it before.
std::string ShaderScriptCompiler::buildOutputText(int program) const {
  if (fatal)
    return std::string();
  std::vector<std::string> arbLines;
  if (compileTarget != TARGET_EFFECT)
    arbLines = buildArbProgram(program);
  const std::vector<std::string> &lines = compileTarget == TARGET_EFFECT ? outputLines : arbLines;
  size_t length = 0;
  int level = 0;
  for (const std::string &line : lines) {
    if (!line.empty() && line[0] == '}')
      level = level >= 2 ? level - 2 : 0;
    length += size_t(level) + line.size() + 1;
    if (!line.empty() && line[0] == '{')
      level += 2;
  }
  std::string text;
  text.reserve(length);
  level = 0;
  for (const std::string &line : lines) {
    if (!line.empty() && line[0] == '}')
      level = level >= 2 ? level - 2 : 0;
    text.append(size_t(level), ' ');
    text += line;
    text += '\n';
    if (!line.empty() && line[0] == '{')
      level += 2;
  }
  return text;
}
