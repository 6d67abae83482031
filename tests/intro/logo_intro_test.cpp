// The whole logo sequence on the recording backend, with a scripted clock
// and scripted events: its length, the skip on a key release, and a
// clean-up that leaves nothing of the device alive.
#include "intro/logo_intro.h"

#include "render/gfx/recording_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

int64_t clockMs = 0;
int64_t scriptedClock() { return clockMs; }

int keyReleasesDue = 0;
bool quitDue = false;
int scriptedEvents(SDL_Event *event) {
  if (quitDue) {
    quitDue = false;
    event->type = SDL_QUIT;
    return 1;
  }
  if (keyReleasesDue == 0)
    return 0;
  keyReleasesDue--;
  event->type = SDL_KEYUP;
  return 1;
}

class LogoSequence : public RecordingFixture {
protected:
  LogoIntro intro;

  void SetUp() override {
    open(800, 600);
    intro.setRenderer(renderer);
    intro.timer.counter = scriptedClock;
    intro.timer.frequency = 1000;
    intro.pollEvent = scriptedEvents;
    clockMs = 0;
    keyReleasesDue = 0;
    intro.timer.start();
  }

  // The intro is cleaned up while its renderer still exists.
  void TearDown() override {
    intro.cleanup();
    RecordingFixture::TearDown();
  }

  // Lets go of what the device still holds bound from the last draws (a
  // texture, a vertex stream), as the next frame's first draws would.
  void unbindAll() {
    renderer->bindTexture(1023);
    renderer->device->setStreamSource(0, nullptr, 0);
    renderer->device->setIndices(nullptr, 0);
    // The renderer makes its built-in effects on their first use and keeps
    // them: they are not the intro's.
    renderer->releaseEngineEffects();
  }

  // Frames of 20 ms until the intro says it is done.
  int framesUntilDone(int skipAtFrame = -1, int quitAtFrame = -1) {
    for (int n = 1; n < 5000; n++) {
      if (n == skipAtFrame)
        keyReleasesDue = 1;
      quitDue = n == quitAtFrame;
      clockMs += 20;
      if (intro.frame())
        return n;
    }
    return -1;
  }
};

TEST_F(LogoSequence, PlaysTurnAndFadeThenCleansUp) {
  int live = rec.liveObjects;
  EXPECT_TRUE(intro.init()) << "the logo's effects load on the device";
  EXPECT_EQ(renderer->focalLength, 600.0f) << "800 x 768 / 1024";
  EXPECT_EQ(intro.tube->vertexCount, 1750);
  rec.clearCalls();
  rec.logging = false;  // 417 frames of 1500 stars: count, don't write down
  EXPECT_EQ(framesUntilDone(), 288 + 128 + 1);
  rec.logging = true;
  intro.cleanup();
  unbindAll();
  EXPECT_EQ(rec.liveObjects, live) << "everything the intro made is released";
  intro.cleanup();  // a second clean-up finds nothing to do
  EXPECT_EQ(rec.liveObjects, live);
}

TEST_F(LogoSequence, AKeyReleaseSkipsToTheFade) {
  ASSERT_TRUE(intro.init());
  rec.logging = false;
  EXPECT_EQ(framesUntilDone(11), 10 + 128 + 1);
  EXPECT_GT(intro.animation.angle, 0.0f) << "the logo kept turning while it faded";
}

// A first frame that reaches back to a long start-up turns the logo by 25
// degrees at most, and a stalled clock does not stall the count of frames
// beyond the clock's own standstill.
TEST_F(LogoSequence, LongAndEmptyFramesStayInRange) {
  ASSERT_TRUE(intro.init());
  clockMs += 60000;
  intro.frame();
  EXPECT_EQ(intro.animation.angle, 695.0f);
  for (int i = 0; i < 10; i++)
    intro.frame();  // no time passes
  EXPECT_EQ(intro.animation.angle, 695.0f);
  EXPECT_EQ(intro.bolts.count <= LOGO_BOLT_CAPACITY, true);
}

// Closing the window ends the intro at the frame that sees the request.
TEST_F(LogoSequence, AQuitRequestEndsItAtOnce) {
  ASSERT_TRUE(intro.init());
  rec.logging = false;
  EXPECT_EQ(framesUntilDone(-1, 5), 5);
  EXPECT_TRUE(intro.quitRequested);
}

// A device that refuses effects: init says so and the clean-up still
// releases all it made.
TEST_F(LogoSequence, RefusedEffectsEndTheIntroCleanly) {
  rec.config.failCreateEffect = true;
  int live = rec.liveObjects;
  EXPECT_FALSE(intro.init());
  intro.cleanup();
  unbindAll();
  EXPECT_EQ(rec.liveObjects, live);
}

}  // namespace
