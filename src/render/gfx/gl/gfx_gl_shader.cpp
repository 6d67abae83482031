// Shaders on the OpenGL device: assembly parsed and translated to ARB
// programs, bound for the draws that follow, with their inputs taken from
// stream 0 by the vertex shader's declaration; and the read-back of states
// for the effects' Begin and End.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include "render/effect/effect_runtime.h"
#include "render/effect/shader_asm.h"
#include "render/gfx/gl/gfx_gl_arb.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The ARB program entry points, which the GL library does not export:
// looked up through SDL once a context exists.
struct ArbFunctions {
  PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
  PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
  PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
  PFNGLPROGRAMSTRINGARBPROC programString = nullptr;
  PFNGLPROGRAMENVPARAMETER4FVARBPROC envParameter = nullptr;
  PFNGLPROGRAMLOCALPARAMETER4FARBPROC localParameter = nullptr;
  PFNGLENABLEVERTEXATTRIBARRAYARBPROC enableAttribute = nullptr;
  PFNGLDISABLEVERTEXATTRIBARRAYARBPROC disableAttribute = nullptr;
  PFNGLVERTEXATTRIBPOINTERARBPROC attributePointer = nullptr;
  // Set before the first lookup and never cleared, so the entry points are looked up once per
  // process, whatever that lookup finds.
  bool loaded = false;
  bool complete = false;
};

// One table serves the whole process. The first call fixes its contents for good, null pointers
// included, so that call has to come while a GL context exists.
ArbFunctions &arb() {
  static ArbFunctions f;
  if (!f.loaded) {
    f.loaded = true;
    auto get = [](const char *name) { return SDL_GL_GetProcAddress(name); };
    f.genPrograms = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(get("glGenProgramsARB"));
    f.deletePrograms = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(get("glDeleteProgramsARB"));
    f.bindProgram = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(get("glBindProgramARB"));
    f.programString = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(get("glProgramStringARB"));
    f.envParameter = reinterpret_cast<PFNGLPROGRAMENVPARAMETER4FVARBPROC>(get("glProgramEnvParameter4fvARB"));
    f.localParameter =
        reinterpret_cast<PFNGLPROGRAMLOCALPARAMETER4FARBPROC>(get("glProgramLocalParameter4fARB"));
    f.enableAttribute =
        reinterpret_cast<PFNGLENABLEVERTEXATTRIBARRAYARBPROC>(get("glEnableVertexAttribArrayARB"));
    f.disableAttribute =
        reinterpret_cast<PFNGLDISABLEVERTEXATTRIBARRAYARBPROC>(get("glDisableVertexAttribArrayARB"));
    f.attributePointer = reinterpret_cast<PFNGLVERTEXATTRIBPOINTERARBPROC>(get("glVertexAttribPointerARB"));
    // A single missing entry point makes the table incomplete. createShader() then refuses every
    // shader, which is why the other functions here call through these pointers without testing
    // them.
    f.complete = f.genPrograms && f.deletePrograms && f.bindProgram && f.programString && f.envParameter &&
                 f.localParameter && f.enableAttribute && f.disableAttribute && f.attributePointer;
  }
  return f;
}

}  // namespace

// Makes no GL call. The program text is kept for the shader's whole life because bind() compiles
// from it again after the context has been replaced.
GlShader::GlShader(GlPlatform *p, bool isPixel, std::string text, std::vector<GfxShaderInput> declared)
    : pixel(isPixel), program(std::move(text)), inputs(std::move(declared)), platform(p) {}

GlShader::~GlShader() {
  // A name from an earlier context is not deleted: that context took the program with it, and the
  // same number may belong to another program in the present one.
  if (glName && generation == platform->context && platform->windowOpen)
    arb().deletePrograms(1, &glName);
}

// Compiles on first use in a context and only binds after that. On true the program is bound but
// not enabled; on false the reason is in error.
bool GlShader::bind() {
  GLenum target = pixel ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
  // For example, a shader compiled in generation 3 and bound in generation 4 drops its old name
  // here without deleting it and is compiled again below.
  if (generation != platform->context) {
    glName = 0;
    generation = platform->context;
  }
  if (glName) {
    arb().bindProgram(target, glName);
    return true;
  }
  arb().genPrograms(1, &glName);
  arb().bindProgram(target, glName);
  arb().programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(program.size()),
                      program.data());
  // GL reports -1 for a program it accepted and otherwise a position in the text, so 0 is an error
  // too.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  if (position != -1) {
    const GLubyte *message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    error = message ? reinterpret_cast<const char *>(message) : "refused";
    // The trailing white space goes because createShader() puts the message at the end of its own
    // sentence. The cast is needed since isspace is undefined for negative char values.
    while (!error.empty() && std::isspace(static_cast<unsigned char>(error.back())))
      error.pop_back();
    arb().deletePrograms(1, &glName);
    // With the name back at 0, a later bind() compiles again instead of binding a program GL
    // refused.
    glName = 0;
    return false;
  }
  return true;
}

