// Node trees: links and their refusals, bounded names and texts, the flag
// helpers, input forwarding and the world transform update.
#include <cstring>

#include "scene/camera_light.h"
#include "scene/null_node.h"
#include "scene/widgets.h"
#include "scene_fixture.h"

namespace {

// The return value tells where a new node went: 0 means linked under the named father, 1 means
// added as a root, and an unknown name gives 1 just as an empty one does.
TEST_F(SceneTest, AddNodeLinksUnderFatherOrMakesRoot) {
  NullNode *menu = add<NullNode>("MENU");
  Node *child = new Node;
  child->setName("CHILD");
  EXPECT_EQ(scene.addNode(child, "MENU"), 0);
  EXPECT_EQ(child->father, menu);
  EXPECT_EQ(menu->firstChild, child);
  Node *second = new Node;
  EXPECT_EQ(scene.addNode(second, "MENU"), 0);
  // A later child goes to the end of the sibling chain, so the father's firstChild stays at CHILD.
  EXPECT_EQ(child->nextSibling, second);
  EXPECT_EQ(scene.addNode(new Node, "NO_SUCH_NODE"), 1);
  EXPECT_EQ(scene.addNode(new Node, ""), 1);
}

TEST_F(SceneTest, AddNodeRefusesNullAndNodesAlreadyAdded) {
  Node *node = add<Node>("A");
  EXPECT_EQ(scene.addNode(nullptr, ""), -1);
  EXPECT_EQ(scene.addNode(node, ""), -1);
  // Both refused calls must leave the list as it was, with the one node from the first add.
  EXPECT_EQ(scene.nodeList().size(), 1u);
}

// A node has at most one father and is never its own ancestor.
TEST_F(SceneTest, ReparentingThatWouldBreakTheTreeIsRefused) {
  NullNode *a = add<NullNode>("A");
  NullNode *b = add<NullNode>("B", "A");
  NullNode *c = add<NullNode>("C", "B");
  NullNode *other = add<NullNode>("OTHER");
  scene.setFatherById(a->id, c->id);      // a under its own grandchild
  scene.setFatherById(a->id, a->id);      // a under itself
  scene.setFatherById(c->id, other->id);  // c already has a father
  scene.setFatherById(a->id, 999);        // unknown id
  // A refused link must leave both ends untouched, so fathers, first children and siblings are all
  // checked, not just the node that was to move.
  EXPECT_EQ(a->father, nullptr);
  EXPECT_EQ(c->father, b);
  EXPECT_EQ(c->firstChild, nullptr);
  EXPECT_EQ(other->firstChild, nullptr);
  EXPECT_EQ(a->firstChild, b);
  EXPECT_EQ(b->nextSibling, nullptr);
  // This one is allowed: OTHER is still a root and C is not below it. It also shows that the
  // refusals above left both nodes usable.
  scene.setFatherById(other->id, c->id);
  EXPECT_EQ(other->father, c);
  EXPECT_EQ(c->firstChild, other);
}

TEST(NodeNames, LongNamesAndTextsAreCut) {
  Node node;
  std::string longName(100, 'n');
  node.setName(longName.c_str());
  // 63 characters and the closing zero are kept. For texts, setText returns the number kept, here
  // 63 of 100.
  EXPECT_EQ(strlen(node.name), 63u);
  std::u16string longText(100, u't');
  EXPECT_EQ(node.setText(longText.c_str(), 7), 63);
  EXPECT_EQ(node.text[63], 0);
  EXPECT_EQ(node.value, 7);
  // Exactly 63 characters is the longest name that fits uncut.
  node.setName(std::string(63, 'x').c_str());
  EXPECT_EQ(strlen(node.name), 63u);
  // A null name empties the stored one. The 63 characters set just before make sure there is
  // something to clear.
  node.setName(nullptr);
  EXPECT_EQ(node.name[0], 0);
}

TEST_F(SceneTest, FindNodeAsChecksTheClass) {
  add<TestButton>("BUTTON");
  add<TestText>("TXT");
  EXPECT_NE(scene.findNodeAs<ButtonBase>("BUTTON"), nullptr);
  // The name exists but belongs to another class, which gives null just as a missing name does.
  EXPECT_EQ(scene.findNodeAs<OptionBase>("BUTTON"), nullptr);
  EXPECT_EQ(scene.findNodeAs<TextBase>("NONE"), nullptr);
  EXPECT_NE(scene.findNodeAs<TextBase>("TXT"), nullptr);
  // Names longer than any stored name match nothing.
  EXPECT_EQ(scene.findNodeByName(std::string(80, 'B').c_str()), nullptr);
  EXPECT_EQ(scene.findNodeByName(nullptr), nullptr);
}

// isWidgetShown and isWidgetActive through a tree of flags: a node counts
// only when it and every ancestor carry the flag.
TEST_F(SceneTest, ShownAndActiveFollowTheAncestors) {
  NullNode *root = add<NullNode>("ROOT");
  NullNode *mid = add<NullNode>("MID", "ROOT");
  Node *leaf = add<Node>("LEAF", "MID");
  struct Case {
    uint8_t root, mid, leaf;
    bool shown, active;
  };
  const uint8_t V = NODE_VISIBLE, A = NODE_ACTIVE;
  // In the second row only the root lacks VISIBLE, so the leaf is active but not shown. In the
  // fifth the root lacks ACTIVE and the middle node lacks VISIBLE, so both answers fail, each at a
  // different level. The last row shows that FOCUS and MOVEABLE play no part.
  for (Case c : std::vector<Case>{{V | A, V | A, V | A, true, true},
                                  {A, V | A, V | A, false, true},
                                  {V | A, V, V | A, true, false},
                                  {V | A, V | A, 0, false, false},
                                  {V, A, V | A, false, false},
                                  {V | A | NODE_FOCUS, V | A, V | A | NODE_MOVEABLE, true, true}}) {
    root->flags = c.root;
    mid->flags = c.mid;
    leaf->flags = c.leaf;
    // The casts to int make the flags print as numbers; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(isWidgetShown(leaf), c.shown) << int(c.root) << int(c.mid) << int(c.leaf);
    EXPECT_EQ(isWidgetActive(leaf), c.active) << int(c.root) << int(c.mid) << int(c.leaf);
  }
  EXPECT_FALSE(isWidgetShown(nullptr));
  EXPECT_FALSE(isWidgetActive(nullptr));
}

TEST_F(SceneTest, HiddenGroupStopsInputToItsWidgetsButNotToItsSiblings) {
  add<NullNode>("ROOT");
  NullNode *group = add<NullNode>("GROUP", "ROOT");
  TestButton *inside = add<TestButton>("INSIDE", "GROUP");
  TestButton *sibling = add<TestButton>("SIBLING", "ROOT");
  inside->hit = sibling->hit = true;
  group->flags = NODE_ACTIVE;
  scene.dispatchMouseMove(1, 1);
  EXPECT_EQ(inside->state, NodeState::NORMAL);
  EXPECT_EQ(sibling->state, NodeState::OVER);
  group->flags = NODE_VISIBLE;  // shown but inactive: the same
  // Put back by hand, so that OVER below can only come from the second move.
  sibling->state = NodeState::NORMAL;
  scene.dispatchMouseMove(1, 1);
  EXPECT_EQ(inside->state, NodeState::NORMAL);
  EXPECT_EQ(sibling->state, NodeState::OVER);
  group->flags = NODE_VISIBLE | NODE_ACTIVE;
  scene.dispatchMouseMove(1, 1);
  EXPECT_EQ(inside->state, NodeState::OVER);
}

TEST_F(SceneTest, KeysReachEveryShownActiveField) {
  add<NullNode>("ROOT");
  NullNode *group = add<NullNode>("GROUP", "ROOT");
  TestText *inside = add<TestText>("IN", "GROUP");
  TestText *outside = add<TestText>("OUT", "ROOT");
  inside->flags |= NODE_FOCUS;
  outside->flags |= NODE_FOCUS;
  scene.dispatchKeyDown('a');
  // Without ACTIVE on the group, 'b' stops there although the field inside keeps its own flags and
  // focus; that is why it ends with "a" and the other with "ab".
  group->flags = NODE_VISIBLE;
  scene.dispatchKeyDown('b');
  EXPECT_EQ(u16(inside->text), u"a");
  EXPECT_EQ(u16(outside->text), u"ab");
}

// Input walks the trees in the order of "next sibling first, then first
// child": the siblings of a chain in order, then the chains below them.
TEST_F(SceneTest, InputWalkOrder) {
  add<NullNode>("ROOT");
  std::vector<std::string> seen;
  struct Recorder : TestButton {
    std::vector<std::string> *seen = nullptr;
    // Only the name is noted and the base is not called, so the order seen does not depend on this
    // handler passing the key on.
    void onKeyUp(int) override { seen->push_back(name); }
  };
  auto rec = [&](const char *name, const char *father) {
    Recorder *r = add<Recorder>(name, father);
    r->seen = &seen;
  };
  rec("A", "ROOT");
  rec("B", "ROOT");
  rec("A1", "A");
  rec("B1", "B");
  rec("B2", "B");
  rec("B11", "B1");
  scene.dispatchKeyUp(0);
  // After A comes its sibling B, before A's own child. B has no further sibling, so its child
  // chain B1, B2 follows, then B11 below B1, and only then A1.
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "B1", "B2", "B11", "A1"}));
}

