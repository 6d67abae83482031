// The menu script: each of the 26 functions, each vocabulary word (a
// misspelled word is ignored), how arguments are read, errors, and the
// limits that stop a runaway script.
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>

#include "model_fixture.h"
#include "scene/camera_light.h"
#include "scene/model_cache.h"
#include "scene/null_node.h"
#include "scene/script_args.h"
#include "scene/widgets.h"
#include "scene_data.h"
#include "script_fixture.h"

namespace {

std::string data(const char *file) { return sceneData(file); }

// The fixture that calls every function, with its texts ------------------

TEST_F(ScriptTest, EveryFunctionBuildsTheScene) {
  ASSERT_TRUE(load(sceneScript("every_function.lub").c_str(), data("every_function.txt").c_str()))
      << messages;

  Camera *camera = node<Camera>("CAMERA");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->id, 1);
  EXPECT_FLOAT_EQ(camera->nearPlane, 1.0f);
  EXPECT_FLOAT_EQ(camera->farPlane, 5000.0f);
  EXPECT_EQ(camera->ortho, 0);
  EXPECT_FLOAT_EQ(camera->fov, 60.0f);
  EXPECT_FLOAT_EQ(camera->position[2], -800.0f);
  EXPECT_FLOAT_EQ(camera->rotation[1], 10.0f);

  Light *light = node<Light>("LIGHT");
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->slot, 2);
  EXPECT_FLOAT_EQ(light->attenuation, 0.5f);
  EXPECT_FLOAT_EQ(light->range, 900.0f);
  EXPECT_FLOAT_EQ(light->colour[2], 0.25f);

  ASSERT_EQ(scene.fonts.size(), 2u);
  const FontRequest &font = scene.fonts[0];
  EXPECT_EQ(font.file, data("no_such_font.ttf"));
  EXPECT_EQ(font.size, 22);
  EXPECT_FLOAT_EQ(font.top[0], 0.5f);
  EXPECT_EQ(font.shadowDx, 2);
  EXPECT_EQ(font.shadowDy, 3);
  EXPECT_FLOAT_EQ(font.alpha, 0.75f);
  EXPECT_EQ(font.style, FONT_ITALIC);
  EXPECT_EQ(scene.fonts[1].style, FONT_BOLD);

  NullNode *menu = node<NullNode>("MENU_MAIN");
  Button *play = node<Button>("BUTTON_PLAY");
  Switch *music = node<Switch>("SWITCH_MUSIC");
  Option *players = node<Option>("OPT_PLAYERS");
  Text *name = node<Text>("TXT_NAME");
  Graphic *logo = node<Graphic>("GRAPH_LOGO");
  ASSERT_TRUE(menu && play && music && players && name && logo);
  EXPECT_FLOAT_EQ(menu->scale[0], 2.0f);
  for (Node *child : {static_cast<Node *>(play), static_cast<Node *>(music), static_cast<Node *>(players),
                      static_cast<Node *>(name)})
    EXPECT_EQ(child->father, menu) << child->name;
  EXPECT_FLOAT_EQ(play->position[1], 20.0f);
  EXPECT_EQ(play->fontIndex, 1);
  EXPECT_FLOAT_EQ(music->position[0], 5.0f);
  EXPECT_EQ(name->nbChar, 12);
  EXPECT_EQ(play->model, nullptr);  // the model file does not exist
  EXPECT_NE(messages.find("Can't open 3DS file " + data("no_such_model.3ds") + ": cannot be opened: No such file or directory\n"), std::string::npos);

  // Four files, four textures: each made once however often it is used.
  EXPECT_EQ(rec.countCalls("CreateTexture"), 4);
  int red = play->stateTextures[0];
  EXPECT_GE(red, 0);
  EXPECT_GE(play->stateTextures[1], 0);
  EXPECT_GE(play->stateTextures[2], 0);
  EXPECT_EQ(music->stateTextures[3], red);
  EXPECT_EQ(music->stateTextures[0], NO_TEXTURE);
  EXPECT_GE(players->stateTextures[1], 0);
  EXPECT_GE(name->stateTextures[3], 0);
  EXPECT_EQ(logo->stateTexture, players->stateTextures[1]);
  EXPECT_EQ(renderer->getOption("Texture : clamp"), 0);  // the last setTexture left it off

  const Animation *show = scene.findAnimationByName("ANIM_SHOW");
  ASSERT_NE(show, nullptr);
  EXPECT_FLOAT_EQ(show->duration, 1000.0f);
  EXPECT_EQ(show->mode, 7);
  ASSERT_EQ(show->trackCount(), 2);
  EXPECT_EQ(show->getTrack(0)->nodeId, menu->id);
  EXPECT_EQ(show->getTrack(1)->nodeId, play->id);
  const std::vector<AnimKey> &y = *show->getTrack(1)->getChannel(TRANSLATION_Y);
  ASSERT_EQ(y.size(), 3u);
  EXPECT_FLOAT_EQ(y[1].time, 500.0f);
  EXPECT_FLOAT_EQ(y[1].value, 50.0f);
  EXPECT_EQ(y[1].interp, KeyInterp::SMOOTH);
  EXPECT_EQ(show->getTrack(0)->getChannel(COLOR_A)->at(0).interp, KeyInterp::CONSTANT);
  EXPECT_EQ(show->getTrack(0)->getChannel(COLOR_A)->at(1).interp, KeyInterp::LINEAR);

  // Texts: every line for a node that exists, three choices for the option.
  EXPECT_EQ(u16(play->text), u"Play");
  EXPECT_EQ(players->choiceCount(), 3);
  EXPECT_EQ(u16(players->text), u"1 player");
  EXPECT_EQ(u16(name->text), u"Ann");
  EXPECT_EQ(u16(music->text), u"Music \u00e9");
  EXPECT_NE(messages.find("no node named \"NO_SUCH_NODE\""), std::string::npos);

  // The bindings: EVENT_BEGIN plays the animation at the first frame, a
  // click on the button stores a message and hides the menu.
  scene.postEvent(0, EVENT_BEGIN, 0);
  scene.processEvents(0.0f);
  ASSERT_EQ(scene.playingGroups().size(), 1u);
  EXPECT_FLOAT_EQ(play->position[1], -100.0f);
  scene.postEvent(play->id, EVENT_STATE_PRESS, 0);
  scene.processEvents(0.0f);
  StoredMessage message = scene.popStoredMessage();
  EXPECT_EQ(message.code, EVENT_STATE_PRESS);
  EXPECT_STREQ(message.name, "BUTTON_PLAY");
  EXPECT_FALSE(menu->flags & NODE_VISIBLE);
  scene.postEvent(players->id, EVENT_CHANGOPT, 1);
  scene.processEvents(0.0f);
  EXPECT_EQ(music->state, NodeState::PRESSED);
  // The node array ends sorted: camera, light, widgets, texts.
  EXPECT_EQ(scene.nodeList().front().get(), camera);
  EXPECT_EQ(scene.nodeList().back().get(), name);
}

