/*
 * Draws the menu widgets and tests the mouse against them through the current scene. A render
 * method settles the mesh's texture, then passes the widget to drawWidget as both node and mesh,
 * so the model is drawn before its text. Scene and renderer are looked up at the time of the call;
 * with either missing, a hit test answers false and no model is drawn.
 */
#include "scene/widgets.h"

#include "render/renderer.h"
#include "scene/camera_light.h"
#include "scene/menu_draw.h"
#include "scene/scene.h"

int stateTextureOf(const int *slots, int count, int state) {
  if (state < 0 || state >= count)
    return NO_TEXTURE;
  return slots[state];
}

Renderer *widgetRenderer() {
  Scene *scene = currentScene();
  return scene ? scene->getRenderer() : nullptr;
}

bool widgetHit(const Mesh &mesh, const Matrix4 &world, int x, int y) {
  Scene *scene = currentScene();
  Renderer *renderer = scene ? scene->getRenderer() : nullptr;
  if (!renderer)
    return false;
  // The camera is the node of id 1: the script creates it first.
  Node *node = scene->findNodeById(1);
  const CameraBase *camera = node && node->kind == KIND_CAMERA ? dynamic_cast<CameraBase *>(node) : nullptr;
  if (!camera)
    return false;
  Vector3 p;
  renderer->unproject(&p, static_cast<float>(x), static_cast<float>(y));
  return mesh.pick(world, p, *camera);
}

void drawWidget(Node &node, Mesh &mesh, float textDepth) {
  Scene *scene = currentScene();
  Renderer *renderer = scene ? scene->getRenderer() : nullptr;
  if (renderer) {
    mesh.setWorldMatrix(*renderer);
    mesh.render(renderer, menuDrawState().lightsSet != 0);
  }
  // A value of -1 means the node has no atlas entry, so its model is drawn without text.
  if (scene && node.value != -1)
    scene->drawNodeText(node, mesh.alpha, textDepth);
}

void Text::render() {
  int t = stateTextureOf(stateTextures, 4, state);
  if (t != NO_TEXTURE)
    texture = t;
  // An empty field draws its model only.
  if (text[0] == 0) {
    if (Renderer *renderer = widgetRenderer()) {
      setWorldMatrix(*renderer);
      Mesh::render(renderer, menuDrawState().lightsSet != 0);
    }
    return;
  }
  drawWidget(*this, *this, textDepth);
}

void Graphic::setStateTexture(int textureId, int) { stateTexture = textureId; }

void Graphic::render() {
  texture = stateTexture;
  drawWidget(*this, *this, textDepth);
}
