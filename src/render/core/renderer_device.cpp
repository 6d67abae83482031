// The window, the device and the frame cycle: mode choice with its
// fall-backs, first creation and reset, render-target textures, device loss.
#include "render/core/render_core.h"

#include <vector>

namespace {

// Size of the stack array setVideoMode hands to listModes.
const int MAX_LISTED_MODES = 256;

// The full-screen sizes of adapter 0, in the device's order.
std::vector<GfxDisplayMode> adapterModes(GfxSystem *system) {
  std::vector<GfxDisplayMode> modes;
  int count = system->adapterModeCount(0);
  for (int i = 0; i < count; i++) {
    GfxDisplayMode m;
    // A mode that fails to enumerate is left out, so the result can be shorter than the adapter's
    // count. An empty result makes chooseScreenMode keep the requested size.
    if (system->enumAdapterModes(0, i, &m) == GFX_OK)
      modes.push_back(m);
  }
  return modes;
}

// Refreshes per presented frame of each interval, for the window system.
int framesOf(GfxPresentInterval interval) {
  switch (interval) {
  case GFX_PRESENT_INTERVAL_TWO: return 2;
  case GFX_PRESENT_INTERVAL_THREE: return 3;
  case GFX_PRESENT_INTERVAL_IMMEDIATE: return 0;
  default: return 1;
  }
}

// Maps the "Synchro VBL" option to an interval. Values outside 1 to 3, including 0 and the -666 of
// an absent option, mean presenting without waiting.
GfxPresentInterval intervalOf(int synchro) {
  switch (synchro) {
  case 1: return GFX_PRESENT_INTERVAL_ONE;
  case 2: return GFX_PRESENT_INTERVAL_TWO;
  case 3: return GFX_PRESENT_INTERVAL_THREE;
  default: return GFX_PRESENT_INTERVAL_IMMEDIATE;
  }
}

}  // namespace

// Opens the screen on the first call and changes its mode on later ones. The window comes first
// because the present parameters need its handle; then the first call creates the device and a
// later one resets it. Returns 1 on success, 0 when the window mode, the system object or the
// device cannot be had.
int RenderCore::setVideoMode(int width, int height, int depthCode) {
  if (!globalRenderer)
    globalRenderer = this;
  colorDepth = depthCode == 1 ? 1 : 2;
  int bits = colorDepth == 1 ? 16 : 24;

  GfxDisplayMode listed[MAX_LISTED_MODES];
  int count = 0;
  GfxModeListKind kind = platform->listModes(listed, MAX_LISTED_MODES, &count);
  // A count above the array size would send chooseScreenMode past the end of listed.
  if (count > MAX_LISTED_MODES)
    count = MAX_LISTED_MODES;
  int w = width, h = height;
  // With 640x480, 800x600 and 1280x1024 listed, a request for 1024x768 gives 800x600: 1280 is
  // wider than the request, and 800 beats 640.
  chooseScreenMode(listed, count, kind, width, height, &w, &h);
  platform->setSwapInterval(framesOf(intervalOf(getOption("Synchro VBL"))));
  if (!platform->setVideoMode(w, h, bits))
    return 0;
  window = platform->windowHandle();

  // A mode change leaves the lights switched off in these records. lightUsed is untouched here, so
  // resetDevice can still re-apply the slots that were set.
  for (LightSlot &slot : lights)
    slot.enabled = 0;

  bool first = false;
  int adapterCount = 0;
  // -1 means there is no system object. releaseAll and a failed createDevice put it back to -1, so
  // the next call starts from the beginning.
  if (adapter == -1) {
    system = platform->createSystem();
    if (!system)
      return 0;
    adapter = 0;
    adapterCount = system->adapterCount();
    first = true;
  }

  // The screen size comes from adapter 0's list, whichever adapter is used.
  std::vector<GfxDisplayMode> modes = adapterModes(system);
  // The size must be settled before fillPresentParams, which copies screenWidth and screenHeight
  // into the present parameters and the viewport.
  chooseScreenMode(modes.data(), static_cast<int>(modes.size()), GFX_MODES_LIST, width, height, &screenWidth,
                   &screenHeight);
  // The adapter is picked once: later mode changes reset the device that was created on it.
  if (first)
    chooseAdapter(adapterCount);

  colorFormat16 =
      system->checkDeviceType(adapter, GFX_DEVTYPE_REF, GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, false) == GFX_OK
          ? GFX_FMT_R5G6B5
          : GFX_FMT_X1R5G5B5;
  colorFormat32 = GFX_FMT_X8R8G8B8;
  GfxFormat color = colorDepth == 1 ? colorFormat16 : colorFormat32;
  // Must run before the next line, which reads the depth format it stores. It may also clear
  // stencilEnabled.
  chooseDepthFormat(color);
  fillPresentParams(color, colorDepth == 1 ? depthFormat16 : depthFormat32);

  bool hadTargets = false;
  if (first) {
    if (!createDevice())
      return 0;
  } else {
    hadTargets = resetDevice();
  }
  // The reset released the render targets, so they are made again if they existed, even with the
  // switch now off. On a first creation the switch alone decides.
  if (renderTargetsOn || hadTargets) {
    const GfxFormat order[] = {GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, GFX_FMT_R8G8B8};
    createRenderTargets(order, true);
  }

  // releaseBeforeReset gave up the old surface, so it is fetched again here. The reference is held
  // until the next reset or releaseAll.
  device->getBackBuffer(0, &backBuffer);
  setCommonDeviceStates();
  currentTarget = TARGET_BACK_BUFFER;
  clear();
  present();
  return 1;
}

