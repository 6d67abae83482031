// The two scripts of the start-up logo compile to the effect text the
// language's rules give, and that text computes what the scripts say.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "logo_scripts.h"
#include "shader_test_util.h"
#include "support/shader_eval.h"

namespace {

// The logo scripts are compiled and checked in two ways. First the effect text is compared with
// literals, whole for the tube and by pass for the light shafts. Then the vertex code is cut out
// of that text and run on a VertexMachine, whose outputs are compared with values worked out in
// C++. For such a run the constants are loaded from the text first, then the matrices, vectors and
// vertex inputs are set by hand, and only then does the code run.
const char *TUBE_EFFECT =
    "TEXTURE tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR alpha;\n"
    "VECTOR color;\n"
    "\n"
    "TECHNIQUE T0\n"
    "{\n"
    "  \n"
    "  PASS P0\n"
    "  {\n"
    "    Texture[0] = <tex>;\n"
    "    AlphaOp[0] = SelectArg2;\n"
    "    AlphaOp[1] = Disable;\n"
    "    AlphaArg2[0] = Diffuse;\n"
    "    ColorOp[0] = Modulate;\n"
    "    ColorOp[1] = Disable;\n"
    "    ColorArg1[0] = Texture;\n"
    "    ColorArg2[0] = Diffuse;\n"
    "    TexCoordIndex[0] = 0;\n"
    "    ZEnable = True;\n"
    "    ZWriteEnable = True;\n"
    "    ShadeMode = Gouraud;\n"
    "    CullMode = Ccw;\n"
    "    \n"
    "    \n"
    "    VertexShaderConstant4[0] = <WORLD>;\n"
    "    VertexShaderConstant4[4] = <VIEWPROJ>;\n"
    "    VertexShaderConstant1[8] = { 0.0f,0.0f,0.0f,0.0f };\n"
    "    VertexShaderConstant1[9] = { 1.0f,1.0f,1.0f,1.0f };\n"
    "    VertexShaderConstant1[10] = { 0.5f,0.0f,0.0f,0.0f };\n"
    "    VertexShaderConstant1[11] = <alpha>;\n"
    "    VertexShaderConstant1[12] = <color>;\n"
    "    VertexShaderConstant1[13] = { 3.1415927f,0.15915494f,6.2831855f,4.712389f };\n"
    "    VertexShaderConstant1[14] = { 0.0f,1.5707964f,1.0f,3.1415927f };\n"
    "    VertexShaderConstant1[15] = { 0.16666667f,0.008333334f,0.0001984127f,0.0f };\n"
    "    VertexShaderConstant1[16] = { 0.33333334f,0.13333334f,0.053968254f,0.0f };\n"
    "    VertexShaderConstant1[17] = { -0.33333334f,0.2f,-0.14285715f,0.0f };\n"
    "    VertexShaderConstant1[18] = { 2.0f,3.0f,4.0f,5.0f };\n"
    "    VertexShaderConstant1[19] = { 6.0f,7.0f,8.0f,9.0f };\n"
    "    \n"
    "    VertexShader =\n"
    "    decl\n"
    "    {\n"
    "      float v0[3];\n"
    "      float v3[3];\n"
    "      float v7[2];\n"
    "    }\n"
    "    asm\n"
    "    {\n"
    "      vs.1.1\n"
    "      m4x4 r0,v0,c0\n"
    "      m3x3 r1,v3,c0\n"
    "      mov r1.w,c14.x\n"
    "      m4x4 oPos,r0,c4\n"
    "      mov r2,c12\n"
    "      mul oD0,c11,r2\n"
    "      mov oD0.w,c9.x\n"
    "      mov r4.x,c10.x\n"
    "      mul r3.x,c10.x,r1.x\n"
    "      add r4.x,r4.x,r3.x\n"
    "      mov oT0.x,r4.x\n"
    "      mov r4.y,c10.x\n"
    "      mul r3.y,c10.x,r1.y\n"
    "      add r4.y,r4.y,r3.y\n"
    "      mov oT0.y,r4.y\n"
    "    };\n"
    "    \n"
    "    \n"
    "  }\n"
    "}\n"
    "\n";

TEST(ShaderLogoScripts, TubeScriptGivesItsEffectText) {
  // The length is checked first, so an accidental edit of the script stops the test here instead
  // of showing up as a puzzling difference in the long text.
  ASSERT_EQ(tubeScript().size(), 762u);
  Compiled c = compileScript(tubeScript(), COMPILE_EFFECT | CAPS_MULTITEXTURE | CAPS_DOT3);
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(c.text, TUBE_EFFECT);
}

// Line ends of either kind, and the case of keywords and headers, do not
// change the product.
TEST(ShaderLogoScripts, LineEndsAndKeywordCaseDoNotMatter) {
  for (const std::string &script : {tubeScript(), lightShaftScript()}) {
    std::string crlf, lower;
    for (char c : script)
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    lower = script;
    // Each hit is lowered in place, so the search that resumes one character later cannot find it
    // again. A word the script lacks, such as [PASS1] in the tube script, is simply skipped.
    for (const char *word : {"[VERTEXFORMAT]", "[DEFINES]", "MATRIX", "[TECHNIQUE]", "[PASS0]", "[PASS1]",
                             "[POSITION]", "[RENDER_STATE]", "XYZ"})
      for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
        for (size_t i = 0; word[i]; i++)
          lower[at + i] = char(std::tolower(static_cast<unsigned char>(word[i])));
    std::string expected = compileScript(script).text;
    EXPECT_EQ(compileScript(crlf).text, expected);
    EXPECT_EQ(compileScript(lower).text, expected);
  }
}

TEST(ShaderLogoScripts, LightShaftScriptGivesTwoPasses) {
  ASSERT_EQ(lightShaftScript().size(), 1424u);
  Compiled c = compileScript(lightShaftScript());
  ASSERT_TRUE(c.result) << c.error;
  // r0 to r4 hold tPos, tNorm, u, s and u1 in order of first assignment, and the higher registers
  // are temporaries. The product longueur*s*u*rsq(u|u) is worked out from the right: rsq in r10,
  // times u in r8, times s in r7, times longueur in r5. m3x3 writes only three components, so the
  // mov from c15.x fills r1.w.
  const char *code =
      "m4x4 r0,v0,c0\nm3x3 r1,v3,c0\nmov r1.w,c15.x\nsub r2,r0,c9\ndp3 r3,r2,r1\n"
      "sge r3,r3,c11\nmov r6,r0\ndp3 r9,r2,r2\nrsq r10,r9.w\nmul r8,r2,r10\nmul r7,r3,r8\n"
      "mul r5,c8,r7\nadd r6,r6,r5\nmov r4,r6\nm4x4 oPos,r4,c4\nsub oD0,c13,r3\nmov oT0,v7\n";
  // The states come out in the compiler's order, not the script's: ShadeMode is written first in
  // the script and lands near the end here. Names change too, as Blend becomes AlphaBlendEnable
  // and Smooth becomes Gouraud.
  const char *states =
      "Texture[0] = <tex>;\nAlphaOp[0] = SelectArg2;\nAlphaOp[1] = Disable;\n"
      "AlphaArg2[0] = Diffuse;\nColorOp[0] = Modulate;\nColorOp[1] = Disable;\n"
      "ColorArg1[0] = Texture;\nColorArg2[0] = Diffuse;\nTexCoordIndex[0] = 0;\n"
      "AlphaBlendEnable = True;\nSrcBlend = SrcAlpha;\nDestBlend = One;\nZEnable = False;\n"
      "ZWriteEnable = False;\nShadeMode = Gouraud;\n";
  for (int pass = 0; pass < 2; pass++) {
    EXPECT_EQ(joinLines(vertexCode(c.text, pass)), code) << pass;
    EXPECT_EQ(joinLines(passStates(c.text, pass)),
              std::string(states) + (pass ? "CullMode = Cw;\n" : "CullMode = Ccw;\n"));
  }
  EXPECT_EQ(c.text.find("PASS P2"), std::string::npos);
  // Only textures, matrices and vectors are declared at the head, with the texture first although
  // the script names it last. A CONST has no line there.
  const std::string head =
      "TEXTURE tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR longueur;\nVECTOR Light;\n"
      "VECTOR Decal;\n\nTECHNIQUE T0\n";
  EXPECT_EQ(c.text.substr(0, head.size()), head);
}

// Row-vector transforms: m4x4 takes the columns of a matrix as its rows.
void setMatrix(VertexMachine &m, int reg, const float rows[4][4]) {
  // Register reg+col receives column col, so that each dot product of m4x4 gives one component of
  // the row vector times the matrix.
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++)
      m.c[reg + col][row] = rows[row][col];
}

