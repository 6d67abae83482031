// Character-level helpers of the shader-script compiler: word readers over
// the script, cleaning, prefix tests and bracket matching. All of them work
// on std::string and never read past the end of a text.
#ifndef QUORVEL_SHADERSCRIPT_SHADER_LEXER_H
#define QUORVEL_SHADERSCRIPT_SHADER_LEXER_H

#include <string>
#include <vector>

#include "math/vector.h"

namespace shader_lexer {

// True when every character is 0 to 9 (also for the empty text).
bool isAllDigits(const std::string &text);
void toUpperInPlace(std::string &text);
// The text without spaces, tabs, carriage returns and line feeds.
std::string stripBlanks(const std::string &text);
// stripBlanks then upper case: how keywords and headers are compared.
std::string cleanWord(const std::string &text);
bool startsWith(const std::string &text, const std::string &prefix);
int indexOfChar(const std::string &text, char c);
bool containsText(const std::string &text, const std::string &pattern);

// Skips spaces, tabs and line feeds, then reads up to the next one of them
// or the end. False at the end of the text.
bool nextWord(const std::string &script, size_t &pos, std::string &word);
// The text up to the delimiter or the end (delimiter not included); the
// position moves past the delimiter. False when already at the end.
bool readToChar(const std::string &script, size_t &pos, char delimiter, std::string &out);
bool readToSemicolon(const std::string &script, size_t &pos, std::string &out);

// Up to four comma-separated numbers; missing or non-numeric fields are 0.
Vector4 parseVector4(const std::string &text);

// Equal counts of "(" and ")" and of "[" and "]" (order not checked).
bool isBalanced(const std::string &text);
// Balanced and never closing a bracket that is not open.
bool isWellNested(const std::string &text);
// Begins with "(" whose match is the last character, or that never closes.
bool isFullyParenthesized(const std::string &text);
// Text between the first "(" and its match; false when there is none.
bool parenthesisContent(const std::string &text, std::string &out);
bool bracketContent(const std::string &text, std::string &out);
// After an optional "-" or "1-", none of + - * / | ( ^.
bool isSimpleOperand(const std::string &text);
// Splits at the separators that stand outside every bracket pair.
std::vector<std::string> splitTopLevel(const std::string &text, char separator);

}  // namespace shader_lexer

#endif
