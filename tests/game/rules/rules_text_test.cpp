// The rules text: decoding, wrapping and the visible band.
#include "game/rules/rules_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

TEST(WrapText, WordsSplitMarksAndLineEnds) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab|cd|ef", 50, {"abcdef"}},
      {"ab|cd|ef", 7, {"abcd-", "ef"}},  // ef no longer fits
      {"one two three", 50, {"one two three"}},
      {"one two three", 10, {"one two ", "three"}},
      {"a\r\n\r\nb", 50, {"a", "", "b"}},  // an empty text line stays
      {"ab|.x", 4, {"ab", ".x"}},          // no hyphen before a non-letter
      {"end ", 50, {"end "}},
      {"end\r\n", 50, {"end"}},
  };
  for (const Case &c : cases) {
    Lines expected;
    for (const std::string &l : c.lines)
      expected.push_back(u16(l));
    EXPECT_EQ(wrapText(u16(c.text), c.width), expected) << c.text << " at " << c.width;
  }
}

TEST(WrapText, AWordLongerThanALineIsCutAtTheLineWidth) {
  Lines lines = wrapText(u16("go " + std::string(120, 'x') + " on"), 50);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], u16("go "));
  EXPECT_EQ(lines[1], u16(std::string(49, 'x')));
  EXPECT_EQ(lines[2], u16(std::string(49, 'x')));
  EXPECT_EQ(lines[3], u16(std::string(22, 'x') + " on"));
}

// Random texts of words, blanks, split marks and line ends: no line is
// longer than its buffer, every letter comes out once in order, and LF-only
// line ends wrap exactly as CR LF ones do.
TEST(WrapText, PropertiesOverRandomTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    std::string crlf, lf, letters;
    int pieces = 1 + static_cast<int>(random() % 40);
    for (int p = 0; p < pieces; ++p) {
      int length = static_cast<int>(random() % (round % 4 == 0 ? 90 : 12));
      for (int i = 0; i < length; ++i) {
        char c = static_cast<char>('a' + random() % 26);
        crlf += c;
        lf += c;
        letters += c;
      }
      switch (random() % 4) {
      case 0:
        crlf += "\r\n";
        lf += "\n";
        break;
      case 1:
        crlf += "|";
        lf += "|";
        break;
      default:
        crlf += " ";
        lf += " ";
        break;
      }
    }
    int width = 3 + static_cast<int>(random() % 60);
    Lines a = wrapText(u16(crlf), width), b = wrapText(u16(lf), width);
    ASSERT_EQ(a, b) << crlf << " at " << width;
    std::string out;
    for (const std::u16string &line : a) {
      ASSERT_LE(line.size(), static_cast<size_t>(width - 1)) << crlf << " at " << width;
      for (char16_t c : line)
        if (c != u' ' && c != u'-')
          out += static_cast<char>(c);
    }
    ASSERT_EQ(out, letters) << crlf << " at " << width;
  }
}

TEST(RulesText, ByteOrderMarksAreDroppedWhereverTheyStand) {
  std::string bytes = std::string("\xFF\xFE", 2) + std::string("a\0", 2) + std::string("\xFF\xFE", 2) +
                      std::string("b\0", 2) + "\x01";
  EXPECT_EQ(decodeRulesText(bytes), u"ab");
  std::u16string text;
  EXPECT_FALSE(readRulesFile("/nonexistent/rules.txt", text));
}

// A file that cannot be read says why; one that was read but is damaged
// says what is wrong with it, and is still shown.
TEST(RulesText, UnreadableAndDamagedFilesSayWhy) {
  std::u16string text;
  std::string problem;
  EXPECT_FALSE(readRulesFile("/dev/zero", text, &problem));
  EXPECT_EQ(problem, "is not a regular file");
  const std::string mark("\xFF\xFE", 2), good = mark + std::string("a\0\n\0b\0", 6);
  struct Case {
    std::string bytes, problem;
  };
  for (const Case &c :
       {Case{"", "is empty"}, Case{good, ""},
        Case{"ab", "does not start with the UTF-16 little-endian byte-order mark"},
        Case{good + "x", "has an odd number of bytes (cut short?)"},
        Case{mark + std::string("a\0\x01\0", 4), "holds a character that is not text at byte 4"},
        Case{mark + std::string("\x00\xD8"
                                "a\0",
                                4),
             "holds a character that is not text at byte 2"},
        Case{mark + std::string("\x00\xD8\x00\xDC", 4), ""}})
    EXPECT_EQ(rulesTextProblem(c.bytes), c.problem);
}

TEST(RulesText, TheVisibleBand) {
  // At rest on a 600-pixel screen, lines 0 to 22 are drawn.
  int shown = 0, last = -1;
  for (int i = 0; i < 40; ++i)
    if (rulesLineShown(rulesLineY(RULES_SCROLL_TOP, i), 600)) {
      ++shown;
      last = i;
    }
  EXPECT_EQ(shown, 23);
  EXPECT_EQ(last, 22);
  EXPECT_FALSE(rulesLineShown(50, 600));
  EXPECT_EQ(rulesScrollLimit(3), 40);
  EXPECT_EQ(rulesScrollLimit(20), -300);
}

}  // namespace
