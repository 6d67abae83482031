// Device creation, mode choice, format fall-backs, reset bookkeeping and
// release, read from the recording backend's call log.
#include "render/gfx/recording_fixture.h"
#include "render/mesh/render_mesh.h"

#include <cmath>
#include <set>

namespace {

GfxDisplayMode mode(int w, int h) {
  GfxDisplayMode m;
  m.width = w;
  m.height = h;
  return m;
}

struct ModeCase {
  GfxModeListKind kind;
  std::vector<GfxDisplayMode> modes;
  int width, height;
  int expectedWidth, expectedHeight;
};

TEST(ChooseScreenMode, Table) {
  const std::vector<GfxDisplayMode> usual = {mode(1280, 1024), mode(1024, 768), mode(800, 600),
                                             mode(640, 480)};
  const ModeCase cases[] = {
      {GFX_MODES_LIST, usual, 1024, 768, 1024, 768},  // listed exactly
      {GFX_MODES_LIST, usual, 1000, 700, 800, 600},   // largest that fits
      {GFX_MODES_LIST, usual, 2000, 2000, 1280, 1024},
      {GFX_MODES_LIST, {mode(640, 480), mode(1024, 768), mode(800, 600)}, 900, 700, 800, 600},
      // Nothing fits, nothing listed or every size allowed: the request,
      // never a 0 x 0 screen.
      {GFX_MODES_LIST, usual, 320, 200, 320, 200},
      {GFX_MODES_LIST, {}, 800, 600, 800, 600},
      {GFX_MODES_ANY, {}, 1111, 555, 1111, 555},
      {GFX_MODES_NONE, {}, 800, 600, 800, 600},
  };
  for (const ModeCase &k : cases) {
    int w = -1, h = -1;
    chooseScreenMode(k.modes.data(), static_cast<int>(k.modes.size()), k.kind, k.width, k.height, &w, &h);
    EXPECT_EQ(w, k.expectedWidth) << k.width << "x" << k.height;
    EXPECT_EQ(h, k.expectedHeight) << k.width << "x" << k.height;
  }
}

class RendererDevice : public RecordingFixture {};

TEST_F(RendererDevice, FirstCreationOrder) {
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(1000, 700, 1), 1);
  EXPECT_EQ(globalRenderer, renderer);
  EXPECT_EQ(globalDevice, renderer->device);
  EXPECT_EQ(renderer->screenWidth, 800);
  EXPECT_EQ(renderer->screenHeight, 600);
  EXPECT_EQ(renderer->colorDepth, 1);
  EXPECT_TRUE(rec.hasCall("SetVideoMode(800, 600, 16) -> ok"));
  int create = rec.findCall("CreateDevice(");
  ASSERT_GE(create, 0);
  EXPECT_EQ(rec.calls[static_cast<size_t>(create)],
            "CreateDevice(0, HAL, 0x22, 800x600, R5G6B5, D16, interval 1) -> ok");
  // The common end: a few states, a clear, a present.
  int end = rec.findCall("GetBackBuffer(0)", create);
  ASSERT_GE(end, 0);
  std::vector<std::string> tail(rec.calls.begin() + end, rec.calls.begin() + end + 9);
  std::vector<std::string> expected = {"GetBackBuffer(0)",
                                       "SetRenderState(LIGHTING, FALSE)",
                                       "SetTextureStageState(0, MAGFILTER, LINEAR)",
                                       "SetTextureStageState(0, MINFILTER, LINEAR)",
                                       "SetTextureStageState(0, MIPFILTER, NONE)",
                                       "SetTextureStageState(1, MAGFILTER, LINEAR)",
                                       "SetTextureStageState(1, MINFILTER, LINEAR)",
                                       "SetTextureStageState(1, MIPFILTER, NONE)",
                                       "SetRenderState(ZFUNC, LESSEQUAL)"};
  EXPECT_EQ(tail, expected) << joinCalls(tail);
  EXPECT_EQ(rec.calls.back(), "Present()");
  EXPECT_GE(rec.findCall("Clear(3, 00000000, 1, 0)", end), 0);
  // The two small vertex buffers and the blank texture.
  EXPECT_TRUE(rec.hasCall("CreateVertexBuffer(96, 8, 0x142, MANAGED) -> vb1"));
  EXPECT_TRUE(rec.hasCall("CreateVertexBuffer(64, 8, 0x42, MANAGED) -> vb2"));
  EXPECT_GE(rec.findCall("CreateTexture(16, 16, 1, 0, R5G6B5, MANAGED)"), 0);
}

