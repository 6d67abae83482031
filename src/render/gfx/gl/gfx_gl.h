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
// is reset. Render-target textures are the exception, as in the DEFAULT
// pool: what was drawn into them goes with the context, and their owner
// makes them again after the reset.
//
// Render-target textures are drawn into through a framebuffer object. The
// layer's top-left origin is kept by drawing into them upright in GL's
// terms (row 0 of the texture is the target's top row, as for uploaded
// textures): clip y is negated there and the viewport is not flipped, which
// also turns the winding that culling sees.
#ifndef QUORVEL_RENDER_GFX_GL_H
#define QUORVEL_RENDER_GFX_GL_H

#include "render/gfx/gfx_backend.h"
#include "render/gfx/gl/gfx_gl_platform.h"
#include "render/gfx/gl/gfx_gl_range_cache.h"

#include <cstdint>
#include <string>
#include <vector>

// Every object of the backend counts itself here while it is alive
// (gfxGlLiveObjects reads the count).
class GlCounted {
public:
  GlCounted();
  ~GlCounted();
  GlCounted(const GlCounted &) = delete;
  GlCounted &operator=(const GlCounted &) = delete;
};

class GlPlatform : public GfxGlPlatform, private GlCounted {
public:
  explicit GlPlatform(bool fullScreen = true) : fullScreen(fullScreen) {}
  ~GlPlatform() override;

  GfxModeListKind listModes(GfxDisplayMode *out, int capacity, int *count) override;
  bool setVideoMode(int width, int height, int bitsPerPixel) override;
  void closeWindow() override;
  void *windowHandle() override;
  void setSwapInterval(int frames) override { swapFrames = frames; }
  int swapInterval() const override { return swapFrames; }
  GfxSystem *createSystem() override;
  int windowWidth() const override { return width; }
  int windowHeight() const override { return height; }
  int contextGeneration() const override { return context; }
  void glTouchedOutside() override { outsideGlCalls++; }

  // The vertical sync asked of SDL when the window opens.
  int swapFrames = 1;
  // Counts GL contexts: changes every time the window is opened with a
  // context of its own or closed (not when SDL only resizes the window and
  // keeps the context).
  int context = 0;
  // Counts the GL texture objects made, to tell them apart (GlTexture::serial).
  unsigned texturesMade = 0;
  // Count GL buffer objects deleted (GL unbinds a deleted buffer and may
  // give its name to the next one) and the declarations of code that
  // called GL itself: the device forgets what it sent when either moves.
  unsigned buffersDeleted = 0;
  unsigned outsideGlCalls = 0;
  bool windowOpen = false;
  int width = 0, height = 0, bits = 0;
  int depthBits = 0, stencilBits = 0;
  bool fullScreen;

private:
  bool startVideo();
  bool contextKept(void *before);
  // A texture name bound once in the current context: a context that still
  // knows it is the one of before.
  unsigned contextMarker = 0;
};

class GlTexture;

// Framebuffer objects (GL 3.0, GL_ARB_framebuffer_object or
// GL_EXT_framebuffer_object) in the current context; the colour formats a
// texture can be drawn into.
bool gfxGlFramebuffersAvailable();
bool gfxGlRenderTargetFormat(GfxFormat format);

// A surface is only its size and format for the window's buffers and the
// levels of textures, which draw from their own memory. Level 0 of a
// render-target texture holds its texture (a reference), and a separate
// depth surface its renderbuffer, made in the current context when first
// attached.
class GlSurface : public GfxSurface, private GlCounted {
public:
  GlSurface(GlPlatform *platform, int w, int h, GfxFormat f, GlTexture *target = nullptr, bool depth = false);
  ~GlSurface() override;
  int width() const override { return w; }
  int height() const override { return h; }
  GfxFormat format() const override { return fmt; }

  GlTexture *target() const { return targetTexture; }
  bool isDepth() const { return depth; }
  // The renderbuffer of a depth surface in the current context (0 when GL
  // cannot make one).
  unsigned renderbuffer();

private:
  GlPlatform *platform;
  int w, h;
  GfxFormat fmt;
  GlTexture *targetTexture;
  bool depth;
  unsigned glName = 0;
  int generation = -1;
};

