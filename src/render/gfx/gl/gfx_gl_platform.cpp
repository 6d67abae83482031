// The SDL side of the OpenGL backend (the window and its modes), the system
// object's format answers, and textures.
#define GL_GLEXT_PROTOTYPES 1
#include "render/gfx/gl/gfx_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

std::unique_ptr<GfxGlPlatform> gfxCreateGlPlatform(bool fullScreen) {
  return std::unique_ptr<GfxGlPlatform>(new GlPlatform(fullScreen));
}

namespace {
// A plain int: it outlives every object, whatever the order of the
// process's static destructors.
int liveGlObjects = 0;
}  // namespace

GlCounted::GlCounted() { liveGlObjects++; }
GlCounted::~GlCounted() { liveGlObjects--; }
int gfxGlLiveObjects() { return liveGlObjects; }

GfxPlatform *gfxOpenGlPlatform() {
  static GlPlatform platform;
  return &platform;
}

GlPlatform::~GlPlatform() = default;

bool GlPlatform::startVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO))
    return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Couldn't start SDL video: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

GfxModeListKind GlPlatform::listModes(GfxDisplayMode *out, int capacity, int *count) {
  if (count)
    *count = 0;
  if (!startVideo())
    return GFX_MODES_NONE;
  SDL_Rect **rects = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
  if (rects == nullptr)
    return GFX_MODES_NONE;
  if (rects == reinterpret_cast<SDL_Rect **>(-1))
    return GFX_MODES_ANY;
  int n = 0;
  for (; rects[n]; n++)
    if (out && n < capacity) {
      out[n] = GfxDisplayMode();
      out[n].width = rects[n]->w;
      out[n].height = rects[n]->h;
    }
  if (count)
    *count = n;
  return GFX_MODES_LIST;
}

bool GlPlatform::setVideoMode(int w, int h, int bitsPerPixel) {
  if (!startVideo())
    return false;
  bool sixteen = bitsPerPixel <= 16;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#if SDL_VERSION_ATLEAST(1, 2, 10)
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapFrames);
#endif
  Uint32 flags = SDL_OPENGL | (fullScreen ? SDL_FULLSCREEN : 0);
  void *before = windowOpen ? static_cast<void *>(glXGetCurrentContext()) : nullptr;
  SDL_Surface *screen = SDL_SetVideoMode(w, h, bitsPerPixel, flags);
  // The context of the old window may be gone even when this one fails.
  if (!screen || !contextKept(before)) {
    context++;
    contextMarker = 0;
  }
  if (!screen) {
    std::fprintf(stderr, "Couldn't set video mode %dx%dx%d: %s\n", w, h, bitsPerPixel, SDL_GetError());
    windowOpen = false;
    return false;
  }
  windowOpen = true;
  if (!contextMarker) {
    GLuint marker = 0;
    glGenTextures(1, &marker);
    glBindTexture(GL_TEXTURE_2D, marker);
    glBindTexture(GL_TEXTURE_2D, 0);
    contextMarker = marker;
  }
  width = screen->w;
  height = screen->h;
  bits = bitsPerPixel;
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
  return true;
}

// SDL resizes the window and keeps its GL context when only the size
// changes, and makes a new one with a new window. In a kept context the
// objects made before stay valid and are used again: counted as a new one,
// every texture, buffer and program would be made again beside the old
// ones, which nothing would free. The same context is current and still
// knows the marker texture; a new one, even at the old one's address, has
// no names yet.
bool GlPlatform::contextKept(void *before) {
  return before != nullptr && glXGetCurrentContext() == before && contextMarker != 0 &&
         glIsTexture(contextMarker) == GL_TRUE;
}

// The window's surface belongs to SDL and goes with SDL_Quit, which the
// application calls at exit; here the window and its context are only
// forgotten, so that nothing made in it is used again.
void GlPlatform::closeWindow() {
  if (!windowOpen)
    return;
  windowOpen = false;
  context++;
}

void *GlPlatform::windowHandle() { return windowOpen ? SDL_GetVideoSurface() : nullptr; }

GfxSystem *GlPlatform::createSystem() {
  if (!windowOpen)
    return nullptr;
  return new GlSystem(this);
}

// ---------------------------------------------------------------- system

