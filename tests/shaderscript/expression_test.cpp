// Vertex code in, instruction lines out: every operator, operand form and
// built-in, written by hand from the language's rules. Registers follow
// DEFINES (a c4, b c5, n c6, trigo_cst c11, ...).
#include <gtest/gtest.h>

#include <cmath>

#include "shader_test_util.h"
#include "support/shader_eval.h"

namespace {

struct CodeCase {
  const char *code;
  const char *lines;
};

const CodeCase OPERATORS[] = {
    {"oPos=a+b;", "mov r0,c5\nadd oPos,c4,r0\n"},
    {"oPos=a-b;", "mov r0,c5\nsub oPos,c4,r0\n"},
    {"oPos=a*b;", "mov r0,c5\nmul oPos,c4,r0\n"},
    {"oPos=a|b;", "mov r0,c5\ndp3 oPos,c4,r0\n"},
    {"oPos=a/b;", "rcp r0,c5.w\nmul oPos,c4,r0\n"},
    {"oPos=a^b;", "mov r0,c5\nmul r1,c4.yzxw,r0.zxyw\nmad oPos,-c4.zxyw,r0.yzxw,r1\n"},
    {"oPos=iPos*4M;", "m4x4 oPos,v0,c0\n"},
    {"oPos=iNorm*3M;", "m3x3 oPos,v3,c0\nmov oPos.w,c11.x\n"},
    // A leading sign splits off an empty left operand, which reads zero.
    {"oPos=-a;", "mov r0,c4\nsub oPos,c11.x,r0\n"},
    {"oPos=a+-b;", "mov r0,c5\nadd oPos,c4,-r0\n"},
    {"oPos=a+b+-n;", "mov r1,c4\nadd r1,r1,c5\nadd r1,r1,c11.x\nsub r1,r1,c6\nmov oPos,r1\n"},
    {"oPos=();", "mov oPos,c11.x\n"},
    {"oPos=;", "mov oPos,c11.x\n"},
    // Chains sum left to right; products bind before sums; the
    // multiplicative operators have no precedence among themselves.
    {"oPos=a-b+a;", "mov r1,c4\nsub r1,r1,c5\nadd r1,r1,c4\nmov oPos,r1\n"},
    {"oPos=a+b*a;", "mov r1,c4\nmov r0,c4\nmul r0,c5,r0\nadd r1,r1,r0\nmov oPos,r1\n"},
    {"oPos=a*b-a;", "mov r0,c5\nmul r0,c4,r0\nsub oPos,r0,c4\n"},
    {"oPos=a*b|n;", "mov r1,c6\ndp3 r0,c5,r1\nmul oPos,c4,r0\n"},
    {"oPos=(a+b)*n;", "mov r0,c5\nadd r0,c4,r0\nmul oPos,r0,c6\n"},
    {"oPos=((a));", "mov oPos,c4\n"},
    // Lone digits 2 to 9 read the multiplier constants.
    {"oPos=2;", "mov oPos,c15.x\n"},
    {"oPos=a*(9);", "mov r1,c16.w\nmul oPos,c4,r1\n"},
    // Selectors, masks and modifiers.
    {"oPos.xy=a.zw;", "mov oPos.xy,c4.zw\n"},
    {"oPos.w=a.x*b.y;", "mov r0,c5.y\nmul oPos.w,c4.x,r0\n"},
    // A sum's temporaries write the destination's components.
    {"oPos.y=a+b*n;", "mov r1.y,c4\nmov r0.y,c6\nmul r0.y,c5,r0\nadd r1.y,r1.y,r0.y\nmov oPos.y,r1.y\n"},
    {"oPos.xz=a*b-n;", "mov r0.xz,c5\nmul r0.xz,c4,r0\nsub oPos.xz,r0.xz,c6\n"},
    // 1- is a pixel-code modifier: vertex code computes the complement.
    {"oPos=max(-a,1-b);", "mov r0,c5\nadd r0,c11.z,-r0\nmax oPos,-c4,r0\n"},
    // Arrays: a constant index names the element, any other is loaded
    // into a0.x.
    {"oPos=arr[2];", "mov oPos,c9\n"},
    {"oPos=arr[a.x].y;", "mov a0.x,c4.x\nmov oPos,c[7+a0.x].y\n"},
    {"oPos=arr[a.x+b.x];", "mov r0,c5.x\nadd r0,c4.x,r0\nmov a0.x,r0.x\nmov oPos,c[7+a0.x]\n"},
    // Named variables take r0, r1, ... in statement order; temporaries
    // start above them in every statement.
    {"t=a;oPos=t*b;", "mov r0,c4\nmul oPos,r0,c5\n"},
    {"t=a;t=t;oPos=t;", "mov r0,c4\nmov oPos,r0\n"},
    {"t=iPos;t=t*4M;oPos=t;", "mov r0,v0\nm4x4 r1,r0,c0\nmov r0,r1\nmov oPos,r0\n"},
    {"t=a;t=t^b;oPos=t;",
     "mov r0,c4\nmul r2,r0.yzxw,c5.zxyw\nmad r1,-r0.zxyw,c5.yzxw,r2\nmov r0,r1\nmov oPos,r0\n"},
    {"t=a;u=b;oPos=t+u*t;", "mov r0,c4\nmov r1,c5\nmov r3,r0\nmul r2,r1,r0\nadd r3,r3,r2\nmov oPos,r3\n"},
    // A division or rsq reads one component of a plain register; a
    // selected source is moved first.
    {"oPos=a/b.x;", "mov r0,c5.x\nrcp r1,r0.w\nmul oPos,c4,r1\n"},
    // vs.1.1 reads one constant and one input register in an instruction:
    // a second is moved first, into the destination when the instruction
    // works per component and reads nothing else there, else into a new
    // temporary; a cross product parts its operands once.
    {"oPos=iPos+iNorm;", "mov r0,v3\nadd oPos,v0,r0\n"},
    {"t=a-b;oPos=t;", "mov r0,c5\nsub r0,c4,r0\nmov oPos,r0\n"},
    {"oPos=iPos*iNorm-a;", "mov r0,v3\nmul r0,v0,r0\nsub oPos,r0,c4\n"},
    {"oPos=iPos^b;", "mul r0,v0.yzxw,c5.zxyw\nmad oPos,-v0.zxyw,c5.yzxw,r0\n"},
    {"oPos=arr[a.x]*4M;", "mov a0.x,c4.x\nmov r1,c[7+a0.x]\nm4x4 oPos,r1,c0\n"},
    {"oPos=arr[a.x]+b;", "mov a0.x,c4.x\nmov r1,c5\nadd oPos,c[7+a0.x],r1\n"},
    // A cross product into some components takes its partial products in
    // those components only.
    {"t=a;oPos.xy=t^b;", "mov r0,c4\nmul r1.xy,r0.yzxw,c5.zxyw\nmad oPos.xy,-r0.zxyw,c5.yzxw,r1\n"},
    // Names that begin with a built-in's name are variables.
    {"inverse=a;oPos=inverse;", "mov r0,c4\nmov oPos,r0\n"},
    {"sinus=a;tangent=sinus*b;oPos=tangent;", "mov r0,c4\nmul r1,r0,c5\nmov oPos,r1\n"},
};

const CodeCase BUILTINS[] = {
    {"oPos=mul(a,b);", "mov r0,c5\nmul oPos,c4,r0\n"},
    {"oPos=dot(a,b);", "mov r0,c5\ndp3 oPos,c4,r0\n"},
    {"oPos=dot(a+b,n);", "mov r0,c5\nadd r0,c4,r0\ndp3 oPos,r0,c6\n"},
    {"oPos=rsq(a);", "rsq r0,c4.w\nmov oPos,r0\n"},
    {"t=a;t=rsq(a|b);oPos=t;", "mov r0,c4\nmov r1,c5\ndp3 r0,c4,r1\nrsq r2,r0.w\nmov r0,r2\nmov oPos,r0\n"},
    {"oPos=normalise(a);", "dp3 r0,c4,c4\nrsq r0,r0.w\nmul oPos,c4,r0\n"},
    {"oPos=norme(a);", "dp3 r0,c4,c4\nrsq r0,r0.w\nrcp oPos,r0.w\n"},
    {"oPos=inv(a);", "dp3 r0,c4,c4\nrsq oPos,r0.w\n"},
    {"oPos=lit(a);", "lit oPos,c4\n"},
    {"oPos=log2(a);", "log oPos,c4\n"},
    {"oPos=exp2(a);", "exp oPos,c4\n"},
    {"oPos=tgt(a,n);", "mov r1,c6\ndp3 r0,c4,r1\nmov r2,c4\nmad oPos,-r0,c6,r2\n"},
    {"oPos=max(a,b);", "mov r0,c5\nmax oPos,c4,r0\n"},
    {"oPos=min(a,b);", "mov r0,c5\nmin oPos,c4,r0\n"},
    {"oPos=max(a+b,n);", "mov r0,c5\nadd r0,c4,r0\nmax r0,r0,c6\nmov oPos,r0\n"},
    {"oPos=min(a,b+n);", "mov r0,c6\nadd r0,c5,r0\nmin r0,c4,r0\nmov oPos,r0\n"},
    {"oPos=sge(a,b);", "mov r0,c5\nsge oPos,c4,r0\n"},
    {"s=sge((a|b),n);oPos=s;", "mov r1,c5\ndp3 r0,c4,r1\nsge r0,r0,c6\nmov oPos,r0\n"},
    {"oPos=floor(a);",
     "expp r0.y,c4.x\nadd oPos.x,-r0.y,c4.x\nexpp r0.y,c4.y\nadd oPos.y,-r0.y,c4.y\n"
     "expp r0.y,c4.z\nadd oPos.z,-r0.y,c4.z\nexpp r0.y,c4.w\nadd oPos.w,-r0.y,c4.w\n"},
    {"oPos=sge(a+b,n);", "mov r0,c5\nadd r0,c4,r0\nsge r0,r0,c6\nmov oPos,r0\n"},
    {"oPos.x=sin(a);",
     "mov r1.x,c10.x\nadd r1.x,c4.x,r1\nmul r1.x,r1.x,c10.y\nexpp r0.y,r1.x\nmad r1.w,r0.y,c10.z,-c10.x\n"
     "sge r1.x,r1.w,c11.x\nadd r0.y,c11.z,-r1.x\nmul r0.x,r1.w,r1.x\nmad r0.x,-r1.w,r0.y,r0.x\n"
     "sge r0.y,r0.x,c11.y\nadd r0.z,c11.w,-r0.x\nadd r0.w,c11.z,-r0.y\nmul r1.y,r0.x,r0.w\n"
     "mad r1.y,r0.z,r0.y,r1.y\nslt r1.z,r1.w,c11.x\nadd r1.x,r1.x,-r1.z\nmul r0.x,r1.y,r1.y\n"
     "mul r0.y,r0.x,r1.y\nmul r0.z,r0.x,r0.y\nmad r0.x,-r0.y,c12.x,r1.y\nmad r0.x,r0.z,c12.y,r0.x\n"
     "mul oPos.x,r1.x,r0.x\n"},
    {"oPos.z=cos(a.z);",
     "mov r1.x,c10.w\nadd r1.x,c4.z,r1\nmul r1.x,r1.x,c10.y\nexpp r0.y,r1.x\nmad r1.w,r0.y,c10.z,-c10.x\n"
     "sge r1.x,r1.w,c11.x\nadd r0.y,c11.z,-r1.x\nmul r0.x,r1.w,r1.x\nmad r0.x,-r1.w,r0.y,r0.x\n"
     "sge r0.y,r0.x,c11.y\nadd r0.z,c11.w,-r0.x\nadd r0.w,c11.z,-r0.y\nmul r1.y,r0.x,r0.w\n"
     "mad r1.y,r0.z,r0.y,r1.y\nslt r1.z,r1.w,c11.x\nadd r1.x,r1.x,-r1.z\nmul r0.x,r1.y,r1.y\n"
     "mul r0.y,r0.x,r1.y\nmul r0.z,r0.x,r0.y\nmad r0.x,-r0.y,c12.x,r1.y\nmad r0.x,r0.z,c12.y,r0.x\n"
     "mul oPos.z,r1.x,r0.x\n"},
    {"oPos=interpolation(a,b,iPos,iNorm,M);", "mul r0,c4,v0\nmad r0,c5,v3,r0\nm4x4 oPos,r0,c0\n"},
    {"oPos=normal_interpolation(a,b,iPos,iNorm,M);",
     "mul r0.xyz,c4,v0\nmad r0.xyz,c5,v3,r0\nm3x3 oPos,r0,c0\nmov oPos.w,c11.x\n"},
};

// Pixel code: Out is r0, the PSCONST p, q are c0, c1, and t is r1.
const CodeCase PIXEL_BUILTINS[] = {
    {"Out=mul_x2(Tex0,p);", "mul_x2 r0,t0,c0\n"},
    {"Out=mul_sat(Tex0,p);", "mul_sat r0,t0,c0\n"},
    {"Out=mul(Tex0,p);", "mul r0,t0,c0\n"},
    {"Out=dot_sat(Tex0,p);", "dp3_sat r0,t0,c0\n"},
    {"Out=dotbx2(Tex0,Diffuse);", "dp3 r0,t0_bx2,v0_bx2\n"},
    {"Out=dot(Tex0,p+q);", "add r1,c0,c1\ndp3 r0,t0,r1\n"},
    {"Out=lerp_sat(Tex0,p,q);", "lrp_sat r0,t0,c0,c1\n"},
    {"Out=lerp(Tex0,Tex1,Diffuse.a);", "lrp r0,t0,t1,v0.a\n"},
    {"Out=coord(Tex2);", "texcrd r0.rgb,t2\n"},
    {"t=coord(Tex2);Out.xy=coord(Tex3);Out.z=t.z;", "texcrd r1.rgb,t2\ntexcrd r0.xy,t3\nmov r0.z,r1.z\n"},
    {"Out=sample(1,Tex1);", "texld r1,t1\nmov r0,r1\n"},
    // A dependent read marks the phase once; the variable in the stage's
    // register may go when it is not read again.
    {"t=coord(Tex0);u=coord(Tex1);Out=sample(1,t);Out=Out*sample(2,u);",
     "texcrd r1.rgb,t0\ntexcrd r2.rgb,t1\nphase\ntexld r1,r1\nmov r0,r1\ntexld r2,r2\nmul r0,r0,r2\n"},
    {"Out=tgt(Tex0,p);", "dp3 r1,t0,c0\nmad r0,-r1,c0,t0\n"},
    {"Out=Tex0^Tex1;", "mul r1,t0.yzxw,t1.zxyw\nmad r0,-t0.zxyw,t1.yzxw,r1\n"},
};

std::string codeOf(const char *code) {
  Compiled c = compileScript(vertexScript(code));
  EXPECT_TRUE(c.result) << code << ": " << c.error;
  return joinLines(vertexCode(c.text));
}

TEST(ShaderExpressions, OperatorsAndOperandsCompileToTheirLines) {
  for (const CodeCase &k : OPERATORS)
    EXPECT_EQ(codeOf(k.code), k.lines) << k.code;
}

TEST(ShaderExpressions, BuiltinsCompileToTheirLines) {
  for (const CodeCase &k : BUILTINS)
    EXPECT_EQ(codeOf(k.code), k.lines) << k.code;
}

TEST(ShaderExpressions, PixelBuiltinsCompileToTheirLines) {
  for (const CodeCase &k : PIXEL_BUILTINS) {
    std::string script =
        std::string("[DEFINES]\nPSCONST p=0.5;\nPSCONST q=1;\n[TECHNIQUE]\n[PASS0]\n[SHADER]\n") + k.code +
        "\n";
    Compiled c = compileScript(script);
    ASSERT_TRUE(c.result) << k.code << ": " << c.error;
    std::vector<std::string> lines = linesBetween(c.text, "ps.1.4", "};");
    ASSERT_GE(lines.size(), 4u) << k.code;
    lines.erase(lines.begin(), lines.begin() + 4);  // the blank, two defs, the blank
    EXPECT_EQ(joinLines(lines), k.lines) << k.code;
  }
}

// A name that begins with a built-in's name calls that built-in when "("
// follows it (a name without "(" is a variable, above).
TEST(ShaderExpressions, LongerNamesCallTheBuiltinTheyBeginWith) {
  const char *const calls[][2] = {
      {"oPos=cosine(a.x);", "oPos=cos(a.x);"},    {"oPos=inverse(a);", "oPos=inv(a);"},
      {"oPos=tangent(a);", "oPos=tan(a);"},       {"oPos=atangent(a);", "oPos=atan(a);"},
      {"oPos=asinus(a);", "oPos=asin(a);"},       {"oPos=normalised(a);", "oPos=normalise(a);"},
      {"oPos=maximum(a,b);", "oPos=max(a,b);"},   {"oPos=dotty(a,b);", "oPos=dot(a,b);"},
      {"oPos=a*sinus(a+b);", "oPos=a*sin(a+b);"},
  };
  for (const auto &call : calls)
    for (int flags : {COMPILE_EFFECT, COMPILE_ARB}) {
      Compiled longer = compileScript(vertexScript(call[0]), flags),
               shorter = compileScript(vertexScript(call[1]), flags);
      ASSERT_TRUE(longer.result) << call[0] << ": " << longer.error;
      EXPECT_EQ(longer.text, shorter.text) << call[0];
    }
  Compiled interpreted = compileScript(vertexScript("oDiffuse=cosine(a.x);"), COMPILE_INTERPRETER);
  EXPECT_TRUE(interpreted.result) << interpreted.error;
  // The called name is a name: a selector or other text before "(" is not.
  EXPECT_NE(compileScript(vertexScript("oPos=cos.x(a);")).error.find("unknown function 'cos.x'"),
            std::string::npos);
}

// asin and acos take the arc series x + x^3/6 + 3x^5/40 + 5x^7/112, from a
// constant of their own that only scripts calling them declare.
TEST(ShaderExpressions, ArcSeriesUseTheirOwnConstant) {
  Compiled c = compileScript(vertexScript("oPos=acos(a);"));
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_NE(c.text.find("VertexShaderConstant1[17] = { 0.16666667f,0.075f,0.04464286f,0.0f };"),
            std::string::npos);
  EXPECT_EQ(joinLines(vertexCode(c.text)),
            "mov r1.x,c4.x\nmul r1.y,r1.x,r1.x\nmul r1.z,r1.y,r1.x\nmul r1.w,r1.z,r1.y\nmul r1.y,r1.w,r1.y\n"
            "mad r1.x,c17.x,r1.z,r1.x\nmad r1.x,c17.y,r1.w,r1.x\nmad r1.x,c17.z,r1.y,r1.x\n"
            "add r0.x,c11.y,-r1.x\nmov r0.yzw,r0.x\nmov oPos,r0\n");
  Compiled plain = compileScript(vertexScript("oPos=atan(a);"));
  EXPECT_EQ(plain.text.find("[17]"), std::string::npos);
}

TEST(ShaderExpressions, MacrosBindEveryParameter) {
  const CodeCase cases[] = {
      {"[MACROS]\nsq(v){\nw=v*v;\nw\n}\n", "mov r0,c4\nmul r1,r0,r0\nmov oPos,r1\n"},
      {"[MACROS]\nadd2(p,q){\ns=p+q;\ns\n}\n", "mov r0,c4\nmov r1,c5\nadd r2,r0,r1\nmov oPos,r2\n"},
  };
  const char *calls[] = {"oPos=sq(a);", "oPos=add2(a,b);"};
  for (int i = 0; i < 2; i++) {
    Compiled c = compileScript(vertexScript(calls[i], cases[i].code));
    ASSERT_TRUE(c.result) << c.error;
    EXPECT_EQ(joinLines(vertexCode(c.text)), cases[i].lines) << calls[i];
  }
  // Two definitions in one section; an argument that is an expression is
  // computed before the call.
  Compiled two = compileScript(
      vertexScript("oPos=twice(a+b)-sq(n);", "[MACROS]\nsq(v){\nw=v*v;\nw\n}\ntwice(x){\ny=x+x;\ny\n}\n"));
  ASSERT_TRUE(two.result) << two.error;
  EXPECT_EQ(
      joinLines(vertexCode(two.text)),
      "mov r2,c5\nadd r2,c4,r2\nmov r3,r2\nadd r4,r3,r3\nmov r1,r4\nmov r5,c6\nmul r6,r5,r5\nsub r1,r1,r6\n"
      "mov oPos,r1\n");
}

// A macro that assigns an output the code reads back writes a variable of
// the pass: its register stays apart from the call's parameters and
// temporaries, directly and through a macro calling the macro, however
// much of the caller's expression is pending. a = (1, 2, 3, 4),
// b = (-2, 0.5, 1, 2), iPos = (0.5, -1, 2, 1).
TEST(ShaderExpressions, MacroOutputsKeepRegistersOfTheirOwn) {
  struct Case {
    const char *code;
    Vec4 oT0, oT1;
  };
  const char *macros = "[MACROS]\nf(p){\noTexture0=p*p;\np\n}\ng(q){\nh=f(q)+q;\nh\n}\n";
  const Case cases[] = {
      {"t=f(a);u=oTexture0;oTexture1=t+u;", {1, 4, 9, 16}, {2, 6, 12, 20}},
      {"oTexture1=b*iPos+f(a);t=oTexture0;oPos=t;", {1, 4, 9, 16}, {0, 1.5f, 5, 6}},
      {"t=g(b);oTexture1=t-oTexture0;", {4, 0.25f, 1, 4}, {-8, 0.75f, 1, 0}},
  };
  for (const Case &k : cases) {
    Compiled c = compileScript(vertexScript(k.code, macros));
    ASSERT_TRUE(c.result) << k.code << ": " << c.error;
    VertexMachine m;
    loadConstants(c.text, m);
    m.c[4] = {1, 2, 3, 4};
    m.c[5] = {-2, 0.5f, 1, 2};
    m.v[0] = {0.5f, -1, 2, 1};
    ASSERT_TRUE(runVertexCode(vertexCode(c.text), m)) << k.code << ": " << m.error;
    for (int j = 0; j < 4; j++) {
      EXPECT_NEAR(m.oT[0][j], k.oT0[j], 1e-5f) << k.code << " oTexture0."
                                               << "xyzw"[j];
      EXPECT_NEAR(m.oT[1][j], k.oT1[j], 1e-5f) << k.code << " oTexture1."
                                               << "xyzw"[j];
    }
  }
}

TEST(ShaderExpressions, IfElseBlendsBothAssignments) {
  Compiled c = compileScript(vertexScript("t=a;if(a>b){t=n;}else{t=b;}oPos=t;"));
  ASSERT_TRUE(c.result) << c.error;
  EXPECT_EQ(joinLines(vertexCode(c.text)),
            "mov r0,c4\nmov r1.x,c5\nsge r1.x,c4,r1\nsub r1.y,c11.z,r1.x\nmul r2,c6,r1.x\nmov r3,r2\n"
            "mul r2,c5,r1.y\nadd r3,r3,r2\nmov r0,r3\nmov oPos,r0\n");
  // a<b compares the other way; a variable set in one block keeps its
  // value in the other.
  Compiled lt = compileScript(vertexScript("t=a;if(a<b){t=n;}oPos=t;"));
  ASSERT_TRUE(lt.result) << lt.error;
  std::vector<std::string> code = vertexCode(lt.text);
  ASSERT_GE(code.size(), 7u);
  EXPECT_EQ(code[2], "sge r1.x,c5,r1");
  EXPECT_EQ(code[6], "mul r2,r0,r1.y");
  // An output assigned in one block keeps its value in the other: the
  // code computes it in a variable, moved to the output at the end.
  Compiled out = compileScript(vertexScript("oPos=a;if(a>b){oPos=b;}"));
  ASSERT_TRUE(out.result) << out.error;
  EXPECT_EQ(joinLines(vertexCode(out.text)),
            "mov r0,c4\nmov r1.x,c5\nsge r1.x,c4,r1\nsub r1.y,c11.z,r1.x\nmul r2,c5,r1.x\nmov r3,r2\n"
            "mul r2,r0,r1.y\nadd r3,r3,r2\nmov r0,r3\nmov oPos,r0\n");
}

// An output the code reads back lives in a variable, and only the
// components the code wrote are moved to the output: the others keep the
// output's start value (oT0.w is the divisor of a projective lookup). A
// statement without "=" reads nothing.
TEST(ShaderExpressions, OutputsReadBackMoveOnlyTheComponentsWritten) {
  const CodeCase cases[] = {
      {"oTexture0.x=a.x;oTexture0.y=oTexture0.x*b.x;", "mov r0.x,c4.x\nmul r0.y,r0.x,c5.x\nmov oT0.xy,r0\n"},
      {"oTexture0.yw=a;oTexture0.x=oTexture0.w;", "mov r0.yw,c4\nmov r0.x,r0.w\nmov oT0.xyw,r0\n"},
      {"oDiffuse=a;oDiffuse.w=oDiffuse.x;", "mov r0,c4\nmov r0.w,r0.x\nmov oD0,r0\n"},
      {"oTexture0.x=a.x;oTexture0;", "mov oT0.x,c4.x\n"},
  };
  for (const CodeCase &k : cases) {
    EXPECT_EQ(codeOf(k.code), k.lines) << k.code;
    Compiled c = compileScript(vertexScript(k.code));
    VertexMachine m;
    loadConstants(c.text, m);
    m.c[4] = {1, 2, 3, 4};
    m.c[5] = {5, 6, 7, 8};
    m.oT[0] = {-1, -1, -1, -1};
    ASSERT_TRUE(runVertexCode(vertexCode(c.text), m)) << m.error;
    if (k.code[1] == 'T') {
      EXPECT_EQ(m.oT[0][2], -1.0f) << k.code << ": oT0.z was written";
    }
  }
}

// What the compiled code computes, on a vertex machine: the built-ins
// against the C library over their ranges.
struct Numeric {
  const char *fn;
  float from, to, tolerance;
  double (*reference)(double);
};

double floorOf(double x) { return std::floor(x); }

TEST(ShaderExpressions, BuiltinsComputeTheirFunctions) {
  const Numeric cases[] = {
      {"sin", -10.0f, 10.0f, 0.005f, [](double x) { return std::sin(x); }},
      {"cos", -10.0f, 10.0f, 0.005f, [](double x) { return std::cos(x); }},
      // tan within 1e-3 up to 1.49 (where it is 12.4), and over a later
      // period; atan over every order of magnitude.
      {"tan", -1.5f, 1.48f, 0.001f, [](double x) { return std::tan(x); }},
      {"tan", 8.2f, 10.6f, 0.001f, [](double x) { return std::tan(x); }},
      {"atan", -3.0f, 3.0f, 0.0001f, [](double x) { return std::atan(x); }},
      {"atan", -1000.0f, 1000.0f, 0.0001f, [](double x) { return std::atan(x); }},
      {"atan", -1e30f, 1e30f, 0.0001f, [](double x) { return std::atan(x); }},
      {"asin", -0.5f, 0.5f, 0.0002f, [](double x) { return std::asin(x); }},
      {"acos", -0.5f, 0.5f, 0.0002f, [](double x) { return std::acos(x); }},
      {"floor", -5.0f, 5.0f, 0.0f, floorOf},
  };
  for (const Numeric &k : cases) {
    Compiled c = compileScript(vertexScript(std::string("oPos=") + k.fn + "(a);"));
    ASSERT_TRUE(c.result) << c.error;
    std::vector<std::string> code = vertexCode(c.text);
    for (int i = 0; i <= 40; i++) {
      float x = k.from + (k.to - k.from) * float(i) / 40.0f + 0.013f;
      VertexMachine m;
      loadConstants(c.text, m);
      m.c[4] = {x, x, x, x};
      ASSERT_TRUE(runVertexCode(code, m)) << m.error;
      for (int j = 0; j < 4; j++)
        EXPECT_NEAR(m.oPos[j], k.reference(x), k.tolerance) << k.fn << "(" << x << ")";
    }
  }
}

TEST(ShaderExpressions, VectorFormsComputeTheirValues) {
  struct Case {
    const char *code;
    Vec4 expected;
  };
  // a = (1, 2, 3, 4), b = (-2, 0.5, 1, 2), n = (0, 0, 1, 0).
  const Case cases[] = {
      {"oPos=a/b;", {0.5f, 1.0f, 1.5f, 2.0f}},
      {"oPos=a^b;", {0.5f, -7.0f, 4.5f, 0.0f}},
      {"oPos=normalise(a);", {0.267261f, 0.534522f, 0.801784f, 1.069045f}},
      {"oPos=norme(a);", {3.741657f, 3.741657f, 3.741657f, 3.741657f}},
      {"oPos=inv(a);", {0.267261f, 0.267261f, 0.267261f, 0.267261f}},
      {"oPos=tgt(a,n);", {1.0f, 2.0f, 0.0f, 4.0f}},
      {"oPos=a+b*n-a|n;", {-2.0f, -1.0f, 1.0f, 1.0f}},
      {"t=a;if(a.x>b.x){t=n;}else{t=b;}oPos=t;", {0.0f, 0.0f, 1.0f, 0.0f}},
      {"t=a;if(a.x<b.x){t=n;}else{t=b;}oPos=t;", {-2.0f, 0.5f, 1.0f, 2.0f}},
      {"oPos=arr[a.x];", {7.0f, 7.0f, 7.0f, 7.0f}},
      {"t=a;if(a.x>b.x){t=b;t=n;}oPos=t;", {0.0f, 0.0f, 1.0f, 0.0f}},
      {"oPos=a;oPos.y=a+b*n;oPos.w=a*b-n;", {1.0f, 2.0f, 3.0f, 8.0f}},
  };
  for (const Case &k : cases) {
    Compiled c = compileScript(vertexScript(k.code));
    ASSERT_TRUE(c.result) << k.code << ": " << c.error;
    VertexMachine m;
    loadConstants(c.text, m);
    m.c[4] = {1, 2, 3, 4};
    m.c[5] = {-2, 0.5f, 1, 2};
    m.c[6] = {0, 0, 1, 0};
    m.c[8] = {7, 7, 7, 7};
    ASSERT_TRUE(runVertexCode(vertexCode(c.text), m)) << k.code << ": " << m.error;
    for (int j = 0; j < 4; j++)
      EXPECT_NEAR(m.oPos[j], k.expected[j], 1e-4f) << k.code << " component " << j;
  }
}

}  // namespace
