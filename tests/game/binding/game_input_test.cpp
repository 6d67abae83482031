// Events by application state: what the game keeps for itself, what
// reaches the scene, and which events stop the pump for a frame.
#include <deque>

#include <gtest/gtest.h>

#include "game/binding/scene_input.h"
#include "game/binding/scene_widgets.h"
#include "game_fakes.h"
#include "scene/headless_scene.h"
#include "scene/null_node.h"

namespace {

// Events leave in the order they were queued, and whatever a pump does not take stays here for the
// next one; the credits test counts on that.
class QueueSource : public EventSource {
public:
  std::deque<InputEvent> events;
  bool poll(InputEvent &e) override {
    // An empty queue leaves e untouched, so the caller may read it only after true is returned.
    if (events.empty())
      return false;
    e = events.front();
    events.pop_front();
    return true;
  }
};

// Records what reaches the scene; a menu is shown when its fake widget is
// visible.
class RecordingScene : public SceneInput {
public:
  // The widgets are held by reference and must outlive this scene; in the fixture they belong to a
  // base, which is destroyed after the members.
  explicit RecordingScene(FakeWidgets &w) : widgets(w) {}
  std::vector<std::string> calls;
  std::map<std::string, int> states;
  void dispatchKeyDown(int u) override { calls.push_back("down " + std::to_string(u)); }
  void dispatchKeyUp(int u) override { calls.push_back("up " + std::to_string(u)); }
  void dispatchMouseMove(int x, int y) override {
    calls.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void dispatchMouseDown(int x, int y, int b) override {
    calls.push_back("press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
  }
  void dispatchMouseUp(int x, int y, int b) override {
    calls.push_back("release " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
  }
  // Only the last state of each node is kept, apart from calls, so the order of a state change and
  // a dispatch cannot be checked here.
  void setNodeState(const char *name, int state) override { states[name] = state; }
  // This looks at the widget's own flag alone; the rule about hidden parents is tested with the
  // real scene further down.
  bool isWidgetShown(const char *name) override { return widgets.visible(name); }

private:
  FakeWidgets &widgets;
};

// Scripted dice that can be made to keep rolling.
class RollingDice : public ScriptedDice {
public:
  bool moving = false;
  // Counts the steps the game asks for; nothing moves, and moving changes only when a test sets
  // it.
  int steps = 0;
  bool diceMoving() override { return moving; }
  void stepDice(GameApp &, float) override { ++steps; }
};

struct Input : ::testing::Test, GameFixture {
  RollingDice rolling;
  RecordingScene scene{widgets};
  QueueSource queue;

  // Replaces the dice the fixture bound with the rolling ones, so the tests decide when a throw is
  // at rest.
  Input() {
    game->bindServices(&widgets, &rolling, nullptr);
    game->bindInput(&scene);
  }
  // The game belongs to the base fixture and outlives rolling and scene, so it must let go of both
  // before they are destroyed.
  ~Input() override {
    game->bindServices(&widgets, nullptr, nullptr);
    game->bindInput(nullptr);
  }
  // Appends behind any events left over, then pumps once, which stands for the input of one frame.
  void pump(std::vector<InputEvent> events) {
    for (const InputEvent &e : events)
      queue.events.push_back(e);
    game->pumpEvents(queue);
  }
  void menus() { game->appState = MENUS; }
};

// Carries both the key, which the game acts on, and the character 27, which the scene is given.
const InputEvent ESCAPE = InputEvent::keyDown(KEY_ESCAPE, 27);

TEST_F(Input, EscapeInTheMainMenuAsksWhetherToQuit) {
  menus();
  widgets["MENU_MAIN"].visible = true;
  pump({ESCAPE});
  EXPECT_FALSE(widgets.visible("MENU_MAIN"));
  EXPECT_TRUE(widgets.visible("MENU_SURETOQUIT"));
  EXPECT_STREQ(game->menuToRestore, "MENU_MAIN");
  // The game acts on Escape here and still passes it to the scene, unlike the Escape after the
  // results.
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"down 27"}));
  // With no menu shown nothing is hidden.
  widgets["MENU_SURETOQUIT"].visible = false;
  pump({ESCAPE});
  EXPECT_FALSE(widgets.visible("MENU_SURETOQUIT"));
  // The options menu is the first shown one; only it is hidden.
  widgets["MENU_OPTION"].visible = true;
  // Two menus are shown at once to fix the order of the search: the options come before the
  // players.
  widgets["MENU_PLAYER"].visible = true;
  pump({ESCAPE});
  EXPECT_STREQ(game->menuToRestore, "MENU_OPTION");
  EXPECT_FALSE(widgets.visible("MENU_OPTION"));
  EXPECT_TRUE(widgets.visible("MENU_PLAYER"));
}

TEST_F(Input, ClosingTheCreditsStopsThePumpForAFrame) {
  menus();
  game->creditsShown = 1;
  widgets["MENU_CREDIT"].visible = true;
  // Both events are queued for one pump: the click closes the credits and ends it, so the key
  // behind it must stay queued.
  pump({InputEvent::mouseDown(BUTTON_LEFT, 5, 5), InputEvent::keyDown('a', u'a')});
  EXPECT_EQ(game->creditsShown, 0);
  EXPECT_FALSE(widgets.visible("MENU_CREDIT"));
  EXPECT_TRUE(widgets.visible("MENU_MAIN"));
  EXPECT_TRUE(scene.calls.empty()) << "the click was consumed";
  EXPECT_EQ(queue.events.size(), 1u) << "the key waits for the next frame";
  game->pumpEvents(queue);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"down 97"}));
}

