#include "game/rules/config_file.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "game/rules/exception.h"

const char *const CONFIG_PATH = "./data/config.ini";
const char *const CONFIG_NAME = "config.ini";

// The keys in the order in which the file is written, with the member each
// one sets.
struct ConfigKey {
  const char *name;
  int ConfigValues::*scalar;  // null for the array keys
  int index;                  // column or player for the array keys
  bool isControl;
};

static const ConfigKey configKeys[] = {
    {"*SCREEN_X", &ConfigValues::screenX, 0, false},
    {"*SCREEN_Y", &ConfigValues::screenY, 0, false},
    {"*MUSIC", &ConfigValues::musicOn, 0, false},
    {"*SOUND", &ConfigValues::soundOn, 0, false},
    {"*NBPLAYER", &ConfigValues::playerCount, 0, false},
    {"*COEFF", &ConfigValues::coefficientsOn, 0, false},
    {"*NBCOLUMN", &ConfigValues::columnCount, 0, false},
    {"*IDCOL1", nullptr, 0, false},
    {"*IDCOL2", nullptr, 1, false},
    {"*IDCOL3", nullptr, 2, false},
    {"*IDCOL4", nullptr, 3, false},
    {"*IDCOL5", nullptr, 4, false},
    {"*CTRL_1", nullptr, 0, true},
    {"*CTRL_2", nullptr, 1, true},
    {"*CTRL_3", nullptr, 2, true},
    {"*CTRL_4", nullptr, 3, true},
    {"*CTRL_5", nullptr, 4, true},
    {"*CTRL_6", nullptr, 5, true},
};
static const int configKeyCount = sizeof configKeys / sizeof configKeys[0];

static int &keyValue(const ConfigKey &key, ConfigValues &values) {
  if (key.scalar != nullptr)
    return values.*key.scalar;
  return key.isControl ? values.controls[key.index] : values.columnKinds[key.index];
}

// A token holding a NUL byte matches no key.
static const ConfigKey *findKey(const char *token, size_t length) {
  for (int i = 0; i < configKeyCount; ++i)
    if (std::strlen(configKeys[i].name) == length && std::memcmp(configKeys[i].name, token, length) == 0)
      return &configKeys[i];
  return nullptr;
}

static bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks the tokens of a text. A token longer than CONFIG_TOKEN_MAX is
// consumed whole and reported as too long, so it never matches a key nor
// gives a value.
struct TokenReader {
  const char *text;
  size_t length;
  size_t pos = 0;
  char token[CONFIG_TOKEN_MAX + 1] = {};
  size_t tokenLength = 0;
  bool tooLong = false;

  bool next() {
    while (pos < length && isBlank(text[pos]))
      ++pos;
    if (pos >= length)
      return false;
    size_t n = 0;
    tooLong = false;
    for (; pos < length && !isBlank(text[pos]); ++pos) {
      if (n < CONFIG_TOKEN_MAX)
        token[n++] = text[pos];
      else
        tooLong = true;
    }
    token[n] = 0;
    tokenLength = n;
    return true;
  }
};

// The integer at the start of text as atoi reads it (optional sign, then
// digits; none give 0), saturated instead of overflowing.
static int leadingInteger(const char *text) {
  const char *p = text;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > static_cast<long long>(INT_MAX) + 1)
      v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative)
    v = -v;
  if (v > INT_MAX)
    v = INT_MAX;
  if (v < INT_MIN)
    v = INT_MIN;
  return static_cast<int>(v);
}

void parseConfig(const char *text, size_t length, ConfigValues &values) {
  TokenReader reader{text, length};
  while (reader.next()) {
    const ConfigKey *key = reader.tooLong ? nullptr : findKey(reader.token, reader.tokenLength);
    if (key == nullptr)
      continue;
    if (!reader.next())
      return;  // a key at the end keeps its value
    if (!reader.tooLong)
      keyValue(*key, values) = leadingInteger(reader.token);
  }
}

static bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The height the menus pair with a width, or 0 for a width they do not offer.
static int heightOfWidth(int width) {
  switch (width) {
  case 800: return 600;
  case 1024: return 768;
  case 1280: return 1024;
  default: return 0;
  }
}

void sanitizeConfig(ConfigValues &values) {
  const ConfigValues defaults;
  int pairedHeight = heightOfWidth(values.screenX);
  if (pairedHeight == 0) {
    values.screenX = defaults.screenX;
    values.screenY = defaults.screenY;
  } else if (!inRange(values.screenY, SCREEN_HEIGHT_MIN, SCREEN_HEIGHT_MAX)) {
    values.screenY = pairedHeight;
  }
  if (!inRange(values.musicOn, 0, 1))
    values.musicOn = defaults.musicOn;
  if (!inRange(values.soundOn, 0, 1))
    values.soundOn = defaults.soundOn;
  if (!inRange(values.playerCount, 1, MAX_PLAYERS))
    values.playerCount = defaults.playerCount;
  if (!inRange(values.coefficientsOn, 0, 1))
    values.coefficientsOn = defaults.coefficientsOn;
  if (!inRange(values.columnCount, 1, MAX_COLUMNS))
    values.columnCount = defaults.columnCount;
  for (int c = 0; c < MAX_COLUMNS; ++c)
    if (!inRange(values.columnKinds[c], 0, COLUMN_KIND_COUNT - 1))
      values.columnKinds[c] = defaults.columnKinds[c];
  for (int p = 0; p < MAX_PLAYERS; ++p)
    if (!inRange(values.controls[p], 0, 1))
      values.controls[p] = defaults.controls[p];
}

std::string formatConfig(const ConfigValues &values) {
  ConfigValues copy = values;
  std::string out;
  for (int i = 0; i < configKeyCount; ++i) {
    out += configKeys[i].name;
    out += ' ';
    out += std::to_string(keyValue(configKeys[i], copy));
    out += '\n';
  }
  return out;
}

void readConfigFile(const char *path, ConfigValues &values) {
  FILE *f = std::fopen(path, "rb");
  if (f == nullptr)
    throw FileException(CONFIG_NAME, FILE_CANNOT_OPEN);
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    text.append(chunk, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    throw FileException(CONFIG_NAME, FILE_CANNOT_OPEN);
  parseConfig(text.data(), text.size(), values);
}

void writeConfigFile(const char *path, const ConfigValues &values) {
  FILE *f = std::fopen(path, "wb");
  if (f == nullptr)
    throw FileException(CONFIG_NAME, FILE_CANNOT_OPEN);
  std::string text = formatConfig(values);
  bool failed = std::fwrite(text.data(), 1, text.size(), f) != text.size();
  failed = std::fclose(f) != 0 || failed;
  // A short write leaves a damaged file: report it like a failed open.
  if (failed)
    throw FileException(CONFIG_NAME, FILE_CANNOT_OPEN);
}
