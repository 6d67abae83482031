// The CPU target of the shader-script compiler: the vertex code of a pass
// recorded as steps over a register file of its own, run on the CPU one
// vertex at a time.
//
// Register texts are those of the effect target (r0 .. r11, c0 .. c95,
// c[k+a0.x], v0 .. v9, oPos, oD0, oD1, oT0 .. oT4, a0.x), with a leading
// "-" and a selector after "."; swizzles, negation and write masks mean
// what they mean in the effect text: a selector of fewer than four
// letters repeats its last letter, a destination selector is a write mask.
// A text that names no register, or a step past the program's 128, makes
// execute() fail with a message and leaves the program invalid; an invalid
// program never runs.
#ifndef QUORVEL_SHADERSCRIPT_SHADER_INTERPRETER_H
#define QUORVEL_SHADERSCRIPT_SHADER_INTERPRETER_H

#include <memory>
#include <string>
#include <vector>

#include "math/matrix4.h"
#include "math/vector.h"

// Op codes, in the order of the op table.
enum InterpreterOp {
  OP_MOV,
  OP_ADD,
  OP_SUB,
  OP_MUL,
  OP_RCP,
  OP_RSQ,
  OP_SGE,
  OP_SLT,
  OP_M4X4,
  OP_M3X3,
  OP_CROSS,
  OP_MAX,
  OP_MIN,
  OP_DP3,
  OP_SIN,
  OP_COS,
  OP_TAN,
  OP_ASIN,
  OP_ACOS,
  OP_ATAN,
  OP_EXP,
  OP_LOG,
  OP_TGT,
  OP_FLOOR,
  OP_LIT,
  INTERPRETER_OP_COUNT
};

// The kinds of register a register text names (0: none; negative for a
// negated text).
enum InterpreterRegisterType {
  REG_NONE = 0,
  REG_TEMP = 1,
  REG_CONST = 2,
  REG_V0 = 3,
  REG_V3 = 4,
  REG_V5 = 5,
  REG_V6 = 6,
  REG_V7 = 7,
  REG_V8 = 8,
  REG_V9 = 9,
  REG_OPOS = 10,
  REG_OD0 = 12,
  REG_OD1 = 13,
  REG_OT0 = 14,
  REG_OT1 = 15,
  REG_OT2 = 16,
  REG_V1 = 17,
  REG_V2 = 18,
  REG_ADDRESS = 19,
  REG_V4 = 20,
  REG_OT3 = 21,
  REG_OT4 = 22,
};

namespace interpreter_limits {
constexpr int MAX_STEPS = 128;
constexpr int CONSTANTS = 96;
constexpr int TEMPORARIES = 12;
constexpr int INPUTS = 10;           // v0 .. v9
constexpr int TEXTURE_OUTPUTS = 5;   // oT0 .. oT4
constexpr int FIXED_REGISTERS = 20;  // inputs, outputs, a0
constexpr int STREAMS = 5;
constexpr size_t STREAM_BYTES[STREAMS] = {240000, 320000, 320000, 160000, 160000};
}  // namespace interpreter_limits

// One register text, parsed.
struct InterpreterRegister {
  int type = REG_NONE;  // InterpreterRegisterType, negative when negated
  int index = 0;
  int mask = 15;  // letters of the selector as bits x 1, y 2, z 4, w 8
  int swizzle[4] = {0, 1, 2, 3};
  bool relative = false;  // c[k+a0.x]: index is k
};

// False (with the reason) for a text that is not a register text.
bool parseInterpreterRegister(const std::string &text, InterpreterRegister &out, std::string &error);

struct InterpreterSource {
  const Vector4 *reg = nullptr;  // absent when the step has no such source
  int swizzle[4] = {0, 1, 2, 3};
  bool negate = false;
  bool relative = false;  // reg is constant `index` offset by a0.x at run time
  int index = 0;
};

class ShaderInterpreter;
using InterpreterFunction = void (*)(const ShaderInterpreter &, const Vector4 &a, const Vector4 &b,
                                     const Matrix4 &m, float out[4]);

struct InterpreterStep {
  int op = OP_MOV;
  InterpreterFunction function = nullptr;
  Vector4 *destination = nullptr;
  InterpreterSource source1, source2;
  int matrixIndex = -1;  // M4X4 and M3X3: the matrix of that constant register
  int destinationMask = 15;
};

// The named register-file slots the caller loads and reads.
enum InterpreterOutput { OUT_POSITION, OUT_DIFFUSE, OUT_SPECULAR, OUT_TEXTURE0 };

class ShaderInterpreter {
public:
  ShaderInterpreter();

  // Five vertex stream buffers (20000 entries of 12, 16, 16, 8 and 8
  // bytes), absent until allocated; allocating clears every constant.
  void allocateStreams();
  void freeStreams();
  bool streamsAllocated() const { return streams[0] != nullptr; }
  size_t streamBytes(int stream) const;

  void setConstant(int index, float x, float y, float z, float w);
  bool constantSet(int index) const;
  Vector4 constant(int index) const;
  // A MATRIX parameter at constant register `index`, as the engine holds
  // it: a row vector p is transformed to p * m.
  void setMatrix(int index, const Matrix4 &m);
  // v0 .. v9.
  void setInput(int v, const Vector4 &value);
  // oPos, oD0, oD1, oT0 .. oT4 (OUT_TEXTURE0 + n).
  Vector4 output(int which) const;

  // Records one step; false, with the reason, when a text names no register
  // the op may use or the program is full. A failed call invalidates the
  // program.
  bool execute(int op, const std::string &destination, const std::string &source1, const std::string *source2,
               std::string &error);
  // Runs every step once; false (nothing run) for an invalid program.
  bool run();

  bool valid() const { return programValid; }
  int stepCount() const { return int(steps.size()); }
  const InterpreterStep &step(int i) const { return steps[size_t(i)]; }

  // Storage of a register kind and number, or null.
  Vector4 *registerPointer(int type, int index);
  const Matrix4 *matrixPointer(int index) const;

private:
  bool resolveSource(const InterpreterRegister &r, InterpreterSource &s, const std::string &text,
                     std::string &error);
  const Vector4 &fetchRegister(const InterpreterSource &s) const;

  std::vector<InterpreterStep> steps;
  Vector4 fixed[interpreter_limits::FIXED_REGISTERS];
  Matrix4 matrices[interpreter_limits::CONSTANTS];
  Vector4 constants[interpreter_limits::CONSTANTS];
  Vector4 temporaries[interpreter_limits::TEMPORARIES];
  bool constantHasValue[interpreter_limits::CONSTANTS];
  // Untouched until a caller fills them, so allocating costs no writes.
  std::unique_ptr<unsigned char[]> streams[interpreter_limits::STREAMS];
  bool programValid = true;
};

const char *interpreterOpName(int op);

#endif
