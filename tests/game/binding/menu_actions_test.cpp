// The menus through the real scene: a scene built here holds the widgets
// the menu script makes, each button's press stores its name, and the game
// reacts to the stored message in its next update.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/binding/scene_input.h"
#include "game/binding/scene_widgets.h"
#include "game_fakes.h"
#include "scene/camera_light.h"
#include "scene/headless_scene.h"
#include "scene/null_node.h"
#include "scene/widgets.h"

namespace {

std::string n(int k) { return std::to_string(k); }

struct RecordingPlatform : GamePlatform {
  std::vector<std::string> calls;
  int width = 0, height = 0;            // what the renderer draws at; 0: nothing
  int givesWidth = 0, givesHeight = 0;  // the one mode the display has; 0: any
  bool held = false;                    // another program holds the screen
  unsigned now = 0;

  unsigned ticks() override { return now; }
  bool setVideoMode(int w, int h) override {
    calls.push_back("mode " + n(w) + "x" + n(h));
    if (held)
      return false;
    width = givesWidth != 0 ? givesWidth : w;
    height = givesHeight != 0 ? givesHeight : h;
    return true;
  }
  bool screenSize(int &w, int &h) override {
    if (width == 0)
      return false;
    w = width;
    h = height;
    return true;
  }
  void loadMenuScene(GameApp &) override { calls.push_back("load"); }
  void finishMenuScene(GameApp &) override { calls.push_back("finish"); }
};

struct RecordingMusic : SoundPlayer {
  std::vector<std::string> calls;
  void playMusic(int id) override { calls.push_back("play " + n(id)); }
  void stopMusic() override { calls.push_back("stop"); }
};

struct Menus : ::testing::Test, GameFixture {
  HeadlessScene scene;
  SceneWidgetBinding binding{scene};
  SceneInputBinding input{scene};
  RecordingPlatform platform;
  RecordingMusic music;
  TextureId portraitIds[10] = {};

