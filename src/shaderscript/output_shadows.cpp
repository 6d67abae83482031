// Vertex outputs cannot be read in any target, yet code may read one back:
// an if/else that assigns an output in one block only keeps its value in
// the other, and x=oPos*... reads what an earlier statement wrote. Such an
// output is computed in a variable of its own name instead, and the
// components the code wrote are moved to the output after the pass's last
// section (the others keep the output's start value, which a projective
// coordinate's w needs).
#include <algorithm>
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;

namespace {

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// True when `name` stands as a whole name in the text, not as a selector
// after "." or the tail of a longer name.
bool readsName(const std::string &text, const std::string &name) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    bool startsName = at == 0 || (!isNameCharacter(text[at - 1]) && text[at - 1] != '.');
    bool endsName = at + name.size() == text.size() || !isNameCharacter(text[at + name.size()]);
    if (startsName && endsName)
      return true;
  }
  return false;
}

// The part of each line that is read: after the first "=", or for a
// macro's value line the whole line. A statement of code without "="
// compiles to nothing and reads nothing.
bool anyLineReads(const std::string &lines, const std::string &name, bool valueLines) {
  size_t pos = 0;
  std::string line;
  while (nextWord(lines, pos, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos && !valueLines)
      continue;
    if (readsName(eq == std::string::npos ? line : line.substr(eq + 1), name))
      return true;
  }
  return false;
}

}  // namespace

void ShaderScriptCompiler::shadowOutputsRead(const PassSections &sections) {
  shadowedOutputs.clear();
  for (const auto &pair : outputMap) {
    const std::string &name = pair.first;
    bool vertexOutput = name.size() > 1 && name[0] == 'o';
    if (!vertexOutput)
      continue;
    bool read = false;
    for (int s = SECTION_INDEX_POSITION; s <= SECTION_INDEX_MAPPING4 && !read; s++)
      read = sections.present[s] && anyLineReads(sections.text[s], name, false);
    for (const ShaderMacro &m : macros)
      read = read || anyLineReads(m.body, name, true);
    if (read)
      shadowedOutputs.push_back(name);
  }
}

// A macro body that assigns an output read back writes the pass's
// variable of that output. Were it declared during the call, it would take
// the register of the call's first parameter or temporary; so it is
// declared with the section's destinations, for every macro the section
// calls, directly or through other macros.
void ShaderScriptCompiler::declareShadowsOfMacros(const std::string &text) {
  // The outputs read back that macro bodies assign, and who assigns them.
  std::vector<std::pair<const ShaderMacro *, std::string>> assigned;
  for (const ShaderMacro &m : macros) {
    size_t pos = 0;
    std::string line;
    while (nextWord(m.body, pos, line)) {
      size_t eq = line.find('=');
      std::string name =
          eq == std::string::npos ? std::string() : line.substr(0, std::min(eq, line.find('.')));
      if (isShadowedOutput(name))
        assigned.emplace_back(&m, name);
    }
  }
  if (assigned.empty())
    return;
  std::vector<const ShaderMacro *> called;
  std::vector<const std::string *> texts = {&text};
  for (size_t i = 0; i < texts.size(); i++)
    for (const ShaderMacro &m : macros)
      if (std::find(called.begin(), called.end(), &m) == called.end() && readsName(*texts[i], m.name)) {
        called.push_back(&m);
        texts.push_back(&m.body);
      }
  for (const auto &a : assigned)
    if (ok() && std::find(called.begin(), called.end(), a.first) != called.end())
      resolveOperand(a.second, false);
}

bool ShaderScriptCompiler::isShadowedOutput(const std::string &name) const {
  if (inPixelShader)
    return false;
  for (const std::string &s : shadowedOutputs)
    if (s == name)
      return true;
  return false;
}

void ShaderScriptCompiler::writeShadowedOutputs() {
  for (const std::string &name : shadowedOutputs) {
    for (const ShaderVariable &v : variables)
      if (v.kind == 2 && v.name == name && v.writtenMask != 0) {
        std::string mask = v.writtenMask == 15 ? std::string() : "." + maskLetters(v.writtenMask);
        emit("mov", *findOutputRegister(name) + mask + "," + v.reg);
      }
  }
  shadowedOutputs.clear();
}
