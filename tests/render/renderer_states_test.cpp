// RenderCore::setState: every code and value against the device calls it
// makes, with the 2D batch drawn first by the codes that must draw it.
#include "render/gfx/recording_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Builds the text expected in the call log for one render state. The tests compare whole strings,
// so the spacing and the value's spelling count: rs("ZBIAS", "3") gives "SetRenderState(ZBIAS,
// 3)".
std::string rs(const char *state, const char *value) {
  return std::string("SetRenderState(") + state + ", " + value + ")";
}

// The same for a texture stage state, with the stage number first: tss(1, "COLOROP", "ADD") gives
// "SetTextureStageState(1, COLOROP, ADD)".
std::string tss(int stage, const char *state, const char *value) {
  return "SetTextureStageState(" + std::to_string(stage) + ", " + state + ", " + value + ")";
}

// One row for EveryCodeAndValue: a setState call and the exact device calls it must produce.
struct StateCase {
  int code, value;
  // Put into stencilEnabled before the video mode is set. Several codes make no state call when it
  // is false.
  bool stencil;
  // True when the queued 2D batch must be drawn before the state changes. The flush calls are
  // added by the test, so they don't appear in the calls field.
  bool flush;
  // Calls wanted after any flush, in order. An empty list means that the code must leave the
  // device's states alone, not that the row goes unchecked.
  Calls calls;
};

// The complete call text that lighting value 1 must log between switching LIGHTING on and setting
// SPECULARENABLE. The two literals join into one string, so the space after the first
// comma-separated part has to stay.
const char *const LIGHTING_MATERIAL =
    "SetMaterial(diffuse 1 1 1 1, ambient 1 1 1 1, specular 1 1 1 1, emissive 0 0 0 0, "
    "power 20)";

