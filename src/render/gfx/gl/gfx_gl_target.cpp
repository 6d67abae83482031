// Render-target textures on the OpenGL device: framebuffer objects with a
// texture as their colour and a renderbuffer as their depth and stencil,
// the surfaces that stand for them, and the switch between them and the
// window.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <cstring>

namespace {

// The framebuffer entry points, looked up through SDL once a context
// exists: the core names first, then those of GL_EXT_framebuffer_object
// (the same calls and constants).
struct FramebufferFunctions {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  bool loaded = false;
  bool complete = false;
};

// The extension's name is tried only when the core name gives null.
void *entry(const char *core, const char *ext) {
  void *f = SDL_GL_GetProcAddress(core);
  return f ? f : SDL_GL_GetProcAddress(ext);
}

// Until SDL has a video surface this returns the empty table without marking it loaded, so a later
// call tries again. After that the result is kept for the process.
FramebufferFunctions &fbo() {
  static FramebufferFunctions f;
  if (f.loaded || !SDL_GetVideoSurface())
    return f;
  f.loaded = true;
  const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  // The lookup may return a pointer even for a function the driver does not support, so the
  // version or extension string must vouch for it first. "3.0" passes by its version alone; "2.1"
  // needs one of the two extensions.
  bool offered = (version && version[0] >= '3' && version[0] <= '9' && version[1] == '.') ||
                 (extensions && (std::strstr(extensions, "GL_ARB_framebuffer_object") ||
                                 std::strstr(extensions, "GL_EXT_framebuffer_object")));
  // The table is already marked loaded, so complete stays false from here on and render-target
  // textures are refused.
  if (!offered)
    return f;
  f.genFramebuffers =
      reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(entry("glGenFramebuffers", "glGenFramebuffersEXT"));
  f.deleteFramebuffers =
      reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(entry("glDeleteFramebuffers", "glDeleteFramebuffersEXT"));
  f.bindFramebuffer =
      reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(entry("glBindFramebuffer", "glBindFramebufferEXT"));
  f.framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
      entry("glFramebufferTexture2D", "glFramebufferTexture2DEXT"));
  f.framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
      entry("glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT"));
  f.checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
      entry("glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"));
  f.genRenderbuffers =
      reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(entry("glGenRenderbuffers", "glGenRenderbuffersEXT"));
  f.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(
      entry("glDeleteRenderbuffers", "glDeleteRenderbuffersEXT"));
  f.bindRenderbuffer =
      reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(entry("glBindRenderbuffer", "glBindRenderbufferEXT"));
  f.renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(
      entry("glRenderbufferStorage", "glRenderbufferStorageEXT"));
  f.complete = f.genFramebuffers && f.deleteFramebuffers && f.bindFramebuffer && f.framebufferTexture2D &&
               f.framebufferRenderbuffer && f.checkFramebufferStatus && f.genRenderbuffers &&
               f.deleteRenderbuffers && f.bindRenderbuffer && f.renderbufferStorage;
  return f;
}

// The renderbuffer format of a depth format; 0 for one that is none.
GLenum renderbufferFormat(GfxFormat f) {
  // The 0 doubles as the test for a depth format in createDepthStencilSurface().
  switch (f) {
  case GFX_FMT_D16: return GL_DEPTH_COMPONENT16;
  case GFX_FMT_D24X8: return GL_DEPTH_COMPONENT24;
  case GFX_FMT_D32: return GL_DEPTH_COMPONENT32;
  // GL has no format of 15 depth bits and 1 stencil bit, so D15S1 gets the larger 24 and 8.
  case GFX_FMT_D15S1:
  case GFX_FMT_D24S8: return GL_DEPTH24_STENCIL8;
  default: return 0;
  }
}

}  // namespace

bool gfxGlFramebuffersAvailable() { return fbo().complete; }

bool gfxGlRenderTargetFormat(GfxFormat format) {
  return format == GFX_FMT_X8R8G8B8 || format == GFX_FMT_A8R8G8B8;
}

// ---------------------------------------------------------------- surfaces

GlSurface::GlSurface(GlPlatform *p, int width, int height, GfxFormat f, GlTexture *target, bool depth_)
    : platform(p), w(width), h(height), fmt(f), targetTexture(target), depth(depth_) {
  // The surface keeps its texture alive until the destructor gives this reference back.
  if (targetTexture)
    targetTexture->addRef();
}

GlSurface::~GlSurface() {
  // Only a name made in the present context is deleted; one from an earlier context is gone and
  // its number may have been given out again.
  if (glName && generation == platform->context && platform->windowOpen)
    fbo().deleteRenderbuffers(1, &glName);
  if (targetTexture)
    targetTexture->release();
}

// Creates the storage on first use in each context, so a depth surface survives a reopened window,
// though its contents do not.
unsigned GlSurface::renderbuffer() {
  if (generation != platform->context) {
    glName = 0;
    generation = platform->context;
  }
  // A surface that is not a depth surface, or a GL without framebuffer objects, yields 0, which
  // bindTarget() attaches as no renderbuffer.
  if (glName || !depth || !fbo().complete)
    return glName;
  fbo().genRenderbuffers(1, &glName);
  fbo().bindRenderbuffer(GL_RENDERBUFFER, glName);
  fbo().renderbufferStorage(GL_RENDERBUFFER, renderbufferFormat(fmt), w, h);
  fbo().bindRenderbuffer(GL_RENDERBUFFER, 0);
  return glName;
}

