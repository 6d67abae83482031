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
// Where the selector of a register text starts: after the "]" of an
// indexed register (c[7+a0.x].y), else at its first "."; npos for none.
size_t selectorStart(const std::string &text);
// The register a text names, without sign and selector: c4, v3, c[7+a0.x].
std::string registerOf(const std::string &text);
// The component a selector letter names: 0 to 3 for x, y, z, w (r, g, b,
// a; X, Y, Z, W), -1 for any other character.
int componentIndex(char c);
// Components of a write mask or selector ("xz", "rgb"): x 1, y 2, z 4,
// w 8; all four for an empty text. And the letters of such a mask.
int componentMask(const std::string &letters);
std::string maskLetters(int mask);
// A short form of a text for messages.
std::string quoted(const std::string &text);

#endif
