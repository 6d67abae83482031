// Expressions: an additive level below a multiplicative one, built-in
// functions, macro calls, the literal digits 2 to 9 and plain operands.
// Every operand that is not plain is compiled first into a temporary.
#include <string>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

namespace {

// Counts of "(" minus ")" and "[" minus "]" of a text.
struct Balance {
  int paren = 0, bracket = 0;
  void add(char c) {
    paren += (c == '(') - (c == ')');
    bracket += (c == '[') - (c == ']');
  }
  bool zero() const { return paren == 0 && bracket == 0; }
};

Balance balanceOf(const std::string &text) {
  Balance b;
  for (char c : text)
    b.add(c);
  return b;
}

// The first "+" or "-" whose two sides are both balanced, or npos.
size_t findAdditiveSplit(const std::string &w) {
  Balance total = balanceOf(w), before;
  for (size_t i = 0; i < w.size(); i++) {
    if ((w[i] == '+' || w[i] == '-') && before.zero() && total.zero())
      return i;
    before.add(w[i]);
  }
  return std::string::npos;
}

enum MultiplicativeOp {
  SPLIT_NONE,
  SPLIT_DIVIDE,
  SPLIT_MULTIPLY,
  SPLIT_DOT,
  SPLIT_CROSS,
  SPLIT_TRANSFORM4,
  SPLIT_TRANSFORM3
};

bool hasSelector(const std::string &reg) { return reg.find('.') != std::string::npos; }

}  // namespace

// The temporaries of a sum write the components its destination selects,
// so that oPos.y=a+b*n sums the y components, not the x ones.
std::string ShaderScriptCompiler::temporary(const std::string &dest) {
  size_t dot = dest.find('.');
  return "r" + std::to_string(allocateTemporary()) + (dot == std::string::npos ? "" : dest.substr(dot));
}

// A plain operand is resolved; any other is compiled into a new temporary.
std::string ShaderScriptCompiler::compileOperand(const std::string &operand) {
  if (isSimpleOperand(operand))
    return resolveOperand(operand, true);
  return compileExpression(operand, temporary());
}

std::string ShaderScriptCompiler::compileExpression(const std::string &expr, const std::string &dest) {
  if (!ok())
    return dest;
  if (expressionDepth >= L::MAX_EXPRESSION_DEPTH) {
    fail("expression nested too deeply: " + quoted(expr));
    return dest;
  }
  expressionDepth++;
  std::string w = expr;
  std::string inner;
  // Every enclosing pair goes, so ((a)) is a.
  while (isFullyParenthesized(w) && parenthesisContent(w, inner))
    w = inner;
  std::string result;
  if (w.empty()) {
    result = zeroRegister();
  } else {
    bool done = false;
    if (w.find_first_of("+^-*/|") != std::string::npos) {
      size_t at = findAdditiveSplit(w);
      if (at != std::string::npos) {
        result = compileAdditive(w, at, dest);
        done = true;
      } else {
        done = compileMultiplicative(w, dest, result);
      }
    }
    if (!done && !compileBuiltin(w, dest, result)) {
      size_t open = w.find('(');
      if (open != std::string::npos) {
        std::string name = w.substr(0, open), arguments;
        const ShaderMacro *macro = nullptr;
        for (const ShaderMacro &m : macros)
          if (!macro && m.name == name)
            macro = &m;
        if (!macro)
          fail("unknown function " + quoted(name) + " in " + quoted(w));
        else if (!parenthesisContent(w, arguments) || open + arguments.size() + 2 != w.size())
          fail("unexpected text after the call in " + quoted(w));
        else
          result = callMacro(*macro, arguments);
      } else if (w.size() == 1 && w[0] >= '2' && w[0] <= '9') {
        static const char *const DIGITS[] = {"multipliers1.x", "multipliers1.y", "multipliers1.z",
                                             "multipliers1.w", "multipliers2.x", "multipliers2.y",
                                             "multipliers2.z", "multipliers2.w"};
        result = builtinConstant(DIGITS[w[0] - '2']);
      } else {
        result = resolveOperand(w, true);
      }
    }
  }
  expressionDepth--;
  return ok() ? result : dest;
}

// a+b and a-b with a plain b write dest; a longer chain sums its pieces
// into a temporary, left to right.
std::string ShaderScriptCompiler::compileAdditive(const std::string &w, size_t at, const std::string &dest) {
  std::string a = w.substr(0, at), b = w.substr(at + 1);
  const char *mnemonic = w[at] == '-' ? "sub" : "add";
  if (isSimpleOperand(b)) {
    std::string left = isSimpleOperand(a) ? resolveOperand(a, true) : compileExpression(a, temporary(dest));
    std::string right = resolveOperand(b, true);
    emit(mnemonic, dest + "," + left + "," + right);
    return dest;
  }
  std::string t1 = temporary(dest), t2 = temporary(dest);
  std::string left = isSimpleOperand(a) ? resolveOperand(a, true) : compileExpression(a, t1);
  int saved = nextTemporary;
  emit("mov", t2 + "," + left);
  std::string rest = b;
  char sign = w[at];
  while (ok()) {
    size_t split = findAdditiveSplit(rest);
    std::string piece = rest.substr(0, split);
    std::string p = isSimpleOperand(piece) ? resolveOperand(piece, true) : compileExpression(piece, t1);
    nextTemporary = saved;
    emit(sign == '-' ? "sub" : "add", t2 + "," + t2 + "," + p);
    if (split == std::string::npos)
      break;
    sign = rest[split];
    rest = rest.substr(split + 1);
  }
  return t2;
}

