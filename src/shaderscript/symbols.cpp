// Constant registers, pixel constants and the register name maps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_names.h"

namespace {
// Registers per element of a symbol kind: none, MATRIX, VECTOR/CONST, DWORD.
const int REGISTER_COUNT[4] = {0, 4, 1, 1};
}  // namespace

// The low 16 bits are the kind, and declareConstantArray keeps the element count above them. The
// result is for one element: a MATRIX array of 3 has kind 1 + (3 << 16) = 196609 and still gives
// 4. Kinds outside the table give 0.
int registerCountOfKind(int kind) {
  int k = kind & 0xffff;
  return k >= 0 && k < 4 ? REGISTER_COUNT[k] : 0;
}

// The shortest decimal text that reads back as the same float, always with
// a decimal point so that it reads as a float literal.
std::string floatText(float v) {
  char buf[48];
  // Nine significant digits tell any two finite floats apart, so the loop needs no more; 0.1f
  // already stops at precision 1 with "0.1".
  for (int precision = 1; precision <= 9; precision++) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
    if (std::strtof(buf, nullptr) == v)
      break;
  }
  std::string s = buf;
  // The point goes before an exponent, not at the end: 2 becomes "2.0", while 100 prints as
  // "1e+02" and becomes "1.0e+02".
  if (s.find('.') == std::string::npos) {
    size_t e = s.find('e');
    s.insert(e == std::string::npos ? s.size() : e, ".0");
  }
  return s;
}

// Registers are given out in order of declaration. With 92 in use a MATRIX still fits, as c92 to
// c95; with 93 it fails and nothing is recorded.
void ShaderScriptCompiler::declareConstant(const std::string &name, int kind) {
  int size = registerCountOfKind(kind);
  if (constantRegistersUsed + size > shader_limits::MAX_CONSTANT_REGISTERS) {
    fail("'" + name + "' needs constant registers past c" +
         std::to_string(shader_limits::MAX_CONSTANT_REGISTERS - 1));
    return;
  }
  // Name and kind are stored at the first register only; the other three of a MATRIX are merely
  // counted as used.
  constantNames[constantRegistersUsed] = name;
  constantKinds[constantRegistersUsed] = kind;
  constantRegistersUsed += size;
}

void ShaderScriptCompiler::declareConstantArray(const std::string &name, int kind, int count) {
  int size = registerCountOfKind(kind) * count;
  if (count < 1 || constantRegistersUsed + size > shader_limits::MAX_CONSTANT_REGISTERS) {
    fail("'" + name + "[" + std::to_string(count) + "]' needs constant registers past c" +
         std::to_string(shader_limits::MAX_CONSTANT_REGISTERS - 1));
    return;
  }
  constantNames[constantRegistersUsed] = name;
  // The count shares the field with the kind, which is why registerCountOfKind masks it off.
  constantKinds[constantRegistersUsed] = kind + (count << 16);
  constantRegistersUsed += size;
}

// Effect form: "x,y,z,w", each number with the letter f when asked;
// otherwise "{ x,y,z,w }".
std::string ShaderScriptCompiler::valueText(const Vector4 &v, bool withSuffix) const {
  const float c[4] = {v.x, v.y, v.z, v.w};
  std::string s;
  bool effect = (compileFlags & COMPILE_EFFECT) != 0;
  for (int i = 0; i < 4; i++) {
    if (i)
      s += ',';
    s += floatText(c[i]);
    if (effect && withSuffix)
      s += 'f';
  }
  return effect ? s : "{ " + s + " }";
}

void ShaderScriptCompiler::setConstantValue(int reg, const Vector4 &value) {
  // A value for a register not yet declared is dropped without a message, so the declaration has
  // to come first.
  if (reg < 0 || reg >= constantRegistersUsed)
    return;
  constantHasValue[reg] = true;
  constantValueTexts[reg] = valueText(value, true);
  constantValues[reg] = value;
}

void ShaderScriptCompiler::declarePixelConstant(const std::string &name, const Vector4 &value) {
  if (pixelConstantCount >= shader_limits::MAX_PIXEL_CONSTANTS) {
    fail("PSCONST '" + name + "': more than " + std::to_string(shader_limits::MAX_PIXEL_CONSTANTS) +
         " pixel constants");
    return;
  }
  pixelConstantNames[pixelConstantCount] = name;
  // Stored without the letter f, unlike the text setConstantValue keeps.
  pixelConstantValueTexts[pixelConstantCount] = valueText(value, false);
  pixelConstantValues[pixelConstantCount] = value;
  pixelConstantCount++;
}

