#include "game/rules/config_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/file_bytes.h"
#include "file/file_limits.h"
#include "file/saved_file.h"
#include "game/rules/exception.h"

const char *const CONFIG_PATH = "./data/config.ini";
const char *const CONFIG_NAME = "config.ini";

// The keys in the order in which the file is written, with the member each
// one sets and the values it keeps. The counts and kinds index the fixed
// arrays of players, columns and column rules, so their ranges are those
// arrays' sizes.
struct ConfigKey {
  const char *name;
  int ConfigValues::*scalar;  // null for the array keys
  int index;                  // column or player for the array keys
  bool isControl;
  int lowest, highest;  // the screen size is kept by a rule of its own
};

static const int LAST_KIND = COLUMN_KIND_COUNT - 1;

static const ConfigKey configKeys[] = {
    {"*SCREEN_X", &ConfigValues::screenX, 0, false, 0, 0},
    {"*SCREEN_Y", &ConfigValues::screenY, 0, false, SCREEN_HEIGHT_MIN, SCREEN_HEIGHT_MAX},
    {"*MUSIC", &ConfigValues::musicOn, 0, false, 0, 1},
    {"*SOUND", &ConfigValues::soundOn, 0, false, 0, 1},
    {"*NBPLAYER", &ConfigValues::playerCount, 0, false, 1, MAX_PLAYERS},
    {"*COEFF", &ConfigValues::coefficientsOn, 0, false, 0, 1},
    {"*NBCOLUMN", &ConfigValues::columnCount, 0, false, 1, MAX_COLUMNS},
    {"*IDCOL1", nullptr, 0, false, 0, LAST_KIND},
    {"*IDCOL2", nullptr, 1, false, 0, LAST_KIND},
    {"*IDCOL3", nullptr, 2, false, 0, LAST_KIND},
    {"*IDCOL4", nullptr, 3, false, 0, LAST_KIND},
    {"*IDCOL5", nullptr, 4, false, 0, LAST_KIND},
    {"*CTRL_1", nullptr, 0, true, 0, 1},
    {"*CTRL_2", nullptr, 1, true, 0, 1},
    {"*CTRL_3", nullptr, 2, true, 0, 1},
    {"*CTRL_4", nullptr, 3, true, 0, 1},
    {"*CTRL_5", nullptr, 4, true, 0, 1},
    {"*CTRL_6", nullptr, 5, true, 0, 1},
};
// The two screen keys lead the table and are checked together.
static const int SCREEN_KEYS = 2;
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

// The UTF-8 byte-order mark several editors put at the start of a text
// file; read as part of the first token it would hide the first key.
static const char UTF8_MARK[] = "\xEF\xBB\xBF";
static const size_t UTF8_MARK_SIZE = sizeof UTF8_MARK - 1;

int parseConfig(const char *text, size_t length, ConfigValues &values) {
  bool given[configKeyCount] = {};
  if (length >= UTF8_MARK_SIZE && std::memcmp(text, UTF8_MARK, UTF8_MARK_SIZE) == 0) {
    text += UTF8_MARK_SIZE;
    length -= UTF8_MARK_SIZE;
  }
  TokenReader reader{text, length};
  while (reader.next()) {
    const ConfigKey *key = reader.tooLong ? nullptr : findKey(reader.token, reader.tokenLength);
    if (key == nullptr)
      continue;
    if (!reader.next())
      break;  // a key at the end keeps its value
    if (!reader.tooLong) {
      keyValue(*key, values) = leadingInteger(reader.token);
      given[key - configKeys] = true;
    }
  }
  int count = 0;
  for (bool g : given)
    count += g;
  return count;
}

static bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The sizes the menus offer, each width with the height they pair with it.
static const int screenSizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}};

// The height the menus pair with a width, or 0 for a width they do not offer.
static int heightOfWidth(int width) {
  for (const auto &size : screenSizes)
    if (size[0] == width)
      return size[1];
  return 0;
}