// Vocabularies ------------------------------------------------------------

// Each event word, and a misspelled one that leaves the event unchanged
// (the binding then attaches to the event before it).
TEST_F(ScriptTest, EventWords) {
  struct Case {
    const char *word;
    bool animation;  // the name argument names the animation, else the node
    int code, param;
  };
  for (Case c : std::vector<Case>{{"EVENT_BEGIN", false, EVENT_BEGIN, 0},
                                  {"EVENT_RESTART", false, EVENT_RESTART, 0},
                                  {"EVENT_ANIM_BEGIN", true, EVENT_ANIM_BEGIN, 0},
                                  {"EVENT_ANIM_END", true, EVENT_ANIM_END, 0},
                                  {"EVENT_STATE_NORMAL", false, EVENT_STATE_NORMAL, 0},
                                  {"EVENT_STATE_OVER", false, EVENT_STATE_OVER, 0},
                                  {"EVENT_STATE_PRESS", false, EVENT_STATE_PRESS, 0},
                                  {"EVENT_STATE_PRESSED", false, EVENT_STATE_PRESSED, 0},
                                  {"EVENT_STATE_FOCUS", false, EVENT_STATE_FOCUS, 0},
                                  {"EVENT_CHANGOPT", false, EVENT_CHANGOPT, 2},
                                  {"EVENT_STATE_OVR", false, -1, 0},
                                  {"event_begin", false, -1, 0}}) {
    scene.clear();
    ASSERT_TRUE(run(std::string("createButton('B') setAnimation('A', 0, 0, 0) endAnim() "
                                "catchEvent('") +
                    c.word + "', '" + (c.animation ? "A" : "B") + "', 2) loadAction('ACTION_VISIBLE', 'B')"))
        << messages;
    ASSERT_EQ(scene.bindingList().size(), 1u) << c.word;
    const Event &e = scene.bindingList()[0].event;
    int object = c.code < 0 ? -1 : c.code == EVENT_BEGIN || c.code == EVENT_RESTART ? 0 : c.animation ? 2 : 1;
    EXPECT_EQ(e, (Event{object, c.code, c.param})) << c.word;
    EXPECT_EQ(messages, "") << c.word;
  }
}