// With several adapters the first that can show the mode's colour format
// full screen is taken; adapter 0 otherwise.
void RenderCore::chooseAdapter(int adapterCount) {
  adapter = 0;
  // A single adapter is taken without asking whether it supports the format.
  if (adapterCount < 2)
    return;
  // The search starts at 0, so adapter 0 wins when it qualifies, and it also stays chosen when no
  // adapter does.
  for (int a = 0; a < adapterCount; a++) {
    bool ok;
    if (colorDepth == 1)
      ok = system->checkDeviceType(a, GFX_DEVTYPE_HAL, GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, false) == GFX_OK ||
           system->checkDeviceType(a, GFX_DEVTYPE_HAL, GFX_FMT_X1R5G5B5, GFX_FMT_X1R5G5B5, false) == GFX_OK;
    else
      ok = system->checkDeviceType(a, GFX_DEVTYPE_HAL, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false) == GFX_OK;
    if (ok) {
      adapter = a;
      return;
    }
  }
}

// The depth buffer: with stencil when asked and available, else the first
// plain depth format of the mode's order.
void RenderCore::chooseDepthFormat(GfxFormat color) {
  // Stores its result in depthFormat16 or depthFormat32 according to colorDepth; the other field
  // keeps its earlier value. If nothing matches, GFX_FMT_UNKNOWN is stored.
  bool sixteen = colorDepth == 1;
  GfxFormat withStencil = sixteen ? GFX_FMT_D15S1 : GFX_FMT_D24S8;
  const GfxFormat order16[] = {GFX_FMT_D16, GFX_FMT_D24X8, GFX_FMT_D32};
  const GfxFormat order32[] = {GFX_FMT_D32, GFX_FMT_D24X8, GFX_FMT_D16};
  GfxFormat chosen = GFX_FMT_UNKNOWN;
  if (stencilEnabled &&
      system->checkDepthStencilMatch(adapter, GFX_DEVTYPE_HAL, color, color, withStencil) == GFX_OK) {
    chosen = withStencil;
  } else {
    // Cleared both when stencil was not asked for and when the adapter lacks it, so later code
    // sees what the depth buffer really has.
    stencilEnabled = 0;
    // The conditional yields an array the loop can walk because both orders have three entries.
    // Adding a format to just one of them would no longer compile.
    for (GfxFormat f : sixteen ? order16 : order32)
      if (system->checkDepthStencilMatch(adapter, GFX_DEVTYPE_HAL, color, color, f) == GFX_OK) {
        chosen = f;
        break;
      }
  }
  if (sixteen)
    depthFormat16 = chosen;
  else
    depthFormat32 = chosen;
}

