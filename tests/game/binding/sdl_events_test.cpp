// SDL events in the game's form, through the real SDL queue (the dummy
// video driver needs no display).
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "game/binding/sdl_events.h"

namespace {

// One SDL_Event is reused throughout: each block sets the type again and only the fields that kind
// of event reads, so values left from the block before do not matter.
TEST(SdlEvents, EachKindKeepsItsNumbers) {
  SDL_Event sdl;
  InputEvent e;
  sdl.type = SDL_KEYDOWN;
  sdl.key.keysym.sym = SDLK_ESCAPE;
  // The euro sign needs 16 bits; cut to a byte it would come out as 0xac.
  sdl.key.keysym.unicode = 0x20ac;
  ASSERT_TRUE(translateSdlEvent(sdl, e));
  EXPECT_EQ(e.type, INPUT_KEY_DOWN);
  EXPECT_EQ(e.key, KEY_ESCAPE);
  EXPECT_EQ(e.unicode, u'\u20ac');
  sdl.type = SDL_KEYUP;
  sdl.key.keysym.sym = SDLK_DOWN;
  ASSERT_TRUE(translateSdlEvent(sdl, e));
  EXPECT_EQ(e.type, INPUT_KEY_UP);
  EXPECT_EQ(e.key, KEY_DOWN);
  sdl.type = SDL_MOUSEBUTTONDOWN;
  sdl.button.button = SDL_BUTTON_WHEELDOWN;
  // The largest value of SDL's 16-bit coordinate; passed through a signed short it would become
  // -1.
  sdl.button.x = 65535;
  sdl.button.y = 7;
  ASSERT_TRUE(translateSdlEvent(sdl, e));
  EXPECT_EQ(e.type, INPUT_MOUSE_DOWN);
  EXPECT_EQ(e.button, BUTTON_WHEEL_DOWN);
  EXPECT_EQ(e.x, 65535);
  EXPECT_EQ(e.y, 7);
  sdl.type = SDL_ACTIVEEVENT;
  EXPECT_FALSE(translateSdlEvent(sdl, e));
}

TEST(SdlEvents, TheQueueIsDrainedInOrder) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SdlEventSource source;
  InputEvent e;
  // SDL may queue events of its own while the video starts, so they are drained before the test
  // pushes its three.
  while (source.poll(e)) {
  }
  SDL_Event sdl;
  sdl.type = SDL_MOUSEMOTION;
  sdl.motion.x = 12;
  sdl.motion.y = 34;
  SDL_PushEvent(&sdl);
  sdl.type = SDL_ACTIVEEVENT;  // not one the game reads
  SDL_PushEvent(&sdl);
  sdl.type = SDL_QUIT;
  SDL_PushEvent(&sdl);
  // Two polls must cover three events: the second steps over the active event and returns the
  // quit, where false would mean an empty queue.
  ASSERT_TRUE(source.poll(e));
  EXPECT_EQ(e.type, INPUT_MOUSE_MOTION);
  EXPECT_EQ(e.x, 12);
  ASSERT_TRUE(source.poll(e));
  EXPECT_EQ(e.type, INPUT_QUIT);
  EXPECT_FALSE(source.poll(e));
  SDL_Quit();
}

}  // namespace
