// if/else statements become plain assignments blended by a comparison:
//   ifelse.x = (a >= b), ifelse.y = 1 - ifelse.x,
//   x = (then) * ifelse.x + (else) * ifelse.y.
#include <string>
#include <vector>

#include "shaderscript/shader_compiler.h"
#include "shaderscript/shader_lexer.h"
#include "shaderscript/shader_names.h"

using namespace shader_lexer;
namespace L = shader_limits;

namespace {

// One assigned name with the right side each block gives it. The flags tell a block that never
// assigns the name from one that assigns an empty text.
struct IfElseAssignment {
  std::string name;
  std::string thenExpression, elseExpression;
  bool hasThen = false, hasElse = false;
};

// The name is the whole left side, selector included, so a.x and a are separate records. A name
// met in both blocks shares one record, and a second assignment within one block replaces the
// first. A piece without "=" is dropped.
void addIfElseAssignment(const std::string &piece, std::vector<IfElseAssignment> &list, bool thenBlock) {
  std::string s = stripBlanks(piece);
  size_t eq = s.find('=');
  if (eq == std::string::npos)
    return;
  std::string name = s.substr(0, eq);
  IfElseAssignment *record = nullptr;
  for (IfElseAssignment &r : list)
    if (r.name == name)
      record = &r;
  if (!record) {
    list.push_back(IfElseAssignment());
    record = &list.back();
    record->name = name;
  }
  if (thenBlock) {
    record->thenExpression = s.substr(eq + 1);
    record->hasThen = true;
  } else {
    record->elseExpression = s.substr(eq + 1);
    record->hasElse = true;
  }
}

void addBlock(const std::string &block, std::vector<IfElseAssignment> &list, bool thenBlock) {
  size_t pos = 0;
  std::string piece;
  while (readToSemicolon(block, pos, piece))
    addIfElseAssignment(piece, list, thenBlock);
}

}  // namespace

std::string ShaderScriptCompiler::rewriteIfElse(const std::string &text) {
  std::string out, statement;
  size_t pos = 0;
  // readToSemicolon moves pos past a semicolon that, for an if, normally lies inside its block, so
  // start keeps where the statement began for the brace searches below.
  for (size_t start = pos; ok() && readToSemicolon(text, pos, statement); start = pos) {
    // An if statement begins with "if("; a name that merely ends in "if",
    // such as a macro diff(x), is no if.
    if (!startsWith(statement, "if(")) {
      out += statement;
      out += '\n';
      continue;
    }
    size_t open = text.find('{', start);
    size_t close = text.find('}', start);
    std::string condition;
    if (open == std::string::npos || close == std::string::npos || close < open) {
      fail("if without a { } block: " + quoted(statement));
      break;
    }
    if (!parenthesisContent(text.substr(start, open - start), condition)) {
      fail("if without a condition in (): " + quoted(statement));
      break;
    }
    std::vector<IfElseAssignment> list;
    addBlock(text.substr(open + 1, close - open - 1), list, true);
    pos = close + 1;
    // The else has to follow the brace directly. At the end of the text pos equals its size, which
    // compare accepts.
    if (text.compare(pos, 4, "else") == 0) {
      size_t elseOpen = text.find('{', pos), elseClose = text.find('}', pos);
      if (elseOpen == std::string::npos || elseClose == std::string::npos || elseClose < elseOpen) {
        fail("else without a { } block: " + quoted(statement));
        break;
      }
      addBlock(text.substr(elseOpen + 1, elseClose - elseOpen - 1), list, false);
      pos = elseClose + 1;
    }
    // a>b means a >= b and a<b means a <= b, component by component.
    size_t greater = condition.find('>'), less = condition.find('<');
    // For a<b the sides change places: with a=1 and b=2 the line is sge(b,a), which gives 1 and
    // picks the then side. Equal sides give 1 in both forms.
    if (greater != std::string::npos)
      out += "ifelse.x=sge(" + condition.substr(0, greater) + "," + condition.substr(greater + 1) + ")\n";
    else if (less != std::string::npos)
      out += "ifelse.x=sge(" + condition.substr(less + 1) + "," + condition.substr(0, less) + ")\n";
    else {
      fail("if condition " + quoted(condition) + " has no < or >");
      break;
    }
    out += "ifelse.y=trigo_cst.z-ifelse.x\n";
    // A block that does not assign the name feeds its old value back: if(a>b){x=c;} gives
    // x=(c)*ifelse.x+(x)*ifelse.y, so x must already be readable or compiling that line fails. The
    // parentheses keep a sum such as p+q whole under the product.
    for (const IfElseAssignment &r : list)
      out += r.name + "=(" + (r.hasThen ? r.thenExpression : r.name) + ")*ifelse.x+(" +
             (r.hasElse ? r.elseExpression : r.name) + ")*ifelse.y\n";
    if (out.size() > L::MAX_SECTION) {
      fail("code section longer than " + std::to_string(L::MAX_SECTION) + " characters after if/else");
      break;
    }
  }
  return out;
}
