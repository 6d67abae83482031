// Shader assembly of the effects, parsed into instructions: vs.1.1 vertex
// shaders and ps.1.4 pixel shaders. The GL backend translates the result
// into ARB programs; the tests evaluate the same instructions on the CPU.
#ifndef QUORVEL_RENDER_EFFECT_SHADER_ASM_H
#define QUORVEL_RENDER_EFFECT_SHADER_ASM_H

#include <string>
#include <vector>

enum AsmRegister {
  ASM_TEMP,     // r
  ASM_INPUT,    // v: vertex inputs, or the pixel shader's two colours
  ASM_CONST,    // c
  ASM_ADDRESS,  // a0
  ASM_TEXTURE,  // t: texture coordinates of a pixel shader
  ASM_OUT_POSITION,
  ASM_OUT_COLOR,    // oD0, oD1
  ASM_OUT_TEXTURE,  // oT0 .. oT7
  ASM_OUT_FOG,
  ASM_OUT_POINTSIZE,
};

enum AsmSourceModifier { ASM_MOD_NONE, ASM_MOD_COMPLEMENT, ASM_MOD_BIAS, ASM_MOD_BX2, ASM_MOD_X2 };

struct AsmDest {
  AsmRegister reg = ASM_TEMP;
  int index = 0;
  int mask = 0xf;  // bit 0 x .. bit 3 w
  bool saturate = false;
  int scale = 0;  // pixel result shift: 1 _x2, 2 _x4, 3 _x8, -1 _d2, -2 _d4, -3 _d8
};

struct AsmSource {
  AsmRegister reg = ASM_TEMP;
  int index = 0;
  bool relative = false;  // c[a0.x + index]
  int swizzle[4] = {0, 1, 2, 3};
  bool negate = false;
  AsmSourceModifier modifier = ASM_MOD_NONE;
};

struct AsmInstruction {
  std::string op;  // lower case
  AsmDest dest;
  AsmSource src[3];
  int sources = 0;
  float value[4] = {0, 0, 0, 0};  // def
  int line = 0;
  // The second of a co-issued pixel pair ("+"): the two run at once, so it
  // reads the registers as they were before the first wrote.
  bool coissued = false;
};

struct ShaderAssembly {
  bool pixel = false;
  std::vector<AsmInstruction> code;
};

// Register-file sizes of the two versions.
const int VS_TEMPS = 12, VS_INPUTS = 16, VS_CONSTANTS = 96, VS_TEXTURE_OUTPUTS = 8;
const int PS_TEMPS = 6, PS_CONSTANTS = 8, PS_TEXTURES = 6;
// What a device runs: vs.1.1 instruction slots (a matrix instruction takes
// one a row, exp and log ten, frc three); ps.1.4 texture and arithmetic
// instructions of each phase (a co-issued pair is one).
const int VS_INSTRUCTION_SLOTS = 128;
const int PS_TEXTURE_INSTRUCTIONS = 6, PS_ARITHMETIC_INSTRUCTIONS = 8;

// Parses the text inside asm { }; false with "line N: ..." in *error.
// firstLine is the line of the text's first character in the effect.
bool parseShaderAssembly(const std::string &text, int firstLine, ShaderAssembly *out, std::string *error);

// Components of a swizzle or mask letter (x y z w or r g b a), -1 for none.
int asmComponent(char c);

#endif