// "800, 1024, 1280"
static std::string offeredWidths() {
  std::string text;
  for (const auto &size : screenSizes)
    text += (text.empty() ? "" : ", ") + std::to_string(size[0]);
  return text;
}

static std::string keyAndValue(const ConfigKey &key, int value) {
  return std::string(key.name) + " " + std::to_string(value);
}

// "*NBPLAYER 0 is out of range (1 to 6): the default 2 is used"
static void noteReplaced(std::vector<std::string> *notices, const std::string &given,
                         const std::string &range, const std::string &used) {
  if (notices != nullptr)
    notices->push_back(given + " is out of range (" + range + "): " + used);
}

static std::string rangeOf(const ConfigKey &key) {
  return std::to_string(key.lowest) + " to " + std::to_string(key.highest);
}

// A width the options do not offer takes the default size whole; a height
// out of its range takes the one the width is offered with.
static void sanitizeScreen(ConfigValues &values, std::vector<std::string> *notices) {
  const ConfigValues defaults;
  const ConfigKey &width = configKeys[0], &height = configKeys[1];
  int pairedHeight = heightOfWidth(values.screenX);
  if (pairedHeight == 0) {
    noteReplaced(notices, keyAndValue(width, values.screenX), offeredWidths(),
                 std::to_string(defaults.screenX) + " x " + std::to_string(defaults.screenY) + " is used");
    values.screenX = defaults.screenX;
    values.screenY = defaults.screenY;
  } else if (!inRange(values.screenY, height.lowest, height.highest)) {
    noteReplaced(notices, keyAndValue(height, values.screenY), rangeOf(height),
                 std::to_string(pairedHeight) + " is used with width " + std::to_string(values.screenX));
    values.screenY = pairedHeight;
  }
}

