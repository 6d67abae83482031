// SDL 1.2's event queue as the game's event source.
#ifndef QUORVEL_GAME_SDL_EVENTS_H
#define QUORVEL_GAME_SDL_EVENTS_H

#include "game/rules/game_input.h"

union SDL_Event;

// The game's form of an SDL event; false for a kind the game does not
// read (it is then dropped).
bool translateSdlEvent(const SDL_Event &sdl, InputEvent &event);

// Polls SDL_PollEvent, skipping the kinds the game does not read. Needs
// SDL's video (and so its event) subsystem started.
class SdlEventSource : public EventSource {
public:
  bool poll(InputEvent &event) override;
};

#endif
