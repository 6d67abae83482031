// The scene manager: owns every node of the menu scene, finds nodes and
// animations by id and name, queues events, runs the event-to-action
// bindings that the menu script declared, queues messages for the game,
// passes mouse and key input to the node trees and, once per frame,
// advances the playing animations and the node transforms. Drawing, text
// rendering, the renderer and the fonts belong to a concrete subclass.
#ifndef QUORVEL_SCENE_SCENE_H
#define QUORVEL_SCENE_SCENE_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/animation.h"
#include "scene/font_request.h"
#include "scene/node.h"

class Renderer;
class TextAtlas;
class TextBase;

// Holds the address of the one scene of the process in instance, so that
// widgets can post events without a reference to it.
class SceneSingleton {
public:
  static SceneSingleton *instance;

  SceneSingleton() { instance = this; }
  SceneSingleton(const SceneSingleton &) = delete;
  SceneSingleton &operator=(const SceneSingleton &) = delete;
  virtual ~SceneSingleton();
};

enum EventCode : int32_t {
  EVENT_BEGIN = 0,
  EVENT_ANIM_BEGIN = 1,
  EVENT_ANIM_END = 2,
  EVENT_STATE_NORMAL = 3,
  EVENT_STATE_OVER = 4,
  EVENT_STATE_PRESS = 5,
  EVENT_STATE_PRESSED = 6,
  EVENT_STATE_FOCUS = 7,
  EVENT_RESTART = 8,
  EVENT_CHANGOPT = 9,
};

enum ActionCode : int32_t {
  ACTION_ANIM = 0,
  ACTION_VISIBLE = 1,
  ACTION_INVISIBLE = 2,
  ACTION_ACTIVE = 3,
  ACTION_INACTIVE = 4,
  ACTION_MOVEABLE = 5,
  ACTION_UNMOVEABLE = 6,
  ACTION_FOCUS = 7,
  ACTION_UNFOCUS = 8,
  ACTION_CHGSTATE = 9,
  ACTION_STORE = 10,
};

struct Event {
  int32_t objectId = -1;  // node id, animation id, or 0 for BEGIN and RESTART
  int32_t code = -1;      // EventCode
  int32_t param = 0;      // choice index of EVENT_CHANGOPT, else 0
};

struct EventBinding {
  int32_t targetId = 0;  // node or animation id
  int32_t action = 0;    // ActionCode
  int32_t value = 0;
  Event event;
};

const int STORED_NAME_SIZE = 64;
// The code of the empty message that popStoredMessage returns when the queue
// is empty; every stored message carries an event code 0 or above.
const int32_t STORED_MESSAGE_NONE = -1;

struct StoredMessage {
  int32_t code = STORED_MESSAGE_NONE;  // the code of the event that fired
  int32_t value = 0;                   // the binding's value
  char name[STORED_NAME_SIZE] = "";    // target node or animation; "" when empty
};

// The animations that play together; only the first of the queue plays.
// The queue holds indices into the scene's animation array, which only
// grows, so entries stay valid whatever is added later.
struct PlayingGroup {
  int32_t groupId = 0;
  float elapsed = 0.0f;  // milliseconds since the current animation started
  std::deque<size_t> queue;
};

// The order of the node array: by kind compared as unsigned (KIND_NONE
// last), then shorter text first. False when either is null.
bool widgetDrawOrderLess(const Node *a, const Node *b);

class Scene : public SceneSingleton {
public:
  Scene();
  ~Scene() override;

  // Destroys every node, empties every container, forgets the focused
  // field and restarts ids at 1.
  virtual void clear();
  virtual void render() = 0;
  // Gives the node the next id, links it as the last child of the first
  // node named fatherName (when not empty and found) and inserts it into
  // the node array in its order. Returns 0 when linked under a father, 1 when it
  // became a root, -1 (and the scene takes nothing) for a null node or one
  // already in the scene. The scene owns the node from then on.
  virtual int addNode(Node *node, const char *fatherName);
  // Renders text into font fontIndex's atlas entry id (-1 a new entry, -2
  // a reserved entry sized for nbChar characters, 0 or more re-rendered in
  // place) and may change id.
  virtual void setNodeText(const char16_t *text, int &id, int fontIndex, int nbChar) = 0;
  virtual Renderer *getRenderer() = 0;
  virtual TextAtlas *getFont(int index) = 0;
  // Appends a font to the scene's font list and returns its index (the
  // k-th font added has index k). A scene without fonts keeps none and
  // returns -1.
  virtual int addFont(const FontRequest &font);
  // Draws the node's atlas entry (its value) with its font, centred on the
  // node's origin in the current world transform, at depth z. Nothing in a
  // scene without fonts.
  virtual void drawNodeText(const Node &node, float alpha, float z);

