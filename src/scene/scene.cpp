#include "scene/scene.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "scene/text16.h"
#include "scene/widget_base.h"

SceneSingleton *SceneSingleton::instance = nullptr;

SceneSingleton::~SceneSingleton() {
  if (instance == this)
    instance = nullptr;
}

Scene *currentScene() { return dynamic_cast<Scene *>(SceneSingleton::instance); }

bool widgetDrawOrderLess(const Node *a, const Node *b) {
  if (!a || !b)
    return false;
  uint32_t ka = static_cast<uint32_t>(a->kind);
  uint32_t kb = static_cast<uint32_t>(b->kind);
  if (ka != kb)
    return ka < kb;
  return text16Length(a->text, NODE_TEXT_SIZE) < text16Length(b->text, NODE_TEXT_SIZE);
}

Scene::Scene() = default;

int Scene::addFont(const FontRequest &) { return -1; }

void Scene::drawNodeText(const Node &, float, float) {}

Scene::~Scene() { Scene::clear(); }

void Scene::clear() {
  // A node's destructor clears only its own links, so the order in which
  // the nodes go does not matter.
  nodesById.clear();
  nodesByName.clear();
  nodes.clear();
  animations.clear();
  bindings.clear();
  events.clear();
  storedMessages.clear();
  groups.clear();
  focused = nullptr;
  saved[0] = 0;
  nextId = 1;
}

void Scene::sortNodes() {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const std::unique_ptr<Node> &a, const std::unique_ptr<Node> &b) {
                     return widgetDrawOrderLess(a.get(), b.get());
                   });
}

// The array is kept in widgetDrawOrderLess order by inserting each node
// after every node it does not come before, which is where a stable sort
// of the appended array would put it. Texts written into nodes after they
// were added may leave the array out of order until the next sortNodes;
// the search then still ends at some place inside it.
void Scene::insertInOrder(Node *node) {
  size_t lo = 0, hi = nodes.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (widgetDrawOrderLess(node, nodes[mid].get()))
      hi = mid;
    else
      lo = mid + 1;
  }
  nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(lo), std::unique_ptr<Node>(node));
  nodesById[node->id] = node;
  nodesByName.emplace(std::string(node->name), node);
}

int Scene::addNode(Node *node, const char *fatherName) {
  if (!node) {
    fprintf(stderr, "Scene: cannot add a null node\n");
    return -1;
  }
  // Only a scene gives ids, and it gives none twice: a node with an id
  // already belongs to a scene.
  if (node->id != 0) {
    fprintf(stderr, "Scene: node \"%s\" (id %d) is already in a scene\n", node->name, node->id);
    return -1;
  }
  node->id = nextNodeId();
  int result = 1;
  Node *father = (fatherName && fatherName[0]) ? findNodeByName(fatherName) : nullptr;
  if (father && father->addChild(node)) {
    node->setFather(father);
    result = 0;
  }
  insertInOrder(node);
  return result;
}

void Scene::setFatherById(int childId, int fatherId) {
  Node *child = findNodeById(childId);
  Node *father = findNodeById(fatherId);
  if (!child || !father)
    return;
  if (father->addChild(child))
    child->setFather(father);
}

Node *Scene::findNodeById(int id) const {
  auto found = nodesById.find(id);
  return found == nodesById.end() ? nullptr : found->second;
}

// Stored names are cut to the buffer, so a key is compared cut the same
// way: a name over 63 characters finds the node it named when it was made.
static bool sameStoredName(const char *stored, const char *key, int size) {
  return strncmp(stored, key, static_cast<size_t>(size - 1)) == 0;
}

// The first node in array order whose name is the key cut to a stored
// name's length. The index answers at once for a name held by one node;
// for a shared name, or a name changed since the node was added, the
// array is searched.
Node *Scene::findNodeByName(const char *name) const {
  if (!name)
    return nullptr;
  char key[NODE_NAME_SIZE];
  copyName(key, NODE_NAME_SIZE, name);
  auto range = nodesByName.equal_range(key);
  if (range.first != range.second && std::next(range.first) == range.second &&
      strcmp(range.first->second->name, key) == 0)
    return range.first->second;
  for (const std::unique_ptr<Node> &n : nodes)
    if (sameStoredName(n->name, name, NODE_NAME_SIZE))
      return n.get();
  return nullptr;
}

