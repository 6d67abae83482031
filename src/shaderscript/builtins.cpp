// The built-in functions of expressions. A name is a call only when "("
// follows it; the call must end the text.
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

} // namespace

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
  for (const BuiltinRow &row : kBuiltins) {
    const std::string fn = row.name;
    if (!startsWith(w, fn + "("))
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
    if (!parenthesisContent(w, content) || fn.size() + content.size() + 2 != w.size()) {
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
        // a0 a2 + a1 a3 in two temporaries, then the transform.
        std::string u = temporary();
        std::string g = fn == "normal_interpolation" && hasSelector(d) ? temporary() : d;
        step(OP_MUL, t, a[0], a[2]);
        step(OP_MUL, u, a[1], a[3]);
        step(OP_ADD, t, t, u);
        step(fn == "interpolation" ? OP_M4X4 : OP_M3X3, g, t, a[4]);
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

// atan, tan, asin and acos: a short power series of the argument (for tan
// first reduced into [-pi, pi)).
std::string ShaderScriptCompiler::builtinTrig(const std::string &fn, const std::string &a, const std::string &dest) {
  if (target_ == TARGET_INTERPRETER) {
    step(fn == "atan" ? OP_ATAN : fn == "tan" ? OP_TAN : fn == "asin" ? OP_ASIN : OP_ACOS, dest, a);
    return dest;
  }
  std::string t = temporary();
  std::string ax = xOf(a);
  if (fn == "tan") {
    std::string m = builtinConstant("trigo_mod");
    emit("add", t + ".x," + ax + "," + m + ".x");
    emit("mul", t + ".x," + t + ".x," + m + ".y");
    emit("expp", t + ".y," + t + ".x");
    emit("mad", t + ".x," + t + ".y," + m + ".z,-" + m + ".x");
  } else {
    emit("mov", t + ".x," + ax);
  }
  emit("mul", t + ".y," + t + ".x," + t + ".x");
  emit("mul", t + ".z," + t + ".y," + t + ".x");
  emit("mul", t + ".w," + t + ".z," + t + ".y");
  emit("mul", t + ".y," + t + ".w," + t + ".y");
  // The arc series: x + x^3/6 + 3x^5/40 + 5x^7/112.
  std::string k = builtinConstant(fn == "atan" ? "trigo_cst4" : fn == "tan" ? "trigo_cst3" : "trigo_cst5");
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

// sin and cos: range reduction into [-pi, pi), folding of |r| into
// [0, pi/2], the sine series, the sign of r.
std::string ShaderScriptCompiler::builtinSinCos(bool cosine, const std::string &a, const std::string &dest) {
  if (target_ == TARGET_INTERPRETER) {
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