Vec4 transform(const Vec4 &p, const float rows[4][4]) {
  // The sums below accumulate into out, so it has to start at zero.
  Vec4 out{};
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++)
      out[col] += p[row] * rows[row][col];
  return out;
}

// A quarter turn about z with a translation of (0.5, 0, -2) in the last row. The turn has no
// symmetry that would hide swapped rows and columns, and the translation must not reach the
// normal, which goes through m3x3.
const float WORLD[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0.5f, 0, -2, 1}};
const float VIEW_PROJ[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}};

TEST(ShaderLogoScripts, TubeCodeTransformsColoursAndMapsTheNormal) {
  Compiled c = compileScript(tubeScript());
  VertexMachine m;
  // The matrices, alpha and color appear in the text only as names in angle brackets, so their
  // registers are filled by hand after the literal constants are loaded.
  loadConstants(c.text, m);
  setMatrix(m, 0, WORLD);
  setMatrix(m, 4, VIEW_PROJ);
  m.c[11] = {0.5f, 0.5f, 0.5f, 0};    // alpha
  m.c[12] = {1.0f, 0.25f, 0.75f, 0};  // color
  m.v[0] = {1, 2, 3, 1};
  m.v[3] = {0, 0.6f, 0.8f, 0};
  ASSERT_TRUE(runVertexCode(vertexCode(c.text), m)) << m.error;
  // The point (1, 2, 3, 1) becomes (-1.5, 1, 1, 1) in the world and (-3, 3, 0, 1) after VIEW_PROJ.
  Vec4 expected = transform(transform(m.v[0], WORLD), VIEW_PROJ);
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR(m.oPos[i], expected[i], 1e-5f);
  // The rgb values are alpha times color. The product's w would be 0, so the 1 proves that the
  // later oDiffuse.w=one.x took effect.
  Vec4 colour{0.5f, 0.125f, 0.375f, 1.0f};
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(m.oD[0][i], colour[i]);
  // The world normal is (-0.6, 0, 0.8): the texture coordinates are
  // 0.5 + 0.5 n.
  EXPECT_NEAR(m.oT[0][0], 0.2f, 1e-6f);
  EXPECT_NEAR(m.oT[0][1], 0.5f, 1e-6f);
}

