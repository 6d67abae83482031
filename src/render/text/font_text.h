// Texts as the font renderer takes them: 16-bit characters of the basic
// plane only, NUL-terminated.
#ifndef QUORVEL_RENDER_TEXT_FONT_TEXT_H
#define QUORVEL_RENDER_TEXT_FONT_TEXT_H

#include <cstdint>
#include <vector>

// The UTF-16 text (NUL-terminated) with each surrogate pair, lone surrogate
// and swapped byte-order mark replaced by one U+FFFD: the renderer draws one
// glyph per 16-bit character and reads U+FFFE as a request to swap bytes.
std::vector<uint16_t> basicPlaneText(const char16_t *text);

#endif
