// The OpenGL device: its state records (kept so that a new context gets
// them again), resources, the frame and clears.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

GLenum glCompare(uint32_t c) {
  switch (c) {
  case GFX_CMP_NEVER: return GL_NEVER;
  case GFX_CMP_LESS: return GL_LESS;
  case GFX_CMP_EQUAL: return GL_EQUAL;
  case GFX_CMP_LESSEQUAL: return GL_LEQUAL;
  case GFX_CMP_GREATER: return GL_GREATER;
  case GFX_CMP_NOTEQUAL: return GL_NOTEQUAL;
  case GFX_CMP_GREATEREQUAL: return GL_GEQUAL;
  default: return GL_ALWAYS;
  }
}

GLenum glBlendFactor(uint32_t b) {
  switch (b) {
  case GFX_BLEND_ZERO: return GL_ZERO;
  case GFX_BLEND_SRCCOLOR: return GL_SRC_COLOR;
  case GFX_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
  case GFX_BLEND_SRCALPHA: return GL_SRC_ALPHA;
  case GFX_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
  case GFX_BLEND_DESTALPHA: return GL_DST_ALPHA;
  case GFX_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
  case GFX_BLEND_DESTCOLOR: return GL_DST_COLOR;
  case GFX_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
  default: return GL_ONE;
  }
}

// INCR and DECR wrap around; the saturating forms are GL's plain ones.
GLenum glStencilOpOf(uint32_t op) {
  switch (op) {
  case GFX_STENCILOP_ZERO: return GL_ZERO;
  case GFX_STENCILOP_REPLACE: return GL_REPLACE;
  case GFX_STENCILOP_INCRSAT: return GL_INCR;
  case GFX_STENCILOP_DECRSAT: return GL_DECR;
  case GFX_STENCILOP_INVERT: return GL_INVERT;
  case GFX_STENCILOP_INCR: return GL_INCR_WRAP;
  case GFX_STENCILOP_DECR: return GL_DECR_WRAP;
  default: return GL_KEEP;
  }
}

void enableIf(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

bool textureFormatOk(GfxFormat f) {
  return f == GFX_FMT_R5G6B5 || f == GFX_FMT_X1R5G5B5 || f == GFX_FMT_A4R4G4B4 || f == GFX_FMT_X8R8G8B8 ||
         f == GFX_FMT_A8R8G8B8;
}

}  // namespace

GfxResult GlSystem::createDevice(int adapter, GfxDeviceType, void *, int, const GfxPresentParams &params,
                                 GfxDevice **out) {
  if (adapter != 0 || !platform->windowOpen)
    return GFX_FAIL;
  *out = new GlDevice(platform, params);
  return GFX_OK;
}

GlDevice::GlDevice(GlPlatform *platform_, const GfxPresentParams &p)
    : platform(platform_), params(p), generation(platform_->context) {
  reset(p);
}

// The bindings and the window's surfaces go with their handles; the
// shaders are let go first.
GlDevice::~GlDevice() {
  setShader(false, nullptr);
  setShader(true, nullptr);
  releaseFramebuffer();
}

bool GlDevice::contextCurrent() const { return platform->windowOpen && generation == platform->context; }

GfxResult GlDevice::testCooperativeLevel() {
  if (!platform->windowOpen)
    return GFX_DEVICE_LOST;
  if (generation != platform->context)
    return GFX_DEVICE_NOT_RESET;
  return GFX_OK;
}

