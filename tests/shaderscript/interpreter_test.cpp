// The interpreter target: register texts, recorded steps, what each op
// computes, programs that must not run, and the whole table of scripts
// run against the effect text of the same scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "equivalence_cases.h"
#include "shader_test_util.h"
#include "shaderscript/shader_interpreter.h"
#include "support/shader_eval.h"

namespace {

// Letters map to mask bits x=1, y=2, z=4, w=8, and the same letters give the read order. A
// selector shorter than four repeats its last letter, so "c95.xy" has mask 3 and swizzle 0, 1, 1,
// 1. The mask is only the set of letters: ".zyx" gives 7 whatever the order.
TEST(ShaderInterpreter, RegisterTextsNameTheirStorage) {
  struct Row {
    const char *text;
    // Negation travels in the sign of the type, so "-r2.y" expects -REG_TEMP while index, mask and
    // swizzle stay those of the plain text.
    int type, index, mask;
    bool relative;
    int swizzle[4];
  } rows[] = {
      {"r1.w", REG_TEMP, 1, 8, false, {3, 3, 3, 3}},
      {"r11", REG_TEMP, 11, 15, false, {0, 1, 2, 3}},
      {"-r2.y", -REG_TEMP, 2, 2, false, {1, 1, 1, 1}},
      {"c95.xy", REG_CONST, 95, 3, false, {0, 1, 1, 1}},
      {"c[5+a0.x].zyx", REG_CONST, 5, 7, true, {2, 1, 0, 0}},
      {"v0", REG_V0, 0, 15, false, {0, 1, 2, 3}},
      {"v4.bgra", REG_V4, 4, 15, false, {2, 1, 0, 3}},
      {"v9", REG_V9, 9, 15, false, {0, 1, 2, 3}},
      {"oPos", REG_OPOS, 0, 15, false, {0, 1, 2, 3}},
      {"oD1.xyz", REG_OD1, 0, 7, false, {0, 1, 2, 2}},
      {"oT4", REG_OT4, 0, 15, false, {0, 1, 2, 3}},
      {"a0.x", REG_ADDRESS, 0, 1, false, {0, 0, 0, 0}},
  };
  for (const Row &r : rows) {
    InterpreterRegister reg;
    std::string error;
    ASSERT_TRUE(parseInterpreterRegister(r.text, reg, error)) << r.text << ": " << error;
    EXPECT_EQ(reg.type, r.type) << r.text;
    EXPECT_EQ(reg.index, r.index) << r.text;
    EXPECT_EQ(reg.mask, r.mask) << r.text;
    EXPECT_EQ(reg.relative, r.relative) << r.text;
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(reg.swizzle[k], r.swizzle[k]) << r.text << " component " << k;
  }
  // Past the register file, or no register at all: refused, never stored.
  for (const char *bad : {"r12", "r100", "c96", "c1000", "v10", "oT5", "oFog", "x1", "", "-", "r1.",
                          "r1.xyzwx", "r1.q", "c[96+a0.x]", "c[5+a1.x]", "c[5]", "r-1", "c1e2"}) {
    InterpreterRegister reg;
    std::string error;
    // The list covers near misses as well as large indices: "c1e2" would be 100 if read as a
    // float, "c[5]" lacks the address register, and "c[96+a0.x]" is refused for its base alone,
    // before any value of a0 is known.
    EXPECT_FALSE(parseInterpreterRegister(bad, reg, error)) << bad;
    EXPECT_NE(error.find("register"), std::string::npos) << bad;
  }
}

TEST(ShaderInterpreter, StepsHoldTheirRegistersAndMasks) {
  ShaderInterpreter in;
  std::string error;
  // A MATRIX parameter at c4 holds no value: the transform takes matrix 4.
  std::string c4 = "c4";
  ASSERT_TRUE(in.execute(OP_M4X4, "oPos", "r0", &c4, error)) << error;
  EXPECT_EQ(in.step(0).matrixIndex, 4);
  // The matrix is held by index only, so the second source has no register to point to.
  EXPECT_EQ(in.step(0).source2.reg, nullptr);
  ASSERT_TRUE(in.execute(OP_MOV, "r1.w", "v0", nullptr, error)) << error;
  ASSERT_TRUE(in.execute(OP_MOV, "r1", "v0", nullptr, error)) << error;
  EXPECT_EQ(in.step(1).destinationMask, 8);
  EXPECT_EQ(in.step(2).destinationMask, 15);
  // Both steps point at the same storage. A partial write is expressed by the mask alone, never by
  // an offset into the register.
  EXPECT_EQ(in.step(1).destination, in.step(2).destination);
}

struct OpRow {
  const char *what;
  int op;
  // A null b reaches execute as a null pointer, which is how a row says that the op has one
  // source.
  const char *dest, *a, *b;  // b may be null
  Vector4 r0, r1;            // the values of r0 and r1 before the step
  // The test reads back r2 whatever dest says, so each row must write to r2. A component outside
  // the mask must be expected as 7, which shows that the step left it alone.
  Vector4 expected;          // the destination after it (starting at 7s)
};

// One step on known values. Selectors, negation and masks are those of the
// effect text: a selector of fewer than four letters repeats its last.
TEST(ShaderInterpreter, OpsComputeWhatTheEffectTextComputes) {
  const float inf = INFINITY;
  // Some rows traced: sub gives 1 - (-1) = 2 in x; rsq takes the magnitude, 1/sqrt(4) = 0.5; log
  // of -8 is log2(8) = 3; dp3 is 2*1 + 2*2 + 2*3 = 12, stored in z only; lit puts 4^0.5 = 2 in z.
  // Rcp, rsq, exp and log read the last selected letter, which is w when there is no selector,
  // while sin reads the first, so "r0.yz" takes y.
  const OpRow rows[] = {
      {"mov swizzled", OP_MOV, "r2", "r0.wzyx", nullptr, {1, 2, 3, 4}, {}, {4, 3, 2, 1}},
      {"mov negated", OP_MOV, "r2", "-r0", nullptr, {1, -2, 3, 4}, {}, {-1, 2, -3, -4}},
      {"mul by one component", OP_MUL, "r2", "r0.y", "r1", {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 4, 6, 8}},
      {"mul by two components", OP_MUL, "r2", "r0.xy", "r1", {1, 2, 3, 4}, {1, 1, 1, 1}, {1, 2, 2, 2}},
      {"add masked", OP_ADD, "r2.yw", "r0", "r1", {1, 2, 3, 4}, {10, 20, 30, 40}, {7, 22, 7, 44}},
      {"sub of a negated source", OP_SUB, "r2", "r0", "-r1.x", {1, 2, 3, 4}, {1, 9, 9, 9}, {2, 3, 4, 5}},
      {"rcp reads w", OP_RCP, "r2", "r0", nullptr, {1, 2, 3, 4}, {}, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"rcp reads the last letter",
       OP_RCP,
       "r2",
       "r0.xy",
       nullptr,
       {1, 2, 3, 4},
       {},
       {0.5f, 0.5f, 0.5f, 0.5f}},
      {"rcp of zero", OP_RCP, "r2.x", "r0.x", nullptr, {0, 2, 3, 4}, {}, {inf, 7, 7, 7}},
      {"rsq of a negative w", OP_RSQ, "r2", "r0", nullptr, {1, 2, 3, -4}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"sge and slt take selectors", OP_SGE, "r2", "r0.x", "r1", {2, 0, 0, 0}, {1, 2, 3, 2}, {1, 1, 0, 1}},
      {"slt", OP_SLT, "r2", "r0", "r1.y", {1, 2, 3, 4}, {0, 3, 0, 0}, {1, 1, 0, 0}},
      {"cross, w = 0", OP_CROSS, "r2", "r0", "r1", {1, 0, 0, 5}, {0, 1, 0, 5}, {0, 0, 1, 0}},
      {"max, equal gives b", OP_MAX, "r2", "r0", "-r1", {1, -5, 0, 2}, {0, 5, 0, -3}, {1, -5, 0, 3}},
      {"min", OP_MIN, "r2", "r0", "r1", {1, -5, 0, 2}, {0, 5, 0, -3}, {0, -5, 0, -3}},
      {"dp3 takes selectors", OP_DP3, "r2.z", "r0.xxxx", "r1", {2, 9, 9, 9}, {1, 2, 3, 4}, {7, 7, 12, 7}},
      {"sin of the first letter",
       OP_SIN,
       "r2",
       "r0.yz",
       nullptr,
       {0, 1.5f, 0, 0},
       {},
       {std::sin(1.5f), std::sin(1.5f), std::sin(1.5f), std::sin(1.5f)}},
      {"cos masked", OP_COS, "r2.x", "r0", nullptr, {0, 1, 1, 1}, {}, {1, 7, 7, 7}},
      {"atan", OP_ATAN, "r2.y", "r0.w", nullptr, {0, 0, 0, 1}, {}, {7, std::atan(1.0f), 7, 7}},
      {"exp reads w", OP_EXP, "r2", "r0", nullptr, {9, 9, 9, 3}, {}, {8, 8, 8, 8}},
      {"log of zero", OP_LOG, "r2", "r0", nullptr, {9, 9, 9, 0}, {}, {-1e9f, -1e9f, -1e9f, -1e9f}},
      {"log of a negative w", OP_LOG, "r2", "r0", nullptr, {9, 9, 9, -8}, {}, {3, 3, 3, 3}},
      {"tgt, w as the text", OP_TGT, "r2", "r0", "r1", {1, 1, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 0}},
      {"floor rounds down", OP_FLOOR, "r2", "r0", nullptr, {-1.5f, 1.5f, -0.0f, -2}, {}, {-2, 1, 0, -2}},
      {"floor masked", OP_FLOOR, "r2.w", "r0.x", nullptr, {-0.25f, 9, 9, 9}, {}, {7, 7, 7, -1}},
      {"lit", OP_LIT, "r2", "r0", nullptr, {0.5f, 4, 0, 0.5f}, {}, {1, 0.5f, 2, 1}},
      {"lit with x <= 0", OP_LIT, "r2", "r0", nullptr, {-0.5f, 4, 0, 0.5f}, {}, {1, 0, 0, 1}},
      {"lit masked", OP_LIT, "r2.z", "r0", nullptr, {0.5f, 4, 0, 0.5f}, {}, {7, 7, 2, 7}},
      {"lit power clamped", OP_LIT, "r2.z", "r0", nullptr, {1, 1.0f, 0, 1000}, {}, {7, 7, 1, 7}},
  };
  for (const OpRow &r : rows) {
    // A new interpreter for each row keeps steps and register values of one row out of the next.
    ShaderInterpreter in;
    // A std::string cannot be built from a null pointer, so b gets a placeholder here and the call
    // below still passes nullptr for a missing source.
    std::string error, b = r.b ? r.b : "";
    *in.registerPointer(REG_TEMP, 0) = r.r0;
    *in.registerPointer(REG_TEMP, 1) = r.r1;
    *in.registerPointer(REG_TEMP, 2) = Vector4(7, 7, 7, 7);
    ASSERT_TRUE(in.execute(r.op, r.dest, r.a, r.b ? &b : nullptr, error)) << r.what << ": " << error;
    ASSERT_TRUE(in.run()) << r.what;
    Vector4 got = *in.registerPointer(REG_TEMP, 2);
    for (int k = 0; k < 4; k++) {
      float want = component(r.expected, k), g = component(got, k);
      // The difference of two infinities is NaN, which no tolerance can bound, so infinity is
      // compared exactly. For the -1e9 rows the tolerance also amounts to equality, because floats
      // of that size are 64 apart.
      if (std::isinf(want))
        EXPECT_EQ(g, want) << r.what << " component " << k;
      else
        EXPECT_NEAR(g, want, 1e-6f) << r.what << " component " << k;
    }
  }
}

TEST(ShaderInterpreter, TransformsTakeTheMatrixOfTheParameter) {
  ShaderInterpreter in;
  Matrix4 m;
  m.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The index must match the number in the text "c4", since that is how the steps find their
  // matrix.
  in.setMatrix(4, m);
  in.setInput(0, Vector4(1, 0, 0, 1));
  std::string error, c4 = "c4";
  ASSERT_TRUE(in.execute(OP_M4X4, "oPos", "v0", &c4, error)) << error;
  // The 3x3 transform ignores the input's w of 1, so row 3 is not added: x is 1 here against 1 +
  // 13 = 14 for the 4x4 transform, and w comes out as 0.
  ASSERT_TRUE(in.execute(OP_M3X3, "oT0", "v0", &c4, error)) << error;
  ASSERT_TRUE(in.run());
  // The row vector times the matrix: row 0 plus row 3.
  Vector4 p = in.output(OUT_POSITION), t = in.output(OUT_TEXTURE0);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 16);
  EXPECT_EQ(p.z, 18);
  EXPECT_EQ(p.w, 20);
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.z, 3);
  EXPECT_EQ(t.w, 0);
}

