/*
 * Turns SDL events into the game's own input events, one for each successful poll. The translation
 * fills the output only for keys, mouse motion, mouse buttons and quit, and the polling loop
 * relies on its false result to move on to the next event.
 */
#include "game/binding/sdl_events.h"

#include <SDL.h>

bool translateSdlEvent(const SDL_Event &sdl, InputEvent &event) {
  switch (sdl.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    event = sdl.type == SDL_KEYDOWN ? InputEvent::keyDown(sdl.key.keysym.sym)
                                    : InputEvent::keyUp(sdl.key.keysym.sym);
    // SDL 1.2 supplies this character only while its Unicode translation is enabled.
    event.unicode = static_cast<char16_t>(sdl.key.keysym.unicode);
    return true;
  case SDL_MOUSEMOTION: event = InputEvent::mouseMotion(sdl.motion.x, sdl.motion.y); return true;
  case SDL_MOUSEBUTTONDOWN:
    event = InputEvent::mouseDown(sdl.button.button, sdl.button.x, sdl.button.y);
    return true;
  case SDL_MOUSEBUTTONUP:
    event = InputEvent::mouseUp(sdl.button.button, sdl.button.x, sdl.button.y);
    return true;
  case SDL_QUIT: event = InputEvent::quitRequest(); return true;
  default: return false;
  }
}

bool SdlEventSource::poll(InputEvent &event) {
  SDL_Event sdl;
  // Does not wait: false means that SDL's queue has run empty.
  while (SDL_PollEvent(&sdl) == 1)
    if (translateSdlEvent(sdl, event))
      return true;
  return false;
}
