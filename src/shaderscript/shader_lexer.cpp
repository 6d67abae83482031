/*
 * Stateless text helpers that cut shader script into words and pieces, clean them and examine
 * their brackets. The scanning functions take the caller's position and move it past what they
 * consumed, so repeated calls walk the script until one returns false. Functions that hand back
 * text through a parameter leave it untouched when they return false. Case and digit tests cover
 * ASCII only.
 */
#include "shaderscript/shader_lexer.h"

#include <cstdlib>

namespace shader_lexer {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A carriage return does not separate words, so with CRLF line ends it stays at the end of the
// word; cleanWord() strips it.
bool isWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Text between the first `open` and its match, nesting counted.
bool matchedContent(const std::string &text, char open, char close, std::string &out) {
  // Closers before the first opener are ignored. For "f(a(b),c)" the inner pair raises the depth
  // to 2 and back, and the result is "a(b),c".
  size_t start = text.find(open);
  if (start == std::string::npos)
    return false;
  int depth = 0;
  for (size_t i = start; i < text.size(); i++) {
    if (text[i] == open)
      depth++;
    else if (text[i] == close && --depth == 0) {
      out = text.substr(start + 1, i - start - 1);
      return true;
    }
  }
  return false;
}
}  // namespace

// True for an empty text as well, so callers that need a number must test for that.
bool isAllDigits(const std::string &text) {
  for (char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

void toUpperInPlace(std::string &text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
}

std::string stripBlanks(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!isBlank(c))
      out += c;
  return out;
}

std::string cleanWord(const std::string &text) {
  std::string out = stripBlanks(text);
  toUpperInPlace(out);
  return out;
}

// compare() clamps to the text's length, so a text shorter than the prefix is simply unequal.
bool startsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

int indexOfChar(const std::string &text, char c) {
  size_t at = text.find(c);
  return at == std::string::npos ? -1 : int(at);
}

bool containsText(const std::string &text, const std::string &pattern) {
  return text.find(pattern) != std::string::npos;
}

bool nextWord(const std::string &script, size_t &pos, std::string &word) {
  while (pos < script.size() && isWordSeparator(script[pos]))
    pos++;
  if (pos >= script.size())
    return false;
  size_t start = pos;
  while (pos < script.size() && !isWordSeparator(script[pos]))
    pos++;
  word = script.substr(start, pos - start);
  // Takes one separator only; the next call skips any others.
  if (pos < script.size())
    pos++;  // past the separator
  return true;
}

// The last piece needs no delimiter, and adjacent delimiters give an empty piece with true: "a;;b"
// yields "a", "", "b", then false.
bool readToChar(const std::string &script, size_t &pos, char delimiter, std::string &out) {
  if (pos >= script.size())
    return false;
  size_t end = script.find(delimiter, pos);
  if (end == std::string::npos) {
    out = script.substr(pos);
    pos = script.size();
  } else {
    out = script.substr(pos, end - pos);
    pos = end + 1;
  }
  return true;
}

bool readToSemicolon(const std::string &script, size_t &pos, std::string &out) {
  return readToChar(script, pos, ';', out);
}

Vector4 parseVector4(const std::string &text) {
  float v[4] = {0, 0, 0, 0};
  size_t start = 0;
  for (int i = 0; i < 4 && start <= text.size(); i++) {
    size_t end = text.find(',', start);
    std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char *stop = nullptr;
    float f = std::strtof(field.c_str(), &stop);
    // strtof leaves stop at the start when it reads no number, and the component then stays 0:
    // "1,,3" gives (1, 0, 3, 0). Fields past the fourth are ignored.
    if (stop != field.c_str())
      v[i] = f;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return Vector4(v[0], v[1], v[2], v[3]);
}

// Compares totals only, so ")(" passes here but fails isWellNested().
bool isBalanced(const std::string &text) {
  int paren = 0, bracket = 0;
  for (char c : text) {
    paren += (c == '(') - (c == ')');
    bracket += (c == '[') - (c == ']');
  }
  return paren == 0 && bracket == 0;
}

bool isWellNested(const std::string &text) {
  int paren = 0, bracket = 0;
  for (char c : text) {
    paren += (c == '(') - (c == ')');
    bracket += (c == '[') - (c == ']');
    // A closer ahead of its opener makes a count negative. The two kinds are counted apart, so
    // "([)]" still passes.
    if (paren < 0 || bracket < 0)
      return false;
  }
  return paren == 0 && bracket == 0;
}

bool isFullyParenthesized(const std::string &text) {
  if (text.empty() || text[0] != '(')
    return false;
  int depth = 0;
  for (size_t i = 0; i < text.size(); i++) {
    depth += (text[i] == '(') - (text[i] == ')');
    // The first return to depth 0 closes the opening parenthesis, which must be the last
    // character: "(a+b)" passes, "(a)+(b)" stops at index 2.
    if (depth == 0)
      return i + 1 == text.size();
  }
  return true;
}

bool parenthesisContent(const std::string &text, std::string &out) {
  return matchedContent(text, '(', ')', out);
}

bool bracketContent(const std::string &text, std::string &out) { return matchedContent(text, '[', ']', out); }

// A leading "-" or "1-" is allowed as a modifier, so "-r0" and "1-r0" are simple while "r0-1" is
// not. The "+" in c[3+a0.x] also makes a text not simple.
bool isSimpleOperand(const std::string &text) {
  size_t start = 0;
  if (startsWith(text, "-"))
    start = 1;
  else if (startsWith(text, "1-"))
    start = 2;
  return text.find_first_of("+-*/|(^", start) == std::string::npos;
}

// Separators inside parentheses or brackets do not split: "f(a,b),c" gives "f(a,b)" and "c". Parts
// are not trimmed, and an empty text gives one empty part.
std::vector<std::string> splitTopLevel(const std::string &text, char separator) {
  std::vector<std::string> parts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '(' || c == '[')
      depth++;
    else if (c == ')' || c == ']')
      depth--;
    else if (c == separator && depth == 0) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace shader_lexer
