// TextEffect: the parameters' values, the chosen technique, the compiled
// shaders and the states saved by Begin.
#include "render/effect/effect_runtime.h"

#include <cstring>

// Runs a parsed effect text against a graphics device. createTextEffect hands the parsed
// description to a TextEffect, whose set methods only store parameter values. begin checks the
// chosen technique, compiling its shaders through valid and shader, and records the states its
// passes will change; pass replays one pass's assignments, reading the parameters at that moment;
// end writes the recorded states back. The order is begin, then the pass calls, then end, with the
// technique left unchanged in between, because pass does not check its shaders again.
void matrixToConstants(const GfxMatrix &m, float out[16]) {
  // The input is read row by row and the output is four registers of four floats, so row 3, column
  // 0 (m.m[12]) lands in out[3], the last component of the first register.
  for (int k = 0; k < 4; k++)
    for (int row = 0; row < 4; row++)
      out[4 * k + row] = m.m[row * 4 + k];
}

namespace {

// A float as a state value: its integer part, held to 0 .. 0xFFFFFFFF
// (not-a-number gives 0). A vector's first component may be anything, a
// light's negative x for one.
uint32_t saturatedDword(float x) {
  // Negated so that not-a-number, for which x > 0 is false, also returns here; a plain x <= 0 test
  // would let it reach the cast.
  if (!(x > 0.0f))
    return 0;
  // The limit is 2 to the 32nd, which a float holds exactly; casting a value that large would be
  // undefined. Below it the cast truncates: 2.9 gives 2.
  if (x >= 4294967296.0f)
    return 0xFFFFFFFFu;
  return static_cast<uint32_t>(x);
}

// Both numeric forms are kept because the assignment, not the parameter's type, decides which is
// read: render and stage states take dword, vertex-shader constants take values.
struct ParamValue {
  float values[16] = {};
  uint32_t dword = 0;
  GfxTexture *texture = nullptr;
};

// One state that Begin saved and End restores.
struct SavedState {
  EffectAssignmentKind kind;
  int stage, state;
  uint32_t value = 0;
  GfxTexture *texture = nullptr;
};

class TextEffect : public GfxEffect {
public:
  // The sizes come from effect because desc has been moved from by then; this relies on effect
  // being declared before values, shaders and refused.
  TextEffect(GfxDevice *d, EffectDescription desc)
      : device(d), effect(std::move(desc)), values(effect.params.size()),
        shaders(effect.shaders.size(), nullptr), refused(effect.shaders.size(), false) {}

  ~TextEffect() override {
    releaseSaved();
    releaseShaders();
    for (ParamValue &v : values)
      if (v.texture)
        v.texture->release();
  }

  // Passing the last returned name walks the techniques in order: null starts at index 0, the name
  // at index 1 starts at 2. Checking a technique may compile its shaders. When none is left, out
  // is not written.
  GfxResult findNextValidTechnique(const char *after, GfxTechniqueDesc *out) override {
    size_t start = 0;
    if (after) {
      int at = techniqueIndex(after);
      if (at < 0)
        return GFX_FAIL;
      start = static_cast<size_t>(at) + 1;
    }
    for (size_t t = start; t < effect.techniques.size(); t++)
      if (valid(effect.techniques[t])) {
        *out = GfxTechniqueDesc();
        out->name = effect.techniques[t].name;
        out->passes = static_cast<int>(effect.techniques[t].passes.size());
        return GFX_OK;
      }
    return GFX_FAIL;
  }

  GfxResult setTechnique(const char *name) override {
    int at = name ? techniqueIndex(name) : -1;
    if (at < 0)
      return GFX_FAIL;
    technique = at;
    return GFX_OK;
  }

  GfxResult setDword(const char *name, uint32_t value) override {
    ParamValue *v = param(name, false);
    if (!v)
      return GFX_FAIL;
    v->dword = value;
    std::memset(v->values, 0, sizeof v->values);
    // The float form may round above 2 to the 24th: 16777217 becomes 16777216.0 here, while dword
    // stays exact.
    v->values[0] = static_cast<float>(value);
    return GFX_OK;
  }

  GfxResult setVector(const char *name, const float value[4]) override {
    ParamValue *v = param(name, false);
    if (!v)
      return GFX_FAIL;
    std::memcpy(v->values, value, 4 * sizeof(float));
    v->dword = saturatedDword(value[0]);
    return GFX_OK;
  }