// A relative constant is c[k + floor(a0.x)]; past the constants that hold
// values it reads zero instead of memory outside the register file.
TEST(ShaderInterpreter, RelativeConstantsStayInsideTheRegisterFile) {
  // c10 to c12 carry their offset in x and 1 in w. The w tells a real read of c10, (0, 0, 0, 1),
  // from the zero returned for a constant without a value.
  ShaderInterpreter in;
  for (int i = 0; i < 3; i++)
    in.setConstant(10 + i, float(i), 0, 0, 1);
  std::string error;
  // This step must come before the relative read, which uses the a0 set earlier in the same run.
  ASSERT_TRUE(in.execute(OP_MOV, "a0.x", "v0.x", nullptr, error)) << error;
  ASSERT_TRUE(in.execute(OP_MOV, "oT0", "c[10+a0.x]", nullptr, error)) << error;
  // The row -0.5 separates floor from truncation: floor gives c9, which holds nothing, while
  // truncation would give c10 and w = 1. 1e30 and NAN fit no int, and converting them would be
  // undefined in C++, yet they too must read as zero.
  const struct {
    float a0;
    float x, w;
  } cases[] = {{0, 0, 1}, {1.9f, 1, 1}, {2, 2, 1},     {-0.5f, 0, 0},
               {3, 0, 0}, {-11, 0, 0},  {1e30f, 0, 0}, {NAN, 0, 0}};
  // One program is run again with new inputs, so the index has to be resolved on each run and not
  // when the step is recorded.
  for (const auto &c : cases) {
    in.setInput(0, Vector4(c.a0, 0, 0, 0));
    ASSERT_TRUE(in.run());
    EXPECT_EQ(in.output(OUT_TEXTURE0).x, c.x) << c.a0;
    EXPECT_EQ(in.output(OUT_TEXTURE0).w, c.w) << c.a0;
  }
}