// Each action word with its target and value; misspelled action and state
// words add no binding.
TEST_F(ScriptTest, ActionAndStateWords) {
  struct Case {
    const char *call;           // the loadAction arguments
    int action, target, value;  // target: 1 the node, 2 the animation, 3 the caught node
  };
  std::vector<Case> cases = {{"'ACTION_ANIM', 'A', 4", ACTION_ANIM, 2, 4},
                             {"'ACTION_VISIBLE', 'N'", ACTION_VISIBLE, 1, 0},
                             {"'ACTION_INVISIBLE', 'N'", ACTION_INVISIBLE, 1, 0},
                             {"'ACTION_ACTIVE', 'N'", ACTION_ACTIVE, 1, 0},
                             {"'ACTION_INACTIVE', 'N'", ACTION_INACTIVE, 1, 0},
                             {"'ACTION_MOVEABLE', 'N'", ACTION_MOVEABLE, 1, 0},
                             {"'ACTION_UNMOVEABLE', 'N'", ACTION_UNMOVEABLE, 1, 0},
                             {"'ACTION_FOCUS', 'N'", ACTION_FOCUS, 1, 0},
                             {"'ACTION_UNFOCUS', 'N'", ACTION_UNFOCUS, 1, 0},
                             {"'ACTION_CHGSTATE', 'N', 'NORMAL'", ACTION_CHGSTATE, 1, 0},
                             {"'ACTION_CHGSTATE', 'N', 'OVER'", ACTION_CHGSTATE, 1, 1},
                             {"'ACTION_CHGSTATE', 'N', 'PRESS'", ACTION_CHGSTATE, 1, 2},
                             {"'ACTION_CHGSTATE', 'N', 'PRESSED'", ACTION_CHGSTATE, 1, 3},
                             {"'ACTION_CHGSTATE', 'N', 'FOCUS'", ACTION_CHGSTATE, 1, 3},
                             {"'ACTION_STORE', 'whatever'", ACTION_STORE, 3, 0},
                             {"'ACTION_CHGSTATE', 'N', 'PRESSD'", -1, 0, 0},
                             {"'ACTION_VISIBL', 'N'", -1, 0, 0},
                             {"'ACTION_VISIBLE', 'NO_SUCH_NODE'", -1, 0, 0},
                             {"'ACTION_ANIM', 'NO_SUCH_ANIM', 1", -1, 0, 0}};
  for (const Case &c : cases) {
    scene.clear();
    ASSERT_TRUE(run(std::string("createNull('N') createButton('CAUGHT') setAnimation('A', 0, 0, 0) "
                                "endAnim() catchEvent('EVENT_STATE_OVER', 'CAUGHT') loadAction(") +
                    c.call + ")"))
        << messages;
    if (c.action < 0) {
      EXPECT_TRUE(scene.bindingList().empty()) << c.call;
      continue;
    }
    ASSERT_EQ(scene.bindingList().size(), 1u) << c.call;
    const EventBinding &b = scene.bindingList()[0];
    EXPECT_EQ(b.action, c.action) << c.call;
    EXPECT_EQ(b.targetId, c.target == 2 ? 3 : c.target == 3 ? 2 : 1) << c.call;
    EXPECT_EQ(b.value, c.value) << c.call;
    EXPECT_EQ(b.event, (Event{2, EVENT_STATE_OVER, 0})) << c.call;
  }
}

// The thirteen channel words set their float; the three interpolation
// words give their key kinds; misspellings set and store nothing.
TEST_F(ScriptTest, ChannelAndInterpolationWords) {
  const char *channels[] = {"TRANSLATION_X", "TRANSLATION_Y", "TRANSLATION_Z", "ROTATION_X", "ROTATION_Y",
                            "ROTATION_Z",    "SCALE_X",       "SCALE_Y",       "SCALE_Z",    "COLOR_R",
                            "COLOR_G",       "COLOR_B",       "COLOR_A"};
  std::string script = "createNull('N')";
  for (int i = 0; i < 13; i++)
    script += std::string(" setTransformation('") + channels[i] + "', " + std::to_string(100 + i) + ")";
  script += " setTransformation('COLOR_r', 5) setTransformation('SCALE', 5)";
  script += " setAnimation('A', 1, 100, 0) animate('N')";
  for (int i = 0; i < 13; i++)
    script += std::string(" setCurve('") + channels[i] + "', 3)";
  const char *interps[] = {"CONSTANT", "LINEAR", "SMOOTH", "Linear"};
  for (int i = 0; i < 13; i++)
    for (int k = 0; k < 4; k++)
      script += std::string(" addKeyFrame(") + std::to_string(k * 10) + ", '" + channels[i] + "', " +
                std::to_string(i) + ", '" + interps[k] + "')";
  script += " addKeyFrame(0, 'COLOUR_A', 1, 'LINEAR') endAnim()";
  ASSERT_TRUE(run(script)) << messages;
  Node *n = node("N");
  for (int i = 0; i < 13; i++)
    EXPECT_FLOAT_EQ(*n->channel(i), 100.0f + i) << channels[i];
  const AnimTrack *track = scene.findAnimationByName("A")->getTrack(0);
  for (int i = 0; i < 13; i++) {
    const std::vector<AnimKey> &keys = *track->getChannel(i);
    ASSERT_EQ(keys.size(), 3u) << channels[i];
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(keys[k].interp, k) << channels[i];
      EXPECT_FLOAT_EQ(keys[k].time, 10.0f * k);
      EXPECT_FLOAT_EQ(keys[k].value, float(i));
    }
  }
}

