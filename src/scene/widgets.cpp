#include "scene/widgets.h"

// Each drawable widget keeps its world matrix in its mesh part, and the
// mesh is drawn in the node's world colour.

static void storeTexture(int *slots, int slotCount, int textureId, int state) {
  if (state >= 0 && state < slotCount)
    slots[state] = textureId;
}

void Button::updateTransform() {
  composeWorld(world);
  setWorld(world, worldColour);
  updateSiblingAndChildren();
}

void Button::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 3, textureId, forState);
}

void Switch::updateTransform() {
  composeWorld(world);
  setWorld(world, worldColour);
  updateSiblingAndChildren();
}

void Switch::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 4, textureId, forState);
}

void Option::updateTransform() {
  composeWorld(world);
  setWorld(world, worldColour);
  updateSiblingAndChildren();
}

void Option::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 3, textureId, forState);
}

void Text::updateTransform() {
  composeWorld(world);
  setWorld(world, worldColour);
  updateSiblingAndChildren();
}

void Text::setStateTexture(int textureId, int forState) {
  storeTexture(stateTextures, 4, textureId, forState);
}

void Graphic::updateTransform() {
  composeWorld(world);
  setWorld(world, worldColour);
  updateSiblingAndChildren();
}

void Graphic::setStateTexture(int textureId, int) { stateTexture = textureId; }
