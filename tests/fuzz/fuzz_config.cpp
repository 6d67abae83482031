// Feeds arbitrary bytes to the configuration reader; whatever it reads,
// the cleaned values are in range and survive a write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  ConfigValues values;
  parseConfig(reinterpret_cast<const char *>(data), size, values);
  sanitizeConfig(values);
  if (values.playerCount < 1 || values.playerCount > MAX_PLAYERS)
    std::abort();
  if (values.columnCount < 1 || values.columnCount > MAX_COLUMNS)
    std::abort();
  for (int kind : values.columnKinds)
    if (kind < 0 || kind >= COLUMN_KIND_COUNT)
      std::abort();
  std::string text = formatConfig(values);
  ConfigValues back;
  parseConfig(text.data(), text.size(), back);
  if (formatConfig(back) != text)
    std::abort();
  return 0;
}
