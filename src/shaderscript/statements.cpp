// Sections, statements, temporaries and macro calls.
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

int ShaderScriptCompiler::registerLimit() const {
  return inPixelShader ? L::PIXEL_TEMPORARIES : L::VERTEX_TEMPORARIES;
}

// Hands out registers by counting up; maxTemporaries keeps the highest count reached, since
// compileStatement sets nextTemporary back for each assignment. In pixel code number 5 is the last
// that passes. Number 6 is still returned after the failure, so callers have to look at ok().
int ShaderScriptCompiler::allocateTemporary() {
  int n = nextTemporary++;
  if (maxTemporaries < nextTemporary)
    maxTemporaries = nextTemporary;
  if (n >= registerLimit())
    fail(std::string(inPixelShader ? "pixel" : "vertex") + " code needs more than " +
         std::to_string(registerLimit()) + " temporary registers");
  return n;
}

// Both go together: namedVariableCount is where compileStatement starts its scratch registers
// outside a macro, so a stale count would waste registers of the next code.
void ShaderScriptCompiler::clearVariables() {
  variables.clear();
  namedVariableCount = 0;
}

// Every destination becomes a variable, in statement order, before any
// expression is compiled.
void ShaderScriptCompiler::compileSection(const std::string &text) {
  inMacro = false;
  size_t pos = 0;
  std::string line;
  while (ok() && nextWord(text, pos, line))
    declareDestination(line);
  declareShadowsOfMacros(text);
  // The second pass reads the same words again from the start, now that the names of the whole
  // section are known.
  pos = 0;
  while (ok() && nextWord(text, pos, line))
    compileStatement(line);
}

void ShaderScriptCompiler::declareDestination(const std::string &statement) {
  size_t eq = statement.find('=');
  if (eq == std::string::npos)
    return;
  std::string name = statement.substr(0, eq);
  if (name.find('[') != std::string::npos)
    return;  // rejected by compileStatement
  checkDestination(name, resolveOperand(name, false));
}

// A destination is a register the code may write: a temporary, or in
// vertex code an output.
void ShaderScriptCompiler::checkDestination(const std::string &name, const std::string &reg) {
  if (!ok())
    return;
  bool writable = !reg.empty() && (reg[0] == 'r' || (reg[0] == 'o' && !inPixelShader));
  if (!writable || name.find('[') != std::string::npos)
    return fail("cannot assign to " + quoted(name));
  // A write mask names each component once, in the order x, y, z, w.
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    const std::string order = name.find_first_of("rgba", dot) != std::string::npos ? "rgba" : "xyzw";
    // For ".xz" the positions are 0 then 2 and pass; ".zx" gives 2 then 0 and ".xx" gives 0 twice,
    // and both fail. The first letter is exempt from the comparison, because last starts at 0,
    // which is also the position of x.
    size_t last = 0;
    for (size_t i = dot + 1; i < name.size(); i++) {
      size_t k = order.find(name[i]);
      if (k == std::string::npos || (i > dot + 1 && k <= last))
        return fail("the write mask of " + quoted(name) + " must name components in the order " + order);
      last = k;
    }
  }
}

void ShaderScriptCompiler::markWritten(const std::string &name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  int mask = componentMask(dot == std::string::npos ? std::string() : name.substr(dot + 1));
  if (inMacro)
    for (ShaderVariable &v : macroBindings)
      if (v.name == base) {
        v.writtenMask |= mask;
        return;
      }
  for (ShaderVariable &v : variables)
    if (v.name == base) {
      v.writtenMask |= mask;
      v.lostTo.clear();
      return;
    }
}

// One written component is enough. The name has to come without a selector, and macro bindings are
// not searched.
bool ShaderScriptCompiler::isWritten(const std::string &name) const {
  for (const ShaderVariable &v : variables)
    if (v.name == name)
      return v.writtenMask != 0;
  return false;
}

