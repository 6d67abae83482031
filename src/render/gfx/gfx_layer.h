// The graphics layer: the device operations the rendering engine calls,
// in the engine's own terms. The renderer, the texture manager and the mesh
// code talk only to these classes; a backend makes them real (OpenGL through
// SDL, in gl/) or writes down every call (recording/, read by the tests).
//
// The model is a fixed-function device of the late nineties: a platform that
// opens the window and lists its modes, a system object that answers format
// questions and makes devices, and a device with render states, per-stage
// texture set-ups, transforms, lights and draws. Its conventions are those the
// engine was written against and every backend must keep them: row-vector
// matrices with clip depth 0..w, a viewport with its origin at the top left,
// screen coordinates with pixel centres at whole numbers (for
// pre-transformed vertices and projected ones alike), colours packed as ARGB
// in a 32-bit word (bytes B, G, R, A in memory), and resources counted by
// reference (release() frees an object when its last reference goes).
#ifndef QUORVEL_RENDER_GFX_LAYER_H
#define QUORVEL_RENDER_GFX_LAYER_H

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------- results

enum GfxResult {
  GFX_OK = 0,
  GFX_FAIL = 1,              // the operation failed or is not supported
  GFX_DEVICE_LOST = 2,       // the device is lost and cannot be reset yet
  GFX_DEVICE_NOT_RESET = 3,  // the device is lost and can be reset now
};

// ---------------------------------------------------------------- formats

enum GfxFormat {
  GFX_FMT_UNKNOWN = 0,
  // Colour formats, named from the most significant bit down.
  GFX_FMT_R5G6B5,
  GFX_FMT_X1R5G5B5,  // the top bit is ignored: always opaque
  GFX_FMT_A4R4G4B4,
  GFX_FMT_R8G8B8,    // 24-bit, bytes B, G, R
  GFX_FMT_X8R8G8B8,  // 32-bit, alpha byte ignored: always opaque
  GFX_FMT_A8R8G8B8,  // 32-bit, bytes B, G, R, A
  // Depth and stencil formats.
  GFX_FMT_D15S1,
  GFX_FMT_D16,
  GFX_FMT_D24X8,
  GFX_FMT_D24S8,
  GFX_FMT_D32,
  // Index format.
  GFX_FMT_INDEX16,
  GFX_FMT_COUNT
};

// Bytes per pixel (or per index) of a format, 0 for an unknown one.
int gfxFormatBytes(GfxFormat format);
// Depth and stencil bits of a depth format (0 for colour formats).
int gfxFormatDepthBits(GfxFormat format);
int gfxFormatStencilBits(GfxFormat format);
const char *gfxFormatName(GfxFormat format);

enum GfxDeviceType { GFX_DEVTYPE_HAL = 1, GFX_DEVTYPE_REF = 2 };

enum GfxResourceType {
  GFX_RTYPE_SURFACE = 1,
  GFX_RTYPE_TEXTURE = 3,
  GFX_RTYPE_VERTEXBUFFER = 6,
  GFX_RTYPE_INDEXBUFFER = 7,
};

// Usage bits of resources.
enum GfxUsage {
  GFX_USAGE_NONE = 0,
  GFX_USAGE_RENDERTARGET = 0x1,
  GFX_USAGE_DEPTHSTENCIL = 0x2,
  GFX_USAGE_WRITEONLY = 0x8,
  GFX_USAGE_DYNAMIC = 0x200,
};

// Where a resource lives. MANAGED resources survive a device reset without
// help; DEFAULT ones are released by their owner before a reset and made
// again after it.
enum GfxPool { GFX_POOL_DEFAULT = 0, GFX_POOL_MANAGED = 1, GFX_POOL_SYSTEMMEM = 2 };

// ---------------------------------------------------------------- vertex formats

