/*
 * Links nodes into trees, composes their world transforms and decides which nodes input reaches.
 * addChild joins the child chain, while the upward father link is set separately; canAdopt,
 * composeWorld and the flag checks climb or read that link. Input and transform updates share
 * walkChains, which visits a node before its children, so composeWorld finds the father's matrix
 * and colour already updated.
 */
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

void Node::updateTransform() {}

void Node::onMouseMove(int, int) {}

void Node::onMouseUp(int, int, int) {}

void Node::onMouseDown(int, int, int) {}

void Node::onKeyUp(int) {}

void Node::onKeyDown(int) {}

bool Node::hitTest(int, int) { return false; }

void Node::render() {}

// With null here, composeWorld treats a child of this node as if it had no father.
const Matrix4 *Node::getWorldMatrix() const { return nullptr; }

int Node::getNbChar() const { return 0; }

void Node::setName(const char *newName) {
  bool truncated = false;
  copyName(name, NODE_NAME_SIZE, newName, &truncated);
  if (truncated)
    fprintf(stderr, "Node name \"%s...\" is longer than %d characters: cut\n", name, NODE_NAME_SIZE - 1);
}

// Each group's first index is subtracted to get the array element: 7 gives scale[1], and 12 gives
// colour[3].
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
  // Adopting an ancestor would close a loop, and the walks up and down the tree would not end.
  for (const Node *a = father; a; a = a->father)
    if (a == child)
      return false;
  return true;
}

// Leaves child->father null. The caller must follow with setFather, since until then canAdopt
// would accept the same child again.
bool Node::addChild(Node *child) {
  if (!canAdopt(child)) {
    fprintf(stderr, "Node \"%s\" cannot take \"%s\" as a child: %s\n", name, child ? child->name : "(null)",
            !child          ? "no node"
            : child->father ? "it already has a father"
                            : "it would become its own ancestor");
    return false;
  }
  // The cached end is checked against the chain, so a chain that someone
  // linked by hand is still appended to at its true end.
  Node *last = lastChild && !lastChild->nextSibling && lastChild->father == this ? lastChild : firstChild;
  // Stops at once when the cached end was good; otherwise it walks the whole chain from
  // firstChild.
  while (last && last->nextSibling)
    last = last->nextSibling;
  if (last)
    last->nextSibling = child;
  else
    firstChild = child;
  lastChild = child;
  return true;
}

void Node::composeWorld(Matrix4 &world) {
  world.setIdentity();
  world.scale(scale[0], scale[1], scale[2]);
  world.rotateEuler(rotation[0], rotation[1], rotation[2]);
  world.translate(position[0], position[1], position[2]);
  // Set before the early return below, so a node without a father matrix shows its own colour.
  for (int i = 0; i < 4; i++)
    worldColour[i] = colour[i];
  const Matrix4 *fatherWorld = father ? father->getWorldMatrix() : nullptr;
  if (!fatherWorld)
    return;
  // The local matrix stands on the left because points are row vectors: the node's own transform
  // applies first, then its father's.
  world = world * *fatherWorld;
  // Alpha 0.5 under a father's 0.5 gives 0.25.
  for (int i = 0; i < 4; i++)
    worldColour[i] *= father->worldColour[i];
}

// The walk reaches a child only through a father that passed input on, so
// below the first chain a node's own flags decide; the first chain's
// ancestors are checked once.
template <class React> static void deliver(Node &start, React react) {
  const Node *top = start.father;
  // The null test comes first because isWidgetShown(nullptr) is false, which would cut off the
  // children of every root.
  const bool topPasses = !top || (isWidgetShown(top) && isWidgetActive(top));
  walkChains(start, react, [&](const Node &n) {
    // Read after the node's whole chain has reacted, so a handler that clears a flag also stops
    // this same input from going below.
    if (!(n.flags & NODE_VISIBLE) || !(n.flags & NODE_ACTIVE))
      return false;
    return n.father != top || topPasses;
  });
}

void deliverMouseMove(Node &start, int x, int y) {
  deliver(start, [=](Node &n) { n.onMouseMove(x, y); });
}

void deliverMouseUp(Node &start, int x, int y, int button) {
  deliver(start, [=](Node &n) { n.onMouseUp(x, y, button); });
}

void deliverMouseDown(Node &start, int x, int y, int button) {
  deliver(start, [=](Node &n) { n.onMouseDown(x, y, button); });
}

void deliverKeyUp(Node &start, int key) {
  deliver(start, [=](Node &n) { n.onKeyUp(key); });
}

void deliverKeyDown(Node &start, int key) {
  deliver(start, [=](Node &n) { n.onKeyDown(key); });
}

void updateTransforms(Node &start) {
  // Descends regardless of flags, so hidden nodes have current matrices when they are shown again.
  walkChains(
      start, [](Node &n) { n.updateTransform(); }, [](const Node &) { return true; });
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
