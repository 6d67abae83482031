// The text of the rules screen: the file read as UTF-16, the words wrapped
// into lines of a fixed width, and where each line lies on the screen.
#ifndef QUORVEL_GAME_RULES_TEXT_H
#define QUORVEL_GAME_RULES_TEXT_H

#include <string>
#include <vector>

extern const char *const RULES_PATH;

// Characters of a line buffer, its NUL included: a line holds at most
// RULES_LINE_WIDTH - 1 characters.
const int RULES_LINE_WIDTH = 50;
// The screen: line 0 at the scroll position (RULES_SCROLL_TOP at rest),
// one line every RULES_LINE_SPACING pixels from x RULES_TEXT_X, drawn
// only more than RULES_BAND_MARGIN pixels inside the top and bottom edges.
const int RULES_SCROLL_TOP = 100;
const int RULES_SCROLL_STEP = 10;
const int RULES_LINE_SPACING = 20;
const int RULES_TEXT_X = 180;
const int RULES_BAND_MARGIN = 50;

// UTF-16 little-endian bytes as text; every byte-order mark (U+FEFF) is
// dropped wherever it stands, and an odd last byte is ignored.
std::u16string decodeRulesText(const std::string &bytes);
// What is wrong with the bytes of a rules file ("is empty", "does not
// start with the UTF-16 little-endian byte-order mark", ...), or "".
std::string rulesTextProblem(const std::string &bytes);
// The whole file decoded. False when it cannot be read (it is missing, not
// a regular file or larger than RULES_FILE_MAX_BYTES); problem, when
// given, receives why, or what is wrong with a file that was read ("" for
// none).
bool readRulesFile(const char *path, std::u16string &text, std::string *problem = nullptr);

// Wraps text into lines of at most width - 1 characters. Words end at a
// blank, a line feed or "|", a place where a word may be split (a split
// word gets a hyphen where it is cut). A line feed ends the line, with or
// without a carriage return before it. A word longer than a line is cut at
// the line's width.
std::vector<std::u16string> wrapText(const std::u16string &text, int width);

// The y of line i, and whether a line at y is drawn on a screen that tall.
int rulesLineY(int scroll, int line);
bool rulesLineShown(int y, int screenHeight);
// The lowest scroll position with lineCount lines.
int rulesScrollLimit(int lineCount);

#endif