// Flexible vertex format bits. The vertex holds, in this order, each present
// element: position (3 floats; 4 with XYZRHW; with XYZB5 3 floats and five
// more 32-bit values, the blend weights, the last one four byte indices when
// LASTBETA_UBYTE4 is set), normal (3 floats), diffuse colour (32-bit ARGB),
// then the texture coordinate pairs (2 floats each).
enum GfxFvfBits : uint32_t {
  GFX_FVF_XYZ = 0x002,
  GFX_FVF_XYZRHW = 0x004,  // pre-transformed: x, y in pixels, z 0..1, 1/w
  GFX_FVF_XYZB5 = 0x00e,   // position then five 32-bit blend values
  GFX_FVF_POSITION_MASK = 0x00e,
  GFX_FVF_NORMAL = 0x010,
  GFX_FVF_DIFFUSE = 0x040,
  GFX_FVF_TEXCOUNT_SHIFT = 8,
  GFX_FVF_TEXCOUNT_MASK = 0xf00,
  GFX_FVF_TEX1 = 0x100,
  GFX_FVF_TEX2 = 0x200,
  GFX_FVF_TEX3 = 0x300,
  GFX_FVF_TEX4 = 0x400,
  GFX_FVF_LASTBETA_UBYTE4 = 0x1000,  // the fifth blend value is 4 byte indices
};

