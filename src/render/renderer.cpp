// Construction, release and the small shared pieces of the renderer.
#include "render/renderer.h"

#include "render/mesh/mesh_registry.h"
#include "render/mesh/render_mesh.h"
#include "render/texture/texture_manager.h"

#include <cstring>

Renderer *globalRenderer = nullptr;
GfxDevice *globalDevice = nullptr;
unsigned char deviceCapsMultiTexture = 0;
unsigned char deviceCapsDot3 = 0;
unsigned char deviceCapsPixelShader14 = 0;
unsigned char hardwareVertexProcessing = 0;

uint32_t packColor(float r, float g, float b, float a) {
  auto channel = [](float f) -> uint32_t {
    float v = f * 255.0f;
    // NaN fails both comparisons and ends as 0.
    if (!(v > 0.0f))
      return 0;
    if (v > 255.0f)
      return 255;
    return static_cast<uint32_t>(v);
  };
  return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void chooseScreenMode(const GfxDisplayMode *modes, int count, GfxModeListKind kind,
                      int width, int height, int *outWidth, int *outHeight) {
  *outWidth = width;
  *outHeight = height;
  if (kind != GFX_MODES_LIST)
    return;
  unsigned bestW = 0, bestH = 0;
  bool exact = false;
  for (int i = 0; i < count; i++) {
    unsigned w = static_cast<unsigned>(modes[i].width);
    unsigned h = static_cast<unsigned>(modes[i].height);
    if (w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height))
      exact = true;
    if ((w > bestW || h > bestH) && w <= static_cast<unsigned>(width)) {
      bestW = w;
      bestH = h;
    }
  }
  // No listed size fits: keep the request rather than a 0 x 0 screen, which
  // the projection and unproject would divide by.
  if (exact || bestW == 0 || bestH == 0)
    return;
  *outWidth = static_cast<int>(bestW);
  *outHeight = static_cast<int>(bestH);
}

Renderer::Renderer(GfxPlatform *platform_) : platform(platform_) {
  setDefaultOptions();
  textureManager = new TextureManager(this);
  secondTextureManager = new TextureManager(this);
  for (int i = 0; i < BUILTIN_MESH_COUNT; i++) {
    builtinMeshes[i] = new RenderMesh;
    builtinMeshes[i]->renderer = this;
  }
}

// The managers go with the renderer; a record still holding a texture (no
// releaseAll was run) gives it back to the device here.
Renderer::~Renderer() {
  delete textureManager;
  delete secondTextureManager;
  textureManager = secondTextureManager = nullptr;
  delete[] batch2D;
  batch2D = nullptr;
  for (RenderMesh *&mesh : builtinMeshes) {
    delete mesh;
    mesh = nullptr;
  }
}

void Renderer::renderState(GfxRenderState state, uint32_t value) {
  if (device)
    device->setRenderState(state, value);
}

void Renderer::stageState(int stage, GfxTextureStageState state, uint32_t value) {
  if (device)
    device->setTextureStageState(stage, state, value);
}

void Renderer::createBuiltinResources() {
  if (!renderTargetSizesDerived) {
    renderTargetSize[0] = baseRenderTargetSize / 2;
    for (int i = 1; i < RENDER_TARGET_SLOTS; i++)
      renderTargetSize[i] = baseRenderTargetSize;
    renderTargetSizesDerived = 1;
  }
  int maxWidth = getOption("Texture : max width");
  for (int &size : renderTargetSize)
    if (size > maxWidth)
      size = maxWidth;
  setDefaultOptions();

  for (int i = 0; i < BUILTIN_MESH_COUNT; i++) {
    RenderMesh *mesh = builtinMeshes[i];
    mesh->device = device;
    mesh->renderer = this;
    mesh->flags = BUILTIN_MESH_FLAGS[i];
    mesh->create(BUILTIN_MESH_SIZE, BUILTIN_MESH_SIZE);
  }
  defaultMesh = builtinMeshes[BUILTIN_DEFAULT_MESH];

  // The blank texture stands in for every texture of a render-target pass.
  const GfxFormat order[] = {GFX_FMT_R5G6B5, GFX_FMT_X1R5G5B5, GFX_FMT_A4R4G4B4};
  for (GfxFormat f : order)
    if (device->createTexture(16, 16, 1, GFX_USAGE_NONE, f, GFX_POOL_MANAGED, &blankTexture) ==
        GFX_OK)
      break;
  GfxLockedRect rect;
  if (blankTexture && blankTexture->lockRect(0, &rect) == GFX_OK) {
    for (int row = 0; row < 16; row++)
      std::memset(static_cast<char *>(rect.bits) + row * rect.pitch, 0, 32);
    blankTexture->unlockRect(0);
  }
}

void Renderer::releaseBuiltinResources() {
  for (RenderMesh *mesh : builtinMeshes)
    mesh->destroy();
  if (blankTexture)
    blankTexture->release();
  blankTexture = nullptr;
}

void Renderer::releaseAll() {
  // A second release, or one before any device, has nothing to free.
  if (!device && !system)
    return;
  releaseEngineEffects();
  releaseBuiltinResources();
  // Every mesh still listed lets go of this device's buffers now; its
  // owner may destroy it later without reaching a released device.
  MeshRegistry::detachDevice(device);
  releaseTextures();
  if (backBuffer)
    backBuffer->release();
  backBuffer = nullptr;
  if (currentTarget != TARGET_BACK_BUFFER)
    restoreBackBufferTarget();
  releaseRenderTargets();
  if (triangleBuffer)
    triangleBuffer->release();
  if (colorBuffer)
    colorBuffer->release();
  triangleBuffer = colorBuffer = nullptr;
  if (device) {
    if (globalDevice == device)
      globalDevice = nullptr;
    device->release();
  }
  device = nullptr;
  if (system)
    system->release();
  system = nullptr;
  adapter = -1;
}

// Every texture of the managers is a device object and must go before the
// device does: clearTextures empties the main manager, but a name filter
// would keep the records of other names, and nothing else clears the second
// manager, so both are then emptied outright.
void Renderer::releaseTextures() {
  clearTextures();
  textureManager->freeAll();
  secondTextureManager->freeAll();
}

void TextureMaterial::setAmbient(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->ambient[0] = r, m->ambient[1] = g, m->ambient[2] = b, m->ambient[3] = a;
}

void TextureMaterial::setDiffuse(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->diffuse[0] = r, m->diffuse[1] = g, m->diffuse[2] = b, m->diffuse[3] = a;
}

void TextureMaterial::setSpecular(TextureMaterial *m, float r, float g, float b, float a) {
  if (!m)
    return;
  m->specular[0] = r, m->specular[1] = g, m->specular[2] = b, m->specular[3] = a;
}

void TextureMaterial::setPower(TextureMaterial *m, int power) {
  if (m)
    m->power = power;
}
