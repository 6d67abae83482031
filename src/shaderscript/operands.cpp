// Operand resolution: a name with an optional selector, index and modifier
// becomes the text of its register, declared on first use.
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

std::string ShaderScriptCompiler::resolveOperand(const std::string &operand, bool isRead) {
  int modifier = 0;
  std::string rest = operand;
  if (startsWith(rest, "-")) {
    modifier = 1;
    rest.erase(0, 1);
  } else if (startsWith(rest, "1-")) {
    modifier = 2;
    rest.erase(0, 2);
  }
  std::string reg;
  if (rest.empty()) {
    reg = zeroRegister();
  } else {
    std::string name = rest, swizzle;
    bool relative = false;
    size_t open = rest.find('[');
    if (open == std::string::npos && rest.find('.') != std::string::npos) {
      name = rest.substr(0, rest.find('.'));
      swizzle = rest.substr(rest.find('.'));
    }
    if (open != std::string::npos) {
      std::string index;
      if (!bracketContent(rest, index)) {
        fail(quoted(operand) + " has no closing ]");
        return zeroRegister();
      }
      std::string after = rest.substr(open + index.size() + 2);
      if (!after.empty() && after[0] != '.') {
        fail("unexpected " + quoted(after) + " after ] in " + quoted(operand));
        return zeroRegister();
      }
      swizzle = after;
      std::string base = rest.substr(0, open);
      if (index.empty()) {
        fail("empty index in " + quoted(operand));
        return zeroRegister();
      }
      if (isAllDigits(index)) {
        if (index.size() > 3) {
          fail("index past the constant registers in " + quoted(operand));
          return zeroRegister();
        }
        if (compileTarget == TARGET_ARB)
          return withModifier(arbElement(base, std::stoi(index), swizzle, operand), modifier, operand);
        name = base + std::to_string(std::stoi(index));
        if ((inPixelShader ? findPixelConstant(name) : findConstant(name)) < 0) {
          fail(quoted(operand) + " names no declared constant element");
          return zeroRegister();
        }
      } else {
        if (inPixelShader) {
          fail("pixel code has no relative index: " + quoted(operand));
          return zeroRegister();
        }
        // The index is computed into a temporary and loaded into a0.x.
        // The load reads one component: x unless the index selects one.
        std::string t = "r" + std::to_string(allocateTemporary());
        std::string r = compileExpression(index, t);
        if (r.find('.') == std::string::npos)
          r += ".x";
        emit("mov", (compileTarget == TARGET_ARB ? "A0.x," : "a0.x,") + r);
        name = compileTarget == TARGET_ARB ? base : base + "0";
        relative = true;
      }
    }
    if (!swizzle.empty() && !isValidSwizzle(swizzle)) {
      fail("bad component selector in " + quoted(operand));
      return zeroRegister();
    }
    reg = lookupName(name, relative, swizzle, isRead);
  }
  return withModifier(reg, modifier, operand);
}

// "-" negates the register; "1-" is a source modifier of pixel code only,
// so vertex code computes the complement into a temporary.
std::string ShaderScriptCompiler::withModifier(const std::string &reg, int modifier,
                                               const std::string &operand) {
  std::string out = reg;
  if (modifier == 1) {
    out = "-" + reg;
  } else if (modifier == 2 && inPixelShader) {
    out = "1-" + reg;
  } else if (modifier == 2) {
    std::string one = builtinConstant("trigo_cst.z");
    out = temporary();
    emit("add", out + "," + one + ",-" + reg);
  }
  if (out.size() > L::MAX_REGISTER_TEXT)
    fail("register text too long for " + quoted(operand));
  return out;
}