// The state-texture words of each class; a word of another class, or a
// misspelled one, assigns nothing.
TEST_F(ScriptTest, StateTextureWords) {
  struct Case {
    const char *create, *word;
    int slot;  // -1: nothing assigned
  };
  std::vector<Case> cases = {
      {"createButton", "ID_BUTTON_NORMAL", 0}, {"createButton", "ID_BUTTON_OVER", 1},
      {"createButton", "ID_BUTTON_PRESS", 2},  {"createButton", "ID_SWITCH_PRESSED", -1},
      {"createSwitch", "ID_SWITCH_NORMAL", 0}, {"createSwitch", "ID_SWITCH_OVER", 1},
      {"createSwitch", "ID_SWITCH_PRESS", 2},  {"createSwitch", "ID_SWITCH_PRESSED", 3},
      {"createOption", "ID_OPTION_NORMAL", 0}, {"createOption", "ID_OPTION_OVER", 1},
      {"createOption", "ID_OPTION_PRESS", 2},  {"createOption", "ID_TEXT_FOCUS", -1},
      {"createText", "ID_TEXT_NORMAL", 0},     {"createText", "ID_TEXT_OVER", 1},
      {"createText", "ID_TEXT_PRESS", 2},      {"createText", "ID_TEXT_FOCUS", 3},
      {"createText", "ID_TEXT_focus", -1},
  };
  for (const Case &c : cases) {
    scene.clear();
    ASSERT_TRUE(run(std::string(c.create) + "('W') setTexture('" + data("red.png") + "', '" + c.word + "')"));
    Node *w = node("W");
    const int *slots = nullptr;
    int count = 0;
    if (auto *b = dynamic_cast<Button *>(w))
      slots = b->stateTextures, count = 3;
    if (auto *s = dynamic_cast<Switch *>(w))
      slots = s->stateTextures, count = 4;
    if (auto *o = dynamic_cast<Option *>(w))
      slots = o->stateTextures, count = 3;
    if (auto *t = dynamic_cast<Text *>(w))
      slots = t->stateTextures, count = 4;
    ASSERT_NE(slots, nullptr);
    for (int i = 0; i < count; i++)
      EXPECT_EQ(slots[i] >= 0, i == c.slot) << c.create << " " << c.word << " slot " << i;
  }
}

// The four style words; another word gives the plain style.
TEST_F(ScriptTest, FontStyleWords) {
  std::string script;
  for (const char *style : {"NORMAL", "BOLD", "ITALIC", "UNDERLINE", "Bold"})
    script += std::string("loadFont('f.ttf', 10, 0,0,0, 0,0,0, 0,0,0, 0, 0, 1, '") + style + "') ";
  ASSERT_TRUE(run(script));
  ASSERT_EQ(scene.fonts.size(), 5u);
  int want[] = {FONT_NORMAL, FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, FONT_NORMAL};
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(scene.fonts[i].style, want[i]) << i;
}

// Behaviours of single functions ------------------------------------------

TEST_F(ScriptTest, OrthographicCameraReadsWidthAndHeight) {
  ASSERT_TRUE(run("createCamera('C', 2, 3, 1, 1024, 768) createCamera('LATE', 0, 1, 0, 45)"));
  Camera *c = node<Camera>("C");
  EXPECT_EQ(c->ortho, 1);
  EXPECT_EQ(c->width, 1024);
  EXPECT_EQ(c->height, 768);
  EXPECT_FLOAT_EQ(c->fov, 80.0f);
  EXPECT_NE(messages.find("camera \"LATE\" has id 2"), std::string::npos) << messages;
}

