#include "scene/headless_scene.h"

HeadlessScene::~HeadlessScene() = default;

void HeadlessScene::setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) {
  if (textWriter) {
    textWriter->writeText(text, id, fontIndex, nbChar);
    return;
  }
  if (id < 0)
    id = nextEntry++;
}