  GfxResult setMatrix(const char *name, const GfxMatrix &value) override {
    ParamValue *v = param(name, false);
    if (!v)
      return GFX_FAIL;
    matrixToConstants(value, v->values);
    return GFX_OK;
  }

  GfxResult setTexture(const char *name, GfxTexture *texture) override {
    ParamValue *v = param(name, true);
    if (!v)
      return GFX_FAIL;
    // The new reference is taken before the old one is dropped; setting the same texture again
    // could otherwise free it between the two calls.
    if (texture)
      texture->addRef();
    if (v->texture)
      v->texture->release();
    v->texture = texture;
    return GFX_OK;
  }

  // A technique whose shaders the device refuses is not begun: its passes
  // would draw with the fixed function in their place.
  GfxResult begin(int *passes) override {
    if (technique < 0 || technique >= static_cast<int>(effect.techniques.size()) ||
        !valid(effect.techniques[static_cast<size_t>(technique)]))
      return GFX_FAIL;
    releaseSaved();
    // All passes are saved up front, before any is applied, so end can undo them whichever passes
    // were run.
    for (const EffectPass &p : effect.techniques[static_cast<size_t>(technique)].passes)
      for (const EffectAssignment &a : p.assignments)
        save(a);
    *passes = static_cast<int>(effect.techniques[static_cast<size_t>(technique)].passes.size());
    return GFX_OK;
  }

  GfxResult pass(int index) override {
    if (technique < 0)
      return GFX_FAIL;
    const EffectTechnique &t = effect.techniques[static_cast<size_t>(technique)];
    if (index < 0 || index >= static_cast<int>(t.passes.size()))
      return GFX_FAIL;
    for (const EffectAssignment &a : t.passes[static_cast<size_t>(index)].assignments)
      apply(a);
    return GFX_OK;
  }

  // States come back in the reverse order of their saving; the device goes
  // back to the fixed function.
  GfxResult end() override {
    for (size_t i = saved.size(); i-- > 0;) {
      SavedState &s = saved[i];
      switch (s.kind) {
      case EFFECT_SET_RENDER_STATE:
        device->setRenderState(static_cast<GfxRenderState>(s.state), s.value);
        break;
      case EFFECT_SET_STAGE_STATE:
        device->setTextureStageState(s.stage, static_cast<GfxTextureStageState>(s.state), s.value);
        break;
      case EFFECT_SET_TEXTURE: device->setTexture(s.stage, s.texture); break;
      case EFFECT_SET_VERTEX_SHADER: device->setShader(false, nullptr); break;
      case EFFECT_SET_PIXEL_SHADER: device->setShader(true, nullptr); break;
      default: break;
      }
    }
    // The saved textures are released only after the loop has handed them back to the device.
    releaseSaved();
    return GFX_OK;
  }

  GfxResult onLostDevice() override {
    releaseShaders();
    return GFX_OK;
  }

  // Nothing is rebuilt here, since shader compiles again on demand.
  GfxResult onResetDevice() override { return GFX_OK; }

  std::string shaderError() const override { return firstRefusal; }

private:
  GfxDevice *device;
  EffectDescription effect;
  // Parallel to effect.params: values[i] belongs to params[i], just as shaders and refused follow
  // effect.shaders.
  std::vector<ParamValue> values;
  std::vector<GfxShader *> shaders;
  // Shaders the device refused are not asked for again until the shaders
  // are made anew; the first refusal's reason is kept.
  std::vector<bool> refused;
  std::string firstRefusal;
  std::vector<SavedState> saved;
  int technique = 0;

  int techniqueIndex(const char *name) const {
    for (size_t t = 0; t < effect.techniques.size(); t++)
      if (effect.techniques[t].name == name)
        return static_cast<int>(t);
    return -1;
  }

  // The type check only separates textures from the rest: setVector works on a dword parameter,
  // but setDword on a texture parameter gets null.
  ParamValue *param(const char *name, bool texture) {
    int i = name ? effect.findParam(name) : -1;
    if (i < 0 || (effect.params[static_cast<size_t>(i)].type == EFFECT_PARAM_TEXTURE) != texture)
      return nullptr;
    return &values[static_cast<size_t>(i)];
  }

