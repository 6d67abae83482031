// The effect-text parser and the runtime's passes on the recording backend.
#include "render/effect/effect_runtime.h"
#include "render/effect/effect_text.h"
#include "render/effect/shader_asm.h"
#include "render/mesh/engine_effects.h"

#include "render/effect/asm_lines.h"
#include "render/gfx/recording_fixture.h"

#include <cmath>
#include <functional>
#include <cstring>
#include <string>

namespace {

// The length is passed along with the pointer, so the end of the text is set by its size. The
// description is filled in for the caller, who owns it.
EffectParseResult parse(const std::string &text, EffectDescription *d) {
  return parseEffectText(text.data(), static_cast<int>(text.size()), d);
}

const char *const EVERY_CONSTRUCT = R"(// parameters of the four kinds
TEXTURE tex;
MATRIX WORLD;
VECTOR colour;
DWORD coord;

TECHNIQUE T0
{
  PASS P0
  {
    zenable = TRUE;
    ZWriteEnable = false;
    ZFunc = lessequal;
    CullMode = Ccw;
    AlphaRef = 0x80;
    StencilRef = 3;
    StencilMask = 0xffffffff;
    Texture[1] = <tex>;
    ColorOp[1] = AddSigned;
    ColorArg2[1] = current;
    TexCoordIndex[1] = <coord>;
    VertexShaderConstant4[0] = <WORLD>;
    VertexShaderConstant1[4] = <colour>;
    VertexShaderConstant1[8] = { 0.5000f,-1.0000f,2,0x10 };
    VertexShader =
      decl { stream 0; float v0[3]; d3dcolor v5[1]; float v7[2]; }
      asm {
        vs.1.1
        m4x4 oPos, v0, c0   ; the position
        mov a0.x, c8.x
        mul oD0, v5, c[a0.x + 4]
        rcp r1.w, c8.y
        mov oT0.xy, v7
      };
    PixelShader = asm { ps.1.4
        def c0, 1, 0.5, 0, 1
        texld r0, t0
        texcrd r1.rgb, t1
        mul_x2 r0.rgb, r0, 1-c0.g
        +mov_sat r0.a, -v0_bx2.b
      };
  }
}
TECHNIQUE T1 { PASS P0 { AlphaBlendEnable = True; } PASS P1 { SrcBlend = DestColor; } }
)";