// Byte size of one vertex of the format; offsets of its elements (-1 when
// absent). Position is always at 0.
struct GfxVertexLayout {
  int stride = 0;
  int normal = -1;
  int diffuse = -1;
  int texCoord[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int texCount = 0;
  bool pretransformed = false;
};
// A constant expression, so that a vertex struct can be checked against
// its format where it is defined.
constexpr GfxVertexLayout gfxVertexLayout(uint32_t fvf) {
  GfxVertexLayout layout;
  int at = 0;
  switch (fvf & GFX_FVF_POSITION_MASK) {
  case GFX_FVF_XYZ: at = 12; break;
  case GFX_FVF_XYZRHW:
    at = 16;
    layout.pretransformed = true;
    break;
  case GFX_FVF_XYZB5: at = 32; break;
  default: at = 0; break;
  }
  if (fvf & GFX_FVF_NORMAL) {
    layout.normal = at;
    at += 12;
  }
  if (fvf & GFX_FVF_DIFFUSE) {
    layout.diffuse = at;
    at += 4;
  }
  layout.texCount = static_cast<int>((fvf & GFX_FVF_TEXCOUNT_MASK) >> GFX_FVF_TEXCOUNT_SHIFT);
  if (layout.texCount > 8)
    layout.texCount = 8;
  for (int i = 0; i < layout.texCount; i++) {
    layout.texCoord[i] = at;
    at += 8;
  }
  layout.stride = at;
  return layout;
}
constexpr int gfxVertexStride(uint32_t fvf) { return gfxVertexLayout(fvf).stride; }
// True when a vertex struct of size bytes, its colour at byte colour and
// its first texture pair at byte uv, is the layout of fvf (for a
// static_assert beside the struct).
constexpr bool gfxVertexMatches(uint32_t fvf, size_t size, size_t colour, size_t uv) {
  GfxVertexLayout layout = gfxVertexLayout(fvf);
  return static_cast<int>(size) == layout.stride && static_cast<int>(colour) == layout.diffuse &&
         static_cast<int>(uv) == layout.texCoord[0];
}

enum GfxPrimitiveType {
  GFX_PT_POINTLIST = 1,
  GFX_PT_LINELIST = 2,
  GFX_PT_LINESTRIP = 3,
  GFX_PT_TRIANGLELIST = 4,
  GFX_PT_TRIANGLESTRIP = 5,
  GFX_PT_TRIANGLEFAN = 6,
};
// Vertices (or indices) that primitiveCount primitives of the type use.
int gfxPrimitiveVertexCount(GfxPrimitiveType type, int primitiveCount);

// ---------------------------------------------------------------- states

enum GfxRenderState {
  GFX_RS_ZENABLE = 1,       // 0 / 1
  GFX_RS_ZWRITEENABLE,      // 0 / 1
  GFX_RS_ZFUNC,             // GfxCompare
  GFX_RS_ZBIAS,             // 0..16, larger draws nearer
  GFX_RS_CULLMODE,          // GfxCull
  GFX_RS_SHADEMODE,         // GfxShade
  GFX_RS_ALPHABLENDENABLE,  // 0 / 1
  GFX_RS_SRCBLEND,          // GfxBlend
  GFX_RS_DESTBLEND,         // GfxBlend
  GFX_RS_ALPHATESTENABLE,   // 0 / 1
  GFX_RS_ALPHAREF,          // 0..255
  GFX_RS_ALPHAFUNC,         // GfxCompare
  GFX_RS_DITHERENABLE,      // 0 / 1
  GFX_RS_LIGHTING,          // 0 / 1
  GFX_RS_SPECULARENABLE,    // 0 / 1
  GFX_RS_AMBIENT,           // ARGB colour
  GFX_RS_STENCILENABLE,     // 0 / 1
  GFX_RS_STENCILFUNC,       // GfxCompare
  GFX_RS_STENCILREF,        // reference value
  GFX_RS_STENCILMASK,       // compare mask
  GFX_RS_STENCILWRITEMASK,  // write mask
  GFX_RS_STENCILFAIL,       // GfxStencilOp
  GFX_RS_STENCILZFAIL,      // GfxStencilOp
  GFX_RS_STENCILPASS,       // GfxStencilOp
  GFX_RS_WRAP0,             // GfxWrap bits of texture coordinate set 0
  GFX_RS_WRAP1,             // GfxWrap bits of texture coordinate set 1
  GFX_RS_VERTEXBLEND,       // GfxVertexBlend
  GFX_RS_TWEENFACTOR,       // float bits
  GFX_RS_FOGENABLE,         // 0 / 1
  GFX_RS_NORMALIZENORMALS,  // 0 / 1
  GFX_RS_COLORWRITEENABLE,  // bits 1 red, 2 green, 4 blue, 8 alpha
  GFX_RS_COUNT
};

enum GfxCompare {
  GFX_CMP_NEVER = 1,
  GFX_CMP_LESS,
  GFX_CMP_EQUAL,
  GFX_CMP_LESSEQUAL,
  GFX_CMP_GREATER,
  GFX_CMP_NOTEQUAL,
  GFX_CMP_GREATEREQUAL,
  GFX_CMP_ALWAYS,
};

// Which winding is culled, as the viewer sees the triangle on screen.
enum GfxCull { GFX_CULL_NONE = 1, GFX_CULL_CW = 2, GFX_CULL_CCW = 3 };

enum GfxShade { GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD = 2 };

enum GfxBlend {
  GFX_BLEND_ZERO = 1,
  GFX_BLEND_ONE,
  GFX_BLEND_SRCCOLOR,
  GFX_BLEND_INVSRCCOLOR,
  GFX_BLEND_SRCALPHA,
  GFX_BLEND_INVSRCALPHA,
  GFX_BLEND_DESTALPHA,
  GFX_BLEND_INVDESTALPHA,
  GFX_BLEND_DESTCOLOR,
  GFX_BLEND_INVDESTCOLOR,
};

// INCR and DECR wrap around; INCRSAT and DECRSAT stop at the ends.
enum GfxStencilOp {
  GFX_STENCILOP_KEEP = 1,
  GFX_STENCILOP_ZERO,
  GFX_STENCILOP_REPLACE,
  GFX_STENCILOP_INCRSAT,
  GFX_STENCILOP_DECRSAT,
  GFX_STENCILOP_INVERT,
  GFX_STENCILOP_INCR,
  GFX_STENCILOP_DECR,
};

enum GfxWrap { GFX_WRAP_U = 1, GFX_WRAP_V = 2 };

enum GfxVertexBlend { GFX_VBLEND_DISABLE = 0, GFX_VBLEND_TWEENING = 255 };

enum GfxTextureStageState {
  GFX_TSS_COLOROP = 1,  // GfxTextureOp
  GFX_TSS_COLORARG1,    // GfxTextureArg
  GFX_TSS_COLORARG2,
  GFX_TSS_ALPHAOP,
  GFX_TSS_ALPHAARG1,
  GFX_TSS_ALPHAARG2,
  GFX_TSS_TEXCOORDINDEX,  // texture coordinate set of the stage
  GFX_TSS_ADDRESSU,       // GfxAddress
  GFX_TSS_ADDRESSV,
  GFX_TSS_MAGFILTER,  // GfxFilter
  GFX_TSS_MINFILTER,
  GFX_TSS_MIPFILTER,
  GFX_TSS_COUNT
};

enum GfxTextureOp {
  GFX_TOP_DISABLE = 1,
  GFX_TOP_SELECTARG1,
  GFX_TOP_SELECTARG2,
  GFX_TOP_MODULATE,
  GFX_TOP_MODULATE2X,
  GFX_TOP_MODULATE4X,
  GFX_TOP_ADD,
  GFX_TOP_ADDSIGNED,
  GFX_TOP_SUBTRACT,
  GFX_TOP_BLENDDIFFUSEALPHA,
  GFX_TOP_BLENDTEXTUREALPHA,
  GFX_TOP_BLENDCURRENTALPHA,
  GFX_TOP_DOTPRODUCT3,
};

enum GfxTextureArg {
  GFX_TA_DIFFUSE = 0,
  GFX_TA_CURRENT = 1,
  GFX_TA_TEXTURE = 2,
  GFX_TA_TFACTOR = 3,
  GFX_TA_SPECULAR = 4,
  GFX_TA_SELECTMASK = 0x0f,
  GFX_TA_COMPLEMENT = 0x10,      // modifier: 1 - argument
  GFX_TA_ALPHAREPLICATE = 0x20,  // modifier: alpha in every channel
};

enum GfxAddress { GFX_TADDRESS_WRAP = 1, GFX_TADDRESS_MIRROR, GFX_TADDRESS_CLAMP };

enum GfxFilter { GFX_TEXF_NONE = 0, GFX_TEXF_POINT, GFX_TEXF_LINEAR };

enum GfxTransform { GFX_TS_VIEW = 2, GFX_TS_PROJECTION = 3, GFX_TS_WORLD = 256 };

// Clear flags.
enum GfxClearFlags { GFX_CLEAR_TARGET = 1, GFX_CLEAR_ZBUFFER = 2, GFX_CLEAR_STENCIL = 4 };

// ---------------------------------------------------------------- records

struct GfxColorValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct GfxVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A 4x4 matrix in the engine's layout: row-major, row vectors, translation
// in elements 12, 13, 14.
struct GfxMatrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

enum GfxLightType { GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT = 2, GFX_LIGHT_DIRECTIONAL = 3 };

// A light in world space. Attenuation of a point light at distance d is
// 1 / (attenuation0 + attenuation1 d + attenuation2 d^2), and nothing is lit
// beyond range.
struct GfxLight {
  GfxLightType type = GFX_LIGHT_POINT;
  GfxColorValue diffuse, specular, ambient;
  GfxVector position, direction;
  float range = 0.0f, falloff = 0.0f;
  float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
  float theta = 0.0f, phi = 0.0f;
};

struct GfxMaterial {
  GfxColorValue diffuse, ambient, specular, emissive;
  float power = 0.0f;
};

// Pixel rectangle of the target and its depth range; the origin is the top
// left corner, y grows downwards.
struct GfxViewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

struct GfxRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxDisplayMode {
  int width = 0, height = 0, refreshRate = 0;
  GfxFormat format = GFX_FMT_UNKNOWN;
};

// Shader versions are major * 256 + minor.
inline int gfxShaderVersion(int major, int minor) { return major * 256 + minor; }

struct GfxCaps {
  int maxTextureWidth = 0;
  int maxTextureHeight = 0;
  int maxSimultaneousTextures = 0;
  int maxActiveLights = 0;
  bool textureOpDotProduct3 = false;
  bool rasterMipmapLodBias = false;
  int vertexShaderVersion = 0;
  int pixelShaderVersion = 0;
};

enum GfxSwapEffect { GFX_SWAPEFFECT_DISCARD = 1, GFX_SWAPEFFECT_FLIP = 2, GFX_SWAPEFFECT_COPY = 3 };

enum GfxPresentInterval {
  GFX_PRESENT_INTERVAL_DEFAULT = 0,
  GFX_PRESENT_INTERVAL_ONE = 1,
  GFX_PRESENT_INTERVAL_TWO = 2,
  GFX_PRESENT_INTERVAL_THREE = 3,
  GFX_PRESENT_INTERVAL_IMMEDIATE = 4,
};

enum GfxPresentFlags { GFX_PRESENTFLAG_LOCKABLE_BACKBUFFER = 1 };

enum GfxCreateFlags {
  GFX_CREATE_FPU_PRESERVE = 0x02,
  GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};

struct GfxPresentParams {
  int backBufferWidth = 0;
  int backBufferHeight = 0;
  GfxFormat backBufferFormat = GFX_FMT_UNKNOWN;
  int backBufferCount = 0;
  GfxSwapEffect swapEffect = GFX_SWAPEFFECT_DISCARD;
  void *window = nullptr;
  bool windowed = false;
  bool enableAutoDepthStencil = false;
  GfxFormat autoDepthStencilFormat = GFX_FMT_UNKNOWN;
  int flags = 0;
  int refreshRate = 0;
  GfxPresentInterval presentationInterval = GFX_PRESENT_INTERVAL_DEFAULT;
};

// A locked rectangle: the first byte and the distance in bytes between rows.
struct GfxLockedRect {
  int pitch = 0;
  void *bits = nullptr;
};

// ---------------------------------------------------------------- objects

// Every object the layer gives out is counted: it starts with one
// reference, addRef() adds one (the get-operations below add one to what
// they return) and release() drops one, freeing the object at zero.
class GfxObject {
public:
  GfxObject() = default;
  GfxObject(const GfxObject &) = delete;
  GfxObject &operator=(const GfxObject &) = delete;
  int addRef() { return ++references; }
  int release();
  int referenceCount() const { return references; }

protected:
  virtual ~GfxObject() = default;

private:
  int references = 1;
};

class GfxSurface : public GfxObject {
public:
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual GfxFormat format() const = 0;
};

class GfxTexture : public GfxObject {
public:
  virtual int width() const = 0;  // of level 0
  virtual int height() const = 0;
  virtual int levelCount() const = 0;
  virtual GfxFormat format() const = 0;
  // A writable view of the whole of one level, rows pitch bytes apart; a
  // level outside the chain or a second lock fails.
  virtual GfxResult lockRect(int level, GfxLockedRect *out) = 0;
  virtual GfxResult unlockRect(int level) = 0;
  // Marks a rectangle of level 0 as changed (null: everything).
  virtual GfxResult addDirtyRect(const GfxRect *rect) = 0;
  // The surface of one level, with a reference for the caller.
  virtual GfxResult getSurfaceLevel(int level, GfxSurface **out) = 0;
};

class GfxVertexBuffer : public GfxObject {
public:
  virtual int length() const = 0;  // bytes
  virtual uint32_t fvf() const = 0;
  // A writable pointer over [offset, offset + size) (size 0: to the end).
  virtual GfxResult lock(int offset, int size, void **out) = 0;
  virtual GfxResult unlock() = 0;
};

class GfxIndexBuffer : public GfxObject {
public:
  virtual int length() const = 0;  // bytes
  virtual GfxFormat format() const = 0;
  virtual GfxResult lock(int offset, int size, void **out) = 0;
  virtual GfxResult unlock() = 0;
};

// A technique's name is kept whole, whatever its length.
struct GfxTechniqueDesc {
  std::string name;
  int passes = 0;
};

// A compiled effect: techniques of passes that set device states and
// shaders, with parameters set by name.
class GfxEffect : public GfxObject {
public:
  // The first technique the device can run after the named one (null: from
  // the start).
  virtual GfxResult findNextValidTechnique(const char *after, GfxTechniqueDesc *out) = 0;
  virtual GfxResult setTechnique(const char *name) = 0;
  virtual GfxResult setDword(const char *name, uint32_t value) = 0;
  virtual GfxResult setVector(const char *name, const float value[4]) = 0;
  virtual GfxResult setMatrix(const char *name, const GfxMatrix &value) = 0;
  virtual GfxResult setTexture(const char *name, GfxTexture *texture) = 0;
  virtual GfxResult begin(int *passes) = 0;
  virtual GfxResult pass(int index) = 0;
  virtual GfxResult end() = 0;
  virtual GfxResult onLostDevice() = 0;
  virtual GfxResult onResetDevice() = 0;
  // Why the device refused a shader of the effect (the first refusal since
  // the shaders were last made), empty when it refused none.
  virtual std::string shaderError() const { return std::string(); }
};

// Programmable shaders: vs.1.1 vertex shaders and ps.1.4 pixel shaders in
// their assembly text. A vertex shader reads its input registers from the
// streams as its declaration places them.
enum GfxShaderInputType { GFX_INPUT_FLOAT = 0, GFX_INPUT_COLOR = 1, GFX_INPUT_UBYTE = 2 };
struct GfxShaderInput {
  int stream = 0;
  int reg = 0;         // v0 .. v15
  int components = 0;  // 1 .. 4
  GfxShaderInputType type = GFX_INPUT_FLOAT;
  int offset = 0;  // bytes from the start of the stream's vertex
};

class GfxShader : public GfxObject {};

// The device: states, resources and draws on one window.
class GfxDevice : public GfxObject {
public:
  // Frame and device.
  virtual GfxResult testCooperativeLevel() = 0;
  virtual GfxResult reset(const GfxPresentParams &params) = 0;
  virtual GfxResult beginScene() = 0;
  virtual GfxResult endScene() = 0;
  // Clears the viewport rectangle whatever the write masks say.
  virtual GfxResult clear(int flags, uint32_t argb, float z, uint32_t stencil) = 0;
  virtual GfxResult present() = 0;
  virtual GfxResult getBackBuffer(int index, GfxSurface **out) = 0;
  virtual GfxResult setRenderTarget(GfxSurface *color, GfxSurface *depth) = 0;
  virtual GfxResult getRenderTarget(GfxSurface **out) = 0;
  virtual GfxResult getDepthStencilSurface(GfxSurface **out) = 0;
  virtual GfxResult createDepthStencilSurface(int width, int height, GfxFormat format, GfxSurface **out) = 0;
  virtual GfxResult setViewport(const GfxViewport &viewport) = 0;
  virtual GfxResult getViewport(GfxViewport *out) = 0;

