// The font library's start and stop, once per process.
#include "render/text/text_atlas.h"

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

#include <cstdio>

namespace {
bool ttfStarted = false;
}

int startTtf() {
  if (ttfStarted)
    return 1;
  if (TTF_Init() == -1) {
    std::fprintf(stderr, "Couldn't initialize TTF: %s\n", SDL_GetError());
    return 0;
  }
  ttfStarted = true;
  return 1;
}

void stopTtf() {
  if (!ttfStarted)
    return;
  TTF_Quit();
  ttfStarted = false;
}
