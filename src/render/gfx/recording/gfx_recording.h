// A graphics backend that draws nothing and writes down every call with its
// arguments, one line per call such as "SetRenderState(ZFUNC, LESSEQUAL)".
// The machine it pretends to be is set in GfxRecording::config before use:
// its window and adapter modes, the formats it refuses, its capabilities and
// which creations fail. Textures and buffers own real memory, so what the
// engine writes through a lock can be read back.
#ifndef QUORVEL_RENDER_GFX_RECORDING_H
#define QUORVEL_RENDER_GFX_RECORDING_H

#include "render/gfx/gfx_layer.h"

#include <set>
#include <string>
#include <vector>

struct GfxRecordingConfig {
  GfxModeListKind windowModesKind = GFX_MODES_LIST;
  std::vector<GfxDisplayMode> windowModes;
  std::vector<GfxDisplayMode> adapterModes;
  int adapterCount = 1;
  // Adapters for which every device-type check fails.
  std::set<int> refusedAdapters;
  // Formats that every check, texture and surface creation refuses.
  std::set<GfxFormat> refusedFormats;
  GfxCaps caps;
  bool failSetVideoMode = false;
  bool failCreateSystem = false;
  bool failCreateDeviceHal = false;
  bool failCreateDeviceRef = false;
  bool failCreateEffect = false;
  bool failSetTechnique = false;  // every effect's SetTechnique fails
  // Effects read their techniques and pass counts from their text (a text
  // that does not parse is refused); a technique is valid when the caps'
  // shader versions run its shaders. Off: every effect has one technique
  // "T0" of one pass.
  bool effectsFromText = false;
  bool failCreateBuffers = false;  // vertex and index buffers
  bool failCreateDepthStencilSurface = false;
  // What testCooperativeLevel answers; reset() sets it back to GFX_OK.
  GfxResult cooperativeLevel = GFX_OK;

  GfxRecordingConfig();
};

class GfxRecording : public GfxPlatform {
public:
  GfxRecordingConfig config;
  std::vector<std::string> calls;

  GfxRecording() = default;
  ~GfxRecording() override;

  // Platform.
  GfxModeListKind listModes(GfxDisplayMode *out, int capacity, int *count) override;
  bool setVideoMode(int width, int height, int bitsPerPixel) override;
  void closeWindow() override;
  void *windowHandle() override;
  GfxSystem *createSystem() override;

  // The calls logged since the last clear.
  void clearCalls() { calls.clear(); }
  int countCalls(const std::string &prefix) const;
  bool hasCall(const std::string &line) const;
  // The index of the first call at or after from that starts with prefix,
  // or -1.
  int findCall(const std::string &prefix, int from = 0) const;

  // Used by the recording objects, which also skip formatting the line
  // while logging is off.
  void log(const std::string &line) {
    if (logging)
      calls.push_back(line);
  }
  // Off: calls are answered but not written down (to measure the engine's
  // own cost).
  bool logging = true;
  bool refuses(GfxFormat format) const { return config.refusedFormats.count(format) != 0; }
  std::string newName(const char *kind);
  // Objects alive now (made and not yet freed): tests check for leaks.
  int liveObjects = 0;
  // The vertex bytes of the last DrawPrimitiveUP, so that tests can read
  // what was drawn.
  std::string lastUpVertices;
  // The window size of the last successful setVideoMode.
  int windowWidth = 0, windowHeight = 0, windowBits = 0;

private:
  int nextName = 1;
  int window = 0;
};

// The name a recording texture has in the log ("null" for none), so that
// tests can follow a texture the engine made through to the calls.
std::string gfxRecordingName(GfxTexture *texture);

// Text of a state value for the log (names for enumerated states).
std::string gfxRenderStateValueText(GfxRenderState state, uint32_t value);
std::string gfxTextureStageValueText(GfxTextureStageState state, uint32_t value);

#endif