std::vector<GfxDisplayMode> GlSystem::modes() {
  std::vector<GfxDisplayMode> list(64);
  int count = 0;
  GfxModeListKind kind = platform->listModes(list.data(), 64, &count);
  if (count > 64)
    count = 64;
  list.resize(static_cast<size_t>(count));
  // A window system that allows every size offers the usual ones.
  if (kind == GFX_MODES_ANY) {
    const int sizes[][2] = {{1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};
    for (const auto &s : sizes) {
      GfxDisplayMode m;
      m.width = s[0];
      m.height = s[1];
      list.push_back(m);
    }
  }
  return list;
}

int GlSystem::adapterModeCount(int adapter) { return adapter == 0 ? static_cast<int>(modes().size()) : 0; }

GfxResult GlSystem::enumAdapterModes(int adapter, int index, GfxDisplayMode *out) {
  std::vector<GfxDisplayMode> list = modes();
  if (adapter != 0 || index < 0 || index >= static_cast<int>(list.size()))
    return GFX_FAIL;
  *out = list[static_cast<size_t>(index)];
  return GFX_OK;
}

GfxResult GlSystem::checkDeviceType(int adapter, GfxDeviceType, GfxFormat display, GfxFormat backBuffer,
                                    bool) {
  if (adapter != 0 || display != backBuffer)
    return GFX_FAIL;
  bool ok = display == GFX_FMT_R5G6B5 || display == GFX_FMT_X1R5G5B5 || display == GFX_FMT_X8R8G8B8;
  return ok ? GFX_OK : GFX_FAIL;
}

// Textures in the 16-bit and 32-bit packings; the 32-bit ones can be
// render targets where GL has framebuffer objects. Depth surfaces are
// asked about through checkDepthStencilMatch.
GfxResult GlSystem::checkDeviceFormat(int adapter, GfxDeviceType, GfxFormat, int usage,
                                      GfxResourceType resource, GfxFormat format) {
  if (adapter != 0 || (usage & GFX_USAGE_DEPTHSTENCIL) || resource != GFX_RTYPE_TEXTURE)
    return GFX_FAIL;
  if (usage & GFX_USAGE_RENDERTARGET)
    return platform->windowOpen && gfxGlFramebuffersAvailable() && gfxGlRenderTargetFormat(format) ? GFX_OK
                                                                                                   : GFX_FAIL;
  switch (format) {
  case GFX_FMT_R5G6B5:
  case GFX_FMT_X1R5G5B5:
  case GFX_FMT_A4R4G4B4:
  case GFX_FMT_X8R8G8B8:
  case GFX_FMT_A8R8G8B8: return GFX_OK;
  default: return GFX_FAIL;
  }
}

// A depth format fits when the window's buffer has at least its depth and
// stencil bits.
GfxResult GlSystem::checkDepthStencilMatch(int adapter, GfxDeviceType, GfxFormat, GfxFormat,
                                           GfxFormat depth) {
  int d = gfxFormatDepthBits(depth), s = gfxFormatStencilBits(depth);
  if (adapter != 0 || d == 0 || !platform->windowOpen)
    return GFX_FAIL;
  return (d <= platform->depthBits && s <= platform->stencilBits) ? GFX_OK : GFX_FAIL;
}

GfxResult GlSystem::getDeviceCaps(int adapter, GfxDeviceType, GfxCaps *out) {
  if (adapter != 0 || !platform->windowOpen)
    return GFX_FAIL;
  GLint size = 0, units = 0, lights = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  *out = GfxCaps();
  out->maxTextureWidth = size;
  out->maxTextureHeight = size;
  out->maxSimultaneousTextures = units < GfxDeviceBase::STAGES ? units : GfxDeviceBase::STAGES;
  out->maxActiveLights = lights;
  out->textureOpDotProduct3 = true;
  out->rasterMipmapLodBias = true;
  // The shaders are translated into ARB programs.
  const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
  bool programs = extensions && std::strstr(extensions, "GL_ARB_vertex_program") &&
                  std::strstr(extensions, "GL_ARB_fragment_program");
  out->vertexShaderVersion = programs ? gfxShaderVersion(1, 1) : 0;
  out->pixelShaderVersion = programs ? gfxShaderVersion(1, 4) : 0;
  return GFX_OK;
}

// ---------------------------------------------------------------- textures

GlTexture::GlTexture(GlPlatform *platform_, int width, int height, int levelCount, GfxFormat format,
                     bool target)
    : platform(platform_), w(width), h(height), fmt(format), memory(width, height, levelCount, format),
      dirty(static_cast<size_t>(memory.count()), 1), renderTarget(target) {}

GlTexture::~GlTexture() {
  if (glName && generation == platform->context && platform->windowOpen)
    glDeleteTextures(1, &glName);
}

// A render target's pixels live in GL only: it cannot be locked.
GfxResult GlTexture::lockRect(int level, GfxLockedRect *out) {
  if (renderTarget)
    return GFX_FAIL;
  return memory.lock(level, out);
}

// What was written through the lock goes to the GL object at the next bind.
GfxResult GlTexture::unlockRect(int level) {
  if (memory.unlock(level) != GFX_OK)
    return GFX_FAIL;
  dirty[static_cast<size_t>(level)] = 1;
  return GFX_OK;
}

GfxResult GlTexture::addDirtyRect(const GfxRect *) {
  if (!dirty.empty() && !renderTarget)
    dirty[0] = 1;
  return GFX_OK;
}

namespace {

struct GlPixelFormat {
  GLint internal;
  GLenum format, type;
};

GlPixelFormat glFormatOf(GfxFormat f) {
  switch (f) {
  case GFX_FMT_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
  case GFX_FMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
  case GFX_FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
  case GFX_FMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
  default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
  }
}

}  // namespace

GfxResult GlTexture::getSurfaceLevel(int level, GfxSurface **out) {
  if (!memory.has(level))
    return GFX_FAIL;
  *out =
      new GlSurface(platform, memory.width(level), memory.height(level), fmt, renderTarget ? this : nullptr);
  return GFX_OK;
}

void GlTexture::upload(int index) {
  GlPixelFormat f = glFormatOf(fmt);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, index, f.internal, memory.width(index), memory.height(index), 0, f.format,
               f.type, memory.bytes(index));
  dirty[static_cast<size_t>(index)] = 0;
}

bool GlTexture::uploaded() const {
  if (generation != platform->context || !glName)
    return false;
  for (unsigned char d : dirty)
    if (d)
      return false;
  return true;
}

void GlTexture::bind() {
  if (generation != platform->context) {
    // A new context: the old name means nothing there.
    glName = 0;
    generation = platform->context;
    appliedMin = appliedMag = appliedWrapU = appliedWrapV = -1;
  }
  if (!glName) {
    serialNumber = ++platform->texturesMade;
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount() - 1);
    for (unsigned char &d : dirty)
      d = 1;
  } else {
    glBindTexture(GL_TEXTURE_2D, glName);
  }
  for (int i = 0; i < levelCount(); i++)
    if (dirty[static_cast<size_t>(i)])
      upload(i);
}