GfxResult GlDevice::createDepthStencilSurface(int width, int height, GfxFormat format, GfxSurface **out) {
  // Size, format and GL support are checked now, but no storage is made until bindTarget() first
  // asks for the renderbuffer.
  if (width <= 0 || height <= 0 || !renderbufferFormat(format) || !contextCurrent() || !fbo().complete)
    return GFX_FAIL;
  *out = new GlSurface(platform, width, height, format, nullptr, true);
  return GFX_OK;
}

// ---------------------------------------------------------------- the target

int GlDevice::targetHeight() const { return drawingToTexture() ? colorTarget->height() : platform->height; }

void GlDevice::releaseFramebuffer() {
  // The GL object is deleted only if it belongs to the present context; the name is forgotten
  // either way, so bindTarget() makes a new one.
  if (framebuffer && framebufferGeneration == platform->context && platform->windowOpen && fbo().complete)
    fbo().deleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
}

// Points GL at the current colour and depth targets. One framebuffer object serves all textures,
// its attachments replaced on each call.
bool GlDevice::bindTarget() {
  if (!drawingToTexture()) {
    // Without framebuffer objects the window is the only target there is, so nothing needs
    // binding.
    if (fbo().complete)
      fbo().bindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }
  if (framebufferGeneration != platform->context) {
    framebuffer = 0;
    framebufferGeneration = platform->context;
  }
  if (!framebuffer)
    fbo().genFramebuffers(1, &framebuffer);
  fbo().bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GlTexture *texture = static_cast<GlSurface *>(colorTarget.get())->target();
  // Made (and given its black level) in this context before it is attached.
  texture->bind();
  // The texture must not stay bound for sampling while it is drawn into. These calls change GL's
  // bindings, so the device's record of what it sent is dropped too.
  glBindTexture(GL_TEXTURE_2D, 0);
  forgetSentState();
  fbo().framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glObject(), 0);
  GlSurface *depth = static_cast<GlSurface *>(depthTarget.get());
  // A 0 detaches whatever depth buffer an earlier target left on the shared framebuffer object.
  GLuint rb = depth ? depth->renderbuffer() : 0;
  // Depth and stencil share one packed renderbuffer. For a format without stencil bits the stencil
  // attachment must be 0, or the framebuffer would be incomplete.
  bool stencil = depth && gfxFormatStencilBits(depth->format()) > 0;
  fbo().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  fbo().framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? rb : 0);
  // GL may refuse a combination that passed the earlier checks. The window is bound again so that
  // drawing does not go to an incomplete framebuffer.
  if (fbo().checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fbo().bindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  return true;
}

// The window's own buffers, or level 0 of a render-target texture with a
// depth surface at least as large (or none). Like the device the engine
// was written for, the viewport then covers the whole target.
GfxResult GlDevice::setRenderTarget(GfxSurface *color, GfxSurface *depth) {
  GlSurface *c = static_cast<GlSurface *>(color);
  GlSurface *d = static_cast<GlSurface *>(depth);
  bool window = color && color == backBuffer.get();
  // The window goes only with its own depth buffer or with none, and a colour surface is required.
  if (!color || (window && depth && depth != depthBuffer.get()))
    return GFX_FAIL;
  if (!window) {
    if (!c->target() || !contextCurrent() || !fbo().complete)
      return GFX_FAIL;
    // For a 512 by 512 texture, a 1024 by 512 depth surface passes and a 512 by 256 one is
    // refused.
    if (d && (!d->isDepth() || d->width() < c->width() || d->height() < c->height()))
      return GFX_FAIL;
  }
  // These references keep the old surfaces alive while the members are replaced, so that a failed
  // bind can put them back.
  GfxRef<GfxSurface> oldColor, oldDepth;
  oldColor.hold(colorTarget.get());
  oldDepth.hold(depthTarget.get());
  colorTarget.hold(color);
  depthTarget.hold(depth);
  // Without a current context the choice is only recorded. On failure the old pair is bound again
  // and the viewport has not been touched yet.
  if (contextCurrent() && !bindTarget()) {
    colorTarget.hold(oldColor.get());
    depthTarget.hold(oldDepth.get());
    bindTarget();
    return GFX_FAIL;
  }
  // Starting from a default viewport also discards the previous origin and depth range, not just
  // the size.
  viewport = GfxViewport();
  viewport.width = color->width();
  viewport.height = color->height();
  if (contextCurrent()) {
    applyViewport();
    // Texture and window use opposite vertical signs, which reverses how a triangle winds on the
    // target, so the cull mode is sent again after the switch.
    sendRenderState(GFX_RS_CULLMODE);
  }
  return GFX_OK;
}

GfxResult GlDevice::getRenderTarget(GfxSurface **out) {
  *out = colorTarget.share();
  return GFX_OK;
}

// There may be no depth surface to hand out, since setRenderTarget() accepts a null one for window
// and texture alike.
GfxResult GlDevice::getDepthStencilSurface(GfxSurface **out) {
  *out = depthTarget.share();
  return GFX_OK;
}
