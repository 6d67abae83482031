// The three products of the compiler compute the same vertex outputs. For
// every script of the table (and the logo scripts' vertex code), on the
// same random inputs and parameters:
//   - the interpreter program runs on the CPU;
//   - the ARB program is loaded as it is written with glProgramStringARB
//     (it must load: no error position) and drawn on Mesa;
//   - the effect text is loaded by our effect runtime and drawn through it.
// Each input vertex is one point on a pixel of its own in a float render
// target; a fragment program writes one texture-coordinate output into the
// colour, which is read back as floats, one output at a time.
//
// Tolerances: the two drawn targets run the same instructions, so they
// agree to within TEXT_TOLERANCE x max(1, |value|). The interpreter agrees
// with them within the table's tolerance for the script, which allows for
// the series the text targets compute sin, cos, tan, atan, asin and acos
// with. An output component the script does not write keeps the effect
// runtime's start value (0, 0, 0, 1), and every instruction of the effect
// text reads at most one constant and one input register, as vs.1.1 wants.
#include "render/gfx/gl_fixture.h"

#include "equivalence_cases.h"
#include "support/shader_eval.h"
#include "intro/logo_scripts.h"
#include "render/effect/effect_runtime.h"
#include "shaderscript/shader_compiler.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

namespace {

const float TEXT_TOLERANCE = 1e-5f;

// The ARB program entry points, which the GL library need not export.
struct ArbFunctions {
  PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
  PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
  PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
  PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
  PFNGLPROGRAMENVPARAMETER4FARBPROC envParameter = nullptr;
  PFNGLVERTEXATTRIBPOINTERARBPROC attribPointer = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYARBPROC enableAttrib = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYARBPROC disableAttrib = nullptr;