TEST(EffectText, EveryConstruct) {
  EffectDescription d;
  EffectParseResult r = parse(EVERY_CONSTRUCT, &d);
  ASSERT_EQ(r.status, EFFECT_PARSE_OK) << r.message;
  ASSERT_EQ(d.params.size(), 4u);
  EXPECT_EQ(d.params[0].type, EFFECT_PARAM_TEXTURE);
  EXPECT_EQ(d.params[1].type, EFFECT_PARAM_MATRIX);
  EXPECT_EQ(d.params[2].type, EFFECT_PARAM_VECTOR);
  EXPECT_EQ(d.params[3].type, EFFECT_PARAM_DWORD);
  ASSERT_EQ(d.techniques.size(), 2u);
  EXPECT_EQ(d.techniques[1].passes.size(), 2u);
  const std::vector<EffectAssignment> &a = d.techniques[0].passes[0].assignments;
  // Seven render states, one texture, three stage states, three constant loads and two shaders
  // make 16, kept in the order of the text.
  ASSERT_EQ(a.size(), 16u);
  struct Want {
    EffectAssignmentKind kind;
    int state, stage, param;
    uint32_t value;
  };
  // The first eleven assignments. A param of -1 means the value is a literal; otherwise it is an
  // index into d.params in order of declaration, so <tex> gives 0 and <coord> gives 3, with value
  // left at 0. The stage is 0 where the state takes no index.
  const Want want[] = {
      {EFFECT_SET_RENDER_STATE, GFX_RS_ZENABLE, 0, -1, 1},
      {EFFECT_SET_RENDER_STATE, GFX_RS_ZWRITEENABLE, 0, -1, 0},
      {EFFECT_SET_RENDER_STATE, GFX_RS_ZFUNC, 0, -1, GFX_CMP_LESSEQUAL},
      {EFFECT_SET_RENDER_STATE, GFX_RS_CULLMODE, 0, -1, GFX_CULL_CCW},
      {EFFECT_SET_RENDER_STATE, GFX_RS_ALPHAREF, 0, -1, 128},
      {EFFECT_SET_RENDER_STATE, GFX_RS_STENCILREF, 0, -1, 3},
      {EFFECT_SET_RENDER_STATE, GFX_RS_STENCILMASK, 0, -1, 0xffffffffu},
      {EFFECT_SET_TEXTURE, 0, 1, 0, 0},
      {EFFECT_SET_STAGE_STATE, GFX_TSS_COLOROP, 1, -1, GFX_TOP_ADDSIGNED},
      {EFFECT_SET_STAGE_STATE, GFX_TSS_COLORARG2, 1, -1, GFX_TA_CURRENT},
      {EFFECT_SET_STAGE_STATE, GFX_TSS_TEXCOORDINDEX, 1, 3, 0},
  };
  for (size_t i = 0; i < sizeof want / sizeof want[0]; i++) {
    SCOPED_TRACE("assignment " + std::to_string(i));
    EXPECT_EQ(a[i].kind, want[i].kind);
    EXPECT_EQ(a[i].state, want[i].state);
    EXPECT_EQ(a[i].stage, want[i].stage);
    EXPECT_EQ(a[i].param, want[i].param);
    EXPECT_EQ(a[i].value, want[i].value);
  }
  // The constant loads follow. VertexShaderConstant4 with the matrix WORLD, parameter 1, covers
  // four registers; for the next two the stage field holds the first register, as in c4 for the
  // colour.
  EXPECT_EQ(a[11].kind, EFFECT_SET_VS_CONSTANT);
  EXPECT_EQ(a[11].count, 4);
  EXPECT_EQ(a[11].param, 1);
  EXPECT_EQ(a[12].stage, 4);
  EXPECT_EQ(a[13].param, -1);
  // Literals may mix notations: the f suffix is accepted and 0x10 is read as 16.
  const float literal[4] = {0.5f, -1.0f, 2.0f, 16.0f};
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(a[13].constants[k], literal[k]);
  ASSERT_EQ(d.shaders.size(), 2u);
  const EffectShader &vs = d.shaders[0];
  // Offsets run on from one input to the next in declaration order, whatever the register numbers:
  // v0 takes three floats, 12 bytes, so the colour v5 starts at 12; it takes 4 bytes, so v7 starts
  // at 16.
  ASSERT_EQ(vs.inputs.size(), 3u);
  EXPECT_EQ(vs.inputs[1].reg, 5);
  EXPECT_EQ(vs.inputs[1].type, GFX_INPUT_COLOR);
  EXPECT_EQ(vs.inputs[1].offset, 12);
  EXPECT_EQ(vs.inputs[2].offset, 16);
  ASSERT_EQ(vs.parsed.code.size(), 5u);
  // Instruction 2 is the mul, whose second source is c[a0.x + 4]: the address register becomes the
  // relative flag and the 4 stays as the index.
  EXPECT_TRUE(vs.parsed.code[2].src[1].relative);
  EXPECT_EQ(vs.parsed.code[2].src[1].index, 4);
  // The write mask has one bit per component, x = 1, y = 2, z = 4 and w = 8, so r1.w gives 8.
  EXPECT_EQ(vs.parsed.code[3].dest.mask, 8);
  EXPECT_EQ(vs.parsed.code[0].line, 29);
  const EffectShader &ps = d.shaders[1];
  ASSERT_TRUE(ps.parsed.pixel);
  // The def counts as an instruction, which puts it at index 0 and the mul_x2 at index 3.
  ASSERT_EQ(ps.parsed.code.size(), 5u);
  EXPECT_EQ(ps.parsed.code[0].value[1], 0.5f);
  // The _x2 suffix is stored as a scale of 1, not 2.
  EXPECT_EQ(ps.parsed.code[3].dest.scale, 1);
  EXPECT_EQ(ps.parsed.code[3].src[1].modifier, ASM_MOD_COMPLEMENT);
  // A single component is repeated over all four places, so .g gives index 1 in the last place as
  // well.
  EXPECT_EQ(ps.parsed.code[3].src[1].swizzle[3], 1);
  EXPECT_TRUE(ps.parsed.code[4].dest.saturate);
  // Sign and suffix are kept apart: -v0_bx2 is both negated and marked with the bx2 modifier.
  EXPECT_TRUE(ps.parsed.code[4].src[0].negate);
  EXPECT_EQ(ps.parsed.code[4].src[0].modifier, ASM_MOD_BX2);
}

// One text that must be refused. The line counts from 1, and says is a piece of the message, so a
// row need not repeat the full wording.
struct Malformed {
  const char *what;
  std::string text;
  EffectParseStatus status;
  int line;
  const char *says;
};

std::string pass(const std::string &body) {
  return "TEXTURE tex;\nDWORD d;\nTECHNIQUE T0\n{\n  PASS P0\n  {\n" + body + "\n  }\n}\n";
}

std::string vs(const std::string &code) {
  return pass("VertexShader = decl { float v0[3]; } asm {\nvs.1.1\n" + code + "\n};");
}

std::string ps(const std::string &code) { return pass("PixelShader = asm {\nps.1.4\n" + code + "\n};"); }

