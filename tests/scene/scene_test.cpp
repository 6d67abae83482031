// The scene manager: ids, the order of the node array, the event queue and
// the event-to-action bindings, and the stored messages that the game pops.
#include <cstring>
#include <string>

#include "scene/camera_light.h"
#include "scene/null_node.h"
#include "scene/widgets.h"
#include "scene_fixture.h"

namespace {

TEST_F(SceneTest, NodesAndAnimationsShareOneIdCounterResetByClear) {
  EXPECT_EQ(add<NullNode>("A")->id, 1);
  Animation animation;
  animation.id = 42;
  EXPECT_EQ(scene.addAnimation(animation), 2);
  EXPECT_EQ(animation.id, 42);
  EXPECT_EQ(add<NullNode>("B")->id, 3);
  scene.postEvent(1, EVENT_STATE_OVER, 0);
  scene.clear();
  EXPECT_TRUE(scene.nodeList().empty());
  EXPECT_TRUE(scene.animationList().empty());
  EXPECT_TRUE(scene.pendingEvents().empty());
  EXPECT_EQ(add<NullNode>("C")->id, 1);
  EXPECT_EQ(scene.nextNodeId(), 2);
}

TEST_F(SceneTest, SingletonFollowsTheScene) {
  EXPECT_EQ(currentScene(), &scene);
  {
    HeadlessScene inner;
    EXPECT_EQ(currentScene(), &inner);
  }
  EXPECT_EQ(currentScene(), nullptr);
}

TEST_F(SceneTest, NodeArraySortedByKindThenTextLength) {
  Node *none = add<Node>("NONE");
  TestText *text = add<TestText>("TEXT");
  TestButton *longer = add<TestButton>("LONG");
  longer->setText(u"longer", -1);
  scene.sortNodes();
  TestButton *shorter = add<TestButton>("SHORT");
  add<Camera>("CAMERA");
  const auto &nodes = scene.nodeList();
  std::vector<std::string> order;
  for (const auto &n : nodes)
    order.push_back(n->name);
  EXPECT_EQ(order, (std::vector<std::string>{"CAMERA", "SHORT", "LONG", "TEXT", "NONE"}));
  // Each add inserts in order; nodes of equal key keep the order they were
  // added in, as a stable sort would.
  std::vector<Node *> added;
  for (int i = 0; i < 40; i++) {
    Node *n = i % 3 == 0   ? static_cast<Node *>(add<TestText>("T"))
              : i % 3 == 1 ? static_cast<Node *>(add<NullNode>("W"))
                           : static_cast<Node *>(add<Light>("L"));
    added.push_back(n);
  }
  for (size_t i = 1; i < nodes.size(); i++) {
    const Node *a = nodes[i - 1].get(), *b = nodes[i].get();
    ASSERT_FALSE(widgetDrawOrderLess(b, a)) << i;
    if (!widgetDrawOrderLess(a, b)) {
      EXPECT_LT(a->id, b->id) << i;  // equal keys: in the order added
    }
  }
  EXPECT_TRUE(widgetDrawOrderLess(text, none));
  EXPECT_TRUE(widgetDrawOrderLess(shorter, longer));
  EXPECT_FALSE(widgetDrawOrderLess(longer, shorter));
  EXPECT_FALSE(widgetDrawOrderLess(nullptr, none));
  EXPECT_FALSE(widgetDrawOrderLess(none, nullptr));
}

// Every flag action on its node, and on an id that names nothing.
TEST_F(SceneTest, FlagActions) {
  struct Case {
    int action;
    uint8_t before, after;
  };
  for (Case c : std::vector<Case>{{ACTION_VISIBLE, NODE_ACTIVE, NODE_ACTIVE | NODE_VISIBLE},
                                  {ACTION_INVISIBLE, 3, NODE_ACTIVE},
                                  {ACTION_ACTIVE, NODE_VISIBLE, 3},
                                  {ACTION_INACTIVE, 3, NODE_VISIBLE},
                                  {ACTION_MOVEABLE, 3, 3 | NODE_MOVEABLE},
                                  {ACTION_UNMOVEABLE, 3 | NODE_MOVEABLE, 3},
                                  {ACTION_FOCUS, 3, 3 | NODE_FOCUS},
                                  {ACTION_UNFOCUS, 3 | NODE_FOCUS, 3}}) {
    scene.clear();
    NullNode *node = add<NullNode>("N");
    node->flags = c.before;
    Event on{node->id, EVENT_STATE_PRESS, 0};
    scene.addBinding(on, c.action, node->id, 0);
    scene.addBinding(on, c.action, 999, 0);
    scene.postEvent(node->id, EVENT_STATE_PRESS, 0);
    scene.processEvents(0.0f);
    EXPECT_EQ(node->flags, c.after) << "action " << c.action;
    EXPECT_TRUE(scene.pendingEvents().empty());
  }
}

TEST_F(SceneTest, ChangeStateActionPostsTheMatchingEvent) {
  struct Case {
    bool text;
    int state;
    std::vector<int> events;  // codes posted, besides those of the field itself
  };
  for (Case c : std::vector<Case>{{false, 0, {EVENT_STATE_NORMAL}},
                                  {false, 1, {EVENT_STATE_OVER}},
                                  {false, 2, {EVENT_STATE_PRESS}},
                                  {false, 3, {EVENT_STATE_PRESSED}},
                                  {true, 1, {EVENT_STATE_OVER}},
                                  // A text field posts its own focus event
                                  // and nothing for the action.
                                  {true, 3, {EVENT_STATE_FOCUS}}}) {
    scene.clear();
    Node *node = c.text ? static_cast<Node *>(add<TestText>("N")) : add<TestSwitch>("N");
    NullNode *trigger = add<NullNode>("T");
    scene.addBinding(Event{trigger->id, EVENT_STATE_OVER, 0}, ACTION_CHGSTATE, node->id, c.state);
    scene.postEvent(trigger->id, EVENT_STATE_OVER, 0);
    scene.processEvents(0.0f);
    EXPECT_EQ(node->state, c.state);
    std::vector<Event> expected;
    for (int code : c.events)
      expected.push_back(Event{node->id, code, 0});
    EXPECT_EQ(takeEvents(), expected) << "state " << c.state << " text " << c.text;
  }
}

TEST_F(SceneTest, OptionChangeBindingFiresOnlyForItsChoice) {
  NullNode *option = add<NullNode>("OPT");
  NullNode *target = add<NullNode>("TARGET");
  scene.addBinding(Event{option->id, EVENT_CHANGOPT, 2}, ACTION_INVISIBLE, target->id, 0);
  for (int param : {0, 1, 3}) {
    scene.postEvent(option->id, EVENT_CHANGOPT, param);
    scene.processEvents(0.0f);
    EXPECT_TRUE(target->flags & NODE_VISIBLE) << param;
  }
  scene.postEvent(option->id, EVENT_CHANGOPT, 2);
  scene.processEvents(0.0f);
  EXPECT_FALSE(target->flags & NODE_VISIBLE);
}

// Bindings are found by the event's object id compared as unsigned, so
// negative ids sort last and still match only themselves.
TEST_F(SceneTest, BindingsMatchTheirObjectIdOnly) {
  std::vector<NullNode *> targets;
  for (int i = 0; i < 5; i++)
    targets.push_back(add<NullNode>(("T" + std::to_string(i)).c_str()));
  int ids[5] = {-1, 0, 7, 3, -5};
  for (int i = 0; i < 5; i++)
    scene.addBinding(Event{ids[i], EVENT_RESTART, 0}, ACTION_INVISIBLE, targets[i]->id, 0);
  const auto &bindings = scene.bindingList();
  for (size_t i = 1; i < bindings.size(); i++)
    EXPECT_LE(static_cast<uint32_t>(bindings[i - 1].event.objectId),
              static_cast<uint32_t>(bindings[i].event.objectId));
  scene.postEvent(-1, EVENT_RESTART, 0);
  scene.postEvent(3, EVENT_RESTART, 0);
  scene.processEvents(0.0f);
  bool hidden[5] = {true, false, false, true, false};
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(!(targets[i]->flags & NODE_VISIBLE), hidden[i]) << ids[i];
}

TEST_F(SceneTest, EventsPostedWhileProcessingWaitForTheNextCall) {
  NullNode *a = add<NullNode>("A");
  NullNode *b = add<NullNode>("B");
  Animation animation;
  animation.setName("ANIM");
  animation.duration = 100.0f;
  int anim = scene.addAnimation(animation);
  scene.addBinding(Event{0, EVENT_BEGIN, 0}, ACTION_ANIM, anim, 0);
  scene.addBinding(Event{anim, EVENT_ANIM_BEGIN, 0}, ACTION_INVISIBLE, b->id, 0);
  // A binding that re-posts its own event each pass: still one per call.
  scene.addBinding(Event{a->id, EVENT_STATE_OVER, 0}, ACTION_CHGSTATE, a->id, 1);
  scene.postEvent(0, EVENT_BEGIN, 0);
  scene.postEvent(a->id, EVENT_STATE_OVER, 0);
  EXPECT_EQ(scene.postEvent(a->id, EVENT_RESTART, 0), 3);
  scene.processEvents(0.0f);
  EXPECT_TRUE(b->flags & NODE_VISIBLE);
  EXPECT_EQ(scene.pendingEvents().size(), 2u);  // ANIM_BEGIN and the re-post
  scene.processEvents(0.0f);
  EXPECT_FALSE(b->flags & NODE_VISIBLE);
  for (int i = 0; i < 100; i++)
    scene.processEvents(0.0f);
  EXPECT_LE(scene.pendingEvents().size(), 2u);
}

// The game side: pops every stored message at the start of each frame
// until the name is empty, then lets the scene run, then feeds input.
class RecordingGame {
public:
  std::vector<std::string> handled;
  std::vector<int> frames;
  int frame = 0;

