/*
 * Interprets vs.1.1 instruction text directly on the registers of a VertexMachine. vertexCode cuts
 * one shader's lines out of an effect and loadConstants fills the constant registers from the same
 * text; both come before runVertexCode, which takes the lines in order. For each line it checks
 * the register reads, turns the operands into pointers into the machine, computes four components
 * and writes them through the destination's mask. The machine carries all state from line to line,
 * so a later line sees what earlier ones wrote. The first refused line stops the run, and its text
 * goes into m.error.
 */
#include "vs_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Strips leading spaces only. Trailing characters stay and count when a whole line is compared, as
// with "vs.1.1" and "};".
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

int component(char c) {
  switch (c) {
  case 'x': case 'r': return 0;
  case 'y': case 'g': return 1;
  case 'z': case 'b': return 2;
  case 'w': case 'a': return 3;
  default: return -1;
  }
}

// One operand, resolved for either role: a source uses negate and swizzle, a destination uses
// mask. The pointer leads into the machine passed to parseOperand, so that machine must outlive
// it.
struct Operand {
  Vec4 *reg = nullptr;
  bool negate = false;
  int swizzle[4] = {0, 1, 2, 3};
  bool mask[4] = {true, true, true, true};
  int index = 0; // for matrices: the first constant register
};

// Resolves text such as "-c4.xyz" to a register, returning false for an unknown name, a bad
// selector or an r, c or v number out of range. A relative constant uses a0 as it stands now, so a
// line must be parsed after the lines before it have run.
bool parseOperand(const std::string &text, VertexMachine &m, Operand &op) {
  std::string t = text;
  if (!t.empty() && t[0] == '-') {
    op.negate = true;
    t.erase(0, 1);
  }
  std::string name = t, sel;
  size_t close = t.find(']');
  // The search starts behind the closing bracket, so the dot of a0.x inside "c[8 + a0.x].xy" is
  // not taken for the selector.
  size_t dot = t.find('.', close == std::string::npos ? 0 : close);
  if (dot != std::string::npos) {
    name = t.substr(0, dot);
    sel = t.substr(dot + 1);
  }
  // Tested before the plain names, since "c[" also begins with c. With a0[0] = 2, "c[8 + a0.x]"
  // gives k = 8 and i = 10.
  if (name.rfind("c[", 0) == 0) {
    int k = std::atoi(name.c_str() + 2);
    int i = k + int(std::floor(m.a0[0]));
    // The sum is checked, not k, because a0 can be negative or push the index past c95.
    if (i < 0 || i >= 96)
      return false;
    op.reg = &m.c[i];
    op.index = i;
  } else if (name == "oPos") {
    op.reg = &m.oPos;
  } else if (name == "a0") {
    op.reg = &m.a0;
  } else if (name.rfind("oD", 0) == 0) {
    // The bit mask keeps the number within the two elements of oD, as the one below does for the
    // eight of oT.
    op.reg = &m.oD[std::atoi(name.c_str() + 2) & 1];
  } else if (name.rfind("oT", 0) == 0) {
    op.reg = &m.oT[std::atoi(name.c_str() + 2) & 7];
  } else if (name.size() >= 2 && (name[0] == 'r' || name[0] == 'c' || name[0] == 'v')) {
    int i = std::atoi(name.c_str() + 1);
    int limit = name[0] == 'r' ? 12 : name[0] == 'c' ? 96 : 16;
    if (i < 0 || i >= limit)
      return false;
    op.reg = name[0] == 'r' ? &m.r[i] : name[0] == 'c' ? &m.c[i] : &m.v[i];
    op.index = i;
  } else {
    return false;
  }
  if (!sel.empty()) {
    if (sel.size() > 4)
      return false;
    // A short selector repeats its last letter: ".x" reads x,x,x,x and ".xy" reads x,y,y,y. The
    // same letters form the write mask, so ".xy" as a destination writes x and y only.
    for (int i = 0; i < 4; i++) {
      int c = component(sel[std::min<size_t>(i, sel.size() - 1)]);
      if (c < 0)
        return false;
      op.swizzle[i] = c;
      op.mask[i] = false;
    }
    for (char ch : sel)
      op.mask[component(ch)] = true;
  }
  return true;
}

// Returns a copy, swizzled first and then negated, so the result stays good when the instruction
// writes to its own source.
Vec4 read(const Operand &op) {
  Vec4 out;
  for (int i = 0; i < 4; i++) {
    float f = (*op.reg)[op.swizzle[i]];
    out[i] = op.negate ? -f : f;
  }
  return out;
}