// The rows go from the outer syntax to single operands and then to what a device can run. A new
// row must hold just the one mistake it is about, since a parse gives one status and one line.
TEST(EffectText, MalformedTextsFailWithTheirLine) {
  const Malformed cases[] = {
      {"unclosed technique", "TECHNIQUE T0 {\n PASS P0 { }\n", EFFECT_PARSE_UNCLOSED, 3,
       "technique 'T0' is not closed"},
      {"unclosed pass", "TECHNIQUE T0 { PASS P0 {\nZEnable = True;\n", EFFECT_PARSE_UNCLOSED, 3, "pass 'P0'"},
      {"unclosed asm", "TECHNIQUE T0 { PASS P0 { PixelShader = asm { ps.1.4\n", EFFECT_PARSE_UNCLOSED, 1,
       "asm block"},
      {"unclosed decl", "TECHNIQUE T0 { PASS P0 { VertexShader = decl { float v0[3];\n",
       EFFECT_PARSE_UNCLOSED, 2, "decl block"},
      {"unknown state", pass("Zenabled = True;"), EFFECT_PARSE_UNKNOWN_STATE, 7, "'Zenabled'"},
      {"unknown value", pass("ZFunc = Sometimes;"), EFFECT_PARSE_UNKNOWN_VALUE, 7, "'Sometimes'"},
      {"value of another state", pass("CullMode = Modulate;"), EFFECT_PARSE_UNKNOWN_VALUE, 7, "CullMode"},
      {"unknown parameter", pass("Texture[0] = <nothing>;"), EFFECT_PARSE_UNKNOWN_PARAM, 7, "'nothing'"},
      {"parameter of the wrong type", pass("Texture[0] = <d>;"), EFFECT_PARSE_UNKNOWN_PARAM, 7, "'d'"},
      {"stage out of range", pass("ColorOp[8] = Add;"), EFFECT_PARSE_BAD_INDEX, 7, "ColorOp"},
      {"stage missing", pass("ColorOp = Add;"), EFFECT_PARSE_BAD_INDEX, 7, "ColorOp"},
      {"index on a render state", pass("ZEnable[0] = True;"), EFFECT_PARSE_BAD_INDEX, 7, "ZEnable"},
      {"constant past the register file", pass("VertexShaderConstant4[93] = { 1, 2, 3, 4 };"),
       EFFECT_PARSE_BAD_INDEX, 7, "93 to 96"},
      {"too many numbers", pass("VertexShaderConstant1[0] = { 1, 2, 3, 4, 5 };"), EFFECT_PARSE_BAD_INDEX, 7,
       "more numbers"},
      {"duplicate parameter", "DWORD d;\nDWORD d;\n", EFFECT_PARSE_DUPLICATE, 2, "'d'"},
      {"stray sign", "TEXTURE tex;\n}\n", EFFECT_PARSE_UNEXPECTED, 2, "'}'"},
      {"missing semicolon", pass("ZEnable = True\nZFunc = Less;"), EFFECT_PARSE_UNEXPECTED, 8,
       "';' expected"},
      {"temporary past the file", vs("mov r12, v0"), EFFECT_PARSE_BAD_SHADER, 9, "'r12'"},
      {"constant past the file", vs("mov r0, c96"), EFFECT_PARSE_BAD_SHADER, 9, "'c96'"},
      {"relative constant past the file", vs("mov r0, c[a0.x + 96]"), EFFECT_PARSE_BAD_SHADER, 9, "outside"},
      {"input past the file", vs("mov r0, v16"), EFFECT_PARSE_BAD_SHADER, 9, "'v16'"},
      {"output read", vs("mov r0, oPos"), EFFECT_PARSE_BAD_SHADER, 9, "'oPos'"},
      {"pixel register in a vertex shader", vs("mov r0, t0"), EFFECT_PARSE_BAD_SHADER, 9, "'t0'"},
      {"unknown instruction", vs("mov r0, v0\nfoo r0, v0"), EFFECT_PARSE_BAD_SHADER, 10, "'foo'"},
      {"operand count", vs("add r0, v0"), EFFECT_PARSE_BAD_SHADER, 9, "3 operands"},
      {"bad mask", vs("mov r0.yx, v0"), EFFECT_PARSE_BAD_SHADER, 9, "mask"},
      {"bad swizzle", vs("mov r0, v0.xyq"), EFFECT_PARSE_BAD_SHADER, 9, "swizzle"},
      {"no version", pass("VertexShader = asm { mov r0, v0 };"), EFFECT_PARSE_BAD_SHADER, 7,
       "vs.1.1 or ps.1.4"},
      {"version of the other kind", pass("VertexShader = asm { ps.1.4 };"), EFFECT_PARSE_BAD_SHADER, 7,
       "vs.1.1"},
      {"pixel temporary past the file", ps("mov r6, v0"), EFFECT_PARSE_BAD_SHADER, 9, "'r6'"},
      {"pixel constant past the file", ps("mov r0, c8"), EFFECT_PARSE_BAD_SHADER, 9, "'c8'"},
      {"texture coordinates outside texld", ps("mov r0, t0"), EFFECT_PARSE_BAD_SHADER, 9, "texld"},
      {"unknown result modifier", ps("mul_x3 r0, v0, v0"), EFFECT_PARSE_BAD_SHADER, 9, "modifier"},
      {"def with three numbers", ps("def c0, 1, 2, 3"), EFFECT_PARSE_BAD_SHADER, 9, "four numbers"},
      // Assembly that GL's programs would refuse.
      {"relative sum without its number", vs("mov r0, c[a0.x + ]"), EFFECT_PARSE_BAD_SHADER, 9, "relative"},
      {"two address registers", vs("mov r0, c[a0.x + a0.x]"), EFFECT_PARSE_BAD_SHADER, 9, "relative"},
      {"empty brackets", vs("mov r0, c[]"), EFFECT_PARSE_BAD_SHADER, 9, "relative"},
      {"matrix writing none of its rows", vs("m3x2 r0.z, v0, c0"), EFFECT_PARSE_BAD_SHADER, 9, "writes none"},
      {"matrix rows past the constants", vs("m4x4 r0, v0, c93"), EFFECT_PARSE_BAD_SHADER, 9,
       "'c93' lie outside"},
      {"matrix rows past the temporaries", vs("m3x3 r0.xyz, v0, r10"), EFFECT_PARSE_BAD_SHADER, 9,
       "'r10' lie outside"},
      {"def past the float range", ps("def c0, 1e39, 0, 0, 0"), EFFECT_PARSE_BAD_SHADER, 9,
       "'1e39' is no finite number"},
      {"def of nan", ps("def c0, 0, nan, 0, 0"), EFFECT_PARSE_BAD_SHADER, 9, "'nan'"},
      // What a device runs.
      {"vs.1.1 past its slots", vs(times(32, "m4x4 r0, v0, c0\n") + "mov r1, v0\nmov r2, v0"),
       EFFECT_PARSE_BAD_SHADER, 41, "passes the 128 instruction slots of vs.1.1 (slot 129)"},
      {"vs.1.1 macros count their slots", vs(times(13, "exp r0.x, v0.x\n")), EFFECT_PARSE_BAD_SHADER, 21,
       "(slot 130)"},
      {"ps.1.4 arithmetic past a phase", ps(times(9, "mov r0, v0\n")), EFFECT_PARSE_BAD_SHADER, 17,
       "more than 8 arithmetic"},
      {"ps.1.4 texture instructions past a phase", ps(times(7, "texld r0, t0\n")), EFFECT_PARSE_BAD_SHADER,
       15, "more than 6 texture"},
      {"ps.1.4 second phase", ps("phase\nphase"), EFFECT_PARSE_BAD_SHADER, 10, "second phase"},
      // Co-issued pairs.
      {"co-issue in a vertex shader", vs("mov r0, v0\n+mov r1, v0"), EFFECT_PARSE_BAD_SHADER, 10,
       "pixel shaders"},
      {"co-issue with nothing before", ps("+mov r0.a, v0"), EFFECT_PARSE_BAD_SHADER, 9, "pairs with nothing"},
      {"co-issue after a texture instruction", ps("texld r0, t0\n+mov r0.a, v0"), EFFECT_PARSE_BAD_SHADER, 10,
       "no arithmetic"},
      {"three co-issued", ps("mov r0.rgb, v0\n+mov r0.a, v0\n+mov r1.a, v0"), EFFECT_PARSE_BAD_SHADER, 11,
       "no arithmetic"},
      {"co-issue writing colour twice", ps("mov r0.rgb, v0\n+mov r1.rgb, v0"), EFFECT_PARSE_BAD_SHADER, 10,
       "alpha alone"},
      {"co-issue writing alpha twice", ps("mov r0.a, v0\n+mov r1, v0"), EFFECT_PARSE_BAD_SHADER, 10,
       "alpha alone"},
  };
  // Each row gets a fresh description, so nothing left by one failed parse can affect the next.
  for (const Malformed &c : cases) {
    EffectDescription d;
    EffectParseResult r = parse(c.text, &d);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(r.status, c.status) << r.message;
    EXPECT_EQ(r.line, c.line) << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the message begins with its line number.
    EXPECT_EQ(r.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.message;
  }
}

// Assembly at the edges of what the parser takes: each parses, and the
// constant register read is the one written.
// Each count an effect holds parses at its limit and is refused one past
// it, at the line of the first item too many, with the limit named; a
// text of 100,000 techniques stops at the first past the limit.
TEST(EffectText, CountsPastTheirLimitsAreRefused) {
  // One countable thing in an effect. The function builds a text with n of them, each on a line of
  // its own, so the first one too many is at line opening + limit + 1.
  struct Limit {
    const char *what;
    std::function<std::string(int)> text;
    int limit;
    int opening;  // lines before the first item
    const char *message;
  };
  const Limit limits[] = {
      {"techniques",
       [](int n) {
         std::string s;
         for (int i = 0; i < n; i++)
           s += "TECHNIQUE T" + std::to_string(i) + " { PASS P0 { } }\n";
         return s;
       },
       EFFECT_MAX_TECHNIQUES, 0, "more than 16 techniques"},
      {"passes",
       [](int n) {
         std::string s = "TECHNIQUE T0 {\n";
         for (int i = 0; i < n; i++)
           s += "PASS P" + std::to_string(i) + " { }\n";
         return s + "}\n";
       },
       EFFECT_MAX_PASSES, 1, "more than 16 passes in technique 'T0'"},
      {"parameters",
       [](int n) {
         std::string s;
         for (int i = 0; i < n; i++)
           s += "VECTOR v" + std::to_string(i) + ";\n";
         return s;
       },
       EFFECT_MAX_PARAMS, 0, "more than 256 parameters"},
      {"assignments",
       [](int n) {
         std::string s = "TECHNIQUE T0 { PASS P0 {\n";
         for (int i = 0; i < n; i++)
           s += "ZEnable = True;\n";
         return s + "} }\n";
       },
       EFFECT_MAX_ASSIGNMENTS, 1, "more than 256 assignments in pass 'P0'"},
      // Passes of 256 assignments: 16 fill technique T0, the next is in T1.
      {"assignments in the text",
       [](int n) {
         std::string s = "TECHNIQUE T0 {\n";
         for (int i = 0; i < n; i++) {
           // A seventeenth pass in T0 would break the limit on passes first. Moving to a new
           // technique keeps every other count within bounds, so only the total can be refused.
           if (i == 16 * 256)
             s += "}\n}\nTECHNIQUE T1 { PASS P0 {\n";
           else if (i % 256 == 0)
             s += std::string(i ? "}\n" : "") + "PASS P" + std::to_string(i / 256) + " {\n";
           s += "ZEnable = True;\n";
         }
         return s + "} }\n";
       },
       EFFECT_MAX_TEXT_ASSIGNMENTS, 35, "more than 4096 assignments in the text"},
  };
  for (const Limit &l : limits) {
    EffectDescription d;
    EffectParseResult at = parse(l.text(l.limit), &d);
    EXPECT_EQ(at.status, EFFECT_PARSE_OK) << l.what << ": " << at.message;
    EffectParseResult past = parse(l.text(l.limit + 1), &d);
    EXPECT_EQ(past.status, EFFECT_PARSE_TOO_MANY) << l.what;
    const int line = l.opening + l.limit + 1;
    EXPECT_EQ(past.line, line) << l.what;
    // The whole message is compared here, since it names the limit and, for passes and
    // assignments, what holds them.
    EXPECT_EQ(past.message, "line " + std::to_string(line) + ": " + l.message) << l.what;
  }
  EffectDescription d;
  // Uses the first row, so the techniques must stay at the head of the table. The line shows that
  // the parser stopped at technique 17 and did not read on.
  EffectParseResult many = parse(limits[0].text(100000), &d);
  EXPECT_EQ(many.status, EFFECT_PARSE_TOO_MANY);
  EXPECT_EQ(many.line, EFFECT_MAX_TECHNIQUES + 1);
}

TEST(EffectText, AssemblyAtItsLimitsParses) {
  // Six texture instructions are the most a phase may hold; a seventh is refused in the test of
  // malformed texts.
  const std::string texld6 = times(6, "texld r0, t0\n");
  struct Case {
    const char *what;
    std::string text;
    int relative;  // of the first instruction's first source: -1 not looked at
    int index;
  };
  // Each row is the last accepted neighbour of a refused one. Four rows from c92 end at c95, and
  // three from r9 end at r11. In the full ps.1.4 text, the first phase has seven single
  // instructions and one pair, which makes eight arithmetic; the second has eight singles.
  // Counting the pair as two would give nine and refuse the text.
  const Case cases[] = {
      {"relative without an offset", vs("mov r0, c[a0.x]"), 1, 0},
      {"offset before the address", vs("mov r0, c[ 5 + a0.x ].y"), 1, 5},
      {"index in brackets", vs("mov r0, c[7]"), 0, 7},
      {"every slot of vs.1.1", vs(times(32, "m4x4 r0, v0, c0\n")), -1, 0},
      {"matrix rows to the last constant", vs("m4x4 r0, v0, c92"), -1, 0},
      {"matrix rows to the last temporary", vs("m3x3 r0.xyz, v0, r9"), -1, 0},
      {"full phases of ps.1.4, a pair counted once",
       ps(texld6 + times(7, "mov r0, v0\n") + "mov r0.rgb, v0\n+mov r1.a, v0\nphase\n" + texld6 +
          times(8, "mov r0, v0\n")),
       -1, 0},
      {"alpha first in a pair", ps("mov r0.a, v0\n+mul r0.rgb, v0, r0.a"), -1, 0},
      {"def at the ends of the float range", ps("def c0, 3.4e38, -3.4e38, 1e-30, 0"), -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EffectDescription d;
    EffectParseResult r = parse(c.text, &d);
    ASSERT_EQ(r.status, EFFECT_PARSE_OK) << r.message;
    ASSERT_EQ(d.shaders.size(), 1u);
    const AsmSource &s = d.shaders[0].parsed.code[0].src[0];
    // Rows with -1 only have to parse. For the others, both the plain and the relative form must
    // end up as a constant register with the written number as its index.
    if (c.relative >= 0) {
      EXPECT_EQ(s.relative, c.relative == 1);
      EXPECT_EQ(s.reg, ASM_CONST);
      EXPECT_EQ(s.index, c.index);
    }
  }
}

// ---------------------------------------------------------------- runtime

class EffectRuntime : public RecordingFixture {
protected:
  // Builds an effect from a text that must parse, and shows the parser's message if it does not.
  // EXPECT is used because gtest's ASSERT returns without a value and cannot stand in a function
  // that returns one. Tests call open() first, as this needs the renderer's device, and call
  // release() on the effect when done.
  GfxEffect *make(const std::string &text) {
    GfxEffect *e = nullptr;
    std::string message;
    EXPECT_EQ(createTextEffect(renderer->device, text.data(), static_cast<int>(text.size()), &e, &message),
              GFX_OK)
        << message;
    return e;
  }
};

// A technique with a shader this device cannot compile is not valid: the
// search moves on to the next one.
TEST_F(EffectRuntime, ValidTechniquesCompileEveryPass) {
  open();
  GfxEffect *e = make(
      "TECHNIQUE shaded { PASS P0 { VertexShader = asm { vs.1.1 mov oPos, v0 }; } }\n"
      "TECHNIQUE plain { PASS P0 { } PASS P1 { } }\n");
  GfxTechniqueDesc t;
  // A null name starts the search at the first technique; a name starts it after that technique.
  // Here the search passes over "shaded" and stops at "plain", and nothing follows "plain". An
  // unknown name fails and does not start again from the top.
  ASSERT_EQ(e->findNextValidTechnique(nullptr, &t), GFX_OK);
  EXPECT_EQ(t.name, "plain");
  EXPECT_EQ(t.passes, 2);
  EXPECT_EQ(e->findNextValidTechnique("plain", &t), GFX_FAIL);
  EXPECT_EQ(e->findNextValidTechnique("missing", &t), GFX_FAIL);
  EXPECT_EQ(e->setTechnique("missing"), GFX_FAIL);
  // The refused shader is named with its line; its technique is not begun.
  EXPECT_EQ(e->shaderError(), "line 1: the device refused the vertex shader");
  int passes = 0;
  // Choosing a technique succeeds even when its shader was refused; the failure comes from
  // begin(). Code that skips the search for a valid technique must therefore check what begin()
  // returns.
  EXPECT_EQ(e->setTechnique("shaded"), GFX_OK);
  EXPECT_EQ(e->begin(&passes), GFX_FAIL);
  EXPECT_EQ(e->setTechnique("plain"), GFX_OK);
  EXPECT_EQ(e->begin(&passes), GFX_OK);
  e->end();
  // A loss keeps the parse.
  e->onLostDevice();
  // Losing the device clears the shader error. After the reset the same effect object finds its
  // technique again without being given the text a second time.
  EXPECT_EQ(e->shaderError(), "");
  e->onResetDevice();
  ASSERT_EQ(e->findNextValidTechnique(nullptr, &t), GFX_OK);
  EXPECT_EQ(t.name, "plain");
  e->release();
}

// Technique names are kept whole: the one found is the one set.
TEST_F(EffectRuntime, LongTechniqueNamesAreKeptWhole) {
  open();
  // The lengths lie on both sides of 64, with one far beyond it, so that a name cut to a fixed
  // size would show.
  for (size_t length : {63u, 64u, 65u, 1000u}) {
    std::string name(length, 'n');
    // The two names differ only in a final x, so cutting them would make them equal. The pass
    // counts differ as well, one against two, which tells later which technique was really chosen.
    GfxEffect *e =
        make("TECHNIQUE " + name + "x { PASS P0 { } }\nTECHNIQUE " + name + " { PASS P0 { } PASS P1 { } }\n");
    GfxTechniqueDesc t;
    ASSERT_EQ(e->findNextValidTechnique((name + "x").c_str(), &t), GFX_OK) << length;
    EXPECT_EQ(t.name, name);
    EXPECT_EQ(t.passes, 2);
    EXPECT_EQ(e->setTechnique(t.name.c_str()), GFX_OK);
    int passes = 0;
    // Two passes confirm that the name returned by the search selected the second technique, not
    // its longer neighbour.
    EXPECT_EQ(e->begin(&passes), GFX_OK);
    EXPECT_EQ(passes, 2);
    e->end();
    e->release();
  }
}

// Passes set their states and parameters; End puts back what Begin found.
TEST_F(EffectRuntime, BeginAndEndRestoreWhatThePassesChange) {
  open();
  GfxEffect *e = make(
      "TEXTURE tex; DWORD op; VECTOR v; MATRIX m;\n"
      "TECHNIQUE T0 {\n"
      "  PASS P0 { ZEnable = False; ColorOp[0] = <op>; Texture[0] = <tex>;\n"
      "            VertexShaderConstant4[0] = <m>; VertexShaderConstant1[4] = <v>; }\n"
      "  PASS P1 { ZEnable = True; SrcBlend = One; }\n"
      "}\n");
  GfxDevice *d = renderer->device;
  GfxTexture *before = nullptr, *tex = nullptr;
  ASSERT_EQ(d->createTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &before), GFX_OK);
  ASSERT_EQ(d->createTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &tex), GFX_OK);
  // The device starts with values that pass 0 or pass 1 will change: depth testing on, source
  // alpha blending, modulate, and a texture other than the effect's.
  d->setRenderState(GFX_RS_ZENABLE, 1);
  d->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
  d->setTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
  d->setTexture(0, before);
  EXPECT_EQ(e->setDword("op", GFX_TOP_ADD), GFX_OK);
  EXPECT_EQ(e->setTexture("tex", tex), GFX_OK);
  // A setter checks the type of the parameter as well as its name: "op" exists but is a DWORD.
  EXPECT_EQ(e->setTexture("op", tex), GFX_FAIL) << "not a texture";
  EXPECT_EQ(e->setDword("nothing", 1), GFX_FAIL);
  const float v[4] = {1, 2, 3, 4};
  EXPECT_EQ(e->setVector("v", v), GFX_OK);
  GfxMatrix m;
  // Only the translation is changed. The rest is left as constructed, with ones on the diagonal,
  // as the checks on c[0] and c[15] at the end rely on.
  m.m[12] = 7;  // translation x
  EXPECT_EQ(e->setMatrix("m", m), GFX_OK);
  int passes = 0;
  ASSERT_EQ(e->begin(&passes), GFX_OK);
  EXPECT_EQ(passes, 2);
  // Empties the record so that the calls found below were made by pass 0 and not by the setup or
  // by begin().
  rec.clearCalls();
  ASSERT_EQ(e->pass(0), GFX_OK);
  EXPECT_TRUE(rec.hasCall("SetRenderState(ZENABLE, FALSE)")) << joinCalls(rec.calls);
  EXPECT_TRUE(rec.hasCall("SetTextureStageState(0, COLOROP, ADD)"));
  EXPECT_GE(rec.findCall("SetTexture(0, tex"), 0);
  ASSERT_EQ(e->pass(1), GFX_OK);
  // Passes count from 0, so 2 is one too many. The refusal does not end the effect: end() still
  // succeeds afterwards.
  EXPECT_EQ(e->pass(2), GFX_FAIL);
  rec.clearCalls();
  ASSERT_EQ(e->end(), GFX_OK);
  uint32_t value = 0;
  d->getRenderState(GFX_RS_ZENABLE, &value);
  EXPECT_EQ(value, 1u);
  // Pass 1 left this at One and pass 0 left the colour operation at add, so the old values read
  // here and below must have been put back by end().
  d->getRenderState(GFX_RS_SRCBLEND, &value);
  EXPECT_EQ(value, static_cast<uint32_t>(GFX_BLEND_SRCALPHA));
  d->getTextureStageState(0, GFX_TSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<uint32_t>(GFX_TOP_MODULATE));
  GfxTexture *now = nullptr;
  d->getTexture(0, &now);
  EXPECT_EQ(now, before);
  // getTexture() hands out a reference of its own, which has to be released apart from the one
  // held by before.
  if (now)
    now->release();
  // The texture is unbound from the stage before the test gives up its own references.
  d->setTexture(0, nullptr);
  e->release();
  before->release();
  tex->release();

  // The matrix is loaded column by column: c0 holds the first column, whose
  // last element is the x translation.
  float c[16];
  // The first four constants are m[0], m[4], m[8] and m[12], so the 7 lands in c[3]. The last
  // constant, c[15], is m[15].
  matrixToConstants(m, c);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[3], 7.0f);
  EXPECT_EQ(c[4 * 3 + 3], 1.0f);
}