int Scene::addAnimation(const Animation &animation) {
  animations.push_back(animation);
  animations.back().id = nextNodeId();
  return animations.back().id;
}

Animation *Scene::findAnimationById(int id) {
  for (Animation &a : animations)
    if (a.id == id)
      return &a;
  return nullptr;
}

Animation *Scene::findAnimationByName(const char *name) {
  if (!name)
    return nullptr;
  for (Animation &a : animations)
    if (sameStoredName(a.name, name, ANIM_NAME_SIZE))
      return &a;
  return nullptr;
}

static bool bindingBefore(const EventBinding &a, const EventBinding &b) {
  return static_cast<uint32_t>(a.event.objectId) < static_cast<uint32_t>(b.event.objectId);
}

void Scene::addBinding(Event event, int action, int targetId, int value) {
  EventBinding binding;
  binding.targetId = targetId;
  binding.action = action;
  binding.value = value;
  binding.event = event;
  // Inserted after every binding with the same key, so bindings of one
  // event run in the order they were declared.
  auto at = std::upper_bound(bindings.begin(), bindings.end(), binding, bindingBefore);
  bindings.insert(at, binding);
}

int Scene::postEvent(int objectId, int code, int param) {
  events.push_back(Event{objectId, code, param});
  return static_cast<int>(events.size());
}

void Scene::processEvents(float dt) {
  // Only the events present now are handled: those that the actions post
  // go to the back of the queue and wait for the next call, so one call
  // does a bounded amount of work and never walks a queue that grows.
  size_t count = events.size();
  for (size_t i = 0; i < count && !events.empty(); i++) {
    Event fired = events.front();
    events.pop_front();
    EventBinding key;
    key.event = fired;
    auto at = std::lower_bound(bindings.begin(), bindings.end(), key, bindingBefore);
    // Actions never add bindings, so the range stays valid while they run.
    for (; at != bindings.end() && at->event.objectId == fired.objectId; ++at)
      if (at->event.code == fired.code && at->event.param == fired.param)
        runAction(*at, fired);
  }
  updateAnimations(dt);
}

void Scene::runAction(const EventBinding &binding, const Event &fired) {
  if (binding.action == ACTION_ANIM) {
    if (!findAnimationById(binding.targetId))
      return;
    startAnimation(binding.targetId, binding.value);
    postEvent(binding.targetId, EVENT_ANIM_BEGIN, 0);
    return;
  }
  if (binding.action == ACTION_STORE) {
    storeMessage(binding, fired);
    return;
  }
  Node *node = findNodeById(binding.targetId);
  if (!node)
    return;
  switch (binding.action) {
  case ACTION_VISIBLE: node->flags |= NODE_VISIBLE; break;
  case ACTION_INVISIBLE: node->flags &= static_cast<uint8_t>(~NODE_VISIBLE); break;
  case ACTION_ACTIVE: node->flags |= NODE_ACTIVE; break;
  case ACTION_INACTIVE: node->flags &= static_cast<uint8_t>(~NODE_ACTIVE); break;
  case ACTION_MOVEABLE: node->flags |= NODE_MOVEABLE; break;
  case ACTION_UNMOVEABLE: node->flags &= static_cast<uint8_t>(~NODE_MOVEABLE); break;
  case ACTION_FOCUS: node->flags |= NODE_FOCUS; break;
  case ACTION_UNFOCUS: node->flags &= static_cast<uint8_t>(~NODE_FOCUS); break;
  case ACTION_CHGSTATE:
    node->setState(binding.value);
    if (binding.value >= 0 && binding.value <= 2)
      postEvent(node->id, binding.value + 3, 0);
    else if (node->kind == KIND_WIDGET)
      postEvent(node->id, EVENT_STATE_PRESSED, 0);
    break;
  default: break;
  }
}