// An element of an array declared as one symbol: the row of element n.
std::string ShaderScriptCompiler::arbElement(const std::string &base, int n, const std::string &swizzle,
                                             const std::string &operand) {
  int k = inPixelShader ? -1 : findConstant(base);
  int count = k < 0 ? 0 : constantKinds[k] >> 16;
  if (count == 0) {
    fail(quoted(operand) + " indexes " + quoted(base) + ", which is not a declared array");
    return zeroRegister();
  }
  if (n >= count) {
    fail(quoted(operand) + ": " + quoted(base) + " has " + std::to_string(count) + " elements");
    return zeroRegister();
  }
  if (!swizzle.empty() && !isValidSwizzle(swizzle)) {
    fail("bad component selector in " + quoted(operand));
    return zeroRegister();
  }
  return base + "[" + std::to_string(n * registerCountOfKind(constantKinds[k])) + "]" + swizzle;
}

std::string ShaderScriptCompiler::fromVariable(const ShaderVariable &v, bool relative,
                                               const std::string &swizzle, bool isRead) {
  if (isRead && v.kind == 2 && v.writtenMask == 0)
    fail(quoted(v.name) + " is read before it is assigned");
  if (isRead && !v.lostTo.empty())
    fail(quoted(v.name) + " is read after " + v.lostTo + " overwrote its register " + v.reg);
  if (isRead && v.kind == 4 && !v.reg.empty() && v.reg[0] == 'o')
    fail("the output " + quoted(v.name) + " cannot be read");
  if (isRead && v.kind == 3 && (v.reg == "a0.x" || v.reg == "A0.x"))
    fail(quoted(v.name) + " cannot be read: the address register only indexes constants");
  if (relative) {
    if (v.kind != 1) {
      fail(quoted(v.name) + " is indexed but is not a constant");
      return v.reg;
    }
    if (compileTarget == TARGET_ARB) {
      // Only arrays take a relative index: a MATRIX (four rows) or name[n].
      int k = findConstant(v.reg);
      int kind = k < 0 ? 0 : constantKinds[k];
      if ((kind & 0xffff) != 1 && (kind >> 16) == 0)
        fail(quoted(v.name) + " is indexed but is neither a MATRIX nor an array");
      return v.reg + "[A0.x]" + swizzle;
    }
    return "c[" + v.reg.substr(1) + "+a0.x]" + swizzle;
  }
  return v.reg + swizzle;
}

// Variables (inside a macro its bindings first), constants of the code
// being compiled (vertex constants, or PSCONST in pixel code), outputs,
// inputs; anything else is a new variable.
std::string ShaderScriptCompiler::lookupName(const std::string &name, bool relative,
                                             const std::string &swizzle, bool isRead) {
  if (inMacro)
    for (const ShaderVariable &v : macroBindings)
      if (v.name == name)
        return fromVariable(v, relative, swizzle, isRead);
  for (const ShaderVariable &v : variables)
    if (v.name == name)
      return fromVariable(v, relative, swizzle, isRead);
  int k = inPixelShader ? findPixelConstant(name) : findConstant(name);
  if (k >= 0) {
    ShaderVariable v;
    v.kind = 1;
    v.reg = compileTarget == TARGET_ARB ? name : "c" + std::to_string(k);
    v.name = name;
    variables.push_back(v);
    return fromVariable(v, relative, swizzle, isRead);
  }
  if (isShadowedOutput(name)) {
    if (relative) {
      fail(quoted(name) + " is indexed but is not a constant");
      return zeroRegister();
    }
    // A variable of the pass even when a macro body meets it first.
    bool wasInMacro = inMacro;
    inMacro = false;
    std::string reg = newVariable(name, isRead);
    inMacro = wasInMacro;
    return reg + swizzle;
  }
  const std::string *out = findOutputRegister(name);
  const std::string *in = out ? nullptr : findInputRegister(name);
  if (out || in) {
    ShaderVariable v;
    v.kind = out ? 4 : 3;
    v.reg = out ? *out : *in;
    v.name = name;
    variables.push_back(v);
    return fromVariable(v, relative, swizzle, isRead);
  }
  if (relative) {
    fail(quoted(name) + " is indexed but is not a constant");
    return zeroRegister();
  }
  return newVariable(name, isRead) + swizzle;
}