// A step the register file cannot hold, or one past the 128 of a program,
// is refused with a message; from then on the program never runs.
TEST(ShaderInterpreter, InvalidProgramsNeverRun) {
  // Each message is a fragment to be found in the error text. c95 lies inside the register file
  // but was never set. a0.x accepts a MOV, as the relative constant test shows, but not an ADD. A
  // write mask needs its letters in xyzw order without repeats, although the same letters are fine
  // as a read selector.
  const struct {
    int op;
    const char *dest, *a, *b;
    const char *message;
  } refusals[] = {
      {OP_MOV, "r12", "v0", nullptr, "names no register"},
      {OP_MOV, "r0", "c95", nullptr, "holds no value"},
      {OP_MOV, "v0", "r0", nullptr, "cannot be written"},
      {OP_MOV, "c3", "r0", nullptr, "cannot be written"},
      {OP_ADD, "a0.x", "r0", "r0", "cannot be written"},
      {OP_MOV, "r0", "oPos", nullptr, "cannot be read"},
      {OP_MOV, "r0", "a0.x", nullptr, "cannot be read"},
      {OP_MOV, "r0.yx", "v0", nullptr, "write mask"},
      {OP_MOV, "r0.xx", "v0", nullptr, "write mask"},
      {OP_ADD, "r0", "v0", nullptr, "second source"},
      {OP_MOV, "r0", "v0", "v0", "one source"},
      {OP_M4X4, "r0", "v0", "r1", "not a matrix"},
      {99, "r0", "v0", nullptr, "unknown op"},
  };
  for (const auto &r : refusals) {
    ShaderInterpreter in;
    std::string error, b = r.b ? r.b : "";
    // A good step comes first, so the refusal that follows has to disable a program that could
    // otherwise run.
    ASSERT_TRUE(in.execute(OP_MOV, "oPos", "v0", nullptr, error));
    EXPECT_FALSE(in.execute(r.op, r.dest, r.a, r.b ? &b : nullptr, error)) << r.dest;
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
    EXPECT_FALSE(in.valid());
    // With x = 1 the first step would copy a nonzero value to oPos, so the zero expected below
    // proves that nothing was executed.
    in.setInput(0, Vector4(1, 2, 3, 4));
    EXPECT_FALSE(in.run());
    EXPECT_EQ(in.output(OUT_POSITION).x, 0.0f) << "an invalid program ran";
  }
  ShaderInterpreter full;
  std::string error, v0 = "v0";
  for (int i = 0; i < interpreter_limits::MAX_STEPS; i++)
    ASSERT_TRUE(full.execute(OP_ADD, "r0", "r0", &v0, error)) << i;
  // This step is valid in itself and fails only because it is the 129th. It is not stored, so the
  // count stays at 128, and the program is refused as a whole rather than run cut short.
  EXPECT_FALSE(full.execute(OP_MOV, "oPos", "r0", nullptr, error));
  EXPECT_NE(error.find("more than 128 steps"), std::string::npos) << error;
  EXPECT_EQ(full.stepCount(), interpreter_limits::MAX_STEPS);
  EXPECT_FALSE(full.run());
}

