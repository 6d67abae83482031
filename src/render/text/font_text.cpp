/*
 * Copies the units up to the terminator, substituting those the renderer cannot take as they are,
 * and ends the result with its own 0, so null text gives a single 0.
 */
#include "render/text/font_text.h"

namespace {

const uint16_t REPLACEMENT = 0xFFFD;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::vector<uint16_t> basicPlaneText(const char16_t *text) {
  std::vector<uint16_t> out;
  for (const char16_t *p = text; p && *p; p++) {
    char16_t c = *p;
    // p[1] is readable because c is not the terminator.
    if (isHighSurrogate(c) && isLowSurrogate(p[1])) {
      out.push_back(REPLACEMENT);  // one character outside the plane: one glyph
      p++;
    } else if (isHighSurrogate(c) || isLowSurrogate(c) || c == 0xFFFE) {
      out.push_back(REPLACEMENT);
    } else {
      out.push_back(static_cast<uint16_t>(c));
    }
  }
  out.push_back(0);
  return out;
}