std::string ShaderScriptCompiler::newVariable(const std::string &name, bool isRead) {
  if (!isValidName(name)) {
    fail(quoted(name) + " is not a valid name");
    return "r0";
  }
  if (isRead) {
    fail(quoted(name) + " is read before it is assigned");
    return "r0";
  }
  ShaderVariable v;
  v.kind = 2;
  v.name = name;
  if (inMacro) {
    // A macro's parameters and locals; "ifelse" of a rewritten if keeps r11.
    if (name == "ifelse") {
      v.reg = "r11";
      if (registerLimit() <= 11)
        fail("the if/else of a macro needs r11, which pixel code lacks");
      if (maxTemporaries < 12)
        maxTemporaries = 12;
    } else {
      v.reg = "r" + std::to_string(allocateTemporary());
      // Statements of the body take their temporaries above the bindings.
      macroTemporaryBase = nextTemporary;
    }
    macroBindings.push_back(v);
    return v.reg;
  }
  if (namedVariableCount >= registerLimit()) {
    fail(quoted(name) + ": more than " + std::to_string(registerLimit()) + " registers in " +
         (inPixelShader ? "pixel" : "vertex") + " code");
    return "r0";
  }
  v.reg = "r" + std::to_string(namedVariableCount++);
  variables.push_back(v);
  return v.reg;
}

// An empty operand reads 0: the x of trigo_cst. Pixel code has no such
// constant.
std::string ShaderScriptCompiler::zeroRegister() {
  if (inPixelShader) {
    if (ok())
      fail("an empty operand in pixel code has no zero to read");
    return "r0";
  }
  int k = findConstant("trigo_cst");
  return compileTarget == TARGET_ARB ? "trigo_cst.x" : "c" + std::to_string(k < 0 ? 0 : k) + ".x";
}

std::string ShaderScriptCompiler::builtinConstant(const char *name) {
  if (inPixelShader) {
    if (ok())
      fail(std::string("pixel code has no ") + name + " for its built-in functions");
    return "r0";
  }
  return resolveOperand(name, true);
}

// A register text that names the first register of a MATRIX: c12 or
// c[12+a0.x].
bool ShaderScriptCompiler::isMatrixRegister(const std::string &reg) const {
  if (!inPixelShader && compileTarget == TARGET_ARB) {
    // ARB names: WORLD, bones[8] or bones[A0.x].
    std::string base = reg.substr(0, reg.find('['));
    if (base.find('.') != std::string::npos || (base.size() < reg.size() && reg.back() != ']'))
      return false;
    for (int i = 0; i < constantRegistersUsed; i++)
      if (constantKinds[i] != 0 && constantNames[i] == base)
        return (constantKinds[i] & 0xffff) == 1;
    return false;
  }
  if (inPixelShader || reg.size() < 2 || reg[0] != 'c')
    return false;
  size_t digits = reg[1] == '[' ? 2 : 1;
  size_t end = reg.find_first_not_of("0123456789", digits);
  if (end == digits)
    return false;
  if (digits == 1 ? end != std::string::npos : reg.compare(end, std::string::npos, "+a0.x]") != 0)
    return false;
  int k = std::stoi(reg.substr(digits, end - digits));
  return k < constantRegistersUsed && (constantKinds[k] & 0xffff) == 1;
}

// Forms that take one component of a source (rcp, rsq) or rotate its
// components (cross product) need a register without selector or modifier;
// other sources are moved into a temporary first.
std::string ShaderScriptCompiler::bareRegister(const std::string &reg) {
  if (reg.find('.') == std::string::npos && !startsWith(reg, "-") && !startsWith(reg, "1-"))
    return reg;
  std::string t = temporary();
  emit("mov", t + "," + reg);
  return t;
}