TEST(ShaderInterpreter, StreamsHaveTheirSizesUntilFreed) {
  ShaderInterpreter in;
  EXPECT_FALSE(in.streamsAllocated());
  in.allocateStreams();
  const size_t sizes[] = {240000, 320000, 320000, 160000, 160000};
  for (int s = 0; s < 5; s++)
    EXPECT_EQ(in.streamBytes(s), sizes[s]);
  std::string error;
  ASSERT_TRUE(in.execute(OP_MOV, "oPos", "v0", nullptr, error));
  in.setConstant(3, 1, 2, 3, 4);
  // Allocating again needs no freeStreams in between.
  in.allocateStreams();  // clears what the constants held
  EXPECT_FALSE(in.constantSet(3));
  in.freeStreams();
  EXPECT_FALSE(in.streamsAllocated());
  EXPECT_EQ(in.stepCount(), 0);
}

// The compiler's interpreter target: the program of each pass, with the
// constants that hold values loaded; what does not fit is refused.
TEST(ShaderInterpreterTarget, CompilesEachPassIntoItsProgram) {
  ShaderScriptCompiler c;
  ASSERT_TRUE(c.compile(lightShaftScript(), COMPILE_INTERPRETER)) << c.errorText();
  ASSERT_EQ(c.passCount(), 2);
  ASSERT_NE(c.interpreter(1), nullptr);
  // The passes are 0 and 1; an index past the last one gives null.
  EXPECT_EQ(c.interpreter(2), nullptr);
  // This reference is good only until c compiles again: the refusals below reuse c, and after a
  // failure interpreter(0) is null.
  const ShaderInterpreter &p = *c.interpreter(0);
  int half = c.findConstant("half"), light = c.findConstant("Light"), world = c.findConstant("WORLD");
  EXPECT_TRUE(p.constantSet(half));
  EXPECT_EQ(p.constant(half).w, 0.5f);
  EXPECT_TRUE(p.constantSet(light));  // a VECTOR parameter starts at zero
  EXPECT_FALSE(p.constantSet(world));
  EXPECT_EQ(p.step(0).op, OP_M4X4);
  EXPECT_EQ(p.step(0).matrixIndex, world);
  // With the interpreter as target no instructions are written as text, so the vertex program is
  // an empty shell.
  EXPECT_EQ(c.buildOutputText(0), "!!ARBvp1.0\nEND\n");

  // Scripts past the register file or the program: more temporaries than
  // r11, more steps than 128, a MATRIX read as a vector.
  std::string manyTemporaries = "oPos=";
  // Builds a+(a+(...+a)) with 13 nested sums, one level more than the 12 registers r0 to r11.
  for (int i = 0; i < 13; i++)
    manyTemporaries += "(a+";
  manyTemporaries += "a" + std::string(13, ')') + ";";
  std::string manySteps;
  // The 130 additions exceed the limit before the final move is reached. Each assignment to t has
  // to count as a step even though the next one overwrites it.
  for (int i = 0; i < 130; i++)
    manySteps += "t=a+b;";
  manySteps += "oPos=t;";
  const struct {
    std::string script, message;
  } refusals[] = {
      {vertexScript(manyTemporaries), "more than 12 temporary registers"},
      {vertexScript(manySteps), "more than 128 steps"},
      {vertexScript("oPos=M;"), "holds no value"},
  };
  // The compiler has already succeeded once, so these rows also check that a failure drops the
  // programs of an earlier compilation.
  for (const auto &r : refusals) {
    EXPECT_FALSE(c.compile(r.script, COMPILE_INTERPRETER)) << r.message;
    EXPECT_NE(c.errorText().find(r.message), std::string::npos) << c.errorText();
    EXPECT_EQ(c.interpreter(0), nullptr) << "a failed compilation left a program";
  }
}