struct DepthCase {
  int depthCode;
  bool stencil;
  std::vector<GfxFormat> refused;
  const char *colorFormat;
  const char *depthFormat;
  int stencilAfter;
};

// Colour and depth formats with their fall-back orders, against a device
// that refuses chosen formats.
TEST_F(RendererDevice, ColourAndDepthFallBacks) {
  const DepthCase cases[] = {
      {1, true, {}, "R5G6B5", "D15S1", 1},
      {1, true, {GFX_FMT_D15S1}, "R5G6B5", "D16", 0},
      {1, false, {}, "R5G6B5", "D16", 0},
      {1, false, {GFX_FMT_D16}, "R5G6B5", "D24X8", 0},
      {1, false, {GFX_FMT_D16, GFX_FMT_D24X8}, "R5G6B5", "D32", 0},
      {1, false, {GFX_FMT_R5G6B5}, "X1R5G5B5", "D16", 0},
      {2, true, {}, "X8R8G8B8", "D24S8", 1},
      {2, true, {GFX_FMT_D24S8}, "X8R8G8B8", "D32", 0},
      {2, false, {GFX_FMT_D32}, "X8R8G8B8", "D24X8", 0},
      {2, false, {GFX_FMT_D32, GFX_FMT_D24X8}, "X8R8G8B8", "D16", 0},
      {7, false, {}, "X8R8G8B8", "D32", 0},
  };
  for (const DepthCase &k : cases) {
    GfxRecording machine;
    machine.config.refusedFormats.insert(k.refused.begin(), k.refused.end());
    RenderCore r(&machine);
    r.stencilEnabled = k.stencil;
    ASSERT_EQ(r.setVideoMode(800, 600, k.depthCode), 1);
    std::string expect = std::string("CreateDevice(0, HAL, 0x22, 800x600, ") + k.colorFormat + ", " +
                         k.depthFormat + ", interval 1) -> ok";
    EXPECT_TRUE(machine.hasCall(expect)) << expect << "\n" << joinCalls(machine.calls);
    EXPECT_EQ(r.stencilEnabled, k.stencilAfter) << expect;
    EXPECT_EQ(r.colorDepth, k.depthCode == 1 ? 1 : 2);
    EXPECT_TRUE(machine.hasCall(std::string("SetVideoMode(800, 600, ") + (k.depthCode == 1 ? "16" : "24") +
                                ") -> ok"));
    r.releaseAll();
    EXPECT_EQ(machine.liveObjects, 0);
  }
}

TEST_F(RendererDevice, PresentIntervalFromSynchroOption) {
  const struct {
    int synchro;
    int interval;
  } cases[] = {{1, GFX_PRESENT_INTERVAL_ONE},
               {2, GFX_PRESENT_INTERVAL_TWO},
               {3, GFX_PRESENT_INTERVAL_THREE},
               {0, GFX_PRESENT_INTERVAL_IMMEDIATE},
               {7, GFX_PRESENT_INTERVAL_IMMEDIATE}};
  open();
  for (const auto &k : cases) {
    renderer->setOption("Synchro VBL", k.synchro);
    rec.clearCalls();
    ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
    EXPECT_EQ(renderer->presentParams.presentationInterval, k.interval) << k.synchro;
    EXPECT_EQ(rec.countCalls("Reset("), 1);
    EXPECT_EQ(rec.countCalls("CreateDevice("), 0);
  }
}