  template <class T> T *add(const std::string &name, const char *father = "") {
    T *node = new T;
    node->setName(name.c_str());
    scene.addNode(node, father);
    return node;
  }
  // A button whose press stores its own name, as the script binds them.
  Button *addButton(const std::string &name, const char *father = "") {
    Button *b = add<Button>(name, father);
    scene.addBinding(Event{b->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, b->id, 0);
    return b;
  }
  Option *addOption(const std::string &name, int choices, const char *father = "") {
    Option *o = add<Option>(name, father);
    static int entry = 1000;
    for (int i = 0; i < choices; ++i)
      o->setText((u"c" + std::u16string(1, u'0' + i)).c_str(), entry++);
    return o;
  }

  // The choices of each player's control option (none without menu.txt).
  int controlChoices = 2;

  void SetUp() override {
    game->bindServices(&binding, &dice, &platform);
    game->bindInput(&input);
    game->bindSound(&music);
    add<Camera>("CAMERA");
    add<NullNode>("MENU");
    for (const char *m : {"MENU_MAIN", "MENU_OPTION", "MENU_PLAYER", "MENU_CREDIT", "MENU_SURETOQUIT",
                          "MENU_PAUSE", "MENU_ENDGAME"})
      add<NullNode>(m, "MENU");
    add<NullNode>("GAME");
    for (const char *g : {"MENU_GRID", "MENU_INTERFACE", "GRAPH_AUTOMATIC"})
      add<NullNode>(g, "GAME");
    for (const char *b : {"BUTTON_PLAY", "BUTTON_RULE", "BUTTON_OPTION", "BUTTON_CREDIT", "BUTTON_QUIT",
                          "BUTTON_NBPLAYER", "BUTTON_NBCOL", "BUT_USECOEFF", "BUTTON_RESOLUTION",
                          "BUTTON_MUSIC", "BUTTON_SOUND", "BUTTON_OPTIONTOMAIN", "BUTTON_TOGAME",
                          "BUTTON_YES", "BUTTON_NO", "BUT_PAUSE_RETURN", "BUT_NXTSHOOT"})
      addButton(b, "MENU");
    for (const char *w : {"PLAY", "RULE", "OPTION", "CREDIT", "QUIT"}) {
      add<Graphic>(std::string("TXT_") + w + "_N");
      add<Graphic>(std::string("TXT_") + w + "_O");
    }
    for (const char *o : {"TXT_RESOLUTION_N", "TXT_RESOLUTION_O"})
      addOption(o, 3);
    for (const char *o : {"TXT_MUSIC_N", "TXT_MUSIC_O", "TXT_SOUND_N", "TXT_SOUND_O", "TXT_USECOEFF_N"})
      addOption(o, 2);
    for (int k = 1; k <= 6; ++k) {
      add<NullNode>("SUB_PLAYER" + n(k), "MENU_PLAYER");
      add<Text>("TXT_PLAYER" + n(k))->setText((u"P" + std::u16string(1, u'0' + k)).c_str(), -1);
      addOption("OPT_PLAYER" + n(k), controlChoices);
      addButton("BUTTON_PLAYER" + n(k));
      addButton("BUTTON_CONTROL" + n(k));
      // A portrait the script made clickable: its press stores its name.
      Graphic *photo = add<Graphic>("GRAPH_PHOTO" + n(k));
      scene.addBinding(Event{photo->id, EVENT_STATE_PRESS, 0}, ACTION_STORE, photo->id, 0);
      add<Text>("TXT_RESPLAYER" + n(k));
      add<Text>("TXT_SCOREPLAYER" + n(k));
    }
    for (int k = 1; k <= 5; ++k) {
      addOption("SUB_COL" + n(k), 6);
      addOption("OPT_SUBCOL" + n(k), 5);
      addButton("BUT_SUBCOL" + n(k));
      addOption("OPT_COL" + n(k), 5);
      add<NullNode>("GRID_MAINCOL" + n(k), "MENU_GRID");
      add<NullNode>("GRID_COL" + n(k), "MENU_GRID");
    }
    // The grid of column 1.
    for (int i = 0; i < CATEGORY_COUNT; ++i)
      addButton(std::string("BUT_COL1_") + categoryId(i), "MENU_GRID");
    for (int s = 0; s < SLOT_COUNT; ++s)
      add<Text>(std::string("TXT_COL1_") + slotId(s), "MENU_GRID");
    add<Text>("TXT_TOTAL", "MENU_GRID");
    for (const char *p : {"GRAPH_PHOTO_INTER", "GRAPH_NBSHOOT_INTER", "GRA_NXTSHOOTN", "GRA_NXTSHOOTO"})
      add<Graphic>(p, "MENU_INTERFACE");
    add<Text>("TXT_NAME_INTER", "MENU_INTERFACE");
    addOption("TXT_NBSHOOT_INTER", 4, "MENU_INTERFACE");
    addOption("GRAPH_INTERF_TEXT", 3, "MENU_INTERFACE");

    for (int d = 1; d <= 6; ++d)
      game->digitImages[d] = 200 + d;
    for (int i = 0; i < 10; ++i)
      portraitIds[i] = 300 + i;
    game->portraits = portraitIds;
    game->portraitCount = 10;
    game->rulesPath = "/nonexistent/rules.txt";
    game->appState = MENUS;
  }
  void TearDown() override {
    game->bindServices(nullptr, nullptr, nullptr);
    game->bindInput(nullptr);
    game->bindSound(nullptr);
    game->portraits = nullptr;
  }

  Node *node(const std::string &name) { return scene.findNodeByName(name.c_str()); }
  bool shown(const std::string &name) { return isWidgetShown(node(name)); }
  bool visible(const std::string &name) { return (node(name)->flags & NODE_VISIBLE) != 0; }
  int choice(const std::string &name) { return static_cast<Option *>(node(name))->indexOfCurrentText(); }
  float x(const std::string &name) { return node(name)->position[0]; }
  float y(const std::string &name) { return node(name)->position[1]; }
  TextureId buttonTexture(const std::string &name) {
    return static_cast<Button *>(node(name))->stateTextures[0];
  }
  TextureId graphicTexture(const std::string &name) {
    return static_cast<Graphic *>(node(name))->stateTexture;
  }
  // A press of the widget: the scene stores the message in this frame's
  // update, the game acts on it in the next.
  void click(const std::string &name) {
    Node *target = node(name);
    ASSERT_NE(target, nullptr) << name;
    scene.postEvent(target->id, EVENT_STATE_PRESS, 0);
    game->handleGuiActions(16.0f);
    game->handleGuiActions(16.0f);
  }
  void build() {
    testing::internal::CaptureStderr();  // the missing rules file
    game->buildMenus();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Can't open rules file /nonexistent/rules.txt: it cannot be opened: No such file or directory\n");
  }
  void escape() { game->handleEvent(InputEvent::keyDown(KEY_ESCAPE)); }
};

TEST_F(Menus, BuildingArrangesTheWidgetsForTheSettings) {
  game->playerCount = 4;
  game->columnCount = 3;
  game->columnKinds[0] = FREE;
  game->columnKinds[2] = ANNOUNCED;
  game->controls[1] = 0;
  game->coefficientsOn = 1;
  game->musicOn = 0;
  game->screenX = 1024;
  node("MENU_GRID")->position[0] = 10;
  node("MENU_GRID")->position[1] = -20;
  node("BUT_NXTSHOOT")->position[0] = 100;
  node("BUT_NXTSHOOT")->position[1] = 90;
  build();

  EXPECT_EQ(platform.calls, (std::vector<std::string>{"load", "finish"}));
  EXPECT_EQ(buttonTexture("BUTTON_NBPLAYER"), 204);
  EXPECT_EQ(buttonTexture("BUTTON_NBCOL"), 203);
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(visible("SUB_PLAYER" + n(k)), k <= 4) << k;
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(visible("SUB_COL" + n(k)), k <= 3) << k;
    EXPECT_EQ(choice("OPT_SUBCOL" + n(k)), game->columnKinds[k - 1]) << k;
    EXPECT_EQ(choice("SUB_COL" + n(k)), game->columnKinds[k - 1] + 1) << k;
  }
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(choice("OPT_PLAYER" + n(k)), game->controls[k - 1]) << k;
  EXPECT_EQ(x("SUB_PLAYER1"), -240);
  EXPECT_EQ(x("SUB_PLAYER3"), 240);
  EXPECT_EQ(x("SUB_PLAYER4"), 0);
  EXPECT_EQ(choice("TXT_RESOLUTION_N"), 1);
  EXPECT_EQ(choice("TXT_MUSIC_O"), 1);
  EXPECT_EQ(choice("TXT_SOUND_N"), 0);
  EXPECT_EQ(choice("TXT_USECOEFF_N"), 1);
  auto *camera = static_cast<Camera *>(node("CAMERA"));
  EXPECT_EQ(camera->width, 1024);
  EXPECT_EQ(camera->height, 768);
  const char *rows[] = {"PLAY", "RULE", "OPTION", "CREDIT", "QUIT"};
  for (int r = 0; r < 5; ++r) {
    float expected = 125.0f - 100.0f * (r > 0) - 50.0f * (r > 0 ? r - 1 : 0);
    EXPECT_EQ(y(std::string("BUTTON_") + rows[r]), expected) << rows[r];
    EXPECT_EQ(y(std::string("TXT_") + rows[r] + "_O"), expected) << rows[r];
  }
  // Anchored to the nearer edges of 1024 x 768, scaled from 800 x 600.
  EXPECT_FLOAT_EQ(x("MENU_GRID"), 122);
  EXPECT_FLOAT_EQ(y("MENU_GRID"), -104);
  EXPECT_FLOAT_EQ(x("BUT_NXTSHOOT"), 128);
  EXPECT_FLOAT_EQ(y("BUT_NXTSHOOT"), 115.2f);
  // Each slot shows a portrait of the ten, and the player has it.
  for (int k = 1; k <= 6; ++k) {
    TextureId t = graphicTexture("GRAPH_PHOTO" + n(k));
    EXPECT_GE(t, 300);
    EXPECT_LE(t, 309);
    EXPECT_EQ(game->players[k - 1].portrait, t);
  }
  EXPECT_EQ(game->rulesLineCount, 0);
}

TEST_F(Menus, CountsKindsAndSwitchesStepThroughTheirValues) {
  build();
  // Six presses bring the player count back, the layout following it.
  const float layouts[7][6] = {{},
                               {0},
                               {-120, 120},
                               {-240, 0, 240},
                               {-240, 0, 240, 0},
                               {-240, 0, 240, -120, 120},
                               {-240, 0, 240, -240, 0, 240}};
  for (int press = 1; press <= 6; ++press) {
    click("BUTTON_NBPLAYER");
    int count = game->playerCount;
    EXPECT_EQ(count, (2 + press - 1) % 6 + 1);
    EXPECT_EQ(buttonTexture("BUTTON_NBPLAYER"), 200 + count);
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(visible("SUB_PLAYER" + n(k)), k <= count);
      if (k <= count) {
        EXPECT_EQ(x("SUB_PLAYER" + n(k)), layouts[count][k - 1]) << count << " " << k;
      }
    }
  }
  EXPECT_EQ(game->playerCount, 2);
  for (int press = 0; press < 5; ++press)
    click("BUTTON_NBCOL");
  EXPECT_EQ(game->columnCount, 2);
  EXPECT_EQ(buttonTexture("BUTTON_NBCOL"), 202);

