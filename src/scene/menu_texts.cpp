/*
 * Applies NAME="TEXT" lines to the nodes of a scene. loadMenuTexts reads the whole file into
 * memory and hands it to applyMenuTexts, which checks the byte-order mark and walks the lines. For
 * each line parseEntry fills an Entry, and applyEntry finds the node and writes the text into it.
 * One TextFile carries the bytes and the message counters through all of this, and its destructor
 * prints how many problems were left unshown, whichever way the walk ends.
 */
#include "scene/menu_texts.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "file/file_bytes.h"
#include "scene/menu_limits.h"
#include "scene/scene.h"
#include "scene/widget_base.h"

namespace {

const char16_t BYTE_ORDER_MARK = 0xFEFF;
// The mark of a big-endian file, bytes FE FF, as it looks when put together low byte first.
const char16_t SWAPPED_MARK = 0xFFFE;
const char16_t LINE_FEED = 0x000A;
const char16_t CARRIAGE_RETURN = 0x000D;
const char16_t EQUALS = 0x003D;
const char16_t QUOTE = 0x0022;

// The file as 16-bit units, with the problems found in it reported by
// line, the first few in full and the rest only counted.
class TextFile {
public:
  // Neither the bytes nor the name is copied, so both must outlive the object. Halving the size
  // drops an odd last byte: 5 bytes give 2 units.
  TextFile(const uint8_t *bytes, size_t size, const char *name, int shownMax)
      : bytes(bytes), units(size / 2), name(name ? name : ""), shownMax(shownMax) {}
  ~TextFile() {
    if (unshown > 0)
      fprintf(stderr, "Menu texts \"%s\": %d %sproblems not shown\n", name, unshown,
              shown > 0 ? "further " : "");
  }