// The device's capabilities set the engine's switches, and then the
// defaults come back: "Texture : max width" 256 and "Hardware VP" 0.
TEST_F(RendererDevice, CapabilitiesThenDefaultsAgain) {
  rec.config.caps.maxTextureWidth = 64;
  rec.config.caps.vertexShaderVersion = gfxShaderVersion(2, 0);
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(hardwareVertexProcessing, 1);
  EXPECT_GE(rec.findCall("CreateDevice(0, HAL, 0x42,"), 0) << joinCalls(rec.calls);
  EXPECT_EQ(deviceCapsMultiTexture, 1);
  EXPECT_EQ(deviceCapsDot3, 1);
  EXPECT_EQ(deviceCapsPixelShader14, 1);
  EXPECT_EQ(renderer->getOption("Texture : max width"), 256);
  EXPECT_EQ(renderer->getOption("Hardware VP"), 0);
  EXPECT_EQ(renderer->getOption("Hardware MipMap"), 0);
  EXPECT_EQ(renderer->options.count, DEFAULT_OPTION_COUNT);
  for (int size : renderer->renderTargetSize)
    EXPECT_EQ(size, 64);
}

// Hardware vertex processing needs the option on and vertex shaders of
// major version 2 or later; the game turns the option off before the first
// creation.
TEST_F(RendererDevice, HardwareProcessingNeedsTheOptionAndVertexShaders2) {
  const struct {
    int enabling, major, minor;
    int hardware;
  } cases[] = {{1, 2, 0, 1}, {1, 3, 0, 1}, {0, 2, 0, 0}, {1, 1, 4, 0}, {1, 0, 0, 0}};
  for (const auto &k : cases) {
    GfxRecording machine;
    machine.config.caps.vertexShaderVersion = gfxShaderVersion(k.major, k.minor);
    RenderCore r(&machine);
    r.setState(STATE_HARDWARE_VP, k.enabling);
    ASSERT_EQ(r.setVideoMode(800, 600, 1), 1);
    EXPECT_EQ(hardwareVertexProcessing, k.hardware) << k.enabling << " " << k.major;
    std::string flags = k.hardware ? "0x42" : "0x22";
    EXPECT_GE(machine.findCall("CreateDevice(0, HAL, " + flags + ","), 0) << joinCalls(machine.calls);
    r.releaseAll();
  }
}

TEST_F(RendererDevice, VertexShaders11AreSoftwareProcessing) {
  rec.config.caps.vertexShaderVersion = gfxShaderVersion(1, 1);
  rec.config.caps.maxSimultaneousTextures = 1;
  rec.config.caps.pixelShaderVersion = gfxShaderVersion(1, 1);
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(hardwareVertexProcessing, 0);
  EXPECT_EQ(deviceCapsMultiTexture, 0);
  EXPECT_EQ(deviceCapsPixelShader14, 0);
  EXPECT_EQ(renderer->renderTargetSize[0], 128);
  EXPECT_EQ(renderer->renderTargetSize[7], 256);
}

// With several adapters the first that shows the mode's format full screen
// is used, tried after the screen size is read from adapter 0's modes;
// adapter 0 when none does.
TEST_F(RendererDevice, AdapterChoice) {
  const struct {
    int depthCode;
    std::set<int> refusedAdapters;
    std::set<GfxFormat> refusedFormats;
    int adapter;
    int checks;  // device-type checks made to choose it
  } cases[] = {
      {1, {}, {}, 0, 1},
      {1, {0}, {}, 1, 3},  // R5G6B5 then X1R5G5B5 on adapter 0
      {1, {0}, {GFX_FMT_R5G6B5}, 1, 4},
      {2, {0, 1}, {}, 2, 3},
      {2, {0, 1, 2}, {}, 0, 3},
  };
  for (const auto &k : cases) {
    GfxRecording machine;
    machine.config.adapterCount = 3;
    machine.config.refusedAdapters = k.refusedAdapters;
    machine.config.refusedFormats = k.refusedFormats;
    RenderCore r(&machine);
    ASSERT_EQ(r.setVideoMode(800, 600, k.depthCode), 1);
    EXPECT_EQ(r.adapter, k.adapter) << k.depthCode << " " << k.refusedAdapters.size();
    int enumerated = machine.findCall("EnumAdapterModes(0, 3)");
    ASSERT_GE(enumerated, 0);
    EXPECT_EQ(machine.findCall("CheckDeviceType("), enumerated + 1);
    EXPECT_EQ(machine.countCalls("CheckDeviceType(") - 1, k.checks)
        << "one more for the 16-bit colour format\n"
        << joinCalls(machine.calls);
    EXPECT_GE(machine.findCall("CreateDevice(" + std::to_string(k.adapter) + ", HAL"), 0);
    r.releaseAll();
  }
}