// Returns the literal rows followed by rows built from a smaller stencil table. Row order doesn't
// matter, since the test runs each row on its own renderer.
std::vector<StateCase> stateCases() {
  // The mask text as the log spells it: eight hex digits without a 0x prefix, all 32 bits set.
  const char *ones = "ffffffff";
  // Some rows pin boundaries. Stencil 1500 gives reference 500 and 2000 gives 1000, but 2003 gives
  // 3 and adds an EQUAL test, so the 1000 range includes 2000 and the next one starts above it.
  // 999 does nothing, not even a flush. With stencil off, render target 19 and 57 still flush
  // although they set no state, while the stencil code does neither. Codes 0, 2, 3 and 31 must be
  // accepted without any call.
  std::vector<StateCase> k = {
      {STATE_ZBUFFER, 0, true, false, {rs("ZENABLE", "FALSE"), rs("ZWRITEENABLE", "FALSE")}},
      {STATE_ZBUFFER, 265, true, false, {rs("ZENABLE", "FALSE"), rs("ZWRITEENABLE", "FALSE")}},
      {STATE_ZBUFFER, 1, true, false, {rs("ZENABLE", "TRUE"), rs("ZWRITEENABLE", "TRUE")}},
      {STATE_ZBUFFER, 264, true, false, {rs("ZENABLE", "TRUE"), rs("ZWRITEENABLE", "TRUE")}},
      {STATE_ZBUFFER, 17, true, false, {rs("ZWRITEENABLE", "FALSE")}},
      {STATE_ZBUFFER, 256, true, false, {rs("ZFUNC", "LESS")}},
      {STATE_ZBUFFER, 257, true, false, {rs("ZFUNC", "GREATER")}},
      {STATE_ZBUFFER, 258, true, false, {rs("ZFUNC", "ALWAYS")}},
      {STATE_ZBUFFER, 259, true, false, {rs("ZFUNC", "LESSEQUAL")}},
      {STATE_ZBUFFER, 260, true, false, {rs("ZFUNC", "GREATEREQUAL")}},
      {STATE_ZBUFFER, 261, true, false, {rs("ZFUNC", "EQUAL")}},
      {STATE_ZBUFFER, 262, true, false, {rs("ZFUNC", "NOTEQUAL")}},
      {STATE_ZBUFFER, 263, true, false, {}},
      {STATE_ZBUFFER, 266, true, false, {rs("ZFUNC", "LESSEQUAL")}},
      {STATE_CULL, 0, true, true, {rs("CULLMODE", "NONE")}},
      {STATE_CULL, 4, true, true, {rs("CULLMODE", "CW")}},
      {STATE_CULL, 5, true, true, {rs("CULLMODE", "CCW")}},
      {STATE_CULL, 9, true, true, {}},
      {STATE_TEXTURE,
       0,
       true,
       true,
       {"SetTexture(0, null)", "SetTexture(1, null)", tss(0, "COLOROP", "MODULATE"),
        tss(0, "ALPHAOP", "MODULATE")}},
      {STATE_TEXTURE,
       1,
       true,
       true,
       {tss(0, "COLORARG1", "TEXTURE"), tss(0, "COLORARG2", "DIFFUSE"), tss(0, "ALPHAARG1", "TEXTURE"),
        tss(0, "ALPHAARG2", "DIFFUSE"), tss(0, "COLOROP", "MODULATE"), tss(0, "ALPHAOP", "MODULATE")}},
      {STATE_TEXTURE,
       6,
       true,
       true,
       {tss(0, "COLOROP", "MODULATE"), tss(0, "COLORARG1", "TEXTURE"), tss(0, "COLORARG2", "DIFFUSE"),
        tss(0, "ALPHAARG1", "TEXTURE"), tss(0, "ALPHAARG2", "DIFFUSE")}},
      {STATE_TEXTURE,
       46,
       true,
       true,
       {tss(0, "COLOROP", "ADD"), tss(0, "COLORARG1", "TEXTURE"), tss(0, "COLORARG2", "DIFFUSE"),
        tss(0, "ALPHAARG1", "TEXTURE"), tss(0, "ALPHAARG2", "DIFFUSE")}},
      {STATE_TEXTURE, 47, true, true, {rs("WRAP0", "3"), rs("WRAP1", "3")}},
      {STATE_TEXTURE, 48, true, true, {rs("WRAP0", "0"), rs("WRAP1", "0")}},
      {STATE_BLEND, 0, true, true, {rs("ALPHABLENDENABLE", "FALSE")}},
      {STATE_BLEND,
       1,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "SRCALPHA"), rs("DESTBLEND", "INVSRCALPHA")}},
      {STATE_BLEND,
       18,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "SRCALPHA"), rs("DESTBLEND", "ONE")}},
      {STATE_BLEND,
       49,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "DESTCOLOR"), rs("DESTBLEND", "ZERO")}},
      {STATE_BLEND,
       58,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "INVSRCALPHA"), rs("DESTBLEND", "SRCALPHA")}},
      {STATE_BLEND, 3, true, true, {}},
      // Codes that only set options or fields: no device call, no flush.
      {STATE_TEXTURE_OPTIONS, 8, true, false, {}},
      {STATE_TEXTURE_OPTIONS, 15, true, false, {}},
      {STATE_RENDER_TARGETS, 1, true, false, {}},
      {STATE_RENDER_TARGETS, 37, true, false, {}},
      {STATE_ENV_MAPPING, 50, true, false, {}},
      {STATE_SHADOWS_DRAW, 53, true, false, {}},
      {STATE_MGA_DRAW, 54, true, false, {}},
      {STATE_MGA_ENV_EXTERN, 55, true, false, {}},
      {STATE_TEXTURE_OFFSET, 4, true, false, {}},
      {STATE_HARDWARE_VP, 0, true, false, {}},
      {STATE_BUMP, 1024 + 60, true, false, {}},
      {STATE_SHADOWS_STENCIL, 63, true, false, {}},
      {STATE_TEXTURE_OFFSET_2, 4, true, false, {}},
      {STATE_TEXTURE_OFFSET_3, 4, true, false, {}},
      {STATE_SYNCHRO_VBL, 69, true, false, {}},
      {STATE_LIGHTMAPS_BACKUP, 72, true, false, {}},
      {STATE_STENCIL_REPLACE_AT_END, 1, true, false, {}},
      {STATE_RENDER_TARGET, 13, true, true, {}},
      {STATE_RENDER_TARGET,
       19,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "ZERO"), rs("DESTBLEND", "ONE"),
        rs("STENCILFUNC", "ALWAYS"), rs("STENCILZFAIL", "KEEP"), rs("STENCILFAIL", "KEEP"),
        rs("ZWRITEENABLE", "FALSE"), rs("STENCILENABLE", "TRUE"), rs("SHADEMODE", "FLAT")}},
      {STATE_RENDER_TARGET,
       34,
       true,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "ZERO"), rs("DESTBLEND", "ONE"),
        rs("STENCILFUNC", "ALWAYS"), rs("STENCILZFAIL", "REPLACE"), rs("STENCILFAIL", "KEEP"),
        rs("ZWRITEENABLE", "FALSE"), rs("STENCILENABLE", "TRUE"), rs("SHADEMODE", "FLAT")}},
      {STATE_RENDER_TARGET, 19, false, true, {}},
      {STATE_RENDER_TARGET,
       20,
       false,
       true,
       {rs("SRCBLEND", "ONE"), rs("DESTBLEND", "ZERO"), rs("ZWRITEENABLE", "TRUE"),
        rs("STENCILENABLE", "FALSE"), rs("SHADEMODE", "GOURAUD")}},
      {STATE_RENDER_TARGET,
       21,
       true,
       true,
       {rs("ZWRITEENABLE", "FALSE"), rs("STENCILENABLE", "TRUE"), rs("STENCILZFAIL", "KEEP"),
        rs("STENCILFAIL", "KEEP"), rs("SHADEMODE", "GOURAUD")}},
      {STATE_RENDER_TARGET,
       57,
       true,
       true,
       {rs("ZWRITEENABLE", "TRUE"), rs("STENCILENABLE", "TRUE"), rs("STENCILZFAIL", "KEEP"),
        rs("STENCILFAIL", "KEEP"), rs("SHADEMODE", "GOURAUD")}},
      {STATE_RENDER_TARGET, 57, false, true, {}},
      {STATE_RENDER_TARGET,
       35,
       false,
       true,
       {rs("ALPHABLENDENABLE", "TRUE"), rs("SRCBLEND", "ZERO"), rs("DESTBLEND", "ONE"),
        rs("ZWRITEENABLE", "TRUE")}},
      {STATE_LIGHTING,
       1,
       true,
       true,
       {rs("LIGHTING", "TRUE"), LIGHTING_MATERIAL, rs("SPECULARENABLE", "TRUE")}},
      {STATE_LIGHTING, 0, true, true, {rs("LIGHTING", "FALSE"), rs("SPECULARENABLE", "FALSE")}},
      {STATE_LIGHTING, 2, true, true, {rs("LIGHTING", "FALSE"), rs("SPECULARENABLE", "FALSE")}},
      {STATE_ZBIAS, 3, true, false, {rs("ZBIAS", "3")}},
      {STATE_STENCIL,
       1500,
       true,
       true,
       {rs("STENCILREF", "500"), rs("STENCILMASK", ones), rs("STENCILWRITEMASK", ones),
        rs("STENCILPASS", "REPLACE"), rs("STENCILFAIL", "KEEP")}},
      {STATE_STENCIL,
       2000,
       true,
       true,
       {rs("STENCILREF", "1000"), rs("STENCILMASK", ones), rs("STENCILWRITEMASK", ones),
        rs("STENCILPASS", "REPLACE"), rs("STENCILFAIL", "KEEP")}},
      {STATE_STENCIL,
       2003,
       true,
       true,
       {rs("STENCILREF", "3"), rs("STENCILFUNC", "EQUAL"), rs("STENCILPASS", "REPLACE"),
        rs("STENCILFAIL", "KEEP")}},
      {STATE_STENCIL, 1500, false, false, {}},
      {STATE_STENCIL, 22, false, false, {}},
      {STATE_STENCIL, 999, true, false, {}},
      {STATE_STENCIL,
       74,
       true,
       true,
       {rs("STENCILREF", "0"), rs("STENCILFUNC", "NOTEQUAL"), rs("STENCILMASK", ones),
        rs("STENCILWRITEMASK", ones), rs("STENCILPASS", "ZERO"), rs("STENCILFAIL", "INCR"),
        rs("STENCILZFAIL", "INCR")}},
      {STATE_DITHER, 1, true, false, {rs("DITHERENABLE", "TRUE")}},
      {STATE_DITHER, 5, true, false, {rs("DITHERENABLE", "FALSE")}},
      // Quads queued with a texture are drawn before it is taken away.
      {STATE_TEXTURE_STAGE1,
       0,
       true,
       true,
       {"SetTexture(0, null)", "SetTexture(1, null)", tss(1, "COLOROP", "DISABLE"),
        tss(1, "ALPHAOP", "DISABLE")}},
      {STATE_TEXTURE_STAGE1,
       1,
       true,
       false,
       {tss(1, "COLORARG1", "TEXTURE"), tss(1, "COLORARG2", "CURRENT")}},
      {STATE_TEXTURE_STAGE1, 6, true, false, {tss(1, "COLOROP", "MODULATE")}},
      {STATE_TEXTURE_STAGE1, 46, true, false, {tss(1, "COLOROP", "ADD")}},
      {STATE_SPECULAR, 1, true, false, {rs("SPECULARENABLE", "TRUE")}},
      {STATE_SPECULAR, 0, true, false, {rs("SPECULARENABLE", "FALSE")}},
      {STATE_ALPHA_TEST, 128, true, true, {rs("ALPHAREF", "128")}},
      {STATE_ALPHA_TEST, 261, true, true, {rs("ALPHAFUNC", "EQUAL")}},
      {STATE_ALPHA_TEST, 263, true, true, {rs("ALPHAFUNC", "NEVER")}},
      {STATE_ALPHA_TEST, 264, true, true, {rs("ALPHATESTENABLE", "TRUE")}},
      {STATE_ALPHA_TEST, 265, true, true, {rs("ALPHATESTENABLE", "FALSE")}},
      {STATE_ALPHA_TEST, 300, true, true, {}},
      {2, 1, true, false, {}},
      {3, 1, true, false, {}},
      {31, 1, true, false, {}},
      {0, 1, true, false, {}},
  };
  // The stencil table below 1000: reference, then function, masks and
  // operations as each row sets them.
  const struct {
    // The value given to STATE_STENCIL.
    int value;
    // Reference and comparison function as logged. A null func means that the value must leave
    // STENCILFUNC untouched, so no such call is expected.
    const char *ref, *func;
    // True when both the read mask and the write mask must be set to all ones.
    bool masks;
    // Operations for the pass and fail outcomes. These rows expect no STENCILZFAIL call; value 74,
    // which needs one, is written out in full above.
    const char *pass, *fail;
  } table[] = {
      {22, "1", nullptr, true, "INCR", "KEEP"},      {23, "1", nullptr, true, "DECR", "KEEP"},
      {32, "1", nullptr, true, "INCRSAT", "KEEP"},   {33, "1", nullptr, true, "DECRSAT", "KEEP"},
      {24, "1", nullptr, true, "REPLACE", "KEEP"},   {65, "0", nullptr, true, "REPLACE", "KEEP"},
      {25, "0", "EQUAL", false, "KEEP", "KEEP"},     {26, "1", "EQUAL", false, "KEEP", "KEEP"},
      {28, "1", "NOTEQUAL", false, "KEEP", "KEEP"},  {29, "0", "NOTEQUAL", false, "KEEP", "KEEP"},
      {30, "1", "LESSEQUAL", false, "KEEP", "KEEP"}, {31, "1", "GREATEREQUAL", false, "KEEP", "KEEP"},
      {258, "1", "ALWAYS", false, "KEEP", "KEEP"},   {75, "0", "NOTEQUAL", false, "REPLACE", "KEEP"},
      {76, "0", "EQUAL", false, "REPLACE", "KEEP"}};
  // Turns each short row into a full call list. Value 22 becomes STENCILREF 1, the two masks,
  // STENCILPASS INCR and STENCILFAIL KEEP; value 25 becomes STENCILREF 0, STENCILFUNC EQUAL, then
  // KEEP for both operations.
  for (const auto &t : table) {
    // The lists are compared element by element, so the order of these pushes is part of what is
    // tested: reference, function, masks, pass, fail.
    Calls c = {rs("STENCILREF", t.ref)};
    // Skipped for a null func, which also keeps a null pointer out of rs, where it would be added
    // to a std::string.
    if (t.func)
      c.push_back(rs("STENCILFUNC", t.func));
    // The read mask comes before the write mask, as in the literal rows.
    if (t.masks) {
      c.push_back(rs("STENCILMASK", ones));
      c.push_back(rs("STENCILWRITEMASK", ones));
    }
    // Pass and fail are expected for every row of the table, even where both are KEEP.
    c.push_back(rs("STENCILPASS", t.pass));
    c.push_back(rs("STENCILFAIL", t.fail));
    // All the table rows run with stencil on and must draw the batch first, because queued quads
    // have to be drawn with the old stencil settings.
    k.push_back({STATE_STENCIL, t.value, true, true, c});
  }
  return k;
}