  size_t size() const { return units; }
  // The low byte comes first: bytes 41 00 give 0x0041. The index is not checked, so callers keep i
  // below size().
  char16_t at(size_t i) const { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
  // Index of the first unit equal to u in [from, to), or to.
  size_t find(char16_t u, size_t from, size_t to) const {
    while (from < to && at(from) != u)
      from++;
    return from;
  }
  void report(int line, const char *problem) {
    if (shown < shownMax) {
      fprintf(stderr, "Menu texts \"%s\" line %d: %s\n", name, line, problem);
      shown++;
    } else {
      unshown++;
    }
  }
  const char *fileName() const { return name; }

private:
  const uint8_t *bytes;
  size_t units;
  const char *name;
  int shownMax;
  int shown = 0;
  int unshown = 0;
};

// Both arrays have room for a terminating zero. They start uninitialised and may be read only
// after parseEntry has returned true.
struct Entry {
  char name[MENU_TEXT_NAME_MAX + 1];
  char16_t text[MENU_TEXT_TEXT_MAX + 1];
};

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Reads NAME="TEXT" from the units [from, to) of one line (its CR and LF
// left out). False, with the problem reported, for a malformed line.
bool parseEntry(TextFile &file, size_t from, size_t to, bool cutShort, int line, Entry &entry) {
  // The first "=" ends the name, so a name cannot hold one, while the text can.
  size_t equals = file.find(EQUALS, from, to);
  if (equals == to) {
    file.report(line, cutShort ? "cut short by the end of the file: skipped" : "no \"=\": skipped");
    return false;
  }
  size_t nameLength = equals - from;
  if (nameLength == 0) {
    file.report(line, "no node name before \"=\": skipped");
    return false;
  }
  if (nameLength > static_cast<size_t>(MENU_TEXT_NAME_MAX)) {
    file.report(line, "node name longer than 127 characters: skipped");
    return false;
  }
  // Names are ASCII: the low byte of each unit is kept.
  for (size_t i = 0; i < nameLength; i++) {
    // A zero byte would end the name early and the lookup could then find another node, so the
    // line is refused. The test is on the low byte alone.
    entry.name[i] = static_cast<char>(file.at(from + i) & 0xFF);
    if (entry.name[i] == 0) {
      file.report(line, "node name holds a NUL character: skipped");
      return false;
    }
  }
  entry.name[nameLength] = 0;
  // The "=" may be the last unit of the line, so the bound is tested before the unit after it is
  // read.
  if (equals + 1 >= to || file.at(equals + 1) != QUOTE) {
    file.report(line, cutShort && equals + 1 >= to ? "cut short by the end of the file: skipped"
                                                   : "no opening quote after \"=\": skipped");
    return false;
  }
  size_t textStart = equals + 2;
  // The first quote after the opening one ends the text, so a text cannot hold a quote, and
  // whatever follows on the line is ignored. NAME="" is accepted and gives an empty text.
  size_t closing = file.find(QUOTE, textStart, to);
  if (closing == to) {
    file.report(line, cutShort ? "cut short by the end of the file: skipped" : "no closing quote: skipped");
    return false;
  }
  size_t textLength = closing - textStart;
  if (textLength > static_cast<size_t>(MENU_TEXT_TEXT_MAX)) {
    // Cut, but never between the two halves of a surrogate pair.
    textLength = MENU_TEXT_TEXT_MAX;
    // If the last unit kept is a high half, its low half has been cut off, so it is dropped too
    // and the text ends one unit shorter.
    if (isHighSurrogate(file.at(textStart + textLength - 1)))
      textLength--;
    file.report(line, "text longer than 127 characters: cut");
  }
  for (size_t i = 0; i < textLength; i++)
    entry.text[i] = file.at(textStart + i);
  entry.text[textLength] = 0;
  return true;
}

// Writes the entry's text into its node. A node that already has an atlas
// entry gets a new one, so every text keeps an entry of its own.
bool applyEntry(Scene &scene, TextFile &file, int line, const Entry &entry) {
  Node *node = scene.findNodeByName(entry.name);
  if (!node) {
    char problem[200];
    snprintf(problem, sizeof problem, "no node named \"%s\": skipped", entry.name);
    file.report(line, problem);
    return false;
  }
  // Tested before setNodeText, so that a full option does not ask for an atlas entry it cannot
  // use.
  if (OptionBase *option = dynamic_cast<OptionBase *>(node))
    if (option->choiceCount() >= MENU_OPTION_MAX_CHOICES) {
      file.report(line, "the option has its 256 choices already: skipped");
      return false;
    }
  // A value of 0 or more is an entry in use, so -1 asks for a new one; a negative value is passed
  // on as it is.
  int id = node->value >= 0 ? -1 : node->value;
  scene.setNodeText(entry.text, id, node->fontIndex, node->getNbChar());
  // Runs after setNodeText and takes id as that call leaves it.
  node->setText(entry.text, id);
  return true;
}

}  // namespace

int applyMenuTexts(Scene &scene, const uint8_t *bytes, size_t size, const char *name, int shownMax) {
  if (!bytes || size == 0)
    return 0;
  TextFile file(bytes, size, name, shownMax);
  size_t pos = 0;
  if (file.size() > 0 && file.at(0) == BYTE_ORDER_MARK) {
    pos = 1;
  } else if (file.size() > 0 && file.at(0) == SWAPPED_MARK) {
    file.report(1, "the file is UTF-16 big-endian, not little-endian: not read");
    return 0;
  } else {
    file.report(1, "no byte-order mark: read from the first byte");
  }
  int applied = 0;
  int line = 1;
  while (pos < file.size()) {
    size_t end = file.find(LINE_FEED, pos, file.size());
    // No line feed is left. A complete last entry is still applied; the flag only changes the
    // message for an incomplete one.
    bool cutShort = end == file.size();
    size_t stop = end;
    // For A="b" with CR LF, end is 6 and the CR at 5 moves stop to 5; the quotes are at 2 and 4,
    // and the next line starts at 7.
    if (stop > pos && file.at(stop - 1) == CARRIAGE_RETURN)
      stop--;
    Entry entry;
    // A blank line is passed over without a message but still counts in the line numbers.
    if (stop > pos && parseEntry(file, pos, stop, cutShort, line, entry)) {
      // Only applied entries count, so malformed lines and unknown names do not use up the limit.
      if (applied >= MENU_TEXT_MAX_ENTRIES) {
        file.report(line, "more than 16384 entries: the rest is not read");
        break;
      }
      if (applyEntry(scene, file, line, entry))
        applied++;
    }
    // Without a last line feed this goes one past the size, which ends the loop.
    pos = end + 1;
    line++;
  }
  if (size % 2 != 0)
    file.report(line > 1 ? line - 1 : 1, "odd number of bytes: the last byte ignored");
  return applied;
}

int loadMenuTexts(Scene &scene, const char *path, int shownMax) {
  if (!path || !path[0])
    return 0;
  std::vector<uint8_t> bytes;
  FileReadStatus status = readRegularFile(path, MENU_TEXT_MAX_BYTES, &bytes);
  if (status != FILE_READ_OK) {
    // Saved at once, since the library calls below may change errno.
    int error = errno;
    fprintf(stderr, "Menu texts \"%s\" %s: no texts read\n", path,
            fileReadProblem(status, MENU_TEXT_MAX_BYTES, error).c_str());
    return 0;
  }
  // applyMenuTexts would return 0 as well, but without a message.
  if (bytes.empty()) {
    fprintf(stderr, "Menu texts \"%s\" is empty: no texts read\n", path);
    return 0;
  }
  return applyMenuTexts(scene, bytes.data(), bytes.size(), path, shownMax);
}
