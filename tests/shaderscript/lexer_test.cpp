// The character-level helpers: word readers never read past the end, and
// the bracket and operand tests answer as the expression compiler needs.
#include <gtest/gtest.h>

#include "shaderscript/shader_lexer.h"

using namespace shader_lexer;

// Fixed strings go through the free functions of shader_lexer, and what comes back is compared.
// The two readers share a caller-owned position: each call starts where the last one stopped, so
// the calls within a test must keep their order. The other helpers look only at the text they are
// given.
TEST(ShaderLexer, WordsSkipBlanksButKeepCarriageReturns) {
  std::string script = "  [END]\r\n\tword\t\nlast";
  size_t pos = 0;
  std::string w;
  ASSERT_TRUE(nextWord(script, pos, w));
  EXPECT_EQ(w, "[END]\r");
  EXPECT_EQ(stripBlanks(w), "[END]");
  ASSERT_TRUE(nextWord(script, pos, w));
  EXPECT_EQ(w, "word");
  ASSERT_TRUE(nextWord(script, pos, w));
  EXPECT_EQ(w, "last");
  EXPECT_EQ(pos, script.size());
  EXPECT_FALSE(nextWord(script, pos, w));
  EXPECT_EQ(pos, script.size());
}

// The last text needs no semicolon: "c=d" is still returned with true, and only the call that
// starts with nothing left returns false.
TEST(ShaderLexer, ReadToSemicolonEndsAtTheText) {
  std::string s = "a=b;c=d";
  size_t pos = 0;
  std::string out;
  ASSERT_TRUE(readToSemicolon(s, pos, out));
  EXPECT_EQ(out, "a=b");
  ASSERT_TRUE(readToSemicolon(s, pos, out));
  EXPECT_EQ(out, "c=d");
  EXPECT_FALSE(readToSemicolon(s, pos, out));
}

TEST(ShaderLexer, CleaningAndPrefixTests) {
  EXPECT_EQ(stripBlanks(" a =\tb\r\n+ c "), "a=b+c");
  EXPECT_EQ(cleanWord(" pass1\r"), "PASS1");
  EXPECT_TRUE(startsWith("sinus", "sin"));
  EXPECT_TRUE(startsWith("x", ""));
  EXPECT_FALSE(startsWith("si", "sin"));
  EXPECT_TRUE(containsText("texld r0,t0", "texld"));
  EXPECT_EQ(indexOfChar("", 'a'), -1);
  EXPECT_EQ(indexOfChar("ab,c", ','), 2);
  // An empty string counts as all digits, so a caller that needs a number must test for emptiness
  // itself.
  EXPECT_TRUE(isAllDigits(""));
  EXPECT_FALSE(isAllDigits("1a"));
}

TEST(ShaderLexer, VectorsReadUpToFourNumbers) {
  struct Case {
    const char *text;
    float x, y, z, w;
  } cases[] = {
      {"0.5", 0.5f, 0, 0, 0},   {"", 0, 0, 0, 0},         {"1,2,3,4,5", 1, 2, 3, 4},
      {"1,,x,-2", 1, 0, 0, -2}, {"1.5e1,2", 15, 2, 0, 0},
  };
  // An empty or unreadable field gives 0 but keeps its place: "1,,x,-2" puts -2 in w. A fifth
  // number is dropped.
  for (const Case &c : cases) {
    Vector4 v = parseVector4(c.text);
    EXPECT_EQ(v.x, c.x) << c.text;
    EXPECT_EQ(v.y, c.y) << c.text;
    EXPECT_EQ(v.z, c.z) << c.text;
    EXPECT_EQ(v.w, c.w) << c.text;
  }
}

TEST(ShaderLexer, BracketsAndOperands) {
  // The text starts and ends with brackets, but the first one closes after a, so stripping the
  // outer pair would break the expression.
  EXPECT_FALSE(isFullyParenthesized("(a)+(b)"));
  EXPECT_TRUE(isFullyParenthesized("((a)+(b))"));
  EXPECT_TRUE(isFullyParenthesized("(a"));
  std::string out;
  EXPECT_TRUE(parenthesisContent("f((a),b)c", out));
  EXPECT_EQ(out, "(a),b");
  EXPECT_FALSE(parenthesisContent("f((a)", out));
  EXPECT_FALSE(bracketContent("a[1", out));
  EXPECT_TRUE(bracketContent("a[b[1]].x", out));
  EXPECT_EQ(out, "b[1]");
  // isBalanced compares only the counts, so ")(" passes; isWellNested also needs each bracket
  // opened before it closes.
  EXPECT_TRUE(isBalanced(")("));
  EXPECT_FALSE(isWellNested(")("));
  EXPECT_TRUE(isWellNested("a[(b)]"));
  EXPECT_TRUE(isSimpleOperand("-half.x"));
  EXPECT_TRUE(isSimpleOperand("1-s"));
  EXPECT_FALSE(isSimpleOperand("a-b"));
  EXPECT_FALSE(isSimpleOperand("f(a)"));
  EXPECT_EQ(splitTopLevel("a,f(b,c),d[1,2]", ','), (std::vector<std::string>{"a", "f(b,c)", "d[1,2]"}));
}