  bool load() {
    auto get = [](const char *name) { return SDL_GL_GetProcAddress(name); };
    genPrograms = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(get("glGenProgramsARB"));
    deletePrograms = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(get("glDeleteProgramsARB"));
    bindProgram = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(get("glBindProgramARB"));
    programString = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(get("glProgramStringARB"));
    envParameter = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FARBPROC>(get("glProgramEnvParameter4fARB"));
    attribPointer = reinterpret_cast<PFNGLVERTEXATTRIBPOINTERARBPROC>(get("glVertexAttribPointerARB"));
    enableAttrib = reinterpret_cast<PFNGLENABLEVERTEXATTRIBARRAYARBPROC>(get("glEnableVertexAttribArrayARB"));
    disableAttrib =
        reinterpret_cast<PFNGLDISABLEVERTEXATTRIBARRAYARBPROC>(get("glDisableVertexAttribArrayARB"));
    return genPrograms && deletePrograms && bindProgram && programString && envParameter && attribPointer &&
           enableAttrib && disableAttrib;
  }
};
const int VERTICES = 128;  // two rows of the 64-pixel target

class ShaderTargetsGl : public GlFixture {
protected:
  GLuint framebuffer = 0, colour = 0;
  GLuint fragmentPrograms[4] = {};
  ArbFunctions gl;

  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(gl.load()) << "no ARB programs on this GL";
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, W, H, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE))
        << "no float render target on this GL";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // One fragment program per output read back: its coordinates as the
    // colour.
    gl.genPrograms(4, fragmentPrograms);
    for (int k = 0; k < 4; k++) {
      std::string fp = "!!ARBfp1.0\nMOV result.color, fragment.texcoord[" + std::to_string(k) + "];\nEND\n";
      gl.bindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentPrograms[k]);
      gl.programString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(fp.size()), fp.c_str());
      ASSERT_EQ(programError(), "");
    }
  }

  void TearDown() override {
    if (framebuffer) {
      gl.deletePrograms(4, fragmentPrograms);
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &colour);
    }
    GlFixture::TearDown();
  }

  std::string programError() {
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (position == -1)
      return "";
    const char *s = reinterpret_cast<const char *>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    return "error at " + std::to_string(position) + ": " + (s ? s : "");
  }

  // The points' targets: cleared, the fragment program of output k on.
  // The device gives GL its render states at its next draw, so the tests
  // it would apply over the points are switched off through it as well.
  void beginOutput(int k) {
    for (GfxRenderState s : {GFX_RS_ALPHABLENDENABLE, GFX_RS_ALPHATESTENABLE, GFX_RS_ZENABLE, GFX_RS_STENCILENABLE})
      device->setRenderState(s, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(-1234.0f, -1234.0f, -1234.0f, -1234.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    gl.bindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentPrograms[k]);
  }

  std::vector<float> endOutput() {
    std::vector<float> out(size_t(W) * 2 * 4);
    glReadPixels(0, 0, W, 2, GL_RGBA, GL_FLOAT, out.data());
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
  }

  // Vertex i on the centre of pixel (i mod W, i / W), given as the
  // position the program writes before the draw's own shift (sx, sy in
  // normalised units).
  static std::vector<EquivalenceVertex> placed(std::vector<EquivalenceVertex> v, float sx, float sy) {
    for (size_t i = 0; i < v.size(); i++) {
      v[i].place[0] = (float(i % W) + 0.5f) * 2.0f / W - 1.0f - sx;
      v[i].place[1] = (float(i / W) + 0.5f) * 2.0f / H - 1.0f - sy;
    }
    return v;
  }

  // The ARB program of a pass drawn as it is: its parameters bound as its
  // PARAM lines say, the inputs as its ATTRIB lines say.
  std::vector<std::vector<float>> drawArb(const std::string &program, const EquivalenceParameters &params,
                                          const std::vector<EquivalenceVertex> &vertices) {
    std::vector<std::vector<float>> outputs;
    GLuint id = 0;
    gl.genPrograms(1, &id);
    gl.bindProgram(GL_VERTEX_PROGRAM_ARB, id);
    gl.programString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(program.size()),
                     program.c_str());
    std::string error = programError();
    EXPECT_EQ(error, "") << program;
    if (!error.empty()) {
      gl.deletePrograms(1, &id);
      return outputs;
    }
    std::istringstream lines(program);
    for (std::string l; std::getline(lines, l);) {
      char name[128];
      int first = 0, last = 0;
      auto vectorOf = [&](const std::string &n) {
        for (const auto &v : params.vectors)
          if (v.first == n)
            return v.second;
        ADD_FAILURE() << "no value for " << n;
        return Vector4();
      };
      if (std::sscanf(l.c_str(), "PARAM %127[^[][4] = { state.matrix.program[%d] };", name, &first) == 2) {
        for (const auto &m : params.matrices)
          if (m.first == name) {
            // Row k of a program matrix is column k of ours.
            glMatrixMode(GLenum(GL_MATRIX0_ARB + first));
            glLoadMatrixf(&m.second.m[0][0]);
            glMatrixMode(GL_MODELVIEW);
          }
      } else if (std::sscanf(l.c_str(), "PARAM %127[^[][%*d] = { program.env[%d..%d] };", name, &first,
                             &last) == 3) {
        for (int e = first; e <= last; e++) {
          Vector4 v = vectorOf(std::string(name) + std::to_string(e - first));
          gl.envParameter(GL_VERTEX_PROGRAM_ARB, GLuint(e), v.x, v.y, v.z, v.w);
        }
      } else if (std::sscanf(l.c_str(), "PARAM %127s = program.env[%d];", name, &first) == 2) {
        Vector4 v = vectorOf(name);
        gl.envParameter(GL_VERTEX_PROGRAM_ARB, GLuint(first), v.x, v.y, v.z, v.w);
      }
    }
    const struct {
      GLuint attribute;
      int components;
      size_t offset;
    } inputs[] = {{0, 3, offsetof(EquivalenceVertex, pos)},
                  {2, 3, offsetof(EquivalenceVertex, norm)},
                  {8, 2, offsetof(EquivalenceVertex, tex0)},
                  {9, 2, offsetof(EquivalenceVertex, tex1)},
                  {10, 2, offsetof(EquivalenceVertex, place)}};
    const char *base = reinterpret_cast<const char *>(vertices.data());
    for (int k = 0; k < 4; k++) {
      beginOutput(k);
      glEnable(GL_VERTEX_PROGRAM_ARB);
      gl.bindProgram(GL_VERTEX_PROGRAM_ARB, id);
      for (const auto &in : inputs) {
        gl.attribPointer(in.attribute, in.components, GL_FLOAT, GL_FALSE, sizeof(EquivalenceVertex),
                         base + in.offset);
        gl.enableAttrib(in.attribute);
      }
      glDrawArrays(GL_POINTS, 0, GLsizei(vertices.size()));
      for (const auto &in : inputs)
        gl.disableAttrib(in.attribute);
      glDisable(GL_VERTEX_PROGRAM_ARB);
      outputs.push_back(endOutput());
    }
    gl.deletePrograms(1, &id);
    return outputs;
  }

  // The effect text through the effect runtime: its technique, its
  // parameters by name, pass p drawn by the device.
  std::vector<std::vector<float>> drawEffect(const std::string &text, int pass,
                                             const EquivalenceParameters &params,
                                             const std::vector<EquivalenceVertex> &vertices) {
    std::vector<std::vector<float>> outputs;
    GfxEffect *effect = nullptr;
    std::string message;
    EXPECT_EQ(createTextEffect(device, text.c_str(), int(text.size()), &effect, &message), GFX_OK) << message;
    if (!effect)
      return outputs;
    EXPECT_EQ(effect->setTechnique("T0"), GFX_OK);
    for (const auto &m : params.matrices) {
      GfxMatrix g;
      std::memcpy(g.m, &m.second.m[0][0], sizeof g.m);
      EXPECT_EQ(effect->setMatrix(m.first.c_str(), g), GFX_OK) << m.first;
    }
    for (const auto &v : params.vectors) {
      const float f[4] = {v.second.x, v.second.y, v.second.z, v.second.w};
      effect->setVector(v.first.c_str(), f);  // a parameter this pass does not use may be absent
    }
    int passes = 0;
    EXPECT_EQ(effect->begin(&passes), GFX_OK);
    EXPECT_GT(passes, pass);
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(effect->pass(pass), GFX_OK);
      // The draw's layout: position, normal, three coordinate pairs.
      device->setVertexShader(GFX_FVF_XYZ | GFX_FVF_NORMAL | GFX_FVF_TEX3);
      beginOutput(k);
      EXPECT_EQ(device->drawPrimitiveUP(GFX_PT_POINTLIST, int(vertices.size()), vertices.data(),
                                        int(sizeof(EquivalenceVertex))),
                GFX_OK);
      outputs.push_back(endOutput());
    }
    effect->end();
    effect->release();
    return outputs;
  }
};