  // Column kinds: from FREE the next is FIRST_THROW.
  for (int press = 0; press < 4; ++press)
    click("BUT_SUBCOL5");
  EXPECT_EQ(game->columnKinds[4], FREE);
  click("BUT_SUBCOL5");
  EXPECT_EQ(game->columnKinds[4], FIRST_THROW);

  const int sizes[][2] = {{1024, 768}, {1280, 1024}, {800, 600}};
  for (const auto &s : sizes) {
    click("BUTTON_RESOLUTION");
    EXPECT_EQ(game->screenX, s[0]);
    EXPECT_EQ(game->screenY, s[1]);
    EXPECT_EQ(choice("TXT_RESOLUTION_O"), s[0] == 800 ? 0 : s[0] == 1024 ? 1 : 2);
  }

  click("BUTTON_MUSIC");
  click("BUTTON_MUSIC");
  EXPECT_EQ(music.calls, (std::vector<std::string>{"stop", "play 0"}));
  EXPECT_EQ(choice("TXT_MUSIC_N"), 0);
  click("BUTTON_SOUND");
  EXPECT_EQ(game->soundOn, 0);
  EXPECT_EQ(choice("TXT_SOUND_N"), 1);
  click("BUT_USECOEFF");
  EXPECT_EQ(game->coefficientsOn, 1);
  EXPECT_EQ(choice("TXT_USECOEFF_N"), 1);
  click("BUTTON_CONTROL6");
  EXPECT_EQ(game->controls[5], 0);  // computer -> human
  EXPECT_EQ(choice("OPT_PLAYER6"), 0);
  click("BUTTON_RULE");
  EXPECT_EQ(game->appState, RULES);
}