  // Transforms, lights, material and states.
  virtual GfxResult setTransform(GfxTransform which, const GfxMatrix &m) = 0;
  virtual GfxResult getTransform(GfxTransform which, GfxMatrix *out) = 0;
  virtual GfxResult setLight(int index, const GfxLight &light) = 0;
  virtual GfxResult lightEnable(int index, bool enable) = 0;
  virtual GfxResult setMaterial(const GfxMaterial &material) = 0;
  virtual GfxResult setRenderState(GfxRenderState state, uint32_t value) = 0;
  virtual GfxResult setTextureStageState(int stage, GfxTextureStageState state, uint32_t value) = 0;
  virtual GfxResult setTexture(int stage, GfxTexture *texture) = 0;
  // The texture of a stage with a reference for the caller (null: none).
  virtual GfxResult getTexture(int stage, GfxTexture **out) = 0;

  // Resources.
  virtual GfxResult createTexture(int width, int height, int levels, int usage, GfxFormat format,
                                  GfxPool pool, GfxTexture **out) = 0;
  virtual GfxResult createVertexBuffer(int length, int usage, uint32_t fvf, GfxPool pool,
                                       GfxVertexBuffer **out) = 0;
  virtual GfxResult createIndexBuffer(int length, int usage, GfxFormat format, GfxPool pool,
                                      GfxIndexBuffer **out) = 0;
  // Effects: text in the effect language, its length in bytes.
  virtual GfxResult createEffect(const char *text, int length, GfxEffect **out) = 0;

