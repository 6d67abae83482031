// The OpenGL backend of the graphics layer: an SDL 1.2 window with an
// OpenGL context (compatibility profile), and a fixed-function device on it.
//
// The conventions of the layer are kept here: projections are converted
// from clip depth 0..w to GL's -w..w (the device keeps the matrices it was
// given, for read-back), viewports are flipped to GL's bottom-left origin,
// pre-transformed and projected vertices are moved by half a pixel to GL's
// pixel centres (pre-transformed ones drawn unlit), ARGB colours are
// unpacked from their B, G, R, A bytes, sampler states are applied to whatever texture a stage holds at draw
// time, and the 1024 light indices are mapped onto GL's lights per draw.
//
// Reopening the window may destroy the GL context. Every resource keeps a
// main-memory copy (buffers are drawn from main memory; textures keep their
// levels) so that a new context gets them again: the platform counts
// contexts, and a device whose context is gone reports itself lost until it
// is reset.
#ifndef QUORVEL_RENDER_GFX_GL_H
#define QUORVEL_RENDER_GFX_GL_H

#include "render/gfx/gfx_backend.h"
#include "render/gfx/gl/gfx_gl_platform.h"

#include <cstdint>
#include <string>
#include <vector>

class GlPlatform : public GfxGlPlatform {
public:
  explicit GlPlatform(bool fullScreen = true) : fullScreen(fullScreen) {}
  ~GlPlatform() override;

  GfxModeListKind listModes(GfxDisplayMode *out, int capacity, int *count) override;
  bool setVideoMode(int width, int height, int bitsPerPixel) override;
  void closeWindow() override;
  void *windowHandle() override;
  GfxSystem *createSystem() override;
  int windowWidth() const override { return width; }
  int windowHeight() const override { return height; }
  int contextGeneration() const override { return context; }

  // Counts GL contexts: changes every time the window is (re)opened or
  // closed.
  int context = 0;
  bool windowOpen = false;
  int width = 0, height = 0, bits = 0;
  int depthBits = 0, stencilBits = 0;
  bool fullScreen;

private:
  bool startVideo();
};

// A surface is only its size and format: the window's buffers and the
// levels of textures, which draw from their own memory.
class GlSurface : public GfxSurface {
public:
  GlSurface(int w, int h, GfxFormat f) : w_(w), h_(h), f_(f) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  GfxFormat format() const override { return f_; }

private:
  int w_, h_;
  GfxFormat f_;
};

// A texture: its levels in main memory in the texture's own format, and the
// GL object made from them in the current context.
class GlTexture : public GfxTexture {
public:
  GlTexture(GlPlatform *platform, int width, int height, int levels, GfxFormat format);
  ~GlTexture() override;

  int width() const override { return w; }
  int height() const override { return h; }
  int levelCount() const override { return memory.count(); }
  GfxFormat format() const override { return fmt; }
  GfxResult lockRect(int level, GfxLockedRect *out) override;
  GfxResult unlockRect(int level) override;
  GfxResult addDirtyRect(const GfxRect *rect) override;
  GfxResult getSurfaceLevel(int level, GfxSurface **out) override;

  // Binds the texture on the active unit, making or refreshing the GL
  // object first.
  void bind();

  // Sampler state last given to the GL object, to skip repeated calls.
  int appliedMin = -1, appliedMag = -1, appliedWrapU = -1, appliedWrapV = -1;

private:
  void upload(int index);

  GlPlatform *platform;
  int w, h;
  GfxFormat fmt;
  GfxLevelMemory memory;
  // Levels changed since they were last given to the GL object.
  std::vector<unsigned char> dirty;
  unsigned glName = 0;
  int generation = -1;
};

class GlSystem : public GfxSystem {
public:
  explicit GlSystem(GlPlatform *platform) : platform(platform) {}

  int adapterCount() override { return 1; }
  int adapterModeCount(int adapter) override;
  GfxResult enumAdapterModes(int adapter, int index, GfxDisplayMode *out) override;
  GfxResult checkDeviceType(int adapter, GfxDeviceType type, GfxFormat displayFormat,
                            GfxFormat backBufferFormat, bool windowed) override;
  GfxResult checkDeviceFormat(int adapter, GfxDeviceType type, GfxFormat adapterFormat,
                              int usage, GfxResourceType resource, GfxFormat format) override;
  GfxResult checkDepthStencilMatch(int adapter, GfxDeviceType type, GfxFormat adapterFormat,
                                   GfxFormat renderTargetFormat,
                                   GfxFormat depthFormat) override;
  GfxResult getDeviceCaps(int adapter, GfxDeviceType type, GfxCaps *out) override;
  GfxResult createDevice(int adapter, GfxDeviceType type, void *window, int flags,
                         const GfxPresentParams &params, GfxDevice **out) override;

private:
  std::vector<GfxDisplayMode> modes();
  GlPlatform *platform;
};


