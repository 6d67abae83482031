// A turn played against the real scene: the game finds the widgets by
// name, and the grid click reaches it as the scene's stored message.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/binding/scene_widgets.h"
#include "game_fakes.h"
#include "scene/headless_scene.h"
#include "scene/null_node.h"
#include "scene/widgets.h"

namespace {

struct SceneBinding : ::testing::Test, GameFixture {
  HeadlessScene scene;
  SceneWidgetBinding binding{scene};

  template <class T> T *add(const char *name) {
    T *node = new T;
    node->setName(name);
    scene.addNode(node, "");
    return node;
  }
  Option *addOption(const char *name, std::initializer_list<const char16_t *> choices) {
    Option *option = add<Option>(name);
    int entry = 500 + static_cast<int>(scene.nodeList().size()) * 10;
    for (const char16_t *c : choices)
      option->setText(c, entry++);
    return option;
  }
  void SetUp() override {
    game->bindServices(&binding, &dice, nullptr);
    add<NullNode>("MENU_GRID");
    add<NullNode>("MENU_INTERFACE");
    add<Text>("TXT_PLAYER1")->setText(u"Ada", -1);
    addOption("OPT_PLAYER1", {u"Human", u"Computer"});
    add<Graphic>("GRAPH_PHOTO1")->setStateTexture(42);
    add<Graphic>("GRAPH_PHOTO_INTER");
    add<Text>("TXT_NAME_INTER");
    addOption("TXT_NBSHOOT_INTER", {u"0", u"1", u"2", u"3"});
    addOption("GRAPH_INTERF_TEXT", {u"coefficients", u"announce", u"last"});
    add<Button>("BUT_COL1_FULL");
    add<Button>("BUT_COL1_MINI");
    add<Text>("TXT_COL1_FULL");
    add<Text>("TXT_COL1_MINI");
    add<Text>("TXT_TOTAL");
    add<NullNode>("GRID_MAINCOL1")->worldColour[0] = 1.0f;
    add<NullNode>("GRID_COL1");
  }
  Node *node(const char *name) { return scene.findNodeByName(name); }
  bool flag(const char *name, int bit) { return (node(name)->flags & bit) != 0; }
  std::u16string text(const char *name) { return node(name)->text; }
};

TEST_F(SceneBinding, ATurnThroughTheSceneWidgets) {
  start(1, {FREE}, 0);
  // Names and portraits come from the player widgets.
  EXPECT_EQ(std::u16string(game->players[0].name), u"Ada");
  EXPECT_EQ(game->players[0].portrait, 42);
  EXPECT_EQ(game->controls[0], 0);
  EXPECT_EQ(text("TXT_NAME_INTER"), u"Ada");
  EXPECT_EQ(static_cast<Graphic *>(node("GRAPH_PHOTO_INTER"))->stateTexture, 42);
  EXPECT_EQ(static_cast<Option *>(node("TXT_NBSHOOT_INTER"))->indexOfCurrentText(), 3);
  EXPECT_FALSE(flag("BUT_COL1_FULL", NODE_VISIBLE));
  EXPECT_FLOAT_EQ(node("GRID_COL1")->colour[2], 1.0f);
  EXPECT_FLOAT_EQ(node("TXT_TOTAL")->position[0], -16.0f);

  throwDice({2, 2, 3, 3, 3});
  EXPECT_TRUE(flag("BUT_COL1_FULL", NODE_VISIBLE));
  EXPECT_TRUE(flag("BUT_COL1_FULL", NODE_ACTIVE));
  EXPECT_TRUE(flag("MENU_GRID", NODE_VISIBLE));
  EXPECT_EQ(text("TXT_COL1_FULL"), u"33");
  EXPECT_EQ(text("TXT_COL1_MINI"), u"0");

  // The click's binding stores a message; the game acts on it in the
  // frame after the scene ran the event.
  int button = node("BUT_COL1_FULL")->id;
  scene.addBinding(Event{button, EVENT_STATE_PRESS, 0}, ACTION_STORE, button, 0);
  scene.postEvent(button, EVENT_STATE_PRESS, 0);
  game->handleGuiActions(16.0f);
  EXPECT_EQ(game->players[0].columns[0].slots[FULL], -1);
  game->handleGuiActions(16.0f);
  EXPECT_EQ(game->players[0].columns[0].slots[FULL], 33);
  EXPECT_FALSE(flag("BUT_COL1_FULL", NODE_VISIBLE));
  EXPECT_EQ(text("TXT_COL1_FULL"), u"33");
  EXPECT_EQ(text("TXT_COL1_MINI"), u" ");
  EXPECT_EQ(text("TXT_TOTAL"), u" ");
}

// A widget without a name stores a message with an empty name; the queue
// goes on past it, so the grid click stored after it is acted on in the
// same frame, and the binding reports the end only at the scene's end.
TEST_F(SceneBinding, AMessageWithoutANameDoesNotHideTheOnesAfterIt) {
  start(1, {FREE}, 0);
  throwDice({2, 2, 3, 3, 3});
  int unnamed = add<Button>("")->id;
  int button = node("BUT_COL1_FULL")->id;
  scene.addBinding(Event{unnamed, EVENT_STATE_PRESS, 0}, ACTION_STORE, unnamed, 0);
  scene.addBinding(Event{button, EVENT_STATE_PRESS, 0}, ACTION_STORE, button, 0);
  scene.postEvent(unnamed, EVENT_STATE_PRESS, 0);
  scene.postEvent(button, EVENT_STATE_PRESS, 0);
  scene.processEvents(0.0f);
  game->handleGuiActions(16.0f);
  EXPECT_EQ(game->players[0].columns[0].slots[FULL], 33);
  std::string name = "left over";
  EXPECT_FALSE(binding.popStoredMessage(name));

  scene.postEvent(unnamed, EVENT_STATE_PRESS, 0);
  scene.processEvents(0.0f);
  EXPECT_TRUE(binding.popStoredMessage(name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(binding.popStoredMessage(name));
}

TEST_F(SceneBinding, MissingWidgetsAreSkipped) {
  // Most of the grid and panel widgets are not in this scene.
  testing::internal::CaptureStderr();
  start(2, {FREE, TOP_DOWN, BOTTOM_UP}, 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(game->currentPlayer, 0);
  EXPECT_EQ(game->turnPhase, MESSAGE);
  EXPECT_EQ(static_cast<Option *>(node("GRAPH_INTERF_TEXT"))->indexOfCurrentText(), 0);
  EXPECT_TRUE(flag("GRAPH_INTERF_TEXT", NODE_VISIBLE));
}

}  // namespace
