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

class Button : public ButtonBase, public Mesh {
public:
  int stateTextures[3] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // NORMAL, OVER, PRESS

  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
  // States outside 0..2 are ignored.
  void setStateTexture(int textureId, int forState);
};

class Switch : public SwitchBase, public Mesh {
public:
  int stateTextures[4] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // ... PRESSED

  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
  // States outside 0..3 are ignored.
  void setStateTexture(int textureId, int forState);
};

class Option : public OptionBase, public Mesh {
public:
  int stateTextures[3] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};

  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
  void setStateTexture(int textureId, int forState);
};

class Text : public TextBase, public Mesh {
public:
  int stateTextures[4] = {NO_TEXTURE, NO_TEXTURE, NO_TEXTURE, NO_TEXTURE};  // ... FOCUS

  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
  void setStateTexture(int textureId, int forState);
};

// A static picture: one texture in every state, no behaviour.
class Graphic : public Node, public Mesh {
public:
  int stateTexture = NO_TEXTURE;

  Graphic() { kind = KIND_WIDGET; }
  void updateTransform() override;
  const Matrix4 *getWorldMatrix() const override { return &world; }
  // A graphic has one slot: the texture is stored whatever the state.
  void setStateTexture(int textureId, int forState = 0);
};

#endif