// The scripts of the table are the logo's own.
TEST_F(ShaderTargetsGl, TheTableHoldsTheLogoScripts) {
  EXPECT_EQ(tubeScript(), LOGO_TUBE_SCRIPT);
  EXPECT_EQ(lightShaftScript(), LOGO_SHAFT_SCRIPT);
}

TEST_F(ShaderTargetsGl, ThreeTargetsComputeTheSameOutputs) {
  std::mt19937 random(1806);
  ASSERT_TRUE(renderer->beginFrame());
  float worstText = 0, worstInterpreter = 0;
  for (const EquivalenceCase &c : equivalenceCases()) {
    ShaderScriptCompiler effect, arb, interpreter;
    ASSERT_TRUE(effect.compile(c.script, COMPILE_EFFECT)) << c.name << ": " << effect.errorText();
    ASSERT_TRUE(arb.compile(c.script, COMPILE_ARB)) << c.name << ": " << arb.errorText();
    ASSERT_TRUE(interpreter.compile(c.script, COMPILE_INTERPRETER))
        << c.name << ": " << interpreter.errorText();
    ASSERT_EQ(arb.passCount(), effect.passCount());
    float worstAbsolute = 0;
    for (int pass = 0; pass < effect.passCount(); pass++) {
      SCOPED_TRACE(std::string(c.name) + ", pass " + std::to_string(pass));
      for (const std::string &line : vertexCode(effect.buildOutputText(), pass))
        EXPECT_EQ(readPortFault(line), "") << line;
      EquivalenceParameters params = randomParameters(c, random);
      std::vector<EquivalenceVertex> vertices = randomVertices(c, VERTICES, random);

      // The effect's vertex program moves positions by (1/W, -(0.5 - 1/256) 2/H).
      const float shiftY = 0.5f - 1.0f / 256.0f;
      std::vector<std::vector<float>> fromEffect =
          drawEffect(effect.buildOutputText(), pass, params, placed(vertices, 1.0f / W, -2.0f * shiftY / H));
      std::vector<std::vector<float>> fromArb =
          drawArb(arb.buildOutputText(pass), params, placed(vertices, 0, 0));
      ASSERT_EQ(fromEffect.size(), 4u);
      ASSERT_EQ(fromArb.size(), 4u);

      ShaderInterpreter &in = *interpreter.interpreter(pass);
      for (const auto &m : params.matrices)
        in.setMatrix(interpreter.findConstant(m.first), m.second);
      for (const auto &v : params.vectors)
        in.setConstant(interpreter.findConstant(v.first), v.second.x, v.second.y, v.second.z, v.second.w);
      for (size_t i = 0; i < vertices.size(); i++) {
        const EquivalenceVertex &v = vertices[i];
        in.setInput(0, input3(v.pos));
        in.setInput(3, input3(v.norm));
        in.setInput(7, input2(v.tex0));
        in.setInput(8, input2(v.tex1));
        in.setInput(9, input2(v.place));
        ASSERT_TRUE(in.run());
        for (int o = 0; o < 4; o++)
          for (int k = 0; k < 4; k++) {
            float e = fromEffect[size_t(o)][i * 4 + size_t(k)], a = fromArb[size_t(o)][i * 4 + size_t(k)];
            if (!(c.outputMask[o] & (1 << k))) {
              ASSERT_EQ(e, k == 3 ? 1.0f : 0.0f)
                  << "effect writes vertex " << i << ", oTexture" << o << " component " << k;
              continue;
            }
            float cpu = component(in.output(OUT_TEXTURE0 + o), k);
            float scale = std::max(1.0f, std::fabs(e));
            ASSERT_NEAR(a, e, TEXT_TOLERANCE * scale)
                << "ARB against effect, vertex " << i << ", oTexture" << o << " component " << k;
            ASSERT_NEAR(cpu, e, c.tolerance * (c.absolute ? 1.0f : scale))
                << "interpreter against effect, vertex " << i << ", oTexture" << o << " component " << k;
            worstAbsolute = std::max({worstAbsolute, std::fabs(cpu - e), std::fabs(cpu - a)});
            worstText = std::max(worstText, std::fabs(a - e) / scale);
            if (c.tolerance <= 1e-4f)
              worstInterpreter = std::max(worstInterpreter, std::fabs(cpu - e) / scale);
          }
      }
    }
    if (c.absolute)
      std::printf("%s: largest difference of the interpreter against ARB and effect %g\n", c.name,
                  double(worstAbsolute));
  }
  renderer->endFrame();
  std::printf(
      "largest difference, ARB against effect: %g; interpreter against effect (exact built-ins): %g\n",
      double(worstText), double(worstInterpreter));
}

}  // namespace