// Like a reset of the device the engine was written for: every state goes
// back to its default, the viewport covers the back buffer, and the lights
// are forgotten (the engine sets them again). A render-target texture
// still bound to a stage is let go, so that one its owner released before
// the reset goes now; the other bindings stay, as they always have here.
GfxResult GlDevice::reset(const GfxPresentParams &p) {
  if (!platform->windowOpen)
    return GFX_FAIL;
  params = p;
  generation = platform->context;
  backBuffer.reset(new GlSurface(platform, platform->width, platform->height, p.backBufferFormat));
  depthBuffer.reset(new GlSurface(platform, platform->width, platform->height, p.autoDepthStencilFormat));
  // Drawing goes to the window again; a framebuffer object of the old
  // context means nothing in this one.
  colorTarget.hold(backBuffer.get());
  depthTarget.hold(depthBuffer.get());
  if (framebufferGeneration != generation)
    framebuffer = 0;
  for (int s = 0; s < STAGES; s++) {
    GlTexture *t = static_cast<GlTexture *>(boundTexture(s));
    if (t && t->isRenderTarget())
      setTexture(s, nullptr);
  }

  std::memset(renderStates, 0, sizeof renderStates);
  renderStates[GFX_RS_ZENABLE] = p.enableAutoDepthStencil ? 1 : 0;
  renderStates[GFX_RS_ZWRITEENABLE] = 1;
  renderStates[GFX_RS_ZFUNC] = GFX_CMP_LESSEQUAL;
  renderStates[GFX_RS_CULLMODE] = GFX_CULL_CCW;
  renderStates[GFX_RS_SHADEMODE] = GFX_SHADE_GOURAUD;
  renderStates[GFX_RS_SRCBLEND] = GFX_BLEND_ONE;
  renderStates[GFX_RS_DESTBLEND] = GFX_BLEND_ZERO;
  renderStates[GFX_RS_ALPHAFUNC] = GFX_CMP_ALWAYS;
  renderStates[GFX_RS_LIGHTING] = 1;
  renderStates[GFX_RS_STENCILFUNC] = GFX_CMP_ALWAYS;
  renderStates[GFX_RS_STENCILMASK] = 0xffffffffu;
  renderStates[GFX_RS_STENCILWRITEMASK] = 0xffffffffu;
  renderStates[GFX_RS_STENCILFAIL] = GFX_STENCILOP_KEEP;
  renderStates[GFX_RS_STENCILZFAIL] = GFX_STENCILOP_KEEP;
  renderStates[GFX_RS_STENCILPASS] = GFX_STENCILOP_KEEP;
  renderStates[GFX_RS_COLORWRITEENABLE] = 0xf;
  for (int s = 0; s < STAGES; s++) {
    uint32_t *st = stageStates[s];
    st[GFX_TSS_COLOROP] = s == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
    st[GFX_TSS_ALPHAOP] = s == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
    st[GFX_TSS_COLORARG1] = st[GFX_TSS_ALPHAARG1] = GFX_TA_TEXTURE;
    st[GFX_TSS_COLORARG2] = st[GFX_TSS_ALPHAARG2] = GFX_TA_CURRENT;
    st[GFX_TSS_TEXCOORDINDEX] = static_cast<uint32_t>(s);
    st[GFX_TSS_ADDRESSU] = st[GFX_TSS_ADDRESSV] = GFX_TADDRESS_WRAP;
    st[GFX_TSS_MAGFILTER] = st[GFX_TSS_MINFILTER] = GFX_TEXF_POINT;
    st[GFX_TSS_MIPFILTER] = GFX_TEXF_NONE;
  }
  for (int i = 0; i < LIGHTS; i++)
    lights[i] = GfxLight();
  lightsOn.clear();
  world = view = projection = GfxMatrix();
  material = GfxMaterial();
  setShader(false, nullptr);
  setShader(true, nullptr);
  std::memset(vertexConstants, 0, sizeof vertexConstants);
  std::memset(pixelConstants, 0, sizeof pixelConstants);
  viewport = GfxViewport();
  viewport.width = platform->width;
  viewport.height = platform->height;
  initContext();
  return GFX_OK;
}

void GlDevice::initContext() {
  GLint units = 0, maxLights = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  textureUnits = units < 1 ? 1 : units > STAGES ? STAGES : units;
  glLights = maxLights < 1 ? 1 : maxLights;
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  // Flat shading takes the first vertex's colour.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  forgetSentState();
  seenOutsideGlCalls = platform->outsideGlCalls;
  bindTarget();
  sendAllRenderStates();
  applyViewport();
}

void GlDevice::applyStencil() {
  uint32_t *rs = renderStates;
  glStencilFunc(glCompare(rs[GFX_RS_STENCILFUNC]), static_cast<GLint>(rs[GFX_RS_STENCILREF]),
                rs[GFX_RS_STENCILMASK]);
  glStencilOp(glStencilOpOf(rs[GFX_RS_STENCILFAIL]), glStencilOpOf(rs[GFX_RS_STENCILZFAIL]),
              glStencilOpOf(rs[GFX_RS_STENCILPASS]));
  glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
}

void GlDevice::applyBlend() {
  glBlendFunc(glBlendFactor(renderStates[GFX_RS_SRCBLEND]), glBlendFactor(renderStates[GFX_RS_DESTBLEND]));
}

