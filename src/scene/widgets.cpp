#include "scene/widgets.h"

static void storeTexture(int *slots, int slotCount, int textureId, int state) {
  if (state >= 0 && state < slotCount)
    slots[state] = textureId;
}

void Button::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 3, textureId, forState);
}

void Switch::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 4, textureId, forState);
}

void Option::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 3, textureId, forState);
}

void Text::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 4, textureId, forState);
}

void Graphic::setStateTexture(int textureId, int) { stateTexture = textureId; }