// Without the menu texts the control options show no choice: who controls
// each player stays what the settings say, through New game -> Start and
// through the control buttons.
struct MenusWithoutTexts : Menus {
  MenusWithoutTexts() { controlChoices = 0; }
};

TEST_F(MenusWithoutTexts, TheControlsComeFromTheSettings) {
  build();
  const int chosen[MAX_PLAYERS] = {0, 1, 1, 0, 1, 1};
  for (int p = 0; p < MAX_PLAYERS; ++p)
    game->controls[p] = chosen[p];
  click("BUTTON_PLAY");
  click("BUTTON_CONTROL2");
  EXPECT_EQ(game->controls[1], 0);
  click("BUTTON_CONTROL2");
  EXPECT_EQ(game->controls[1], 1);
  click("BUTTON_TOGAME");
  ASSERT_EQ(game->appState, GAME);
  for (int p = 0; p < MAX_PLAYERS; ++p)
    EXPECT_EQ(game->controls[p], chosen[p]) << p;
}

TEST_F(Menus, NumberedNamesReachTheWidgetMeant) {
  build();
  click("BUTTON_PLAYER3");
  EXPECT_EQ(scene.focusedField(), node("TXT_PLAYER3"));
  // A portrait click steps through the ten, after the last the first.
  TextureId start = game->players[5].portrait;
  for (int i = 1; i <= 10; ++i) {
    click("GRAPH_PHOTO6");
    EXPECT_EQ(game->players[5].portrait, 300 + (start - 300 + i) % 10);
    EXPECT_EQ(graphicTexture("GRAPH_PHOTO6"), game->players[5].portrait);
  }
  // Names that only look numbered do nothing.
  int kinds[5];
  std::copy(game->columnKinds, game->columnKinds + 5, kinds);
  for (const char *name : {"BUT_SUBCOL0", "BUT_SUBCOL6", "BUT_SUBCOL12", "BUTTON_CONTROL7", "GRAPH_PHOTO"}) {
    game->onMenuMessage(name);
  }
  EXPECT_TRUE(std::equal(kinds, kinds + 5, game->columnKinds));
}

