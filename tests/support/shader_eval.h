// A CPU evaluator of the vs.1.1 and ps.1.4 code the effects carry, straight
// from the instructions' definitions, so that tests can check what code
// computes rather than how it reads: the compiler's output in the
// shaderscript tests, the GL translations in the render tests.
#ifndef QUORVEL_TESTS_SUPPORT_SHADER_EVAL_H
#define QUORVEL_TESTS_SUPPORT_SHADER_EVAL_H

#include "render/effect/shader_asm.h"

#include <functional>
#include <string>
#include <vector>

struct Vec4 {
  float v[4] = {0, 0, 0, 0};
  float &operator[](int i) { return v[i]; }
  float operator[](int i) const { return v[i]; }
};

struct ShaderMachine {
  Vec4 r[VS_TEMPS], v[VS_INPUTS], c[VS_CONSTANTS], t[PS_TEXTURES];
  Vec4 oPos, oD[2], oT[VS_TEXTURE_OUTPUTS];
  int a0 = 0;
  // Samples texture unit u at coordinates (s, t).
  std::function<Vec4(int, float, float)> sample;
  // The first thing the code did that vs.1.1 forbids (a constant read past
  // the last register); "" while there is none.
  std::string error;

  static Vec4 all(float x);
  // Runs parsed code; a co-issued pair runs at once.
  void run(const ShaderAssembly &shader);
  void step(const AsmInstruction &in);

private:
  Vec4 *reg(AsmRegister kind, int index);
  Vec4 read(const AsmSource &s, int offset = 0);
  void write(const AsmDest &d, Vec4 value);
};

// The name the shaderscript tests know the machine by.
using VertexMachine = ShaderMachine;

// The instruction lines between "vs.1.1" and the "};" that ends the first
// vertex shader of the effect text (input declarations skipped).
std::vector<std::string> vertexCode(const std::string &effectText, int pass = 0);

// The values of the effect's VertexShaderConstant lines that carry one.
void loadConstants(const std::string &effectText, ShaderMachine &m);

// What vs.1.1 forbids in one instruction line: reading two different
// constant registers (a matrix counts as one) or two different input
// registers. "" when the line keeps to it.
std::string readPortFault(const std::string &line);

// Parses and runs the vs.1.1 lines one by one; false (with m.error set) on
// a line that does not parse or that vs.1.1 forbids.
bool runVertexCode(const std::vector<std::string> &code, ShaderMachine &m);

#endif
