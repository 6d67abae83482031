// Shader assembly for the tests: a line repeated, to reach an instruction
// limit.
#ifndef QUORVEL_TESTS_RENDER_EFFECT_ASM_LINES_H
#define QUORVEL_TESTS_RENDER_EFFECT_ASM_LINES_H

#include <string>

inline std::string times(int n, const std::string &line) {
  std::string s;
  for (int i = 0; i < n; i++)
    s += line;
  return s;
}

#endif
