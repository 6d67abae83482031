// A small evaluator of the vs.1.1 code our compiler writes, so that tests
// can check what the code computes rather than how it reads.
#ifndef QUORVEL_TESTS_SHADERSCRIPT_VS_EVAL_H
#define QUORVEL_TESTS_SHADERSCRIPT_VS_EVAL_H

#include <array>
#include <string>
#include <vector>

using Vec4 = std::array<float, 4>;

struct VertexMachine {
  Vec4 c[96] = {};
  Vec4 v[16] = {};
  Vec4 r[12] = {};
  Vec4 oPos = {}, oD[2] = {}, oT[8] = {};
  Vec4 a0 = {};
  std::string error; // the first line the evaluator could not run
};

// The instruction lines between "vs.1.1" and the "};" that ends the first
// vertex shader of the effect text (input declarations skipped).
std::vector<std::string> vertexCode(const std::string &effectText, int pass = 0);

// The values of the effect's VertexShaderConstant lines that carry one.
void loadConstants(const std::string &effectText, VertexMachine &m);

// What vs.1.1 forbids in one instruction line: reading two different
// constant registers (a matrix counts as one) or two different input
// registers. "" when the line keeps to it.
std::string readPortFault(const std::string &line);

// Runs the lines; false (with m.error set) on a line it cannot run or that
// vs.1.1 forbids.
bool runVertexCode(const std::vector<std::string> &code, VertexMachine &m);

#endif
