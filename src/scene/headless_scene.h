// A scene without a renderer: draws nothing and hands node texts to a
// TextEntryWriter when one is attached. Without one it numbers new atlas
// entries itself (0, 1, 2 ...), so that every rendered text has an entry of
// its own as it would with a font. Used by tests and by tools that build
// menus without a window.
#ifndef QUORVEL_SCENE_HEADLESS_SCENE_H
#define QUORVEL_SCENE_HEADLESS_SCENE_H

#include <vector>

#include "scene/scene.h"
#include "scene/text_entry_writer.h"

class HeadlessScene : public Scene {
public:
  explicit HeadlessScene(TextEntryWriter *writer = nullptr) : textWriter(writer) {}
  ~HeadlessScene() override;

  void render() override {}
  void setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) override;
  Renderer *getRenderer() override { return nullptr; }
  TextAtlas *getFont(int) override { return nullptr; }
  // Keeps the request; no font is opened.
  int addFont(const FontRequest &font) override;

  // The fonts asked for, in order.
  std::vector<FontRequest> fonts;

private:
  TextEntryWriter *textWriter;
  int nextEntry = 0;
};

#endif