// A texture: its levels in main memory in the texture's own format, and the
// GL object made from them in the current context.
class GlTexture : public GfxTexture, private GlCounted {
public:
  GlTexture(GlPlatform *platform, int width, int height, int levels, GfxFormat format,
            bool renderTarget = false);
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
  // object first. A render target is given its levels only when its GL
  // object is made (black); later it holds what was drawn into it.
  void bind();
  bool isRenderTarget() const { return renderTarget; }
  // The GL object of the current context (0 before the first bind).
  unsigned glObject() const { return generation == platform->context ? glName : 0; }
  // True when the GL object exists in the current context and holds every
  // level: binding its name is then all bind() would do.
  bool uploaded() const;
  // Names this GL object alone among all ever made (GL reuses the names
  // of deleted textures); 0 before the first bind in this context.
  unsigned serial() const { return generation == platform->context ? serialNumber : 0; }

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
  unsigned serialNumber = 0;
  int generation = -1;
  bool renderTarget;
};

class GlSystem : public GfxSystem, private GlCounted {
public:
  explicit GlSystem(GlPlatform *platform) : platform(platform) {}

  int adapterCount() override { return 1; }
  int adapterModeCount(int adapter) override;
  GfxResult enumAdapterModes(int adapter, int index, GfxDisplayMode *out) override;
  GfxResult checkDeviceType(int adapter, GfxDeviceType type, GfxFormat displayFormat,
                            GfxFormat backBufferFormat, bool windowed) override;
  GfxResult checkDeviceFormat(int adapter, GfxDeviceType type, GfxFormat adapterFormat, int usage,
                              GfxResourceType resource, GfxFormat format) override;
  GfxResult checkDepthStencilMatch(int adapter, GfxDeviceType type, GfxFormat adapterFormat,
                                   GfxFormat renderTargetFormat, GfxFormat depthFormat) override;
  GfxResult getDeviceCaps(int adapter, GfxDeviceType type, GfxCaps *out) override;
  GfxResult createDevice(int adapter, GfxDeviceType type, void *window, int flags,
                         const GfxPresentParams &params, GfxDevice **out) override;

private:
  std::vector<GfxDisplayMode> modes();
  GlPlatform *platform;
};

// Vertex and index buffers live in main memory. One that is written once
// and then drawn is also given to a GL buffer object at its first draw, and
// drawn from there: the driver then copies nothing per draw. A buffer
// written again after that is drawn from main memory from then on, as
// buffers refilled every frame are better left there.
class GlBufferObject {
public:
  // The buffer object holding memory, bound on target (made or filled
  // first); 0, with nothing bound, for a buffer drawn from main memory.
  // bound is the name the caller knows bound on target (-1: unknown): the
  // binding is given only when it changes, and bound follows it.
  unsigned bind(GlPlatform *platform, unsigned target, const GfxBufferMemory &memory, long *bound);
  // The memory is being written.
  void written() { streamed = streamed || filled; }
  void release(GlPlatform *platform);

private:
  unsigned glName = 0;
  int generation = -1;
  bool filled = false;    // the object holds the memory's bytes
  bool streamed = false;  // written after it was filled
};

class GlVertexBuffer : public GfxVertexBuffer, private GlCounted {
public:
  GlVertexBuffer(GlPlatform *platform, int length, uint32_t fvf)
      : memory(length), platform(platform), vertexFormat(fvf) {}
  ~GlVertexBuffer() override { object.release(platform); }
  int length() const override { return memory.length(); }
  uint32_t fvf() const override { return vertexFormat; }
  GfxResult lock(int offset, int size, void **out) override {
    object.written();
    boxes.clear();
    return memory.lock(offset, size, out);
  }
  GfxResult unlock() override { return memory.unlock(); }
  // The buffer object bound as the array buffer (0: none, none bound).
  unsigned bind(long *bound);
  GfxBufferMemory memory;
  // The box around the positions of vertex ranges: lowest x, y, z, then
  // highest.
  struct Box {
    float low[3], high[3];
  };
  GlRangeCache<Box> boxes;

private:
  GlPlatform *platform;
  GlBufferObject object;
  uint32_t vertexFormat;
};

