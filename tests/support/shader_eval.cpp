/*
 * Executes parsed shader instructions on a ShaderMachine, the float registers of a vertex or pixel
 * shader. run goes through the instructions and hands them to step, which reads its sources with
 * swizzle and modifier, computes a result and writes it with mask, scale and saturation. The text
 * functions prepare vertex tests: vertexCode picks a shader's lines, loadConstants sets the
 * constants, and runVertexCode checks, parses and runs line by line. The machine's error field
 * links the two halves: read sets it on a constant index out of range, and runVertexCode looks at
 * it after each line.
 */
#include "support/shader_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Removes the indentation so that lines can be matched from their first character; tabs and
// trailing characters are left in.
std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l))
    out.push_back(trim(l));
  return out;
}

// Includes fog and point size, for which reg() has no storage: a write to them is dropped, yet a
// read must still be refused.
bool isOutput(AsmRegister r) {
  return r == ASM_OUT_POSITION || r == ASM_OUT_COLOR || r == ASM_OUT_TEXTURE || r == ASM_OUT_FOG ||
         r == ASM_OUT_POINTSIZE;
}

}  // namespace

Vec4 ShaderMachine::all(float x) {
  Vec4 v;
  for (int k = 0; k < 4; k++)
    v[k] = x;
  return v;
}

// Does not check the index, so callers must pass one inside the array. Returns null for kinds
// without a Vec4 here, the address register among them.
Vec4 *ShaderMachine::reg(AsmRegister kind, int index) {
  switch (kind) {
  case ASM_TEMP: return &r[index];
  case ASM_INPUT: return &v[index];
  case ASM_CONST: return &c[index];
  case ASM_TEXTURE: return &t[index];
  case ASM_OUT_POSITION: return &oPos;
  case ASM_OUT_COLOR: return &oD[index];
  case ASM_OUT_TEXTURE: return &oT[index];
  default: return nullptr;
  }
}

// The offset picks a following register, which is how step walks the rows of a matrix.
Vec4 ShaderMachine::read(const AsmSource &s, int offset) {
  Vec4 value;
  if (s.reg == ASM_CONST) {
    // A relative index is c[floor(a0.x) + k]; past the constants there is
    // nothing to read, which the code must never do.
    int i = (s.relative ? a0 : 0) + s.index + offset;
    // With a0 = 2, an index of 8 and an offset of 1 this reads c[11]. Out of range, the value
    // stays zero and only the first fault is recorded, so later ones cannot hide the cause.
    if (i >= 0 && i < VS_CONSTANTS)
      value = c[i];
    else if (error.empty())
      error = "reads c[" + std::to_string(i) + "]";
  } else if (Vec4 *p = reg(s.reg, s.index + offset)) {
    value = *p;
  }
  Vec4 out;
  for (int k = 0; k < 4; k++) {
    float x = value[s.swizzle[k]];
    // The modifier applies to the swizzled component and the sign comes last: 0.25 under BX2 is
    // -0.5, and negated 0.5.
    switch (s.modifier) {
    case ASM_MOD_COMPLEMENT: x = 1 - x; break;
    case ASM_MOD_BIAS: x = x - 0.5f; break;
    case ASM_MOD_BX2: x = 2 * x - 1; break;
    case ASM_MOD_X2: x = 2 * x; break;
    default: break;
    }
    out[k] = s.negate ? -x : x;
  }
  return out;
}

// Bit k of the mask stands for component k; components outside it keep their old value.
void ShaderMachine::write(const AsmDest &d, Vec4 value) {
  Vec4 *p = reg(d.reg, d.index);
  if (!p)
    return;
  for (int k = 0; k < 4; k++) {
    if (!(d.mask & (1 << k)))
      continue;
    float x = value[k];
    // Scale is a power of two, negative for division, and is applied before the clamp: 0.75 with
    // scale 1 becomes 1.5 and saturates to 1. The other order would let results above 1 through.
    if (d.scale > 0)
      x *= static_cast<float>(1 << d.scale);
    if (d.scale < 0)
      x /= static_cast<float>(1 << -d.scale);
    if (d.saturate)
      x = std::min(1.0f, std::max(0.0f, x));
    (*p)[k] = x;
  }
}

// A co-issued pair runs at once: the second reads the registers as they
// were before the first wrote.
void ShaderMachine::run(const ShaderAssembly &shader) {
  const std::vector<AsmInstruction> &code = shader.code;
  for (size_t i = 0; i < code.size(); i++) {
    if (i + 1 < code.size() && code[i + 1].coissued) {
      // The whole machine is copied, since the second instruction may read any register the first
      // is about to change.
      ShaderMachine before = *this;
      step(code[i]);
      before.step(code[i + 1]);
      // Only the components the second instruction writes are brought back. If the first writes
      // r0.xyz and the second r0.w, copying all of r0 would undo the first. The second's
      // destination must be a register that reg() knows, as the pointer is used unchecked.
      const AsmDest &d = code[i + 1].dest;
      for (int k = 0; k < 4; k++)
        if (d.mask & (1 << k))
          (*reg(d.reg, d.index))[k] = (*before.reg(d.reg, d.index))[k];
      // Steps over the second half of the pair, which has already run.
      i++;
    } else {
      step(code[i]);
    }
  }
}

