// The text files of the data set: the configuration with the game's
// defaults, and UTF-16 little-endian files with CR LF line ends.
#ifndef QUORVEL_TOOLS_TEXT_FILES_H
#define QUORVEL_TOOLS_TEXT_FILES_H

#include <string>
#include <utility>
#include <vector>

// UTF-8 to UTF-16 code units (characters outside the basic plane become
// surrogate pairs). Returns false on a malformed byte sequence.
bool utf8ToUtf16(const std::string &text, std::u16string &out);

// Writes a byte-order mark and the lines, each followed by CR LF.
bool writeUtf16Lines(const std::string &path, const std::vector<std::string> &lines);

// config.ini: every key with the game's default, one "KEY VALUE" line each.
bool writeConfig(const std::string &path);

// menu.txt: one NAME="TEXT" line per entry, in order.
bool writeMenuTexts(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries);

// rules.txt from a UTF-8 source file: the same lines as UTF-16.
bool writeRules(const std::string &path, const std::string &sourcePath);

bool writeBytes(const std::string &path, const std::string &bytes);
bool readBytes(const std::string &path, std::string &bytes);

#endif