// A vector set on a state value gives its first component's integer
// part, held to the range of the state: a light at x = -2 in an ordinary
// draw gives 0, and no value is out of range.
TEST_F(EffectRuntime, AVectorReadAsAStateValueIsHeldToItsRange) {
  open();
  GfxEffect *e = make("DWORD ref;\nTECHNIQUE T0 { PASS P0 { AlphaRef = <ref>; } }\n");
  // 3.75 loses its fraction and gives 3. 4294967040 is 2^32 - 256, the largest float below 2^32,
  // and passes unchanged; anything larger is held at 0xFFFFFFFF. Negative values and NaN give 0.
  // The limits have to be applied before the conversion, because C++ leaves converting an
  // out-of-range float or a NaN to an unsigned integer undefined.
  struct Case {
    float x;
    uint32_t state;
  } cases[] = {{3.75f, 3},
               {-2.0f, 0},
               {-1e30f, 0},
               {4294967040.0f, 4294967040u},
               {1e20f, 0xFFFFFFFFu},
               {NAN, 0},
               {INFINITY, 0xFFFFFFFFu},
               {-INFINITY, 0}};
  for (const Case &c : cases) {
    // The other components are not zero, so mixing one of them into the result would show.
    const float v[4] = {c.x, 1, 2, 3};
    ASSERT_EQ(e->setVector("ref", v), GFX_OK);
    int passes = 0;
    ASSERT_EQ(e->begin(&passes), GFX_OK);
    ASSERT_EQ(e->pass(0), GFX_OK);
    // No row expects 1, so a read that left the variable untouched would fail.
    uint32_t value = 1;
    renderer->device->getRenderState(GFX_RS_ALPHAREF, &value);
    EXPECT_EQ(value, c.state) << c.x;
    ASSERT_EQ(e->end(), GFX_OK);
  }
  e->release();
}

}  // namespace

