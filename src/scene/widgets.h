// The drawable widgets: a behaviour class joined with a mesh part and one
// texture per state. They draw their model with the texture of their
// state and then their text on top, and are hit by the mouse ray through
// their model as the scene's camera (the node of id 1) sees it.
#ifndef QUORVEL_SCENE_WIDGETS_H
#define QUORVEL_SCENE_WIDGETS_H

#include "scene/mesh.h"
#include "scene/widget_base.h"

// TextureId of a state that has no texture of its own.
const int NO_TEXTURE = -1;

// The texture of state in slots[0 .. count - 1], or NO_TEXTURE for a state
// outside them (any byte value may reach a node's state).
int stateTextureOf(const int *slots, int count, int state);

// What the widgets share of the drawing: the scene's renderer and whether
// the last scene draw enabled a light.
Renderer *widgetRenderer();
// Whether the mouse at window pixel (x, y) is over mesh placed by world,
// seen through the scene's camera.
bool widgetHit(const Mesh &mesh, const Matrix4 &world, int x, int y);
// Draws the mesh, then the node's text at depth (when it has an atlas
// entry and the scene a font for it).
void drawWidget(Node &node, Mesh &mesh, float textDepth);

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

// A widget with SLOTS state textures: the texture of its current state, when
// it has one, replaces the mesh's texture; otherwise the mesh keeps the one
// it had.
template <class Behaviour, int SLOTS> class StateWidget : public MeshWidget<Behaviour> {
public:
  int stateTextures[SLOTS];

  StateWidget() {
    for (int &t : stateTextures)
      t = NO_TEXTURE;
  }
  // States outside 0 .. SLOTS - 1 are ignored.
  void setStateTexture(int textureId, int forState) {
    if (forState >= 0 && forState < SLOTS)
      stateTextures[forState] = textureId;
  }
  bool hitTest(int x, int y) override { return widgetHit(*this, this->world, x, y); }
  void render() override {
    int t = stateTextureOf(stateTextures, SLOTS, this->state);
    if (t != NO_TEXTURE)
      this->texture = t;
    drawWidget(*this, *this, textDepthForDrawing());
  }

protected:
  virtual float textDepthForDrawing() const { return this->textDepth; }
};

// NORMAL, OVER, PRESS. A button draws its text at depth 0.
class Button : public StateWidget<ButtonBase, 3> {
protected:
  float textDepthForDrawing() const override { return 0.0f; }
};

// NORMAL, OVER, PRESS, PRESSED.
class Switch : public StateWidget<SwitchBase, 4> {};

// NORMAL, OVER, PRESS.
class Option : public StateWidget<OptionBase, 3> {};

// NORMAL, OVER, PRESS, FOCUS. An empty text draws the model only.
class Text : public StateWidget<TextBase, 4> {
public:
  void render() override;
};

// A static picture: one texture in every state (-1 draws the model
// untextured), no behaviour, never hit.
class Graphic : public MeshWidget<Node> {
public:
  int stateTexture = NO_TEXTURE;

  Graphic() { kind = KIND_WIDGET; }
  // A graphic has one slot: the texture is stored whatever the state.
  void setStateTexture(int textureId, int forState = 0);
  void render() override;
};

#endif