class GlIndexBuffer : public GfxIndexBuffer, private GlCounted {
public:
  GlIndexBuffer(GlPlatform *platform, int length, GfxFormat format)
      : memory(length), platform(platform), fmt(format) {}
  ~GlIndexBuffer() override { object.release(platform); }
  int length() const override { return memory.length(); }
  GfxFormat format() const override { return fmt; }
  GfxResult lock(int offset, int size, void **out) override {
    object.written();
    ranges.clear();
    return memory.lock(offset, size, out);
  }
  GfxResult unlock() override { return memory.unlock(); }
  // The buffer object bound as the element buffer (0: none, none bound).
  unsigned bind(long *bound);
  GfxBufferMemory memory;
  // The lowest and highest index of index ranges.
  struct IndexRange {
    int lowest, highest;
  };
  GlRangeCache<IndexRange> ranges;

private:
  GlPlatform *platform;
  GlBufferObject object;
  GfxFormat fmt;
};

// A vertex or pixel shader: its ARB program text, made into a GL program
// in the current context when it is bound. The vertex shader keeps its
// input declaration.
class GlShader : public GfxShader, private GlCounted {
public:
  GlShader(GlPlatform *platform, bool pixel, std::string program, std::vector<GfxShaderInput> inputs);
  ~GlShader() override;
  // Binds the program on its target, making it first in a new context;
  // false when GL refuses the text.
  bool bind();

  bool pixel;
  std::string program;
  std::vector<GfxShaderInput> inputs;
  std::string error;            // GL's message when it refused the program
  bool inputsReported = false;  // an input outside the vertex was named

private:
  GlPlatform *platform;
  unsigned glName = 0;
  int generation = -1;
};

class GlDevice : public GfxDeviceBase, private GlCounted {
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
  GfxResult createDepthStencilSurface(int width, int height, GfxFormat format, GfxSurface **out) override;
  GfxResult setViewport(const GfxViewport &viewport) override;
  GfxResult getViewport(GfxViewport *out) override;

  GfxResult setTransform(GfxTransform which, const GfxMatrix &m) override;
  GfxResult getTransform(GfxTransform which, GfxMatrix *out) override;
  GfxResult setLight(int index, const GfxLight &light) override;
  GfxResult lightEnable(int index, bool enable) override;
  GfxResult setMaterial(const GfxMaterial &material) override;
  GfxResult setRenderState(GfxRenderState state, uint32_t value) override;
  GfxResult setTextureStageState(int stage, GfxTextureStageState state, uint32_t value) override;

  GfxResult createTexture(int width, int height, int levels, int usage, GfxFormat format, GfxPool pool,
                          GfxTexture **out) override;
  GfxResult createVertexBuffer(int length, int usage, uint32_t fvf, GfxPool pool,
                               GfxVertexBuffer **out) override;
  GfxResult createIndexBuffer(int length, int usage, GfxFormat format, GfxPool pool,
                              GfxIndexBuffer **out) override;
  GfxResult createEffect(const char *text, int length, GfxEffect **out) override;
  GfxResult setStreamSource(int stream, GfxVertexBuffer *buffer, int stride) override;

  GfxResult setVertexShader(uint32_t fvf) override;
  GfxResult drawPrimitive(GfxPrimitiveType type, int startVertex, int primitiveCount) override;
  GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                 int primitiveCount) override;

  // Shaders (gfx_gl_shader.cpp) and state read-back.
  GfxResult createShader(bool pixel, const char *assembly, const GfxShaderInput *inputs, int inputCount,
                         GfxShader **out, std::string *message = nullptr) override;
  GfxResult setShader(bool pixel, GfxShader *shader) override;
  GfxResult setShaderConstants(bool pixel, int reg, const float *values, int count) override;
  GfxResult getRenderState(GfxRenderState state, uint32_t *out) override;
  GfxResult getTextureStageState(int stage, GfxTextureStageState state, uint32_t *out) override;

  // Limits of the context, read at creation and reset.
  int textureUnits = 2;
  int glLights = 8;

