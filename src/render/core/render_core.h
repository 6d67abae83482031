// The renderer's insides, private to src/render: the window and the
// device, the named engine options, the render-state switch, transforms,
// lights and the 2D overlay batch, with the texture managers, meshes and
// effects the layers above the core keep here. Everything the device needs
// again after a reset (present parameters, light slots, render-target
// textures) is kept here; what the layers above must do around a reset
// they are told through the device notice.
#ifndef QUORVEL_RENDER_CORE_RENDER_CORE_H
#define QUORVEL_RENDER_CORE_RENDER_CORE_H

#include "math/indexed_list.h"
#include "math/matrix4.h"
#include "math/vector.h"
#include "render/core/device_notice.h"
#include "render/gfx/gfx_layer.h"
#include "render/material.h"
#include "render/renderer.h"

#include <cstddef>
#include <cstdint>

class TextureManager;

// One named engine option.
struct RendererOption {
  char name[64] = {0};
  int key = 0;  // sum of the name's bytes, as unsigned: speeds up the search
  int value = 0;
  unsigned char named = 0;
};

// The value of RenderCore::getOption for an option that does not exist.
const int OPTION_ABSENT = -666;
// Number of options RenderCore::setDefaultOptions sets.
const int DEFAULT_OPTION_COUNT = 27;

// One of the 1024 light slots; the index is the device light index.
struct LightSlot {
  Vector3 position;              // position, or unit direction of a directional light
  float diffuse[3] = {0, 0, 0};  // of a point light
  float attenuation = 0.0f;      // linear; 0 for a directional light
  float range = 0.0f;
  unsigned char directional = 0;
  int enabled = 0;
  float color[3] = {0, 0, 0};  // given to either setter; used when re-applied
  float ones[5] = {0, 0, 0, 0, 0};
  float vecVar = 0.0f;  // read by the group drawing
};

const int LIGHT_SLOT_COUNT = 1024;

// The 28-byte vertex of the 2D quads: screen pixels, depth, 1/w, ARGB, uv.
struct Vertex2D {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
const uint32_t FVF_VERTEX2D = GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
static_assert(sizeof(Vertex2D) == 28 && gfxVertexMatches(FVF_VERTEX2D, sizeof(Vertex2D),
                                                         offsetof(Vertex2D, color), offsetof(Vertex2D, u)),
              "Vertex2D is not the 28-byte vertex of FVF_VERTEX2D");
const int BATCH_2D_TRIANGLES = 512;

// The target value of the back buffer in RenderCore::currentTarget.
const int TARGET_BACK_BUFFER = 13;
const int RENDER_TARGET_SLOTS = 8;
// The bound-texture cache value meaning nothing bound.
const int TEXTURE_NONE_BOUND = -555;

struct RenderTargetSlot {
  GfxTexture *texture = nullptr;
  GfxSurface *surface = nullptr;  // level 0 of the texture
  GfxSurface *depth = nullptr;
  GfxViewport viewport;
};

// Packs float channels 0..1 as ARGB: each channel times 255, limited to
// 0..255, truncated.
uint32_t packColor(float r, float g, float b, float a);

// The full-screen mode choice shared by the window and the device lists:
// the requested size when it is listed, else the largest listed size whose
// width does not exceed the request, else (when none fits, the list is
// empty or every size is allowed) the requested size.
void chooseScreenMode(const GfxDisplayMode *modes, int count, GfxModeListKind kind, int width, int height,
                      int *outWidth, int *outHeight);

// The engine's built-in effects, made the first time a draw needs them and
// kept until RenderCore::releaseAll.
struct EngineEffects {
  GfxEffect *env[2] = {};      // E1, E2: environment mapping
  unsigned char envMade = 0;   // the pair exists
  GfxEffect *multi[4] = {};    // M1..M4: two textures
  GfxEffect *shadow[10] = {};  // S1..S10: stencil shadow volumes
  GfxEffect *bump[3] = {};     // B1, B2, B3: bump and light maps of the group drawing
};

// The bump effects in EngineEffects::bump.
enum BumpEffect { BUMP_B1 = 0, BUMP_B2 = 1, BUMP_B3 = 2 };

// The four built-in meshes, in their order of creation.
enum BuiltinMesh {
  BUILTIN_SHADOW_MESH = 0,    // flags 131: the planar shadows
  BUILTIN_DEFAULT_MESH = 1,   // flags 135: RenderCore::defaultMesh
  BUILTIN_COLOR_MESH = 2,     // flags 3
  BUILTIN_THREE_UV_MESH = 3,  // flags 1671
  BUILTIN_MESH_COUNT = 4
};
const int BUILTIN_MESH_FLAGS[BUILTIN_MESH_COUNT] = {131, 135, 3, 1671};
const int BUILTIN_MESH_SIZE = 20000;  // vertices and indices of each

class RenderCore final : public Renderer {
public:
  // The platform is the window system and graphics interface the renderer
  // drives; it must outlive the renderer.
  explicit RenderCore(GfxPlatform *platform);
  RenderCore();  // on the OpenGL platform
  ~RenderCore() override;

