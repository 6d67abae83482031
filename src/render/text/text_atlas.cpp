// The font, rendering strings into entries, and the pages' textures.
#include "render/text/text_atlas.h"

#include "render/text/font_text.h"
#include "render/text/text_slant.h"
#include "file/file_bytes.h"
#include "file/file_limits.h"

#include <cerrno>
#include <SDL/SDL.h>
#include <SDL/SDL_ttf.h>

#include <cstdio>

namespace {

uint32_t readPixel(const SDL_Surface *s, int x, int y) {
  const uint8_t *p =
      static_cast<const uint8_t *>(s->pixels) + size_t(y) * s->pitch + size_t(x) * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
  case 1: return p[0];
  case 2: return *reinterpret_cast<const uint16_t *>(p);
  case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  default: return *reinterpret_cast<const uint32_t *>(p);
  }
}

// The string's coverage, whatever pixel layout the font library chose.
AtlasImage imageOf(SDL_Surface *s) {
  AtlasImage image;
  if (!s || s->w <= 0 || s->h <= 0 || SDL_LockSurface(s) != 0)
    return image;
  image.width = s->w;
  image.height = s->h;
  image.alpha.resize(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++) {
      uint8_t r, g, b, a;
      SDL_GetRGBA(readPixel(s, x, y), s->format, &r, &g, &b, &a);
      image.alpha[size_t(y) * size_t(s->w) + size_t(x)] = a;
    }
  SDL_UnlockSurface(s);
  return image;
}

const SDL_Color WHITE = {255, 255, 255, 0};

// An italic string is rendered upright and slanted afterwards (see
// text_slant.h). The font is turned upright once, when the first italic
// string is rendered, and the atlas's style keeps saying italic: the font
// library drops its glyph cache at every change of style.
template <typename Render> AtlasImage renderStyled(TTF_Font *font, int *style, Render render) {
  const int fontStyle = TTF_GetFontStyle(font);
  if (fontStyle & TTF_STYLE_ITALIC) {
    *style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(font, fontStyle & ~TTF_STYLE_ITALIC);
  }
  SDL_Surface *s = render();
  AtlasImage image = imageOf(s);
  if (s)
    SDL_FreeSurface(s);
  return (*style & TTF_STYLE_ITALIC) ? slantImage(image, ITALIC_SLOPE) : image;
}

}  // namespace

TextAtlas::~TextAtlas() { clear(); }

int TextAtlas::bind(Renderer *r) {
  renderer = r;
  return startTtf();
}

int TextAtlas::openFont(const char *file, int points) {
  closeFont();
  if (!file || !TTF_WasInit()) {
    std::fprintf(stderr, "Couldn't open font %s: %s\n", file ? file : "(none)",
                 file ? "the font library is not started" : "no file name");
    return 0;
  }
  // SDL_ttf reads the file itself: a pipe in its place would block it and
  // a device never end, so only a regular file within the limit is passed.
  FileReadStatus status = checkRegularFile(file, FONT_FILE_MAX_BYTES);
  if (status != FILE_READ_OK) {
    TTF_SetError("%s", fileReadProblem(status, FONT_FILE_MAX_BYTES, errno).c_str());
    std::fprintf(stderr, "Couldn't open font %s: %s\n", file, TTF_GetError());
    return 0;
  }
  font = TTF_OpenFont(file, points);
  if (!font) {
    std::fprintf(stderr, "Couldn't open font %s: %s\n", file, TTF_GetError());
    return 0;
  }
  size = points;
  TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
  style = 0;
  return 1;
}

void TextAtlas::closeFont() {
  if (font && TTF_WasInit())
    TTF_CloseFont(font);
  font = nullptr;
}

int TextAtlas::renderUtf8(const char *text, int id) {
  if (!font || !text)
    return id;
  return store(renderStyled(font, &style, [&] { return TTF_RenderUTF8_Blended(font, text, WHITE); }), id);
}

int TextAtlas::renderUtf16(const char16_t *text, int id) {
  if (!font || !text)
    return id;
  std::vector<uint16_t> units = basicPlaneText(text);
  return store(
      renderStyled(font, &style, [&] { return TTF_RenderUNICODE_Blended(font, units.data(), WHITE); }), id);
}

// A new entry for -1; any other id is rendered into its own entry. Nothing
// rendered (an empty text) leaves a new id at -1 and empties an existing
// entry, so an edited text that became empty no longer shows the old one.
int TextAtlas::store(const AtlasImage &image, int id) {
  if (id == -1)
    return image.width > 0 ? addEntry(image) : -1;
  if (AtlasPage *page = pageHolding(id))
    page->update(image, id);
  return id;
}

int TextAtlas::addEntry(const AtlasImage &image) {
  if (!pages.empty()) {
    int id = pages.back()->pack(image);
    if (id != -1)
      return id;
  }
  auto page = std::make_unique<AtlasPage>();
  int id = page->pack(image);
  if (id != -1)
    pages.push_back(std::move(page));
  return id;
}

int TextAtlas::reserve(int characters) {
  if (!font || characters < 0)
    return -1;
  int a = static_cast<int>(size * 1.1);
  long long wide = static_cast<long long>(a) * static_cast<long long>(characters * 1.5);
  // More than a page's worth of pixels can never be placed.
  if (wide > ATLAS_PAGE_SIZE * ATLAS_PAGE_SIZE)
    return -1;
  int width = static_cast<int>(wide), height = a + 1;
  if (!pages.empty()) {
    int id = pages.back()->reserve(width, height);
    if (id != -1)
      return id;
  }
  auto page = std::make_unique<AtlasPage>();
  int id = page->reserve(width, height);
  if (id != -1)
    pages.push_back(std::move(page));
  return id;
}

void TextAtlas::uploadPages(int id) {
  for (auto &page : pages)
    if (id == -1 || page->find(id))
      page->upload(renderer);
}

void TextAtlas::releasePages(int id) {
  for (auto &page : pages)
    if (id == -1 || page->find(id))
      page->release(renderer);
}

void TextAtlas::clear() {
  for (auto &page : pages)
    page->release(renderer);
  pages.clear();
  closeFont();
}

const AtlasEntry *TextAtlas::findEntry(int id, const AtlasPage **page) const {
  for (const auto &p : pages)
    if (const AtlasEntry *e = p->find(id)) {
      if (page)
        *page = p.get();
      return e;
    }
  return nullptr;
}

AtlasPage *TextAtlas::pageHolding(int id) {
  for (auto &p : pages)
    if (p->find(id))
      return p.get();
  return nullptr;
}
