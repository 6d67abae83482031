// Feeds arbitrary bytes to the rules text reader and wrapper: no line is
// ever longer than its buffer, at every width, and the wrapping keeps every
// character that is not a blank, a line end, a split mark or a hyphen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/rules_text.h"

static bool dropped(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'|' || c == u'-'; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::u16string text = decodeRulesText(std::string(reinterpret_cast<const char *>(data), size));
  std::u16string kept;
  for (char16_t c : text)
    if (!dropped(c))
      kept += c;
  for (int width : {3, 7, RULES_LINE_WIDTH}) {
    std::u16string out;
    for (const std::u16string &line : wrapText(text, width)) {
      if (line.size() > static_cast<size_t>(width - 1))
        std::abort();
      for (char16_t c : line)
        if (!dropped(c))
          out += c;
    }
    if (out != kept)
      std::abort();
  }
  return 0;
}
