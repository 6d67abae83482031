// Assembly at the edges of what the parser takes, given to GL as well:
// whatever the parser takes, GL loads; whatever GL would refuse, the parser
// refuses first, and the device's refusal carries the parser's line.
#include "render/effect/shader_asm.h"

#include "render/effect/asm_lines.h"
#include "render/mesh/mesh_gl_fixture.h"

#include <string>

namespace {

class ShaderAgreementGl : public MeshGlFixture {};

// Builds each source twice, once with the parser alone and once through the device, and holds both
// to the same expected result. A disagreement in either direction fails here before it can surface
// as a GL link error.
TEST_F(ShaderAgreementGl, GlLoadsWhatTheParserTakes) {
  struct Case {
    const char *what;
    std::string code;  // after the version line
    bool parses;
  };
  const std::string vs = "vs.1.1\n", ps = "ps.1.4\n";
  // Matrix instructions read one register per row, which sets most of the limits: m4x4 from c92
  // ends at c95, while from c93 it would need c96. It also fills one slot per row, so 32 of them
  // take 32 * 4 = 128 slots and one more mov is too many. m3x2 yields only x and y, so a
  // destination of .z alone has nothing to receive. 3.4e38 still fits a float, 1e39 does not.
  const Case cases[] = {
      {"relative without an offset", vs + "mov a0.x, c0.x\nmov oPos, c[a0.x]", true},
      {"relative at the last register", vs + "mov a0.x, c0.x\nmov oPos, c[a0.x + 95]", true},
      {"relative rows of a matrix", vs + "mov a0.x, c0.x\nm4x4 oPos, v0, c[a0.x + 90]", true},
      {"m3x2 into .xy", vs + "m3x2 r0.xy, v0, c0\nmov oPos, r0", true},
      {"m3x2 into .z alone", vs + "m3x2 r0.z, v0, c0\nmov oPos, r0", false},
      {"m4x3 into .w alone", vs + "m4x3 r0.w, v0, c0\nmov oPos, r0", false},
      {"matrix rows to c95", vs + "m4x4 oPos, v0, c92", true},
      {"matrix rows past c95", vs + "m4x4 oPos, v0, c93", false},
      {"matrix rows of temporaries to r11", vs + "m4x4 oPos, v0, r8", true},
      {"matrix rows of temporaries past r11", vs + "m4x4 oPos, v0, r9", false},
      {"matrix rows of inputs to v15", vs + "m4x4 oPos, v0, v12", true},
      {"every slot of vs.1.1", vs + times(32, "m4x4 oPos, v0, c0\n"), true},
      {"a slot too many", vs + times(32, "m4x4 oPos, v0, c0\n") + "mov oD0, v0", false},
      {"def at the ends of the float range",
       ps + "def c0, 3.4e38, -3.4e38, 1e-30, -0\n"
            "mov r0, c0",
       true},
      {"def past the float range", ps + "def c0, 1e39, 0, 0, 0\nmov r0, c0", false},
      {"def of inf", ps + "def c0, inf, 0, 0, 0\nmov r0, c0", false},
      {"a co-issued pair", ps + "mov r0.rgb, v0\n+mov r0.a, c0", true},
      {"eight arithmetic instructions in each phase",
       ps + times(8, "mov r0, v0\n") + "phase\ntexld r1, t0\n" + times(8, "mov r0, v0\n"), true},
      {"nine arithmetic instructions", ps + times(9, "mov r0, v0\n"), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // rfind with position 0 can match only at the start, so this is a prefix test on the version
    // line.
    bool pixel = c.code.rfind(ps, 0) == 0;
    ShaderAssembly parsed;
    std::string parseError;
    // EXPECT lets the device half run even when the parser half is wrong.
    EXPECT_EQ(parseShaderAssembly(c.code, 1, &parsed, &parseError), c.parses) << parseError;
    std::vector<GfxShaderInput> inputs(1);
    inputs[0].components = 3;
    GfxShader *shader = nullptr;
    std::string message;
    GfxResult made = device->createShader(pixel, c.code.c_str(), pixel ? nullptr : inputs.data(),
                                          pixel ? 0 : 1, &shader, &message);
    EXPECT_EQ(made == GFX_OK, c.parses) << message;
    if (made != GFX_OK) {
      EXPECT_EQ(message, parseError) << "the parser's reason, with its line";
    }
    // A refused shader leaves the pointer null, as it was initialised.
    if (shader)
      shader->release();
  }
}

}  // namespace