// Each create function makes its node current and clears the others, so
// the widget calls act on the node created last only.
TEST_F(ScriptTest, CallsActOnTheNodeCreatedLast) {
  ASSERT_TRUE(
      run("createText('T') createNull('N') setNbChar(5) setPosition(1, 2, 3) "
          "setTexture('" +
          data("red.png") + "', 'ID_TEXT_NORMAL') setFont(3)"));
  EXPECT_EQ(node<Text>("T")->nbChar, TEXT_DEFAULT_NB_CHAR);
  EXPECT_EQ(node<Text>("T")->stateTextures[0], NO_TEXTURE);
  EXPECT_FLOAT_EQ(node("N")->position[2], 3.0f);
  EXPECT_EQ(node("N")->fontIndex, 3);
  // Before any create there is no current node: nothing happens.
  scene.clear();
  ASSERT_TRUE(
      run("setPosition(1, 2, 3) setColor(1, 1, 1, 1) setFather('X') setNbChar(3) "
          "loadMesh('x.3ds') setTexture('" +
          data("red.png") + "', 'ID_BUTTON_NORMAL')"));
  EXPECT_TRUE(scene.nodeList().empty());
}

// setCurve resets every channel's key counter, so later key frames of
// another channel overwrite its keys from the first.
TEST_F(ScriptTest, SetCurveResetsEveryCounter) {
  ASSERT_TRUE(
      run("createNull('N') setAnimation('A', 1, 100, 0) animate('N') "
          "setCurve('TRANSLATION_X', 2) addKeyFrame(0, 'TRANSLATION_X', 1, 'LINEAR') "
          "setCurve('TRANSLATION_Y', 1) addKeyFrame(5, 'TRANSLATION_X', 7, 'LINEAR') "
          "addKeyFrame(6, 'TRANSLATION_X', 8, 'LINEAR') addKeyFrame(7, 'TRANSLATION_X', 9, 'LINEAR') "
          "endAnim()"));
  const std::vector<AnimKey> &x = *scene.findAnimationByName("A")->getTrack(0)->getChannel(TRANSLATION_X);
  ASSERT_EQ(x.size(), 2u);
  EXPECT_FLOAT_EQ(x[0].value, 7.0f);
  EXPECT_FLOAT_EQ(x[1].value, 8.0f);
}