TEST_F(Input, AfterTheResultsEscapeReturnsToTheMainMenu) {
  menus();
  game->gameOver = 1;
  // gameOver is not set again for the second round, so this also shows that the first Escape does
  // not use it up.
  for (int k = 0; k < 2; ++k) {
    widgets["MENU_MAIN"].visible = false;
    widgets["MENU_ENDGAME"].visible = true;
    pump({ESCAPE});
    EXPECT_TRUE(widgets.visible("MENU_MAIN"));
    EXPECT_FALSE(widgets.visible("MENU_ENDGAME"));
    EXPECT_FALSE(widgets.visible("MENU_SURETOQUIT"));
  }
  EXPECT_TRUE(scene.calls.empty());
}

TEST_F(Input, MenusPassMouseAndKeysToTheScene) {
  menus();
  pump({InputEvent::mouseMotion(300, 200), InputEvent::mouseDown(BUTTON_RIGHT, 301, 202),
        InputEvent::mouseUp(BUTTON_WHEEL_DOWN, 1, 2), InputEvent::keyUp('x', 0),
        InputEvent::keyDown(999, u'\u00e9')});
  // Only the motion sets the stored position; the press at 301, 202 and the release at 1, 2 leave
  // it at 300, 200.
  EXPECT_EQ(game->mouseX, 300);
  EXPECT_EQ(game->mouseY, 200);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"move 300 200", "press 301 202 2", "release 1 2 4", "up 0",
                                                   "down 233"}));
}

TEST_F(Input, QuitRequestEndsTheRunInEveryState) {
  for (int state : {MENUS, GAME, RULES}) {
    game->quit = 0;
    game->appState = state;
    pump({InputEvent::quitRequest(), InputEvent::mouseMotion(1, 1)});
    EXPECT_EQ(game->quit, 1) << state;
    // The motion behind the quit request is taken too: quitting does not stop the pump as closing
    // the credits does.
    EXPECT_TRUE(queue.events.empty()) << state;
  }
}

TEST_F(Input, EscapeDuringAGamePausesIt) {
  start(2, {FREE}, 0);
  pump({ESCAPE});
  EXPECT_EQ(game->appState, MENUS);
  // Visible and active are separate flags, and a pause has to switch both: on for the menus, off
  // for the game.
  EXPECT_TRUE(widgets.visible("MENU_PAUSE") && widgets.active("MENU_PAUSE"));
  EXPECT_FALSE(widgets.visible("GAME") || widgets.active("GAME"));
  EXPECT_TRUE(widgets.visible("MENU") && widgets.active("MENU"));
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"down 27"}));
  // The dice do not move while the pause menu shows.
  int steps = rolling.steps;
  game->updateFrame();
  game->updateFrame();
  EXPECT_EQ(rolling.steps, steps);
  // Setting the state directly takes the game up again without the pause menu's button; one frame
  // then gives exactly one step.
  game->appState = GAME;
  game->updateFrame();
  EXPECT_EQ(rolling.steps, steps + 1);
}

