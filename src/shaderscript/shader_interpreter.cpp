// The interpreter's register file, the parsing of register texts, the
// recording of steps and their run.
#include "shaderscript/shader_interpreter.h"

#include "shaderscript/shader_names.h"

#include <cmath>

namespace IL = interpreter_limits;

namespace {

// Indexed by InterpreterOp, so the order must match the enum and the FUNCTIONS table below. A new
// op takes the same position in all three.
const char *const OP_NAMES[INTERPRETER_OP_COUNT] = {
    "MOV", "ADD", "SUB", "MUL", "RCP",  "RSQ",  "SGE",  "SLT", "M4X4", "M3X3", "CROSS", "MAX", "MIN",
    "DP3", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "EXP", "LOG",  "TGT",  "FLOOR", "LIT",
};

// Fixed registers: v0 .. v9 by input number, then the outputs, then a0.
const int INPUT_SLOT[IL::INPUTS] = {0, 7, 8, 1, 9, 2, 3, 4, 5, 6};
// The type numbers of v0 .. v9 do not run in sequence (v1 is 17, v3 is 4), so a digit goes through
// this table instead of being added to REG_V0.
const int INPUT_TYPE[IL::INPUTS] = {REG_V0, REG_V1, REG_V2, REG_V3, REG_V4,
                                    REG_V5, REG_V6, REG_V7, REG_V8, REG_V9};
// The first three entries are position, diffuse and specular. oTn follows at OUT_TEXTURE0 + n, so
// oT3 is entry 6 and lives in slot 18, past the address register in 17.
const int OUTPUT_SLOT[] = {10, 12, 13, 14, 15, 16, 18, 19};  // by InterpreterOutput + texture
const int ADDRESS_SLOT = 17;

// A decimal register number of one to three digits.
bool readNumber(const std::string &text, int &out) {
  // The length limit keeps the value at 999 or less, so the sum below cannot overflow. Callers
  // still check the range of their own register kind.
  if (text.empty() || text.size() > 3)
    return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// Any k other than 0, 1 or 2 selects w, so callers must pass 0 .. 3.
float component(const Vector4 &v, int k) { return k == 0 ? v.x : k == 1 ? v.y : k == 2 ? v.z : v.w; }

void setComponent(Vector4 &v, int k, float f) {
  if (k == 0)
    v.x = f;
  else if (k == 1)
    v.y = f;
  else if (k == 2)
    v.z = f;
  else
    v.w = f;
}

// Scalar ops fill all four components, so whatever the write mask selects receives the result.
void all(float out[4], float f) { out[0] = out[1] = out[2] = out[3] = f; }

using S = const ShaderInterpreter &;
using V = const Vector4 &;
using M = const Matrix4 &;

// The op functions share one signature so that a step can hold any of them as a pointer. They
// write to a buffer of run(), not to the register, and ignore the arguments they have no use for.
void opMov(S, V a, V, M, float o[4]) { o[0] = a.x, o[1] = a.y, o[2] = a.z, o[3] = a.w; }
void opAdd(S, V a, V b, M, float o[4]) {
  o[0] = a.x + b.x, o[1] = a.y + b.y, o[2] = a.z + b.z, o[3] = a.w + b.w;
}
void opSub(S, V a, V b, M, float o[4]) {
  o[0] = a.x - b.x, o[1] = a.y - b.y, o[2] = a.z - b.z, o[3] = a.w - b.w;
}
void opMul(S, V a, V b, M, float o[4]) {
  o[0] = a.x * b.x, o[1] = a.y * b.y, o[2] = a.z * b.z, o[3] = a.w * b.w;
}
// Reads w, while the trigonometric ops read x. With a one-letter selector this makes no
// difference, because the letter is repeated: r0.y puts y in every component.
void opRcp(S, V a, V, M, float o[4]) { all(o, 1.0f / a.w); }
// The absolute value keeps a negative operand from giving NaN: -4 yields 0.5.
void opRsq(S, V a, V, M, float o[4]) { all(o, 1.0f / std::sqrt(std::fabs(a.w))); }
void opSge(S, V a, V b, M, float o[4]) {
  for (int k = 0; k < 4; k++)
    o[k] = component(a, k) >= component(b, k) ? 1.0f : 0.0f;
}
void opSlt(S, V a, V b, M, float o[4]) {
  for (int k = 0; k < 4; k++)
    o[k] = component(a, k) < component(b, k) ? 1.0f : 0.0f;
}
// Row vector times matrix: component j sums a over column j, so row 3, scaled by a.w, holds the
// translation.
void opM4x4(S, V a, V, M m, float o[4]) {
  for (int j = 0; j < 4; j++)
    o[j] = a.x * m.m[0][j] + a.y * m.m[1][j] + a.z * m.m[2][j] + a.w * m.m[3][j];
}
// Leaves out a.w and row 3, so directions are rotated and scaled but not translated.
void opM3x3(S, V a, V, M m, float o[4]) {
  for (int j = 0; j < 3; j++)
    o[j] = a.x * m.m[0][j] + a.y * m.m[1][j] + a.z * m.m[2][j];
  o[3] = 0.0f;
}
void opCross(S, V a, V b, M, float o[4]) {
  o[0] = a.y * b.z - a.z * b.y, o[1] = a.z * b.x - a.x * b.z, o[2] = a.x * b.y - a.y * b.x, o[3] = 0.0f;
}
// When the components are equal or either is NaN, the comparison fails and b is taken. opMin does
// the same.
void opMax(S, V a, V b, M, float o[4]) {
  for (int k = 0; k < 4; k++)
    o[k] = component(a, k) > component(b, k) ? component(a, k) : component(b, k);
}
void opMin(S, V a, V b, M, float o[4]) {
  for (int k = 0; k < 4; k++)
    o[k] = component(a, k) < component(b, k) ? component(a, k) : component(b, k);
}
void opDp3(S, V a, V b, M, float o[4]) { all(o, a.x * b.x + a.y * b.y + a.z * b.z); }
void opSin(S, V a, V, M, float o[4]) { all(o, std::sin(a.x)); }
void opCos(S, V a, V, M, float o[4]) { all(o, std::cos(a.x)); }
void opTan(S, V a, V, M, float o[4]) { all(o, std::tan(a.x)); }
void opAsin(S, V a, V, M, float o[4]) { all(o, std::asin(a.x)); }
void opAcos(S, V a, V, M, float o[4]) { all(o, std::acos(a.x)); }
void opAtan(S, V a, V, M, float o[4]) { all(o, std::atan2(a.x, 1.0f)); }
void opExp(S, V a, V, M, float o[4]) { all(o, std::exp2(a.w)); }
// Zero gives a large finite negative number in place of minus infinity, so a later multiplication
// by zero gives zero and not NaN.
void opLog(S, V a, V, M, float o[4]) { all(o, a.w == 0.0f ? -1000000000.0f : std::log2(std::fabs(a.w))); }
// a minus (a.n) n in every component, as the text form (dp3, then mad)
// computes it.
void opTgt(S, V a, V b, M, float o[4]) {
  // d uses x, y and z only, yet w is reduced by d * b.w as well. For a = (1, 1, 0, 0) and b = (0,
  // 1, 0, 0), d is 1 and the result is (1, 0, 0, 0).
  float d = a.x * b.x + a.y * b.y + a.z * b.z;
  o[0] = a.x - d * b.x, o[1] = a.y - d * b.y, o[2] = a.z - d * b.z, o[3] = a.w - d * b.w;
}
void opFloor(S, V a, V, M, float o[4]) {
  o[0] = std::floor(a.x), o[1] = std::floor(a.y), o[2] = std::floor(a.z), o[3] = std::floor(a.w);
}
// Lighting coefficients from x (diffuse), y (specular base) and w (exponent). An input of (0.5,
// 0.5, 0, 2) gives (1, 0.5, 0.25, 1). When x is not positive the specular term stays 0, whatever y
// is.
void opLit(S, V a, V, M, float o[4]) {
  const float limit = 127.99610137939453f;
  o[0] = 1.0f, o[1] = 0.0f, o[2] = 0.0f, o[3] = 1.0f;
  if (a.x > 0.0f) {
    o[1] = a.x;
    if (a.y > 0.0f) {
      float p = a.w < -limit ? -limit : a.w > limit ? limit : a.w;
      o[2] = std::pow(a.y, p);
    }
  }
}

const InterpreterFunction FUNCTIONS[INTERPRETER_OP_COUNT] = {
    opMov, opAdd, opSub, opMul, opRcp,  opRsq,  opSge,  opSlt, opM4x4, opM3x3, opCross, opMax, opMin,
    opDp3, opSin, opCos, opTan, opAsin, opAcos, opAtan, opExp, opLog,  opTgt,  opFloor, opLit,
};

// The matrix of M4X4 and M3X3 counts as a second source. An op not listed here is taken to have
// one, and execute() then refuses a second text for it.
int sourceCount(int op) {
  switch (op) {
  case OP_ADD:
  case OP_SUB:
  case OP_MUL:
  case OP_SGE:
  case OP_SLT:
  case OP_M4X4:
  case OP_M3X3:
  case OP_CROSS:
  case OP_MAX:
  case OP_MIN:
  case OP_DP3:
  case OP_TGT: return 2;
  default: return 1;
  }
}

// fetchRegister() returns a reference, so its fallback has to outlive the call.
const Vector4 ZERO;
// Given to every op that has no matrix, so the matrix reference of an op function is always bound.
const Matrix4 ZERO_MATRIX = [] {
  Matrix4 m;
  m.set(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  return m;
}();

}  // namespace

// Returns an empty text, not null, for an unknown op, because execute() builds a std::string from
// it when it reports that very error.
const char *interpreterOpName(int op) { return op >= 0 && op < INTERPRETER_OP_COUNT ? OP_NAMES[op] : ""; }

// Splits the text into sign, name and selector, then matches the name against each register kind
// in turn. A number out of range, such as r12, matches no branch and ends in the error below. On
// failure out may be partly filled.
bool parseInterpreterRegister(const std::string &text, InterpreterRegister &out, std::string &error) {
  out = InterpreterRegister();
  std::string t = text;
  int sign = 1;
  if (!t.empty() && t[0] == '-') {
    sign = -1;
    t.erase(0, 1);
  }
  // The selector follows the "]" of a relative form, else the first ".".
  size_t close = t.find(']');
  // In c[5+a0.x].y the first "." belongs to a0.x, so the search has to start at the bracket.
  size_t dot = t.find('.', close == std::string::npos ? 0 : close);
  std::string name = t.substr(0, dot);
  if (dot != std::string::npos) {
    std::string letters = t.substr(dot + 1);
    if (letters.empty() || letters.size() > 4) {
      error = "bad selector in register '" + text + "'";
      return false;
    }
    // The default mask of 15 is for texts without a selector; here it is rebuilt from the letters.
    // ".xy" gives mask 3 and swizzle 0, 1, 1, 1: the repeated letter fills the swizzle but adds no
    // bit.
    out.mask = 0;
    for (size_t i = 0; i < 4; i++) {
      int k = componentIndex(letters[i < letters.size() ? i : letters.size() - 1]);
      if (k < 0) {
        error = "bad selector in register '" + text + "'";
        return false;
      }
      out.swizzle[i] = k;
      if (i < letters.size())
        out.mask |= 1 << k;
    }
  }
  int n = 0;
  bool known = false;
  if (name.size() > 1 && name[0] == 'r' && readNumber(name.substr(1), n) && n < IL::TEMPORARIES) {
    out.type = REG_TEMP, out.index = n, known = true;
  } else if (name.size() > 1 && name[0] == 'c' && name[1] == '[') {
    // c[k+a0.x], as the compiler writes a relative constant.
    const std::string tail = "+a0.x]";
    // For c[5+a0.x] the "+" is at 3, so the number is the one character from 2. The rest must
    // equal the tail exactly, so c[a0.x] without a number is refused.
    size_t plus = name.find('+');
    if (plus != std::string::npos && name.compare(plus, std::string::npos, tail) == 0 &&
        readNumber(name.substr(2, plus - 2), n) && n < IL::CONSTANTS) {
      out.type = REG_CONST, out.index = n, out.relative = true, known = true;
    }
  } else if (name.size() > 1 && name[0] == 'c' && readNumber(name.substr(1), n) && n < IL::CONSTANTS) {
    out.type = REG_CONST, out.index = n, known = true;
  } else if (name.size() == 2 && name[0] == 'v' && name[1] >= '0' && name[1] <= '9') {
    out.type = INPUT_TYPE[name[1] - '0'], out.index = name[1] - '0', known = true;
  } else if (name == "a0") {
    out.type = REG_ADDRESS, known = true;
  } else {
    // These keep index 0, since registerPointer() finds an output by its type alone.
    static const struct {
      const char *name;
      int type;
    } OUTPUTS[] = {{"oPos", REG_OPOS}, {"oD0", REG_OD0}, {"oD1", REG_OD1}, {"oT0", REG_OT0},
                   {"oT1", REG_OT1},   {"oT2", REG_OT2}, {"oT3", REG_OT3}, {"oT4", REG_OT4}};
    for (const auto &o : OUTPUTS)
      if (name == o.name)
        out.type = o.type, known = true;
  }
  if (!known) {
    error = "register '" + text + "' names no register of the interpreter";
    return false;
  }
  // Applied last, so the branches above deal with positive types only.
  out.type *= sign;
  return true;
}

// The stream buffers are made when a caller asks for them: a compiled
// program runs on its registers alone.
ShaderInterpreter::ShaderInterpreter() {
  for (bool &s : constantHasValue)
    s = false;
}

// Buffer contents are uninitialized until the caller writes them. A second call replaces the
// buffers. Only the flags of the constants are cleared; the stored vectors stay.
void ShaderInterpreter::allocateStreams() {
  for (int i = 0; i < IL::STREAMS; i++)
    streams[i].reset(new unsigned char[IL::STREAM_BYTES[i]]);
  for (bool &s : constantHasValue)
    s = false;
}

void ShaderInterpreter::freeStreams() {
  for (auto &s : streams)
    s.reset();
  // The recorded program goes with the buffers, so run() has no steps to perform until new ones
  // are recorded.
  steps.clear();
}

size_t ShaderInterpreter::streamBytes(int stream) const {
  return stream >= 0 && stream < IL::STREAMS && streams[stream] ? IL::STREAM_BYTES[stream] : 0;
}

// A constant must be set before execute() records a direct read of it, or the step is refused.
// Setting it again later changes what recorded steps read, since they point at this storage.
void ShaderInterpreter::setConstant(int index, float x, float y, float z, float w) {
  if (index < 0 || index >= IL::CONSTANTS)
    return;
  constants[index].set(x, y, z, w);
  constantHasValue[index] = true;
}

bool ShaderInterpreter::constantSet(int index) const {
  return index >= 0 && index < IL::CONSTANTS && constantHasValue[index];
}

Vector4 ShaderInterpreter::constant(int index) const {
  // Does not consult the flag; constantSet() tells whether the vector was ever given a value.
  return index >= 0 && index < IL::CONSTANTS ? constants[index] : Vector4();
}

// Matrices are stored apart from the vectors and set no constant flag, so a matrix register read
// as a vector is refused unless setConstant() gave it a value too.
void ShaderInterpreter::setMatrix(int index, const Matrix4 &m) {
  if (index >= 0 && index < IL::CONSTANTS)
    matrices[index] = m;
}

void ShaderInterpreter::setInput(int v, const Vector4 &value) {
  if (v >= 0 && v < IL::INPUTS)
    fixed[INPUT_SLOT[v]] = value;
}

Vector4 ShaderInterpreter::output(int which) const {
  if (which < 0 || which >= OUT_TEXTURE0 + IL::TEXTURE_OUTPUTS)
    return Vector4();
  return fixed[OUTPUT_SLOT[which]];
}

// Returns pointers into this object's own arrays, and steps keep them. An interpreter with
// recorded steps must therefore stay where it is: moved steps would still point into the old
// object.
Vector4 *ShaderInterpreter::registerPointer(int type, int index) {
  switch (type) {
  case REG_TEMP: return index >= 0 && index < IL::TEMPORARIES ? &temporaries[index] : nullptr;
  // Null for a constant without a value is what lets resolveSource() report it.
  case REG_CONST: return constantSet(index) ? &constants[index] : nullptr;
  case REG_V0:
  case REG_V1:
  case REG_V2:
  case REG_V3:
  case REG_V4:
  case REG_V5:
  case REG_V6:
  case REG_V7:
  case REG_V8:
  case REG_V9: return index >= 0 && index < IL::INPUTS ? &fixed[INPUT_SLOT[index]] : nullptr;
  case REG_OPOS: return &fixed[OUTPUT_SLOT[OUT_POSITION]];
  case REG_OD0: return &fixed[OUTPUT_SLOT[OUT_DIFFUSE]];
  case REG_OD1: return &fixed[OUTPUT_SLOT[OUT_SPECULAR]];
  case REG_OT0:
  case REG_OT1:
  case REG_OT2: return &fixed[OUTPUT_SLOT[OUT_TEXTURE0 + type - REG_OT0]];
  case REG_OT3:
  // The types of oT3 and oT4 are 21 and 22, apart from oT0 .. oT2 at 14 .. 16, so they need their
  // own offset.
  case REG_OT4: return &fixed[OUTPUT_SLOT[OUT_TEXTURE0 + 3 + type - REG_OT3]];
  case REG_ADDRESS: return &fixed[ADDRESS_SLOT];
  default: return nullptr;
  }
}

const Matrix4 *ShaderInterpreter::matrixPointer(int index) const {
  return index >= 0 && index < IL::CONSTANTS ? &matrices[index] : nullptr;
}

// A source is an input, a temporary, a constant that holds a value, or a
// relative constant (checked when it runs).
bool ShaderInterpreter::resolveSource(const InterpreterRegister &r, InterpreterSource &s,
                                      const std::string &text, std::string &error) {
  int type = r.type < 0 ? -r.type : r.type;
  s.negate = r.type < 0;
  for (int k = 0; k < 4; k++)
    s.swizzle[k] = r.swizzle[k];
  s.relative = r.relative;
  s.index = r.index;
  // The range REG_V0 .. REG_V9 spans types 3 to 9 only; v1, v2 and v4 have types 17, 18 and 20 and
  // are tested one by one. Outputs and a0 are not readable.
  bool readable = type == REG_TEMP || type == REG_CONST || (type >= REG_V0 && type <= REG_V9) ||
                  type == REG_V1 || type == REG_V2 || type == REG_V4;
  if (!readable) {
    error = "'" + text + "' cannot be read";
    return false;
  }
  if (r.relative) {
    // Only marks the source as present. fetchRegister() works out the real register from index and
    // a0.x.
    s.reg = &constants[0];
    return true;
  }
  s.reg = registerPointer(type, r.index);
  if (!s.reg) {
    error = "'" + text + "' names a constant that holds no value (a MATRIX read as a vector?)";
    return false;
  }
  return true;
}

// Parses and checks all texts first and appends the step only at the end, so a refused call
// records nothing. Registers are resolved to pointers here, which spares run() any parsing.
bool ShaderInterpreter::execute(int op, const std::string &destination, const std::string &source1,
                                const std::string *source2, std::string &error) {
  auto refuse = [&](const std::string &why) {
    programValid = false;
    error = std::string(interpreterOpName(op)) + " " + destination + "," + source1 +
            (source2 ? "," + *source2 : std::string()) + ": " + why;
    return false;
  };
  // Later calls fail with this message, so the caller should keep the error of the first failure.
  if (!programValid)
    return refuse("the program is already invalid");
  // Must precede the lookup in FUNCTIONS, which op indexes directly.
  if (op < 0 || op >= INTERPRETER_OP_COUNT)
    return refuse("unknown op");
  if (int(steps.size()) >= IL::MAX_STEPS)
    return refuse("the program holds more than " + std::to_string(IL::MAX_STEPS) + " steps");
  InterpreterStep step;
  step.op = op;
  step.function = FUNCTIONS[op];
  std::string why;
  InterpreterRegister d, a, b;
  if (!parseInterpreterRegister(destination, d, why))
    return refuse(why);
  // A write mask names components in the order x, y, z, w.
  size_t close = destination.find(']');
  size_t dot = destination.find('.', close == std::string::npos ? 0 : close);
  if (dot != std::string::npos) {
    int last = -1;
    for (size_t i = dot + 1; i < destination.size(); i++) {
      int k = componentIndex(destination[i]);
      // Each letter must come after the one before: .xz passes, while .zx and .xx are refused.
      if (k <= last)
        return refuse("bad write mask");
      last = k;
    }
  }
  // A negated destination has a negative type and so fails every test here. a0 accepts only MOV to
  // exactly a0.x, mask 1.
  bool writable = d.type == REG_TEMP || d.type == REG_OPOS || d.type == REG_OD0 || d.type == REG_OD1 ||
                  (d.type >= REG_OT0 && d.type <= REG_OT2) || d.type == REG_OT3 || d.type == REG_OT4 ||
                  (d.type == REG_ADDRESS && op == OP_MOV && d.mask == 1);
  if (!writable || d.relative)
    return refuse("'" + destination + "' cannot be written");
  // Never null here: the writable kinds exclude constants, and the parser has checked the number
  // of a temporary. run() relies on this.
  step.destination = registerPointer(d.type, d.index);
  step.destinationMask = d.mask;
  if (!parseInterpreterRegister(source1, a, why) || !resolveSource(a, step.source1, source1, why))
    return refuse(why);
  if (sourceCount(op) == 2) {
    if (!source2)
      return refuse("a second source is missing");
    if (!parseInterpreterRegister(*source2, b, why))
      return refuse(why);
    if (op == OP_M4X4 || op == OP_M3X3) {
      // The matrix of a MATRIX parameter, named by its first register.
      if (b.type != REG_CONST || b.mask != 15)
        return refuse("'" + *source2 + "' is not a matrix register");
      // The register number goes to the step itself and source2.reg stays null. Only the relative
      // flag of source2 is used, to offset this number at run time.
      step.matrixIndex = b.index;
      step.source2.relative = b.relative;
    } else if (!resolveSource(b, step.source2, *source2, why)) {
      return refuse(why);
    }
  } else if (source2) {
    return refuse("the op takes one source");
  }
  steps.push_back(step);
  return true;
}

// A relative constant reads c[k + floor(a0.x)]; outside the constants
// that hold values it reads zero.
const Vector4 &ShaderInterpreter::fetchRegister(const InterpreterSource &s) const {
  if (!s.relative)
    return s.reg ? *s.reg : ZERO;
  float offset = std::floor(fixed[ADDRESS_SLOT].x);
  // Written as a negated range so that NaN also lands here. It also keeps the conversion to int
  // below in range.
  if (!(offset > -1000.0f && offset < 1000.0f))
    return ZERO;
  // With k = 10, an a0.x of 2.7 reads c12 and one of -0.5 reads c9. An index outside the register
  // file fails constantSet().
  int index = s.index + int(offset);
  return constantSet(index) ? constants[index] : ZERO;
}

// Registers are not cleared between runs: a temporary or output that a program does not write
// keeps its value from the previous vertex.
bool ShaderInterpreter::run() {
  if (!programValid)
    return false;
  for (const InterpreterStep &step : steps) {
    Vector4 src[2];
    const InterpreterSource *sources[2] = {&step.source1, &step.source2};
    for (int i = 0; i < 2; i++) {
      if (!sources[i]->reg && !sources[i]->relative)
        continue;
      const Vector4 &r = fetchRegister(*sources[i]);
      float sign = sources[i]->negate ? -1.0f : 1.0f;
      // The swizzle is applied before the sign: -r0.y with r0 = (1, 2, 3, 4) gives -2 in all four.
      // Working on copies lets a step overwrite its own source.
      src[i].set(sign * component(r, sources[i]->swizzle[0]), sign * component(r, sources[i]->swizzle[1]),
                 sign * component(r, sources[i]->swizzle[2]), sign * component(r, sources[i]->swizzle[3]));
    }
    const Matrix4 *m = &ZERO_MATRIX;
    if (step.matrixIndex >= 0) {
      int index = step.matrixIndex;
      if (step.source2.relative) {
        float offset = std::floor(fixed[ADDRESS_SLOT].x);
        // An offset out of range or NaN becomes -1, for which matrixPointer() returns null, and
        // the zero matrix stays in use.
        index = offset > -1000.0f && offset < 1000.0f ? index + int(offset) : -1;
      }
      const Matrix4 *found = matrixPointer(index);
      if (found)
        m = found;
    }
    float out[4];
    step.function(*this, src[0], src[1], *m, out);
    if (step.destinationMask == 15) {
      step.destination->set(out[0], out[1], out[2], out[3]);
    } else {
      // Components outside the mask keep their earlier value: .xz is mask 5, so y and w are left
      // alone.
      for (int k = 0; k < 4; k++)
        if (step.destinationMask & (1 << k))
          setComponent(*step.destination, k, out[k]);
    }
  }
  return true;
}
