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

// When a built-in's instructions read their destination back, so that a
// vertex output (which cannot be read) is replaced by a temporary: never,
// when an argument is compiled, or also when the destination selects no
// component.
enum BuiltinReadBack { NEVER, COMPILED_ARGUMENT, COMPILED_OR_WHOLE };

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

}  // namespace

// One row per built-in: its arguments, where it exists, whether it reads
// its destination back, the instruction it emits where one names it, and
// the handler that compiles a call.
struct ShaderScriptCompiler::BuiltinRow {
  const char *name;
  int arguments;
  int use;
  int readsBack;
  const char *op;
  std::string (ShaderScriptCompiler::*compile)(const BuiltinCall &call);
};

// In test order: a longer name before every name that is its prefix. The
// name "phase" marks a ps.1.4 phase and compiles no call.
const ShaderScriptCompiler::BuiltinRow *ShaderScriptCompiler::findBuiltin(const std::string &called) {
  using C = ShaderScriptCompiler;
  static const BuiltinRow BUILTINS[] = {
      {"phase", 0, PIXEL, NEVER, nullptr, nullptr},
      {"sample", 2, PIXEL, NEVER, "texld", &C::builtinSample},
      {"mul_x2", 2, PIXEL, NEVER, "mul_x2", &C::builtinProduct},
      {"mul_sat", 2, PIXEL, NEVER, "mul_sat", &C::builtinProduct},
      {"mul", 2, BOTH, NEVER, "mul", &C::builtinProduct},
      {"dot_sat", 2, PIXEL, NEVER, "dp3_sat", &C::builtinProduct},
      {"dotbx2", 2, PIXEL, NEVER, "dp3", &C::builtinBiasedDot},
      {"dot", 2, BOTH, NEVER, "dp3", &C::builtinProduct},
      {"lerp_sat", 3, PIXEL, NEVER, "lrp_sat", &C::builtinLerp},
      {"lerp", 3, PIXEL, NEVER, "lrp", &C::builtinLerp},
      {"coord", 1, PIXEL, NEVER, "texcrd", &C::builtinCoord},
      {"rsq", 1, VERTEX, COMPILED_ARGUMENT, "rsq", &C::builtinRsq},
      {"normalise", 1, VERTEX, NEVER, "mul", &C::builtinLength},
      {"norme", 1, VERTEX, NEVER, "rcp", &C::builtinLength},
      {"inv", 1, VERTEX, NEVER, "rsq", &C::builtinLength},
      {"lit", 1, VERTEX, COMPILED_ARGUMENT, "lit", &C::builtinUnary},
      {"log2", 1, VERTEX, COMPILED_ARGUMENT, "log", &C::builtinLog2},
      {"exp2", 1, VERTEX, COMPILED_ARGUMENT, "exp", &C::builtinUnary},
      {"tgt", 2, BOTH, NEVER, nullptr, &C::builtinTgt},
      {"floor", 1, VERTEX, COMPILED_ARGUMENT, nullptr, &C::builtinFloorCall},
      {"atan", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinTrigCall},
      {"tan", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinTrigCall},
      {"asin", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinTrigCall},
      {"sin", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinSine},
      {"acos", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinTrigCall},
      {"cos", 1, VERTEX, COMPILED_OR_WHOLE, nullptr, &C::builtinCosine},
      {"interpolation", 5, VERTEX, NEVER, "m4x4", &C::builtinInterpolation},
      {"normal_interpolation", 5, VERTEX, NEVER, "m3x3", &C::builtinInterpolation},
      {"max", 2, VERTEX, NEVER, "max", &C::builtinMinMax},
      {"min", 2, VERTEX, NEVER, "min", &C::builtinMinMax},
      {"sge", 2, VERTEX, COMPILED_ARGUMENT, "sge", &C::builtinSge},
  };
  for (const BuiltinRow &row : BUILTINS)
    if (startsWith(called, row.name))
      return &row;
  return nullptr;
}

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
      const BuiltinRow *row = findBuiltin(text.substr(i, end - i));
      if (row && name == row->name)
        return true;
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