// The leftmost operator of /, *, |, ^, *4 and *3 whose sides are balanced
// splits; there is no precedence among them.
bool ShaderScriptCompiler::compileMultiplicative(const std::string &w, const std::string &dest,
                                                 std::string &result) {
  Balance total = balanceOf(w), before;
  MultiplicativeOp op = SPLIT_NONE;
  size_t at = 0, rightStart = 0;
  for (size_t i = 0; i < w.size() && op == SPLIT_NONE; before.add(w[i]), i++) {
    char c = w[i];
    char next = i + 1 < w.size() ? w[i + 1] : '\0';
    MultiplicativeOp candidate = SPLIT_NONE;
    size_t start = i + 1;
    if (c == '/')
      candidate = SPLIT_DIVIDE;
    else if (c == '*' && next != '3' && next != '4')
      candidate = SPLIT_MULTIPLY;
    else if (c == '|')
      candidate = SPLIT_DOT;
    else if (c == '^')
      candidate = SPLIT_CROSS;
    else if (c == '*' && next == '4')
      candidate = SPLIT_TRANSFORM4, start = i + 2;
    else if (c == '*' && next == '3')
      candidate = SPLIT_TRANSFORM3, start = i + 2;
    // The operator characters are no brackets: the right side is balanced
    // exactly when the whole text and the left side are.
    if (candidate == SPLIT_NONE || !before.zero() || !total.zero())
      continue;
    op = candidate;
    at = i;
    rightStart = start;
  }
  if (op == SPLIT_NONE)
    return false;

  std::string leftText = w.substr(0, at), rightText = w.substr(rightStart);
  std::string left, right;
  if (isSimpleOperand(leftText)) {
    right = compileOperand(rightText);
    left = resolveOperand(leftText, true);
  } else {
    left = compileExpression(leftText, temporary());
    right = compileOperand(rightText);
  }
  if (!ok())
    return true;
  switch (op) {
  case SPLIT_DIVIDE: {
    if (inPixelShader) {
      fail("pixel code cannot divide: " + quoted(w));
      return true;
    }
    std::string divisor = bareRegister(right);
    std::string t = temporary();
    emit("rcp", t + "," + divisor + ".w");
    emit("mul", dest + "," + left + "," + t);
    result = dest;
    break;
  }
  case SPLIT_MULTIPLY:
    emit("mul", dest + "," + left + "," + right);
    result = dest;
    break;
  case SPLIT_DOT:
    emit("dp3", dest + "," + left + "," + right);
    result = dest;
    break;
  case SPLIT_CROSS: {
    std::string g = (dest == left || dest == right) ? temporary() : dest;
    // The partial products are taken in the components the result keeps.
    size_t dot = g.find('.');
    const std::string mask = dot == std::string::npos ? std::string() : g.substr(dot);
    if (compileTarget == TARGET_INTERPRETER) {
      // What the text form reads: a selected operand whole, a plain one
      // rotated in the result's components.
      int kept = componentMask(mask.empty() ? mask : mask.substr(1));
      for (const std::string &operand : {left, right}) {
        if (operand.find('.') != std::string::npos || startsWith(operand, "-")) {
          noteRead(operand, 15);
          continue;
        }
        noteRead(operand + ".yzxw", kept);
        noteRead(operand + ".zxyw", kept);
      }
      noteWrite(g);
      step(OP_CROSS, g, left, right);
      result = g;
      break;
    }
    std::string l = bareRegister(left), r = bareRegister(right);
    // vs.1.1 reads one constant and one input register in an instruction:
    // two of a kind are parted once for both products.
    if (compileTarget == TARGET_EFFECT && !inPixelShader && !l.empty() && l != r && l[0] == r[0] &&
        (l[0] == 'c' || l[0] == 'v')) {
      std::string moved = temporary();
      emit("mov", moved + "," + r);
      r = moved;
    }
    std::string t = temporary();
    emit("mul", t + mask + "," + l + ".yzxw," + r + ".zxyw");
    emit("mad", g + ",-" + l + ".zxyw," + r + ".yzxw," + t);
    result = g;
    break;
  }
  case SPLIT_TRANSFORM4:
  case SPLIT_TRANSFORM3: {
    if (!isMatrixRegister(right)) {
      fail("transform by " + quoted(rightText) + ", which is not a MATRIX");
      return true;
    }
    // m3x3 leaves w to a move of its own, which a selected destination
    // cannot take: such a result goes through a temporary.
    // The rows are dot products with the source, so the destination must
    // not be the source's register, whatever their selectors.
    bool viaTemporary = registerOf(dest) == registerOf(left) || (op == SPLIT_TRANSFORM3 && hasSelector(dest));
    std::string g = viaTemporary ? temporary() : dest;
    if (op == SPLIT_TRANSFORM4) {
      emit("m4x4", g + "," + left + "," + right);
    } else {
      emit("m3x3", g + "," + left + "," + right);
      // The interpreter's three-by-three transform writes w = 0 itself.
      if (compileTarget != TARGET_INTERPRETER)
        emit("mov", g + ".w," + builtinConstant("trigo_cst.x"));
    }
    result = g;
    break;
  }
  case SPLIT_NONE: break;
  }
  return true;
}