TEST_F(Input, RightDragTurnsTheCameraWithinItsElevation) {
  start(1, {FREE}, 0);
  EXPECT_EQ(game->cameraElevation, 0.0f);
  // Motion with no button held still moves the point the next drag is measured from: the drag to
  // 90, 111 counts as -10 and 1 from 100, 110.
  pump({InputEvent::mouseMotion(100, 100), InputEvent::mouseMotion(100, 110)});
  EXPECT_EQ(game->cameraElevation, 0.0f) << "no button held";
  pump({InputEvent::mouseDown(BUTTON_RIGHT, 100, 110), InputEvent::mouseMotion(90, 111)});
  // The elevation starts at 0, outside its range of 312 to 370; 0 + 1 is below the range and is
  // raised to 312.
  EXPECT_EQ(game->cameraElevation, 312.0f) << "the first drag brings it into range";
  EXPECT_EQ(game->cameraAzimuth, -10.0f);
  pump({InputEvent::mouseMotion(90, 141)});
  EXPECT_EQ(game->cameraElevation, 342.0f);
  // Down by 859 from 342 would give 1201, held at 370; across by 4910 takes the azimuth from -10
  // to 4900.
  pump({InputEvent::mouseMotion(90, 1000), InputEvent::mouseMotion(5000, 1000)});
  EXPECT_EQ(game->cameraElevation, 370.0f);
  EXPECT_EQ(game->cameraAzimuth, 4900.0f) << "the azimuth has no limit";
  pump({InputEvent::mouseMotion(5000, 0)});
  EXPECT_EQ(game->cameraElevation, 312.0f);
  pump({InputEvent::mouseUp(BUTTON_RIGHT, 5000, 0), InputEvent::mouseMotion(5000, 500)});
  EXPECT_EQ(game->cameraElevation, 312.0f);
  EXPECT_EQ(game->buttonHeld[2], 0);
}

TEST_F(Input, MotionPressesTheInternalButtonOnce) {
  start(1, {FREE}, 0);
  game->internalButtonFlag = 1;
  pump({InputEvent::mouseMotion(3, 4)});
  EXPECT_EQ(game->internalButtonFlag, 0);
  EXPECT_EQ(scene.states["BUT_INTERNAL"], 2);
  // Emptied so that the second motion, which must press nothing, is judged by its own calls alone.
  scene.states.clear();
  pump({InputEvent::mouseMotion(5, 4)});
  EXPECT_TRUE(scene.states.empty());
}

TEST_F(Input, LeftClicksPlayTheTurnButNotWhileTheDiceRoll) {
  start(1, {FREE}, 0);
  // The scripted faces stay queued until the game reads the dice, so the length of this queue
  // tells whether a reading took place.
  rolling.throws.push_back({6, 6, 6, 6, 6});
  pump({InputEvent::mouseDown(BUTTON_LEFT, 10, 10)});
  EXPECT_EQ(game->throwsLeft, 2) << "released";
  EXPECT_EQ(game->buttonHeld[0], 1);
  EXPECT_EQ(scene.calls.back(), "press 10 10 0");
  // Clicks while the dice roll change nothing and lose no throw.
  rolling.moving = true;
  for (int k = 0; k < 3; ++k)
    pump({InputEvent::mouseUp(BUTTON_LEFT, 10, 10), InputEvent::mouseDown(BUTTON_LEFT, 10, 10)});
  EXPECT_EQ(game->throwsLeft, 2);
  EXPECT_EQ(game->turnPhase, ROLLING);
  EXPECT_EQ(rolling.throws.size(), 1u) << "not read";
  rolling.moving = false;
  // The loop left the button down, and this press still counts: once the dice lie still, one click
  // reads them.
  pump({InputEvent::mouseDown(BUTTON_LEFT, 10, 10)});
  EXPECT_EQ(game->turnPhase, CHOOSING);
  EXPECT_EQ(game->diceFaces[4], 6);
  // The middle and right buttons do not click the table.
  pump({InputEvent::mouseDown(BUTTON_MIDDLE, 1, 1), InputEvent::mouseDown(BUTTON_WHEEL_UP, 1, 1)});
  EXPECT_EQ(game->turnPhase, CHOOSING);
  EXPECT_EQ(game->turnDone, 0);
}

TEST_F(Input, EventsDuringAComputerTurnChangeNothing) {
  start(2, {FREE}, 0);
  game->controls[0] = 1;
  game->startNewGame();
  // If the new game had handed the player back to a human, the checks below would test the wrong
  // case, so the test stops here.
  ASSERT_EQ(game->controls[0], 1);
  int throws = game->throwsLeft, phase = game->turnPhase, faces0 = game->diceFaces[0];
  pump({InputEvent::mouseDown(BUTTON_LEFT, 10, 10), InputEvent::keyDown(' ', u' '),
        InputEvent::mouseDown(BUTTON_LEFT, 10, 10)});
  // Button presses arrive as widget messages rather than events, so this second way into the turn
  // is tried as well.
  widgets.messages.push_back("BUT_NXTSHOOT");
  widgets.messages.push_back("BUT_COL1_1");
  game->handleGuiActions(16.0f);
  EXPECT_EQ(game->throwsLeft, throws);
  EXPECT_EQ(game->turnPhase, phase);
  EXPECT_EQ(game->diceFaces[0], faces0);
  EXPECT_EQ(game->turnDone, 0);
  EXPECT_EQ(cell(0, 0, CATEGORY_1), -1);
}