// The parameters stay in a member because beginFrame resets a lost device with the same ones.
void RenderCore::fillPresentParams(GfxFormat color, GfxFormat depth) {
  presentParams = GfxPresentParams();
  presentParams.backBufferWidth = screenWidth;
  presentParams.backBufferHeight = screenHeight;
  presentParams.backBufferFormat = color;
  // createRenderTargets checks its texture and depth formats against this one.
  backBufferFormat = color;
  presentParams.backBufferCount = 1;
  presentParams.swapEffect = GFX_SWAPEFFECT_COPY;
  presentParams.window = window;
  presentParams.windowed = false;
  presentParams.enableAutoDepthStencil = true;
  presentParams.autoDepthStencilFormat = depth;
  presentParams.flags = GFX_PRESENTFLAG_LOCKABLE_BACKBUFFER;
  presentParams.refreshRate = 0;
  // Read at each mode change, so a new option value takes effect at the next setVideoMode, not at
  // a reset in beginFrame.
  presentParams.presentationInterval = intervalOf(getOption("Synchro VBL"));
  viewport = GfxViewport();
  viewport.width = screenWidth;
  viewport.height = screenHeight;
}

// First creation: records made before there was a device hold no texture
// and go; capabilities decide the engine's switches, then the device (the
// reference device when the hardware one fails).
bool RenderCore::createDevice() {
  notice.tell(*this, DEVICE_CREATING);
  GfxCaps caps;
  // The capabilities are those of the hardware device, even if the reference device ends up being
  // created below.
  system->getDeviceCaps(adapter, GFX_DEVTYPE_HAL, &caps);
  // Has to precede createBuiltinResources, which cuts the render-target sides down to this width.
  setOption("Texture : max width", caps.maxTextureWidth);
  deviceCapsMultiTexture = caps.maxSimultaneousTextures > 1;
  deviceCapsDot3 = caps.textureOpDotProduct3;
  deviceCapsPixelShader14 = caps.pixelShaderVersion == gfxShaderVersion(1, 4);
  // The major number alone is compared with 1.1: hardware processing is
  // taken from vertex shaders 2 on.
  int vertexMajor = caps.vertexShaderVersion / 256;
  // A version value of 257 divides to 1, which is below 1.1 and gives software processing; 512
  // divides to 2 and gives hardware.
  bool hardware = getOption("Hardware VP : enabling") != 0 && vertexMajor >= 1.1;
  hardwareVertexProcessing = hardware ? 1 : 0;
  setOption("Hardware VP", hardware ? 1 : 0);
  setOption("Hardware MipMap", caps.rasterMipmapLodBias ? 1 : 0);

  int processing = hardware ? GFX_CREATE_HARDWARE_VERTEXPROCESSING : GFX_CREATE_SOFTWARE_VERTEXPROCESSING;
  // The second creation runs only if the first fails, so the block below is reached when both have
  // failed.
  if (system->createDevice(adapter, GFX_DEVTYPE_HAL, window, processing | GFX_CREATE_FPU_PRESERVE,
                           presentParams, &device) != GFX_OK &&
      system->createDevice(adapter, GFX_DEVTYPE_REF, window, GFX_CREATE_SOFTWARE_VERTEXPROCESSING,
                           presentParams, &device) != GFX_OK) {
    device = nullptr;
    system->release();
    system = nullptr;
    // With the system released, -1 makes the next setVideoMode create a new one.
    adapter = -1;
    platform->closeWindow();
    return false;
  }
  if (!globalDevice)
    globalDevice = device;
  // Four vertices of 24 bytes: 12 for the position, 4 for the colour, 8 for one uv pair.
  device->createVertexBuffer(96, GFX_USAGE_WRITEONLY, GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1,
                             GFX_POOL_MANAGED, &triangleBuffer);
  // Four vertices of 16 bytes: position and colour, no uv.
  device->createVertexBuffer(64, GFX_USAGE_WRITEONLY, GFX_FVF_XYZ | GFX_FVF_DIFFUSE, GFX_POOL_MANAGED,
                             &colorBuffer);
  // Needs the device, since it creates the blank texture on it.
  createBuiltinResources();
  // The new device has been given no lights, so no slot is marked for reapplyLights.
  for (unsigned char &used : lightUsed)
    used = 0;
  return true;
}