bool ShaderScriptCompiler::compileBuiltin(const std::string &w, const std::string &dest,
                                          std::string &result) {
  // The called name: the text before the first "(", a name of its own.
  size_t open = w.find('(');
  if (open == std::string::npos || !isValidName(w.substr(0, open)))
    return false;
  const BuiltinRow *row = findBuiltin(w);
  if (!row)
    return false;
  const std::string fn = row->name;
  if (!row->compile) {
    // The phase marker of ps.1.4, then the text is tested further.
    if (compileTarget == TARGET_EFFECT)
      appendInstruction("phase");
    return false;
  }
  if (!(row->use & (inPixelShader ? PIXEL : VERTEX))) {
    fail(fn + " is not available in " + (inPixelShader ? "pixel" : "vertex") + " code: " + quoted(w));
    return true;
  }
  std::string content;
  if (!parenthesisContent(w, content) || open + content.size() + 2 != w.size()) {
    fail("unexpected text after the call in " + quoted(w));
    return true;
  }
  std::vector<std::string> args = content.empty() ? std::vector<std::string>() : splitTopLevel(content, ',');
  if (int(args.size()) != row->arguments) {
    fail(fn + " takes " + std::to_string(row->arguments) + " argument(s): " + quoted(w));
    return true;
  }
  // Vertex outputs cannot be read: a form that would read its destination
  // back works in a temporary, which the statement then moves.
  bool compiledArgument = false;
  for (const std::string &a : args)
    compiledArgument = compiledArgument || !isSimpleOperand(a);
  bool readsBack = (row->readsBack == COMPILED_ARGUMENT && compiledArgument) ||
                   (row->readsBack == COMPILED_OR_WHOLE && (compiledArgument || !hasSelector(dest)));
  const std::string d = readsBack && !dest.empty() && dest[0] == 'o' ? temporary() : dest;
  result = (this->*row->compile)(BuiltinCall{*row, w, args, d});
  return true;
}

// The handlers of the rows: each compiles its arguments and writes the
// result to call.dest, or to a register it returns.

std::string ShaderScriptCompiler::builtinSample(const BuiltinCall &call) {
  const std::string &stage = call.args[0], &d = call.dest;
  if (stage != "0" && stage != "1" && stage != "2") {
    fail("sample stage " + quoted(stage) + " is not 0, 1 or 2");
    return d;
  }
  std::string a = compileArgumentOwn(call.args[1]);
  std::string r = "r" + stage;
  if (!a.empty() && a[0] == 'r' && !phaseEmitted) {
    phaseEmitted = true;
    appendInstruction("phase");
  }
  emit(call.row.op, r + "," + a);
  // texld writes the register of its stage: a variable held there (other
  // than the one this statement assigns) has lost its value.
  std::string destRegister = d.substr(0, d.find('.'));
  for (ShaderVariable &v : variables)
    if (v.kind == 2 && v.reg == r && v.reg != destRegister)
      v.lostTo = quoted(call.text);
  return r;
}

std::string ShaderScriptCompiler::builtinProduct(const BuiltinCall &call) {
  std::string a = compileArgumentOwn(call.args[0]);
  std::string b = compileArgumentOwn(call.args[1]);
  emit(call.row.op, call.dest + "," + a + "," + b);
  return call.dest;
}

std::string ShaderScriptCompiler::builtinBiasedDot(const BuiltinCall &call) {
  std::string a = compileArgumentOwn(call.args[0]);
  std::string b = compileArgumentOwn(call.args[1]);
  emit(call.row.op, call.dest + "," + a + "_bx2," + b + "_bx2");
  return call.dest;
}

std::string ShaderScriptCompiler::builtinLerp(const BuiltinCall &call) {
  std::string a = compileArgumentOwn(call.args[0]);
  std::string b = compileArgumentOwn(call.args[1]);
  std::string e = compileArgumentOwn(call.args[2]);
  emit(call.row.op, call.dest + "," + a + "," + b + "," + e);
  return call.dest;
}

std::string ShaderScriptCompiler::builtinCoord(const BuiltinCall &call) {
  const std::string &d = call.dest;
  std::string a = plainArgument(call.row.name, call.args[0]);
  emit(call.row.op, (hasSelector(d) ? d : d + ".rgb") + "," + a);
  return d;
}

std::string ShaderScriptCompiler::builtinRsq(const BuiltinCall &call) {
  std::string a = bareRegister(compileArgumentInto(call.args[0], call.dest));
  std::string t = temporary();
  emit(call.row.op, t + "," + a + ".w");
  return t;
}

// normalise, norme and inv from the squared length: a * 1/|a|, |a| or 1/|a|.
std::string ShaderScriptCompiler::builtinLength(const BuiltinCall &call) {
  const std::string &d = call.dest, op = call.row.op;
  std::string a = compileArgumentOwn(call.args[0]);
  std::string t = temporary();
  emit("dp3", t + "," + a + "," + a);
  if (op == "rsq") {
    emit("rsq", d + "," + t + ".w");
  } else {
    emit("rsq", t + "," + t + ".w");
    emit(call.row.op, op == "rcp" ? d + "," + t + ".w" : d + "," + a + "," + t);
  }
  return d;
}

std::string ShaderScriptCompiler::builtinUnary(const BuiltinCall &call) {
  std::string a = compileArgumentInto(call.args[0], call.dest);
  emit(call.row.op, call.dest + "," + a);
  return call.dest;
}

