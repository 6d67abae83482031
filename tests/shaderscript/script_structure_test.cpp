// The parts of the effect text around the code: parameters, the technique
// chosen by the device's capabilities, passes and what they inherit,
// vertex declarations and the pixel shader.
#include <gtest/gtest.h>

#include "shader_test_util.h"
#include "support/shader_eval.h"

namespace {

TEST(ShaderScriptStructure, DeclarationsGiveParametersAndRegisters) {
  // MATRIX takes four registers and every other kind one, in the order declared, with each array
  // element named by its index. So m is c0-c3, v0 and v1 are c4 and c5, and bones1 starts at 14.
  // The line with the unknown keyword is skipped without failing the compile.
  const char *script =
      "[DEFINES]\n"
      "TEXTURE t1;\nTEXTURE t2=ignored;\n"
      "Matrix m;\nVECTOR v[2];\nDWORD d;\nCONST k=1,-2.5;\nCONST zero=;\nCONST z;\n"
      "PSCONST p=0.5,0.25;\nMATRIX\tbones[2] ;\nnotakeyword x;\n";
  ShaderScriptCompiler c;
  ASSERT_TRUE(c.compile(script, COMPILE_EFFECT)) << c.errorText();
  // Only textures, matrices, vectors and DWORDs become effect parameters. CONST and PSCONST names
  // take registers but leave no declaration here, and initialisers and the spacing of the script
  // are dropped. With no technique in the script, the text ends after the parameters.
  EXPECT_EQ(c.buildOutputText(),
            "TEXTURE t1;\nTEXTURE t2;\nMATRIX m;\nVECTOR v0;\nVECTOR v1;\nDWORD d;\nMATRIX bones0;\n"
            "MATRIX bones1;\n\n");
  const std::pair<const char *, int> registers[] = {{"m", 0},
                                                    {"v0", 4},
                                                    {"v1", 5},
                                                    {"d", 6},
                                                    {"k", 7},
                                                    {"zero", 8},
                                                    {"z", 9},
                                                    {"bones0", 10},
                                                    {"bones1", 14},
                                                    {"trigo_mod", 18},
                                                    {"multipliers2", 24}};
  for (const auto &r : registers)
    EXPECT_EQ(c.findConstant(r.first), r.second) << r.first;
  // The built-in constants follow the script's own: bones1 ends at 17, the seven built-ins fill 18
  // to 24, so 25 registers are in use.
  EXPECT_EQ(c.constantRegisterCount(), 25);
  EXPECT_EQ(c.findPixelConstant("p"), 0);
  // A repeated PSCONST is accepted. Each declaration takes its own register and the name finds the
  // later one, here 1.
  ShaderScriptCompiler twice;
  ASSERT_TRUE(twice.compile("[DEFINES]\nPSCONST p=1;\nPSCONST p=2;\n", COMPILE_EFFECT));
  EXPECT_EQ(twice.findPixelConstant("p"), 1);
  // Pixel constants are numbered apart from vertex constants, so p has register 0 there and is
  // unknown here.
  EXPECT_EQ(c.findConstant("p"), -1);
  // Blend weights and the second morph position share v1.
  EXPECT_EQ(*c.findInputRegister("iWeights"), "v1");
  EXPECT_EQ(*c.findInputRegister("iPos2"), "v1");
  EXPECT_EQ(*c.findOutputRegister("Tex3"), "t3");
}

// Constant values are written with the digits that read back the same
// float; "1.0" stays readable as a float.
TEST(ShaderScriptStructure, ConstantValuesReadBackExactly) {
  Compiled c = compileScript(
      "[DEFINES]\nCONST k=0.1,1,-3.25e-7,16777216;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=k;\n");
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_NE(c.text.find("VertexShaderConstant1[0] = { 0.1f,1.0f,-3.25e-07f,16777216.0f };"),
            std::string::npos);
  // The values are read back out of the text and compared with ==, so a single lost digit fails
  // the test.
  VertexMachine m;
  loadConstants(c.text, m);
  EXPECT_EQ(m.c[0][0], 0.1f);
  EXPECT_EQ(m.c[0][2], -3.25e-7f);
  // k is the only declared constant and takes c0, which puts trigo_mod in c1, trigo_cst in c2 and
  // trigo_cst2 in c3.
  EXPECT_EQ(m.c[2][1], 1.57079637f);  // trigo_cst.y, pi/2
  EXPECT_EQ(m.c[3][2], 1.0f / 5040.0f);
}

// The words after each header are that technique's requirements. The two techniques read different
// inputs, so the vertex code shows which was written. The second has no PASS header, and its
// lower-case keyword checks that case is free.
std::string techniques(const char *first, const char *second) {
  return std::string("[TECHNIQUE] ") + first +
         "\n[PASS0]\n[POSITION]\noPos=iPos;\n[PASS1]\n[POSITION]\noPos=iNorm;\n" + "[technique] " + second +
         "\n[POSITION]\noPos=iDiffuse;\n[END]\n";
}

TEST(ShaderScriptStructure, TheFirstTechniqueTheDeviceCanRunIsWritten) {
  struct Case {
    const char *first;
    int flags;
    // Index of the technique expected, counted in script order from 0.
    int chosen;
  } cases[] = {
      {"All cards", 0, 0},
      {"SHADERS", 0, 1},
      {"SHADERS", CAPS_SHADERS, 0},
      {"DOT3 MULTITEXTURE", CAPS_DOT3, 1},
      {"DOT3 MULTITEXTURE", CAPS_DOT3 | CAPS_MULTITEXTURE, 0},
      {"SHADERSX", 0, 0},  // only whole words require
  };
  for (const Case &k : cases) {
    ShaderScriptCompiler c;
    // The capabilities travel in the same flag word as the target. Every required word needs its
    // bit: DOT3 alone does not satisfy "DOT3 MULTITEXTURE".
    ASSERT_TRUE(c.compile(techniques(k.first, "plain"), COMPILE_EFFECT | k.flags));
    EXPECT_EQ(c.selectedTechnique(), k.chosen) << k.first;
    std::string text = c.buildOutputText();
    // The written technique is called T0 whichever one was chosen.
    EXPECT_NE(text.find("TECHNIQUE T0"), std::string::npos);
    // The first technique has two passes, the second one of its own.
    EXPECT_EQ(text.find("PASS P1") != std::string::npos, k.chosen == 0) << k.first;
    EXPECT_EQ(joinLines(vertexCode(text)), k.chosen == 0 ? "mov oPos,v0\n" : "mov oPos,v5\n") << k.first;
  }
  // When no technique fits, the compile still succeeds. The index is -1 and the text holds no
  // technique.
  ShaderScriptCompiler none;
  ASSERT_TRUE(none.compile(techniques("SHADERS", "DOT3"), COMPILE_EFFECT));
  EXPECT_EQ(none.selectedTechnique(), -1);
  EXPECT_EQ(none.buildOutputText(), "\n");
}

// A pass without a vertex section runs that of the pass before; pixel code
// is never inherited; variables restart in every pass.
TEST(ShaderScriptStructure, PassesInheritVertexSections) {
  // Sections are inherited one by one: PASS1 replaces POSITION but keeps the DIFFUSE of PASS0.
  // PASS2 is empty and takes both from PASS1, hence v3 rather than v0.
  const char *script =
      "[TECHNIQUE]\n[PASS0]\n[POSITION]\nt=iPos;oPos=t;\n[DIFFUSE]\noDiffuse=iDiffuse;\n"
      "[SHADER]\nOut=Diffuse;\n[PASS1]\n[POSITION]\nu=iNorm;oPos=u;\n[PASS2]\n[END]\n";
  Compiled c = compileScript(script);
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(joinLines(vertexCode(c.text, 0)), "mov r0,v0\nmov oPos,r0\nmov oD0,v5\n");
  // u gets r0 again, though t held it in the pass before.
  EXPECT_EQ(joinLines(vertexCode(c.text, 1)), "mov r0,v3\nmov oPos,r0\nmov oD0,v5\n");
  EXPECT_EQ(joinLines(vertexCode(c.text, 2)), "mov r0,v3\nmov oPos,r0\nmov oD0,v5\n");
  size_t pixel = 0, count = 0;
  // Searching from one past the last match keeps the loop moving on to the next shader.
  while ((pixel = c.text.find("ps.1.4", pixel + 1)) != std::string::npos)
    count++;
  EXPECT_EQ(count, 1u);
}

// Registers are tied to the input's meaning, not to the order or case of the format words: tex2 is
// v9 even without tex0. MORPH adds a second stream with another position, normal and coordinate
// pair in v1, v4 and v8.
TEST(ShaderScriptStructure, VertexFormatsChooseTheInputDeclarations) {
  struct Case {
    const char *format;
    int flags;
    const char *decl;
    const char *dcl;
  } cases[] = {
      {"XYZ NORMAL TEX0", 0, "float v0[3];\nfloat v3[3];\nfloat v7[2];\n", ""},
      {"tex2 BLEND diffuse SPECULAR tex1 XYZ", 0,
       "float v0[3];\nfloat v1[4];\nubyte v2[4];\nd3dcolor v5[1];\nd3dcolor v6[1];\nfloat v8[2];\nfloat "
       "v9[2];\n",
       ""},
      {"XYZ NORMAL TEX0 MORPH", 0,
       "stream 0;\nfloat v0[3];\nfloat v3[3];\nfloat v7[2];\nstream 1;\nfloat v1[3];\nfloat v4[3];\nfloat "
       "v8[2];\n",
       ""},
      {"XYZ BLEND NORMAL DIFFUSE SPECULAR TEX0 TEX1 TEX2", COMPILE_DCL, "",
       "dcl_position v0\ndcl_blendweight v1\ndcl_blendindices v2\ndcl_normal v3\ndcl_color0 v5\n"
       "dcl_color1 v6\ndcl_texcoord0 v7\ndcl_texcoord1 v8\ndcl_texcoord2 v9\n"},
      {"MORPH", COMPILE_DCL, "",
       "dcl_position0 v0\ndcl_position1 v1\ndcl_normal0 v3\ndcl_normal1 v4\ndcl_texcoord v7\n"},
  };
  for (const Case &k : cases) {
    std::string script =
        std::string("[VERTEXFORMAT]\n") + k.format + "\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=iPos;\n";
    Compiled c = compileScript(script, COMPILE_EFFECT | k.flags);
    ASSERT_TRUE(c.result) << c.error;
    // With COMPILE_DCL the decl block is still written but stays empty, and the inputs are
    // declared by dcl lines in the shader instead.
    EXPECT_EQ(joinLines(linesBetween(c.text, "decl", "}")), std::string("{\n") + k.decl) << k.format;
    // The dcl lines must stand between the version line and the first instruction.
    std::vector<std::string> dcl = linesBetween(c.text, "vs.1.1", "mov oPos,v0");
    EXPECT_EQ(joinLines(dcl), k.dcl) << k.format;
  }
}

// In pixel code Out is r0, PSCONST names are the c registers, and the
// first texld from a computed coordinate is preceded by a phase marker.
TEST(ShaderScriptStructure, PixelShadersSampleAndDefineTheirConstants) {
  // Sampling from t1 needs no phase, but u is computed into r2, so the read through it does.
  // Components missing from a PSCONST are filled with 0, and the vertex constant k leaves no def
  // line. The last statement builds its sum in r4 and moves it to r0 at the end, so Out keeps its
  // old value while the right side is evaluated.
  const char *script =
      "[DEFINES]\nPSCONST p=0.5,0.25;\nPSCONST q=1;\nCONST k=2;\n[TECHNIQUE]\n[PASS0]\n"
      "[POSITION]\noPos=iPos;\n[SHADER]\n"
      "t=sample(1,Tex1);\nu=coord(Tex0);\nOut=sample(2,u);\n"
      "Out=lerp(t,Out,p)*q;\nOut=Out+dotbx2(t,Tex0);\n";
  Compiled c = compileScript(script);
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(joinLines(linesBetween(c.text, "ps.1.4", "};")),
            "\ndef  c0, 0.5,0.25,0.0,0.0\ndef  c1, 1.0,0.0,0.0,0.0\n\n"
            "texld r1,t1\ntexcrd r2.rgb,t0\nphase\ntexld r2,r2\nmov r0,r2\n"
            "lrp r3,r1,r0,c0\nmul r0,r3,c1\nmov r4,r0\ndp3 r3,r1_bx2,t0_bx2\nadd r4,r4,r3\nmov r0,r4\n");
}

// A phase statement in the script is passed on as a marker of its own. Sampling stage 0 into Out
// lands in r0 directly and needs no mov. Diffuse is v0 in pixel code, whereas vertex code reads
// iDiffuse from v5.
TEST(ShaderScriptStructure, PixelCodeMarksPhases) {
  Compiled c =
      compileScript("[TECHNIQUE]\n[PASS0]\n[SHADER]\nOut=sample(0,Tex0);\nphase;\nOut=mul(Out,Diffuse);\n");
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(joinLines(linesBetween(c.text, "ps.1.4", "};")), "\n\ntexld r0,t0\nphase\nmul r0,r0,v0\n");
}

}  // namespace