private:
  static const int LIGHTS = 1024;

  GfxResult drawFromMemory(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                           int stride) override;

  bool contextCurrent() const;
  void initContext();
  // Render targets (gfx_gl_target.cpp): true while a texture is the target.
  bool drawingToTexture() const { return colorTarget.get() != backBuffer.get(); }
  // The height that viewports are flipped in: the window's, or the target
  // texture's (not flipped).
  int targetHeight() const;
  // The framebuffer object with the colour and depth targets attached, or
  // the window; false (and the window bound) when GL refuses them.
  bool bindTarget();
  void releaseFramebuffer();
  void applyRenderState(GfxRenderState state);
  // Render states reach GL at the next draw or clear (catchUp), and only
  // where they differ from what GL holds: a pass that switches a state on
  // and off around each of its draws sends nothing between them.
  // sendRenderState gives one state (and the states GL takes with it) at
  // once and records it.
  void sendRenderState(GfxRenderState state);
  void sendPendingStates();
  void sendAllRenderStates();
  void applyStencil();
  // Whether the depth surface drawn with holds a stencil of its own.
  bool depthTargetHasStencil() const;
  void applyBlend();
  void applyViewport();
  void setupTransforms(bool pretransformed);
  void flipForTarget(float m[16]) const;
  void setupLighting(bool lit, bool hasColor);
  void sendLights();
  void sendLight(int slot, const GfxLight &l);
  void placeLight(int slot, const GfxLight &l);
  void sendMaterial();
  void setupStages(const unsigned char *base, int stride, const GfxVertexLayout &layout);
  void setupStage(int stage, const unsigned char *base, int stride, const GfxVertexLayout &layout);
  void applySampler(int stage, GlTexture *texture);
  bool samplerApplied(int stage, const GlTexture *texture) const;
  void activeUnit(int unit);
  void clientUnit(int unit);
  void clientArray(unsigned array, bool on, int &sent);
  // Forgets what the draw path last sent, so the next draw sends it all.
  void forgetSentState();
  void forgetSentStages();
  void forgetSentArrays();
  // Before a draw or a clear: what GL holds may have changed behind the
  // records (a buffer deleted, GL called from outside the backend).
  void catchUp();
  // After GL was called outside the backend: every state given again.
  void catchUpWithOutsideGl();
  // An array pointer given to GL only where it differs from the last one
  // (the buffer bound when it was given is part of it).
  struct SentPointer {
    long buffer = -1;  // -1: unknown
    int size = 0;
    unsigned type = 0;
    int stride = 0;
    const void *pointer = nullptr;
  };
  bool pointerKnown(SentPointer &sent, int size, unsigned type, int stride, const void *pointer);
  // The stage's texture, or the white one standing in for none.
  GlTexture *stageTexture(int stage);
  void setupArrays(const unsigned char *vertices, int stride, const GfxVertexLayout &layout, int first,
                   int count, bool unpackColors);
  // The buffer objects a draw reads its vertices and indices from (0: main
  // memory), and the pointer GL is given for p under them.
  void bindBuffers(const unsigned char *vertices, const uint16_t *indices, bool fromObjects);
  const void *arrayPointer(const unsigned char *p) const {
    return arrayBase ? reinterpret_cast<const void *>(p - arrayBase) : p;
  }
  GfxResult draw(GfxPrimitiveType type, const unsigned char *vertices, int stride, int firstVertex,
                 int vertexCount, const uint16_t *indices, int indexCount);
  // Vertex fix-ups (gfx_gl_vertex_fixups.cpp).
  bool needsRangeLighting(const unsigned char *v, int stride, int first, int count);
  void objectBox(const unsigned char *v, int stride, int first, int count, float low[3], float high[3]);
  void lightVertices(const unsigned char *v, int stride, const GfxVertexLayout &layout, int first, int count);
  void endVertexLighting();
  bool wrapTriangles(const unsigned char *v, int stride, const GfxVertexLayout &layout,
                     const uint16_t *indices, int vertexCount, int firstVertex);
  const unsigned char *tweenVertices(const unsigned char *v, int stride, const GfxVertexLayout &layout,
                                     int first, int count);
  // Shader draws (gfx_gl_shader.cpp): programs bound, inputs and
  // constants given, textures on their units; then back to fixed function.
  bool beginShaderDraw(const unsigned char *vertices, int stride, const GfxVertexLayout &layout);
  void endShaderDraw();
  bool inputsFit(int stride);
  const unsigned char *stream1Base(int firstVertex, int highest);

  GlPlatform *platform;
  GfxPresentParams params;
  int generation;
  GfxRef<GfxSurface> backBuffer;
  GfxRef<GfxSurface> depthBuffer;
  // What drawing goes to: the window's buffers or a texture's level 0 and
  // a depth surface (null: none).
  GfxRef<GfxSurface> colorTarget;
  GfxRef<GfxSurface> depthTarget;
  unsigned framebuffer = 0;
  int framebufferGeneration = -1;
  uint32_t renderStates[GFX_RS_COUNT] = {};
  // The render states set since they were last given to GL (a bit each),
  // and what GL was last given for each (known: a bit each).
  static_assert(GFX_RS_COUNT <= 32, "a render state's bit must fit in 32 bits");
  uint32_t pendingStates = 0;
  uint32_t sentStates[GFX_RS_COUNT] = {};
  uint32_t sentStatesKnown = 0;
  uint32_t stageStates[STAGES][GFX_TSS_COUNT] = {};
  GfxMatrix world, view, projection;
  GfxLight lights[LIGHTS];
  // The indices of the enabled lights, lowest first.
  std::vector<int> lightsOn;
  GfxMaterial material;
  GfxViewport viewport;
  // Stream 1 feeds the vertex-shader inputs declared on it, and the
  // fixed function's tweening.
  GfxRef<GfxVertexBuffer> stream1;
  int stream1Stride = 0;
  // Stream 1's vertex of the first index of the draw in progress, when it
  // holds every vertex the draw reads (null otherwise).
  const unsigned char *drawStream1 = nullptr;
  // The buffers of the draw in progress (null when drawn from memory).
  GlVertexBuffer *drawVertices = nullptr;
  GlIndexBuffer *drawIndices = nullptr;
  // The start of what the bound array buffer holds.
  const unsigned char *arrayBase = nullptr;
  const unsigned char *elementBase = nullptr;
  uint32_t fvf = 0;
  // Converted positions of pre-transformed vertices and unpacked colours.
  std::vector<float> scratchPositions;
  std::vector<unsigned char> scratchColors;
  std::vector<unsigned char> scratchSpecular;
  std::vector<unsigned char> scratchWrapped;  // triangles with wrapped coordinates
  std::vector<unsigned char> scratchTweened;  // vertices moved towards stream 1
  bool drawingWrapped = false;
  GlShader *vertexShader = nullptr;
  GlShader *pixelShader = nullptr;
  float vertexConstants[96][4] = {};
  float pixelConstants[8][4] = {};
  // What the draw path last sent to GL (gfx_gl_draw.cpp), so that a draw
  // sends only what changed; -1 is unknown. forgetSentState() is called
  // wherever GL's state changes past these records: a new context, a shader
  // draw, a render target's set-up, the vertex lighting, GL called outside
  // the backend (GfxGlPlatform::glTouchedOutside); a deleted buffer drops
  // the records of the buffers and pointers.
  struct SentStage {
    bool known = false;
    bool enabled = false;
    bool texCoords = false;
    unsigned texture = 0;
    uint32_t combine[6] = {};
  };
  SentStage sentStages[STAGES];
  int sentActiveUnit = -1, sentClientUnit = -1;
  int sentLighting = -1, sentColorMaterial = -1;
  int sentVertexArray = -1, sentNormalArray = -1, sentColorArray = -1;
  // The buffer objects bound (0: none, -1: unknown) and the pointers given.
  long sentArrayBuffer = -1, sentElementBuffer = -1;
  SentPointer sentVertexPointer, sentNormalPointer, sentColorPointer, sentTexCoordPointer[STAGES];
  // The platform's counts (buffersDeleted, outsideGlCalls) these records
  // were kept under.
  unsigned seenBuffersDeleted = 0, seenOutsideGlCalls = 0;
  bool lightsSent = false;    // the lights and the ambient colour
  // What each GL light holds (its slot's light as sent, placed under
  // view), and the ambient colour sent; known false: unknown.
  struct SentLight {
    bool known = false, enabled = false;
    GfxLight light;
    GfxMatrix view;
  };
  std::vector<SentLight> sentLights;
  uint32_t sentAmbient = 0;
  bool sentAmbientKnown = false;
  // The current normal, colour and texture coordinates given for a draw
  // without their array (GL leaves them undefined after a draw with it).
  bool currentNormalSent = false, currentColorSent = false;
  bool currentTexCoordSent[STAGES] = {};
  bool materialSent = false;  // the material and the specular switch
  // The material GL holds (as sent: specular off, power clamped).
  GfxMaterial sentMaterial;
  bool sentMaterialKnown = false;
  bool projectionSent = false, modelviewSent = false;
  float sentProjection[16] = {}, sentModelview[16] = {};
  // Stands in for a missing texture: sampling it gives opaque white, so an
  // untextured stage passes the colour through.
  GfxRef<GlTexture> white;
};

#endif