  int nextNodeId() { return nextId++; }

  // Makes child the last child of father. Nothing when either id is
  // unknown; refused with a message when the child already has a father or
  // the link would make a node its own ancestor.
  void setFatherById(int childId, int fatherId);
  Node *findNodeById(int id) const;
  Node *findNodeByName(const char *name) const;
  // The node of that name as class T; null with a message when a node of
  // that name exists but is of another class.
  template <class T> T *findNodeAs(const char *name) const;

  // Appends a deep copy that gets the next id; returns that id.
  int addAnimation(const Animation &animation);
  Animation *findAnimationById(int id);
  Animation *findAnimationByName(const char *name);

  void addBinding(Event event, int action, int targetId, int value);
  // Appends an event; returns the queue length after the append.
  int postEvent(int objectId, int code, int param);
  // Handles the events queued when the call begins (the ones their actions
  // post wait for the next call), then advances the animations and the
  // transforms by dt milliseconds.
  void processEvents(float dt);
  // The oldest stored message, or the empty one {-1, 0, ""}. The end of
  // the queue is told by the code (STORED_MESSAGE_NONE), not by the name:
  // a binding on a node without a name stores a message with an empty name.
  StoredMessage popStoredMessage();

  void startAnimation(int animationId, int groupId);
  void updateAnimations(float dt);

  void dispatchMouseMove(int x, int y);
  void dispatchMouseUp(int x, int y, int button);
  void dispatchMouseDown(int x, int y, int button);
  void dispatchKeyUp(int key);
  void dispatchKeyDown(int key);

  // The text field that holds the keyboard focus, and the text it had when
  // it took the focus or last committed an edit.
  TextBase *focusedField() const { return focused; }
  void setFocusedField(TextBase *field) { focused = field; }
  char16_t *savedText() { return saved; }

  // Read-only views for the drawing code and the tests.
  const std::vector<std::unique_ptr<Node>> &nodeList() const { return nodes; }
  const std::vector<Animation> &animationList() const { return animations; }
  const std::vector<EventBinding> &bindingList() const { return bindings; }
  const std::deque<PlayingGroup> &playingGroups() const { return groups; }
  const std::deque<Event> &pendingEvents() const { return events; }
  // Sorts the node array with widgetDrawOrderLess (the script loader does
  // it once more after the texts are read).
  void sortNodes();

private:
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<Animation> animations;
  std::vector<EventBinding> bindings;
  std::deque<Event> events;
  std::deque<StoredMessage> storedMessages;
  std::deque<PlayingGroup> groups;
  TextBase *focused = nullptr;
  char16_t saved[NODE_TEXT_SIZE] = u"";
  int nextId = 1;
  // Indexes of the node array, so that the script's many lookups stay
  // linear in all: ids are unique; a name may be shared, and then the
  // array decides which node comes first.
  std::unordered_map<int, Node *> nodesById;
  std::unordered_multimap<std::string, Node *> nodesByName;

  // Input goes to the roots of the node trees; each root passes it on to
  // its children.
  template <class F> void forEachRoot(F visit) {
    for (size_t i = 0; i < nodes.size(); i++)
      if (!nodes[i]->father)
        visit(*nodes[i]);
  }
  void insertInOrder(Node *node);
  void runAction(const EventBinding &binding, const Event &fired);
  void storeMessage(const EventBinding &binding, const Event &fired);
  void evaluate(const Animation &animation, float t);
};

template <class T> T *Scene::findNodeAs(const char *name) const {
  Node *node = findNodeByName(name);
  if (!node)
    return nullptr;
  T *typed = dynamic_cast<T *>(node);
  if (!typed)
    fprintf(stderr, "Node \"%s\" is not of the class it is used as (kind %d)\n", node->name, node->kind);
  return typed;
}

// The scene of the process, or null when none exists.
Scene *currentScene();

// The text protocol followed by everyone who writes a new text into a node:
// id := the node's value; Scene::setNodeText(text, id, fontIndex,
// getNbChar()); then Node::setText(text, id). Nothing for a null node.
void writeNodeText(Scene &scene, Node *node, const char16_t *text);

#endif
