// Feeds arbitrary bytes to the effect-text parser; a text that parses is run
// through every technique and pass on the recording backend, and its shaders
// are translated into ARB programs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/effect/effect_runtime.h"
#include "render/effect/effect_text.h"
#include "render/gfx/gl/gfx_gl_arb.h"
#include "render/gfx/recording/gfx_recording.h"

namespace {

// Builds the device on the first call and returns the same one for every later input, so device
// state carries over from one input to the next. Logging is off because the calls would otherwise
// pile up over a long run.
GfxDevice *recordingDevice() {
  static GfxRecording platform;
  static GfxDevice *device = nullptr;
  if (!device) {
    platform.logging = false;
    platform.setVideoMode(64, 64, 32);
    GfxSystem *system = platform.createSystem();
    GfxPresentParams params;
    params.backBufferWidth = params.backBufferHeight = 64;
    system->createDevice(0, GFX_DEVTYPE_HAL, nullptr, 0, params, &device);
    system->release();
  }
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  EffectDescription d;
  EffectParseResult r = parseEffectText(text, static_cast<int>(size), &d);
  if (r.status != EFFECT_PARSE_OK) {
    // Refusing a text is fine, but the message has to begin with a line reference.
    if (r.message.rfind("line ", 0) != 0)
      std::abort();
    return 0;
  }
  for (const EffectShader &s : d.shaders) {
    std::string program = s.pixel ? arbFragmentProgram(s.parsed) : arbVertexProgram(s.parsed);
    if (program.empty())
      std::abort();
  }
  GfxEffect *effect = nullptr;
  // The same text goes in a second time, and whatever the parser accepted must also give an
  // effect.
  if (createTextEffect(recordingDevice(), text, static_cast<int>(size), &effect) != GFX_OK)
    std::abort();
  for (const EffectTechnique &t : d.techniques) {
    // The names come from the separate parse above, so both readings must agree on them.
    if (effect->setTechnique(t.name.c_str()) != GFX_OK)
      std::abort();
    // Stays 0 if begin reports no count, and then no pass is run.
    int passes = 0;
    effect->begin(&passes);
    for (int i = 0; i < passes; i++)
      effect->pass(i);
    effect->end();
  }
  GfxTechniqueDesc valid;
  effect->findNextValidTechnique(nullptr, &valid);
  effect->release();
  return 0;
}