  // ---- options and their defaults
  RendererOption *findOption(const char *name);
  void addOption(const char *name);
  int getOption(const char *name);
  int &optionRef(const char *name);
  void setOption(const char *name, int value) { optionRef(name) = value; }
  void setDefaultOptions();

  // ---- device, video mode and frame (core/renderer_device.cpp)
  int setVideoMode(int width, int height, int depthCode) override;
  bool hasWindow() const override { return window != nullptr; }
  bool hasDevice() const override { return device != nullptr; }
  void setupViewportMatrix() override;
  void clear() override;
  bool beginFrame() override;
  void endFrame() override;
  void present() override;
  void releaseAll() override;

  // ---- render states (core/renderer_states.cpp)
  void setState(int code, int value) override;

  // ---- transforms, lights, projection, 2D (core/renderer_transforms.cpp)
  void setWorldMatrix(const Matrix4 &m) override;
  void setViewMatrix(const Matrix4 &m) override;
  void setProjectionMatrix(const Matrix4 &m) override;
  void setPerspective() override;
  void unproject(Vector3 *out, float x, float y) override;
  bool screenRay(float x, float y, Vector3 *nearPoint, Vector3 *farPoint) override;
  void setAmbient(float r, float g, float b) override;
  void setPointLight(int slot, const Vector3 &position, const Colour &colour, float attenuation,
                     float range) override;
  void setDirectionalLight(int slot, const Vector3 &direction, const Colour &colour) override;
  void enableLight(int slot) override;
  void disableLight(int slot) override;
  void drawQuad2D(const ScreenRect &rect, const UvRect &uv, const Colour &colour) override;
  void flush2D();