// Long sibling chains are walked without recursion: the last of a quarter
// of a million nodes under one group still receives input and its
// transform.
TEST_F(SceneTest, LongSiblingChainsNeedNoCallStack) {
  NullNode *group = add<NullNode>("GROUP");
  group->position[0] = 2.0f;
  // Links the node in both directions by hand before handing it to the scene. A failed ASSERT_TRUE
  // leaves only this lambda, not the test, so the loop would go on.
  auto adopt = [&](Node *n) {
    ASSERT_TRUE(group->addChild(n));
    n->setFather(group);
    scene.addNode(n, "");
  };
  for (int i = 0; i < 250000; i++)
    adopt(new Node);
  Hittable<Button> *last = new Hittable<Button>;
  adopt(last);
  last->hit = true;
  scene.dispatchMouseMove(1, 1);
  scene.processEvents(0.0f);
  EXPECT_EQ(last->state, NodeState::OVER);
  // The last node is never moved itself, so its x of 2 is the group's.
  EXPECT_FLOAT_EQ(last->world.m[3][0], 2.0f);
}

// The translation is in row 3 of the matrix. Only for nodes that have a world matrix:
// getWorldMatrix is null for a camera and for a plain Node, and is dereferenced here unchecked.
float worldX(const Node &node) { return node.getWorldMatrix()->m[3][0]; }

