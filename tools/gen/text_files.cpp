/*
 * Converts UTF-8 text to UTF-16 and writes the text files, with plain byte reading and writing
 * underneath. Each text writer builds its whole content in memory and hands it to writeBytes last,
 * so input rejected on the way leaves a file already at that path untouched. The functions share
 * no state and report failure by returning false.
 */
#include "gen/text_files.h"

#include <cstdio>

bool utf8ToUtf16(const std::string &text, std::u16string &out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the number of bytes that follow: 0xE2 >> 4 is 14, so
    // two. A continuation byte in lead position matches no case and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size()))
      return false;
    char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k <= extra; k++) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d >> 6) != 2)
        return false;
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = (code << 6) | (d & 0x3f);
    }
    i += extra + 1;
    if (code >= 0x10000) {
      // The 20 bits left after the subtraction are split in halves: 0x1F600 becomes 0xF600, giving
      // 0xD83D and 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return true;
}

bool writeBytes(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write; it also flushes buffered data,
  // so an error may only show here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok)
    std::fprintf(stderr, "%s: write failed\n", path.c_str());
  return ok;
}

bool readBytes(const std::string &path, std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.append(buffer, n);
  std::fclose(f);
  return true;
}

bool writeUtf16Lines(const std::string &path, const std::vector<std::string> &lines) {
  std::u16string units = u"\xfeff";
  for (const std::string &line : lines) {
    std::u16string converted;
    if (!utf8ToUtf16(line, converted)) {
      std::fprintf(stderr, "%s: malformed UTF-8 in the line \"%s\"\n", path.c_str(), line.c_str());
      return false;
    }
    units += converted;
    units += u"\r\n";
  }
  std::string bytes;
  for (char16_t u : units) {
    // Low byte first whatever the host's byte order; the mark 0xFEFF in front becomes FF FE.
    bytes.push_back(static_cast<char>(u & 0xff));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return writeBytes(path, bytes);
}

bool writeConfig(const std::string &path) {
  // The game's defaults, in the order the game writes the keys.
  static const char *const lines[] = {
      "*SCREEN_X 800", "*SCREEN_Y 600", "*MUSIC 1",  "*SOUND 1",  "*NBPLAYER 2", "*COEFF 0",
      "*NBCOLUMN 2",   "*IDCOL1 0",     "*IDCOL2 0", "*IDCOL3 0", "*IDCOL4 0",   "*IDCOL5 0",
      "*CTRL_1 0",     "*CTRL_2 1",     "*CTRL_3 1", "*CTRL_4 1", "*CTRL_5 1",   "*CTRL_6 1"};
  std::string text;
  for (const char *line : lines)
    text += std::string(line) + "\n";
  return writeBytes(path, text);
}

bool writeMenuTexts(const std::string &path,
                    const std::vector<std::pair<std::string, std::string>> &entries) {
  std::vector<std::string> lines;
  for (const auto &e : entries) {
    // The text is put between quotes without escaping, so a quote inside could not be told from
    // the closing one.
    if (e.second.find('"') != std::string::npos) {
      std::fprintf(stderr, "%s: the text of %s holds a double quote\n", path.c_str(), e.first.c_str());
      return false;
    }
    lines.push_back(e.first + "=\"" + e.second + "\"");
  }
  return writeUtf16Lines(path, lines);
}

bool writeRules(const std::string &path, const std::string &sourcePath) {
  std::string source;
  if (!readBytes(sourcePath, source))
    return false;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    // A last line without a newline still counts, while a final newline adds no empty line.
    if (end == std::string::npos)
      end = source.size();
    std::string line = source.substr(start, end - start);
    // writeUtf16Lines adds its own CR LF, so a CR kept here would be doubled.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return writeUtf16Lines(path, lines);
}