void Scene::storeMessage(const EventBinding &binding, const Event &fired) {
  const char *name = nullptr;
  if (Node *node = findNodeById(binding.targetId))
    name = node->name;
  else if (Animation *animation = findAnimationById(binding.targetId))
    name = animation->name;
  if (!name)
    return;
  StoredMessage message;
  message.code = fired.code;
  message.value = binding.value;
  copyName(message.name, STORED_NAME_SIZE, name);
  storedMessages.push_back(message);
}

StoredMessage Scene::popStoredMessage() {
  if (storedMessages.empty())
    return StoredMessage();
  StoredMessage message = storedMessages.front();
  storedMessages.pop_front();
  return message;
}

void Scene::startAnimation(int animationId, int groupId) {
  size_t index = 0;
  while (index < animations.size() && animations[index].id != animationId)
    index++;
  if (index == animations.size())
    return;
  if (groupId != 0)
    for (PlayingGroup &group : groups)
      if (group.groupId == groupId) {
        group.elapsed = 0.0f;
        group.queue.push_back(index);
        return;
      }
  PlayingGroup group;
  group.groupId = groupId;
  group.queue.push_back(index);
  groups.push_back(group);
}

void Scene::evaluate(const Animation &animation, float t) {
  for (int i = 0; i < animation.trackCount(); i++) {
    const AnimTrack *track = animation.getTrack(i);
    Node *node = track->nodeId != 0 ? findNodeById(track->nodeId) : nullptr;
    if (!node)
      continue;
    for (int c = 0; c < ANIM_CHANNEL_COUNT; c++) {
      const std::vector<AnimKey> &keys = *track->getChannel(c);
      if (keys.empty())
        continue;
      float *target = node->channel(c);
      *target = evaluateChannel(keys.data(), static_cast<int>(keys.size()), t, *target);
    }
  }
}

void Scene::updateAnimations(float dt) {
  // A group plays the first animation of its queue; when that one has run
  // its duration it leaves the queue (EVENT_ANIM_END is posted for it) and
  // the next one starts with the time left over. An animation of duration
  // 0 or less is applied once and ends at once: a script's way of setting
  // floats at a given moment. A group whose queue is empty has finished
  // and leaves the list, so the list stays as long as the animations that
  // still play.
  for (auto it = groups.begin(); it != groups.end();) {
    PlayingGroup &group = *it;
    if (!group.queue.empty()) {
      const Animation &animation = animations[group.queue.front()];
      const bool timed = animation.duration > 0.0f;
      evaluate(animation, timed ? group.elapsed : 0.0f);
      if (!timed || group.elapsed >= animation.duration) {
        group.elapsed = timed ? group.elapsed - animation.duration : 0.0f;
        postEvent(animation.id, EVENT_ANIM_END, 0);
        group.queue.pop_front();
      }
    }
    if (group.queue.empty()) {
      it = groups.erase(it);
      continue;
    }
    group.elapsed += dt;
    ++it;
  }
  forEachRoot([](Node &n) { updateTransforms(n); });
}

void Scene::dispatchMouseMove(int x, int y) {
  forEachRoot([=](Node &n) { deliverMouseMove(n, x, y); });
}

void Scene::dispatchMouseUp(int x, int y, int button) {
  forEachRoot([=](Node &n) { deliverMouseUp(n, x, y, button); });
}

void Scene::dispatchMouseDown(int x, int y, int button) {
  forEachRoot([=](Node &n) { deliverMouseDown(n, x, y, button); });
}

void Scene::dispatchKeyUp(int key) {
  forEachRoot([=](Node &n) { deliverKeyUp(n, key); });
}

void Scene::dispatchKeyDown(int key) {
  forEachRoot([=](Node &n) { deliverKeyDown(n, key); });
}

void writeNodeText(Scene &scene, Node *node, const char16_t *text) {
  if (!node)
    return;
  int id = node->value;
  scene.setNodeText(text, id, node->fontIndex, node->getNbChar());
  node->setText(text, id);
}
