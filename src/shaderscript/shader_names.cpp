/*
 * Cuts register texts, write masks and names into their parts without keeping any state.
 * registerOf drops the leading signs and cuts where selectorStart points, while componentMask and
 * maskLetters turn letters into bits and back, with componentIndex deciding which letter is which
 * component.
 */
#include "shaderscript/shader_names.h"

bool isValidName(const std::string &name) {
  if (name.empty())
    return false;
  for (size_t i = 0; i < name.size(); i++) {
    char c = name[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0))
      return false;
  }
  return true;
}

size_t selectorStart(const std::string &text) {
  size_t close = text.find(']');
  // The search starts at the "]" because an index has a dot of its own: in c[7+a0.x].y it finds
  // position 9, not the dot of a0.x at 6.
  return text.find('.', close == std::string::npos ? 0 : close);
}

std::string registerOf(const std::string &text) {
  size_t first = text.find_first_not_of('-');
  std::string r = text.substr(first == std::string::npos ? 0 : first);
  return r.substr(0, selectorStart(r));
}

int componentIndex(char c) {
  switch (c) {
  case 'x':
  case 'X':
  case 'r': return 0;
  case 'y':
  case 'Y':
  case 'g': return 1;
  case 'z':
  case 'Z':
  case 'b': return 2;
  case 'w':
  case 'W':
  case 'a': return 3;
  default: return -1;
  }
}

// Letters that name no component are skipped, so "xz" gives 1 + 4 = 5, but a non-empty text
// without any component gives 0, not 15.
int componentMask(const std::string &letters) {
  if (letters.empty())
    return 15;
  int mask = 0;
  for (char c : letters)
    if (componentIndex(c) >= 0)
      mask |= 1 << componentIndex(c);
  return mask;
}

std::string maskLetters(int mask) {
  std::string s;
  for (int k = 0; k < 4; k++)
    if (mask & (1 << k))
      s += "xyzw"[k];
  return s;
}

bool isValidSwizzle(const std::string &swizzle) {
  if (swizzle.size() < 2 || swizzle.size() > 5 || swizzle[0] != '.')
    return false;
  const std::string rest = swizzle.substr(1);
  // The whole selector must come from one set: ".xy" and ".rg" pass, ".xg" does not.
  return rest.find_first_not_of("xyzw") == std::string::npos ||
         rest.find_first_not_of("rgba") == std::string::npos;
}

std::string quoted(const std::string &text) {
  std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  for (char &c : shown)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
      c = '?';
  return "'" + shown + "'";
}
