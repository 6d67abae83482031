// The intro's clock, its animation values and its built-in scripts.
#include "intro/frame_timer.h"
#include "intro/logo_animation.h"
#include "intro/logo_scripts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int64_t fakeNow = 0;
int64_t fakeCounter() { return fakeNow; }

FrameTimer fakeTimer(int64_t frequency) {
  FrameTimer t;
  t.counter = fakeCounter;
  t.frequency = frequency;
  fakeNow = 0;
  t.start();
  return t;
}

TEST(FrameTimer, TwentyMillisecondUnitsClampedAtTen) {
  for (int64_t frequency : {int64_t(1000), int64_t(1000000000), int64_t(3579545)}) {
    FrameTimer t = fakeTimer(frequency);
    fakeNow += frequency * 20 / 1000;
    EXPECT_NEAR(t.tick(), 1.0f, 0.06f) << frequency;
    fakeNow += frequency * 3600;  // an hour in a debugger
    EXPECT_EQ(t.tick(), FRAME_TIMER_MAX_DT);
    EXPECT_EQ(t.tick(), 0.0f);
  }
}

// Frames shorter than a millisecond add up instead of each measuring 0.
TEST(FrameTimer, ShortFramesStillAddUp) {
  FrameTimer t = fakeTimer(1000000000);
  float total = 0;
  for (int i = 0; i < 1000; i++) {
    fakeNow += 300000;  // 0.3 ms
    total += t.tick();
  }
  EXPECT_NEAR(total, 300.0f * 0.05f, 0.06f);
  fakeNow -= 5000000;  // a clock that goes back gives no negative time
  EXPECT_EQ(t.tick(), 0.0f);
}

// Frames of 20 ms until done: the turn, then the fade, then the one frame
// that finds the fade at 0.
int framesUntilDone(LogoAnimation a, float h, int skipAt = -1) {
  for (int n = 1; n < 100000; n++) {
    if (n == skipAt)
      a.skip = true;
    if (a.advance(h))
      return n;
    EXPECT_TRUE(a.angle >= 0.0f && a.fade >= 0.0f && a.intensity >= 0.0f && a.intensity <= 1.0f);
  }
  return -1;
}

TEST(LogoAnimation, TurnsThenFadesThenEnds) {
  LogoAnimation a;
  EXPECT_EQ(framesUntilDone(a, 0.5f), 288 + 128 + 1) << "5760 ms + 2560 ms at 20 ms a frame";
  // A key released during the turn starts the fade at once while the logo
  // keeps turning.
  LogoAnimation b;
  for (int i = 0; i < 10; i++)
    b.advance(0.5f);
  b.skip = true;
  EXPECT_TRUE(b.fading());
  float angle = b.angle;
  b.advance(0.5f);
  EXPECT_LT(b.angle, angle);
  EXPECT_EQ(b.fade, 254.0f);
  EXPECT_EQ(framesUntilDone(LogoAnimation(), 0.5f, 11), 10 + 128 + 1);
  // The longest frame turns by 25 degrees and fades by 20 at most.
  LogoAnimation c;
  c.advance(FRAME_TIMER_MAX_DT / 2);
  EXPECT_EQ(c.angle, 695.0f);
  // A frame of no time moves nothing but never leaves a value out of range.
  LogoAnimation d;
  EXPECT_FALSE(d.advance(0.0f));
  EXPECT_EQ(d.angle, 720.0f);
}

TEST(LogoScripts, BuiltInTextsAreExact) {
  EXPECT_EQ(std::strlen(LOGO_TUBE_SCRIPT), 762u);
  EXPECT_EQ(std::strlen(LOGO_SHAFT_SCRIPT), 1424u);
  EXPECT_EQ(std::strncmp(LOGO_TUBE_SCRIPT, "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n", 32), 0);
  EXPECT_NE(std::strstr(LOGO_TUBE_SCRIPT, "\t\tColorArg1[0]\t\t\tTexture \n"), nullptr);
  EXPECT_NE(std::strstr(LOGO_SHAFT_SCRIPT, "\t\ts=sge((u|tNorm),zero);\n"), nullptr);
  EXPECT_NE(std::strstr(LOGO_SHAFT_SCRIPT, "[PASS1]\n\t[POSITION]\n"), nullptr);
  EXPECT_NE(std::strstr(LOGO_SHAFT_SCRIPT, "\t\tCull\t\t\t\tCw\n"), nullptr);
  const char *end = "[END]\n\n";
  EXPECT_STREQ(LOGO_TUBE_SCRIPT + 762 - 7, end);
  EXPECT_STREQ(LOGO_SHAFT_SCRIPT + 1424 - 7, end);
}

}  // namespace