// States that GL keeps as such are set at once; lighting, the ambient
// colour and the texture wrap flags are read at draw time.
void GlDevice::applyRenderState(GfxRenderState state) {
  uint32_t v = renderStates[state];
  switch (state) {
  case GFX_RS_ZENABLE: enableIf(GL_DEPTH_TEST, v != 0); break;
  case GFX_RS_ZWRITEENABLE: glDepthMask(v ? GL_TRUE : GL_FALSE); break;
  case GFX_RS_ZFUNC: glDepthFunc(glCompare(v)); break;
  case GFX_RS_ZBIAS:
    enableIf(GL_POLYGON_OFFSET_FILL, v != 0);
    glPolygonOffset(0.0f, -static_cast<float>(v));
    break;
  case GFX_RS_CULLMODE:
    // Both interfaces see the winding on the screen as the viewer does;
    // the window's y axis is flipped against the layer's, a target
    // texture's is not.
    enableIf(GL_CULL_FACE, v == GFX_CULL_CW || v == GFX_CULL_CCW);
    glCullFace(GL_BACK);
    glFrontFace((v == GFX_CULL_CW) != drawingToTexture() ? GL_CCW : GL_CW);
    break;
  case GFX_RS_SHADEMODE: glShadeModel(v == GFX_SHADE_FLAT ? GL_FLAT : GL_SMOOTH); break;
  case GFX_RS_ALPHABLENDENABLE: enableIf(GL_BLEND, v != 0); break;
  case GFX_RS_SRCBLEND:
  case GFX_RS_DESTBLEND: applyBlend(); break;
  case GFX_RS_ALPHATESTENABLE: enableIf(GL_ALPHA_TEST, v != 0); break;
  case GFX_RS_ALPHAREF:
  case GFX_RS_ALPHAFUNC:
    glAlphaFunc(glCompare(renderStates[GFX_RS_ALPHAFUNC]),
                static_cast<float>(renderStates[GFX_RS_ALPHAREF] & 0xff) / 255.0f);
    break;
  case GFX_RS_DITHERENABLE: enableIf(GL_DITHER, v != 0); break;
  case GFX_RS_STENCILENABLE: enableIf(GL_STENCIL_TEST, v != 0); break;
  case GFX_RS_STENCILFUNC:
  case GFX_RS_STENCILREF:
  case GFX_RS_STENCILMASK:
  case GFX_RS_STENCILWRITEMASK:
  case GFX_RS_STENCILFAIL:
  case GFX_RS_STENCILZFAIL:
  case GFX_RS_STENCILPASS: applyStencil(); break;
  case GFX_RS_FOGENABLE: enableIf(GL_FOG, v != 0); break;
  case GFX_RS_NORMALIZENORMALS: enableIf(GL_NORMALIZE, v != 0); break;
  case GFX_RS_COLORWRITEENABLE: glColorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0); break;
  default: break;
  }
}

namespace {

// The render states GL is given together with state (by one call or by
// applyRenderState's case for it): first and last of them.
void stateGroup(GfxRenderState state, int *first, int *last) {
  *first = *last = state;
  if (state == GFX_RS_SRCBLEND || state == GFX_RS_DESTBLEND)
    *first = GFX_RS_SRCBLEND, *last = GFX_RS_DESTBLEND;
  else if (state == GFX_RS_ALPHAREF || state == GFX_RS_ALPHAFUNC)
    *first = GFX_RS_ALPHAREF, *last = GFX_RS_ALPHAFUNC;
  else if (state >= GFX_RS_STENCILFUNC && state <= GFX_RS_STENCILPASS)
    *first = GFX_RS_STENCILFUNC, *last = GFX_RS_STENCILPASS;
}

}  // namespace

void GlDevice::sendRenderState(GfxRenderState state) {
  applyRenderState(state);
  int first = 0, last = 0;
  stateGroup(state, &first, &last);
  for (int s = first; s <= last; s++) {
    sentStates[s] = renderStates[s];
    sentStatesKnown |= 1u << s;
    pendingStates &= ~(1u << s);
  }
}

void GlDevice::sendPendingStates() {
  for (int s = GFX_RS_ZENABLE; pendingStates && s < GFX_RS_COUNT; s++) {
    uint32_t bit = 1u << s;
    if (!(pendingStates & bit))
      continue;
    if (!(sentStatesKnown & bit) || sentStates[s] != renderStates[s])
      sendRenderState(static_cast<GfxRenderState>(s));
    pendingStates &= ~bit;
  }
}

// Every state given again, whatever GL was thought to hold.
void GlDevice::sendAllRenderStates() {
  sentStatesKnown = 0;
  for (int s = GFX_RS_ZENABLE; s < GFX_RS_COUNT; s++)
    sendRenderState(static_cast<GfxRenderState>(s));
}