// Every script of the table, on random inputs: the interpreter's outputs
// against those of the effect text of the same script, evaluated as vs.1.1;
// what the effect text leaves unwritten keeps the start value (0, 0, 0, 1).
TEST(ShaderInterpreterTarget, AgreesWithTheEffectTextOnTheTable) {
  // The fixed seed repeats the same inputs from run to run, so a failure can be reproduced.
  std::mt19937 random(18);
  for (const EquivalenceCase &c : equivalenceCases()) {
    ShaderScriptCompiler effect, interpreter;
    ASSERT_TRUE(effect.compile(c.script, COMPILE_EFFECT)) << c.name << ": " << effect.errorText();
    ASSERT_TRUE(interpreter.compile(c.script, COMPILE_INTERPRETER))
        << c.name << ": " << interpreter.errorText();
    std::string text = effect.buildOutputText();
    for (int pass = 0; pass < effect.passCount(); pass++) {
      EquivalenceParameters params = randomParameters(c, random);
      ShaderInterpreter &in = *interpreter.interpreter(pass);
      // The base machine holds what all vertices of a pass share: the constants from the text
      // first, then the random parameters, which must come after so that they overwrite the loaded
      // values.
      VertexMachine base;
      loadConstants(text, base);
      for (Vec4 &t : base.oT)
        t = {0, 0, 0, 1};
      for (const auto &m : params.matrices) {
        // The register is looked up by name in each compiler, so the comparison does not depend on
        // both placing a parameter at the same index.
        int k = effect.findConstant(m.first);
        in.setMatrix(interpreter.findConstant(m.first), m.second);
        // Register k + j receives column j of the matrix, because the effect text transforms by
        // dot products with registers. With v = (1, 0, 0, 1), the first product is m[0][0] +
        // m[3][0], the same as the row vector times the matrix.
        for (int j = 0; j < 4; j++)
          for (int i = 0; i < 4; i++)
            base.c[k + j][size_t(i)] = m.second.m[i][j];
      }
      for (const auto &v : params.vectors) {
        int k = effect.findConstant(v.first);
        in.setConstant(interpreter.findConstant(v.first), v.second.x, v.second.y, v.second.z, v.second.w);
        base.c[k] = {v.second.x, v.second.y, v.second.z, v.second.w};
      }
      std::vector<std::string> code = vertexCode(text, pass);
      for (const EquivalenceVertex &v : randomVertices(c, 64, random)) {
        // Each vertex starts from a copy of the base, so temporaries and outputs of the previous
        // one cannot leak in. The interpreter is the same object for all 64 vertices.
        VertexMachine m = base;
        const Vector4 inputs[5] = {input3(v.pos), input3(v.norm), input2(v.tex0), input2(v.tex1),
                                   input2(v.place)};
        // Both machines get the five inputs in the same registers: position, normal, two texture
        // coordinates and place in v0, v3, v7, v8 and v9.
        const int registers[5] = {0, 3, 7, 8, 9};
        for (int i = 0; i < 5; i++) {
          m.v[registers[i]] = {inputs[i].x, inputs[i].y, inputs[i].z, inputs[i].w};
          in.setInput(registers[i], inputs[i]);
        }
        ASSERT_TRUE(runVertexCode(code, m)) << c.name << ": " << m.error;
        ASSERT_TRUE(in.run()) << c.name;
        for (int o = 0; o < 4; o++)
          for (int k = 0; k < 4; k++) {
            float want = m.oT[o][size_t(k)], got = component(in.output(OUT_TEXTURE0 + o), k);
            // For a component outside the case's mask only the effect side is checked: it must
            // still hold its start value, which shows that the mask in the table is right. The
            // interpreter's value there is not compared.
            if (!(c.outputMask[o] & (1 << k))) {
              ASSERT_EQ(want, k == 3 ? 1.0f : 0.0f)
                  << c.name << ": oTexture" << o << " component " << k << " is written";
              continue;
            }
            // The tolerance is relative once the expected value exceeds 1, unless the case asks
            // for an absolute one. With a tolerance of 0.001 and an expected 200, the allowed
            // error is 0.2, or 0.001 when absolute.
            ASSERT_NEAR(got, want, c.tolerance * (c.absolute ? 1.0f : std::max(1.0f, std::fabs(want))))
                << c.name << ", pass " << pass << ", oTexture" << o << " component " << k;
          }
      }
    }
  }
}

}  // namespace