// Gives the tests below the recording device and renderer of the fixture under a name of their
// own. EveryCodeAndValue builds its own pair instead.
class RendererStates : public RecordingFixture {};

// Each case starts from a fresh device with two quads queued in the batch.
TEST_F(RendererStates, EveryCodeAndValue) {
  // An ASSERT that fails in this loop ends the whole test, while a failed EXPECT lets the
  // remaining rows run.
  for (const StateCase &k : stateCases()) {
    // A new recorder for each row keeps states and calls of earlier rows out. It is declared
    // before the renderer that is given its address, so it is destroyed after it.
    GfxRecording machine;
    RenderCore r(&machine);
    // Must be set before setVideoMode; the check after that call makes sure that the mode change
    // has kept the value the row asks for.
    r.stencilEnabled = k.stencil;
    ASSERT_EQ(r.setVideoMode(800, 600, 1), 1);
    ASSERT_EQ(r.stencilEnabled, k.stencil);
    // Switches batching on, so that the next quad is queued and a flush becomes visible in the
    // log.
    r.setState(STATE_BATCH_2D, 1);
    // One quad is queued as two triangles, which is where the 2 in batchFlushCalls(2) comes from.
    r.drawQuad2D(ScreenRect(0, 0, 10, 10), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    // Drops the calls made by the set-up, leaving just those of the setState under test.
    machine.clearCalls();
    r.setState(k.code, k.value);
    // Flush calls go in front: a batch drawn after the new state was set would be drawn with the
    // wrong state, and this order would catch it.
    Calls expected = k.flush ? batchFlushCalls(2) : Calls();
    expected.insert(expected.end(), k.calls.begin(), k.calls.end());
    // Compares the whole list, so a surplus call fails as well as a missing or misplaced one.
    EXPECT_EQ(machine.calls, expected)
        << "code " << k.code << " value " << k.value << " stencil " << k.stencil << "\ngot\n"
        << joinCalls(machine.calls) << "wanted\n"
        << joinCalls(expected);
    // For rows without a flush the quad is still queued here. Whatever this call and releaseAll
    // log comes after the comparison and doesn't count.
    r.setState(STATE_BATCH_2D, 0);
    r.releaseAll();
  }
}

// A setState call and the number that getOption must report for the named option afterwards.
struct OptionCase {
  int code, value;
  const char *option;
  int expected;
};

// All rows share one renderer, so a row sees what the earlier ones left. The last rows for
// "Blend", "Synchro VBL" and "Hardware VP : enabling" also set the values that the checks after
// the loop expect to find unchanged.
TEST_F(RendererStates, OptionsSetByCodes) {
  const OptionCase cases[] = {
      {STATE_ZBUFFER, 263, "ZBuffer", 263},
      {STATE_ZBUFFER, 17, "ZBuffer", 17},
      {STATE_CULL, 4, "Cull", 0},
      {STATE_CULL, 5, "Cull", 1},
      {STATE_BLEND, 1, "Blend", 0},
      {STATE_BLEND, 18, "Blend", 1},
      {STATE_BLEND, 58, "Blend", 2},
      {STATE_TEXTURE_OPTIONS, 8, "Texture : clamp", 1},
      {STATE_TEXTURE_OPTIONS, 9, "Texture : clamp", 0},
      {STATE_TEXTURE_OPTIONS, 11, "Texture : dithering", 1},
      {STATE_TEXTURE_OPTIONS, 12, "Texture : dithering", 0},
      {STATE_TEXTURE_OPTIONS, 15, "Texture : mipmap", 1},
      {STATE_TEXTURE_OPTIONS, 16, "Texture : mipmap", 0},
      {STATE_RENDER_TARGETS, 37, "Screen", 0},
      {STATE_RENDER_TARGETS, 36, "Screen", 1},
      {STATE_RENDER_TARGET, 19, "ZBuffer : fail", 0},
      {STATE_RENDER_TARGET, 34, "ZBuffer : fail", 1},
      {STATE_RENDER_TARGET, 57, "Render Target", 57},
      {STATE_RENDER_TARGET, 99, "Render Target", 99},
      {STATE_ENV_MAPPING, 50, "Env Mapping", 0},
      {STATE_ENV_MAPPING, 51, "Env Mapping", 1},
      {STATE_SHADOWS_DRAW, 53, "Shadows : draw", 0},
      {STATE_SHADOWS_DRAW, 52, "Shadows : draw", 1},
      {STATE_MGA_DRAW, 53, "MGA : draw", 0},
      {STATE_MGA_DRAW, 54, "MGA : draw", 2},
      {STATE_MGA_DRAW, 52, "MGA : draw", 1},
      {STATE_MGA_ENV_EXTERN, 3, "MGA : env extern", 0},
      {STATE_MGA_ENV_EXTERN, 55, "MGA : env extern", 1},
      {STATE_HARDWARE_VP, 0, "Hardware VP : enabling", 0},
      {STATE_HARDWARE_VP, 1, "Hardware VP : enabling", 1},
      {STATE_SHADOWS_STENCIL, 63, "Shadows : stencil", 1},
      {STATE_SHADOWS_STENCIL, 64, "Shadows : stencil", 2},
      {STATE_SHADOWS_STENCIL, 73, "Shadows : stencil", 0},
      {STATE_SYNCHRO_VBL, 69, "Synchro VBL", 0},
      {STATE_SYNCHRO_VBL, 73, "Synchro VBL", 2},
      {STATE_SYNCHRO_VBL, 74, "Synchro VBL", 3},
      {STATE_SYNCHRO_VBL, 68, "Synchro VBL", 1},
      {STATE_LIGHTMAPS_BACKUP, 72, "Lightmaps : Backup", 0},
      {STATE_LIGHTMAPS_BACKUP, 71, "Lightmaps : Backup", 1},
      {STATE_STENCIL_REPLACE_AT_END, 1, "Stencil : Replace at End", 1},
  };
  // The last argument matters for render target 34: here "ZBuffer : fail" becomes 1, whereas after
  // the plain open() in ZBufferFailNeedsAStencilBuffer it stays 0.
  open(800, 600, 1, true);
  // "ZBuffer" and "Render Target" report the raw value, even 99, while the other options report a
  // small index: cull 4 and 5 become 0 and 1.
  for (const OptionCase &k : cases) {
    renderer->setState(k.code, k.value);
    EXPECT_EQ(renderer->getOption(k.option), k.expected) << "code " << k.code << " value " << k.value;
  }
  // Unlisted values leave the options alone.
  renderer->setState(STATE_BLEND, 49);
  // Still 2 from value 58. Value 49 does set blend factors on the device, as its row in stateCases
  // shows, but has no option number.
  EXPECT_EQ(renderer->getOption("Blend"), 2);
  renderer->setState(STATE_SYNCHRO_VBL, 70);
  // Still 1 from value 68, the last listed one.
  EXPECT_EQ(renderer->getOption("Synchro VBL"), 1);
  renderer->setState(STATE_HARDWARE_VP, 4);
  // Still 1: a value other than 0 and 1 isn't taken as "on".
  EXPECT_EQ(renderer->getOption("Hardware VP : enabling"), 1);
}

// Value 34 asks for a replace on depth failure. Without stencil the "ZBuffer : fail" option must
// stay 0, yet "Render Target" records the request all the same.
TEST_F(RendererStates, ZBufferFailNeedsAStencilBuffer) {
  open();
  renderer->setState(STATE_RENDER_TARGET, 34);
  EXPECT_EQ(renderer->getOption("ZBuffer : fail"), 0);
  EXPECT_EQ(renderer->getOption("Render Target"), 34);
}

// Checks the renderer's own fields where setState keeps a value instead of, or besides, calling
// the device.
TEST_F(RendererStates, FieldsSetByCodes) {
  open();
  renderer->setState(STATE_TEXTURE_OFFSET, 5);
  renderer->setState(STATE_TEXTURE_OFFSET_2, 7);
  renderer->setState(STATE_TEXTURE_OFFSET_3, 9);
  EXPECT_EQ(renderer->textureOffset1, 5);
  EXPECT_EQ(renderer->textureOffset2, 7);
  EXPECT_EQ(renderer->textureOffset3, 9);
  // 42 switches the targets on and sets the count to 5, that is 42 - 37.
  renderer->setState(STATE_RENDER_TARGETS, 42);
  EXPECT_EQ(renderer->renderTargetsOn, 1);
  EXPECT_EQ(renderer->renderTargetCount, 5);
  renderer->setState(STATE_RENDER_TARGETS, 0);
  EXPECT_EQ(renderer->renderTargetsOn, 0);
  // Switching off clears the flag but keeps the count from before.
  EXPECT_EQ(renderer->renderTargetCount, 5);
  renderer->setState(STATE_RENDER_TARGETS, 1);
  // The plain "on" value 1 sets the count to 1; it doesn't bring back the 5.
  EXPECT_EQ(renderer->renderTargetCount, 1);
  renderer->setState(STATE_TEXTURE, 46);
  renderer->setState(STATE_TEXTURE_STAGE1, 46);
  // Value 46 is ADD for both stages, and the renderer remembers the operation per stage.
  EXPECT_EQ(renderer->stageColorOp[0], GFX_TOP_ADD);
  EXPECT_EQ(renderer->stageColorOp[1], GFX_TOP_ADD);
  // Written directly, without binding, so that both entries hold something for the next call to
  // clear.
  renderer->boundTexture[0] = 3;
  renderer->boundTexture[1] = 4;
  renderer->setState(STATE_TEXTURE_STAGE1, 0);
  // The stage 1 code clears stage 0 as well, matching the two SetTexture(n, null) calls it makes.
  EXPECT_EQ(renderer->boundTexture[0], TEXTURE_NONE_BOUND);
  EXPECT_EQ(renderer->boundTexture[1], TEXTURE_NONE_BOUND);
}

// The codes that take the textures off the device also forget what the
// bound-texture cache says, so a quad queued untextured after them is drawn
// before the same texture is bound again.
TEST_F(RendererStates, UnbindingCodesForgetTheBoundTextures) {
  open();
  // The contents don't matter here; the test needs just a valid texture id.
  const uint8_t texels[4 * 4] = {};
  int id = renderer->makeTexture(2, texels, 2, 0);
  ASSERT_GE(id, 0);
  // Code and value of the two calls that unbind both stages.
  const int unbinding[][2] = {{STATE_TEXTURE, 0}, {STATE_TEXTURE_STAGE1, 0}};
  for (const auto &code : unbinding) {
    renderer->setState(STATE_BATCH_2D, 1);
    // Both stages get the texture, so both cache entries hold the id before the code under test
    // runs.
    renderer->bindTexture(id);
    renderer->bindTextureStage1(id);
    renderer->setState(code[0], code[1]);
    EXPECT_EQ(renderer->boundTexture[0], TEXTURE_NONE_BOUND) << code[0];
    EXPECT_EQ(renderer->boundTexture[1], TEXTURE_NONE_BOUND) << code[0];
    // Queued while nothing is bound, so it has to be drawn untextured.
    renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
    rec.clearCalls();
    // Binds the same id as before. Had the cache kept that id, the call would look like no change,
    // the quad would stay queued and later be drawn with the texture.
    renderer->bindTexture(id);
    // The queued quad as it is drawn: two triangles from a list, 28 bytes a vertex.
    int draw = rec.findCall("DrawPrimitiveUP(TRIANGLELIST, 2, 28)");
    int bind = rec.findCall("SetTexture(0, tex");
    ASSERT_GE(draw, 0) << code[0] << "\n" << joinCalls(rec.calls);
    // The draw must come before the bind. Since draw is at least 0 here, a negative index for bind
    // fails too.
    EXPECT_LT(draw, bind) << code[0];
    // Batching goes off again, so the second code starts the same way as the first.
    renderer->setState(STATE_BATCH_2D, 0);
  }
}

// The low 10 bits select a switch; otherwise the rest picks the enhanced
// level. Options start at 9 here to show what is left unchanged.
TEST_F(RendererStates, BumpRule) {
  // Examples of the split: 1024 + 60 has 60 in its low 10 bits, so it sets fast draw to 1 and
  // ignores the 1024. 3072 has 0 there, so its upper part, 3, decides: fast draw 0 and level 2.
  // With 16384 added the level is 3 and fast draw is left alone. 5 matches no switch and changes
  // nothing.
  const struct {
    int value;
    // Expected options after the call; 9 means that the value must leave that option alone.
    int animated, fast, enhanced;
  } cases[] = {
      {59, 1, 9, 9},    {62, 0, 9, 9},           {60, 9, 1, 9},           {61, 9, 0, 9},
      {70, 9, 2, 9},    {1024 + 60, 9, 1, 9},    {16384 + 3072, 9, 9, 3}, {3072, 9, 0, 2},
      {15360, 9, 0, 0}, {7168, 9, 0, 0},         {1024, 9, 9, 3},         {16384, 9, 9, 3},
      {5, 9, 9, 9},     {16384 + 1024, 9, 9, 3}, {16384 + 7168, 9, 9, 3},
  };
  open();
  for (const auto &k : cases) {
    // Set back before every row, or the result of the last row could pass for this one's. No code
    // sets 9, as the levels and switches run from 0 to 3.
    renderer->setOption("Bump : animated", 9);
    renderer->setOption("Bump : fast draw", 9);
    renderer->setOption("Bump : enhanced value", 9);
    renderer->setState(STATE_BUMP, k.value);
    EXPECT_EQ(renderer->getOption("Bump : animated"), k.animated) << k.value;
    EXPECT_EQ(renderer->getOption("Bump : fast draw"), k.fast) << k.value;
    EXPECT_EQ(renderer->getOption("Bump : enhanced value"), k.enhanced) << k.value;
  }
}

// Lighting turns specular off on the device while it is off, but the wish set through
// STATE_SPECULAR is kept in specularSwitch and applied when lighting returns.
TEST_F(RendererStates, LightingKeepsTheSpecularSwitch) {
  open();
  renderer->setState(STATE_SPECULAR, 1);
  renderer->setState(STATE_LIGHTING, 1);
  // The specular state is the last call that lighting makes, so back() is enough to see it.
  EXPECT_EQ(rec.calls.back(), rs("SPECULARENABLE", "TRUE"));
  renderer->setState(STATE_LIGHTING, 0);
  EXPECT_EQ(rec.calls.back(), rs("SPECULARENABLE", "FALSE"));
  // The device now has specular off, but the remembered switch hasn't changed.
  EXPECT_EQ(renderer->specularSwitch, 1);
  renderer->setState(STATE_LIGHTING, 1);
  EXPECT_EQ(rec.calls.back(), rs("SPECULARENABLE", "TRUE"));
  renderer->setState(STATE_SPECULAR, 0);
  renderer->setState(STATE_LIGHTING, 1);
  // With the switch at 0, turning lighting on must not turn specular on.
  EXPECT_EQ(rec.calls.back(), rs("SPECULARENABLE", "FALSE"));
}

// Several switches to render-target textures save the back buffer once;
// one switch back restores it.
TEST_F(RendererStates, RenderTargetSwitchesSaveTheBackBufferOnce) {
  // Built by hand because the targets have to be asked for before setVideoMode, which makes their
  // textures.
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 39);
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  rec.clearCalls();
  renderer->setState(STATE_RENDER_TARGET, 14);
  // The first switch reads colour surface, depth surface and viewport before replacing them. The
  // numbers in the names belong to the recorded objects, so they can shift if set-up creates
  // objects in another order.
  Calls first = {"GetRenderTarget()", "GetDepthStencilSurface()", "GetViewport()",
                 "SetRenderTarget(tex12.0, depth13)", "SetViewport(0, 0, 128, 128, 0, 1)"};
  EXPECT_EQ(rec.calls, first) << joinCalls(rec.calls);
  EXPECT_EQ(renderer->currentTarget, 14);
  rec.clearCalls();
  renderer->setState(STATE_RENDER_TARGET, 39);
  // No Get calls this time: saving again would store the first texture as if it were the back
  // buffer. The viewport follows the size of the target, 256 instead of 128.
  EXPECT_EQ(rec.calls, (Calls{"SetRenderTarget(tex14.0, depth15)", "SetViewport(0, 0, 256, 256, 0, 1)"}))
      << joinCalls(rec.calls);
  rec.clearCalls();
  renderer->setState(STATE_RENDER_TARGET, 13);
  // Restores the saved surfaces and the 800 by 600 viewport in one step, although two switches led
  // away from them.
  EXPECT_EQ(rec.calls,
            (Calls{"SetRenderTarget(backbuffer, depthbuffer)", "SetViewport(0, 0, 800, 600, 0, 1)"}))
      << joinCalls(rec.calls);
  EXPECT_EQ(renderer->currentTarget, TARGET_BACK_BUFFER);
  // Cleared so that the next switch away saves the back buffer afresh.
  EXPECT_EQ(renderer->savedColorSurface, nullptr);
  EXPECT_EQ(renderer->getOption("Render Target"), 13);

  // The end of a frame goes back too.
  renderer->setState(STATE_RENDER_TARGET, 14);
  rec.clearCalls();
  renderer->endFrame();
  // The surfaces go back before EndScene, without any setState call for it.
  EXPECT_EQ(rec.calls, (Calls{"SetRenderTarget(backbuffer, depthbuffer)", "SetViewport(0, 0, 800, 600, 0, 1)",
                              "EndScene()"}));
}