GfxResult GlDevice::setRenderState(GfxRenderState state, uint32_t value) {
  if (state <= 0 || state >= GFX_RS_COUNT)
    return GFX_FAIL;
  if (renderStates[state] == value)
    return GFX_OK;
  renderStates[state] = value;
  if (state == GFX_RS_AMBIENT)
    lightsSent = false;
  if (state == GFX_RS_SPECULARENABLE)
    materialSent = false;
  pendingStates |= 1u << state;
  return GFX_OK;
}

GfxResult GlDevice::setTextureStageState(int stage, GfxTextureStageState state, uint32_t value) {
  if (stage < 0 || stage >= STAGES || state <= 0 || state >= GFX_TSS_COUNT)
    return GFX_FAIL;
  stageStates[stage][state] = value;
  return GFX_OK;
}

// The viewport's top-left origin becomes GL's bottom-left one in the
// window; a target texture is drawn upright and keeps it.
void GlDevice::applyViewport() {
  int y = drawingToTexture() ? viewport.y : targetHeight() - viewport.y - viewport.height;
  glViewport(viewport.x, y, viewport.width, viewport.height);
  glDepthRange(viewport.minZ, viewport.maxZ);
}

GfxResult GlDevice::setViewport(const GfxViewport &v) {
  if (v.width <= 0 || v.height <= 0)
    return GFX_FAIL;
  viewport = v;
  if (contextCurrent())
    applyViewport();
  return GFX_OK;
}

GfxResult GlDevice::getViewport(GfxViewport *out) {
  *out = viewport;
  return GFX_OK;
}

// A clear touches every pixel of the viewport whatever the depth, stencil
// and colour write masks say; the masks are put back afterwards.
bool GlDevice::depthTargetHasStencil() const {
  const GfxSurface *depth = depthTarget.get();
  return depth && gfxFormatStencilBits(depth->format()) > 0;
}

// The masks GL holds are the render states' (catchUp sent them); only
// those that would keep pixels from the clear are opened and put back.
// The scissor keeps the clear to a viewport smaller than the target.
GfxResult GlDevice::clear(int flags, uint32_t argb, float z, uint32_t stencil) {
  if (!contextCurrent())
    return GFX_FAIL;
  catchUp();
  const uint32_t *rs = renderStates;
  bool colorMasked = false, depthMasked = false, stencilMasked = false;
  GLbitfield bits = 0;
  if (flags & GFX_CLEAR_TARGET) {
    glClearColor(static_cast<float>((argb >> 16) & 0xff) / 255.0f,
                 static_cast<float>((argb >> 8) & 0xff) / 255.0f, static_cast<float>(argb & 0xff) / 255.0f,
                 static_cast<float>(argb >> 24) / 255.0f);
    colorMasked = (rs[GFX_RS_COLORWRITEENABLE] & 0xf) != 0xf;
    if (colorMasked)
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & GFX_CLEAR_ZBUFFER) {
    glClearDepth(z);
    depthMasked = rs[GFX_RS_ZWRITEENABLE] == 0;
    if (depthMasked)
      glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  // A depth surface without stencil may still be given a GL buffer with
  // one (the window's always has it): its stencil is nobody's, so it is
  // cleared with the depth. The driver then clears the whole buffer at once
  // instead of keeping the stencil pixel by pixel.
  if ((flags & GFX_CLEAR_ZBUFFER) && !depthTargetHasStencil()) {
    flags |= GFX_CLEAR_STENCIL;
    stencil = 0;
  }
  if (flags & GFX_CLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil));
    stencilMasked = rs[GFX_RS_STENCILWRITEMASK] != 0xffffffffu;
    if (stencilMasked)
      glStencilMask(0xffffffffu);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  int y = drawingToTexture() ? viewport.y : targetHeight() - viewport.y - viewport.height;
  int targetWidth = drawingToTexture() ? colorTarget->width() : platform->width;
  bool part = viewport.x != 0 || y != 0 || viewport.width != targetWidth || viewport.height != targetHeight();
  if (part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, y, viewport.width, viewport.height);
  }
  glClear(bits);
  if (part)
    glDisable(GL_SCISSOR_TEST);
  if (colorMasked)
    sendRenderState(GFX_RS_COLORWRITEENABLE);
  if (depthMasked)
    sendRenderState(GFX_RS_ZWRITEENABLE);
  if (stencilMasked)
    glStencilMask(rs[GFX_RS_STENCILWRITEMASK]);
  return GFX_OK;
}

