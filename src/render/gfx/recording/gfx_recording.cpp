// The recording backend: each object writes one log line per call to the
// GfxRecording that made it, and answers from its configuration.
#include "render/gfx/recording/gfx_recording.h"

#include "render/effect/effect_text.h"

#include "render/gfx/gfx_backend.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The attribute has the compiler check the arguments against the format string: parameter 1 is the
// format and checking starts at parameter 2. A mismatch such as %d with a std::string is then
// reported at build time.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Formats like printf and returns the text as a std::string. The text is built in a fixed stack
// buffer, so a result holds at most 511 characters plus the terminator, and vsnprintf cuts off
// what goes beyond that. Callers pass names with c_str(), since a variadic function can't take a
// std::string through %s.
std::string fmt(const char *format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string floatText(float f) { return fmt("%g", static_cast<double>(f)); }

// The value is used directly as the index, so the order of the table is part of the log format.
// Value 4 gives "LESSEQUAL", while 0 and anything from 9 up give "?".
const char *compareName(uint32_t v) {
  static const char *const names[] = {"?",       "NEVER",    "LESS",         "EQUAL", "LESSEQUAL",
                                      "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
  // The bound is the number of table entries and must grow with the table. As v is unsigned, one
  // comparison is enough to keep the index inside it.
  return v < 9 ? names[v] : "?";
}

// Works like compareName, with 11 entries: 5 gives "SRCALPHA", 6 gives "INVSRCALPHA" and 11 gives
// "?".
const char *blendName(uint32_t v) {
  static const char *const names[] = {
      "?",           "ZERO",      "ONE",          "SRCCOLOR",  "INVSRCCOLOR", "SRCALPHA",
      "INVSRCALPHA", "DESTALPHA", "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR"};
  return v < 11 ? names[v] : "?";
}

// Indexed by value from 1, with "?" holding slot 0, so 3 gives "REPLACE".
const char *stencilOpName(uint32_t v) {
  static const char *const names[] = {"?",       "KEEP",   "ZERO", "REPLACE", "INCRSAT",
                                      "DECRSAT", "INVERT", "INCR", "DECR"};
  return v < 9 ? names[v] : "?";
}

// Slot 0 is a placeholder here too: 4 gives "MODULATE", 13 gives "DOTPRODUCT3", and 14 or more
// gives "?".
const char *textureOpName(uint32_t v) {
  static const char *const names[] = {"?",
                                      "DISABLE",
                                      "SELECTARG1",
                                      "SELECTARG2",
                                      "MODULATE",
                                      "MODULATE2X",
                                      "MODULATE4X",
                                      "ADD",
                                      "ADDSIGNED",
                                      "SUBTRACT",
                                      "BLENDDIFFUSEALPHA",
                                      "BLENDTEXTUREALPHA",
                                      "BLENDCURRENTALPHA",
                                      "DOTPRODUCT3"};
  return v < 14 ? names[v] : "?";
}

// An argument packs a source selector and modifier flags into one value, so the two are decoded
// apart. The selector is masked out first, because a set flag would otherwise push the index past
// the table. Selector 2 with the complement flag gives "TEXTURE|COMPLEMENT". Unlike the tables
// above, 0 is a real entry here, "DIFFUSE".
std::string textureArgText(uint32_t v) {
  static const char *const names[] = {"DIFFUSE", "CURRENT", "TEXTURE", "TFACTOR", "SPECULAR"};
  uint32_t select = v & GFX_TA_SELECTMASK;
  std::string s = select < 5 ? names[select] : "?";
  if (v & GFX_TA_COMPLEMENT)
    s += "|COMPLEMENT";
  if (v & GFX_TA_ALPHAREPLICATE)
    s += "|ALPHAREPLICATE";
  return s;
}

// The switch has no default, so a pool value without a case falls through to the "?" below it.
const char *poolName(GfxPool pool) {
  switch (pool) {
  case GFX_POOL_DEFAULT: return "DEFAULT";
  case GFX_POOL_MANAGED: return "MANAGED";
  case GFX_POOL_SYSTEMMEM: return "SYSTEMMEM";
  }
  return "?";
}

const char *transformName(GfxTransform t) {
  switch (t) {
  case GFX_TS_VIEW: return "VIEW";
  case GFX_TS_PROJECTION: return "PROJECTION";
  case GFX_TS_WORLD: return "WORLD";
  }
  return "?";
}

// Takes the enum as a number from 1 to 6, so 4 gives "TRIANGLELIST". Both ends are tested because
// the parameter is an enum, not a plain unsigned value.
const char *primitiveName(GfxPrimitiveType t) {
  static const char *const names[] = {
      "?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN"};
  return (t >= 1 && t <= 6) ? names[t] : "?";
}

// Writes the 16 elements in storage order with single spaces between them and none at the ends. An
// identity matrix starts "1 0 0 0 0 1 0 0".
std::string matrixText(const GfxMatrix &m) {
  std::string s;
  for (int i = 0; i < 16; i++) {
    if (i)
      s += ' ';
    s += floatText(m.m[i]);
  }
  return s;
}

// The order is red, green, blue, alpha: opaque red comes out as "1 0 0 1".
std::string colorText(const GfxColorValue &c) {
  return floatText(c.r) + " " + floatText(c.g) + " " + floatText(c.b) + " " + floatText(c.a);
}

// -------------------------------------------------------------- objects

class RecSurface : public GfxSurface {
public:
  // The constructor and destructor of a recorded object keep liveObjects in balance, so the
  // counter shows how many objects of this backend still exist. A new object class needs the same
  // pair, or the count no longer reveals a leaked reference.
  RecSurface(GfxRecording *r, std::string n, int width, int height, GfxFormat f)
      : rec(r), name(std::move(n)), w(width), h(height), pixelFormat(f) {
    rec->liveObjects++;
  }
  ~RecSurface() override { rec->liveObjects--; }
  int width() const override { return w; }
  int height() const override { return h; }
  GfxFormat format() const override { return pixelFormat; }

  // Not owned. The destructor writes through this pointer, so the GfxRecording has to outlive the
  // objects made from it.
  GfxRecording *rec;
  std::string name;

private:
  int w, h;
  GfxFormat pixelFormat;
};

// The cast is unchecked: the surface has to be a RecSurface, which holds for surfaces made by this
// backend. A null pointer is accepted and written as "null", so an unbound depth surface can be
// logged.
std::string nameOf(GfxSurface *s) { return s ? static_cast<RecSurface *>(s)->name : "null"; }

// A texture whose levels live in ordinary memory, so that locked data can be written and read back
// without a graphics device. Locks go through to GfxLevelMemory; the class itself adds the log
// lines, the name and the object count.
class RecTexture : public GfxTexture {
public:
  RecTexture(GfxRecording *r, std::string n, int width, int height, int levels, GfxFormat f)
      : rec(r), name(std::move(n)), memory(width, height, levels, f), w(width), h(height), pixelFormat(f) {
    rec->liveObjects++;
  }
  ~RecTexture() override { rec->liveObjects--; }
  int width() const override { return w; }
  int height() const override { return h; }
  int levelCount() const override { return memory.count(); }
  GfxFormat format() const override { return pixelFormat; }

  GfxResult lockRect(int level, GfxLockedRect *out) override {
    // The flag is tested before the text is built, so a recording with logging off skips the
    // formatting as well as the line. The line is written before the lock is tried, so a lock that
    // fails is logged too.
    if (rec->logging)
      rec->log(fmt("LockRect(%s, %d)", name.c_str(), level));
    return memory.lock(level, out);
  }
  GfxResult unlockRect(int level) override {
    if (rec->logging)
      rec->log(fmt("UnlockRect(%s, %d)", name.c_str(), level));
    return memory.unlock(level);
  }
  // The region is logged and nothing else happens to it. A null rectangle stands for the whole
  // texture and is written as "all".
  GfxResult addDirtyRect(const GfxRect *r) override {
    if (!rec->logging)
      return GFX_OK;
    if (r)
      rec->log(fmt("AddDirtyRect(%s, %d, %d, %d, %d)", name.c_str(), r->left, r->top, r->right, r->bottom));
    else
      rec->log(fmt("AddDirtyRect(%s, all)", name.c_str()));
    return GFX_OK;
  }
  // Makes a new surface object on each successful call, so asking twice for level 0 gives two
  // objects with the same name, and both count in liveObjects until they are released. The surface
  // carries the size of its level and the format of the texture, but has no link to the texture's
  // pixels.
  GfxResult getSurfaceLevel(int level, GfxSurface **out) override {
    if (rec->logging)
      rec->log(fmt("GetSurfaceLevel(%s, %d)", name.c_str(), level));
    // Checked after logging, so a request for a level that isn't there still leaves a line. On
    // this path *out is left untouched.
    if (!memory.has(level))
      return GFX_FAIL;
    *out = new RecSurface(rec, name + "." + std::to_string(level), memory.width(level), memory.height(level),
                          pixelFormat);
    return GFX_OK;
  }

  GfxRecording *rec;
  std::string name;
  GfxLevelMemory memory;

private:
  int w, h;
  GfxFormat pixelFormat;
};

// The same rule as for surfaces: the texture must come from this backend, or be null.
std::string nameOf(GfxTexture *t) { return t ? static_cast<RecTexture *>(t)->name : "null"; }

// Vertex and index buffers write down their locks alike.
class RecBufferMemory {
public:
  // Doesn't touch liveObjects. The buffer class that holds this memory does the counting, so a
  // buffer counts once.
  RecBufferMemory(GfxRecording *r, std::string n, int length) : rec(r), name(std::move(n)), bytes(length) {}
  // The requested offset and size are logged as they came in, before GfxBufferMemory decides
  // whether the range can be locked. The result is passed back unchanged.
  GfxResult lock(int offset, int size, void **out) {
    if (rec->logging)
      rec->log(fmt("Lock(%s, %d, %d)", name.c_str(), offset, size));
    return bytes.lock(offset, size, out);
  }
  GfxResult unlock() {
    if (rec->logging)
      rec->log(fmt("Unlock(%s)", name.c_str()));
    return bytes.unlock();
  }

  GfxRecording *rec;
  std::string name;
  GfxBufferMemory bytes;
};

// Joins the shared lock memory to the vertex buffer interface. The recording pointer and the name
// are kept in the memory member, which is why the destructor and the log lines of the device reach
// them through it.
class RecVertexBuffer : public GfxVertexBuffer {
public:
  RecVertexBuffer(GfxRecording *r, std::string n, int length, uint32_t fvf)
      : memory(r, std::move(n), length), vertexFormat(fvf) {
    r->liveObjects++;
  }
  ~RecVertexBuffer() override { memory.rec->liveObjects--; }
  int length() const override { return memory.bytes.length(); }
  uint32_t fvf() const override { return vertexFormat; }
  GfxResult lock(int offset, int size, void **out) override { return memory.lock(offset, size, out); }
  GfxResult unlock() override { return memory.unlock(); }

  RecBufferMemory memory;

private:
  uint32_t vertexFormat;
};

// The index counterpart of RecVertexBuffer, which keeps an index format in place of a vertex
// format.
class RecIndexBuffer : public GfxIndexBuffer {
public:
  RecIndexBuffer(GfxRecording *r, std::string n, int length, GfxFormat f)
      : memory(r, std::move(n), length), indexFormat(f) {
    r->liveObjects++;
  }
  ~RecIndexBuffer() override { memory.rec->liveObjects--; }
  int length() const override { return memory.bytes.length(); }
  GfxFormat format() const override { return indexFormat; }
  GfxResult lock(int offset, int size, void **out) override { return memory.lock(offset, size, out); }
  GfxResult unlock() override { return memory.unlock(); }

  RecBufferMemory memory;

private:
  GfxFormat indexFormat;
};

// One technique of a recording effect: its name, passes and whether the
// device's caps run it.
struct RecTechnique {
  // The field order is relied on: RecEffect's default argument fills the struct by position with
  // {"T0", 1, true}.
  std::string name;
  int passes = 1;
  bool valid = true;
};

// The techniques of an effect text, or false when it does not parse.
bool techniquesOf(const char *text, int length, const GfxCaps &caps, std::vector<RecTechnique> *out) {
  EffectDescription d;
  if (parseEffectText(text, length, &d).status != EFFECT_PARSE_OK)
    return false;
  for (const EffectTechnique &t : d.techniques) {
    RecTechnique r;
    r.name = t.name;
    r.passes = static_cast<int>(t.passes.size());
    for (const EffectPass &p : t.passes)
      for (const EffectAssignment &a : p.assignments) {
        // One assignment that the caps can't run makes the whole technique invalid. Setting a
        // vertex shader needs version 1.1 and setting a pixel shader needs 1.4, so with pixel
        // shader caps of 1.3 a technique that sets a pixel shader is kept in the list but marked
        // invalid.
        if (a.kind == EFFECT_SET_VERTEX_SHADER && caps.vertexShaderVersion < gfxShaderVersion(1, 1))
          r.valid = false;
        if (a.kind == EFFECT_SET_PIXEL_SHADER && caps.pixelShaderVersion < gfxShaderVersion(1, 4))
          r.valid = false;
      }
    out->push_back(r);
  }
  return true;
}

// An effect with one technique "T0" of one pass, or the techniques of its
// text.
class RecEffect : public GfxEffect {
public:
  // Without a technique list the effect gets the single valid one named in the default argument.
  // createEffect uses this form when effects aren't read from their text.
  RecEffect(GfxRecording *r, std::string n, std::vector<RecTechnique> t = {{"T0", 1, true}})
      : rec(r), name(std::move(n)), techniques(std::move(t)) {
    rec->liveObjects++;
  }
  ~RecEffect() override { rec->liveObjects--; }
  // Finds the first valid technique that follows the named one, or the first valid one at all when
  // after is null. With A invalid and B and C valid, null gives B, "B" gives C, and "C" gives
  // GFX_FAIL. A caller can thus walk the list by passing back the last name it got.
  GfxResult findNextValidTechnique(const char *after, GfxTechniqueDesc *out) override {
    if (rec->logging)
      rec->log(fmt("FindNextValidTechnique(%s, %s)", name.c_str(), after ? after : "null"));
    size_t start = 0;
    if (after) {
      // Starting at the end makes an unknown name fail: unless the loop finds a match, the search
      // below has nothing left to look at. Should a name occur twice, the search goes on after its
      // last occurrence.
      start = techniques.size();
      for (size_t i = 0; i < techniques.size(); i++)
        if (techniques[i].name == after)
          start = i + 1;
    }
    for (size_t i = start; i < techniques.size(); i++)
      if (techniques[i].valid) {
        out->name = techniques[i].name;
        out->passes = techniques[i].passes;
        return GFX_OK;
      }
    return GFX_FAIL;
  }
  // Selects by name and remembers the index for begin(). The valid flag isn't consulted, so a
  // technique that findNextValidTechnique skips can still be selected here.
  GfxResult setTechnique(const char *t) override {
    if (rec->logging)
      rec->log(fmt("SetTechnique(%s, %s)", name.c_str(), t));
    // The configured failure comes after the log line and before the search, so the attempt is
    // recorded and the current technique stays as it was.
    if (rec->config.failSetTechnique)
      return GFX_FAIL;
    for (size_t i = 0; i < techniques.size(); i++)
      if (techniques[i].name == t) {
        current = i;
        return GFX_OK;
      }
    return GFX_FAIL;
  }
  // The parameter setters write the value to the log and don't store it, nor do they check that
  // the effect has a parameter of that name. The log is the place to look for what was set.
  GfxResult setDword(const char *p, uint32_t v) override {
    if (rec->logging)
      rec->log(fmt("SetDword(%s, %s, %u)", name.c_str(), p, v));
    return GFX_OK;
  }
  GfxResult setVector(const char *p, const float v[4]) override {
    if (rec->logging)
      rec->log(fmt("SetVector(%s, %s, %g %g %g %g)", name.c_str(), p, static_cast<double>(v[0]),
                   static_cast<double>(v[1]), static_cast<double>(v[2]), static_cast<double>(v[3])));
    return GFX_OK;
  }
  GfxResult setMatrix(const char *p, const GfxMatrix &m) override {
    if (rec->logging)
      rec->log(fmt("SetMatrix(%s, %s, %s)", name.c_str(), p, matrixText(m).c_str()));
    return GFX_OK;
  }
  GfxResult setTexture(const char *p, GfxTexture *t) override {
    if (rec->logging)
      rec->log(fmt("SetTexture(%s, %s, %s)", name.c_str(), p, nameOf(t).c_str()));
    return GFX_OK;
  }
  // Reports the pass count of the current technique, which is the first one until setTechnique has
  // succeeded.
  GfxResult begin(int *passes) override {
    if (rec->logging)
      rec->log(fmt("Begin(%s)", name.c_str()));
    *passes = techniques[current].passes;
    return GFX_OK;
  }
  // The index is logged but not compared with the count that begin() gave, and no begin/end
  // pairing is enforced. The order of the log lines shows how the calls were nested.
  GfxResult pass(int index) override {
    if (rec->logging)
      rec->log(fmt("Pass(%s, %d)", name.c_str(), index));
    return GFX_OK;
  }
  GfxResult end() override {
    if (rec->logging)
      rec->log(fmt("End(%s)", name.c_str()));
    return GFX_OK;
  }
  GfxResult onLostDevice() override {
    if (rec->logging)
      rec->log(fmt("OnLostDevice(%s)", name.c_str()));
    return GFX_OK;
  }
  GfxResult onResetDevice() override {
    if (rec->logging)
      rec->log(fmt("OnResetDevice(%s)", name.c_str()));
    return GFX_OK;
  }

  GfxRecording *rec;
  std::string name;
  std::vector<RecTechnique> techniques;
  // An index into techniques, so it remains valid as long as that list isn't shortened. A failed
  // setTechnique leaves it alone.
  size_t current = 0;
};

// The bindings and the window's surfaces go with their handles when the
// device goes.
class RecDevice : public GfxDeviceBase {
public:
  // Creates the two window surfaces and binds them, so a fresh device has a render target, a depth
  // target and a viewport over the whole back buffer. A new device therefore adds three to
  // liveObjects: itself and two surfaces. Their fixed names don't go through newName, so they
  // don't shift the numbers of objects created later.
  RecDevice(GfxRecording *r, const GfxPresentParams &p) : rec(r), params(p) {
    rec->liveObjects++;
    backBuffer.reset(
        new RecSurface(rec, "backbuffer", p.backBufferWidth, p.backBufferHeight, p.backBufferFormat));
    depth.reset(
        new RecSurface(rec, "depthbuffer", p.backBufferWidth, p.backBufferHeight, p.autoDepthStencilFormat));
    renderTarget.hold(backBuffer.get());
    viewport.width = p.backBufferWidth;
    viewport.height = p.backBufferHeight;
    depthTarget.hold(depth.get());
  }
  // The body runs before the members are destroyed, so the device leaves the count first and the
  // references to its surfaces are dropped afterwards.
  ~RecDevice() override { rec->liveObjects--; }

  // Answers straight from the configuration, so a lost device is simulated by changing
  // config.cooperativeLevel while the device exists.
  GfxResult testCooperativeLevel() override {
    if (rec->logging)
      rec->log("TestCooperativeLevel()");
    return rec->config.cooperativeLevel;
  }
  GfxResult reset(const GfxPresentParams &p) override {
    if (rec->logging)
      rec->log(fmt("Reset(%dx%d, %s, %s, interval %d)", p.backBufferWidth, p.backBufferHeight,
                   gfxFormatName(p.backBufferFormat), gfxFormatName(p.autoDepthStencilFormat),
                   p.presentationInterval));
    params = p;
    // Starting from a default GfxViewport also drops an earlier offset and depth range, not just
    // the size.
    viewport = GfxViewport();
    viewport.width = p.backBufferWidth;
    viewport.height = p.backBufferHeight;
    // A reset ends a simulated device loss: it overwrites the configured level, so the next
    // testCooperativeLevel() returns GFX_OK. To lose the device again, the level has to be set
    // again.
    rec->config.cooperativeLevel = GFX_OK;
    return GFX_OK;
  }
  GfxResult beginScene() override {
    if (rec->logging)
      rec->log("BeginScene()");
    return GFX_OK;
  }
  GfxResult endScene() override {
    if (rec->logging)
      rec->log("EndScene()");
    return GFX_OK;
  }
  // The colour is written as eight hex digits with leading zeros, so 0xff is logged as 000000ff.
  GfxResult clear(int flags, uint32_t argb, float z, uint32_t stencil) override {
    if (rec->logging)
      rec->log(fmt("Clear(%d, %08x, %g, %u)", flags, argb, static_cast<double>(z), stencil));
    return GFX_OK;
  }
  GfxResult present() override {
    if (rec->logging)
      rec->log("Present()");
    return GFX_OK;
  }
  // The index appears in the log but doesn't select anything, as there is one back buffer. It is
  // the window's own surface even while another render target is bound.
  GfxResult getBackBuffer(int index, GfxSurface **out) override {
    if (rec->logging)
      rec->log(fmt("GetBackBuffer(%d)", index));
    *out = backBuffer.share();
    return GFX_OK;
  }
  // A colour surface is required. Without one the call fails before either binding changes, so the
  // former pair stays in place. The depth surface may be null, which unbinds depth.
  GfxResult setRenderTarget(GfxSurface *color, GfxSurface *d) override {
    if (rec->logging)
      rec->log(fmt("SetRenderTarget(%s, %s)", nameOf(color).c_str(), nameOf(d).c_str()));
    if (!color)
      return GFX_FAIL;
    renderTarget.hold(color);
    depthTarget.hold(d);
    return GFX_OK;
  }
  GfxResult getRenderTarget(GfxSurface **out) override {
    if (rec->logging)
      rec->log("GetRenderTarget()");
    *out = renderTarget.share();
    return GFX_OK;
  }
  // Fails when no depth surface is bound, as after setRenderTarget(color, null), and *out is then
  // null.
  GfxResult getDepthStencilSurface(GfxSurface **out) override {
    if (rec->logging)
      rec->log("GetDepthStencilSurface()");
    *out = depthTarget.share();
    return *out ? GFX_OK : GFX_FAIL;
  }
  // Fails for a format the recording refuses or when the configuration asks for it. The outcome is
  // worked out before logging, because the line ends with the new object's name or with "fail".
  GfxResult createDepthStencilSurface(int w, int h, GfxFormat f, GfxSurface **out) override {
    bool fail = rec->refuses(f) || rec->config.failCreateDepthStencilSurface;
    // A name is drawn only on success, so a failed call doesn't use up a number. It is also drawn
    // with logging off, which keeps the names the same whether or not lines are written.
    std::string n = fail ? "fail" : rec->newName("depth");
    if (rec->logging)
      rec->log(fmt("CreateDepthStencilSurface(%d, %d, %s) -> %s", w, h, gfxFormatName(f), n.c_str()));
    if (fail)
      return GFX_FAIL;
    *out = new RecSurface(rec, n, w, h, f);
    return GFX_OK;
  }
  GfxResult setViewport(const GfxViewport &v) override {
    if (rec->logging)
      rec->log(fmt("SetViewport(%d, %d, %d, %d, %g, %g)", v.x, v.y, v.width, v.height,
                   static_cast<double>(v.minZ), static_cast<double>(v.maxZ)));
    viewport = v;
    return GFX_OK;
  }
  GfxResult getViewport(GfxViewport *out) override {
    if (rec->logging)
      rec->log("GetViewport()");
    *out = viewport;
    return GFX_OK;
  }

  // The matrix is kept as well as logged, so getTransform() can hand back what was set.
  GfxResult setTransform(GfxTransform which, const GfxMatrix &m) override {
    if (rec->logging)
      rec->log(fmt("SetTransform(%s, %s)", transformName(which), matrixText(m).c_str()));
    slotOf(which) = m;
    return GFX_OK;
  }
  GfxResult getTransform(GfxTransform which, GfxMatrix *out) override {
    if (rec->logging)
      rec->log(fmt("GetTransform(%s)", transformName(which)));
    *out = slotOf(which);
    return GFX_OK;
  }
  // The light is described in the log and not stored. A type that is neither point nor directional
  // is written as "SPOT".
  GfxResult setLight(int index, const GfxLight &l) override {
    const char *type = l.type == GFX_LIGHT_POINT         ? "POINT"
                       : l.type == GFX_LIGHT_DIRECTIONAL ? "DIRECTIONAL"
                                                         : "SPOT";
    if (rec->logging)
      rec->log(fmt(
          "SetLight(%d, %s, diffuse %s, specular %s, ambient %s, position %g %g %g, "
          "direction %g %g %g, range %g, falloff %g, attenuation %g %g %g, theta %g, "
          "phi %g)",
          index, type, colorText(l.diffuse).c_str(), colorText(l.specular).c_str(),
          colorText(l.ambient).c_str(), static_cast<double>(l.position.x), static_cast<double>(l.position.y),
          static_cast<double>(l.position.z), static_cast<double>(l.direction.x),
          static_cast<double>(l.direction.y), static_cast<double>(l.direction.z),
          static_cast<double>(l.range), static_cast<double>(l.falloff), static_cast<double>(l.attenuation0),
          static_cast<double>(l.attenuation1), static_cast<double>(l.attenuation2),
          static_cast<double>(l.theta), static_cast<double>(l.phi)));
    return GFX_OK;
  }
  GfxResult lightEnable(int index, bool enable) override {
    if (rec->logging)
      rec->log(fmt("LightEnable(%d, %s)", index, enable ? "TRUE" : "FALSE"));
    return GFX_OK;
  }
  GfxResult setMaterial(const GfxMaterial &m) override {
    if (rec->logging)
      rec->log(fmt("SetMaterial(diffuse %s, ambient %s, specular %s, emissive %s, power %g)",
                   colorText(m.diffuse).c_str(), colorText(m.ambient).c_str(), colorText(m.specular).c_str(),
                   colorText(m.emissive).c_str(), static_cast<double>(m.power)));
    return GFX_OK;
  }
  GfxResult setRenderState(GfxRenderState state, uint32_t value) override {
    if (rec->logging)
      rec->log(fmt("SetRenderState(%s, %s)", gfxRenderStateName(state),
                   gfxRenderStateValueText(state, value).c_str()));
    // Slot 0 and values from GFX_RS_COUNT up have no storage. Such a call is logged and reported
    // as GFX_OK but not remembered, while getRenderState() fails for the same values.
    if (state > 0 && state < GFX_RS_COUNT)
      renderStates[state] = value;
    return GFX_OK;
  }
  // What was last set (0 for a state never set), without a log line.
  GfxResult getRenderState(GfxRenderState state, uint32_t *out) override {
    if (state <= 0 || state >= GFX_RS_COUNT)
      return GFX_FAIL;
    *out = renderStates[state];
    return GFX_OK;
  }
  // Like getRenderState() this reads without a log line, so looking at the state doesn't disturb
  // the recorded sequence. Stages 0 to 7 are accepted.
  GfxResult getTextureStageState(int stage, GfxTextureStageState state, uint32_t *out) override {
    if (stage < 0 || stage >= 8 || state <= 0 || state >= GFX_TSS_COUNT)
      return GFX_FAIL;
    *out = stageStates[stage][state];
    return GFX_OK;
  }
  GfxResult setTextureStageState(int stage, GfxTextureStageState state, uint32_t value) override {
    if (rec->logging)
      rec->log(fmt("SetTextureStageState(%d, %s, %s)", stage, gfxTextureStageStateName(state),
                   gfxTextureStageValueText(state, value).c_str()));
    // These bounds protect stageStates and match those in getTextureStageState(). They must change
    // along with the size of the array.
    if (stage >= 0 && stage < 8 && state > 0 && state < GFX_TSS_COUNT)
      stageStates[stage][state] = value;
    return GFX_OK;
  }
  // The line is written here and the binding itself is left to GfxDeviceBase, which also answers
  // getTexture(). Its result is returned unchanged.
  GfxResult setTexture(int stage, GfxTexture *t) override {
    if (rec->logging)
      rec->log(fmt("SetTexture(%d, %s)", stage, nameOf(t).c_str()));
    return GfxDeviceBase::setTexture(stage, t);
  }
  GfxResult getTexture(int stage, GfxTexture **out) override {
    if (rec->logging)
      rec->log(fmt("GetTexture(%d)", stage));
    return GfxDeviceBase::getTexture(stage, out);
  }

  GfxResult createTexture(int w, int h, int levels, int usage, GfxFormat f, GfxPool pool,
                          GfxTexture **out) override {
    // A texture needs a format that isn't refused, a positive size and 1 to 16 levels. A level
    // count of 0 is a failure here, not a request for a full mip chain.
    bool fail = rec->refuses(f) || w <= 0 || h <= 0 || levels <= 0 || levels > 16;
    std::string n = fail ? "fail" : rec->newName("tex");
    if (rec->logging)
      rec->log(fmt("CreateTexture(%d, %d, %d, %d, %s, %s) -> %s", w, h, levels, usage, gfxFormatName(f),
                   poolName(pool), n.c_str()));
    if (fail)
      return GFX_FAIL;
    *out = new RecTexture(rec, n, w, h, levels, f);
    return GFX_OK;
  }
  GfxResult createVertexBuffer(int length, int usage, uint32_t fvf, GfxPool pool,
                               GfxVertexBuffer **out) override {
    // One configuration switch makes both vertex and index buffers fail. A length of zero or less
    // fails regardless of it.
    bool fail = length <= 0 || rec->config.failCreateBuffers;
    std::string n = fail ? "fail" : rec->newName("vb");
    if (rec->logging)
      rec->log(
          fmt("CreateVertexBuffer(%d, %d, %#x, %s) -> %s", length, usage, fvf, poolName(pool), n.c_str()));
    if (fail)
      return GFX_FAIL;
    *out = new RecVertexBuffer(rec, n, length, fvf);
    return GFX_OK;
  }
  GfxResult createIndexBuffer(int length, int usage, GfxFormat f, GfxPool pool,
                              GfxIndexBuffer **out) override {
    bool fail = length <= 0 || rec->config.failCreateBuffers;
    std::string n = fail ? "fail" : rec->newName("ib");
    if (rec->logging)
      rec->log(fmt("CreateIndexBuffer(%d, %d, %s, %s) -> %s", length, usage, gfxFormatName(f), poolName(pool),
                   n.c_str()));
    if (fail)
      return GFX_FAIL;
    *out = new RecIndexBuffer(rec, n, length, f);
    return GFX_OK;
  }
  // With effectsFromText set, the text is parsed and its techniques are checked against the
  // configured caps; otherwise the text is ignored and the effect gets its default technique. Text
  // that parses but has no technique the caps can run still gives an effect, and
  // findNextValidTechnique() then reports the failure.
  GfxResult createEffect(const char *text, int length, GfxEffect **out) override {
    std::vector<RecTechnique> techniques;
    bool fail = rec->config.failCreateEffect ||
                (rec->config.effectsFromText && !techniquesOf(text, length, rec->config.caps, &techniques));
    std::string n = fail ? "fail" : rec->newName("fx");
    if (rec->logging)
      rec->log(fmt("CreateEffect(%d) -> %s", length, n.c_str()));
    if (fail)
      return GFX_FAIL;
    *out = rec->config.effectsFromText ? new RecEffect(rec, n, techniques) : new RecEffect(rec, n);
    return GFX_OK;
  }

  // The buffer must be one of this backend or null, since its name is read through an unchecked
  // cast.
  GfxResult setStreamSource(int stream, GfxVertexBuffer *b, int stride) override {
    if (rec->logging)
      rec->log(fmt("SetStreamSource(%d, %s, %d)", stream,
                   b ? static_cast<RecVertexBuffer *>(b)->memory.name.c_str() : "null", stride));
    return GfxDeviceBase::setStreamSource(stream, b, stride);
  }
  GfxResult setIndices(GfxIndexBuffer *b, int baseVertex) override {
    if (rec->logging)
      rec->log(fmt("SetIndices(%s, %d)", b ? static_cast<RecIndexBuffer *>(b)->memory.name.c_str() : "null",
                   baseVertex));
    return GfxDeviceBase::setIndices(b, baseVertex);
  }
  GfxResult setVertexShader(uint32_t fvf) override {
    if (rec->logging)
      rec->log(fmt("SetVertexShader(%#x)", fvf));
    return GFX_OK;
  }
  // Drawing produces a log line and no pixels. The arguments aren't compared with the bound
  // buffers.
  GfxResult drawPrimitive(GfxPrimitiveType t, int start, int count) override {
    if (rec->logging)
      rec->log(fmt("DrawPrimitive(%s, %d, %d)", primitiveName(t), start, count));
    return GFX_OK;
  }
  GfxResult drawIndexedPrimitive(GfxPrimitiveType t, int minIndex, int vertexCount, int startIndex,
                                 int count) override {
    if (rec->logging)
      rec->log(fmt("DrawIndexedPrimitive(%s, %d, %d, %d, %d)", primitiveName(t), minIndex, vertexCount,
                   startIndex, count));
    return GFX_OK;
  }

  GfxRecording *rec;
  GfxPresentParams params;
  uint32_t renderStates[GFX_RS_COUNT] = {};
  // Eight stages, indexed by stage and then by state. The zero start means that a state not yet
  // set reads as 0.
  uint32_t stageStates[8][GFX_TSS_COUNT] = {};

private:
  // Private here, but reached through virtual dispatch. Besides logging, it copies the caller's
  // vertices into the recording, because the memory may be gone or reused after the call.
  GfxResult drawFromMemory(GfxPrimitiveType t, int count, const void *v, int stride) override {
    if (rec->logging)
      rec->log(fmt("DrawPrimitiveUP(%s, %d, %d)", primitiveName(t), count, stride));
    const char *bytes = static_cast<const char *>(v);
    // The size in bytes is the vertex count times the stride: 6 vertices of 20 bytes give 120. The
    // copy holds the latest such draw, replacing the one before.
    int size = gfxPrimitiveVertexCount(t, count) * stride;
    // A null pointer or an empty draw clears the copy, so the vertices of an earlier draw can't be
    // taken for those of this one.
    if (bytes && size > 0)
      rec->lastUpVertices.assign(bytes, bytes + size);
    else
      rec->lastUpVertices.clear();
    return GFX_OK;
  }

  // Returns a reference so that setTransform() can write and getTransform() can read through the
  // same choice. Whatever is neither view nor projection ends up in the world matrix.
  GfxMatrix &slotOf(GfxTransform which) {
    return which == GFX_TS_VIEW ? view : which == GFX_TS_PROJECTION ? projection : world;
  }

  // These keep the window's surfaces alive while other targets are bound; renderTarget and
  // depthTarget below hold the current binding, which starts out as the same two surfaces.
  GfxRef<GfxSurface> backBuffer, depth;
  GfxRef<GfxSurface> renderTarget, depthTarget;
  GfxViewport viewport;
  GfxMatrix world, view, projection;
};

// The entry point of the backend: it answers questions about adapters from the configuration and
// creates devices. It keeps no state besides the recording pointer, so a change to the
// configuration shows in the next answer.
class RecSystem : public GfxSystem {
public:
  explicit RecSystem(GfxRecording *r) : rec(r) { rec->liveObjects++; }
  ~RecSystem() override { rec->liveObjects--; }

  int adapterCount() override {
    if (rec->logging)
      rec->log("GetAdapterCount()");
    return rec->config.adapterCount;
  }
  // The adapter number is logged but doesn't matter to the result: one mode list serves whichever
  // adapter is asked about.
  int adapterModeCount(int adapter) override {
    if (rec->logging)
      rec->log(fmt("GetAdapterModeCount(%d)", adapter));
    return static_cast<int>(rec->config.adapterModes.size());
  }
  GfxResult enumAdapterModes(int adapter, int index, GfxDisplayMode *out) override {
    if (rec->logging)
      rec->log(fmt("EnumAdapterModes(%d, %d)", adapter, index));
    // Valid indices run from 0 to one less than adapterModeCount(). Outside that range *out isn't
    // written.
    if (index < 0 || index >= static_cast<int>(rec->config.adapterModes.size()))
      return GFX_FAIL;
    *out = rec->config.adapterModes[static_cast<size_t>(index)];
    return GFX_OK;
  }
  GfxResult checkDeviceType(int adapter, GfxDeviceType type, GfxFormat display, GfxFormat back,
                            bool windowed) override {
    // Display and back buffer formats must both be accepted, and the adapter must not be in
    // refusedAdapters. The device type and the windowed flag affect the log line alone.
    bool ok =
        !rec->refuses(display) && !rec->refuses(back) && rec->config.refusedAdapters.count(adapter) == 0;
    if (rec->logging)
      rec->log(fmt("CheckDeviceType(%d, %s, %s, %s, %s) -> %s", adapter,
                   type == GFX_DEVTYPE_HAL ? "HAL" : "REF", gfxFormatName(display), gfxFormatName(back),
                   windowed ? "windowed" : "fullscreen", ok ? "ok" : "fail"));
    return ok ? GFX_OK : GFX_FAIL;
  }
  GfxResult checkDeviceFormat(int adapter, GfxDeviceType, GfxFormat adapterFormat, int usage,
                              GfxResourceType resource, GfxFormat f) override {
    // The answer depends on the tested format f; adapter format, usage and resource type are only
    // logged.
    bool ok = !rec->refuses(f);
    if (rec->logging)
      rec->log(fmt("CheckDeviceFormat(%d, %s, %d, %d, %s) -> %s", adapter, gfxFormatName(adapterFormat),
                   usage, resource, gfxFormatName(f), ok ? "ok" : "fail"));
    return ok ? GFX_OK : GFX_FAIL;
  }
  GfxResult checkDepthStencilMatch(int adapter, GfxDeviceType, GfxFormat adapterFormat, GfxFormat target,
                                   GfxFormat depthFormat) override {
    // Just the depth format decides. The adapter and target formats are written to the log so that
    // the combination asked for can be seen.
    bool ok = !rec->refuses(depthFormat);
    if (rec->logging)
      rec->log(fmt("CheckDepthStencilMatch(%d, %s, %s, %s) -> %s", adapter, gfxFormatName(adapterFormat),
                   gfxFormatName(target), gfxFormatName(depthFormat), ok ? "ok" : "fail"));
    return ok ? GFX_OK : GFX_FAIL;
  }
  GfxResult getDeviceCaps(int adapter, GfxDeviceType, GfxCaps *out) override {
    if (rec->logging)
      rec->log(fmt("GetDeviceCaps(%d)", adapter));
    *out = rec->config.caps;
    return GFX_OK;
  }
  GfxResult createDevice(int adapter, GfxDeviceType type, void *, int flags, const GfxPresentParams &p,
                         GfxDevice **out) override {
    // Hardware and reference devices have separate switches, so a HAL device can be made to fail
    // while a following REF attempt succeeds.
    bool fail = type == GFX_DEVTYPE_HAL ? rec->config.failCreateDeviceHal : rec->config.failCreateDeviceRef;
    if (rec->logging)
      rec->log(fmt("CreateDevice(%d, %s, %#x, %dx%d, %s, %s, interval %d) -> %s", adapter,
                   type == GFX_DEVTYPE_HAL ? "HAL" : "REF", flags, p.backBufferWidth, p.backBufferHeight,
                   gfxFormatName(p.backBufferFormat), gfxFormatName(p.autoDepthStencilFormat),
                   p.presentationInterval, fail ? "fail" : "ok"));
    if (fail)
      return GFX_FAIL;
    *out = new RecDevice(rec, p);
    return GFX_OK;
  }

  GfxRecording *rec;
};

}  // namespace

// Gives code outside this file the name used in the log, such as "tex5", without exposing
// RecTexture. A null texture gives "null".
std::string gfxRecordingName(GfxTexture *texture) { return nameOf(texture); }

// The defaults describe a device that succeeds in the common cases: four 16-bit modes, listed from
// largest to smallest, for both the window and the adapter, plus a set of caps. The two lists are
// separate copies, so one can be changed without the other.
GfxRecordingConfig::GfxRecordingConfig() {
  const int sizes[][2] = {{1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};
  for (const auto &s : sizes) {
    GfxDisplayMode m;
    m.width = s[0];
    m.height = s[1];
    m.format = GFX_FMT_R5G6B5;
    windowModes.push_back(m);
    adapterModes.push_back(m);
  }
  caps.maxTextureWidth = 2048;
  caps.maxTextureHeight = 2048;
  caps.maxSimultaneousTextures = 4;
  caps.maxActiveLights = 8;
  caps.textureOpDotProduct3 = true;
  caps.rasterMipmapLodBias = true;
  // The two shader versions are exactly the minimum that techniquesOf() asks for. Lowering either
  // one makes techniques that set that kind of shader invalid.
  caps.vertexShaderVersion = gfxShaderVersion(1, 1);
  caps.pixelShaderVersion = gfxShaderVersion(1, 4);
}

GfxRecording::~GfxRecording() = default;

// Copies at most capacity modes to out but reports the full number in *count. With four modes and
// a capacity of 2, two are written and *count is 4. Both pointers may be null, so a caller can ask
// for the count first and fetch the modes afterwards.
GfxModeListKind GfxRecording::listModes(GfxDisplayMode *out, int capacity, int *count) {
  log("ListModes()");
  int n = static_cast<int>(config.windowModes.size());
  // For a kind other than a list there are no modes to enumerate: nothing is copied and the count
  // is 0. The returned kind tells this apart from an empty list.
  if (config.windowModesKind != GFX_MODES_LIST)
    n = 0;
  for (int i = 0; out && i < n && i < capacity; i++)
    out[i] = config.windowModes[static_cast<size_t>(i)];
  if (count)
    *count = n;
  return config.windowModesKind;
}

// Sets the size and marks the window as open. A configured failure returns before anything is
// stored, so an existing window keeps its size and its handle.
bool GfxRecording::setVideoMode(int width, int height, int bitsPerPixel) {
  log(fmt("SetVideoMode(%d, %d, %d) -> %s", width, height, bitsPerPixel,
          config.failSetVideoMode ? "fail" : "ok"));
  if (config.failSetVideoMode)
    return false;
  windowWidth = width;
  windowHeight = height;
  windowBits = bitsPerPixel;
  window = 1;
  return true;
}

// Clears the open mark, which makes windowHandle() return null. The last size and depth remain
// readable.
void GfxRecording::closeWindow() {
  log("CloseWindow()");
  window = 0;
}

// The address of the member serves as a handle that isn't null while the window is open. It stays
// the same when the video mode changes and is valid no longer than the recording itself.
void *GfxRecording::windowHandle() { return window ? &window : nullptr; }

// Returns a new system that the caller has to release, or null when the failure is configured.
GfxSystem *GfxRecording::createSystem() {
  log(fmt("CreateSystem() -> %s", config.failCreateSystem ? "fail" : "ok"));
  if (config.failCreateSystem)
    return nullptr;
  return new RecSystem(this);
}

// One counter serves the various kinds, so a number isn't repeated across them: if nextName is 5,
// a texture becomes "tex5" and the vertex buffer after it "vb6". Names in a log therefore depend
// on the order of creation.
std::string GfxRecording::newName(const char *kind) { return std::string(kind) + std::to_string(nextName++); }

// Counts the lines that begin with the prefix. Include the opening parenthesis to count one call:
// "SetTexture" also matches "SetTextureStageState(...)", while "SetTexture(" does not.
int GfxRecording::countCalls(const std::string &prefix) const {
  int n = 0;
  for (const std::string &c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0)
      n++;
  return n;
}

// Needs the whole line to match, arguments and result included, unlike the two prefix searches.
bool GfxRecording::hasCall(const std::string &line) const {
  for (const std::string &c : calls)
    if (c == line)
      return true;
  return false;
}

// Returns the index of the first line at or after from that begins with the prefix, or -1. To
// check that one call follows another, pass the first result plus 1, as passing the result itself
// can find the same line again. A negative from starts at 0, and one past the end gives -1.
int GfxRecording::findCall(const std::string &prefix, int from) const {
  for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < calls.size(); i++)
    if (calls[i].compare(0, prefix.size(), prefix) == 0)
      return static_cast<int>(i);
  return -1;
}

// The raw value means something different for each state, so the state picks the notation. A value
// of 1 is "TRUE" for lighting, "NEVER" for the depth function and "ZERO" for a blend factor.
std::string gfxRenderStateValueText(GfxRenderState state, uint32_t value) {
  switch (state) {
  case GFX_RS_ZENABLE:
  case GFX_RS_ZWRITEENABLE:
  case GFX_RS_ALPHABLENDENABLE:
  case GFX_RS_ALPHATESTENABLE:
  case GFX_RS_DITHERENABLE:
  case GFX_RS_LIGHTING:
  case GFX_RS_SPECULARENABLE:
  case GFX_RS_STENCILENABLE:
  case GFX_RS_FOGENABLE:
  // A switch state with a value other than 0 or 1 is written as a number, so an odd value stays
  // visible instead of passing for "TRUE".
  case GFX_RS_NORMALIZENORMALS: return value == 1 ? "TRUE" : value == 0 ? "FALSE" : std::to_string(value);
  case GFX_RS_ZFUNC:
  case GFX_RS_ALPHAFUNC:
  case GFX_RS_STENCILFUNC: return compareName(value);
  case GFX_RS_CULLMODE:
    return value == GFX_CULL_NONE  ? "NONE"
           : value == GFX_CULL_CW  ? "CW"
           : value == GFX_CULL_CCW ? "CCW"
                                   : "?";
  case GFX_RS_SHADEMODE:
    return value == GFX_SHADE_FLAT ? "FLAT" : value == GFX_SHADE_GOURAUD ? "GOURAUD" : "?";
  case GFX_RS_SRCBLEND:
  case GFX_RS_DESTBLEND: return blendName(value);
  case GFX_RS_STENCILFAIL:
  case GFX_RS_STENCILZFAIL:
  case GFX_RS_STENCILPASS: return stencilOpName(value);
  case GFX_RS_AMBIENT:
  case GFX_RS_STENCILMASK:
  // Colours and masks are written as eight hex digits, so 255 appears as "000000ff".
  case GFX_RS_STENCILWRITEMASK: return fmt("%08x", value);
  // States without a case appear as plain decimal numbers, so a new state is logged even before it
  // gets its own notation here.
  default: return std::to_string(value);
  }
}

// The counterpart for texture stages, used by setTextureStageState(). Operations and arguments go
// through their own tables: 2 is "SELECTARG1" as an operation but "TEXTURE" as an argument.
std::string gfxTextureStageValueText(GfxTextureStageState state, uint32_t value) {
  switch (state) {
  case GFX_TSS_COLOROP:
  case GFX_TSS_ALPHAOP: return textureOpName(value);
  case GFX_TSS_COLORARG1:
  case GFX_TSS_COLORARG2:
  case GFX_TSS_ALPHAARG1:
  case GFX_TSS_ALPHAARG2: return textureArgText(value);
  case GFX_TSS_ADDRESSU:
  case GFX_TSS_ADDRESSV:
    return value == GFX_TADDRESS_WRAP     ? "WRAP"
           : value == GFX_TADDRESS_MIRROR ? "MIRROR"
           : value == GFX_TADDRESS_CLAMP  ? "CLAMP"
                                          : "?";
  case GFX_TSS_MAGFILTER:
  case GFX_TSS_MINFILTER:
  case GFX_TSS_MIPFILTER:
    // The three filter states share one set of names. An unlisted filter value gives "?", so its
    // number can't be read back from the log.
    return value == GFX_TEXF_NONE     ? "NONE"
           : value == GFX_TEXF_POINT  ? "POINT"
           : value == GFX_TEXF_LINEAR ? "LINEAR"
                                      : "?";
  default: return std::to_string(value);
  }
}