GfxResult GlDevice::createEffect(const char *text, int length, GfxEffect **out) {
  return createTextEffect(this, text, length, out);
}

// The shader is compiled at once so that a technique using it can be
// judged valid or not.
GfxResult GlDevice::createShader(bool pixel, const char *assembly, const GfxShaderInput *inputs,
                                 int inputCount, GfxShader **out, std::string *message) {
  *out = nullptr;
  // Every failure leaves through here with *out still null; the message is optional.
  auto refuse = [&](const std::string &why) {
    if (message)
      *message = why;
    return GFX_FAIL;
  };
  if (!assembly || inputCount < 0)
    return refuse("no assembly or a negative input count");
  // The context is tested first because arb() does its lookup only once: asked too early, it could
  // keep null pointers for the rest of the process.
  if (!contextCurrent() || !arb().complete)
    return refuse("GL has no context with ARB programs");
  ShaderAssembly parsed;
  std::string error;
  if (!parseShaderAssembly(assembly, 1, &parsed, &error))
    return refuse(error);
  // The assembly itself says which kind it is, and that must agree with the kind the caller asked
  // for.
  if (parsed.pixel != pixel)
    return refuse(pixel ? "a pixel shader needs ps.1.4" : "a vertex shader needs vs.1.1");
  std::string text = pixel ? arbFragmentProgram(parsed) : arbVertexProgram(parsed);
  std::vector<GfxShaderInput> declared(inputs, inputs + inputCount);
  GlShader *shader = new GlShader(platform, pixel, text, declared);
  // Compiling leaves the program bound, so the next line binds 0 again; beginShaderDraw() binds it
  // anew for each draw.
  bool ok = shader->bind();
  arb().bindProgram(pixel ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB, 0);
  if (!ok) {
    // The text is copied before release(), as error belongs to the shader.
    std::string why = "GL refused the program: " + shader->error;
    shader->release();
    return refuse(why);
  }
  *out = shader;
  return GFX_OK;
}

GfxResult GlDevice::setShader(bool pixel, GfxShader *shader) {
  GlShader *&slot = pixel ? pixelShader : vertexShader;
  GlShader *s = static_cast<GlShader *>(shader);
  // A shader of the wrong kind is refused before the slot changes. A null shader is accepted and
  // empties the slot.
  if (s && s->pixel != pixel)
    return GFX_FAIL;
  // The new reference is taken before the old one is given up; setting the shader that is already
  // set could otherwise destroy it in between.
  if (s)
    s->addRef();
  if (slot)
    slot->release();
  slot = s;
  return GFX_OK;
}

GfxResult GlDevice::setShaderConstants(bool pixel, int reg, const float *values, int count) {
  // The range must end within the registers: for a vertex shader, reg 94 with count 2 ends at 96
  // and passes, while count 3 is refused.
  int limit = pixel ? 8 : 96;
  if (!values || reg < 0 || count < 0 || reg + count > limit)
    return GFX_FAIL;
  // Constants are only stored here, four floats to a register. beginShaderDraw() sends them, so
  // they may be set before or after the shader and outlive a context.
  float(*target)[4] = pixel ? pixelConstants : vertexConstants;
  std::memcpy(target[reg], values, static_cast<size_t>(count) * 4 * sizeof(float));
  return GFX_OK;
}

GfxResult GlDevice::getRenderState(GfxRenderState state, uint32_t *out) {
  // Answers come from the device's own copy, not from GL. State 0 is refused like those out of
  // range, and *out is then left alone.
  if (state <= 0 || state >= GFX_RS_COUNT)
    return GFX_FAIL;
  *out = renderStates[state];
  return GFX_OK;
}

GfxResult GlDevice::getTextureStageState(int stage, GfxTextureStageState state, uint32_t *out) {
  if (stage < 0 || stage >= STAGES || state <= 0 || state >= GFX_TSS_COUNT)
    return GFX_FAIL;
  *out = stageStates[stage][state];
  return GFX_OK;
}

// ---------------------------------------------------------------- drawing