// Component i of the value goes to component i of the register; the swizzle plays no part in a
// write.
void write(const Operand &d, const Vec4 &value) {
  for (int i = 0; i < 4; i++)
    if (d.mask[i])
      (*d.reg)[i] = value[i];
}

float dot(const Vec4 &a, const Vec4 &b, int n) {
  float s = 0;
  for (int i = 0; i < n; i++)
    s += a[i] * b[i];
  return s;
}

Vec4 splat(float f) { return Vec4{f, f, f, f}; }

} // namespace

// Passes count from 0 in the order of their "vs.1.1" lines. The result is empty when the text has
// fewer shaders than pass asks for.
std::vector<std::string> vertexCode(const std::string &effectText, int pass) {
  std::vector<std::string> all = lines(effectText), code;
  int seen = -1;
  bool in = false;
  for (const std::string &l : all) {
    // seen starts at -1, so the first "vs.1.1" makes it 0. A further "vs.1.1" also switches
    // collecting off again if the wanted shader had no "};".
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

// Lines without a brace carry no values and are passed over. Registers that no line names keep
// what they held.
void loadConstants(const std::string &effectText, VertexMachine &m) {
  for (const std::string &l : lines(effectText)) {
    if (l.rfind("VertexShaderConstant", 0) != 0 || l.find('{') == std::string::npos)
      continue;
    int reg = std::atoi(l.c_str() + l.find('[') + 1);
    const char *p = l.c_str() + l.find('{') + 1;
    // A register outside 0..95 fails the loop condition at once, and nothing is written.
    for (int i = 0; i < 4 && reg >= 0 && reg < 96; i++) {
      char *end = nullptr;
      // strtof stops at the f of "1.0f, 2.0f"; the loop below then steps over "f, " to the next
      // number. At the closing brace it converts nothing and returns 0, so missing values become
      // zero.
      m.c[reg][i] = std::strtof(p, &end);
      p = end;
      while (*p == 'f' || *p == ',' || *p == ' ')
        p++;
    }
  }
}

// Compares register names as text, without sign and selector. "mad r0,c4.x,v1,-c4.w" passes, while
// "add r0,c4,c5" gives "reads c4 and c5".
std::string readPortFault(const std::string &line) {
  size_t space = line.find(' ');
  if (space == std::string::npos)
    return "";
  std::string constant, input;
  std::string rest = line.substr(space + 1);
  // Starting at the first comma leaves out the destination, which is not a read.
  size_t start = rest.find(',');
  while (start != std::string::npos) {
    size_t end = rest.find(',', start + 1);
    std::string t = rest.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    if (!t.empty() && t[0] == '-')
      t.erase(0, 1);
    size_t close = t.find(']');
    std::string reg = t.substr(0, t.find('.', close == std::string::npos ? 0 : close));
    // Only names beginning with c or v are tracked; temporaries may differ freely.
    std::string *kept = reg.empty() ? nullptr : reg[0] == 'c' ? &constant : reg[0] == 'v' ? &input : nullptr;
    if (kept && !kept->empty() && *kept != reg)
      return "reads " + *kept + " and " + reg;
    if (kept)
      *kept = reg;
    start = end;
  }
  return "";
}

bool runVertexCode(const std::vector<std::string> &code, VertexMachine &m) {
  for (const std::string &line : code) {
    if (!readPortFault(line).empty()) {
      m.error = line + ": " + readPortFault(line);
      return false;
    }
    size_t space = line.find(' ');
    std::string op = line.substr(0, space);
    std::vector<std::string> args;
    if (space != std::string::npos) {
      std::string rest = line.substr(space + 1);
      size_t start = 0;
      // The loop runs one step past the end so that the last argument, which no comma follows, is
      // stored too. Spaces after a comma stay in the argument, and parseOperand accepts none
      // before a name.
      for (size_t i = 0; i <= rest.size(); i++)
        if (i == rest.size() || rest[i] == ',') {
          args.push_back(rest.substr(start, i - start));
          start = i + 1;
        }
    }
    std::vector<Operand> o(args.size());
    bool parsed = !args.empty();
    for (size_t i = 0; i < args.size() && parsed; i++)
      parsed = parseOperand(args[i], m, o[i]);
    if (!parsed) {
      m.error = line;
      return false;
    }
    // Vertex outputs are write-only.
    for (size_t i = 1; i < args.size() && parsed; i++)
      parsed = !(o[i].reg == &m.oPos || (o[i].reg >= &m.oD[0] && o[i].reg <= &m.oD[1]) ||
                 (o[i].reg >= &m.oT[0] && o[i].reg <= &m.oT[7]));
    if (!parsed) {
      m.error = line;
      return false;
    }
    // Sources are read when called, and the write comes last, so "add r0,r0,c1" works on the old
    // r0.
    auto src = [&](size_t i) { return read(o[i]); };
    // An instruction that reads one component reads the last of the
    // selector, so w when there is none.
    auto scalar = [&](size_t i) { return src(i)[3]; };
    Vec4 d{};
    size_t n = args.size();
    if (op == "mov" && n == 2) {
      d = src(1);
      // a0 takes the floor of the source's x, so -0.5 selects -1 and not 0.
      if (o[0].reg == &m.a0)
        d = splat(std::floor(d[0]));
    } else if ((op == "add" || op == "sub" || op == "mul" || op == "max" || op == "min" || op == "sge" ||
                op == "slt") && n == 3) {
      Vec4 a = src(1), b = src(2);
      for (int i = 0; i < 4; i++)
        d[i] = op == "add"   ? a[i] + b[i]
               : op == "sub" ? a[i] - b[i]
               : op == "mul" ? a[i] * b[i]
               : op == "max" ? std::max(a[i], b[i])
               : op == "min" ? std::min(a[i], b[i])
               : op == "sge" ? (a[i] >= b[i] ? 1.0f : 0.0f)
                             : (a[i] < b[i] ? 1.0f : 0.0f);
    } else if (op == "mad" && n == 4) {
      Vec4 a = src(1), b = src(2), c = src(3);
      for (int i = 0; i < 4; i++)
        d[i] = a[i] * b[i] + c[i];
    } else if ((op == "dp3" || op == "dp4") && n == 3) {
      d = splat(dot(src(1), src(2), op == "dp3" ? 3 : 4));
    } else if (op == "rcp" && n == 2) {
      // A zero input gives an infinity under IEEE arithmetic; it does not set m.error.
      d = splat(1.0f / scalar(1));
    } else if (op == "rsq" && n == 2) {
      d = splat(1.0f / std::sqrt(std::fabs(scalar(1))));
    } else if (op == "expp" && n == 2) {
      float s = scalar(1), f = std::floor(s);
      // For 2.5 this gives 4, 0.5, about 5.657 and 1: the power of the whole part, the fraction,
      // the full power and one.
      d = Vec4{std::exp2(f), s - f, std::exp2(s), 1.0f};
    } else if (op == "exp" && n == 2) {
      d = splat(std::exp2(scalar(1)));
    } else if (op == "log" && n == 2) {
      d = splat(std::log2(std::fabs(scalar(1))));
    } else if (op == "lit" && n == 2) {
      Vec4 a = src(1);
      const float limit = 127.99610137939453f;
      float p = std::max(-limit, std::min(limit, a[3]));
      // An input of x = 0.5, y = 0.5, w = 2 gives (1, 0.5, 0.25, 1). The test on x and y keeps pow
      // away from a zero or negative base.
      d = Vec4{1.0f, std::max(a[0], 0.0f), a[0] > 0.0f && a[1] > 0.0f ? std::pow(a[1], p) : 0.0f, 1.0f};
    } else if ((op == "m4x4" || op == "m3x3") && n == 3) {
      int rows = op == "m4x4" ? 4 : 3;
      // The pointer test is needed because index is also set for r and v registers. The rows must
      // fit as well: m4x4 may start at c92 (92 + 4 = 96) but not at c93.
      if (o[2].reg < &m.c[0] || o[2].reg > &m.c[95] || o[2].index + rows > 96) {
        m.error = line;
        return false;
      }
      Vec4 a = src(1);
      // Each row is a whole constant register taken straight from m.c, so a selector or sign on
      // the matrix operand has no effect.
      for (int i = 0; i < rows; i++)
        d[i] = dot(a, m.c[o[2].index + i], rows);
      // A 3x3 product has no fourth component; without this the zero in d[3] would overwrite the
      // destination's w.
      if (rows == 3)
        o[0].mask[3] = false;
    } else {
      m.error = line;
      return false;
    }
    write(o[0], d);
  }
  return true;
}
