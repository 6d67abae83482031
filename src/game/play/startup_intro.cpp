// The start-up intro: the turning logo (only while the game is starting),
// then the title picture, which Escape or a mouse button skips.
#include "game/play/game_runtime.h"

#include <SDL.h>

#include "game/desktop/signals.h"
#include "intro/logo_intro.h"
#include "intro/title_picture.h"
#include "render/renderer.h"

namespace {

const char *const TITLE_PICTURE_PATH = "data/pentals.png";
const TextureId TITLE_TEXTURE_BASE = 900;
const float TITLE_SPEED = 0.01f;

// Gives a close request taken by the intro back to the game's own loop.
void passQuitOn() {
  SDL_Event quit;
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// True when the window was asked to close, or a quit signal came, during
// the logo.
bool playLogo(Renderer &renderer) {
  // The logo draws with its own projection; the game's comes back after it.
  const float focal = renderer.focalLength, nearPlane = renderer.nearPlane, farPlane = renderer.farPlane;
  LogoIntro logo;
  logo.setRenderer(&renderer);
  logo.timer.start();
  // A device that cannot draw the logo's effects goes straight on to the
  // title picture.
  if (logo.init())
    while (logo.frame() == 0 && !quitSignalled()) {
    }
  logo.cleanup();
  renderer.focalLength = focal;
  renderer.nearPlane = nearPlane;
  renderer.farPlane = farPlane;
  return logo.quitRequested || quitSignalled();
}

// Escape or a mouse button skips the picture; so does a request to close
// the window or a quit signal, which is then passed on to the game.
bool titleSkipped(bool *quit) {
  bool skip = false;
  if (quitSignalled())
    skip = *quit = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT)
      skip = *quit = true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
      skip = true;
    if (event.type == SDL_MOUSEBUTTONDOWN)
      skip = true;
  }
  return skip;
}

bool playTitlePicture(Renderer &renderer) {
  TitlePicture picture;
  TitlePictureState state;
  picture.setRenderer(&renderer);
  picture.setTextureBase(TITLE_TEXTURE_BASE);
  picture.start(&state, 0, TITLE_SPEED, TITLE_PICTURE_PATH, 0);
  int done = 0;
  bool skipped = false, quit = false;
  while (done == 0 && !skipped) {
    skipped = titleSkipped(&quit);
    renderer.clear();
    done = picture.frame(&state);
    if (done)
      picture.freePixels(&state);
    renderer.present();
  }
  if (done == 0) {
    picture.freePixels(&state);
    picture.freeTiles();
  }
  renderer.clear();
  renderer.present();
  return quit;
}

}  // namespace

void runStartupIntro(Renderer &renderer, int *appState) {
  bool quit = false;
  if (*appState == STARTUP) {
    quit = playLogo(renderer);
    *appState = MENUS;
  }
  if (!quit)
    quit = playTitlePicture(renderer);
  if (quit)
    passQuitOn();
  *appState = MENUS;
}