  // Drawing.
  virtual GfxResult setStreamSource(int stream, GfxVertexBuffer *buffer, int stride) = 0;
  virtual GfxResult setIndices(GfxIndexBuffer *buffer, int baseVertex) = 0;
  // The vertex format of the next draws.
  virtual GfxResult setVertexShader(uint32_t fvf) = 0;
  virtual GfxResult drawPrimitive(GfxPrimitiveType type, int startVertex, int primitiveCount) = 0;
  virtual GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int minIndex, int vertexCount, int startIndex,
                                         int primitiveCount) = 0;
  // Draws from caller memory; the stream 0 binding is forgotten afterwards.
  virtual GfxResult drawPrimitiveUP(GfxPrimitiveType type, int primitiveCount, const void *vertices,
                                    int stride) = 0;

  // ---- shaders and state read-back (the effect runtime's needs); a
  // backend without them fails each. A refused shader's reason goes to
  // *message when one is given.
  virtual GfxResult createShader(bool pixel, const char *assembly, const GfxShaderInput *inputs,
                                 int inputCount, GfxShader **out, std::string *message = nullptr) {
    (void)pixel, (void)assembly, (void)inputs, (void)inputCount, (void)out, (void)message;
    return GFX_FAIL;
  }
  // The shader of the next draws; null goes back to the fixed function.
  virtual GfxResult setShader(bool pixel, GfxShader *shader) {
    (void)pixel, (void)shader;
    return GFX_FAIL;
  }
  // count four-float registers from register reg of the vertex (or pixel)
  // shader constants.
  virtual GfxResult setShaderConstants(bool pixel, int reg, const float *values, int count) {
    (void)pixel, (void)reg, (void)values, (void)count;
    return GFX_FAIL;
  }
  virtual GfxResult getRenderState(GfxRenderState state, uint32_t *out) {
    (void)state, (void)out;
    return GFX_FAIL;
  }
  virtual GfxResult getTextureStageState(int stage, GfxTextureStageState state, uint32_t *out) {
    (void)stage, (void)state, (void)out;
    return GFX_FAIL;
  }
};