  void update(Scene &scene) {
    for (;;) {
      StoredMessage m = scene.popStoredMessage();
      if (m.name[0] == 0)
        break;
      handled.push_back(m.name);
      frames.push_back(frame);
    }
    scene.processEvents(16.0f);
    frame++;
  }
};

TEST_F(SceneTest, ClickReachesTheGameTwoFramesLater) {
  TestButton *button = add<TestButton>("BUTTON_PLAY");
  scene.addBinding(Event{button->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, button->id, 0);
  RecordingGame game;
  button->hit = true;
  game.update(scene);  // frame 0: the click is read after the update
  scene.dispatchMouseMove(1, 1);
  scene.dispatchMouseDown(1, 1, 0);
  scene.dispatchMouseUp(1, 1, 0);
  game.update(scene);  // frame 1 queues the message
  EXPECT_TRUE(game.handled.empty());
  game.update(scene);  // frame 2 pops it
  EXPECT_EQ(game.handled, std::vector<std::string>{"BUTTON_PLAY"});
  EXPECT_EQ(game.frames, std::vector<int>{2});
}

TEST_F(SceneTest, StoredMessagesPopInOrderThenEmpty) {
  NullNode *a = add<NullNode>("BUT_COL1_MINI");
  NullNode *b = add<NullNode>("BUT_NXTSHOOT");
  Animation animation;
  animation.setName("FADE");
  int anim = scene.addAnimation(animation);
  scene.addBinding(Event{a->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, a->id, 0);
  scene.addBinding(Event{b->id, EVENT_STATE_OVER, 0}, ACTION_STORE, b->id, 5);
  scene.addBinding(Event{anim, EVENT_ANIM_BEGIN, 0}, ACTION_STORE, anim, 0);
  scene.addBinding(Event{a->id, EVENT_STATE_NORMAL, 0}, ACTION_STORE, 999, 0);  // names nothing
  scene.postEvent(b->id, EVENT_STATE_OVER, 0);
  scene.postEvent(a->id, EVENT_STATE_NORMAL, 0);
  scene.postEvent(a->id, EVENT_STATE_PRESS, 0);
  scene.postEvent(anim, EVENT_ANIM_BEGIN, 0);
  scene.processEvents(0.0f);
  struct Want {
    int code, value;
    const char *name;
  };
  for (Want w : {Want{EVENT_STATE_OVER, 5, "BUT_NXTSHOOT"}, Want{EVENT_STATE_PRESS, 0, "BUT_COL1_MINI"},
                 Want{EVENT_ANIM_BEGIN, 0, "FADE"}, Want{-1, 0, ""}, Want{-1, 0, ""}}) {
    StoredMessage m = scene.popStoredMessage();
    EXPECT_EQ(m.code, w.code);
    EXPECT_EQ(m.value, w.value);
    EXPECT_STREQ(m.name, w.name);
  }
}

// A node without a name still gets its message; the end of the queue is
// told by the code, not by the empty name.
TEST_F(SceneTest, UnnamedNodeStoresAMessageAndTheEndIsToldByTheCode) {
  NullNode *unnamed = add<NullNode>("");
  NullNode *named = add<NullNode>("NAMED");
  scene.addBinding(Event{unnamed->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, unnamed->id, 0);
  scene.addBinding(Event{unnamed->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, named->id, 0);
  scene.postEvent(unnamed->id, EVENT_STATE_PRESS, 0);
  scene.processEvents(0.0f);
  StoredMessage first = scene.popStoredMessage();
  EXPECT_EQ(first.code, EVENT_STATE_PRESS);
  EXPECT_STREQ(first.name, "");
  EXPECT_STREQ(scene.popStoredMessage().name, "NAMED");
  EXPECT_EQ(scene.popStoredMessage().code, STORED_MESSAGE_NONE);
}

// Names are kept cut to 63 characters and looked up cut the same way, so
// a long name finds its node, its animation and its father again.
TEST_F(SceneTest, LongNamesAreFoundByTheNameTheyWereMadeWith) {
  std::string longName(70, 'M');
  std::string otherTail = longName.substr(0, 63) + "XYZ";
  NullNode *menu = add<NullNode>(longName.c_str());
  EXPECT_EQ(scene.findNodeByName(longName.c_str()), menu);
  EXPECT_EQ(scene.findNodeByName(otherTail.c_str()), menu);  // same first 63
  EXPECT_EQ(scene.findNodeByName(longName.substr(0, 62).c_str()), nullptr);
  NullNode *child = add<NullNode>("CHILD", longName.c_str());
  EXPECT_EQ(child->father, menu);
  Animation animation;
  animation.setName(longName.c_str());
  int id = scene.addAnimation(animation);
  ASSERT_NE(scene.findAnimationByName(longName.c_str()), nullptr);
  EXPECT_EQ(scene.findAnimationByName(longName.c_str())->id, id);
  EXPECT_EQ(scene.findAnimationByName(longName.substr(0, 62).c_str()), nullptr);
}

TEST_F(SceneTest, AnimationActionOnAnUnknownIdStartsAndPostsNothing) {
  scene.addBinding(Event{0, EVENT_BEGIN, 0}, ACTION_ANIM, 77, 0);
  scene.postEvent(0, EVENT_BEGIN, 0);
  scene.processEvents(0.0f);
  EXPECT_TRUE(scene.playingGroups().empty());
  EXPECT_TRUE(scene.pendingEvents().empty());
}

TEST_F(SceneTest, InputGoesToRootsOnly) {
  NullNode *group = add<NullNode>("GROUP");
  TestButton *child = add<TestButton>("CHILD", "GROUP");
  TestButton *root = add<TestButton>("ROOT");
  child->hit = root->hit = true;
  scene.dispatchMouseMove(1, 1);
  // The child got the move once, through its father, not a second time
  // from the scene: one OVER event each.
  std::vector<Event> events = takeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].objectId, events[1].objectId);
  (void)group;
}

}  // namespace

namespace {

// Without a text writer the headless scene still gives every new text an
// entry of its own, so options built from texts cycle as with a font.
TEST(HeadlessSceneTexts, NewEntriesAreNumbered) {
  HeadlessScene scene;
  TestOption *option = new TestOption;
  scene.addNode(option, "");
  for (const char16_t *t : {u"800 x 600", u"1024 x 768"}) {
    int id = -1;
    scene.setNodeText(t, id, 0, 0);
    option->setText(t, id);
  }
  EXPECT_EQ(option->getChoice(0)->value, 0);
  EXPECT_EQ(option->getChoice(1)->value, 1);
  option->nextChoice();
  EXPECT_EQ(u16(option->text), u"1024 x 768");
  option->nextChoice();
  EXPECT_EQ(u16(option->text), u"800 x 600");
  int kept = 5;
  scene.setNodeText(u"x", kept, 0, 0);
  EXPECT_EQ(kept, 5);
}

}  // namespace
