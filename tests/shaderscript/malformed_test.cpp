// Scripts beyond a limit of the language, cut short or made of noise fail
// to compile with a message and leave no text; none of them may crash.
#include <gtest/gtest.h>

#include "arb_check.h"

#include <random>

#include "logo_scripts.h"
#include "shader_test_util.h"

namespace {

// Broken scripts are fed to ShaderScriptCompiler, and its answers are checked for consistency.
// Tables pair a script with part of the message it must produce, and one table also holds near
// twins that must compile. A last test sends every prefix of the logo scripts and seeded random
// text through checkAnyScript, which has no expected message and checks only rules that hold for
// any input. Those rules tie together the return value, errorText, failed and the product of each
// target.
struct Malformed {
  std::string script;
  // Searched for inside errorText, so the wording around it may change without breaking the entry.
  const char *message;  // a part of the expected message
};

// Most entries break one rule in an otherwise plausible script, so the message shows which check
// fired. Register entries count the built-ins: 22 matrices and one vector take 89 of the 96
// registers and the seven built-ins fill the rest, so one more vector fails. A macro calling
// itself without arguments hits the depth limit, while one that passes an argument runs out of
// temporaries first. The replace(0, 0, ...) call puts a [MACROS] section in front of a pixel
// script.
std::vector<Malformed> malformedScripts() {
  return {
      // Limits of the language.
      {repeat("[TECHNIQUE]\n", 5), "more than 4 [TECHNIQUE]"},
      {"[TECHNIQUE]\n[PASS0]\n[RENDER_STATE]\n" + repeat("Cull Cw\n", 257), "more than 256 states"},
      {"[DEFINES]\nMATRIX m[23];\n", "past c95"},
      {"[DEFINES]\nVECTOR v[100];\n", "past c95"},
      {"[DEFINES]\n" + repeat("MATRIX m;\n", 22) + "VECTOR one;\nVECTOR more;\n", "past c95"},
      {"[DEFINES]\n" + numbered("PSCONST p#=1;\n", 9), "more than 8 pixel constants"},
      {"[DEFINES]\n" + numbered("TEXTURE t#;\n", 17), "more than 16 textures"},
      {vertexScript(numbered("v#=a;", 13)), "more than 12 registers in vertex code"},
      {vertexScript("oPos=" + repeat("a*(", 13) + "b" + repeat(")", 13) + ";"), "more than 12 temporary"},
      {vertexScript("oPos=" + repeat("tan(", 8) + "a" + repeat(")", 8) + ";"), "more than 12 temporary"},
      {pixelScript(numbered("v#=Tex0;", 6)), "more than 6 registers in pixel code"},
      {vertexScript("oPos=arr[999];"), "names no declared constant element"},
      {std::string(1024, 'w'), "word longer than 1023"},
      {vertexScript("oPos=" + repeat("a+", 300) + "a;"), "statement longer than 511"},
      {vertexScript(std::string(1100, ' ') + "oPos=a;"), "statement longer than 1023"},
      {"[DEFINES]\nCONST k=" + repeat("1,", 300) + ";\n", "declaration longer than 511"},
      {vertexScript("oPos=arr[1234];"), "index past the constant registers"},
      {vertexScript(
           repeat("oPos=a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b+a+b;\n", 2000)),
       "code section longer than 65535"},
      {vertexScript("oPos=m(a);",
                    "[MACROS]\nm(x){\n" + repeat("y=x*x*x*x*x*x*x*x*x*x*x*x*x*x;\n", 80) + "y\n}\n"),
       "body longer than 2159"},
      // Macros.
      {vertexScript("oPos=f();", "[MACROS]\nf(){\ny=f();\ny\n}\n"), "expands more than 8 levels deep"},
      {vertexScript("oPos=f(a);", "[MACROS]\nf(x){\ny=f(x);\ny\n}\n"), "more than 12 temporary"},
      {vertexScript("oPos=f(a,b);", "[MACROS]\nf(x){\ny=x;\ny\n}\n"), "takes 1 argument(s), called with 2"},
      {vertexScript("oPos=f0(a);", "[MACROS]\n" + numbered("f#(x){\ny=x;\ny\n}\n", 65)),
       "'f64': more than 64 macros"},
      {vertexScript("oPos=f0(a);", repeat("[MACROS]\n" + numbered("f#(x){\ny=x;\ny\n}\n", 40), 2)),
       "more than 64 macros"},
      {vertexScript("oPos=f(a);", "[MACROS]\nf(x){\ny=x;\n}\n"), "has no value line"},
      {vertexScript("oPos=f(a);", "[MACROS]\nf(x){\ny=x;\ny\n"), "has no closing }"},
      {pixelScript("Out=f(Tex0);", "").replace(0, 0, "[MACROS]\nf(x){\nif(x>x){y=x;}\ny\n}\n"), "r11"},
      // Calls and operands.
      {vertexScript("oPos=arctan(a);"), "unknown function 'arctan'"},
      {vertexScript("oPos=max(a);"), "max takes 2 argument(s)"},
      {vertexScript("oPos=max(a,b,n);"), "max takes 2 argument(s)"},
      {vertexScript("oPos=sin(a).x;"), "unexpected text after the call"},
      {vertexScript("oPos=interpolation(a,b,iPos,iNorm,a+b);"), "must be a plain operand"},
      {vertexScript("oPos=iPos*4a;"), "which is not a MATRIX"},
      {vertexScript("t=a;oPos=iPos*4t;"), "which is not a MATRIX"},
      {vertexScript("oPos=iPos*3;"), "which is not a MATRIX"},
      {pixelScript("Out=sample(3,Tex0);"), "sample stage '3'"},
      {vertexScript("oPos=max(a,b;"), "unbalanced brackets"},
      {vertexScript("oPos=arr[1;"), "unbalanced brackets"},
      {vertexScript("oPos=arr[];"), "empty index"},
      {vertexScript("oPos=a.q;"), "bad component selector"},
      {vertexScript("oPos=x;"), "'x' is read before it is assigned"},
      {vertexScript("oPos=a*2;"), "'2' is not a valid name"},
      {vertexScript("t=oPos;"), "'oPos' is read before it is assigned"},
      {vertexScript("a=b;"), "cannot assign to 'a'"},
      {vertexScript("iPos=a;"), "cannot assign to 'iPos'"},
      {vertexScript("arr[1]=a;"), "cannot assign to 'arr[1]'"},
      {vertexScript("x$=a;"), "not a valid name"},
      {vertexScript("t=a;oPos=t[a.x];"), "indexed but is not a constant"},
      {pixelScript("Out=k;", "CONST k=1;"), "'k' is read before it is assigned"},
      {pixelScript("Out=-Tex0;"), "empty operand in pixel code"},
      {pixelScript("t=Tex0;"), "pixel code never assigns Out"},
      {pixelScript("u=coord(Tex0);t=sample(1,u);Out=u;"),
       "'u' is read after 'sample(1,u)' overwrote its register r1"},
      {vertexScript("phase;oPos=a;"), "phase in vertex code"},
      {pixelScript("Out=sin(Tex0);"), "sin is not available in pixel code"},
      {pixelScript("Out=Tex0/Tex1;"), "pixel code cannot divide"},
      {vertexScript("oPos=lerp(a,b,n);"), "lerp is not available in vertex code"},
      // if/else.
      {vertexScript("t=a;if(a=b){t=b;}oPos=t;"), "has no < or >"},
      {vertexScript("t=a;if(a>b){t=b;oPos=t;"), "if without a { } block"},
      {vertexScript("t=a;if(a>b){t=b;}else t=a;oPos=t;"), "else without a { } block"},
      {vertexScript("if(a>b){t=b;}oPos=t;"), "'t' is read before it is assigned"},
      // Declarations.
      {"[DEFINES]\nMATRIX m[x];\n", "array size"},
      {"[DEFINES]\nMATRIX m[2]x;\n", "array size"},
      {"[DEFINES]\nVECTOR 9lives;\n", "not a valid name"},
      {"[DEFINES]\nCONST k=nan;\n", "not a finite number"},
      {"[DEFINES]\nCONST k=1e39;\n", "not a finite number"},
      {"[DEFINES]\nDWORD d[2];\n", "not a valid name"},
      {"[DEFINES]\nMATRIX", "not a valid name"},
  };
}

TEST(ShaderMalformedScripts, FailWithAMessageAndNoText) {
  for (const Malformed &k : malformedScripts()) {
    ShaderScriptCompiler c;
    EXPECT_FALSE(c.compile(k.script, COMPILE_EFFECT)) << k.message;
    // Asked separately from the return value, because a false return alone does not mean the text
    // is gone: checkAnyScript expects text whenever failed() is false.
    EXPECT_TRUE(c.failed()) << k.message;
    EXPECT_NE(c.errorText().find(k.message), std::string::npos) << c.errorText();
    EXPECT_EQ(c.buildOutputText(), "") << k.message;
  }
}

// A component is read only after a statement wrote it, in every target:
// an output written in part and read whole, a variable divided by (which
// reads w), the else of an if that leaves a component unwritten. The
// message names the first instruction's unwritten components.
TEST(ShaderMalformedScripts, ComponentsAreReadOnlyOnceWritten) {
  // What counts is the components an operation really reads, which depends on the operator and on
  // the components written. oSpecular=oDiffuse*b needs all four and fails, while
  // oSpecular.w=oDiffuse*b needs only w and compiles. The dot product t|a does not read w, but a/t
  // does. A component assigned only inside an if stays unwritten for the code after it, as t.y
  // shows.
  const struct {
    std::string script;
    const char *message;  // nullptr: compiles
  } cases[] = {
      {vertexScript("oDiffuse.w=a.x;oSpecular=oDiffuse*b;"),
       "'oDiffuse' is read in .xyz, which no statement assigned"},
      {vertexScript("oDiffuse.w=a.x;oSpecular.w=oDiffuse*b;"), nullptr},
      {vertexScript("t.x=a.x;oPos=t;"), "'t' is read in .yzw"},
      {vertexScript("t.x=a.x;t.yzw=b;oPos=t;"), nullptr},
      {vertexScript("t.xyz=a;oPos=a/t;"), "'t' is read in .w"},
      {vertexScript("t.xyz=iNorm;oPos=normalise(t);"), "'t' is read in .w"},
      {vertexScript("t.xyz=iNorm;oPos.xyz=normalise(t);oPos.w=t|a;"), nullptr},
      {vertexScript("t.xyz=iNorm;oPos.xyz=t^a;"), nullptr},
      {vertexScript("t.xyz=iNorm;oPos=t^a;"), "'t' is read in .w"},
      {vertexScript("t.y=a.x;oPos=sin(t);"), "'t' is read in .x"},
      {vertexScript("t.y=a.x;oPos=sin(t.y)+floor(t.y);"), nullptr},
      {vertexScript("t.xy=a;oPos=floor(t);"), "'t' is read in .z"},
      {vertexScript("t.x=a.x;if(a.x>b.x){t.y=b.y;}oPos.xy=t;"), "'t' is read in .y"},
      {vertexScript("t.x=a.x;oPos=tgt(t,a);"), "'t' is read in .y"},
      {vertexScript("t.xy=a;oPos=interpolation(t,a,b,n,M);"), "'t' is read in .zw"},
      {pixelScript("t.rgb=Tex0;Out=t;"), "'t' is read in .w"},
      {pixelScript("t.rgb=Tex0;Out.rgb=t;Out.a=Tex1;"), nullptr},
  };
  for (const auto &k : cases)
    for (int flags : {COMPILE_EFFECT, COMPILE_ARB, COMPILE_INTERPRETER}) {
      // The [SHADER] header marks a script with pixel code, which is tried with the effect target
      // only.
      if (flags != COMPILE_EFFECT && k.script.find("[SHADER]") != std::string::npos)
        continue;  // pixel code is effect text only
      ShaderScriptCompiler c;
      bool compiled = c.compile(k.script, flags);
      // The continue also keeps the null message away from the find call below, which needs a real
      // string.
      if (!k.message) {
        EXPECT_TRUE(compiled) << k.script << " (flags " << flags << "): " << c.errorText();
        continue;
      }
      EXPECT_FALSE(compiled) << k.script << " (flags " << flags << ")";
      EXPECT_NE(c.errorText().find(k.message), std::string::npos)
          << k.script << " (flags " << flags << "): " << c.errorText();
    }
}

TEST(ShaderMalformedScripts, FlagsMustNameATarget) {
  ShaderScriptCompiler c;
  // CAPS_SHADERS states a capability and picks no target, so compile has nothing to produce and
  // must refuse.
  EXPECT_FALSE(c.compile(tubeScript(), CAPS_SHADERS));
  EXPECT_NE(c.errorText().find("no target"), std::string::npos);
  // The last target bit found wins.
  EXPECT_TRUE(c.compile(tubeScript(), COMPILE_EFFECT | COMPILE_ARB));
  // The outcome depends on the order in which the bits are tested, not on how the caller writes
  // them: ARB beats effect, and the interpreter beats ARB.
  EXPECT_EQ(c.target(), TARGET_ARB);
  EXPECT_TRUE(c.compile(tubeScript(), COMPILE_ARB | COMPILE_INTERPRETER));
  EXPECT_EQ(c.target(), TARGET_INTERPRETER);
  // A compiler is reusable: a later compile starts afresh.
  EXPECT_TRUE(c.compile(tubeScript(), COMPILE_EFFECT));
  EXPECT_EQ(c.errorText(), "");
}

// Every cut of the logo scripts, and random noise in script characters:
// whatever compile says, a failure carries a message, success does not,
// and a fatal failure leaves no text.
// The same for the two other targets: every program written is well
// formed ARB, every interpreter program compiled runs, and a failure
// leaves neither.
void checkAnyScript(const std::string &script) {
  // One compiler serves all three targets in turn, so anything left behind by a failed compile
  // would show up in the next one.
  ShaderScriptCompiler c;
  bool ok = c.compile(script, COMPILE_EFFECT | CAPS_SHADERS);
  std::string text = c.buildOutputText();
  // Checked in both directions: success with a message is as wrong as failure without one.
  EXPECT_EQ(ok, c.errorText().empty()) << script;
  // The test is failed() and not ok, since a compile may return false with a message and still
  // have text to give.
  if (c.failed())
    EXPECT_TRUE(text.empty());
  else
    EXPECT_FALSE(text.empty());

  ok = c.compile(script, COMPILE_ARB | CAPS_SHADERS);
  EXPECT_EQ(ok, c.errorText().empty()) << script;
  if (c.failed()) {
    EXPECT_TRUE(c.buildOutputText(0).empty()) << script;
  }
  // Each pass has its own ARB program, and an empty result from the checker means it found nothing
  // to report.
  for (int p = 0; p < c.passCount(); p++)
    EXPECT_EQ(arb_check::check(c.buildOutputText(p)), "") << script;

  ok = c.compile(script, COMPILE_INTERPRETER | CAPS_SHADERS);
  EXPECT_EQ(ok, c.errorText().empty()) << script;
  if (c.failed()) {
    EXPECT_EQ(c.interpreter(0), nullptr) << script;
  }
  for (int p = 0; p < c.passCount(); p++) {
    // ASSERT_NE leaves this function on a null program, so the run() call below never goes through
    // a null pointer. The caller's loop still continues with the next script.
    ASSERT_NE(c.interpreter(p), nullptr) << script;
    EXPECT_TRUE(c.interpreter(p)->run()) << script;
  }
}

TEST(ShaderMalformedScripts, TruncationsAndNoiseNeverBreakTheCompiler) {
  // The bound is inclusive, so both the empty string and the complete script are tried. With
  // lengths of 762 and 1424 that makes 763 + 1425 = 2188 scripts.
  for (const std::string &logo : {tubeScript(), lightShaftScript()})
    for (size_t n = 0; n <= logo.size(); n++)
      checkAnyScript(logo.substr(0, n));
  // The fixed seed gives the same scripts on every run, so a failure can be reproduced. An extra
  // rng() call anywhere in the loop would change every script after it.
  std::mt19937 rng(17);
  // Brackets, operators, blanks and pieces of keywords are mixed so that the noise often looks
  // like script and gets further than raw bytes would.
  const std::string alphabet = "[]{}()<>;=,.+-*/|^ \t\r\n01234569abcxyzw_ifelseoPosiPosMATRIXTEXTURE";
  for (int i = 0; i < 3000; i++) {
    std::string s;
    int length = int(rng() % 200);
    // Every fourth script, 750 of the 3000, is made of arbitrary bytes, zero bytes included.
    bool bytes = i % 4 == 0;
    for (int j = 0; j < length; j++)
      s += bytes ? char(rng() % 256) : alphabet[rng() % alphabet.size()];
    // Odd rounds get a header that puts the noise straight into position code. Byte rounds are all
    // even, so raw bytes always arrive without it. That leaves 1500 scripts with the header, 750
    // of plain alphabet noise and 750 of bytes.
    checkAnyScript((i % 2 ? "[TECHNIQUE]\n[PASS0]\n[POSITION]\n" : "") + s);
  }
}

}  // namespace
