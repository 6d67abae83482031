// Strings for the reference (reference_text.h).
#include "reference_text.h"

#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

TextImage renderText(const std::string &fontPath, int points, int style, const std::string &text,
                     std::string *problem) {
  TextImage out;
  // The library is started only when it is not already running, and it stays running afterwards,
  // so later calls skip this step.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    *problem = std::string("the font library cannot start: ") + TTF_GetError();
    return out;
  }
  TTF_Font *font = TTF_OpenFont(fontPath.c_str(), points);
  if (!font) {
    *problem = "the font " + fontPath + " cannot be opened: " + TTF_GetError();
    return out;
  }
  TTF_SetFontStyle(font, style);
  const SDL_Color white = {255, 255, 255, 0};
  SDL_Surface *s = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  TTF_CloseFont(font);
  // A null surface short-circuits the test, so the lock is tried only on a real one. The font is
  // already closed here, because the rendered surface does not depend on it.
  if (!s || SDL_LockSurface(s) != 0) {
    *problem = "\"" + text + "\" cannot be rendered: " + TTF_GetError();
    if (s)
      SDL_FreeSurface(s);
    return out;
  }
  out.width = s->w, out.height = s->h;
  out.coverage.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++) {
      // The pitch counts bytes and may exceed width * 4, so the row's address is worked out in
      // bytes before it is read as 32-bit pixels.
      uint32_t p = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) +
                                                      static_cast<size_t>(y) * s->pitch)[x];
      uint8_t r, g, b, a;
      SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
      out.coverage[static_cast<size_t>(y) * static_cast<size_t>(s->w) + static_cast<size_t>(x)] = a;
    }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return out;
}