// Tracks of nodes that do not exist are dropped; tracks past the count
// are never stored; the name is cleared by endAnim, so a second endAnim
// adds an unnamed copy.
TEST_F(ScriptTest, TracksOfUnknownNodesAndPastTheCountAreDropped) {
  ASSERT_TRUE(
      run("createNull('N') setAnimation('A', 2, 100, 0) animate('NOBODY') "
          "setCurve('SCALE_X', 1) addKeyFrame(0, 'SCALE_X', 3, 'LINEAR') animate('N') "
          "animate('N') animate('N') setCurve('SCALE_X', 1) addKeyFrame(0, 'SCALE_X', 4, 'LINEAR') "
          "endAnim() endAnim()"));
  const Animation *a = scene.findAnimationByName("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getTrack(0)->nodeId, 0);
  EXPECT_EQ(a->getTrack(1)->nodeId, 1);
  EXPECT_EQ(a->getTrack(1)->keyCount(SCALE_X), 0);  // its keys went to a slot past the count
  ASSERT_EQ(scene.animationList().size(), 2u);
  EXPECT_STREQ(scene.animationList()[1].name, "");
}

// An unknown event word whose name names a node still makes that node the
// caught object of a later ACTION_STORE.
TEST_F(ScriptTest, UnknownEventWordStillCatchesItsNode) {
  ASSERT_TRUE(
      run("createButton('A') createButton('B') catchEvent('EVENT_STATE_PRESS', 'A') "
          "catchEvent('EVENT_NONSENSE', 'B') loadAction('ACTION_STORE', '')"));
  ASSERT_EQ(scene.bindingList().size(), 1u);
  EXPECT_EQ(scene.bindingList()[0].targetId, 2);
  EXPECT_EQ(scene.bindingList()[0].event, (Event{1, EVENT_STATE_PRESS, 0}));
}

// Arguments ----------------------------------------------------------------

TEST_F(ScriptTest, ArgumentsAreReadAsThePartsOfACallSay) {
  ASSERT_TRUE(
      run("createLight('L', 3.9) createLight('M', -3.9, '0.25', 'x') createButton(42) "
          "setPosition(1) createText('T') setNbChar('7') createCamera(1.5)"));
  EXPECT_EQ(node<Light>("L")->slot, 3);                  // the integer part
  EXPECT_FLOAT_EQ(node<Light>("L")->attenuation, 0.0f);  // missing numbers read 0
  EXPECT_FLOAT_EQ(node<Light>("L")->range, 0.0f);
  EXPECT_EQ(node<Light>("M")->slot, -3);
  EXPECT_FLOAT_EQ(node<Light>("M")->attenuation, 0.25f);  // a string that reads as a number
  EXPECT_FLOAT_EQ(node<Light>("M")->range, 0.0f);         // one that does not
  Node *numbered = node("42");                            // a number read as text
  ASSERT_NE(numbered, nullptr);
  EXPECT_FLOAT_EQ(numbered->position[0], 1.0f);
  EXPECT_FLOAT_EQ(numbered->position[1], 0.0f);
  EXPECT_EQ(node<Text>("T")->nbChar, 7);
  EXPECT_NE(node<Camera>("1.5"), nullptr);
  EXPECT_EQ(clampToInt(1e12), 2147483647);
  EXPECT_EQ(clampToInt(-1e12), -2147483647 - 1);
  EXPECT_EQ(clampToInt(std::nan("")), 0);
  EXPECT_EQ(clampToInt(-2.5), -2);
}

// Counts and indices out of range are refused with a message and leave
// the earlier value.
TEST_F(ScriptTest, OutOfRangeCountsAndIndicesAreRefused) {
  struct Case {
    const char *script;
    const char *message;
  };
  std::vector<Case> cases = {
      {"createText('T') setNbChar(0)", "character count 0"},
      {"createText('T') setNbChar(65)", "character count 65"},
      {"createText('T') setNbChar(1e12)", "character count 2147483647"},
      {"createButton('B') setFont(-1)", "font index -1"},
      {"createButton('B') setFont(64)", "font index 64"},
      {"createNull('N') setAnimation('A', -1, 10, 0)", "asks for -1 tracks"},
      {"createNull('N') setAnimation('A', 1e10, 10, 0)", "asks for 2147483647 tracks"},
      {"createNull('N') setAnimation('A', 1, 10, 0) animate('N') setCurve('SCALE_X', 5000)",
       "asks for 5000 keys"},
      {"createNull('N') setAnimation('A', 1, 10, 0) animate('N') setCurve('SCALE_X', -2)",
       "asks for -2 keys"},
      {"createButton('B') catchEvent('EVENT_CHANGOPT', 'B', -1)", "choice index -1"},
      {"loadFont('f.ttf', 0, 0,0,0, 0,0,0, 0,0,0, 0,0, 1, 'BOLD')", "size 0 is outside"},
      {"loadFont('f.ttf', 100000, 0,0,0, 0,0,0, 0,0,0, 0,0, 1, 'BOLD')", "size 100000 is outside"},
  };
  for (const Case &c : cases) {
    scene.clear();
    scene.fonts.clear();
    ASSERT_TRUE(run(c.script)) << c.script;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.script << "\n" << messages;
    if (Text *t = node<Text>("T")) {
      EXPECT_EQ(t->nbChar, TEXT_DEFAULT_NB_CHAR);
    }
    if (Node *b = node("B")) {
      EXPECT_EQ(b->fontIndex, 0);
    }
    EXPECT_TRUE(scene.animationList().empty());
    EXPECT_TRUE(scene.bindingList().empty());
  }
  // A refused font still takes its index, so the fonts after it keep theirs.
  ASSERT_EQ(scene.fonts.size(), 1u);
  EXPECT_EQ(scene.fonts[0].size, 0);
}

TEST_F(ScriptTest, OverLongFileNamesAreRefused) {
  std::string longTexture(300, 't'), longModel(200, 'm');
  ASSERT_TRUE(run("createButton('B') setTexture('" + longTexture + "', 'ID_BUTTON_NORMAL') loadMesh('" +
                  longModel + "')"));
  EXPECT_NE(messages.find("texture file name"), std::string::npos) << messages;
  EXPECT_NE(messages.find("model file name"), std::string::npos) << messages;
  EXPECT_EQ(messages.find("Can't open 3DS file"), std::string::npos) << messages;
  EXPECT_EQ(node<Button>("B")->stateTextures[0], NO_TEXTURE);
}

// Interpreter errors and limits --------------------------------------------

TEST_F(ScriptTest, NoStandardLibraryIsOpen) {
  ASSERT_TRUE(
      run("if print == nil and string == nil and os == nil and io == nil and require == nil "
          "and load == nil and dofile == nil and pcall == nil and setmetatable == nil "
          "then createNull('NONE_OPEN') end"));
  EXPECT_NE(node("NONE_OPEN"), nullptr);
}

// A runtime error keeps what the script built before it; a syntax error
// stops the script before it runs at all.
TEST_F(ScriptTest, ScriptErrorsAreReportedAndWhatWasBuiltStays) {
  struct Case {
    const char *script;
    const char *message;
    bool built;
  };
  for (Case c : std::vector<Case>{
           {"createNull('A') print('x')", "error: test.lub:1: attempt to call a nil value (global 'print')\n",
            true},
           {"createNull('A') local t = nil; t.x = 1", "error: test.lub:1: attempt to index", true},
           {"createNull('A') x = = 1", "error: test.lub:1: unexpected symbol", false}}) {
    scene.clear();
    EXPECT_FALSE(run(c.script));
    EXPECT_EQ(messages.find(c.message), 0u) << messages;
    EXPECT_NE(messages.find("Menu script \"test.lub\" stopped before its end"), std::string::npos);
    EXPECT_EQ(node("A") != nullptr, c.built) << c.script;
  }
}

// The caller is told what stopped the load, naming the file.
TEST_F(ScriptTest, MissingFilesAreNamedAndBinaryChunksRefused) {
  const std::string missing = data("no_such_script.lub");
  EXPECT_FALSE(load(missing.c_str(), ""));
  EXPECT_NE(messages.find("Menu script \"" + missing + "\" cannot be opened: No such file or directory: not run"), std::string::npos)
      << messages;
  EXPECT_EQ(failure, "it cannot be opened: No such file or directory");
  std::string path = testing::TempDir() + "quorvel_menu_binary_" + std::to_string(getpid()) + ".lub";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\x1bLua\x54" << std::string(40, '\0');
  }
  EXPECT_FALSE(load(path.c_str(), ""));
  EXPECT_NE(messages.find("attempt to load a binary chunk"), std::string::npos) << messages;
  EXPECT_NE(messages.find(path), std::string::npos) << messages;
  EXPECT_NE(failure.find("attempt to load a binary chunk"), std::string::npos) << failure;
  // An endless file of zero bytes is not read at all.
  EXPECT_FALSE(load("/dev/zero", ""));
  EXPECT_EQ(failure, "it is not a regular file");
  EXPECT_NE(messages.find("Menu script \"/dev/zero\" is not a regular file"), std::string::npos) << messages;
  // A script that runs to its end leaves it empty.
  EXPECT_TRUE(load(sceneScript("every_function.lub").c_str(), data("every_function.txt").c_str()))
      << messages;
  EXPECT_EQ(failure, "");
  remove(path.c_str());
}

