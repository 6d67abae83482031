/*
 * Numbers fonts by their position in the list and, when no writer takes the text, entries by a
 * counter.
 */
#include "scene/headless_scene.h"

HeadlessScene::~HeadlessScene() = default;

void HeadlessScene::setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) {
  if (textWriter) {
    textWriter->writeText(text, id, fontIndex, nbChar);
    return;
  }
  // An id of 0 or more is kept, so a changed text reuses its entry.
  if (id < 0)
    id = nextEntry++;
}

int HeadlessScene::addFont(const FontRequest &font) {
  fonts.push_back(font);
  return static_cast<int>(fonts.size()) - 1;
}
