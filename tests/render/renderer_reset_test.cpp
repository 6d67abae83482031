// What a device reset gives back: render-target textures that exist are
// released and made again whatever the render-target switch says by then.
#include "render/gfx/recording_fixture.h"

namespace {

class RendererReset : public RecordingFixture {};

TEST_F(RendererReset, RenderTargetsAreRemadeWhateverTheSwitchSaysNow) {
  renderer = new RenderCore(&rec);
  renderer->setState(STATE_RENDER_TARGETS, 39);  // two targets
  ASSERT_EQ(renderer->setVideoMode(800, 600, 1), 1);
  ASSERT_NE(renderer->renderTargets[0].texture, nullptr);
  renderer->setState(STATE_RENDER_TARGETS, 0);
  int live = rec.liveObjects;
  struct Reset {
    const char *what;
    void (*run)(RenderCore *, GfxRecording *);
  };
  const Reset resets[] = {
      {"lost device",
       [](RenderCore *r, GfxRecording *g) {
         g->config.cooperativeLevel = GFX_DEVICE_NOT_RESET;
         r->beginFrame();
       }},
      {"mode change", [](RenderCore *r, GfxRecording *) { r->setVideoMode(640, 480, 1); }},
  };
  for (const Reset &reset : resets) {
    rec.clearCalls();
    reset.run(renderer, &rec);
    int at = rec.findCall("Reset(");
    ASSERT_GE(at, 0) << reset.what;
    int made = rec.findCall("CreateTexture(128, 128, 1, 1, ", at);
    ASSERT_GT(made, at) << reset.what << "\n" << joinCalls(rec.calls);
    EXPECT_GT(rec.findCall("CreateTexture(256, 256, 1, 1, ", at), at) << reset.what;
    EXPECT_EQ(rec.liveObjects, live) << reset.what << ": the old targets are gone";
    // A bind of -1 binds the texture made after the reset.
    std::string name = rec.calls[static_cast<size_t>(made)];
    name = name.substr(name.find("-> ") + 3);
    rec.clearCalls();
    renderer->bindTexture(-1);
    EXPECT_TRUE(rec.hasCall("SetTexture(0, " + name + ")")) << joinCalls(rec.calls);
    renderer->bindTexture(TEXTURE_NONE_BOUND);
  }
}

}  // namespace
