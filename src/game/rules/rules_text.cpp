#include "game/rules/rules_text.h"

#include <cerrno>
#include <cstdint>

#include "file/file_bytes.h"
#include "file/file_limits.h"

const char *const RULES_PATH = "./data/rules.txt";

static const char16_t BYTE_ORDER_MARK = 0xFEFF;

std::u16string decodeRulesText(const std::string &bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit != BYTE_ORDER_MARK)
      text += unit;
  }
  return text;
}

// What is wrong with the bytes of a rules file, or "" when nothing is:
// the text is UTF-16 little-endian after a byte-order mark, with no
// control character but tab, line feed and carriage return, and every
// surrogate in a pair.
std::string rulesTextProblem(const std::string &bytes) {
  if (bytes.empty())
    return "is empty";
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE)
    return "does not start with the UTF-16 little-endian byte-order mark";
  if (bytes.size() % 2 != 0)
    return "has an odd number of bytes (cut short?)";
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    bool control = (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0x7F ||
                   unit == 0xFFFE || unit == 0xFFFF;
    bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
    bool paired = false;
    if (high && i + 3 < bytes.size()) {
      unsigned next = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3])
                                                                     << 8;
      paired = next >= 0xDC00 && next <= 0xDFFF;
    }
    if (control || low || (high && !paired))
      return "holds a character that is not text at byte " + std::to_string(i);
    if (paired)
      i += 2;
  }
  return "";
}

bool readRulesFile(const char *path, std::u16string &text, std::string *problem) {
  std::vector<uint8_t> raw;
  FileReadStatus status = readRegularFile(path, RULES_FILE_MAX_BYTES, &raw);
  if (status != FILE_READ_OK) {
    if (problem)
      *problem = fileReadProblem(status, RULES_FILE_MAX_BYTES, errno);
    return false;
  }
  std::string bytes(raw.begin(), raw.end());
  if (problem)
    *problem = rulesTextProblem(bytes);
  text = decodeRulesText(bytes);
  return true;
}

static bool endsWord(char16_t c) { return c == u' ' || c == u'\n' || c == u'|'; }

static bool isAlphanumeric(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

namespace {

// The lines made so far and the one being filled, which never grows past
// its capacity of width - 1 characters.
struct LineWriter {
  std::vector<std::u16string> lines;
  std::u16string line;
  size_t capacity;

  size_t room() const { return capacity - line.size(); }
  void append(const std::u16string &s) { line += s.substr(0, room()); }
  void appendChar(char16_t c) {
    if (room() > 0)
      line += c;
  }
  void finish() {
    lines.push_back(line);
    line.clear();
  }
};

}  // namespace

std::vector<std::u16string> wrapText(const std::u16string &text, int width) {
  LineWriter out;
  if (width < 3)
    width = 3;
  out.capacity = static_cast<size_t>(width - 1);
  // A word fits while the line keeps one place free after it, for the
  // blank or the hyphen.
  const size_t fit = static_cast<size_t>(width - 2);
  size_t pos = 0;
  for (;;) {
    size_t end = pos;
    while (end < text.size() && !endsWord(text[end]))
      ++end;
    char16_t ender = end < text.size() ? text[end] : 0;
    std::u16string word = text.substr(pos, end - pos);
    // The carriage return of a CR LF line end is no part of the word.
    if (ender == u'\n' && !word.empty() && word.back() == u'\r')
      word.pop_back();

    if (out.line.size() + word.size() > fit) {
      bool split = pos > 0 && text[pos - 1] == u'|' && !word.empty() && isAlphanumeric(word[0]);
      if (split)
        out.appendChar(u'-');
      if (!out.line.empty() || split)
        out.finish();
      // A word longer than a whole line: cut at the line's width.
      while (word.size() > out.capacity) {
        out.append(word.substr(0, out.capacity));
        out.finish();
        word.erase(0, out.capacity);
      }
    }

    out.append(word);
    if (end >= text.size()) {
      out.finish();
      break;
    }
    if (ender == u'\n') {
      out.finish();
    } else if (ender == u' ') {
      if (out.line.size() < out.capacity)
        out.appendChar(u' ');
      else
        out.finish();
    }
    pos = end + 1;
    if (pos >= text.size()) {
      if (!out.line.empty())
        out.finish();
      break;
    }
  }
  return out.lines;
}

int rulesLineY(int scroll, int line) { return scroll + RULES_LINE_SPACING * line; }

bool rulesLineShown(int y, int screenHeight) {
  return y > RULES_BAND_MARGIN && y < screenHeight - RULES_BAND_MARGIN;
}

int rulesScrollLimit(int lineCount) { return (5 - lineCount) * RULES_LINE_SPACING; }
