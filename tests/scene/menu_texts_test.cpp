// The menu text file: entries applied by the text protocol, options that
// collect their choices, and malformed lines skipped with a message naming
// the line while the rest still loads.
#include <string>
#include <vector>

#include "scene/menu_texts.h"
#include "scene/null_node.h"
#include "scene_data.h"
#include "scene_fixture.h"

namespace {

std::vector<uint8_t> littleEndian(const std::u16string &units) {
  std::vector<uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

class MenuTextsTest : public SceneTest {
protected:
  std::string messages;
  TestButton *button = nullptr;
  TestOption *option = nullptr;
  TestText *field = nullptr;

  void SetUp() override {
    button = add<TestButton>("BUTTON");
    option = add<TestOption>("OPT");
    field = add<TestText>("TXT");
  }
  int apply(const std::vector<uint8_t> &bytes) {
    testing::internal::CaptureStderr();
    int n = applyMenuTexts(scene, bytes.data(), bytes.size(), "menu.txt");
    messages = testing::internal::GetCapturedStderr();
    return n;
  }
  int apply(const std::u16string &units) { return apply(littleEndian(units)); }
};

TEST_F(MenuTextsTest, EntriesFollowTheTextProtocol) {
  EXPECT_EQ(apply(u"\uFEFFBUTTON=\"Play\"\r\nOPT=\"A\"\r\nOPT=\"B\"\r\nOPT=\"C\"\r\nTXT=\"Ann\"\r\n"
                  u"BUTTON=\"Again\"\r\n"),
            6);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(u16(button->text), u"Again");
  // The second text of the button got an entry of its own.
  EXPECT_EQ(writer.writes[0].idIn, -1);
  EXPECT_EQ(writer.writes[5].idIn, -1);
  EXPECT_NE(button->value, writer.writes[0].idIn);
  // Three choices, A current, each with its own entry.
  ASSERT_EQ(option->choiceCount(), 3);
  EXPECT_EQ(u16(option->text), u"A");
  EXPECT_NE(option->getChoice(0)->value, option->getChoice(1)->value);
  // The text field's first text goes into an entry reserved for nbChar.
  EXPECT_EQ(writer.writes[4].idIn, -2);
  EXPECT_EQ(writer.writes[4].nbChar, TEXT_DEFAULT_NB_CHAR);
  EXPECT_EQ(u16(field->text), u"Ann");
}

// Each malformed line is skipped with a message naming its line; the good
// lines around it still load.
TEST_F(MenuTextsTest, MalformedLinesAreSkippedAndTheRestLoads) {
  struct Case {
    std::u16string line;
    const char *message;
  };
  std::u16string longName(128, u'N');
  std::vector<Case> cases = {
      {u"BUTTON \"no equals\"", "line 2: no \"=\": skipped"},
      {u"BUTTON=no quotes", "line 2: no opening quote after \"=\": skipped"},
      {u"BUTTON=\"no closing", "line 2: no closing quote: skipped"},
      {u"=\"no name\"", "line 2: no node name before \"=\": skipped"},
      {u"NOBODY=\"who\"", "line 2: no node named \"NOBODY\": skipped"},
      {longName + u"=\"x\"", "line 2: node name longer than 127 characters: skipped"},
      {std::u16string(u"BUT\0ON=\"x\"", 10), "line 2: node name holds a NUL character: skipped"},
  };
  for (const Case &c : cases) {
    scene.clear();
    SetUp();
    writer.writes.clear();
    EXPECT_EQ(apply(u"\uFEFFOPT=\"A\"\r\n" + c.line + u"\r\nTXT=\"Ann\"\r\n"), 2) << c.message;
    EXPECT_EQ(messages, std::string("Menu texts \"menu.txt\" ") + c.message + "\n");
    EXPECT_EQ(u16(button->text), u"");
    EXPECT_EQ(u16(option->text), u"A");
    EXPECT_EQ(u16(field->text), u"Ann");
  }
}

// A text past 127 characters is cut to them (a pair of surrogates stays
// whole); at 127 it is kept as it is, without a message.
TEST_F(MenuTextsTest, LongTextsAreCutTo127Characters) {
  struct Case {
    std::u16string text;
    std::u16string written;
    bool reported;
  };
  std::u16string t126(126, u'x');
  std::u16string pair = u"\U0001F3B2";  // one character, two units
  std::vector<Case> cases = {
      {std::u16string(127, u'a'), std::u16string(127, u'a'), false},
      {std::u16string(128, u'b'), std::u16string(127, u'b'), true},
      {std::u16string(5000, u'c'), std::u16string(127, u'c'), true},
      {t126 + pair + u"zz", t126, true},
      {t126.substr(1) + pair + u"zz", t126.substr(1) + pair, true},
  };
  for (const Case &c : cases) {
    writer.writes.clear();
    EXPECT_EQ(apply(u"\uFEFFOPT=\"A\"\r\nBUTTON=\"" + c.text + u"\"\r\nTXT=\"Ann\"\r\n"), 3);
    EXPECT_EQ(messages,
              c.reported ? "Menu texts \"menu.txt\" line 2: text longer than 127 characters: cut\n" : "");
    ASSERT_EQ(writer.writes.size(), 3u);
    EXPECT_TRUE(writer.writes[1].text == c.written) << writer.writes[1].text.size() << " units";
    EXPECT_EQ(u16(button->text), c.written.substr(0, NODE_TEXT_SIZE - 1));
  }
}

TEST_F(MenuTextsTest, MarksEndsAndOddSizes) {
  // No byte-order mark: reported, and the first name keeps its first letter.
  EXPECT_EQ(apply(u"BUTTON=\"Play\"\r\n"), 1);
  EXPECT_EQ(messages, "Menu texts \"menu.txt\" line 1: no byte-order mark: read from the first byte\n");
  EXPECT_EQ(u16(button->text), u"Play");
  // Big-endian files are not read.
  EXPECT_EQ(apply(u"\uFFFEBUTTON=\"Big\"\r\n"), 0);
  EXPECT_NE(messages.find("big-endian"), std::string::npos);
  EXPECT_EQ(u16(button->text), u"Play");
  // A last entry without its CR LF is complete and applies; one cut inside
  // its text does not. Lines ended by LF alone are read too.
  EXPECT_EQ(apply(u"\uFEFFOPT=\"A\"\nTXT=\"Bo\""), 2);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(u16(field->text), u"Bo");
  EXPECT_EQ(apply(u"\uFEFFBUTTON=\"Go\"\r\nTXT=\"Cu"), 1);
  EXPECT_EQ(messages, "Menu texts \"menu.txt\" line 2: cut short by the end of the file: skipped\n");
  EXPECT_EQ(u16(field->text), u"Bo");
  // An odd byte count: the last byte is ignored, the entries before it load.
  std::vector<uint8_t> odd = littleEndian(u"\uFEFFBUTTON=\"Odd\"\r\n");
  odd.push_back('X');
  EXPECT_EQ(apply(odd), 1);
  EXPECT_NE(messages.find("odd number of bytes: the last byte ignored"), std::string::npos) << messages;
  EXPECT_EQ(u16(button->text), u"Odd");
  // Empty input and blank lines read nothing and say nothing.
  EXPECT_EQ(apply(std::vector<uint8_t>{}), 0);
  EXPECT_EQ(apply(u"\uFEFF\r\n\r\n"), 0);
  EXPECT_EQ(messages, "");
}

TEST_F(MenuTextsTest, MissingFileAndBoundedCounts) {
  testing::internal::CaptureStderr();
  const std::string missing = sceneData("no_such_menu.txt");
  EXPECT_EQ(loadMenuTexts(scene, missing.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Menu texts \"" + missing + "\" cannot be opened: No such file or directory: no texts read\n");
  EXPECT_EQ(loadMenuTexts(scene, ""), 0);
  // An option takes at most 256 choices; past 20 problems the messages are
  // only counted.
  std::u16string many = u"\uFEFF";
  for (int i = 0; i < 300; i++)
    many += u"OPT=\"c\"\r\n";
  EXPECT_EQ(apply(many), 256);
  EXPECT_EQ(option->choiceCount(), 256);
  EXPECT_NE(messages.find("line 257: the option has its 256 choices already: skipped"), std::string::npos);
  EXPECT_NE(messages.find("24 further problems not shown"), std::string::npos) << messages;
}

}  // namespace