TEST_F(RendererDevice, ReferenceDeviceWhenHardwareFails) {
  rec.config.failCreateDeviceHal = true;
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_GE(rec.findCall("CreateDevice(0, REF, 0x20,"), 0) << joinCalls(rec.calls);
}

TEST_F(RendererDevice, FailuresReturnZeroAndKeepNothing) {
  {
    GfxRecording machine;
    machine.config.failSetVideoMode = true;
    RenderCore r(&machine);
    EXPECT_EQ(r.setVideoMode(800, 600, 1), 0);
    EXPECT_EQ(machine.countCalls("CreateSystem"), 0);
  }
  {
    GfxRecording machine;
    machine.config.failCreateSystem = true;
    RenderCore r(&machine);
    EXPECT_EQ(r.setVideoMode(800, 600, 1), 0);
    EXPECT_EQ(r.adapter, -1);
  }
  {
    GfxRecording machine;
    machine.config.failCreateDeviceHal = machine.config.failCreateDeviceRef = true;
    RenderCore r(&machine);
    EXPECT_EQ(r.setVideoMode(800, 600, 1), 0);
    EXPECT_EQ(r.adapter, -1);
    EXPECT_EQ(r.system, nullptr);
    EXPECT_EQ(machine.liveObjects, 0);
    EXPECT_EQ(machine.calls.back(), "CloseWindow()");
    // Releasing after the device is gone does nothing.
    machine.clearCalls();
    r.releaseAll();
    EXPECT_TRUE(machine.calls.empty());
  }
}

// A request below every listed mode, or a window system that allows any
// size, keeps the requested size: never a 0 x 0 screen for the projection
// and unproject to divide by.
TEST_F(RendererDevice, TinyOrFreeRequestsKeepTheRequestedSize) {
  rec.config.windowModesKind = GFX_MODES_ANY;
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(320, 200, 1), 1);
  EXPECT_TRUE(rec.hasCall("SetVideoMode(320, 200, 16) -> ok"));
  EXPECT_EQ(renderer->screenWidth, 320);
  EXPECT_EQ(renderer->screenHeight, 200);
  renderer->setPerspective();
  Vector3 p;
  renderer->unproject(&p, 10, 10);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(RendererDevice, AdapterModesDecideTheScreenSize) {
  rec.config.adapterModes = {mode(1024, 768), mode(640, 480)};
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_TRUE(rec.hasCall("SetVideoMode(800, 600, 16) -> ok"));
  EXPECT_EQ(renderer->screenWidth, 640);
  EXPECT_EQ(renderer->screenHeight, 480);
  EXPECT_EQ(renderer->presentParams.backBufferWidth, 640);
}

TEST_F(RendererDevice, BlankTextureFallsBackThroughThe16BitFormats) {
  rec.config.refusedFormats = {GFX_FMT_R5G6B5, GFX_FMT_X1R5G5B5};
  renderer = new RenderCore(&rec);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 2), 1);
  ASSERT_NE(renderer->blankTexture, nullptr);
  EXPECT_EQ(renderer->blankTexture->format(), GFX_FMT_A4R4G4B4);
  EXPECT_EQ(rec.countCalls("CreateTexture(16, 16, 1, 0,"), 3);
}

// Render-target textures: format and depth fall-backs; a missing format
// switches them off.
TEST_F(RendererDevice, RenderTargetFormats) {
  rec.config.refusedFormats = {GFX_FMT_X8R8G8B8, GFX_FMT_D24S8};
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 39);  // two targets
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(renderer->renderTargetsOn, 1);
  EXPECT_EQ(renderer->renderTargetFormat, GFX_FMT_A8R8G8B8);
  EXPECT_EQ(renderer->renderTargetDepthFormat, GFX_FMT_D32);
  EXPECT_EQ(rec.countCalls("CreateTexture(128, 128, 1, 1, A8R8G8B8, DEFAULT)"), 1);
  EXPECT_EQ(rec.countCalls("CreateTexture(256, 256, 1, 1, A8R8G8B8, DEFAULT)"), 1);
  EXPECT_EQ(rec.countCalls("CreateDepthStencilSurface(256, 256, D32)"), 1);
  ASSERT_NE(renderer->renderTargets[1].surface, nullptr);
  EXPECT_EQ(renderer->renderTargets[1].viewport.width, 256);
  EXPECT_EQ(renderer->renderTargets[2].texture, nullptr);

  GfxRecording machine;
  machine.config.refusedFormats = {GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, GFX_FMT_R8G8B8};
  RenderCore off(&machine);
  off.setState(STATE_RENDER_TARGETS, 1);
  ASSERT_EQ(off.setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(off.renderTargetsOn, 0);
  EXPECT_EQ(machine.countCalls("CreateTexture(128"), 0);
  off.releaseAll();
  EXPECT_EQ(machine.liveObjects, 0);
}