void ShaderScriptCompiler::compileStatement(const std::string &statement) {
  if (statement == "phase") {
    if (!inPixelShader)
      return fail("phase in vertex code: it marks the phases of pixel code");
    // Only the effect target gets the instruction; for the other targets the marker is accepted
    // and produces nothing.
    if (compileTarget == TARGET_EFFECT)
      appendInstruction("phase");
    return;
  }
  size_t eq = statement.find('=');
  if (eq == std::string::npos)
    return;
  if (!isWellNested(statement))
    return fail("unbalanced brackets in " + quoted(statement));
  std::string name = statement.substr(0, eq), expression = statement.substr(eq + 1);
  if (name.find('[') != std::string::npos)
    return fail("cannot assign to " + quoted(name));
  std::string dest = resolveOperand(name, false);
  checkDestination(name, dest);
  // Scratch registers are reused from one statement to the next. Inside a macro they start at the
  // base callMacro recorded instead of the named count, so that the caller's registers below that
  // base are not handed out again.
  nextTemporary = inMacro ? macroTemporaryBase : namedVariableCount;
  // The destination is passed along so that the result can be built in place; when the result
  // comes back as some other text, the mov below brings it over.
  std::string result = compileExpression(expression, dest);
  if (ok() && result != dest)
    emit("mov", dest + "," + result);
  // Marked only after the expression is compiled, so that an expression reading its own
  // destination still sees the mask left by earlier statements.
  markWritten(name);
}

// Parameters and arguments are comma-separated; each argument is moved into
// its parameter's register, then the body runs with its own bindings. The
// last line without "=" names the value.
std::string ShaderScriptCompiler::callMacro(const ShaderMacro &macro, const std::string &arguments) {
  // The limit also ends a macro that calls itself: the call made at depth 8 fails instead of
  // recursing on.
  if (macroDepth >= L::MAX_MACRO_DEPTH) {
    fail("macro " + quoted(macro.name) + " expands more than " + std::to_string(L::MAX_MACRO_DEPTH) +
         " levels deep");
    return zeroRegister();
  }
  std::vector<std::string> params, args;
  if (!macro.parameters.empty())
    params = splitTopLevel(macro.parameters, ',');
  if (!arguments.empty())
    args = splitTopLevel(arguments, ',');
  if (params.size() != args.size()) {
    fail("macro " + quoted(macro.name) + " takes " + std::to_string(params.size()) +
         " argument(s), called with " + std::to_string(args.size()));
    return zeroRegister();
  }
  // Arguments are computed in the caller's scope.
  std::vector<std::string> values;
  // This has to stay ahead of the swap below: once macroBindings is exchanged, the caller's own
  // parameters can no longer be found there.
  for (const std::string &a : args)
    values.push_back(compileOperand(a));

  const bool outerInMacro = inMacro;
  const int outerBase = macroTemporaryBase;
  std::vector<ShaderVariable> outerBindings;
  // The fresh vector leaves macroBindings empty for this call and holds the caller's bindings
  // until the swap at the end.
  outerBindings.swap(macroBindings);
  macroDepth++;
  inMacro = true;
  // Taken after the arguments are compiled, since computing them may have moved nextTemporary on.
  macroTemporaryBase = nextTemporary;
  for (size_t i = 0; i < params.size() && ok(); i++) {
    if (!isValidName(params[i])) {
      fail("macro " + quoted(macro.name) + ": parameter " + quoted(params[i]) + " is not a valid name");
      break;
    }
    // A parameter is always a register of its own, even when the caller
    // has a variable of that name.
    std::string p = newVariable(params[i], false);
    if (p != values[i])
      emit("mov", p + "," + values[i]);
    markWritten(params[i]);
  }
  std::string value;
  size_t pos = 0;
  std::string line;
  while (ok() && nextWord(macro.body, pos, line)) {
    if (line.find('=') != std::string::npos)
      compileStatement(line);
    else
      value = resolveOperand(line, true);
  }
  if (ok() && value.empty())
    fail("macro " + quoted(macro.name) + " has no value line");
  // Restored on failure too: the loops above stop through ok() or break and never return, so the
  // caller's scope comes back in every case.
  macroDepth--;
  inMacro = outerInMacro;
  macroTemporaryBase = outerBase;
  macroBindings.swap(outerBindings);
  return ok() ? value : zeroRegister();
}
