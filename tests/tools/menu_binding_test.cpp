// The generated menu script and texts through the game's own binding, on a
// headless scene with a renderer on the recording backend: the script runs
// to its end without a message, every widget the game reaches is created
// with its class, every text widget gets its text, only the main menu
// shows at first, and every press the game acts on reaches it as a stored
// message under the right name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "data_set.h"
#include "game_names.h"
#include "render/gfx/recording/gfx_recording.h"
#include "render/core/render_core.h"
#include "render/renderer_globals.h"
#include "scene/camera_light.h"
#include "scene/headless_scene.h"
#include "scene/menu_script.h"
#include "scene/null_node.h"
#include "scene/widgets.h"

namespace {

class RenderedScene : public HeadlessScene {
public:
  RenderCore *renderer = nullptr;
  RenderCore *getRenderer() override { return renderer; }
};

class MenuBinding : public RendererGlobalsTest {
protected:
  GfxRecording rec;
  RenderCore *renderer = nullptr;
  RenderedScene scene;
  std::string messages;

  void SetUp() override {
    ASSERT_FALSE(dataDir().empty());
    renderer = new RenderCore(&rec);
    ASSERT_EQ(renderer->setVideoMode(1024, 768, 1), 1);
    scene.renderer = renderer;
    // The script names its files from the working directory (./data/...).
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldDir = cwd;
    ASSERT_EQ(chdir((dataDir() + "/..").c_str()), 0);
    // As the menu scene's renderer binding does, just before the script.
    scene.postEvent(0, EVENT_BEGIN, 0);
    testing::internal::CaptureStderr();
    loaded = loadMenuScript(scene, "./data/menu.lub", "./data/menu.txt");
    messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
  }
  void TearDown() override {
    scene.clear();
    renderer->releaseAll();
    delete renderer;
  }

  Node *node(const std::string &name) { return scene.findNodeByName(name.c_str()); }

  std::string oldDir;
  bool loaded = false;
};

bool hasClass(Node *n, const std::string &kind) {
  if (kind == "Button")
    return dynamic_cast<Button *>(n) != nullptr;
  if (kind == "Option")
    return dynamic_cast<Option *>(n) != nullptr;
  if (kind == "Text")
    return dynamic_cast<Text *>(n) != nullptr;
  if (kind == "Graphic")
    return dynamic_cast<Graphic *>(n) != nullptr;
  if (kind == "Null")
    return dynamic_cast<NullNode *>(n) != nullptr;
  if (kind == "Camera")
    return dynamic_cast<Camera *>(n) != nullptr;
  return true;
}

TEST_F(MenuBinding, BuildsEveryWidgetTheGameReachesWithoutAMessage) {
  EXPECT_TRUE(loaded);
  EXPECT_EQ(messages, "");
  Node *first = scene.findNodeById(1);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "CAMERA");
  for (const auto &[name, kind] : gameNames()) {
    Node *n = node(name);
    if (!n) {
      ADD_FAILURE() << name << " is not created";
      continue;
    }
    EXPECT_TRUE(hasClass(n, kind)) << name << " is not a " << kind;
  }
}

TEST_F(MenuBinding, EveryTextWidgetGetsItsTextAndEveryOptionItsChoices) {
  for (const auto &[name, kind] : gameNames())
    if (kind == "Text" || kind == "Option") {
      Node *n = node(name);
      ASSERT_NE(n, nullptr) << name;
      EXPECT_NE(n->text[0], 0) << name << " has no text";
    }
  std::map<std::string, int> choices = {
      {"TXT_RESOLUTION_N", 3},  {"TXT_MUSIC_N", 2},       {"TXT_SOUND_N", 2}, {"TXT_USECOEFF_N", 2},
      {"TXT_NBSHOOT_INTER", 4}, {"GRAPH_INTERF_TEXT", 4}, {"OPT_PLAYER1", 2}, {"OPT_SUBCOL5", 5},
      {"SUB_COL5", 6},          {"OPT_COL3", 5}};
  for (const auto &[name, count] : choices) {
    OptionBase *o = dynamic_cast<OptionBase *>(node(name));
    ASSERT_NE(o, nullptr) << name;
    EXPECT_EQ(o->choiceCount(), count) << name;
  }
}

TEST_F(MenuBinding, OnlyTheMainMenuShowsAfterTheFirstEvents) {
  scene.processEvents(0);
  EXPECT_TRUE(isWidgetShown(node("MENU_MAIN")));
  EXPECT_TRUE(isWidgetShown(node("BUTTON_PLAY")));
  EXPECT_TRUE(isWidgetShown(node("TXT_PLAY_N")));
  EXPECT_FALSE(isWidgetShown(node("TXT_PLAY_O")));
  for (const char *menu :
       {"MENU_OPTION", "MENU_PLAYER", "MENU_CREDIT", "MENU_SURETOQUIT", "MENU_PAUSE", "MENU_ENDGAME", "GAME"})
    EXPECT_FALSE(isWidgetShown(node(menu))) << menu;
}

TEST_F(MenuBinding, EveryPressTheGameActsOnIsStoredUnderItsName) {
  scene.processEvents(0);
  while (scene.popStoredMessage().name[0]) {
  }
  for (const std::string &name : storedNames()) {
    // A graphic takes no clicks: its press comes from the button over it.
    std::string pressed = name.rfind("GRAPH_PHOTO", 0) == 0 ? "BUTTON_PHOTO" + name.substr(11) : name;
    Node *n = node(pressed);
    ASSERT_NE(n, nullptr) << pressed;
    scene.postEvent(n->id, EVENT_STATE_PRESS, 0);
    scene.processEvents(0);
    StoredMessage m = scene.popStoredMessage();
    EXPECT_EQ(std::string(m.name), name);
    EXPECT_EQ(m.code, EVENT_STATE_PRESS) << name;
    EXPECT_EQ(scene.popStoredMessage().name[0], 0) << name << " stores more than one message";
    scene.processEvents(0);  // the animations the press started
  }
}

TEST_F(MenuBinding, MenuButtonsLeadFromMenuToMenu) {
  scene.processEvents(0);
  struct Step {
    const char *button, *shown, *hidden;
  };
  const Step steps[] = {{"BUTTON_OPTION", "MENU_OPTION", "MENU_MAIN"},
                        {"BUTTON_OPTIONTOMAIN", "MENU_MAIN", "MENU_OPTION"},
                        {"BUTTON_PLAY", "MENU_PLAYER", "MENU_MAIN"},
                        {"BUTTON_PLAYERTOMAIN", "MENU_MAIN", "MENU_PLAYER"},
                        {"BUTTON_CREDIT", "MENU_CREDIT", "MENU_MAIN"}};
  for (const Step &s : steps) {
    scene.postEvent(node(s.button)->id, EVENT_STATE_PRESS, 0);
    scene.processEvents(0);
    EXPECT_TRUE(isWidgetShown(node(s.shown))) << s.button;
    EXPECT_FALSE(isWidgetShown(node(s.hidden))) << s.button;
  }
  // Back in a game from the pause menu the game hides the MENU group; the
  // script shows it again one frame later, for the results to appear in.
  scene.postEvent(node("BUT_PAUSE_RETURN")->id, EVENT_STATE_PRESS, 0);
  scene.processEvents(0);
  node("MENU")->flags &= ~(NODE_VISIBLE | NODE_ACTIVE);
  scene.processEvents(16);
  EXPECT_TRUE(isWidgetShown(node("MENU")));
  EXPECT_FALSE(isWidgetShown(node("MENU_PAUSE")));
}

}  // namespace