// The system object: adapters, their modes and format questions, and
// device creation.
class GfxSystem : public GfxObject {
public:
  virtual int adapterCount() = 0;
  virtual int adapterModeCount(int adapter) = 0;
  virtual GfxResult enumAdapterModes(int adapter, int index, GfxDisplayMode *out) = 0;
  virtual GfxResult checkDeviceType(int adapter, GfxDeviceType type, GfxFormat displayFormat,
                                    GfxFormat backBufferFormat, bool windowed) = 0;
  virtual GfxResult checkDeviceFormat(int adapter, GfxDeviceType type, GfxFormat adapterFormat, int usage,
                                      GfxResourceType resource, GfxFormat format) = 0;
  virtual GfxResult checkDepthStencilMatch(int adapter, GfxDeviceType type, GfxFormat adapterFormat,
                                           GfxFormat renderTargetFormat, GfxFormat depthFormat) = 0;
  virtual GfxResult getDeviceCaps(int adapter, GfxDeviceType type, GfxCaps *out) = 0;
  virtual GfxResult createDevice(int adapter, GfxDeviceType type, void *window, int flags,
                                 const GfxPresentParams &params, GfxDevice **out) = 0;
};

// What the window system answered about full-screen modes.
enum GfxModeListKind {
  GFX_MODES_NONE = 0,  // no mode at all
  GFX_MODES_ANY = 1,   // every size is allowed
  GFX_MODES_LIST = 2,  // the listed sizes, largest first
};