TEST_F(SceneTest, GroupScaleAndAlphaReachTheDescendants) {
  NullNode *group = add<NullNode>("GROUP");
  NullNode *sub = add<NullNode>("SUB", "GROUP");
  Button *button = add<Button>("BUTTON", "SUB");
  Light *light = add<Light>("LIGHT", "GROUP");
  button->position[0] = 10.0f;
  sub->position[0] = 5.0f;
  light->colour[0] = 0.5f;
  scene.processEvents(0.0f);
  // 5 from SUB plus 10 from the button; the group is still at the origin with scale 1.
  EXPECT_FLOAT_EQ(worldX(*button), 15.0f);
  group->scale[0] = group->scale[1] = group->scale[2] = 2.0f;
  *group->channel(COLOR_A) = 0.5f;
  group->colour[1] = 0.5f;
  scene.processEvents(0.0f);
  // The group's scale also stretches the offsets below it: 2 * (5 + 10) = 30.
  EXPECT_FLOAT_EQ(worldX(*button), 30.0f);
  EXPECT_FLOAT_EQ(button->worldColour[3], 0.5f);
  EXPECT_FLOAT_EQ(button->alpha, 0.5f);
  EXPECT_FLOAT_EQ(button->diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(button->diffuse[0], 1.0f);
  // Red is the light's own 0.5 times the group's 1, green its own 1 times the group's 0.5.
  EXPECT_FLOAT_EQ(light->lightColour[0], 0.5f);
  EXPECT_FLOAT_EQ(light->lightColour[1], 0.5f);
}

TEST_F(SceneTest, ChildOfACameraUsesItsLocalMatrixOnly) {
  Camera *camera = add<Camera>("CAMERA");
  Graphic *child = add<Graphic>("CHILD", "CAMERA");
  camera->position[0] = 100.0f;
  camera->colour[3] = 0.25f;
  child->position[0] = 3.0f;
  scene.processEvents(0.0f);
  EXPECT_EQ(camera->getWorldMatrix(), nullptr);
  EXPECT_FLOAT_EQ(camera->matrix.m[3][0], 100.0f);
  // 3 and not 103: the camera's position is not added, nor does its alpha of 0.25 reach the
  // child's colour.
  EXPECT_FLOAT_EQ(worldX(*child), 3.0f);
  EXPECT_FLOAT_EQ(child->worldColour[3], 1.0f);
}

// A plain node in a child chain still passes the update on to the nodes
// after it and below it.
TEST_F(SceneTest, PlainNodesPassTheUpdateOn) {
  add<NullNode>("GROUP");
  Node *plain = add<Node>("PLAIN", "GROUP");
  NullNode *below = add<NullNode>("BELOW", "PLAIN");
  NullNode *after = add<NullNode>("AFTER", "GROUP");
  below->position[0] = after->position[0] = 4.0f;
  scene.processEvents(0.0f);
  EXPECT_EQ(plain->getWorldMatrix(), nullptr);
  // PLAIN has no matrix of its own to hand down, yet BELOW is still updated and lands at its own
  // 4.
  EXPECT_FLOAT_EQ(worldX(*below), 4.0f);
  EXPECT_FLOAT_EQ(worldX(*after), 4.0f);
}

TEST(NodeChannels, ThirteenFloatsInChannelOrder) {
  Node node;
  // Each channel holds its own index, so the reads below show the layout: position 0 to 2,
  // rotation 3 to 5, scale 6 to 8, colour 9 to 12.
  for (int c = 0; c < ANIM_CHANNEL_COUNT; c++)
    *node.channel(c) = static_cast<float>(c);
  EXPECT_EQ(node.position[2], 2.0f);
  EXPECT_EQ(node.rotation[0], 3.0f);
  EXPECT_EQ(node.scale[2], 8.0f);
  EXPECT_EQ(node.colour[3], 12.0f);
  // The nearest indices outside the range, one on each side.
  EXPECT_EQ(node.channel(-1), nullptr);
  EXPECT_EQ(node.channel(13), nullptr);
}

TEST(StateTextures, SlotsOutsideTheClassAreIgnored) {
  Button button;
  Switch sw;
  Graphic graphic;
  // The texture number carries the state, so a stray write would show: state -1 offers the button
  // 9, and slot 0 must still hold 10.
  for (int state = -1; state <= 4; state++) {
    button.setStateTexture(10 + state, state);
    sw.setStateTexture(20 + state, state);
  }
  EXPECT_EQ(button.stateTextures[0], 10);
  EXPECT_EQ(button.stateTextures[2], 12);
  EXPECT_EQ(sw.stateTextures[3], 23);
  // A Graphic has a single state texture and takes it whatever the state, even 7.
  graphic.setStateTexture(5, 7);
  EXPECT_EQ(graphic.stateTexture, 5);
}

TEST(NodeDefaults, WhatTheClassesStartWith) {
  Text text;
  EXPECT_EQ(text.kind, KIND_TEXT);
  // A Text starts at -2, unlike the -1 of a plain node.
  EXPECT_EQ(text.value, -2);
  EXPECT_EQ(text.getNbChar(), 10);
  Node node;
  EXPECT_EQ(node.kind, KIND_NONE);
  EXPECT_EQ(node.flags, NODE_ACTIVE | NODE_VISIBLE);
  EXPECT_EQ(node.value, -1);
  EXPECT_EQ(node.getNbChar(), 0);
  EXPECT_EQ(Camera().kind, KIND_CAMERA);
  EXPECT_EQ(Light().kind, KIND_LIGHT);
  // Option and NullNode share one kind, so the kind alone cannot tell such classes apart.
  EXPECT_EQ(Option().kind, KIND_WIDGET);
  EXPECT_EQ(NullNode().kind, KIND_WIDGET);
}

}  // namespace