void ShaderMachine::step(const AsmInstruction &in) {
  const std::string &op = in.op;
  // def carries its numbers in the instruction itself, so it is handled before any source is read.
  if (op == "def") {
    for (int k = 0; k < 4; k++)
      c[in.dest.index][k] = in.value[k];
    return;
  }
  if (op == "phase")
    return;
  // a0.x takes the x of its source as swizzled.
  if (in.dest.reg == ASM_ADDRESS) {
    // floor rounds downwards, so -0.5 becomes -1 where a bare cast would give 0. The early return
    // is needed because write() finds no register for the address kind.
    a0 = static_cast<int>(std::floor(read(in.src[0])[0]));
    return;
  }
  // Sources the instruction lacks are zeros. All are read before anything is written, so the
  // destination may also be a source.
  Vec4 a = in.sources > 0 ? read(in.src[0]) : Vec4();
  Vec4 b = in.sources > 1 ? read(in.src[1]) : Vec4();
  Vec4 cc = in.sources > 2 ? read(in.src[2]) : Vec4();
  Vec4 o;
  auto each = [&](const std::function<float(float, float, float)> &f) {
    for (int k = 0; k < 4; k++)
      o[k] = f(a[k], b[k], cc[k]);
  };
  // A scalar instruction reads the last component of its selector, so w
  // when there is none.
  float w = a[3];
  // Ops up to cnd work component by component. lrp weighs by its first source: 0.25, 8, 4 gives
  // 0.25 * 8 + 0.75 * 4 = 5. cmp takes the second source from 0 upwards, while cnd needs more than
  // 0.5, so exactly 0.5 takes the third.
  if (op == "mov")
    each([](float x, float, float) { return x; });
  else if (op == "add")
    each([](float x, float y, float) { return x + y; });
  else if (op == "sub")
    each([](float x, float y, float) { return x - y; });
  else if (op == "mul")
    each([](float x, float y, float) { return x * y; });
  else if (op == "mad")
    each([](float x, float y, float z) { return x * y + z; });
  else if (op == "lrp")
    each([](float x, float y, float z) { return x * y + (1 - x) * z; });
  else if (op == "min")
    each([](float x, float y, float) { return std::min(x, y); });
  else if (op == "max")
    each([](float x, float y, float) { return std::max(x, y); });
  else if (op == "slt")
    each([](float x, float y, float) { return x < y ? 1.0f : 0.0f; });
  else if (op == "sge")
    each([](float x, float y, float) { return x >= y ? 1.0f : 0.0f; });
  else if (op == "frc")
    each([](float x, float, float) { return x - std::floor(x); });
  else if (op == "cmp")
    each([](float x, float y, float z) { return x >= 0 ? y : z; });
  else if (op == "cnd")
    each([](float x, float y, float z) { return x > 0.5f ? y : z; });
  else if (op == "dp3")
    o = all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
  else if (op == "dp4")
    o = all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
  else if (op == "rcp")
    o = all(1.0f / w);
  else if (op == "rsq")
    o = all(1.0f / std::sqrt(std::fabs(w)));
  else if (op == "exp")
    o = all(std::exp2(w));
  else if (op == "log")
    o = all(std::log2(std::fabs(w)));
  else if (op == "expp") {
    o[0] = std::exp2(std::floor(w));
    o[1] = w - std::floor(w);
    o[2] = std::exp2(w);
    o[3] = 1;
  } else if (op == "logp") {
    // Splits |w| into exponent and mantissa: 10 gives e = 3, 10 / 8 = 1.25, and the full logarithm
    // of about 3.32.
    float e = std::floor(std::log2(std::fabs(w)));
    o[0] = e;
    o[1] = std::fabs(w) / std::exp2(e);
    o[2] = std::log2(std::fabs(w));
    o[3] = 1;
  } else if (op == "lit") {
    // The power is clamped just inside 128, as the devices do.
    const float limit = 127.99610137939453f;
    float power = std::min(limit, std::max(-limit, a[3]));
    o[0] = 1;
    o[1] = std::max(a[0], 0.0f);
    // The power counts only when both x and y are positive, which also keeps pow from a negative
    // base.
    o[2] = a[0] > 0 && a[1] > 0 ? std::pow(a[1], power) : 0.0f;
    o[3] = 1;
  } else if (op == "dst") {
    // With a = (-, d*d, d*d, -) and b = (-, 1/d, -, 1/d) this yields (1, d, d*d, 1/d), the terms
    // of a distance attenuation.
    o[0] = 1;
    o[1] = a[1] * b[1];
    o[2] = a[2];
    o[3] = b[3];
  } else if (op.size() == 4 && op[0] == 'm' && op[2] == 'x') {
    // The sizes come from the name: m4x3 has width 4 and 3 rows. Rows are read through read(), so
    // a matrix running past the last constant sets error.
    int width = op[1] - '0', rows = op[3] - '0';
    for (int k = 0; k < rows; k++) {
      Vec4 m = read(in.src[1], k);
      float sum = 0;
      for (int j = 0; j < width; j++)
        sum += a[j] * m[j];
      o[k] = sum;
    }
    AsmDest d = in.dest;
    // For 3 rows the mask is cut to 7, which leaves w of the destination as it was.
    d.mask &= (1 << rows) - 1;
    write(d, o);
    return;
  } else if (op == "texcrd") {
    o = a;
  } else if (op == "texld") {
    // The destination's number is also the texture unit. sample must be set before such code runs,
    // as calling an empty std::function throws.
    o = sample(in.dest.index, a[0], a[1]);
  }
  write(in.dest, o);
}

