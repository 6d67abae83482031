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

bool isValidSwizzle(const std::string &swizzle) {
  if (swizzle.size() < 2 || swizzle.size() > 5 || swizzle[0] != '.')
    return false;
  const std::string rest = swizzle.substr(1);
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
