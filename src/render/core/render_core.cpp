// The core's release and the small shared pieces of the renderer.
#include "render/core/render_core.h"

#include <cstring>

RenderCore *globalRenderer = nullptr;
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

void chooseScreenMode(const GfxDisplayMode *modes, int count, GfxModeListKind kind, int width, int height,
                      int *outWidth, int *outHeight) {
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

void RenderCore::renderState(GfxRenderState state, uint32_t value) {
  if (device)
    device->setRenderState(state, value);
}

void RenderCore::stageState(int stage, GfxTextureStageState state, uint32_t value) {
  if (device)
    device->setTextureStageState(stage, state, value);
}

void RenderCore::createBuiltinResources() {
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
  notice.tell(*this, DEVICE_CREATED);

  // The blank texture stands in for every texture of a render-target pass.
  const GfxFormat order[] = {GFX_FMT_R5G6B5, GFX_FMT_X1R5G5B5, GFX_FMT_A4R4G4B4};
  for (GfxFormat f : order)
    if (device->createTexture(16, 16, 1, GFX_USAGE_NONE, f, GFX_POOL_MANAGED, &blankTexture) == GFX_OK)
      break;
  GfxLockedRect rect;
  if (blankTexture && blankTexture->lockRect(0, &rect) == GFX_OK) {
    for (int row = 0; row < 16; row++)
      std::memset(static_cast<char *>(rect.bits) + row * rect.pitch, 0, 32);
    blankTexture->unlockRect(0);
  }
}

void RenderCore::releaseBuiltinResources() {
  if (blankTexture)
    blankTexture->release();
  blankTexture = nullptr;
}

void RenderCore::releaseAll() {
  // A second release, or one before any device, has nothing to free.
  if (!device && !system)
    return;
  // Effects, meshes and textures let go of their device objects first.
  notice.tell(*this, DEVICE_RELEASING);
  releaseBuiltinResources();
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

// The process-wide records name the renderer that opened first, and its
// device, only while it lives: left behind, they pointed a renderer made
// after it at the freed one, and renderDeviceReady said yes with no device.
void RenderCore::leaveProcessRecords() {
  if (device && globalDevice == device)
    globalDevice = nullptr;
  if (globalRenderer != this)
    return;
  globalRenderer = nullptr;
  deviceCapsMultiTexture = deviceCapsDot3 = deviceCapsPixelShader14 = 0;
  hardwareVertexProcessing = 0;
}

bool renderDeviceReady() { return globalRenderer && globalDevice; }