std::vector<std::string> vertexCode(const std::string &effectText, int pass) {
  std::vector<std::string> all = lines(effectText), code;
  int seen = -1;
  bool in = false;
  for (const std::string &l : all) {
    // Counts shaders from 0; the lines of those before the wanted one are skipped because in stays
    // false.
    if (l == "vs.1.1") {
      in = ++seen == pass;
      continue;
    }
    if (!in)
      continue;
    if (l == "};")
      break;
    if (l.rfind("dcl_", 0) != 0)
      code.push_back(l);
  }
  return code;
}

void loadConstants(const std::string &effectText, ShaderMachine &m) {
  for (const std::string &l : lines(effectText)) {
    if (l.rfind("VertexShaderConstant", 0) != 0 || l.find('{') == std::string::npos)
      continue;
    int reg = std::atoi(l.c_str() + l.find('[') + 1);
    const char *p = l.c_str() + l.find('{') + 1;
    // Four values are always stored for a valid register: "{1.0f, 2.0f}" gives 1, 2, 0, 0, since
    // strtof returns 0 and does not move once it meets the brace.
    for (int i = 0; i < 4 && reg >= 0 && reg < VS_CONSTANTS; i++) {
      char *end = nullptr;
      m.c[reg][i] = std::strtof(p, &end);
      p = end;
      while (*p == 'f' || *p == ',' || *p == ' ')
        p++;
    }
  }
}

std::string readPortFault(const std::string &line) {
  size_t space = line.find(' ');
  if (space == std::string::npos)
    return "";
  std::string constant, input;
  std::string rest = line.substr(space + 1);
  size_t start = rest.find(',');
  while (start != std::string::npos) {
    size_t end = rest.find(',', start + 1);
    std::string t = rest.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (!t.empty() && t[0] == '-')
      t.erase(0, 1);
    size_t close = t.find(']');
    // The name is cut at the first dot after any bracket, so "c[8 + a0.x].w" is compared as "c[8 +
    // a0.x]".
    std::string reg = t.substr(0, t.find('.', close == std::string::npos ? 0 : close));
    std::string *kept = reg.empty() ? nullptr : reg[0] == 'c' ? &constant : reg[0] == 'v' ? &input : nullptr;
    if (kept && !kept->empty() && *kept != reg)
      return "reads " + *kept + " and " + reg;
    if (kept)
      *kept = reg;
    start = end;
  }
  return "";
}

// Registers live in m and so carry over between lines, though each line is parsed on its own.
// m.error should be empty at the start: text left there would fail the first line that runs.
bool runVertexCode(const std::vector<std::string> &code, ShaderMachine &m) {
  for (const std::string &line : code) {
    // The port check works on the text and comes first; a line that fails it is neither parsed nor
    // run.
    std::string fault = readPortFault(line);
    ShaderAssembly parsed;
    // One line at a time, so that a long program is not held to the
    // device's instruction slots and a fault names its line.
    if (fault.empty() && !parseShaderAssembly("vs.1.1\n" + line, 0, &parsed, &fault) && fault.empty())
      fault = "does not parse";
    // Vertex outputs are write-only.
    for (const AsmInstruction &in : parsed.code)
      for (int i = 0; i < in.sources && fault.empty(); i++)
        if (isOutput(in.src[i].reg))
          fault = "reads an output";
    if (fault.empty()) {
      m.run(parsed);
      fault = m.error;
    }
    if (!fault.empty()) {
      // Puts the line in front of the reason, replacing the bare fault that read() may have left.
      m.error = line + ": " + fault;
      return false;
    }
  }
  return true;
}
