// Each compile limit of the shader-description language at its bound, on
// every target it binds: a script at exactly the limit compiles, and the
// same script one past it is refused with its whole message. The 96
// constant registers hold the script's own constants and then the
// built-ins: seven always, one more when the code calls asin or acos and
// one more when it calls tan.
#include <gtest/gtest.h>

#include "shader_test_util.h"
#include "shaderscript/shader_interpreter.h"

namespace {

std::string vertex(const std::string &defines, const std::string &code) {
  return "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n" + defines + "[TECHNIQUE]\n[PASS0]\n[POSITION]\n" +
         code + "\n[END]\n";
}

// A chain of n macros without parameters, each calling the next: the
// position code's call expands n levels deep.
std::string macroChain(int n) {
  std::string macros;
  for (int i = 0; i < n; i++)
    macros += "f" + std::to_string(i) +
              "(){\ny=" + (i + 1 < n ? "f" + std::to_string(i + 1) + "()" : "iPos") + ";\ny\n}\n";
  return vertex("", "oPos=f0();\n[MACROS]\n" + macros);
}

// Nested products: each level holds its left operand in a temporary.
std::string nestedProducts(const std::string &factor, const std::string &last, int levels) {
  return repeat(factor + "*(", levels) + last + repeat(")", levels);
}

enum TargetBits { EFFECT = 1, ARB = 2, INTERPRETER = 4, EVERY_TARGET = 7 };

// What is measured of the script at the limit, to show it is there.
enum Measure { NOTHING, CONSTANT_REGISTERS, INTERPRETER_STEPS };

struct Limit {
  const char *name;
  int targets;
  std::string atLimit, pastLimit;
  std::string message;  // the whole message of pastLimit
  Measure measure;
};

std::vector<Limit> limits() {
  auto vectors = [](int n) { return "VECTOR v[" + std::to_string(n) + "];\n"; };
  const std::string asin = "oPos=asin(iPos);", tan = "oPos=tan(iPos);", both = "t=acos(iPos);oPos=tan(t);";
  return {
      {"constants, the seven built-ins after an array", EVERY_TARGET, vertex(vectors(89), "oPos=iPos;"),
       vertex(vectors(90), "oPos=iPos;"), "shader script: 'multipliers2' needs constant registers past c95",
       CONSTANT_REGISTERS},
      {"constants, the seven built-ins after single declarations", EVERY_TARGET,
       vertex("MATRIX m[22];\nVECTOR one;\n", "oPos=iPos;"),
       vertex("MATRIX m[22];\nVECTOR one;\nVECTOR more;\n", "oPos=iPos;"),
       "shader script: 'multipliers2' needs constant registers past c95", CONSTANT_REGISTERS},
      {"constants with asin's", EVERY_TARGET, vertex(vectors(88), asin), vertex(vectors(89), asin),
       "shader script: 'trigo_cst5' needs constant registers past c95", CONSTANT_REGISTERS},
      {"constants with tan's", EVERY_TARGET, vertex(vectors(88), tan), vertex(vectors(89), tan),
       "shader script: 'trigo_cst6' needs constant registers past c95", CONSTANT_REGISTERS},
      {"constants with acos's and tan's", EVERY_TARGET, vertex(vectors(87), both), vertex(vectors(88), both),
       "shader script: 'trigo_cst6' needs constant registers past c95", CONSTANT_REGISTERS},
      // The script's own constants filling every register leave none for
      // the built-ins; one more is refused by its own name.
      {"constants, no room for the built-ins", EVERY_TARGET,
       vertex("MATRIX m[22];\nVECTOR one;\n", "oPos=iPos;"), vertex("MATRIX m[24];\n", "oPos=iPos;"),
       "shader script: 'trigo_mod' needs constant registers past c95", CONSTANT_REGISTERS},
      {"constants, a declaration past the registers", EVERY_TARGET,
       vertex("MATRIX m[22];\nVECTOR one;\n", "oPos=iPos;"),
       vertex("MATRIX m[24];\nVECTOR x;\n", "oPos=iPos;"),
       "shader script: 'x' needs constant registers past c95", CONSTANT_REGISTERS},
      {"vertex named variables", EVERY_TARGET, vertex("", numbered("v#=iPos;", 12) + "oPos=v11;"),
       vertex("", numbered("v#=iPos;", 13) + "oPos=v12;"),
       "shader script: 'v12': more than 12 registers in vertex code", NOTHING},
      {"vertex expression temporaries", EVERY_TARGET,
       vertex("VECTOR a;\n", "oPos=" + nestedProducts("a", "iPos", 12) + ";"),
       vertex("VECTOR a;\n", "oPos=" + nestedProducts("a", "iPos", 13) + ";"),
       "shader script: vertex code needs more than 12 temporary registers", NOTHING},
      // Out is r0 of the six.
      {"pixel named variables", EFFECT, pixelScript(numbered("v#=Tex0;", 5) + "Out=v4;"),
       pixelScript(numbered("v#=Tex0;", 6) + "Out=v5;"),
       "shader script: 'v5': more than 6 registers in pixel code", NOTHING},
      {"pixel expression temporaries", EFFECT, pixelScript("Out=" + nestedProducts("Tex0", "Tex1", 5) + ";"),
       pixelScript("Out=" + nestedProducts("Tex0", "Tex1", 6) + ";"),
       "shader script: pixel code needs more than 6 temporary registers", NOTHING},
      {"interpreter steps", INTERPRETER, vertex("VECTOR a;\n", repeat("t=a+iPos;", 127) + "oPos=t;"),
       vertex("VECTOR a;\n", repeat("t=a+iPos;", 128) + "oPos=t;"),
       "shader script: interpreter: MOV oPos,r0: the program holds more than 128 steps", INTERPRETER_STEPS},
      {"ARB single matrices", ARB, vertex(numbered("MATRIX m#;\n", 8), "oPos=iPos;"),
       vertex(numbered("MATRIX m#;\n", 9), "oPos=iPos;"),
       "shader script: MATRIX 'm8': the ARB target binds at most 8 single matrices", NOTHING},
      {"pixel constants", EVERY_TARGET, vertex(numbered("PSCONST p#=1;\n", 8), "oPos=iPos;"),
       vertex(numbered("PSCONST p#=1;\n", 9), "oPos=iPos;"),
       "shader script: PSCONST 'p8': more than 8 pixel constants", NOTHING},
      {"textures", EVERY_TARGET, vertex(numbered("TEXTURE t#;\n", 16), "oPos=iPos;"),
       vertex(numbered("TEXTURE t#;\n", 17), "oPos=iPos;"),
       "shader script: TEXTURE 't16': more than 16 textures", NOTHING},
      {"techniques", EVERY_TARGET,
       "[DEFINES]\n" + repeat("[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=iPos;\n", 4),
       "[DEFINES]\n" + repeat("[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=iPos;\n", 5),
       "shader script: more than 4 [TECHNIQUE] sections", NOTHING},
      {"render states", EVERY_TARGET,
       "[TECHNIQUE]\n[PASS0]\n[RENDER_STATE]\n" + repeat("Cull Cw\n", 256) + "[POSITION]\noPos=iPos;\n",
       "[TECHNIQUE]\n[PASS0]\n[RENDER_STATE]\n" + repeat("Cull Cw\n", 257) + "[POSITION]\noPos=iPos;\n",
       "shader script: [RENDER_STATE] section with more than 256 states", NOTHING},
      {"macros", EVERY_TARGET,
       vertex("", "oPos=f0(iPos);\n[MACROS]\n" + numbered("f#(x){\ny=x;\ny\n}\n", 64)),
       vertex("", "oPos=f0(iPos);\n[MACROS]\n" + numbered("f#(x){\ny=x;\ny\n}\n", 65)),
       "shader script: macro 'f64': more than 64 macros", NOTHING},
      {"macro expansion depth", EVERY_TARGET, macroChain(8), macroChain(9),
       "shader script: macro 'f8' expands more than 8 levels deep", NOTHING},
  };
}

TEST(ShaderLimits, AtTheBoundCompilesAndOnePastIsRefusedWithItsMessage) {
  const struct {
    int bit, flags;
    const char *name;
  } targets[] = {{EFFECT, COMPILE_EFFECT, "effect"},
                 {ARB, COMPILE_ARB, "ARB"},
                 {INTERPRETER, COMPILE_INTERPRETER, "interpreter"}};
  for (const Limit &limit : limits())
    for (const auto &target : targets) {
      if (!(limit.targets & target.bit))
        continue;
      SCOPED_TRACE(std::string(limit.name) + ", " + target.name + " target");
      ShaderScriptCompiler c;
      EXPECT_TRUE(c.compile(limit.atLimit, target.flags)) << c.errorText();
      EXPECT_EQ(c.errorText(), "");
      if (limit.measure == CONSTANT_REGISTERS) {
        EXPECT_EQ(c.constantRegisterCount(), 96);
      }
      if (limit.measure == INTERPRETER_STEPS) {
        ASSERT_NE(c.interpreter(0), nullptr);
        EXPECT_EQ(c.interpreter(0)->stepCount(), 128);
      }
      EXPECT_FALSE(c.compile(limit.pastLimit, target.flags));
      EXPECT_EQ(c.errorText(), limit.message);
    }
}

// The last constant register at the limit is there and loaded: with the
// registers full, the interpreter adds multipliers2 (6, 7, 8, 9), in c95.
TEST(ShaderLimits, TheLastConstantRegisterHoldsItsValue) {
  ShaderScriptCompiler c;
  ASSERT_TRUE(c.compile(vertex("VECTOR v[89];\n", "oPos=iPos+multipliers2;"), COMPILE_INTERPRETER))
      << c.errorText();
  EXPECT_EQ(c.findConstant("multipliers2"), 95);
  ShaderInterpreter &program = *c.interpreter(0);
  program.setInput(0, Vector4(1, 2, 3, 4));
  ASSERT_TRUE(program.run());
  Vector4 p = program.output(OUT_POSITION);
  EXPECT_EQ(p.x, 7.0f);
  EXPECT_EQ(p.y, 9.0f);
  EXPECT_EQ(p.z, 11.0f);
  EXPECT_EQ(p.w, 13.0f);
}

}  // namespace