// Vertices whose normal faces away from the light are pushed away from it
// by longueur; they are drawn dark, the others at half brightness.
TEST(ShaderLogoScripts, LightShaftsPushVerticesAwayFromTheLight) {
  Compiled c = compileScript(lightShaftScript());
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  struct Case {
    Vec4 normal;
    bool pushed;
  } cases[] = {{{0, 0, -1, 0}, true}, {{0, 0, 1, 0}, false}, {{1, 0, 0, 0}, true}};
  // With u.z at -24 the three normals give dot products of 24, -24 and 0. The last is the edge
  // case: sge accepts equality, so a normal square to the light is pushed too. Each case gets its
  // own machine, so no register carries over.
  for (const Case &k : cases) {
    VertexMachine m;
    loadConstants(c.text, m);
    setMatrix(m, 0, identity);
    setMatrix(m, 4, identity);
    // The w of longueur is 0, so the push leaves the w of the position at 1.
    m.c[8] = {3, 3, 3, 0};   // longueur
    m.c[9] = {0, 0, 25, 0};  // Light
    m.v[0] = {0, 0, 1, 1};
    m.v[3] = k.normal;
    m.v[7] = {0.25f, 0.75f, 0, 0};
    ASSERT_TRUE(runVertexCode(vertexCode(c.text), m)) << m.error;
    // u = p - light = (0, 0, -24, 1); pushed by 3 along u / |u| (the w of
    // u counts in the length of rsq(u|u)'s three components).
    float z = k.pushed ? 1.0f - 3.0f : 1.0f;
    EXPECT_NEAR(m.oPos[2], z, 1e-4f);
    EXPECT_NEAR(m.oPos[0], 0.0f, 1e-6f);
    // The shade is half minus s, so a pushed vertex gives 0.5 - 1 = -0.5; the machine reports it
    // without clamping to zero.
    float shade = k.pushed ? -0.5f : 0.5f;
    EXPECT_FLOAT_EQ(m.oD[0][0], shade);
    EXPECT_FLOAT_EQ(m.oT[0][0], 0.25f);
    EXPECT_FLOAT_EQ(m.oT[0][1], 0.75f);
  }
}

}  // namespace