  // Compiles on first use and caches the result. Null means a bad index or a refusal, which valid
  // relies on to reject a technique.
  GfxShader *shader(int i) {
    if (i < 0 || i >= static_cast<int>(shaders.size()))
      return nullptr;
    size_t k = static_cast<size_t>(i);
    if (!shaders[k] && !refused[k]) {
      const EffectShader &s = effect.shaders[k];
      GfxShader *made = nullptr;
      std::string why;
      if (device->createShader(s.pixel, s.assembly.c_str(), s.inputs.data(),
                               static_cast<int>(s.inputs.size()), &made, &why) == GFX_OK) {
        shaders[k] = made;
      } else {
        refused[k] = true;
        if (firstRefusal.empty())
          firstRefusal = "line " + std::to_string(s.line) + ": the device refused the " +
                         (s.pixel ? "pixel" : "vertex") + " shader" + (why.empty() ? "" : ": " + why);
      }
    }
    return shaders[k];
  }

  bool valid(const EffectTechnique &t) {
    for (const EffectPass &p : t.passes)
      for (const EffectAssignment &a : p.assignments)
        if ((a.kind == EFFECT_SET_VERTEX_SHADER || a.kind == EFFECT_SET_PIXEL_SHADER) && !shader(a.shader))
          return false;
    return true;
  }

  void releaseShaders() {
    for (GfxShader *&s : shaders) {
      if (s)
        s->release();
      s = nullptr;
    }
    refused.assign(refused.size(), false);
    firstRefusal.clear();
  }

  void releaseSaved() {
    for (SavedState &s : saved)
      if (s.texture)
        s.texture->release();
    saved.clear();
  }

  void save(const EffectAssignment &a) {
    if (a.kind == EFFECT_SET_VS_CONSTANT)
      return;
    // Nothing has been applied yet, so a render state set in two passes would read the same both
    // times; one entry is enough.
    for (const SavedState &s : saved)
      if (s.kind == a.kind && s.stage == a.stage && s.state == a.state)
        return;
    SavedState s{a.kind, a.stage, a.state};
    bool known = true;
    if (a.kind == EFFECT_SET_RENDER_STATE)
      known = device->getRenderState(static_cast<GfxRenderState>(a.state), &s.value) == GFX_OK;
    else if (a.kind == EFFECT_SET_STAGE_STATE)
      known = device->getTextureStageState(a.stage, static_cast<GfxTextureStageState>(a.state), &s.value) ==
              GFX_OK;
    else if (a.kind == EFFECT_SET_TEXTURE)
      known = device->getTexture(a.stage, &s.texture) == GFX_OK;
    else
      s.state = a.kind == EFFECT_SET_PIXEL_SHADER ? 1 : 0;
    // A state the device cannot report is not put back.
    if (known)
      saved.push_back(s);
  }

  void apply(const EffectAssignment &a) {
    const ParamValue *v = a.param >= 0 ? &values[static_cast<size_t>(a.param)] : nullptr;
    switch (a.kind) {
    case EFFECT_SET_RENDER_STATE:
      device->setRenderState(static_cast<GfxRenderState>(a.state), v ? v->dword : a.value);
      break;
    case EFFECT_SET_STAGE_STATE:
      device->setTextureStageState(a.stage, static_cast<GfxTextureStageState>(a.state),
                                   v ? v->dword : a.value);
      break;
    case EFFECT_SET_TEXTURE: device->setTexture(a.stage, v ? v->texture : nullptr); break;
    case EFFECT_SET_VS_CONSTANT:
      // Both sources hold 16 floats, so count must not exceed four registers.
      device->setShaderConstants(false, a.stage, v ? v->values : a.constants, a.count);
      break;
    case EFFECT_SET_VERTEX_SHADER: device->setShader(false, shader(a.shader)); break;
    case EFFECT_SET_PIXEL_SHADER: device->setShader(true, shader(a.shader)); break;
    }
  }
};

}  // namespace

GfxResult createTextEffect(GfxDevice *device, const char *text, int length, GfxEffect **out,
                           std::string *message) {
  *out = nullptr;
  EffectDescription desc;
  EffectParseResult r = parseEffectText(text, length, &desc);
  if (message)
    *message = r.message;
  // The message is already copied by now, so a null device fails with whatever text the parse left
  // there.
  if (r.status != EFFECT_PARSE_OK || !device)
    return GFX_FAIL;
  *out = new TextEffect(device, std::move(desc));
  return GFX_OK;
}