namespace {

// Every built-in effect text parses, with the techniques and passes the
// mesh drawing relies on.
TEST(EffectText, BuiltInEffectsParse) {
  // What one built-in effect must contain: its techniques in order, each with its number of
  // passes, and its parameters in any order.
  struct Row {
    EngineEffectFamily family;
    int index;
    std::vector<std::pair<std::string, int>> techniques;
    std::vector<std::string> params;
  };
  const std::vector<std::string> e1 = {"texMap",   "texEnvMap", "matWorld", "matViewProj",
                                       "matLight", "vecLight",  "posCamera"};
  std::vector<std::string> e2 = e1;
  e2.push_back("vecLight2");
  e2.push_back("ambient");
  const std::vector<std::string> m = {"tex1", "tex2", "coord0", "coord1"};
  const std::vector<std::string> s1 = {"matView", "matWorld",    "matViewProj", "Light",
                                       "Len",     "Interpolant", "ZNear"};
  const std::vector<std::string> s3 = {"matView", "matWorld", "matViewProj", "Light", "Len"};
  const std::vector<std::string> s7 = {"matWorld", "matViewProj", "Light", "Len"};
  std::vector<std::string> s9 = s7;
  s9.push_back("Interpolant");
  // The two environment effects have the same techniques and differ in parameters: the second adds
  // vecLight2 and ambient to the seven of the first.
  std::vector<Row> rows = {{EFFECT_ENV, 0, {{"T0", 1}, {"T1", 2}}, e1},
                           {EFFECT_ENV, 1, {{"T0", 1}, {"T1", 2}}, e2}};
  for (int i = 0; i < 4; i++)
    rows.push_back({EFFECT_MULTI, i, {{"T0", 1}, {"T1", 2}}, m});
  // Indexed by shadow effect. The entries point at the lists above, so those lists must outlive
  // the loop that copies them into the rows.
  const std::vector<std::string> *volumeParams[10] = {&s1, &s1, &s3, &s3, &s1, &s1, &s7, &s7, &s9, &s9};
  // Each shadow effect has a single technique of two passes. It is called T0 except at index 4,
  // where it is T1, so drawing code cannot take the name for granted.
  for (int i = 0; i < 10; i++)
    rows.push_back({EFFECT_SHADOW, i, {{i == 4 ? "T1" : "T0", 2}}, *volumeParams[i]});
  const std::vector<std::string> b1 = {"tex",         "lightmap", "vectors",    "bump",
                                       "transparent", "matWorld", "matViewProj"};
  std::vector<std::string> b2 = {"vecLight1", "vecLight2", "vecLight3", "vecVar1", "vecVar2", "vecVar3"};
  // The bump lists build on each other: 7 names for the first effect, 13 for the second and 16 for
  // the third.
  b2.insert(b2.end(), b1.begin(), b1.end());
  std::vector<std::string> b3 = b2;
  b3.insert(b3.end(), {"displace", "horizon", "Eye"});
  const std::vector<std::pair<std::string, int>> lightMapTechniques = {
      {"T0", 1}, {"T1", 2}, {"T2", 1}, {"T3", 2}, {"T4", 1}};
  rows.push_back({EFFECT_BUMP, 0, lightMapTechniques, b1});
  rows.push_back({EFFECT_BUMP, 1, lightMapTechniques, b2});
  rows.push_back({EFFECT_BUMP,
                  2,
                  {{"T0", 2}, {"T1", 2}, {"T2", 1}, {"T3", 1}, {"T4", 2}, {"T5", 1}, {"T6", 2}, {"T7", 1}},
                  b3});
  for (const Row &row : rows) {
    std::string text = engineEffectText(row.family, row.index);
    // The trace counts effects from 1 while the table counts from 0, and adds the whole text so
    // that a reported line can be looked up.
    SCOPED_TRACE("family " + std::to_string(row.family) + " effect " + std::to_string(row.index + 1) + "\n" +
                 text);
    EffectDescription d;
    EffectParseResult r = parse(text, &d);
    ASSERT_EQ(r.status, EFFECT_PARSE_OK) << r.message;
    ASSERT_EQ(d.techniques.size(), row.techniques.size());
    for (size_t t = 0; t < row.techniques.size(); t++) {
      EXPECT_EQ(d.techniques[t].name, row.techniques[t].first);
      EXPECT_EQ(static_cast<int>(d.techniques[t].passes.size()), row.techniques[t].second);
    }
    // Equal counts together with every listed name being found rule out extra parameters, since
    // the parser refuses duplicates.
    EXPECT_EQ(d.params.size(), row.params.size());
    for (const std::string &p : row.params)
      EXPECT_GE(d.findParam(p), 0) << p;
  }
}

// The bump effects' blending: every first pass by `transparent`, every
// second pass over the first at equal depth and multiplied, except the
// horizon passes of B3's T0 and T1, which darken by alpha; B3 is the join
// of its four pieces.
TEST(EffectText, BumpEffectsBlendTheirPasses) {
  // The pieces must join without anything between them to give exactly the text the runtime uses.
  std::string joined;
  for (int i = 0; i < BUMP_B3_PIECES; i++)
    joined += bumpB3Piece(i);
  EXPECT_EQ(joined, engineEffectText(EFFECT_BUMP, 2));
  for (int b = 0; b < 3; b++) {
    std::string text = engineEffectText(EFFECT_BUMP, b);
    EffectDescription d;
    ASSERT_EQ(parse(text, &d).status, EFFECT_PARSE_OK);
    // Looks up a render state in a pass and returns the value of its first assignment. Through
    // param it gives -1 for a literal, the parameter's index for a <name>, and -2 when the pass
    // does not set the state at all; the returned value is then -1.
    auto value = [&](const EffectPass &p, GfxRenderState state, int *param) {
      for (const EffectAssignment &a : p.assignments)
        if (a.kind == EFFECT_SET_RENDER_STATE && a.state == state) {
          *param = a.param;
          return static_cast<int>(a.value);
        }
      *param = -2;
      return -1;
    };
    for (const EffectTechnique &t : d.techniques) {
      SCOPED_TRACE("B" + std::to_string(b + 1) + " " + t.name);
      int param;
      // Only the source of the value matters here: blending must be read from the parameter and
      // not fixed in the text.
      value(t.passes[0], GFX_RS_ALPHABLENDENABLE, &param);
      EXPECT_EQ(param, d.findParam("transparent"));
      if (t.passes.size() < 2)
        continue;
      bool horizon = b == 2 && (t.name == "T0" || t.name == "T1");
      // For the horizon passes -1 means that ZFunc is not set in the pass.
      EXPECT_EQ(value(t.passes[1], GFX_RS_ZFUNC, &param), horizon ? -1 : GFX_CMP_EQUAL);
      // With destination colour and source colour as factors the sum is 2 * source * destination:
      // a source of 0.5 leaves 0.6 at 0.6, and 0.25 halves it to 0.3. The horizon passes mix by
      // alpha instead, so an alpha of 0 leaves the first pass as it was.
      EXPECT_EQ(value(t.passes[1], GFX_RS_SRCBLEND, &param),
                horizon ? GFX_BLEND_SRCALPHA : GFX_BLEND_DESTCOLOR);
      EXPECT_EQ(value(t.passes[1], GFX_RS_DESTBLEND, &param),
                horizon ? GFX_BLEND_INVSRCALPHA : GFX_BLEND_SRCCOLOR);
      // Unlike the first pass, a second pass must always blend, whatever `transparent` says;
      // otherwise it would replace the first pass instead of combining with it.
      EXPECT_EQ(value(t.passes[1], GFX_RS_ALPHABLENDENABLE, &param), 1);
    }
  }
}

}  // namespace