TEST_F(Input, RulesScreenScrollsWithinItsText) {
  game->appState = RULES;
  game->rulesLineCount = 3;
  for (int k = 0; k < 10; ++k)
    pump({InputEvent::keyDown(KEY_DOWN)});
  // The lower limit follows the line count: 100 - 3 * 20 = 40 here, and 100 - 20 * 20 = -300 with
  // twenty lines below.
  EXPECT_EQ(game->rulesScroll, 40);
  pump({InputEvent::keyDown(KEY_UP), InputEvent::mouseDown(BUTTON_WHEEL_UP, 0, 0)});
  // The key and the wheel each scroll by 10, together from 40 to 60.
  EXPECT_EQ(game->rulesScroll, 60);
  for (int k = 0; k < 10; ++k)
    pump({InputEvent::mouseDown(BUTTON_WHEEL_UP, 0, 0)});
  EXPECT_EQ(game->rulesScroll, 100);
  game->rulesLineCount = 20;
  for (int k = 0; k < 100; ++k)
    pump({InputEvent::mouseDown(BUTTON_WHEEL_DOWN, 0, 0)});
  EXPECT_EQ(game->rulesScroll, -300);
  EXPECT_TRUE(scene.calls.empty()) << "nothing reaches the scene";
  pump({InputEvent::mouseDown(BUTTON_LEFT, 0, 0)});
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_EQ(game->rulesScroll, 100);
  game->appState = RULES;
  // Moved off the top first, so that the reset to 100 on leaving by Escape can be seen.
  game->rulesScroll = 50;
  pump({ESCAPE});
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_EQ(game->rulesScroll, 100);
}

}  // namespace

// The same Escape through the real scene: a menu counts as shown only when
// it and its parents are visible.

namespace {

// Runs the game on the real bindings over a headless scene; scene is declared first because both
// bindings are built on it.
struct SceneInputTest : ::testing::Test, GameFixture {
  HeadlessScene scene;
  SceneWidgetBinding widgetBinding{scene};
  SceneInputBinding inputBinding{scene};

  SceneInputTest() {
    game->bindServices(&widgetBinding, &dice, nullptr);
    game->bindInput(&inputBinding);
  }
  ~SceneInputTest() override {
    game->bindServices(&widgets, nullptr, nullptr);
    game->bindInput(nullptr);
  }
  Node *add(const char *name, const char *parent) {
    Node *node = new NullNode;
    node->setName(name);
    scene.addNode(node, parent);
    return node;
  }
  // Asks about the node and its parents together, so a node with its visible flag set can still
  // count as not shown.
  bool shown(const char *name) { return isWidgetShown(scene.findNodeByName(name)); }
};

TEST_F(SceneInputTest, EscapeFindsTheMenuOnScreen) {
  add("MENU", "");
  // The complement is computed as an int, so it is cast back to the byte that flags holds.
  add("MENU_MAIN", "MENU")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  add("MENU_OPTION", "MENU");
  add("MENU_SURETOQUIT", "MENU")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  game->appState = MENUS;
  game->handleEvent(InputEvent::keyDown(KEY_ESCAPE, 27));
  EXPECT_STREQ(game->menuToRestore, "MENU_OPTION");
  EXPECT_FALSE(shown("MENU_OPTION"));
  EXPECT_TRUE(shown("MENU_SURETOQUIT"));
  // Under a hidden parent nothing counts as shown.
  scene.findNodeByName("MENU")->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
  // The main menu's own flag is set while its parent is hidden, so a search that looked at that
  // flag alone would wrongly find it.
  scene.findNodeByName("MENU_MAIN")->flags |= NODE_VISIBLE;
  // Cleared because it still holds MENU_OPTION from the first Escape; staying empty then proves
  // that the second one found no menu.
  game->menuToRestore[0] = '\0';
  game->handleEvent(InputEvent::keyDown(KEY_ESCAPE, 27));
  EXPECT_STREQ(game->menuToRestore, "");
}

}  // namespace
