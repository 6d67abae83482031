// TrueType strings rendered once into 256 x 256 atlas pages and drawn from
// there: as textured quads in the 3D scene (vertical colour gradient, drop
// shadow) or as 2D screen quads.
//
// Entry ids passed to the render calls: -1 makes a new entry, an existing id
// renders again into that entry's area (clipped to it) and keeps the id.
// Every call is harmless without a renderer or a font: it draws or stores
// nothing and returns the id it was given.
#ifndef QUORVEL_RENDER_TEXT_TEXT_ATLAS_H
#define QUORVEL_RENDER_TEXT_TEXT_ATLAS_H

#include <memory>
#include <vector>

#include "render/text/atlas_page.h"

class Renderer;
struct _TTF_Font;

// Starts the font library once per process: 1 when started (or already
// running), 0 with "Couldn't initialize TTF: %s\n" on the error stream.
int startTtf();
void stopTtf();

class TextAtlas {
public:
  TextAtlas() = default;
  ~TextAtlas();
  TextAtlas(const TextAtlas &) = delete;
  TextAtlas &operator=(const TextAtlas &) = delete;

  // Keeps the renderer; the result of startTtf.
  int bind(Renderer *renderer);
  // 1 when the font opened (normal style); 0 with a message naming the
  // file otherwise, and no font.
  int openFont(const char *file, int size);
  void closeFont();

  // The entry id holding the text (see above); -1 when a new entry could not
  // be made (no font, empty text, no page can hold it).
  int renderUtf8(const char *text, int id);
  int renderUtf16(const char16_t *text, int id);
  // An entry for an editable text of up to `characters` characters, or -1.
  int reserve(int characters);
  // Makes or frees the texture of the page holding the entry, or of every
  // page when id is -1.
  void uploadPages(int id);
  void releasePages(int id);

  // x, y: where the text starts, or the corner of the box it is centred in.
  // drawText works in the current world transform at depth z, y upwards;
  // blitText in screen pixels.
  void drawText(int id, int x, int y, int boxWidth, int boxHeight, int centreX, int centreY, float alpha,
                float z);
  void blitText(int id, int x, int y, int boxWidth, int boxHeight, int centreX, int centreY);

  // Deletes every page (texture and entries) and closes the font.
  void clear();

  // The string as a new entry: the last page, else a new one; -1 when even
  // an empty page cannot hold it.
  int addEntry(const AtlasImage &image);
  // The entry and its page, or null; valid until the next entry is made.
  const AtlasEntry *findEntry(int id, const AtlasPage **page = nullptr) const;

  Renderer *renderer = nullptr;
  _TTF_Font *font = nullptr;
  std::vector<std::unique_ptr<AtlasPage>> pages;  // in creation order
  int style = 0;
  int size = 0;  // points
  // Set by the owner.
  float bottomColor[3] = {1, 1, 1};
  float topColor[3] = {1, 1, 1};
  float alphaScale = 1.0f;
  float shadowColor[3] = {0, 0, 0};
  int shadowDx = 0, shadowDy = 0;  // no shadow unless both are non-zero

private:
  int store(const AtlasImage &image, int id);
  AtlasPage *pageHolding(int id);
};

#endif