std::string ShaderScriptCompiler::builtinLog2(const BuiltinCall &call) {
  std::string a = compileArgumentInto(call.args[0], call.dest);
  if (compileTarget == TARGET_ARB) {
    // log takes the logarithm of |a|, as vs.1.1 and the interpreter do;
    // LG2 of a value below zero is undefined.
    std::string t = temporary();
    emit("max", t + "," + a + "," + negated(a));
    a = t;
  }
  emit(call.row.op, call.dest + "," + a);
  return call.dest;
}

// The two arguments of tgt, max and min. The result goes to the first
// temporary an argument takes, or to the destination when both are plain;
// a plain first argument is resolved after the second.
std::string ShaderScriptCompiler::pairArguments(const BuiltinCall &call, std::string &a, std::string &b) {
  std::string g;
  bool firstPlain = isSimpleOperand(call.args[0]);
  if (!firstPlain) {
    g = temporary();
    a = compileExpression(call.args[0], g);
  }
  if (isSimpleOperand(call.args[1])) {
    b = resolveOperand(call.args[1], true);
  } else {
    std::string t = temporary();
    if (g.empty())
      g = t;
    b = compileExpression(call.args[1], t);
  }
  if (firstPlain)
    a = resolveOperand(call.args[0], true);
  return g.empty() ? call.dest : g;
}

std::string ShaderScriptCompiler::builtinMinMax(const BuiltinCall &call) {
  std::string a, b;
  std::string g = pairArguments(call, a, b);
  emit(call.row.op, g + "," + a + "," + b);
  return g;
}

std::string ShaderScriptCompiler::builtinTgt(const BuiltinCall &call) {
  std::string a, b;
  std::string g = pairArguments(call, a, b);
  if (compileTarget == TARGET_INTERPRETER) {
    // What the text form's dp3 and mad read.
    int reads = 7 | componentMask(selectorLetters(g));
    noteRead(a, reads);
    noteRead(b, reads);
    noteWrite(g);
    step(OP_TGT, g, a, b);
  } else {
    std::string t = temporary();
    emit("dp3", t + "," + a + "," + b);
    emit("mad", g + ",-" + t + "," + b + "," + a);
  }
  return g;
}

std::string ShaderScriptCompiler::builtinSge(const BuiltinCall &call) {
  const std::string &d = call.dest;
  bool firstPlain = isSimpleOperand(call.args[0]);
  std::string a = firstPlain ? resolveOperand(call.args[0], true) : compileExpression(call.args[0], d);
  std::string b = isSimpleOperand(call.args[1])
                      ? resolveOperand(call.args[1], true)
                      : compileExpression(call.args[1], firstPlain ? d : temporary());
  emit(call.row.op, d + "," + a + "," + b);
  return d;
}

std::string ShaderScriptCompiler::builtinFloorCall(const BuiltinCall &call) {
  return builtinFloor(compileArgumentInto(call.args[0], call.dest), call.dest);
}

std::string ShaderScriptCompiler::builtinSine(const BuiltinCall &call) {
  return builtinSinCos(false, compileArgumentInto(call.args[0], call.dest), call.dest);
}

std::string ShaderScriptCompiler::builtinCosine(const BuiltinCall &call) {
  return builtinSinCos(true, compileArgumentInto(call.args[0], call.dest), call.dest);
}

std::string ShaderScriptCompiler::builtinTrigCall(const BuiltinCall &call) {
  return builtinTrig(call.row.name, compileArgumentInto(call.args[0], call.dest), call.dest);
}

// a0 a2 + a1 a3 transformed by the MATRIX a4: all four components, or the
// normal form (row op m3x3) with w set to 1.
std::string ShaderScriptCompiler::builtinInterpolation(const BuiltinCall &call) {
  const std::string &d = call.dest, op = call.row.op;
  const bool normal = op == "m3x3";
  std::string a[5];
  for (int i = 0; i < 5; i++)
    a[i] = plainArgument(call.row.name, call.args[size_t(i)]);
  if (!isMatrixRegister(a[4])) {
    fail("interpolation by " + quoted(call.args[4]) + ", which is not a MATRIX");
    return d;
  }
  std::string t = temporary();
  if (compileTarget == TARGET_INTERPRETER) {
    // In two temporaries (the interpreter has no mad), then the transform.
    std::string u = temporary();
    std::string g = normal && hasSelector(d) ? temporary() : d;
    std::string part = normal ? ".xyz" : "";
    emit("mul", t + part + "," + a[0] + "," + a[2]);
    emit("mul", u + part + "," + a[1] + "," + a[3]);
    emit("add", t + part + "," + t + "," + u);
    emit(call.row.op, g + "," + t + "," + a[4]);
    return g;
  }
  if (!normal) {
    emit("mul", t + "," + a[0] + "," + a[2]);
    emit("mad", t + "," + a[1] + "," + a[3] + "," + t);
    emit(call.row.op, d + "," + t + "," + a[4]);
    return d;
  }
  std::string g = hasSelector(d) ? temporary() : d;
  emit("mul", t + ".xyz," + a[0] + "," + a[2]);
  emit("mad", t + ".xyz," + a[1] + "," + a[3] + "," + t);
  emit(call.row.op, g + "," + t + "," + a[4]);
  emit("mov", g + ".w," + builtinConstant("trigo_cst.x"));
  return g;
}