GfxResult GlDevice::present() {
  if (!contextCurrent())
    return GFX_FAIL;
  SDL_GL_SwapBuffers();
  return GFX_OK;
}

GfxResult GlDevice::getBackBuffer(int index, GfxSurface **out) {
  if (index != 0)
    return GFX_FAIL;
  *out = backBuffer.share();
  return GFX_OK;
}

GfxResult GlDevice::setTransform(GfxTransform which, const GfxMatrix &m) {
  switch (which) {
  case GFX_TS_WORLD: world = m; return GFX_OK;
  case GFX_TS_VIEW:
    // Lights are placed under the view matrix.
    if (std::memcmp(view.m, m.m, sizeof view.m) != 0)
      lightsSent = false;
    view = m;
    return GFX_OK;
  case GFX_TS_PROJECTION: projection = m; return GFX_OK;
  }
  return GFX_FAIL;
}

GfxResult GlDevice::getTransform(GfxTransform which, GfxMatrix *out) {
  switch (which) {
  case GFX_TS_WORLD: *out = world; return GFX_OK;
  case GFX_TS_VIEW: *out = view; return GFX_OK;
  case GFX_TS_PROJECTION: *out = projection; return GFX_OK;
  }
  return GFX_FAIL;
}

GfxResult GlDevice::setLight(int index, const GfxLight &light) {
  if (index < 0 || index >= LIGHTS)
    return GFX_FAIL;
  if (std::memcmp(&lights[index], &light, sizeof light) != 0)
    lightsSent = false;
  lights[index] = light;
  return GFX_OK;
}

GfxResult GlDevice::lightEnable(int index, bool enable) {
  if (index < 0 || index >= LIGHTS)
    return GFX_FAIL;
  auto at = std::lower_bound(lightsOn.begin(), lightsOn.end(), index);
  if ((at != lightsOn.end() && *at == index) == enable)
    return GFX_OK;
  lightsSent = false;
  if (enable)
    lightsOn.insert(at, index);
  else
    lightsOn.erase(at);
  return GFX_OK;
}

GfxResult GlDevice::setMaterial(const GfxMaterial &m) {
  if (std::memcmp(&material, &m, sizeof m) != 0)
    materialSent = false;
  material = m;
  return GFX_OK;
}

GfxResult GlDevice::createTexture(int width, int height, int levels, int usage, GfxFormat format, GfxPool,
                                  GfxTexture **out) {
  bool target = (usage & GFX_USAGE_RENDERTARGET) != 0;
  if (width <= 0 || height <= 0 || !textureFormatOk(format) || (usage & GFX_USAGE_DEPTHSTENCIL) ||
      (target && (!gfxGlFramebuffersAvailable() || !gfxGlRenderTargetFormat(format))))
    return GFX_FAIL;
  GLint maxSize = 0;
  if (contextCurrent()) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
      return GFX_FAIL;
  }
  // Level count 0 asks for the whole chain down to 1 x 1.
  int full = 1;
  for (int side = width > height ? width : height; side > 1; side /= 2)
    full++;
  if (levels <= 0 || levels > full)
    levels = full;
  if (target)
    levels = 1;
  *out = new GlTexture(platform, width, height, levels, format, target);
  return GFX_OK;
}

GfxResult GlDevice::createVertexBuffer(int length, int, uint32_t vertexFormat, GfxPool,
                                       GfxVertexBuffer **out) {
  if (length <= 0)
    return GFX_FAIL;
  *out = new GlVertexBuffer(platform, length, vertexFormat);
  return GFX_OK;
}

GfxResult GlDevice::createIndexBuffer(int length, int, GfxFormat format, GfxPool, GfxIndexBuffer **out) {
  if (length <= 0 || format != GFX_FMT_INDEX16)
    return GFX_FAIL;
  *out = new GlIndexBuffer(platform, length, format);
  return GFX_OK;
}

// Stream 1 feeds the inputs that a vertex shader declares on it and the
// fixed function's tweening (the tween target); stream 0 is the base's.
GfxResult GlDevice::setStreamSource(int stream, GfxVertexBuffer *buffer, int stride) {
  if (stream != 1)
    return GfxDeviceBase::setStreamSource(stream, buffer, stride);
  stream1.hold(buffer);
  stream1Stride = stride;
  return GFX_OK;
}

GfxResult GlDevice::setVertexShader(uint32_t vertexFormat) {
  fvf = vertexFormat;
  return GFX_OK;
}
