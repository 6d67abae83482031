/*
 * Reads SDL's X11 connections and windows, and opens a separate connection to the same server on
 * demand.
 */
#include "game/desktop/game_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

GameWindows gameWindows() {
  GameWindows found;
  SDL_SysWMinfo info;
  // SDL_GetWMInfo checks this version, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  // The x11 fields are valid only for this subsystem; otherwise the result keeps its null and zero
  // defaults.
  if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
    return found;
  found.display = info.info.x11.display;
  found.graphics = info.info.x11.gfxdisplay;
  found.drawn = info.info.x11.window;
  found.fullScreen = info.info.x11.fswindow;
  found.managed = info.info.x11.wmwindow;
  found.lock = info.info.x11.lock_func;
  found.unlock = info.info.x11.unlock_func;
  return found;
}

Display *GameDisplay::connect() {
  if (side == nullptr) {
    const GameWindows sdl = gameWindows();
    // A failed open leaves side null, so the next connect() tries again.
    side = XOpenDisplay(sdl.display != nullptr ? DisplayString(sdl.display) : nullptr);
  }
  return side;
}

void GameDisplay::close() {
  if (side != nullptr)
    XCloseDisplay(side);
  // Cleared so that the destructor does not close it a second time and connect() can open a new
  // one.
  side = nullptr;
}