TEST_F(Menus, LeavingTheOptionsSwitchesTheModeOnlyForANewSize) {
  platform.width = 800;
  platform.height = 600;
  build();
  platform.calls.clear();
  click("BUTTON_OPTIONTOMAIN");
  EXPECT_TRUE(platform.calls.empty());

  // A new size: one switch; leaving again: none.
  node("MENU_OPTION")->flags |= NODE_VISIBLE;
  click("BUTTON_RESOLUTION");
  click("BUTTON_OPTIONTOMAIN");
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"mode 1024x768"}));
  EXPECT_TRUE(shown("MENU_MAIN"));
  EXPECT_FALSE(visible("MENU_OPTION"));
  click("BUTTON_OPTIONTOMAIN");
  EXPECT_EQ(platform.calls.size(), 1u);

  // The width it asked for with another height: that height is kept, and
  // the configuration keeps it too.
  platform.givesWidth = 1280;
  platform.givesHeight = 800;
  click("BUTTON_RESOLUTION");
  click("BUTTON_OPTIONTOMAIN");
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"mode 1024x768", "mode 1280x1024"}));
  EXPECT_EQ(game->screenX, 1280);
  EXPECT_EQ(game->screenY, 800);
  ConfigValues saved = game->settings();
  sanitizeConfig(saved);
  EXPECT_EQ(saved.screenY, 800);

  // The display gives another mode than the one asked for: the options
  // show the mode in use, and the mode it replaced is not asked for again.
  // From 1280 the switch goes to 800 (given 1024), then twice to 1280.
  platform.givesWidth = 1024;
  platform.givesHeight = 768;
  for (int i = 0; i < 3; ++i) {
    node("MENU_OPTION")->flags |= NODE_VISIBLE;
    click("BUTTON_RESOLUTION");
    EXPECT_EQ(choice("TXT_RESOLUTION_N"), i == 0 ? 0 : 2) << "the choice shown";
    click("BUTTON_OPTIONTOMAIN");
    EXPECT_EQ(game->screenX, 1024);
    EXPECT_EQ(game->screenY, 768);
    EXPECT_EQ(choice("TXT_RESOLUTION_N"), 1);
    EXPECT_EQ(choice("TXT_RESOLUTION_O"), 1);
  }
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"mode 1024x768", "mode 1280x1024", "mode 800x600", "mode 1280x1024"}));
}