TEST_F(RendererDevice, FailedRenderTargetReleasesTheSlotsMadeSoFar) {
  rec.config.failCreateDepthStencilSurface = true;
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 41);  // four targets
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(rec.countCalls("CreateTexture(128, 128, 1, 1"), 1);
  EXPECT_EQ(renderer->renderTargetsOn, 0);
  for (const RenderTargetSlot &slot : renderer->renderTargets) {
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(slot.surface, nullptr);
  }
  // The texture and its surface are gone: only the device's own objects,
  // the blank texture and the two vertex buffers are alive.
  renderer->releaseAll();
  EXPECT_EQ(rec.liveObjects, 0);
}

// Render-target textures live in the default pool: both resets give them
// back before Reset and make them again after it. A mode change chooses the
// formats as creation does; the reset of a lost device tries A8R8G8B8 first
// and keeps the depth format chosen at creation.
TEST_F(RendererDevice, ResetsRemakeTheRenderTargets) {
  rec.config.refusedFormats = {GFX_FMT_D24S8};
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 39);  // two targets
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  ASSERT_EQ(renderer->renderTargetFormat, GFX_FMT_X8R8G8B8);
  ASSERT_EQ(renderer->renderTargetDepthFormat, GFX_FMT_D32);
  int alive = rec.liveObjects;

  rec.clearCalls();
  ASSERT_EQ(renderer->setVideoMode(1024, 768, 1), 1);
  int reset = rec.findCall("Reset(");
  ASSERT_GE(reset, 0);
  EXPECT_EQ(rec.findCall("CreateTexture("), rec.findCall("CreateTexture(", reset));
  EXPECT_EQ(rec.countCalls("CreateTexture(256, 256, 1, 1, X8R8G8B8, DEFAULT)"), 1);
  EXPECT_EQ(renderer->renderTargetFormat, GFX_FMT_X8R8G8B8);
  EXPECT_EQ(rec.liveObjects, alive);

  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  rec.clearCalls();
  EXPECT_FALSE(renderer->beginFrame());
  reset = rec.findCall("Reset(");
  ASSERT_GE(reset, 0);
  EXPECT_EQ(rec.findCall("CreateTexture("), rec.findCall("CreateTexture(", reset));
  EXPECT_EQ(rec.countCalls("CreateTexture(128, 128, 1, 1, A8R8G8B8, DEFAULT)"), 1);
  EXPECT_EQ(rec.countCalls("CreateDepthStencilSurface(256, 256, D32)"), 1);
  EXPECT_EQ(rec.countCalls("CheckDepthStencilMatch("), 0);
  EXPECT_EQ(renderer->renderTargetFormat, GFX_FMT_A8R8G8B8);
  EXPECT_EQ(renderer->renderTargetsOn, 1);
  EXPECT_EQ(rec.liveObjects, alive);
}