  // ---- textures, all on the main texture manager (renderer.cpp, through
  // the functions of texture/)
  int makeTexture(int size, const uint8_t *pixels, int sourceSize, int flags) override;
  int makeTexture(int size, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
  int replaceTexture(int id, int size, const uint8_t *pixels, int sourceSize, int flags) override;
  int replaceTexture(int id, int size, const uint8_t *pixels, int sourceWidth, int sourceHeight, int flags);
  void freeTexture(int id) override;
  void clearTextures();
  TextureMaterial *textureMaterial(int id) override;
  void bindTexture(int id) override;
  void bindTextureStage1(int id);

  // ---- mesh drawing (mesh/mesh_draw.cpp, mesh/planar_shadow.cpp)
  // Draws currentMesh: fixed function, the mesh's own effect, or a
  // built-in effect.
  void drawCurrentMesh() override;
  // Among the enabled light slots 0..63, the one nearest to the point (the
  // lower slot on a tie); -1 when none is enabled.
  int nearestLight(float x, float y, float z);
  int nearestLightExcept(int excluded, float x, float y, float z);
  void drawPlanarShadow(int lightSlot, MeshGeometry *geometry, float a, float b, float c, float d) override;
  void drawTriangle(const MeshFace &face) override;
  // Picks the techniques of the bump effects that exist from the options
  // "Render Target", "Bump : fast draw", "Bump : enhanced value" and
  // "Bump : animated", and the current bump effects; false when a
  // technique the options name cannot run on the device.
  bool chooseBumpTechnique();
  // Its first step alone, for B1 and B2 (layout 7's group drawing runs only
  // this): their technique and the current bump effect.
  bool chooseLightMapTechnique();
  // Releases every built-in effect (at releaseAll), and tells them about a
  // device loss and reset; they hear of both through the device notice.
  void releaseEngineEffects();
  void engineEffectsLost();
  void engineEffectsReset();

  // ---- fields, in the order the engine's parts name them
  IndexedList<RendererOption> options;
  int currentTarget = TARGET_BACK_BUFFER;
  int textureOffset1 = 1;
  int renderTargetCount = 0;
  unsigned char lightUsed[LIGHT_SLOT_COUNT] = {};
  int textureOffset2 = 0;
  int textureOffset3 = 0;
  int drawCount1 = 0, drawCount2 = 0;
  int renderTargetSize[RENDER_TARGET_SLOTS] = {128, 256, 256, 256, 256, 256, 256, 256};
  unsigned char renderTargetSizesDerived = 0;
  // Both made by the constructor and deleted by the destructor.
  TextureManager *textureManager = nullptr;        // every TextureId 0..1023
  TextureManager *secondTextureManager = nullptr;  // walked by endFrame too

  Vertex2D *batch2D = nullptr;  // 512 triangles when it exists
  int batch2DCount = 0;         // triangles queued

  int adapter = -1;    // -1: no system object yet
  int colorDepth = 1;  // 1: 16-bit, 2: 32-bit
  GfxFormat backBufferFormat = GFX_FMT_UNKNOWN;
  GfxFormat renderTargetFormat = GFX_FMT_UNKNOWN;
  GfxFormat renderTargetDepthFormat = GFX_FMT_UNKNOWN;
  GfxFormat colorFormat16 = GFX_FMT_UNKNOWN, depthFormat16 = GFX_FMT_UNKNOWN;
  GfxFormat colorFormat32 = GFX_FMT_UNKNOWN, depthFormat32 = GFX_FMT_UNKNOWN;
  GfxTexture *blankTexture = nullptr;
  GfxSystem *system = nullptr;
  GfxDevice *device = nullptr;
  GfxSurface *backBuffer = nullptr;
  GfxSurface *savedColorSurface = nullptr;  // while a render-target texture is the target
  GfxSurface *savedDepthSurface = nullptr;
  RenderTargetSlot renderTargets[RENDER_TARGET_SLOTS];
  GfxPresentParams presentParams;
  GfxViewport viewport;
  GfxViewport savedViewport;
  int stageColorOp[2] = {GFX_TOP_MODULATE, GFX_TOP_MODULATE};  // remembered stage operations
  unsigned char specularSwitch = 1;

  void *window = nullptr;
  int baseRenderTargetSize = 256;

  GfxVertexBuffer *triangleBuffer = nullptr;  // 4 vertices of XYZ|DIFFUSE|TEX1
  GfxVertexBuffer *colorBuffer = nullptr;     // 4 vertices of XYZ|DIFFUSE
  unsigned char renderTargetsOn = 0;

  LightSlot lights[LIGHT_SLOT_COUNT];

  RenderMesh *defaultMesh = nullptr;
  // Made by the constructor, created at the first device creation.
  RenderMesh *builtinMeshes[BUILTIN_MESH_COUNT] = {};
  // While set, every mesh is drawn with this mesh's effect.
  RenderMesh *effectOverrideMesh = nullptr;
  EngineEffects engineEffects;
  // Chosen by chooseBumpTechnique: B1 or B2 for layout 7, B3 for layout 9.
  GfxEffect *currentBumpEffect = nullptr;
  GfxEffect *secondBumpEffect = nullptr;

  int boundTexture[2] = {TEXTURE_NONE_BOUND, TEXTURE_NONE_BOUND};  // stages 0 and 1
  int boundRenderTarget[2] = {-1, -1};

  Matrix4 viewMatrix, worldMatrix, projectionMatrix;
  float ambient[3] = {0, 0, 0};

  GfxPlatform *platform;
  // The layers above the core, told about the device's creation, loss,
  // reset and release.
  DeviceNotice notice;

private:
  void createBuiltinResources();
  void releaseBuiltinResources();
  void leaveProcessRecords();
  void chooseAdapter(int adapterCount);
  void chooseDepthFormat(GfxFormat color);
  void fillPresentParams(GfxFormat color, GfxFormat depth);
  bool createDevice();
  // True when render-target textures existed (and were released).
  bool releaseBeforeReset();
  bool resetDevice();
  void createRenderTargets(const GfxFormat *order, bool chooseDepth);
  void releaseRenderTargets();
  void reapplyLights();
  void applyLight(int slot);
  void setCommonDeviceStates();
  void restoreBackBufferTarget();

  // setState pieces.
  void setZBufferState(int value);
  void setTextureState(int value);
  void setStage0Arguments();
  void setBlendState(int value);
  void setRenderTargetState(int value);
  void setRenderTargetPass(int value);
  void setStencilState(int value);
  void setStencilTable(int value);
  void setTextureStage1State(int value);
  void setBumpState(int value);
  void setBatch2D(int value);
  void setLightingState(int value);
  void setAlphaTestState(int value);

  void renderState(GfxRenderState state, uint32_t value);
  void stageState(int stage, GfxTextureStageState state, uint32_t value);
  void queueTriangle2D(const Vertex2D &a, const Vertex2D &b, const Vertex2D &c);
};

// RenderCore is the one Renderer: the layers above the core reach what
// they are handed as a Renderer as the core.
inline RenderCore *coreOf(Renderer *renderer) { return static_cast<RenderCore *>(renderer); }

// The process-wide records beside the renderer (one renderer per process).
extern RenderCore *globalRenderer;
extern GfxDevice *globalDevice;
extern unsigned char deviceCapsMultiTexture;
extern unsigned char deviceCapsDot3;
extern unsigned char deviceCapsPixelShader14;
extern unsigned char hardwareVertexProcessing;

#endif