// A script that never ends, or that allocates without bound, is stopped
// with a message naming it.
TEST_F(ScriptTest, RunawayScriptsAreStopped) {
  limits.instructions = 200000;
  limits.memoryBytes = 1 << 20;
  EXPECT_FALSE(run("createNull('A') while true do end"));
  EXPECT_NE(messages.find("menu script \"test.lub\" ran more than 200000 instructions: stopped"),
            std::string::npos)
      << messages;
  EXPECT_NE(node("A"), nullptr);
  for (const char *hog :
       {"local t = {} local i = 1 while true do t[i] = i i = i + 1 end",
        "local s = 'x' while true do s = s .. s end", "local function f(n) return {f(n + 1)} end f(1)"}) {
    scene.clear();
    limits.instructions = 1000000000;
    EXPECT_FALSE(run(hog)) << hog;
    EXPECT_TRUE(messages.find("needed more than 1048576 bytes") != std::string::npos ||
                messages.find("stack overflow") != std::string::npos)
        << hog << "\n"
        << messages;
  }
}

// A mistake repeated in a loop: each kind of message shows its first few,
// and one line at the end counts the rest.
TEST_F(ScriptTest, MessagesOfOneKindShowAFewAndTheRestAreCounted) {
  limits.nodes = 2;
  ASSERT_TRUE(
      run("createText('T') for i = 1, 100 do createNull('N' .. i) end "
          "for i = 1, 50 do setAnimation('A', -1, 0, 0) end"));
  auto count = [&](const std::string &what) {
    size_t n = 0;
    for (size_t at = messages.find(what); at != std::string::npos; at = messages.find(what, at + 1))
      n++;
    return n;
  };
  EXPECT_EQ(count("more than 2 nodes"), size_t(MENU_SCRIPT_MESSAGES_PER_KIND));
  EXPECT_EQ(count("asks for -1 tracks"), size_t(MENU_SCRIPT_MESSAGES_PER_KIND));
  EXPECT_NE(messages.find("Menu script \"test.lub\": more than 2 nodes, \"N2\" not created\n"),
            std::string::npos);
  int further = 99 + 50 - 2 * MENU_SCRIPT_MESSAGES_PER_KIND;
  EXPECT_EQ(messages.substr(messages.rfind("Menu script")),
            "Menu script \"test.lub\": " + std::to_string(further) + " further messages not shown\n");
  // Messages that the functions below the script gave on their own are
  // the script's too: a cut name, a refused father.
  scene.clear();
  limits.nodes = 100;
  ASSERT_TRUE(run("s = '" + std::string(70, 'x') +
                  "' createNull('P') for i = 1, 9 do createNull('N' .. i .. s) end "
                  "setFather('P') createNull('Q') setFather('Q')"));
  EXPECT_EQ(count("node name \"N"), size_t(MENU_SCRIPT_MESSAGES_PER_KIND));
  EXPECT_EQ(count("as a child: it would become its own ancestor"), 1u);
  EXPECT_EQ(messages.find("Node name"), std::string::npos) << messages;
  for (size_t line = 0; line < messages.size(); line = messages.find('\n', line) + 1)
    EXPECT_EQ(messages.compare(line, 24, "Menu script \"test.lub\": "), 0) << messages.substr(line);
}