// Vertex and index buffers live in main memory and are drawn from there.
class GlVertexBuffer : public GfxVertexBuffer {
public:
  GlVertexBuffer(int length, uint32_t fvf) : memory(length), fvf_(fvf) {}
  int length() const override { return memory.length(); }
  uint32_t fvf() const override { return fvf_; }
  GfxResult lock(int offset, int size, void **out) override {
    return memory.lock(offset, size, out);
  }
  GfxResult unlock() override { return memory.unlock(); }
  GfxBufferMemory memory;

private:
  uint32_t fvf_;
};

class GlIndexBuffer : public GfxIndexBuffer {
public:
  GlIndexBuffer(int length, GfxFormat format) : memory(length), fmt(format) {}
  int length() const override { return memory.length(); }
  GfxFormat format() const override { return fmt; }
  GfxResult lock(int offset, int size, void **out) override {
    return memory.lock(offset, size, out);
  }
  GfxResult unlock() override { return memory.unlock(); }
  GfxBufferMemory memory;

private:
  GfxFormat fmt;
};

class GlDevice : public GfxDeviceBase {
public:
  GlDevice(GlPlatform *platform, const GfxPresentParams &params);
  ~GlDevice() override;

  GfxResult testCooperativeLevel() override;
  GfxResult reset(const GfxPresentParams &params) override;
  GfxResult beginScene() override { return GFX_OK; }
  GfxResult endScene() override { return GFX_OK; }
  GfxResult clear(int flags, uint32_t argb, float z, uint32_t stencil) override;
  GfxResult present() override;
  GfxResult getBackBuffer(int index, GfxSurface **out) override;
  GfxResult setRenderTarget(GfxSurface *color, GfxSurface *depth) override;
  GfxResult getRenderTarget(GfxSurface **out) override;
  GfxResult getDepthStencilSurface(GfxSurface **out) override;
  GfxResult createDepthStencilSurface(int width, int height, GfxFormat format,
                                      GfxSurface **out) override;
  GfxResult setViewport(const GfxViewport &viewport) override;
  GfxResult getViewport(GfxViewport *out) override;

  GfxResult setTransform(GfxTransform which, const GfxMatrix &m) override;
  GfxResult getTransform(GfxTransform which, GfxMatrix *out) override;
  GfxResult setLight(int index, const GfxLight &light) override;
  GfxResult lightEnable(int index, bool enable) override;
  GfxResult setMaterial(const GfxMaterial &material) override;
  GfxResult setRenderState(GfxRenderState state, uint32_t value) override;
  GfxResult setTextureStageState(int stage, GfxTextureStageState state,
                                 uint32_t value) override;

  GfxResult createTexture(int width, int height, int levels, int usage, GfxFormat format,
                          GfxPool pool, GfxTexture **out) override;
  GfxResult createVertexBuffer(int length, int usage, uint32_t fvf, GfxPool pool,
                               GfxVertexBuffer **out) override;
  GfxResult createIndexBuffer(int length, int usage, GfxFormat format, GfxPool pool,
                              GfxIndexBuffer **out) override;
  GfxResult createEffect(const char *text, int length, GfxEffect **out) override;

  GfxResult setVertexShader(uint32_t fvf) override;
  GfxResult drawPrimitive(GfxPrimitiveType type, int startVertex, int primitiveCount) override;
  GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int minIndex, int vertexCount,
                                 int startIndex, int primitiveCount) override;

  // Limits of the context, read at creation and reset.
  int textureUnits = 2;
  int glLights = 8;

private:
  static const int LIGHTS = 1024;

  GfxResult drawFromMemory(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                           int stride) override;

  bool contextCurrent() const;
  void initContext();
  void applyRenderState(GfxRenderState state);
  void applyStencil();
  void applyBlend();
  void applyViewport();
  void setupTransforms(bool pretransformed);
  void setupLighting(bool lit, bool hasColor);
  void setupStages(const unsigned char *base, int stride, const GfxVertexLayout &layout);
  void setupStage(int stage, const unsigned char *base, int stride,
                  const GfxVertexLayout &layout);
  void applySampler(int stage, GlTexture *texture);
  void setupArrays(const unsigned char *vertices, int stride, const GfxVertexLayout &layout,
                   int first, int count);
  void disableArrays();
  GfxResult draw(GfxPrimitiveType type, const unsigned char *vertices, int stride,
                 int firstVertex, int vertexCount, const uint16_t *indices, int indexCount);

  GlPlatform *platform;
  GfxPresentParams params;
  int generation;
  GfxRef<GfxSurface> backBuffer;
  GfxRef<GfxSurface> depthBuffer;
  uint32_t renderStates[GFX_RS_COUNT] = {};
  uint32_t stageStates[STAGES][GFX_TSS_COUNT] = {};
  GfxMatrix world, view, projection;
  GfxLight lights[LIGHTS];
  bool lightOn[LIGHTS] = {};
  GfxMaterial material;
  GfxViewport viewport;
  uint32_t fvf = 0;
  // Converted positions of pre-transformed vertices and unpacked colours.
  std::vector<float> scratchPositions;
  std::vector<unsigned char> scratchColors;
  // Stands in for a missing texture: sampling it gives opaque white, so an
  // untextured stage passes the colour through.
  GfxRef<GlTexture> white;
};

#endif
