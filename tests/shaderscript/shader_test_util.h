// Helpers of the shader-script tests: scripts built around a code text,
// and the pieces of the effect text they check.
#ifndef QUORVEL_TESTS_SHADERSCRIPT_SHADER_TEST_UTIL_H
#define QUORVEL_TESTS_SHADERSCRIPT_SHADER_TEST_UTIL_H

#include <sstream>
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"

// Registers of DEFINES: M c0-c3, a c4, b c5, n c6, arr0-arr2 c7-c9, then
// the built-ins trigo_mod c10, trigo_cst c11, trigo_cst2 c12, trigo_cst3
// c13, trigo_cst4 c14, multipliers1 c15, multipliers2 c16.
inline const char *DEFINES = "MATRIX M;\nVECTOR a;\nVECTOR b;\nVECTOR n;\nVECTOR arr[3];\n";

inline std::string vertexScript(const std::string &code, const std::string &extra = "") {
  return "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n" + std::string(DEFINES) +
         "[TECHNIQUE]\n[PASS0]\n[POSITION]\n" + code + "\n" + extra + "[END]\n";
}

inline std::string pixelScript(const std::string &code, const std::string &defines = "") {
  return "[DEFINES]\n" + defines + "\n[TECHNIQUE]\n[PASS0]\n[SHADER]\n" + code + "\n";
}

// Scripts past a limit: a text n times, and numbered copies of a line.
inline std::string repeat(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++)
    out += s;
  return out;
}

// pattern with "#" replaced by 0 .. n-1, one copy each.
inline std::string numbered(const std::string &pattern, int n) {
  std::string out;
  for (int i = 0; i < n; i++) {
    std::string line = pattern;
    for (size_t at; (at = line.find('#')) != std::string::npos;)
      line.replace(at, 1, std::to_string(i));
    out += line;
  }
  return out;
}

struct Compiled {
  bool result = false;
  bool failed = false;
  std::string text;
  std::string error;
};

inline Compiled compileScript(const std::string &script, int flags = COMPILE_EFFECT) {
  ShaderScriptCompiler c;
  Compiled out;
  out.result = c.compile(script, flags);
  out.failed = c.failed();
  out.text = c.buildOutputText(0);
  out.error = c.errorText();
  return out;
}

inline std::vector<std::string> textLines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    size_t a = l.find_first_not_of(' ');
    out.push_back(a == std::string::npos ? std::string() : l.substr(a));
  }
  return out;
}

// The lines of a block that starts after the line `opener` (the n-th such
// line) and ends before the first line equal to `closer`.
inline std::vector<std::string> linesBetween(const std::string &text, const std::string &opener,
                                             const std::string &closer, int n = 0) {
  std::vector<std::string> all = textLines(text), out;
  int seen = -1;
  bool in = false;
  for (const std::string &l : all) {
    if (!in) {
      in = l == opener && ++seen == n;
      continue;
    }
    if (l == closer)
      break;
    out.push_back(l);
  }
  return out;
}

// The state lines of pass p: after its "{" up to the empty line.
inline std::vector<std::string> passStates(const std::string &text, int pass) {
  std::vector<std::string> block = linesBetween(text, "PASS P" + std::to_string(pass), "");
  if (!block.empty() && block[0] == "{")
    block.erase(block.begin());
  return block;
}

inline std::string joinLines(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines)
    s += l + "\n";
  return s;
}

#endif
