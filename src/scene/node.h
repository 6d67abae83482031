// The base of every object of the menu scene: a named node with a transform
// and a colour that animations drive, flags that hide or disable whole
// sub-trees, a state that the widgets' state machines change, and father,
// first-child and next-sibling links that form trees. Input reaches a node's
// siblings always and its children only while the node is shown and active.
// The walks along the trees (input delivery, the transform update) use an
// explicit work list, so neither long sibling chains nor deep trees use the
// call stack.
#ifndef QUORVEL_SCENE_NODE_H
#define QUORVEL_SCENE_NODE_H

#include <cstdint>
#include <vector>

#include "math/matrix4.h"

const int NODE_NAME_SIZE = 64;  // bytes, terminator included
const int NODE_TEXT_SIZE = 64;  // UTF-16 units, terminator included

// Bits of Node::flags.
enum NodeFlags : uint8_t {
  NODE_ACTIVE = 1,    // the node and its sub-tree receive input
  NODE_VISIBLE = 2,   // the node and its sub-tree are drawn and receive input
  NODE_MOVEABLE = 4,  // set and cleared by actions; nothing else reads it
  NODE_FOCUS = 8,     // a text field holds the keyboard focus
};

// Values of Node::state. State 3 is PRESSED for a switch that is on and
// FOCUS for a text field that has the keyboard focus.
struct NodeState {
  enum : uint8_t { NORMAL = 0, OVER = 1, PRESS = 2, PRESSED = 3, FOCUS = 3 };
};

// The class family of a node: also its draw pass and the scene's sort key.
enum NodeKind : int32_t {
  KIND_NONE = -1,
  KIND_CAMERA = 0,
  KIND_LIGHT = 1,
  KIND_WIDGET = 2,
  KIND_TEXT = 3,
};

// The thirteen animatable floats of a node, in this order.
enum AnimChannel : int32_t {
  TRANSLATION_X = 0,
  TRANSLATION_Y,
  TRANSLATION_Z,
  ROTATION_X,
  ROTATION_Y,
  ROTATION_Z,
  SCALE_X,
  SCALE_Y,
  SCALE_Z,
  COLOR_R,
  COLOR_G,
  COLOR_B,
  COLOR_A,
  ANIM_CHANNEL_COUNT
};

class Node {
public:
  char name[NODE_NAME_SIZE] = "";
  char16_t text[NODE_TEXT_SIZE] = u"";
  float position[3] = {0, 0, 0};
  float rotation[3] = {0, 0, 0};  // Euler angles, degrees
  float scale[3] = {1, 1, 1};
  float colour[4] = {1, 1, 1, 1};
  float worldColour[4] = {1, 1, 1, 1};
  int32_t id = 0;
  int32_t fontIndex = 0;
  uint8_t flags = NODE_ACTIVE | NODE_VISIBLE;
  uint8_t state = NodeState::NORMAL;
  // The text's font-atlas entry (-1 none yet, -2 reserve an editable entry),
  // or the current choice's value of an option selector.
  int32_t value = -1;
  Node *firstChild = nullptr;
  Node *nextSibling = nullptr;
  Node *father = nullptr;
  int32_t kind = KIND_NONE;

  Node() = default;
  Node(const Node &) = delete;
  Node &operator=(const Node &) = delete;

  // Clears the three links; the scene destroys the children itself.
  virtual ~Node();
  virtual void setState(int newState);
  // Copies at most 63 characters and stores value as the atlas entry.
  // Returns the number of characters kept (an option returns its choice
  // count instead).
  virtual int setText(const char16_t *newText, int newValue);
  // Recomputes this node's world matrix and colour from its father's. The
  // base node keeps no matrix of its own. updateTransforms walks the trees.
  virtual void updateTransform();
  // The node's own reaction to input; the delivery functions below carry
  // the input on to siblings and children.
  virtual void onMouseMove(int x, int y);
  virtual void onMouseUp(int x, int y, int button);
  virtual void onMouseDown(int x, int y, int button);
  virtual void onKeyUp(int key);
  virtual void onKeyDown(int key);
  virtual bool hitTest(int x, int y);
  virtual void render();
  // The matrix that children are placed in, or null for a node that gives
  // its children none.
  virtual const Matrix4 *getWorldMatrix() const;
  virtual int getNbChar() const;

  // Stores the name, cut to 63 characters with a message when longer.
  void setName(const char *newName);

  // The animatable float of a channel (AnimChannel order), or null for an
  // index outside 0..12.
  float *channel(int index);

  // Whether child may become the last child of this node: it exists, is not
  // this node, has no father yet and is not an ancestor of this node.
  bool canAdopt(const Node *child) const;
  // Appends child at the end of the child chain. Refused (false, with a
  // message) when canAdopt does not hold, leaving both trees unchanged.
  bool addChild(Node *child);
  void setFather(Node *newFather) { father = newFather; }

protected:
  // The shared world update: local = S x R x T, times the father's world
  // matrix when it has one; world colour likewise times the father's.
  void composeWorld(Matrix4 &world);

private:
  Node *lastChild = nullptr;  // end of the child chain, so appending is O(1)
};

// Runs visit on start and its later siblings, then on the sub-trees of
// those for which descend(node) holds (checked after the whole chain was
// visited), in the order a recursion "next sibling first, then first
// child" would: the siblings of a chain in order, then the chains below
// them from the last sibling back to the first.
template <class Visit, class Descend> void walkChains(Node &start, Visit visit, Descend descend) {
  std::vector<Node *> pending;  // visited nodes whose children are still to do
  auto visitChain = [&](Node *first) {
    for (Node *n = first; n; n = n->nextSibling) {
      visit(*n);
      pending.push_back(n);
    }
  };
  visitChain(&start);
  while (!pending.empty()) {
    Node *n = pending.back();
    pending.pop_back();
    if (n->firstChild && descend(*n))
      visitChain(n->firstChild);
  }
}

// Input delivery from start: each node's own reaction, its later siblings
// always, its sub-tree only while it and its ancestors are shown and
// active.
void deliverMouseMove(Node &start, int x, int y);
void deliverMouseUp(Node &start, int x, int y, int button);
void deliverMouseDown(Node &start, int x, int y, int button);
void deliverKeyUp(Node &start, int key);
void deliverKeyDown(Node &start, int key);
// The world update of start, its later siblings and all their sub-trees.
void updateTransforms(Node &start);

// True when the node and every ancestor carry NODE_VISIBLE (false for null).
bool isWidgetShown(const Node *node);
// True when the node and every ancestor carry NODE_ACTIVE (false for null).
bool isWidgetActive(const Node *node);

#endif