// floor(a) = a minus its fractional part, per component. A selected
// argument or destination goes through temporaries.
std::string ShaderScriptCompiler::builtinFloor(const std::string &arg, const std::string &dest) {
  if (compileTarget == TARGET_INTERPRETER) {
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
std::string ShaderScriptCompiler::builtinTrig(const std::string &fn, const std::string &a,
                                              const std::string &dest) {
  if (compileTarget == TARGET_INTERPRETER) {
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
  emit("mad", u + ".w," + t + ".y," + c + ".w,-" + c + ".y");  // r = pi f - pi/2
  emit("max", t + ".y," + u + ".w,-" + u + ".w");              // y = |r|
  emit("add", t + ".z," + c + ".y,-" + t + ".y");              // pi/2 - y
  emit("min", t + ".x," + t + ".y," + t + ".z");               // z
  emit("slt", t + ".w," + t + ".z," + t + ".y");               // s: y > pi/4
  emit("mul", t + ".y," + t + ".x," + t + ".x");               // z^2
  emit("mad", t + ".z," + t + ".y," + k + ".y," + k + ".x");
  emit("mad", t + ".z," + t + ".z," + t + ".y," + c + ".z");
  emit("mul", t + ".z," + t + ".z," + t + ".x");  // P
  emit("mad", u + ".x," + t + ".y," + k + ".w," + k + ".z");
  emit("mad", u + ".x," + u + ".x," + t + ".y," + c + ".z");   // Q
  emit("add", u + ".y," + u + ".x,-" + t + ".z");              // Q - P
  emit("mad", t + ".x," + t + ".w," + u + ".y," + t + ".z");   // P, or Q when s
  emit("mad", u + ".x,-" + t + ".w," + u + ".y," + u + ".x");  // Q, or P when s
  emit("rcp", u + ".x," + u + ".x");
  emit("mul", t + ".x," + t + ".x," + u + ".x");  // tan y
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
  emit("max", t + ".y," + x + "," + negated(x));  // y = |x|
  emit("rcp", t + ".z," + t + ".y");
  emit("min", t + ".x," + t + ".y," + t + ".z");              // z
  emit("slt", t + ".w," + c + ".z," + t + ".y");              // s: y > 1
  emit("mad", u + ".x," + t + ".x," + t + ".x," + c + ".z");  // 1 + z^2
  emit("rsq", u + ".y," + u + ".x");
  emit("mad", u + ".x," + u + ".x," + u + ".y," + c + ".z");  // 1 + sqrt(1 + z^2)
  emit("rcp", u + ".x," + u + ".x");
  emit("mul", t + ".x," + t + ".x," + u + ".x");  // h
  emit("mul", t + ".y," + t + ".x," + t + ".x");
  emit("mul", t + ".z," + t + ".y," + t + ".x");  // h^3
  emit("mul", u + ".x," + t + ".z," + t + ".y");  // h^5
  emit("mul", u + ".y," + u + ".x," + t + ".y");  // h^7
  emit("mad", t + ".x," + k + ".x," + t + ".z," + t + ".x");
  emit("mad", t + ".x," + k + ".y," + u + ".x," + t + ".x");
  emit("mad", t + ".x," + k + ".z," + u + ".y," + t + ".x");  // atan h
  emit("add", t + ".x," + t + ".x," + t + ".x");              // atan z
  emit("add", u + ".x," + c + ".y,-" + t + ".x");
  emit("add", u + ".x," + u + ".x,-" + t + ".x");             // pi/2 - 2 atan z
  emit("mad", t + ".x," + t + ".w," + u + ".x," + t + ".x");  // atan y
  withSignOf(x, t, u, dest);
  return dest;
}

// sin and cos: range reduction into [-pi, pi), folding of |r| into
// [0, pi/2], the sine series, the sign of r.
std::string ShaderScriptCompiler::builtinSinCos(bool cosine, const std::string &a, const std::string &dest) {
  if (compileTarget == TARGET_INTERPRETER) {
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