void sanitizeConfig(ConfigValues &values, std::vector<std::string> *notices) {
  ConfigValues defaults;
  sanitizeScreen(values, notices);
  for (int i = SCREEN_KEYS; i < configKeyCount; ++i) {
    const ConfigKey &key = configKeys[i];
    int &value = keyValue(key, values);
    if (inRange(value, key.lowest, key.highest))
      continue;
    const int fallback = keyValue(key, defaults);
    noteReplaced(notices, keyAndValue(key, value), rangeOf(key),
                 "the default " + std::to_string(fallback) + " is used");
    value = fallback;
  }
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

// The folder part of path ("." for a bare name).
static std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Why path cannot be read, in words: the reader's reason, and where a
// missing file's folder is missing too, that the folder is looked for in
// the working directory.
static std::string unreadableReason(const std::string &path, FileReadStatus status, int error) {
  struct stat info;
  // A link that names nothing: the name is there, what it names is not.
  std::string problem, end;
  if (status == FILE_OPEN_FAILED && error == ENOENT && lstat(path.c_str(), &info) == 0 &&
      !(end = followLinks(path, &problem)).empty())
    return path + " is a link to " + end + ", which does not exist";
  std::string reason = path + " " + fileReadProblem(status, CONFIG_FILE_MAX_BYTES, error);
  std::string folder = folderOf(path);
  if (status == FILE_OPEN_FAILED && stat(folder.c_str(), &info) != 0 && path[0] != '/') {
    char here[4096];
    reason += " (the data folder " + folder + " is looked for in the working folder";
    if (getcwd(here, sizeof here) != nullptr)
      reason += std::string(" ") + here;
    reason += ", which has none)";
  }
  return reason;
}

int readConfigFile(const char *path, ConfigValues &values, bool *cut) {
  std::vector<uint8_t> bytes;
  FileReadStatus status = readRegularFile(path, CONFIG_FILE_MAX_BYTES, &bytes);
  if (status != FILE_READ_OK)
    throw FileException(CONFIG_NAME, FILE_CANNOT_OPEN, unreadableReason(path, status, errno));
  if (cut)
    *cut = !bytes.empty() && bytes.back() != '\n';
  return parseConfig(reinterpret_cast<const char *>(bytes.data()), bytes.size(), values);
}

// Writes all of text to fd, through interrupted and short writes; false
// with errno set on failure.
static bool writeAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// What a failed save leaves, in words for its message: the file as it was
// where there is one, else that nothing was saved, and why when its folder
// is gone (a folder removed while the game ran).
static std::string whatIsLeft(const std::string &file) {
  struct stat info;
  if (lstat(file.c_str(), &info) == 0)
    return " (" + file + " is kept)";
  const std::string folder = folderOf(file);
  if (stat(folder.c_str(), &info) != 0)
    return " (the folder " + folder + " does not exist: nothing is saved)";
  return " (" + file + " does not exist: nothing is saved)";
}

// Whether the regular file at path holds exactly text.
static bool holds(const std::string &path, const std::string &text) {
  std::vector<uint8_t> bytes;
  return readRegularFile(path.c_str(), CONFIG_FILE_MAX_BYTES, &bytes) == FILE_READ_OK &&
         bytes.size() == text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// The new file takes the permissions of the one it replaces, and its
// owner and group where the system lets the saver give them (a user may
// not give a file away: the file is then the saver's, as any file the
// user writes). It is made with no more permissions than the old one, so
// the settings are never readable by more users while they are written.
static void takeAccessOf(int fd, const struct stat &old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Refused (EPERM): the file stays the saver's, and the save goes on.
  }
  if (fchmod(fd, old.st_mode & 0777) != 0) {
    // The file keeps the mode it was made with, never more open.
  }
}

// The file is replaced whole or not at all: the text goes to a file of its
// own in the same folder, is flushed to the disk and only then renamed over
// the old one, so a kill, a full disk or a file-size limit (with SIGXFSZ
// ignored, write fails with EFBIG) leaves the old settings as they were.
// A file that already holds the text is left alone: a folder that cannot
// take the temporary file ends the game cleanly when nothing changed.
// A path that is a link is kept: the file it names takes the settings,
// written beside that file. What is neither a regular file nor a folder
// (where the rename fails) is not replaced: a rename over a device or a
// pipe would take its place.
void writeConfigFile(const char *path, const ConfigValues &values) {
  std::string problem;
  const std::string target = followLinks(path, &problem);
  if (target.empty())
    throw FileException(CONFIG_NAME, FILE_CANNOT_SAVE, problem + whatIsLeft(path));
  struct stat old;
  const bool exists = lstat(target.c_str(), &old) == 0, replaces = exists && S_ISREG(old.st_mode);
  if (exists && !replaces && !S_ISDIR(old.st_mode))
    throw FileException(CONFIG_NAME, FILE_CANNOT_SAVE, target + " is not a regular file" + whatIsLeft(target));
  const std::string text = formatConfig(values);
  std::string temporary = target + ".new", notice;
  if (replaces && holds(target, text)) {
    removeLeftoverTemporary(temporary);
    return;
  }
  // A new file is made as the user's umask makes files.
  int fd = openTemporary(&temporary, &notice, replaces ? old.st_mode & 0777 : 0666);
  if (!notice.empty())
    std::fprintf(stderr, "Settings %s: %s\n", path, notice.c_str());
  if (fd < 0) {
    std::string reason = "cannot make " + temporary + ": " + std::strerror(errno);
    throw FileException(CONFIG_NAME, FILE_CANNOT_SAVE, reason + whatIsLeft(target));
  }
  auto fail = [&](const std::string &what) {
    std::string reason = std::strerror(errno);
    unlink(temporary.c_str());
    throw FileException(CONFIG_NAME, FILE_CANNOT_SAVE, what + whatIsLeft(target) + ": " + reason);
  };
  if (replaces)
    takeAccessOf(fd, old);
  if (!writeAll(fd, text) || fsync(fd) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    fail("cannot write " + temporary);
  }
  if (close(fd) != 0)
    fail("cannot write " + temporary);
  if (rename(temporary.c_str(), target.c_str()) != 0)
    fail("cannot rename " + temporary + " to " + target);
  // The rename itself reaches the disk with the folder's entry.
  int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}