// What the device holds for the engine goes before a reset: the back-buffer
// surface and the render-target textures. A render-target texture still
// being the target gives the back buffer back first, or the saved surfaces
// would outlive the reset and never be released. Render targets that exist
// go whatever the switch says now: turned off after their creation, they
// would otherwise outlive the reset as stale textures.
bool RenderCore::releaseBeforeReset() {
  if (currentTarget != TARGET_BACK_BUFFER)
    restoreBackBufferTarget();
  if (backBuffer)
    backBuffer->release();
  backBuffer = nullptr;
  bool existed = false;
  // One leftover piece is enough to count, so a partly filled slot is released too.
  for (const RenderTargetSlot &slot : renderTargets)
    existed = existed || slot.texture || slot.surface || slot.depth;
  if (existed)
    releaseRenderTargets();
  return existed;
}

// A later mode change: the reset, and the lights come back after it. True
// when render targets existed before it.
bool RenderCore::resetDevice() {
  // The layers above must let go of their device objects before the reset, and hear of the reset
  // only once it has run. The back buffer is fetched later, by setVideoMode.
  notice.tell(*this, DEVICE_LOST);
  bool hadTargets = releaseBeforeReset();
  device->reset(presentParams);
  notice.tell(*this, DEVICE_RESET);
  notice.tell(*this, DEVICE_RESTORED);
  reapplyLights();
  return hadTargets;
}

// Expects exactly three formats in order, best first. Creation is all or nothing: on failure the
// slots are emptied and renderTargetsOn is cleared.
void RenderCore::createRenderTargets(const GfxFormat *order, bool chooseDepth) {
  renderTargetFormat = GFX_FMT_UNKNOWN;
  for (int i = 0; i < 3; i++)
    if (system->checkDeviceFormat(adapter, GFX_DEVTYPE_HAL, backBufferFormat, GFX_USAGE_RENDERTARGET,
                                  GFX_RTYPE_TEXTURE, order[i]) == GFX_OK) {
      renderTargetFormat = order[i];
      break;
    }
  if (renderTargetFormat == GFX_FMT_UNKNOWN) {
    renderTargetsOn = 0;
    return;
  }
  // beginFrame passes false and keeps the depth format found earlier; if none was found, the
  // creation below is skipped and counts as failed.
  if (chooseDepth) {
    const GfxFormat depthOrder[] = {GFX_FMT_D24S8, GFX_FMT_D32, GFX_FMT_D24X8, GFX_FMT_D16};
    renderTargetDepthFormat = GFX_FMT_UNKNOWN;
    for (GfxFormat f : depthOrder)
      if (system->checkDepthStencilMatch(adapter, GFX_DEVTYPE_HAL, backBufferFormat, renderTargetFormat, f) ==
          GFX_OK) {
        renderTargetDepthFormat = f;
        break;
      }
  }
  bool ok = renderTargetDepthFormat != GFX_FMT_UNKNOWN;
  // renderTargetCount is also held to the number of slots. A count of 0 creates nothing and still
  // succeeds.
  for (int i = 0; ok && i < renderTargetCount && i < RENDER_TARGET_SLOTS; i++) {
    RenderTargetSlot &slot = renderTargets[i];
    int side = renderTargetSize[i];
    // The chain stops at the first failure, so getSurfaceLevel is not called on a texture that was
    // not made.
    ok = device->createTexture(side, side, 1, GFX_USAGE_RENDERTARGET, renderTargetFormat, GFX_POOL_DEFAULT,
                               &slot.texture) == GFX_OK &&
         slot.texture->getSurfaceLevel(0, &slot.surface) == GFX_OK &&
         device->createDepthStencilSurface(side, side, renderTargetDepthFormat, &slot.depth) == GFX_OK;
    slot.viewport = GfxViewport();
    slot.viewport.width = side;
    slot.viewport.height = side;
  }
  if (!ok) {
    renderTargetsOn = 0;
    releaseRenderTargets();
  }
}

