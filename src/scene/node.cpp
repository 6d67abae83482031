#include "scene/node.h"

#include <cstdio>

#include "scene/text16.h"

Node::~Node() {
  firstChild = nullptr;
  nextSibling = nullptr;
  father = nullptr;
}

void Node::setState(int newState) { state = static_cast<uint8_t>(newState); }

int Node::setText(const char16_t *newText, int newValue) {
  int n = copyText16(text, NODE_TEXT_SIZE, newText);
  value = newValue;
  return n;
}

void Node::updateTransform() { updateSiblingAndChildren(); }

void Node::onMouseMove(int x, int y) {
  forwardInput([=](Node &n) { n.onMouseMove(x, y); });
}

void Node::onMouseUp(int x, int y, int button) {
  forwardInput([=](Node &n) { n.onMouseUp(x, y, button); });
}

void Node::onMouseDown(int x, int y, int button) {
  forwardInput([=](Node &n) { n.onMouseDown(x, y, button); });
}

void Node::onKeyUp(int key) {
  forwardInput([=](Node &n) { n.onKeyUp(key); });
}

void Node::onKeyDown(int key) {
  forwardInput([=](Node &n) { n.onKeyDown(key); });
}

bool Node::hitTest(int, int) { return false; }

void Node::render() {}

const Matrix4 *Node::getWorldMatrix() const { return nullptr; }

int Node::getNbChar() const { return 0; }

void Node::setName(const char *newName) {
  bool truncated = false;
  copyName(name, NODE_NAME_SIZE, newName, &truncated);
  if (truncated)
    fprintf(stderr, "Node name \"%s...\" is longer than %d characters: cut\n", name,
            NODE_NAME_SIZE - 1);
}

float *Node::channel(int index) {
  if (index < 0 || index >= ANIM_CHANNEL_COUNT)
    return nullptr;
  if (index < 3)
    return &position[index];
  if (index < 6)
    return &rotation[index - 3];
  if (index < 9)
    return &scale[index - 6];
  return &colour[index - 9];
}

bool Node::canAdopt(const Node *child) const {
  if (!child || child == this || child->father)
    return false;
  for (const Node *a = father; a; a = a->father)
    if (a == child)
      return false;
  return true;
}

bool Node::addChild(Node *child) {
  if (!canAdopt(child)) {
    fprintf(stderr, "Node \"%s\" cannot take \"%s\" as a child: %s\n", name,
            child ? child->name : "(null)",
            !child ? "no node"
            : child->father ? "it already has a father"
                            : "it would become its own ancestor");
    return false;
  }
  if (!firstChild) {
    firstChild = child;
    return true;
  }
  Node *last = firstChild;
  while (last->nextSibling)
    last = last->nextSibling;
  last->nextSibling = child;
  return true;
}

void Node::composeWorld(Matrix4 &world) {
  world.setIdentity();
  world.scale(scale[0], scale[1], scale[2]);
  world.rotateEuler(rotation[0], rotation[1], rotation[2]);
  world.translate(position[0], position[1], position[2]);
  for (int i = 0; i < 4; i++)
    worldColour[i] = colour[i];
  const Matrix4 *fatherWorld = father ? father->getWorldMatrix() : nullptr;
  if (!fatherWorld)
    return;
  world = world * *fatherWorld;
  for (int i = 0; i < 4; i++)
    worldColour[i] *= father->worldColour[i];
}

void Node::updateSiblingAndChildren() {
  if (nextSibling)
    nextSibling->updateTransform();
  if (firstChild)
    firstChild->updateTransform();
}

bool Node::passesInputToChildren() const {
  if (!(flags & NODE_VISIBLE) || !(flags & NODE_ACTIVE))
    return false;
  return !father || (isWidgetShown(father) && isWidgetActive(father));
}

bool isWidgetShown(const Node *node) {
  if (!node)
    return false;
  for (const Node *n = node; n; n = n->father)
    if (!(n->flags & NODE_VISIBLE))
      return false;
  return true;
}

bool isWidgetActive(const Node *node) {
  if (!node)
    return false;
  for (const Node *n = node; n; n = n->father)
    if (!(n->flags & NODE_ACTIVE))
      return false;
  return true;
}