// Without render-target textures there is no target to switch to: the
// renderer keeps saying it draws to the back buffer.
TEST_F(RendererStates, RenderTargetThatWasNeverMadeIsIgnored) {
  // The plain open() doesn't ask for render targets, so value 14 has no texture behind it.
  open();
  renderer->setState(STATE_RENDER_TARGET, 14);
  // If this said 14, later code such as setPerspective would act as if it drew to a texture.
  EXPECT_EQ(renderer->currentTarget, TARGET_BACK_BUFFER);
  EXPECT_EQ(rec.countCalls("SetRenderTarget"), 0);
  // The option still records the value asked for; the target in use has to be read from
  // currentTarget.
  EXPECT_EQ(renderer->getOption("Render Target"), 14);
}

// Both STATE_LIGHTMAPS_BACKUP and STATE_BATCH_2D provide the batch buffer. The test follows it
// through allocation, release and a second allocation.
TEST_F(RendererStates, BatchBufferComesAndGoes) {
  open();
  renderer->setState(STATE_LIGHTMAPS_BACKUP, 1);
  ASSERT_NE(renderer->batch2D, nullptr);
  // A new buffer must start out empty, or the first flush would draw vertices that were not
  // written.
  EXPECT_EQ(renderer->batch2DCount, 0);
  EXPECT_EQ(renderer->getOption("Lightmaps : Backup"), 1);
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  rec.clearCalls();
  // Freeing the buffer draws what it holds first.
  renderer->setState(STATE_LIGHTMAPS_BACKUP, 0);
  EXPECT_EQ(renderer->batch2D, nullptr);
  // The queued quad must not be lost with the buffer: its two triangles are drawn.
  EXPECT_EQ(rec.calls, batchFlushCalls(2));
  // Brings the buffer back after it was freed, so the next quad can be queued again.
  renderer->setState(STATE_BATCH_2D, 1);
  renderer->drawQuad2D(ScreenRect(0, 0, 1, 1), UvRect(0, 0, 1, 1), Colour(1, 1, 1, 1));
  rec.clearCalls();
  renderer->setState(STATE_BATCH_2D, 1);
  // Asking for batching when it is already on draws what is queued, and the count goes back to 0.
  EXPECT_EQ(rec.calls, batchFlushCalls(2));
  EXPECT_EQ(renderer->batch2DCount, 0);
}

}  // namespace
