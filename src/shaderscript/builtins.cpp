// The built-in functions of expressions. A name is a call only when "("
// follows it; a longer name that begins with a built-in's name calls that
// built-in (cosine(x) is cos(x)). The call must end the text.
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;

namespace {

// Where a built-in's instructions exist: vs.1.1, ps.1.4 or both.
enum BuiltinUse { VERTEX = 1, PIXEL = 2, BOTH = 3 };

struct BuiltinRow {
  const char *name;
  int arguments;
  int use;
};

// In test order: a longer name before every name that is its prefix.
const BuiltinRow kBuiltins[] = {
    {"phase", 0, PIXEL},       {"sample", 2, PIXEL},      {"mul_x2", 2, PIXEL},
    {"mul_sat", 2, PIXEL},     {"mul", 2, BOTH},          {"dot_sat", 2, PIXEL},
    {"dotbx2", 2, PIXEL},      {"dot", 2, BOTH},          {"lerp_sat", 3, PIXEL},
    {"lerp", 3, PIXEL},        {"coord", 1, PIXEL},       {"rsq", 1, VERTEX},
    {"normalise", 1, VERTEX},  {"norme", 1, VERTEX},      {"inv", 1, VERTEX},
    {"lit", 1, VERTEX},        {"log2", 1, VERTEX},       {"exp2", 1, VERTEX},
    {"tgt", 2, BOTH},          {"floor", 1, VERTEX},      {"atan", 1, VERTEX},
    {"tan", 1, VERTEX},        {"asin", 1, VERTEX},       {"sin", 1, VERTEX},
    {"acos", 1, VERTEX},       {"cos", 1, VERTEX},        {"interpolation", 5, VERTEX},
    {"normal_interpolation", 5, VERTEX}, {"max", 2, VERTEX}, {"min", 2, VERTEX},
    {"sge", 2, VERTEX},
};

bool hasSelector(const std::string &reg) { return reg.find('.') != std::string::npos; }

// The x of a register, or the register itself when it selects already.
std::string xOf(const std::string &reg) { return hasSelector(reg) ? reg : reg + ".x"; }

std::string selectorLetters(const std::string &reg) {
  size_t dot = selectorStart(reg);
  return dot == std::string::npos ? std::string() : reg.substr(dot + 1);
}

// The register with one selector letter: the first of its own, else x.
std::string firstComponent(const std::string &reg) {
  size_t dot = selectorStart(reg);
  return dot == std::string::npos ? reg + ".x" : reg.substr(0, dot + 2);
}

std::string negated(const std::string &reg) { return startsWith(reg, "-") ? reg.substr(1) : "-" + reg; }

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Every name before a "(" is matched against the built-ins as the
// expression compiler matches it: the first built-in it begins with.
bool ShaderScriptCompiler::callsBuiltin(const std::string &text, const std::string &name) {
  for (size_t i = 0; i < text.size();) {
    if (!isNameCharacter(text[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < text.size() && isNameCharacter(text[end]))
      end++;
    if (end < text.size() && text[end] == '(') {
      const std::string called = text.substr(i, end - i);
      for (const BuiltinRow &row : kBuiltins)
        if (startsWith(called, row.name)) {
          if (name == row.name)
            return true;
          break;
        }
    }
    i = end;
  }
  return false;
}

// Rule "into D": a non-plain argument is compiled with the destination.
std::string ShaderScriptCompiler::compileArgumentInto(const std::string &arg, const std::string &dest) {
  return isSimpleOperand(arg) ? resolveOperand(arg, true) : compileExpression(arg, dest);
}

// Rule "own temporary".
std::string ShaderScriptCompiler::compileArgumentOwn(const std::string &arg) { return compileOperand(arg); }

std::string ShaderScriptCompiler::plainArgument(const std::string &fn, const std::string &arg) {
  if (!isSimpleOperand(arg)) {
    fail("argument " + quoted(arg) + " of " + fn + " must be a plain operand");
    return zeroRegister();
  }
  return resolveOperand(arg, true);
}

bool ShaderScriptCompiler::compileBuiltin(const std::string &w, const std::string &dest, std::string &result) {
  // The called name: the text before the first "(", a name of its own.
  size_t open = w.find('(');
  if (open == std::string::npos || !isValidName(w.substr(0, open)))
    return false;
  for (const BuiltinRow &row : kBuiltins) {
    const std::string fn = row.name;
    if (!startsWith(w, fn))
      continue;
    if (fn == "phase") {
      // The phase marker of ps.1.4; the text is tested further.
      if (target_ == TARGET_EFFECT)
        appendInstruction("phase");
      continue;
    }
    if (!(row.use & (inPixelShader_ ? PIXEL : VERTEX))) {
      fail(fn + " is not available in " + (inPixelShader_ ? "pixel" : "vertex") + " code: " + quoted(w));
      return true;
    }
    std::string content;
    if (!parenthesisContent(w, content) || open + content.size() + 2 != w.size()) {
      fail("unexpected text after the call in " + quoted(w));
      return true;
    }
    std::vector<std::string> args = content.empty() ? std::vector<std::string>() : splitTopLevel(content, ',');
    if (int(args.size()) != row.arguments) {
      fail(fn + " takes " + std::to_string(row.arguments) + " argument(s): " + quoted(w));
      return true;
    }
    // Vertex outputs cannot be read: a form that would read its destination
    // back works in a temporary, which the statement then moves.
    bool compiledArgument = false;
    for (const std::string &a : args)
      compiledArgument = compiledArgument || !isSimpleOperand(a);
    bool readsBack = false;
    if (fn == "rsq" || fn == "lit" || fn == "log2" || fn == "exp2" || fn == "floor" || fn == "sge")
      readsBack = compiledArgument;
    else if (fn == "sin" || fn == "cos" || fn == "atan" || fn == "tan" || fn == "asin" || fn == "acos")
      readsBack = compiledArgument || !hasSelector(dest);
    const std::string d = readsBack && !dest.empty() && dest[0] == 'o' ? temporary() : dest;
    if (fn == "sample") {
      if (args[0] != "0" && args[0] != "1" && args[0] != "2") {
        fail("sample stage " + quoted(args[0]) + " is not 0, 1 or 2");
        return true;
      }
      std::string a = compileArgumentOwn(args[1]);
      std::string r = "r" + args[0];
      if (!a.empty() && a[0] == 'r' && !phaseEmitted_) {
        phaseEmitted_ = true;
        appendInstruction("phase");
      }
      emit("texld", r + "," + a);
      // texld writes the register of its stage: a variable held there (other
      // than the one this statement assigns) has lost its value.
      std::string destRegister = d.substr(0, d.find('.'));
      for (ShaderVariable &v : variables_)
        if (v.kind == 2 && v.reg == r && v.reg != destRegister)
          v.lostTo = quoted(w);
      result = r;
    } else if (fn == "mul_x2" || fn == "mul_sat" || fn == "mul" || fn == "dot_sat" || fn == "dotbx2" ||
               fn == "dot") {
      std::string a = compileArgumentOwn(args[0]);
      std::string b = compileArgumentOwn(args[1]);
      if (fn == "dotbx2")
        emit("dp3", d + "," + a + "_bx2," + b + "_bx2");
      else
        emit(fn == "dot_sat" ? "dp3_sat" : fn == "dot" ? "dp3" : row.name, d + "," + a + "," + b);
      result = d;
    } else if (fn == "lerp_sat" || fn == "lerp") {
      std::string a = compileArgumentOwn(args[0]);
      std::string b = compileArgumentOwn(args[1]);
      std::string e = compileArgumentOwn(args[2]);
      emit(fn == "lerp" ? "lrp" : "lrp_sat", d + "," + a + "," + b + "," + e);
      result = d;
    } else if (fn == "coord") {
      std::string a = plainArgument(fn, args[0]);
      emit("texcrd", (hasSelector(d) ? d : d + ".rgb") + "," + a);
      result = d;
    } else if (fn == "rsq") {
      std::string a = bareRegister(compileArgumentInto(args[0], d));
      std::string t = temporary();
      emit("rsq", t + "," + a + ".w");
      result = t;
    } else if (fn == "normalise" || fn == "norme" || fn == "inv") {
      std::string a = compileArgumentOwn(args[0]);
      std::string t = temporary();
      emit("dp3", t + "," + a + "," + a);
      if (fn == "inv") {
        emit("rsq", d + "," + t + ".w");
      } else {
        emit("rsq", t + "," + t + ".w");
        emit(fn == "norme" ? "rcp" : "mul", fn == "norme" ? d + "," + t + ".w" : d + "," + a + "," + t);
      }
      result = d;
    } else if (fn == "lit" || fn == "log2" || fn == "exp2") {
      std::string a = compileArgumentInto(args[0], d);
      if (fn == "log2" && target_ == TARGET_ARB) {
        // log takes the logarithm of |a|, as vs.1.1 and the interpreter do;
        // LG2 of a value below zero is undefined.
        std::string t = temporary();
        emit("max", t + "," + a + "," + negated(a));
        a = t;
      }
      emit(fn == "lit" ? "lit" : fn == "log2" ? "log" : "exp", d + "," + a);
      result = d;
    } else if (fn == "tgt" || fn == "max" || fn == "min") {
      // The result goes to the first temporary an argument takes, or to the
      // destination when both are plain; a plain first argument is
      // resolved after the second.
      std::string g, a, b;
      bool firstPlain = isSimpleOperand(args[0]);
      if (!firstPlain) {
        g = temporary();
        a = compileExpression(args[0], g);
      }
      if (isSimpleOperand(args[1])) {
        b = resolveOperand(args[1], true);
      } else {
        std::string t = temporary();
        if (g.empty())
          g = t;
        b = compileExpression(args[1], t);
      }
      if (firstPlain)
        a = resolveOperand(args[0], true);
      if (g.empty())
        g = d;
      if (fn == "tgt" && target_ == TARGET_INTERPRETER) {
        // What the text form's dp3 and mad read.
        int reads = 7 | componentMask(selectorLetters(g));
        noteRead(a, reads);
        noteRead(b, reads);
        noteWrite(g);
        step(OP_TGT, g, a, b);
      } else if (fn == "tgt") {
        std::string t = temporary();
        emit("dp3", t + "," + a + "," + b);
        emit("mad", g + ",-" + t + "," + b + "," + a);
      } else {
        emit(row.name, g + "," + a + "," + b);
      }
      result = g;
    } else if (fn == "sge") {
      bool firstPlain = isSimpleOperand(args[0]);
      std::string a = firstPlain ? resolveOperand(args[0], true) : compileExpression(args[0], d);
      std::string b = isSimpleOperand(args[1])
                          ? resolveOperand(args[1], true)
                          : compileExpression(args[1], firstPlain ? d : temporary());
      emit("sge", d + "," + a + "," + b);
      result = d;
    } else if (fn == "floor") {
      result = builtinFloor(compileArgumentInto(args[0], d), d);
    } else if (fn == "sin" || fn == "cos") {
      result = builtinSinCos(fn == "cos", compileArgumentInto(args[0], d), d);
    } else if (fn == "atan" || fn == "tan" || fn == "asin" || fn == "acos") {
      result = builtinTrig(fn, compileArgumentInto(args[0], d), d);
    } else if (fn == "interpolation" || fn == "normal_interpolation") {
      std::string a[5];
      for (int i = 0; i < 5; i++)
        a[i] = plainArgument(fn, args[i]);
      if (!isMatrixRegister(a[4])) {
        fail("interpolation by " + quoted(args[4]) + ", which is not a MATRIX");
        return true;
      }
      std::string t = temporary();
      if (target_ == TARGET_INTERPRETER) {
        // a0 a2 + a1 a3 in two temporaries (the interpreter has no mad),
        // then the transform.
        std::string u = temporary();
        std::string g = fn == "normal_interpolation" && hasSelector(d) ? temporary() : d;
        std::string part = fn == "interpolation" ? "" : ".xyz";
        emit("mul", t + part + "," + a[0] + "," + a[2]);
        emit("mul", u + part + "," + a[1] + "," + a[3]);
        emit("add", t + part + "," + t + "," + u);
        emit(fn == "interpolation" ? "m4x4" : "m3x3", g + "," + t + "," + a[4]);
        result = g;
      } else if (fn == "interpolation") {
        emit("mul", t + "," + a[0] + "," + a[2]);
        emit("mad", t + "," + a[1] + "," + a[3] + "," + t);
        emit("m4x4", d + "," + t + "," + a[4]);
        result = d;
      } else {
        std::string g = hasSelector(d) ? temporary() : d;
        emit("mul", t + ".xyz," + a[0] + "," + a[2]);
        emit("mad", t + ".xyz," + a[1] + "," + a[3] + "," + t);
        emit("m3x3", g + "," + t + "," + a[4]);
        emit("mov", g + ".w," + builtinConstant("trigo_cst.x"));
        result = g;
      }
    }
    return true;
  }
  return false;
}

// floor(a) = a minus its fractional part, per component. A selected
// argument or destination goes through temporaries.
std::string ShaderScriptCompiler::builtinFloor(const std::string &arg, const std::string &dest) {
  if (target_ == TARGET_INTERPRETER) {
    noteRead(arg, 15);
    noteWrite(dest);
    step(OP_FLOOR, dest, arg);
    return dest;
  }
  std::string a = bareRegister(arg);
  std::string target = hasSelector(dest) ? temporary() : dest;
  std::string t = temporary();
  for (const char *c : {".x", ".y", ".z", ".w"}) {
    emit("expp", t + ".y," + a + c);
    emit("add", target + c + ",-" + t + ".y," + a + c);
  }
  return target;
}

// atan, tan, asin and acos; the text forms read the first component of
// the argument. asin and acos are a short power series of it.
std::string ShaderScriptCompiler::builtinTrig(const std::string &fn, const std::string &a, const std::string &dest) {
  if (target_ == TARGET_INTERPRETER) {
    noteRead(a, 1);
    noteWrite(dest);
    step(fn == "atan" ? OP_ATAN : fn == "tan" ? OP_TAN : fn == "asin" ? OP_ASIN : OP_ACOS, dest, a);
    return dest;
  }
  if (fn == "tan")
    return builtinTan(firstComponent(a), dest);
  if (fn == "atan")
    return builtinAtan(firstComponent(a), dest);
  std::string t = temporary();
  emit("mov", t + ".x," + xOf(a));
  emit("mul", t + ".y," + t + ".x," + t + ".x");
  emit("mul", t + ".z," + t + ".y," + t + ".x");
  emit("mul", t + ".w," + t + ".z," + t + ".y");
  emit("mul", t + ".y," + t + ".w," + t + ".y");
  // The arc series: x + x^3/6 + 3x^5/40 + 5x^7/112.
  std::string k = builtinConstant("trigo_cst5");
  emit("mad", t + ".x," + k + ".x," + t + ".z," + t + ".x");
  emit("mad", t + ".x," + k + ".y," + t + ".w," + t + ".x");
  bool selected = hasSelector(dest);
  if (fn == "acos") {
    std::string c = builtinConstant("trigo_cst");
    emit("mad", t + ".x," + k + ".z," + t + ".y," + t + ".x");
    emit("add", (selected ? dest : dest + ".x") + "," + c + ".y,-" + t + ".x");
  } else {
    emit("mad", (selected ? dest : dest + ".x") + "," + k + ".z," + t + ".y," + t + ".x");
  }
  if (!selected)
    emit("mov", dest + ".yzw," + dest + ".x");
  return dest;
}

// The sign of x (1 for 0) times the magnitude in m.x, into the destination.
void ShaderScriptCompiler::withSignOf(const std::string &x, const std::string &m, const std::string &u,
                                      const std::string &dest) {
  emit("sge", u + ".y," + x + "," + negated(x));
  emit("slt", u + ".z," + x + "," + negated(x));
  emit("add", u + ".y," + u + ".y,-" + u + ".z");
  bool selected = hasSelector(dest);
  emit("mul", (selected ? dest : dest + ".x") + "," + m + ".x," + u + ".y");
  if (!selected)
    emit("mov", dest + ".yzw," + dest + ".x");
}

// tan(x): x reduced by whole periods into r in [-pi/2, pi/2); |r| folded
// to z = min(|r|, pi/2 - |r|) in [0, pi/4], where tan z is the rational
// form P/Q of trigo_cst6 (relative error below 1e-7), and tan |r| is P/Q
// or Q/P (tan(pi/2 - z) = 1/tan z); then the sign of r. Every instruction
// reads at most one constant register besides the argument.
std::string ShaderScriptCompiler::builtinTan(const std::string &x, const std::string &dest) {
  std::string t = temporary(), u = temporary();
  std::string m = builtinConstant("trigo_mod");
  std::string c = builtinConstant("trigo_cst");
  std::string k = builtinConstant("trigo_cst6");
  emit("add", u + ".x," + x + "," + c + ".y");                 // x + pi/2
  emit("mul", u + ".x," + u + ".x," + m + ".y");               // / 2 pi
  emit("add", u + ".x," + u + ".x," + u + ".x");               // (x + pi/2) / pi
  emit("expp", t + ".y," + u + ".x");                          // f: its fraction
  emit("mad", u + ".w," + t + ".y," + c + ".w,-" + c + ".y"); // r = pi f - pi/2
  emit("max", t + ".y," + u + ".w,-" + u + ".w");              // y = |r|
  emit("add", t + ".z," + c + ".y,-" + t + ".y");              // pi/2 - y
  emit("min", t + ".x," + t + ".y," + t + ".z");               // z
  emit("slt", t + ".w," + t + ".z," + t + ".y");               // s: y > pi/4
  emit("mul", t + ".y," + t + ".x," + t + ".x");               // z^2
  emit("mad", t + ".z," + t + ".y," + k + ".y," + k + ".x");
  emit("mad", t + ".z," + t + ".z," + t + ".y," + c + ".z");
  emit("mul", t + ".z," + t + ".z," + t + ".x");               // P
  emit("mad", u + ".x," + t + ".y," + k + ".w," + k + ".z");
  emit("mad", u + ".x," + u + ".x," + t + ".y," + c + ".z");   // Q
  emit("add", u + ".y," + u + ".x,-" + t + ".z");              // Q - P
  emit("mad", t + ".x," + t + ".w," + u + ".y," + t + ".z");   // P, or Q when s
  emit("mad", u + ".x,-" + t + ".w," + u + ".y," + u + ".x");  // Q, or P when s
  emit("rcp", u + ".x," + u + ".x");
  emit("mul", t + ".x," + t + ".x," + u + ".x");               // tan y
  withSignOf(u + ".w", t, u, dest);
  return dest;
}

// atan(x) for every real x: y = |x| folded to z = min(y, 1/y) in [0, 1]
// (atan y = pi/2 - atan z when y > 1), z halved in angle to
// h = z / (1 + sqrt(1 + z^2)) in [0, tan(pi/8)], where the series of
// trigo_cst4 to h^7 is within 4e-5 of atan h; atan z = 2 atan h. Then the
// sign of x.
std::string ShaderScriptCompiler::builtinAtan(const std::string &x, const std::string &dest) {
  std::string t = temporary(), u = temporary();
  std::string c = builtinConstant("trigo_cst");
  std::string k = builtinConstant("trigo_cst4");
  emit("max", t + ".y," + x + "," + negated(x));               // y = |x|
  emit("rcp", t + ".z," + t + ".y");
  emit("min", t + ".x," + t + ".y," + t + ".z");               // z
  emit("slt", t + ".w," + c + ".z," + t + ".y");               // s: y > 1
  emit("mad", u + ".x," + t + ".x," + t + ".x," + c + ".z");   // 1 + z^2
  emit("rsq", u + ".y," + u + ".x");
  emit("mad", u + ".x," + u + ".x," + u + ".y," + c + ".z");   // 1 + sqrt(1 + z^2)
  emit("rcp", u + ".x," + u + ".x");
  emit("mul", t + ".x," + t + ".x," + u + ".x");               // h
  emit("mul", t + ".y," + t + ".x," + t + ".x");
  emit("mul", t + ".z," + t + ".y," + t + ".x");               // h^3
  emit("mul", u + ".x," + t + ".z," + t + ".y");               // h^5
  emit("mul", u + ".y," + u + ".x," + t + ".y");               // h^7
  emit("mad", t + ".x," + k + ".x," + t + ".z," + t + ".x");
  emit("mad", t + ".x," + k + ".y," + u + ".x," + t + ".x");
  emit("mad", t + ".x," + k + ".z," + u + ".y," + t + ".x");   // atan h
  emit("add", t + ".x," + t + ".x," + t + ".x");               // atan z
  emit("add", u + ".x," + c + ".y,-" + t + ".x");
  emit("add", u + ".x," + u + ".x,-" + t + ".x");              // pi/2 - 2 atan z
  emit("mad", t + ".x," + t + ".w," + u + ".x," + t + ".x");   // atan y
  withSignOf(x, t, u, dest);
  return dest;
}

// sin and cos: range reduction into [-pi, pi), folding of |r| into
// [0, pi/2], the sine series, the sign of r.
std::string ShaderScriptCompiler::builtinSinCos(bool cosine, const std::string &a, const std::string &dest) {
  if (target_ == TARGET_INTERPRETER) {
    noteRead(a, 1);
    noteWrite(dest);
    step(cosine ? OP_COS : OP_SIN, dest, a);
    return dest;
  }
  std::string t = temporary(), u = temporary();
  std::string m = builtinConstant("trigo_mod");
  std::string c = builtinConstant("trigo_cst");
  std::string c2 = builtinConstant("trigo_cst2");
  emit("add", u + ".x," + xOf(a) + "," + m + (cosine ? ".w" : ".x"));
  emit("mul", u + ".x," + u + ".x," + m + ".y");
  emit("expp", t + ".y," + u + ".x");
  emit("mad", u + ".w," + t + ".y," + m + ".z,-" + m + ".x");
  emit("sge", u + ".x," + u + ".w," + c + ".x");
  emit("add", t + ".y," + c + ".z,-" + u + ".x");
  emit("mul", t + ".x," + u + ".w," + u + ".x");
  emit("mad", t + ".x,-" + u + ".w," + t + ".y," + t + ".x");
  emit("sge", t + ".y," + t + ".x," + c + ".y");
  emit("add", t + ".z," + c + ".w,-" + t + ".x");
  emit("add", t + ".w," + c + ".z,-" + t + ".y");
  emit("mul", u + ".y," + t + ".x," + t + ".w");
  emit("mad", u + ".y," + t + ".z," + t + ".y," + u + ".y");
  emit("slt", u + ".z," + u + ".w," + c + ".x");
  emit("add", u + ".x," + u + ".x,-" + u + ".z");
  emit("mul", t + ".x," + u + ".y," + u + ".y");
  emit("mul", t + ".y," + t + ".x," + u + ".y");
  emit("mul", t + ".z," + t + ".x," + t + ".y");
  emit("mad", t + ".x,-" + t + ".y," + c2 + ".x," + u + ".y");
  emit("mad", t + ".x," + t + ".z," + c2 + ".y," + t + ".x");
  if (hasSelector(dest)) {
    emit("mul", dest + "," + u + ".x," + t + ".x");
  } else {
    emit("mul", dest + ".x," + u + ".x," + t + ".x");
    emit("mov", dest + ".yzw," + dest + ".x");
  }
  return dest;
}