// The platform: the one window (SDL's video surface) and the entry to the
// system object.
class GfxPlatform {
public:
  virtual ~GfxPlatform() = default;
  // Full-screen sizes the window system offers. out may be null to ask
  // only for the kind; at most capacity sizes are written and the number
  // available is returned through count.
  virtual GfxModeListKind listModes(GfxDisplayMode *out, int capacity, int *count) = 0;
  // Opens (or reopens, at a new size) the window. Reopening may destroy
  // what the device held: the device then reports itself lost.
  virtual bool setVideoMode(int width, int height, int bitsPerPixel) = 0;
  virtual void closeWindow() = 0;
  virtual void *windowHandle() = 0;
  // Vertical sync of the windows opened from now on: present every frames
  // refreshes (0: at once). A platform without the choice ignores it.
  virtual void setSwapInterval(int frames) { (void)frames; }
  // The system object, or null when the graphics interface cannot start.
  virtual GfxSystem *createSystem() = 0;
};

// ---------------------------------------------------------------- matrix helpers

// out = a * b.
void gfxMatrixMultiply(GfxMatrix *out, const GfxMatrix &a, const GfxMatrix &b);
// The inverse of m; false (and out unchanged) when m is singular.
bool gfxMatrixInverse(GfxMatrix *out, const GfxMatrix &m);
// Left-handed perspective, row vectors: x and y scaled by the field of view,
// view-space z from near to far mapped to clip depth 0..w.
void gfxMatrixPerspectiveFovLH(GfxMatrix *out, float fovy, float aspect, float zNear, float zFar);

// Names for messages and the recording backend.
const char *gfxRenderStateName(GfxRenderState state);
const char *gfxTextureStageStateName(GfxTextureStageState state);

#endif