// A mode the screen could not take (another program held it) leaves the
// settings at the mode in use, or, where the options do not offer it, at
// the ones that gave it; the same size chosen again is asked for again.
struct HeldScreen : Menus {
  // The game started at 1024 x 768, given inUse x 768.
  void refusedWith(int inUse, int savedWidth) {
    platform.givesWidth = inUse;
    platform.givesHeight = 768;
    game->screenX = 1024;
    game->screenY = 768;
    build();
    game->applyVideoMode();
    platform.givesWidth = platform.givesHeight = 0;
    platform.calls.clear();
    platform.held = true;
    node("MENU_OPTION")->flags |= NODE_VISIBLE;
    click("BUTTON_RESOLUTION");
    const int asked = game->screenX;
    click("BUTTON_OPTIONTOMAIN");
    EXPECT_EQ(game->screenX, savedWidth);
    EXPECT_EQ(game->screenY, 768);
    ConfigValues saved = game->settings();
    sanitizeConfig(saved);
    EXPECT_EQ(saved.screenX, savedWidth);
    EXPECT_EQ(saved.screenY, 768);
    EXPECT_EQ(choice("TXT_RESOLUTION_N"), 1) << "the options show 1024 x 768";

    platform.held = false;
    node("MENU_OPTION")->flags |= NODE_VISIBLE;
    while (game->screenX != asked)
      click("BUTTON_RESOLUTION");
    click("BUTTON_OPTIONTOMAIN");
    ASSERT_EQ(platform.calls.size(), 2u);
    EXPECT_EQ(platform.calls[1], platform.calls[0]) << "asked for again";
    EXPECT_EQ(game->screenX, asked);
  }
};

TEST_F(HeldScreen, AnOfferedModeInUseIsKept) { refusedWith(1024, 1024); }

TEST_F(HeldScreen, AModeTheOptionsDoNotOfferKeepsTheSettingsThatGaveIt) { refusedWith(1152, 1024); }

TEST_F(Menus, TheQuitConfirmationBringsBackTheMenuItHid) {
  build();
  struct Case {
    const char *open;  // the menu shown when Escape comes, or ""
    const char *back;
  } cases[] = {{"MENU_OPTION", "MENU_OPTION"}, {"MENU_MAIN", "MENU_MAIN"}, {"", "MENU_MAIN"}};
  for (const Case &c : cases) {
    for (const char *m : {"MENU_MAIN", "MENU_OPTION", "MENU_PLAYER", "MENU_CREDIT", "MENU_SURETOQUIT"})
      node(m)->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
    if (*c.open)
      node(c.open)->flags |= NODE_VISIBLE;
    escape();
    if (*c.open) {
      EXPECT_TRUE(shown("MENU_SURETOQUIT")) << c.open;
      EXPECT_FALSE(visible(c.open));
    } else {
      // No menu shown: the question is not asked, the answer is not needed.
      EXPECT_FALSE(shown("MENU_SURETOQUIT"));
    }
    click("BUTTON_NO");
    EXPECT_TRUE(shown(c.back)) << c.open;
    EXPECT_FALSE(visible("MENU_SURETOQUIT"));
  }
  EXPECT_EQ(game->quit, 0);
  click("BUTTON_YES");
  EXPECT_EQ(game->quit, 1);
}