namespace {

// Bytes an input reads from its vertex.
int inputBytes(const GfxShaderInput &in) {
  // A colour takes 4 bytes whatever its component count; three components take 3 bytes as UBYTE
  // and 12 as floats.
  switch (in.type) {
  case GFX_INPUT_COLOR: return 4;
  case GFX_INPUT_UBYTE: return in.components;
  default: return 4 * in.components;
  }
}

void vertexAttribute(const GfxShaderInput &in, const unsigned char *vertices, int stride) {
  GLuint index = static_cast<GLuint>(in.reg);
  const unsigned char *at = vertices + in.offset;
  // The array stays enabled until endShaderDraw() disables it.
  arb().enableAttribute(index);
  switch (in.type) {
  case GFX_INPUT_COLOR:
    // ARGB words: bytes B, G, R, A, read as normalised colours.
    arb().attributePointer(index, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
    break;
  case GFX_INPUT_UBYTE:
    // Not normalised, so a byte of 3 reaches the program as 3.0 rather than as a fraction of 255.
    arb().attributePointer(index, in.components, GL_UNSIGNED_BYTE, GL_FALSE, stride, at);
    break;
  default: arb().attributePointer(index, in.components, GL_FLOAT, GL_FALSE, stride, at); break;
  }
}

}  // namespace

// Sets up whichever of the two shaders is present and leaves the other half to the fixed pipeline.
// On false the state set so far stays; endShaderDraw() switches the programs and attribute arrays
// off.
bool GlDevice::beginShaderDraw(const unsigned char *vertices, int stride, const GfxVertexLayout &layout) {
  if (vertexShader) {
    if (!vertexShader->bind())
      return false;
    glEnable(GL_VERTEX_PROGRAM_ARB);
    float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    const float shiftY = 0.5f - 1.0f / 256.0f;
    // Local parameters belong to the bound program, hence after bind(). A pixel spans 2/w by 2/h
    // in clip space, so the first two values are half a pixel across and 0.49609375 of a pixel
    // down: 0.0015625 and about -0.002067 for 640 by 480. The third is the vertical sign, which
    // differs between texture and window.
    arb().localParameter(GL_VERTEX_PROGRAM_ARB, 0, 1.0f / w, -2.0f * shiftY / h,
                         drawingToTexture() ? -1.0f : 1.0f, 0);
    // Environment parameters are shared by all programs of a target, so the whole set is sent for
    // each draw.
    for (int i = 0; i < 96; i++)
      arb().envParameter(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(i), vertexConstants[i]);
    // GL may keep conventional arrays and generic attributes in the same slots, position and
    // attribute 0 for instance, so arrays left on could clash with the shader's inputs.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int s = 0; s < textureUnits; s++) {
      glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    if (!inputsFit(stride))
      return false;
    // An input on a stream the draw lacks gets no array; inputsFit() lets it pass as well.
    for (const GfxShaderInput &in : vertexShader->inputs) {
      if (in.stream == 0)
        vertexAttribute(in, vertices, stride);
      else if (in.stream == 1 && drawStream1)
        vertexAttribute(in, drawStream1, stream1Stride);
    }
  }
  if (pixelShader) {
    if (!pixelShader->bind())
      return false;
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    for (int i = 0; i < 8; i++)
      arb().envParameter(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(i), pixelConstants[i]);
    // Every unit the program may sample holds its stage's texture; without
    // a vertex shader, coordinate register tN is the set the stage names.
    for (int s = 0; s < textureUnits && s < PS_TEXTURES; s++) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
      GlTexture *t = stageTexture(s);
      t->bind();
      applySampler(s, t);
      if (vertexShader)
        continue;
      glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
      // Only the low three bits name the set: 0x10002 gives set 2. A set the vertex lacks gets no
      // array.
      int set = static_cast<int>(stageStates[s][GFX_TSS_TEXCOORDINDEX] & 7);
      if (set < layout.texCount) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, vertices + layout.texCoord[set]);
      } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    }
    // Later texture calls act on the selected unit, so both selectors go back to 0.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
  }
  return true;
}

// Every input the vertex shader declares on a stream of the draw lies
// within that stream's vertex; else the draw is refused (read past the
// last vertex otherwise), named once for the shader.
bool GlDevice::inputsFit(int stride) {
  for (const GfxShaderInput &in : vertexShader->inputs) {
    // -1 marks a stream the draw does not have. With a 32-byte vertex, three floats at byte 20 end
    // at 32 and fit; at byte 24 they end at 36 and the draw is refused.
    int streamStride = in.stream == 0 ? stride : in.stream == 1 && drawStream1 ? stream1Stride : -1;
    if (streamStride < 0 || (in.offset >= 0 && in.offset + inputBytes(in) <= streamStride))
      continue;
    if (!vertexShader->inputsReported)
      std::fprintf(stderr,
                   "Vertex shader input v%d (%d bytes from byte %d) lies outside the %d-byte "
                   "vertex of stream %d: the draw is refused\n",
                   in.reg, inputBytes(in), in.offset, streamStride, in.stream);
    vertexShader->inputsReported = true;
    return false;
  }
  return true;
}

// Reads the shaders now set, so they must be the ones beginShaderDraw() saw, or the wrong
// attributes are disabled. The programs stay bound, only disabled.
void GlDevice::endShaderDraw() {
  if (vertexShader) {
    for (const GfxShaderInput &in : vertexShader->inputs)
      arb().disableAttribute(static_cast<GLuint>(in.reg));
    glDisable(GL_VERTEX_PROGRAM_ARB);
  }
  if (pixelShader)
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}
