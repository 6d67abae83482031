// The ARB vertex-program target: the program of the tube script line by
// line, the ARB form of each construct, what the target refuses, and a
// check of the grammar over every program of the tables.
#include <gtest/gtest.h>

#include "arb_check.h"
#include "equivalence_cases.h"
#include "logo_scripts.h"
#include "shader_test_util.h"

namespace {

const char *TUBE_PROGRAM =
    "!!ARBvp1.0\n"
    "PARAM WORLD[4] = { state.matrix.program[0] };\n"
    "PARAM VIEWPROJ[4] = { state.matrix.program[1] };\n"
    "PARAM zero = { 0.0,0.0,0.0,0.0 };\n"
    "PARAM one = { 1.0,1.0,1.0,1.0 };\n"
    "PARAM half = { 0.5,0.0,0.0,0.0 };\n"
    "PARAM alpha = program.env[0];\n"
    "PARAM color = program.env[1];\n"
    "PARAM trigo_mod = { 3.1415927,0.15915494,6.2831855,4.712389 };\n"
    "PARAM trigo_cst = { 0.0,1.5707964,1.0,3.1415927 };\n"
    "PARAM trigo_cst2 = { 0.16666667,0.008333334,0.0001984127,0.0 };\n"
    "PARAM trigo_cst3 = { 0.33333334,0.13333334,0.053968254,0.0 };\n"
    "PARAM trigo_cst4 = { -0.33333334,0.2,-0.14285715,0.0 };\n"
    "PARAM multipliers1 = { 2.0,3.0,4.0,5.0 };\n"
    "PARAM multipliers2 = { 6.0,7.0,8.0,9.0 };\n"
    "\n"
    "TEMP r0;\nTEMP r1;\nTEMP r2;\nTEMP r3;\nTEMP r4;\n"
    "\n"
    "ATTRIB iPos = vertex.attrib[0];\n"
    "ATTRIB iNorm = vertex.attrib[2];\n"
    "ATTRIB iTexture0 = vertex.attrib[8];\n"
    "\n"
    "OUTPUT oPos = result.position;\n"
    "OUTPUT oDiffuse = result.color;\n"
    "OUTPUT oTexture0 = result.texcoord[0];\n"
    "\n"
    "ADDRESS A0;\n"
    "\n"
    "DP4 r0.x,iPos,WORLD[0];\nDP4 r0.y,iPos,WORLD[1];\nDP4 r0.z,iPos,WORLD[2];\nDP4 r0.w,iPos,WORLD[3];\n"
    "DP3 r1.x,iNorm,WORLD[0];\nDP3 r1.y,iNorm,WORLD[1];\nDP3 r1.z,iNorm,WORLD[2];\n"
    "MOV r1.w,trigo_cst.x;\n"
    "DP4 oPos.x,r0,VIEWPROJ[0];\nDP4 oPos.y,r0,VIEWPROJ[1];\nDP4 oPos.z,r0,VIEWPROJ[2];\n"
    "DP4 oPos.w,r0,VIEWPROJ[3];\n"
    "MOV r2,color;\n"
    "MUL oDiffuse,alpha,r2;\n"
    "MOV oDiffuse.w,one.x;\n"
    "MOV r4.x,half.x;\nMUL r3.x,half.x,r1.x;\nADD r4.x,r4.x,r3.x;\nMOV oTexture0.x,r4.x;\n"
    "MOV r4.y,half.x;\nMUL r3.y,half.x,r1.y;\nADD r4.y,r4.y,r3.y;\nMOV oTexture0.y,r4.y;\n"
    "END\n";

TEST(ShaderArbTarget, TubeScriptGivesItsProgram) {
  Compiled c = compileScript(tubeScript(), COMPILE_ARB);
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(c.text, TUBE_PROGRAM);
  // The effect flag as well keeps the ARB form of the values.
  Compiled both = compileScript(tubeScript(), COMPILE_ARB | COMPILE_EFFECT);
  EXPECT_EQ(both.text, TUBE_PROGRAM);
}

TEST(ShaderArbTarget, EachPassIsAProgramOfItsOwn) {
  ShaderScriptCompiler c;
  ASSERT_TRUE(c.compile(lightShaftScript(), COMPILE_ARB)) << c.errorText();
  ASSERT_EQ(c.passCount(), 2);
  std::string p0 = c.buildOutputText(0), p1 = c.buildOutputText(1);
  EXPECT_NE(p0.find("PARAM Light = program.env[1];"), std::string::npos) << p0;
  EXPECT_NE(p0.find("RSQ r10,r9.w;"), std::string::npos) << p0;
  EXPECT_EQ(p0, p1);  // the second pass has the same code
  EXPECT_EQ(c.buildOutputText(2).find("TEMP"), std::string::npos);
}

// The program of a script whose [DEFINES] and code are given, and the
// lines it must hold, in order.
struct Row {
  std::string script;
  std::vector<std::string> lines;
};

std::string arbScript(const std::string &defines, const std::string &sections,
                      const char *format = "XYZ NORMAL TEX0") {
  return std::string("[VERTEXFORMAT]\n") + format + "\n[DEFINES]\n" + defines + "[TECHNIQUE]\n[PASS0]\n" +
         sections + "[END]\n";
}

TEST(ShaderArbTarget, ConstructsTakeTheirArbForms) {
  const std::string d = DEFINES;  // M, a, b, n, arr[3]
  const Row rows[] = {
      // Declarations: arrays bind environment rows, a DWORD too.
      {arbScript(d + "DWORD flags;\nMATRIX bones[3];\n", "[POSITION]\noPos=iPos*4bones[2];\n"),
       {"PARAM M[4] = { state.matrix.program[0] };", "PARAM a = program.env[0];",
        "PARAM arr[3] = { program.env[3..5] };", "PARAM flags = program.env[6];",
        "PARAM bones[12] = { program.env[7..18] };", "DP4 oPos.x,iPos,bones[8];",
        "DP4 oPos.w,iPos,bones[11];"}},
      {arbScript("CONST small=0.00001,-2.5,1e10;\n", "[POSITION]\noPos=small;\n"),
       {"PARAM small = { 1.0e-05,-2.5,1.0e+10,0.0 };"}},
      // Scalar sources carry one letter: w when the text gives none.
      {vertexScript("oPos=a/b;"), {"RCP r0,b.w;", "MUL oPos,a,r0;"}},
      // log2 takes the logarithm of the magnitude, as vs.1.1's log does.
      {vertexScript("oPos=exp2(a);oTexture0=log2(b.xy);"),
       {"EX2 oPos,a.w;", "MAX r0,b.xyyy,-b.xyyy;", "LG2 oTexture0,r0.w;"}},
      {vertexScript("oPos=rsq(a);"), {"RSQ r0,a.w;", "MOV oPos,r0;"}},
      {vertexScript("oPos=floor(a);"),
       {"EXP r0.y,a.x;", "ADD oPos.x,-r0.y,a.x;", "EXP r0.y,a.w;", "ADD oPos.w,-r0.y,a.w;"}},
      // Selectors: one or four letters of xyzw.
      {vertexScript("oPos=a.xy;oTexture0=b.rgb;oTexture1.xz=n.zyx;"),
       {"MOV oPos,a.xyyy;", "MOV oTexture0,b.xyzz;", "MOV oTexture1.xz,n.zyxx;"}},
      {vertexScript("oPos=a^b;"), {"MUL r0,a.yzxw,b.zxyw;", "MAD oPos,-a.zxyw,b.yzxw,r0;"}},
      {vertexScript("oPos=max(1-a,b);"), {"ADD r0,trigo_cst.z,-a;", "MAX oPos,r0,b;"}},
      // Indexes: elements of arrays, relative through A0.
      {vertexScript("oPos=arr[2];oTexture0=arr[a.x];oTexture1=arr[a.x+b.x];"),
       {"MOV oPos,arr[2];", "ARL A0.x,a.x;", "MOV oTexture0,arr[A0.x];", "ADD r0,a.x,b.x;", "ARL A0.x,r0.x;",
        "MOV oTexture1,arr[A0.x];"}},
      {arbScript("MATRIX bones[2];\nVECTOR i;\n", "[POSITION]\noPos=iPos*4bones[i.x];\n"),
       {"ARL A0.x,i.x;", "DP4 oPos.x,iPos,bones[A0.x+0];", "DP4 oPos.w,iPos,bones[A0.x+3];"}},
      {vertexScript("oPos.xy=iPos*4M;oPos.zw=a;"),
       {"DP4 oPos.x,iPos,M[0];", "DP4 oPos.y,iPos,M[1];", "MOV oPos.zw,a;"}},
      // A transform into the register of its source goes through a temporary.
      {vertexScript("t=iPos;t=t.yxzw*4M;oPos=t;"), {"DP4 r1.x,r0.yxzw,M[0];", "MOV r0,r1;"}},
      // Outputs: oDiffuse is the primary colour beside a specular one; an
      // output or input the code uses outside its section is declared.
      {arbScript(d, "[DIFFUSE]\noDiffuse=a;\n[SPECULAR]\noSpecular=b;\n"),
       {"OUTPUT oDiffuse = result.color.primary", "OUTPUT oSpecular = result.color.secondary"}},
      {arbScript(d, "[DIFFUSE]\noDiffuse=a;\n"), {"OUTPUT oDiffuse = result.color;"}},
      {arbScript(d, "[POSITION]\noPos=iTexture2;oTexture3=iPos2;\n"),
       {"ATTRIB iPos = vertex.attrib[0];", "ATTRIB iTexture2 = vertex.attrib[10];",
        "ATTRIB iPos2 = vertex.attrib[1];", "OUTPUT oPos = result.position;",
        "OUTPUT oTexture3 = result.texcoord[3];"}},
      {arbScript(d, "[POSITION]\noPos=iPos;\n", "XYZ NORMAL TEX0 MORPH DIFFUSE"),
       {"ATTRIB iPos = vertex.attrib[0];", "ATTRIB iPos2 = vertex.attrib[1];",
        "ATTRIB iNorm = vertex.attrib[2];", "ATTRIB iNorm2 = vertex.attrib[3];",
        "ATTRIB iTexture0 = vertex.attrib[8];", ""}},
      {arbScript(d, "[POSITION]\noPos=iPos;\n", "XYZ BLEND SPECULAR TEX1"),
       {"ATTRIB iPos = vertex.attrib[0];", "ATTRIB iWeights = vertex.attrib[1];",
        "ATTRIB iWIndices = vertex.attrib[6];", "ATTRIB iSpecular = vertex.attrib[4];",
        "ATTRIB iTexture1 = vertex.attrib[9];", ""}},
  };
  for (const Row &r : rows) {
    Compiled c = compileScript(r.script, COMPILE_ARB);
    ASSERT_TRUE(c.result) << r.script << "\n" << c.error;
    std::vector<std::string> lines = textLines(c.text);
    size_t at = 0;
    for (const std::string &want : r.lines) {
      std::string w = want.empty() || want.back() == ';' ? want : want + ";";
      while (at < lines.size() && lines[at] != w)
        at++;
      EXPECT_LT(at, lines.size()) << "missing, or out of order: '" << w << "' in\n" << c.text;
    }
    EXPECT_EQ(arb_check::check(c.text), "") << c.text;
  }
}

// What the ARB grammar cannot hold is refused with a message, not written.
TEST(ShaderArbTarget, RefusesWhatNoProgramCanHold) {
  std::string nineMatrices;
  for (int i = 0; i < 9; i++)
    nineMatrices += "MATRIX m" + std::to_string(i) + ";\n";
  const struct {
    std::string script, message;
  } rows[] = {
      {arbScript(nineMatrices, "[POSITION]\noPos=iPos;\n"), "at most 8 single matrices"},
      {arbScript("VECTOR state;\n", "[POSITION]\noPos=iPos;\n"), "word of the ARB program grammar"},
      {arbScript("CONST r1=1;\n", "[POSITION]\noPos=iPos;\n"), "register name of the ARB program"},
      {arbScript("VECTOR iNorm;\n", "[POSITION]\noPos=iPos;\n"), "register name of the ARB program"},
      {arbScript("CONST oTexture1;\n", "[POSITION]\noPos=iPos;\n"), "register name of the ARB program"},
      {arbScript("VECTOR v;\nCONST v=1;\n", "[POSITION]\noPos=v;\n"), "declared twice"},
      {vertexScript("oPos=a[b.x];"), "neither a MATRIX nor an array"},
      {vertexScript("oPos=arr[3];"), "has 3 elements"},
      {vertexScript("oPos=a[0];"), "not a declared array"},
      {vertexScript("oPos=Address;"), "cannot be read"},
      {vertexScript("oPos.yx=a;"), "order xyzw"},
      {vertexScript("oPos=iPos*4a;"), "not a MATRIX"},
      {vertexScript("oPos=M;"), "reads one of its rows"},
      {vertexScript("oPos=arr+a;"), "reads one of its rows"},
  };
  for (const auto &r : rows) {
    Compiled c = compileScript(r.script, COMPILE_ARB);
    EXPECT_FALSE(c.result) << r.message;
    EXPECT_NE(c.error.find(r.message), std::string::npos) << c.error;
    EXPECT_EQ(c.text, "") << r.message;
  }
}

// Every program of the tables and of the logo scripts is well formed.
TEST(ShaderArbTarget, EveryProgramOfTheTablesIsWellFormed) {
  std::vector<std::string> scripts = {tubeScript(), lightShaftScript()};
  for (const EquivalenceCase &c : equivalenceCases())
    scripts.push_back(c.script);
  for (const std::string &s : scripts) {
    ShaderScriptCompiler c;
    ASSERT_TRUE(c.compile(s, COMPILE_ARB)) << s << "\n" << c.errorText();
    for (int p = 0; p < c.passCount(); p++)
      EXPECT_EQ(arb_check::check(c.buildOutputText(p)), "") << c.buildOutputText(p);
  }
}

}  // namespace