// A game paused and taken up again, played to its end: the results show,
// and so does the main menu after them.
TEST_F(Menus, ResultsShowAfterAPauseAndReturn) {
  game->playerCount = 1;
  game->columnCount = 1;
  game->columnKinds[0] = FREE;
  game->coefficientsOn = 0;
  build();
  node("MENU_PLAYER")->flags |= NODE_VISIBLE;
  click("BUTTON_TOGAME");
  ASSERT_EQ(game->appState, GAME);
  EXPECT_FALSE(visible("MENU_PLAYER"));
  EXPECT_TRUE(shown("GAME"));

  escape();
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_TRUE(shown("MENU_PAUSE"));
  // Quit, and No to "Quit the game?": back to the pause menu, the game
  // still there to take up.
  Button *quit = addButton("BUTTON_PAUSE_QUIT", "MENU_PAUSE");
  scene.addBinding(Event{quit->id, EVENT_STATE_PRESS, 0}, ACTION_INVISIBLE, node("MENU_PAUSE")->id, 0);
  scene.addBinding(Event{quit->id, EVENT_STATE_PRESS, 0}, ACTION_VISIBLE, node("MENU_SURETOQUIT")->id, 0);
  click("BUTTON_PAUSE_QUIT");
  EXPECT_TRUE(shown("MENU_SURETOQUIT"));
  EXPECT_FALSE(shown("MENU_PAUSE"));
  click("BUTTON_NO");
  EXPECT_TRUE(shown("MENU_PAUSE"));
  EXPECT_FALSE(shown("MENU_SURETOQUIT"));
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_EQ(game->quit, 0);
  platform.now = 5000;
  click("BUT_PAUSE_RETURN");
  EXPECT_EQ(game->appState, GAME);
  EXPECT_EQ(game->lastTicks, 5000u);
  EXPECT_FALSE(shown("MENU"));

  int expectedTotal = 0;
  for (int turn = 0; turn < CATEGORY_COUNT; ++turn) {
    int face = turn < 6 ? turn + 1 : 6;
    dice.throws.push_back({face, face, face, face, face});
    game->onGameClick();  // release
    game->onGameClick();  // read
    ASSERT_EQ(game->turnPhase, CHOOSING) << turn;
    ASSERT_FALSE(game->legalMoves.empty());
    LegalMove move = game->legalMoves.front();
    click(std::string("BUT_COL1_") + categoryId(move.category));
    ASSERT_EQ(game->turnDone, 1) << turn;
    game->onGameClick();  // next turn, or the results
  }
  for (int s = 0; s < CATEGORY_COUNT; ++s)
    expectedTotal += game->players[0].columns[0].slots[s];
  expectedTotal += game->players[0].columns[0].slots[BON1];
  EXPECT_EQ(game->appState, MENUS);
  EXPECT_EQ(game->gameOver, 1);
  EXPECT_TRUE(shown("MENU_ENDGAME"));
  EXPECT_FALSE(shown("MENU_PAUSE"));
  EXPECT_EQ(
      node("TXT_SCOREPLAYER1")->text, std::u16string(u"") + [&] {
        std::string s = std::to_string(game->players[0].total);
        return std::u16string(s.begin(), s.end());
      }());
  EXPECT_EQ(game->players[0].total, expectedTotal);
  escape();
  EXPECT_TRUE(shown("MENU_MAIN"));
  EXPECT_FALSE(visible("MENU_ENDGAME"));
}

TEST_F(Menus, RulesLinesComeFromTheFile) {
  std::string path = this->path + ".rules";
  {
    std::ofstream out(path, std::ios::binary);
    std::string text = "\xFF\xFE";
    for (char c : std::string("First line\nsecond\n" + std::string(60, 'w')))
      text += std::string{c, '\0'};
    out << text;
  }
  game->rulesPath = path;
  game->rulesScroll = -40;
  game->loadRules();
  std::remove(path.c_str());
  ASSERT_EQ(game->rulesLineCount, 4);
  EXPECT_EQ(game->rulesLines[0], u"First line");
  EXPECT_EQ(game->rulesLines[2], std::u16string(49, u'w'));
  EXPECT_EQ(game->rulesScroll, RULES_SCROLL_TOP);
}

}  // namespace