// The scan runs to the end, so the latest of several equal names wins. The result is the symbol's
// first register, or -1; registers with kind 0 are passed over.
int ShaderScriptCompiler::findConstant(const std::string &name) {
  int found = -1;
  for (int i = 0; i < constantRegistersUsed; i++)
    if (constantKinds[i] != 0 && constantNames[i] == name)
      found = i;
  return found;
}

int ShaderScriptCompiler::findPixelConstant(const std::string &name) {
  int found = -1;
  for (int i = 0; i < pixelConstantCount; i++)
    if (pixelConstantNames[i] == name)
      found = i;
  return found;
}

namespace {
// The last match wins here as well. The pointer leads into the map itself and holds only until
// registerNameMaps clears or refills it; null means the name is not there.
const std::string *findInMap(const std::vector<std::pair<std::string, std::string>> &map,
                             const std::string &name) {
  const std::string *found = nullptr;
  for (const auto &pair : map)
    if (pair.first == name)
      found = &pair.second;
  return found;
}
}  // namespace

const std::string *ShaderScriptCompiler::findInputRegister(const std::string &name) const {
  return findInMap(inputMap, name);
}

const std::string *ShaderScriptCompiler::findOutputRegister(const std::string &name) const {
  return findInMap(outputMap, name);
}

// Depends on compileTarget being set already. Both maps are emptied first, so names of an earlier
// target cannot remain.
void ShaderScriptCompiler::registerNameMaps() {
  inputMap.clear();
  outputMap.clear();
  if (compileTarget == TARGET_ARB) {
    for (const char *n : {"iPos", "iNorm", "iPos2", "iNorm2", "iDiffuse", "iSpecular", "iTexture0",
                          "iTexture1", "iTexture2", "iWeights", "iWIndices"})
      inputMap.emplace_back(n, n);
    inputMap.emplace_back("Address", "A0.x");
    for (const char *n :
         {"oPos", "oDiffuse", "oSpecular", "oTexture0", "oTexture1", "oTexture2", "oTexture3", "oTexture4"})
      outputMap.emplace_back(n, n);
    // The pixel code's names share this map with the vertex outputs, although Tex0 to Tex4,
    // Diffuse and Specular stand for fragment inputs.
    outputMap.emplace_back("Out", "result.color");
    for (int i = 0; i < 5; i++)
      outputMap.emplace_back("Tex" + std::to_string(i), "fragment.texcoord[" + std::to_string(i) + "]");
    outputMap.emplace_back("Diffuse", "fragment.color");
    outputMap.emplace_back("Specular", "fragment.color.secondary");
    return;
  }
  // iPos2 and iWeights both name v1, so one vertex cannot supply them separately.
  const char *inputs[][2] = {{"iPos", "v0"},      {"iPos2", "v1"},     {"iWeights", "v1"},
                             {"iWIndices", "v2"}, {"iNorm", "v3"},     {"iNorm2", "v4"},
                             {"iDiffuse", "v5"},  {"iSpecular", "v6"}, {"iTexture0", "v7"},
                             {"iTexture1", "v8"}, {"iTexture2", "v9"}, {"Address", "a0.x"}};
  for (auto &p : inputs)
    inputMap.emplace_back(p[0], p[1]);
  // Here v0 and v1 are the pixel shader's colours, while in inputMap v0 is iPos; the two maps must
  // therefore stay apart.
  const char *outputs[][2] = {{"oPos", "oPos"},     {"oDiffuse", "oD0"},  {"oSpecular", "oD1"},
                              {"oTexture0", "oT0"}, {"oTexture1", "oT1"}, {"oTexture2", "oT2"},
                              {"oTexture3", "oT3"}, {"oTexture4", "oT4"}, {"Diffuse", "v0"},
                              {"Specular", "v1"},   {"Tex0", "t0"},       {"Tex1", "t1"},
                              {"Tex2", "t2"},       {"Tex3", "t3"},       {"Tex4", "t4"}};
  for (auto &p : outputs)
    outputMap.emplace_back(p[0], p[1]);
}