void RenderCore::releaseRenderTargets() {
  // The null checks allow half-built slots, and clearing the pointers makes a second call
  // harmless.
  for (RenderTargetSlot &slot : renderTargets) {
    if (slot.surface)
      slot.surface->release();
    if (slot.depth)
      slot.depth->release();
    if (slot.texture)
      slot.texture->release();
    slot.surface = slot.depth = nullptr;
    slot.texture = nullptr;
  }
}

void RenderCore::setCommonDeviceStates() {
  renderState(GFX_RS_LIGHTING, 0);
  for (int stage = 0; stage < 2; stage++) {
    stageState(stage, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
    stageState(stage, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
    stageState(stage, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
  }
  // Equal depth passes, so a further pass over the same geometry still draws.
  renderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
}

void RenderCore::setupViewportMatrix() {
  if (!device)
    return;
  GfxViewport v;
  v.width = screenWidth;
  v.height = screenHeight;
  device->setViewport(v);
  // Read back so that the viewport field holds what the device actually uses.
  device->getViewport(&viewport);
}

void RenderCore::clear() {
  if (!device)
    return;
  // Clears to colour 0 and depth 1.0, the far end, so geometry at depths 0 to 1 passes the
  // less-or-equal test.
  device->clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0, 1.0f, 0);
  // Puts the texture stages back to texture times diffuse on stage 0 with stage 1 off, undoing
  // what earlier drawing left set.
  stageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
  stageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
  stageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
  stageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
  stageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
  stageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
  stageState(1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
  stageState(1, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
  stageState(1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
  stageState(1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
}

// True means a scene was begun and endFrame is due. After a reset it still returns false: that
// frame is skipped, and the next call begins one if the device is ready.
bool RenderCore::beginFrame() {
  drawCount1 = drawCount2 = 0;
  if (!device)
    return false;
  GfxResult level = device->testCooperativeLevel();
  if (level == GFX_OK) {
    device->beginScene();
    return true;
  }
  // The device cannot be reset yet; the caller can simply try again next frame.
  if (level != GFX_DEVICE_NOT_RESET)
    return false;

  // The device can be reset now: give back what it lost, reset, restore.
  notice.tell(*this, DEVICE_LOST);
  bool hadTargets = releaseBeforeReset();
  device->reset(presentParams);
  notice.tell(*this, DEVICE_RESET);
  device->getBackBuffer(0, &backBuffer);
  renderState(GFX_RS_LIGHTING, 0);
  stageState(0, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
  stageState(0, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
  // Sent once the back buffer and basic states are back, but before the render targets and lights
  // are.
  notice.tell(*this, DEVICE_RESTORED);
  if (renderTargetsOn || hadTargets) {
    const GfxFormat order[] = {GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8, GFX_FMT_R8G8B8};
    createRenderTargets(order, false);
  }
  reapplyLights();
  return false;
}

void RenderCore::restoreBackBufferTarget() {
  // Set before the device check, so the record is right even without a device.
  currentTarget = TARGET_BACK_BUFFER;
  if (!device)
    return;
  // The saved surfaces must be set as the target before the references to them are released below.
  if (savedColorSurface)
    device->setRenderTarget(savedColorSurface, savedDepthSurface);
  device->setViewport(savedViewport);
  if (savedColorSurface)
    savedColorSurface->release();
  if (savedDepthSurface)
    savedDepthSurface->release();
  savedColorSurface = savedDepthSurface = nullptr;
}

void RenderCore::endFrame() {
  // Queued 2D triangles have to go out while the current target is still set and the scene is
  // open.
  flush2D();
  if (currentTarget != TARGET_BACK_BUFFER)
    restoreBackBufferTarget();
  // Told before endScene, so listeners still run inside the scene.
  notice.tell(*this, FRAME_ENDING);
  if (device)
    device->endScene();
}

void RenderCore::present() {
  if (device)
    device->present();
}

void RenderCore::reapplyLights() {
  // Goes by lightUsed rather than enabled, so a slot that was set but is switched off is handed to
  // applyLight too.
  for (int i = 0; i < LIGHT_SLOT_COUNT; i++)
    if (lightUsed[i])
      applyLight(i);
}