// The work the functions do in C counts against the instruction limit:
// a loop of calls stops after as many calls as that work allows, the more
// so when each call searches a larger scene or reads a file.
TEST_F(ScriptTest, WorkInTheFunctionsCountsAgainstTheInstructionLimit) {
  limits.instructions = 1000000;
  EXPECT_FALSE(run("createNull('N') local n = 0 while true do n = n + 1 setPosition(n, 0, 0) end"));
  EXPECT_NE(messages.find("ran more than 1000000 instructions: stopped"), std::string::npos) << messages;
  float calls = node("N")->position[0];
  EXPECT_LE(calls, 1000000 / MENU_SCRIPT_CALL_COST);
  EXPECT_GT(calls, 1000000 / (2 * MENU_SCRIPT_CALL_COST));

  // With 2000 nodes, each search by name passes them all.
  scene.clear();
  EXPECT_FALSE(
      run("for i = 1, 2000 do createNull('N' .. i) end "
          "local n = 0 while true do n = n + 1 setPosition(n, 0, 0) animate('NOBODY') end"));
  EXPECT_LE(node("N2000")->position[0], 1000000 / 2000);

  // A widget switching between two models reads a file each time.
  std::string one = scratchPath("work_one.3ds"), two = scratchPath("work_two.3ds");
  ASSERT_TRUE(writeSquare3ds(one));
  ASSERT_TRUE(writeSquare3ds(two));
  scene.clear();
  EXPECT_FALSE(run("createButton('B') local n = 0 while true do n = n + 1 setPosition(n, 0, 0) loadMesh('" +
                   one + "') loadMesh('" + two + "') end"));
  EXPECT_LE(node("B")->position[0], 1000000 / (2 * MENU_SCRIPT_FILE_COST) + 1);
  // The same model again reads nothing: the widget keeps it.
  scene.clear();
  limits.instructions = 200000;
  EXPECT_FALSE(run("createButton('B') local n = 0 while true do n = n + 1 setPosition(n, 0, 0) loadMesh('" +
                   one + "') end"));
  EXPECT_GT(node("B")->position[0], 200000 / (2 * MENU_SCRIPT_CALL_COST) / 2);
  remove(one.c_str());
  remove(two.c_str());
}

TEST_F(ScriptTest, NoInterpreterBuildsNothingAndReadsNoTexts) {
  limits.memoryBytes = 64;
  EXPECT_FALSE(load(sceneScript("every_function.lub").c_str(), data("every_function.txt").c_str()));
  EXPECT_EQ(messages, "Error Initialisation LUA \n");
  EXPECT_EQ(failure, "no Lua interpreter could be made");
  EXPECT_TRUE(scene.nodeList().empty());
  EXPECT_TRUE(writer.writes.empty());
}

// The run's limits on what the script may make.
TEST_F(ScriptTest, LimitsOnNodesAnimationsBindingsAndTextures) {
  limits.nodes = 3;
  limits.animations = 2;
  limits.bindings = 2;
  limits.textures = 1;
  ASSERT_TRUE(
      run("for i = 1, 5 do createButton('B' .. i) setPosition(i, 0, 0) end "
          "for i = 1, 3 do setAnimation('A' .. i, 0, 0, 0) endAnim() end "
          "for i = 1, 3 do loadAction('ACTION_ANIM', 'A1', 0) end"));
  EXPECT_EQ(scene.nodeList().size(), 3u);
  EXPECT_NE(messages.find("more than 3 nodes, \"B4\" not created"), std::string::npos) << messages;
  EXPECT_FLOAT_EQ(node("B3")->position[0], 3.0f);  // B4's calls touched no other node
  EXPECT_EQ(scene.animationList().size(), 2u);
  EXPECT_EQ(scene.bindingList().size(), 2u);
  scene.clear();
  ASSERT_TRUE(run("createButton('B') setTexture('" + data("red.png") + "', 'ID_BUTTON_NORMAL') setTexture('" +
                  data("green.png") + "', 'ID_BUTTON_OVER')"));
  EXPECT_NE(messages.find("more than 1 texture files"), std::string::npos) << messages;
  EXPECT_EQ(node<Button>("B")->stateTextures[1], NO_TEXTURE);
}

}  // namespace
