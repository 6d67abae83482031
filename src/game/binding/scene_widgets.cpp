/*
 * Carries out widget requests that name their target: each such call looks the node up afresh in
 * the scene, then changes or reads it directly. Calls meant for one kind of widget use a typed
 * lookup or a dynamic_cast, so a node of another class is passed over like a missing one. Stored
 * messages and event processing concern the scene as a whole and go to it without a lookup.
 */
#include "game/binding/scene_widgets.h"

#include "scene/camera_light.h"
#include "scene/scene.h"
#include "scene/widgets.h"

// Accepts a null node, so callers can pass the result of a lookup without testing it.
static void setFlag(Node *node, uint8_t flag, bool on) {
  if (node == nullptr)
    return;
  // Only the given bit changes. For flag 0x04 the inverted value is an int with all higher bits
  // set; the cast cuts it to 0xFB, which keeps the other seven bits.
  if (on)
    node->flags |= flag;
  else
    node->flags &= static_cast<uint8_t>(~flag);
}

void SceneWidgetBinding::setNodeVisible(const char *name, bool on) {
  setFlag(scene.findNodeByName(name), NODE_VISIBLE, on);
}

void SceneWidgetBinding::setNodeActive(const char *name, bool on) {
  setFlag(scene.findNodeByName(name), NODE_ACTIVE, on);
}

void SceneWidgetBinding::setNodeText(const char *name, const std::u16string &text) {
  writeNodeText(scene, scene.findNodeByName(name), text.c_str());
}

std::u16string SceneWidgetBinding::nodeText(const char *name) {
  Node *node = scene.findNodeByName(name);
  // An empty string can mean a missing node as well as an empty text; hasNode tells the two apart.
  return node != nullptr ? std::u16string(node->text) : std::u16string();
}

void SceneWidgetBinding::setNbChar(const char *name, int count) {
  if (TextBase *field = scene.findNodeAs<TextBase>(name))
    field->setNbChar(count);
}

void SceneWidgetBinding::selectChoice(const char *name, int choice) {
  if (OptionBase *option = scene.findNodeAs<OptionBase>(name))
    option->selectChoice(choice);
}

int SceneWidgetBinding::indexOfCurrentText(const char *name) {
  OptionBase *option = scene.findNodeAs<OptionBase>(name);
  // -1 stands for a name that is missing or is not an option, so it must be ruled out before the
  // result is used as an index.
  return option != nullptr ? option->indexOfCurrentText() : -1;
}

// The texture a widget shows in its normal state, whatever its class.
TextureId SceneWidgetBinding::stateTexture(const char *name) {
  Node *node = scene.findNodeByName(name);
  // A dynamic_cast of a null pointer gives null, so a missing node fails every test below and ends
  // at NO_TEXTURE.
  if (Graphic *g = dynamic_cast<Graphic *>(node))
    return g->stateTexture;
  if (Button *b = dynamic_cast<Button *>(node))
    return b->stateTextures[0];
  if (Option *o = dynamic_cast<Option *>(node))
    return o->stateTextures[0];
  if (Switch *s = dynamic_cast<Switch *>(node))
    return s->stateTextures[0];
  if (Text *t = dynamic_cast<Text *>(node))
    return t->stateTextures[0];
  return NO_TEXTURE;
}

// The same texture in every state of the widget.
void SceneWidgetBinding::setStateTextures(const char *name, TextureId id) {
  Node *node = scene.findNodeByName(name);
  if (Graphic *g = dynamic_cast<Graphic *>(node))
    g->setStateTexture(id);
  // A Graphic has a single texture, set above; the other four classes take one for each of the
  // states 0, 1 and 2.
  for (int state = 0; state < 3; ++state) {
    if (Button *b = dynamic_cast<Button *>(node))
      b->setStateTexture(id, state);
    if (Option *o = dynamic_cast<Option *>(node))
      o->setStateTexture(id, state);
    if (Switch *s = dynamic_cast<Switch *>(node))
      s->setStateTexture(id, state);
    if (Text *t = dynamic_cast<Text *>(node))
      t->setStateTexture(id, state);
  }
}

void SceneWidgetBinding::setNodeColor(const char *name, float r, float g, float b) {
  if (Node *node = scene.findNodeByName(name)) {
    node->colour[0] = r;
    node->colour[1] = g;
    node->colour[2] = b;
  }
}

float SceneWidgetBinding::worldColorRed(const char *name) {
  Node *node = scene.findNodeByName(name);
  // Reads worldColour, a different field from the colour that setNodeColor writes.
  return node != nullptr ? node->worldColour[0] : 0.0f;
}

void SceneWidgetBinding::setNodeX(const char *name, float x) {
  if (Node *node = scene.findNodeByName(name))
    node->position[0] = x;
}

void SceneWidgetBinding::setNodeY(const char *name, float y) {
  if (Node *node = scene.findNodeByName(name))
    node->position[1] = y;
}

bool SceneWidgetBinding::nodePosition(const char *name, float &x, float &y) {
  Node *node = scene.findNodeByName(name);
  // On failure x and y keep the values the caller gave them.
  if (node == nullptr)
    return false;
  x = node->position[0];
  y = node->position[1];
  return true;
}

bool SceneWidgetBinding::hasNode(const char *name) { return scene.findNodeByName(name) != nullptr; }

// A menu under a hidden or inactive group would stay unseen: the groups
// above it are shown and made active too.
void SceneWidgetBinding::showMenu(const char *name) {
  Node *node = scene.findNodeByName(name);
  if (node == nullptr)
    return;
  node->flags |= NODE_VISIBLE;
  // The climb ends at the node without a father. The menu itself gains only the visible flag; its
  // active flag stays as it was.
  for (Node *up = node->father; up != nullptr; up = up->father)
    up->flags |= NODE_VISIBLE | NODE_ACTIVE;
}

void SceneWidgetBinding::nextChoice(const char *name) {
  if (OptionBase *option = scene.findNodeAs<OptionBase>(name))
    option->nextChoice();
}

void SceneWidgetBinding::setCameraSize(const char *name, int width, int height) {
  if (CameraBase *camera = scene.findNodeAs<CameraBase>(name)) {
    camera->width = width;
    camera->height = height;
  }
}

bool SceneWidgetBinding::popStoredMessage(std::string &name) {
  // Each call takes one message off the queue, so a caller can loop until false; name is then left
  // unchanged.
  StoredMessage message = scene.popStoredMessage();
  // The end of the queue is the scene's empty message, told by its code: a
  // binding on a node without a name stores a real message with no name.
  if (message.code == STORED_MESSAGE_NONE)
    return false;
  name = message.name;
  return true;
}

void SceneWidgetBinding::processEvents(float dt) { scene.processEvents(dt); }
