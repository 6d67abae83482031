// Small shared helpers of the compiler's parts: names, register texts,
// number texts.
#ifndef QUORVEL_SHADERSCRIPT_SHADER_NAMES_H
#define QUORVEL_SHADERSCRIPT_SHADER_NAMES_H

#include <string>

// A name a script may declare or assign: a letter or "_", then letters,
// digits and "_".
bool isValidName(const std::string &name);
// A component selector: "." and one to four of xyzw or of rgba.
bool isValidSwizzle(const std::string &swizzle);
int registerCountOfKind(int kind);
std::string floatText(float v);
// Components of a write mask or selector ("xz", "rgb"): x 1, y 2, z 4,
// w 8; all four for an empty text. And the letters of such a mask.
int componentMask(const std::string &letters);
std::string maskLetters(int mask);
// A short form of a text for messages.
std::string quoted(const std::string &text);

#endif