// A reset while a render-target texture is the target gives the back buffer
// back first, so the saved surfaces do not outlive it.
TEST_F(RendererDevice, ResetOnARenderTargetRestoresTheBackBuffer) {
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 1);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  renderer->setState(STATE_RENDER_TARGET, 14);
  ASSERT_NE(renderer->savedColorSurface, nullptr);
  rec.clearCalls();
  ASSERT_EQ(renderer->setVideoMode(1024, 768, 1), 1);
  int restore = rec.findCall("SetRenderTarget(backbuffer, depthbuffer)");
  ASSERT_GE(restore, 0) << joinCalls(rec.calls);
  EXPECT_LT(restore, rec.findCall("Reset("));
  EXPECT_EQ(renderer->savedColorSurface, nullptr);
  EXPECT_EQ(renderer->savedDepthSurface, nullptr);
  EXPECT_EQ(renderer->currentTarget, TARGET_BACK_BUFFER);

  // The same for the reset of a lost device.
  renderer->setState(STATE_RENDER_TARGET, 14);
  ASSERT_NE(renderer->savedColorSurface, nullptr);
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  rec.clearCalls();
  EXPECT_FALSE(renderer->beginFrame());
  restore = rec.findCall("SetRenderTarget(backbuffer, depthbuffer)");
  ASSERT_GE(restore, 0) << joinCalls(rec.calls);
  EXPECT_LT(restore, rec.findCall("Reset("));
  EXPECT_EQ(renderer->savedColorSurface, nullptr);
  EXPECT_EQ(renderer->currentTarget, TARGET_BACK_BUFFER);
}

// Lights set before a loss are given to the device again after the reset,
// as the slots record them.
TEST_F(RendererDevice, LostDeviceSkipsFramesAndResetReappliesLights) {
  open();
  renderer->setPointLight(3, Vector3(1, 2, 3), Colour(1, 0, 0), 0.5f, 100);
  renderer->enableLight(3);
  renderer->setDirectionalLight(7, Vector3(0, 0, 2), Colour(0, 1, 0));
  renderer->disableLight(7);
  rec.config.cooperativeLevel = GFX_DEVICE_LOST;
  rec.clearCalls();
  EXPECT_FALSE(renderer->beginFrame());
  EXPECT_EQ(rec.countCalls("Reset("), 0);
  EXPECT_EQ(rec.countCalls("BeginScene"), 0);

  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  rec.clearCalls();
  EXPECT_FALSE(renderer->beginFrame());
  int reset = rec.findCall("Reset(800x600, R5G6B5, D16");
  ASSERT_GE(reset, 0) << joinCalls(rec.calls);
  EXPECT_GE(rec.findCall("GetBackBuffer(0)", reset), 0);
  int light = rec.findCall("SetLight(3, POINT", reset);
  ASSERT_GE(light, 0);
  EXPECT_EQ(rec.calls[static_cast<size_t>(light) + 1], "LightEnable(3, TRUE)");
  int directional = rec.findCall("SetLight(7, DIRECTIONAL", reset);
  ASSERT_GE(directional, 0);
  EXPECT_NE(rec.calls[static_cast<size_t>(directional)].find("direction 0 0 1,"), std::string::npos);
  EXPECT_EQ(rec.calls[static_cast<size_t>(directional) + 1], "LightEnable(7, FALSE)");
  EXPECT_EQ(rec.countCalls("SetLight("), 2);

  rec.clearCalls();
  EXPECT_TRUE(renderer->beginFrame());
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"TestCooperativeLevel()", "BeginScene()"}));
}

// Lights given before there is a device are forgotten by its creation, so
// no reset brings them back.
TEST_F(RendererDevice, FirstCreationForgetsTheLightSlots) {
  renderer = new RenderCore(&rec);
  renderer->setPointLight(4, Vector3(1, 2, 3), Colour(1, 1, 1), 0, 10);
  renderer->enableLight(4);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  EXPECT_EQ(renderer->lightUsed[4], 0);
  rec.clearCalls();
  ASSERT_EQ(renderer->setVideoMode(1024, 768, 1), 1);
  rec.config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
  EXPECT_FALSE(renderer->beginFrame());
  EXPECT_EQ(rec.countCalls("Reset("), 2);
  EXPECT_EQ(rec.countCalls("SetLight("), 0) << joinCalls(rec.calls);
  EXPECT_EQ(rec.countCalls("LightEnable("), 0);
}

// A mode change resets the device; the slots' enabled flags are cleared
// first, so the used lights come back switched off.
TEST_F(RendererDevice, ModeChangeResetsAndReappliesLightsSwitchedOff) {
  open();
  renderer->setPointLight(0, Vector3(0, 0, 0), Colour(1, 1, 1), 0, 10);
  renderer->enableLight(0);
  rec.clearCalls();
  ASSERT_EQ(renderer->setVideoMode(1024, 768, 1), 1);
  EXPECT_EQ(rec.countCalls("CreateDevice("), 0);
  EXPECT_GE(rec.findCall("Reset(1024x768"), 0);
  EXPECT_EQ(rec.countCalls("SetLight(0, POINT"), 1);
  EXPECT_TRUE(rec.hasCall("LightEnable(0, FALSE)"));
  EXPECT_EQ(renderer->screenWidth, 1024);
  EXPECT_EQ(renderer->currentTarget, TARGET_BACK_BUFFER);
}

