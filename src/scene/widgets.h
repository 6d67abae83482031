// The drawable widgets: a behaviour class joined with a mesh part, and one
// texture per state. Their drawing and hit test against the model come
// with the drawing code; the transform update and the state textures are
// here.
#ifndef QUORVEL_SCENE_WIDGETS_H
#define QUORVEL_SCENE_WIDGETS_H

#include "scene/mesh.h"
#include "scene/widget_base.h"

// TextureId of a state that has no texture of its own.
const int NO_TEXTURE = -1;

// A behaviour joined with a mesh part. The part keeps the node's world
// matrix, which the node's children are placed in, and is drawn in the
// node's world colour.
template <class Behaviour> class MeshWidget : public Behaviour, public Mesh {
public:
  void updateTransform() override {
    this->composeWorld(world);
    setWorld(world, this->worldColour);
  }
  const Matrix4 *getWorldMatrix() const override { return &world; }
};

class Button : public MeshWidget<ButtonBase> {
public:
  int stateTextures[3] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // NORMAL, OVER, PRESS

  // States outside 0..2 are ignored.
  void setStateTexture(int textureId, int forState);
};

class Switch : public MeshWidget<SwitchBase> {
public:
  int stateTextures[4] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // ... PRESSED

  // States outside 0..3 are ignored.
  void setStateTexture(int textureId, int forState);
};

class Option : public MeshWidget<OptionBase> {
public:
  int stateTextures[3] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};

  void setStateTexture(int textureId, int forState);
};

class Text : public MeshWidget<TextBase> {
public:
  int stateTextures[4] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // ... FOCUS

  void setStateTexture(int textureId, int forState);
};

// A static picture: one texture in every state, no behaviour.
class Graphic : public MeshWidget<Node> {
public:
  int stateTexture = NO_TEXTURE;

  Graphic() { kind = KIND_WIDGET; }
  // A graphic has one slot: the texture is stored whatever the state.
  void setStateTexture(int textureId, int forState = 0);
};

#endif