TEST_F(RendererDevice, ViewportAndClearAndFrame) {
  open();
  renderer->setupViewportMatrix();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"SetViewport(0, 0, 800, 600, 0, 1)", "GetViewport()"}));
  EXPECT_EQ(renderer->viewport.width, 800);
  rec.clearCalls();
  renderer->clear();
  std::vector<std::string> expected = {"Clear(3, 00000000, 1, 0)",
                                       "SetTextureStageState(0, COLOROP, MODULATE)",
                                       "SetTextureStageState(0, COLORARG1, TEXTURE)",
                                       "SetTextureStageState(0, COLORARG2, DIFFUSE)",
                                       "SetTextureStageState(0, ALPHAOP, MODULATE)",
                                       "SetTextureStageState(0, ALPHAARG1, TEXTURE)",
                                       "SetTextureStageState(0, ALPHAARG2, DIFFUSE)",
                                       "SetTextureStageState(1, COLOROP, DISABLE)",
                                       "SetTextureStageState(1, ALPHAOP, DISABLE)",
                                       "SetTextureStageState(1, COLORARG1, TEXTURE)",
                                       "SetTextureStageState(1, COLORARG2, CURRENT)"};
  EXPECT_EQ(rec.calls, expected) << joinCalls(rec.calls);
  rec.clearCalls();
  renderer->endFrame();
  renderer->present();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"EndScene()", "Present()"}));
}

TEST_F(RendererDevice, ReleaseAllFreesEverythingOnce) {
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 38);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  ASSERT_GT(rec.liveObjects, 0);
  renderer->releaseAll();
  EXPECT_EQ(rec.liveObjects, 0);
  EXPECT_EQ(renderer->device, nullptr);
  EXPECT_EQ(renderer->adapter, -1);
  EXPECT_EQ(globalDevice, nullptr);
  rec.clearCalls();
  renderer->releaseAll();
  renderer->beginFrame();
  renderer->clear();
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  renderer->setState(STATE_ZBUFFER, 1);
  renderer->endFrame();
  EXPECT_TRUE(rec.calls.empty());
}

// The process's renderer is the first to open its device, for as long as it
// lives: once it is gone no device is ready, and a renderer made after it
// takes its place, with the meshes made on no renderer of their own.
TEST_F(RendererDevice, ARendererMadeAfterTheFirstIsGoneTakesItsPlace) {
  EXPECT_FALSE(renderDeviceReady());
  {
    // (On the stack, so that the second, made on the heap, cannot take
    // its place in memory.)
    RenderCore first(&rec);
    ASSERT_EQ(first.setVideoMode(800, 600, 1), 1);
    EXPECT_TRUE(renderDeviceReady());
    EXPECT_EQ(globalRenderer, &first);
    first.releaseAll();
  }
  EXPECT_FALSE(renderDeviceReady()) << "the renderer that went is still the process's";
  EXPECT_EQ(globalRenderer, nullptr);
  EXPECT_EQ(globalDevice, nullptr);

  open();
  EXPECT_TRUE(renderDeviceReady());
  EXPECT_EQ(globalRenderer, renderer);
  EXPECT_EQ(globalDevice, renderer->device);
  RenderMesh mesh;
  mesh.flags = 3;
  ASSERT_TRUE(mesh.create(3, 3));
  EXPECT_EQ(mesh.renderer, renderer);
  EXPECT_EQ(mesh.device, renderer->device);
  EXPECT_EQ(rec.countCalls("CreateVertexBuffer("), 1) << joinCalls(rec.calls);
  renderer->currentMesh = &mesh;
  renderer->drawCurrentMesh();
  EXPECT_EQ(rec.countCalls("DrawIndexedPrimitive(TRIANGLELIST"), 1) << joinCalls(rec.calls);
  renderer->currentMesh = nullptr;
  mesh.destroy();
}

}  // namespace
