// The scratch state that the script functions share during one run of the
// menu script: the scene being built, the node each create function made
// last, the animation under construction with its open track, the event
// that bindings attach to, the textures made so far, and the counters that
// hold the run within its limits, with the messages of the run. It lives
// for one loadMenuScript call.
#ifndef QUORVEL_SCENE_MENU_SCRIPT_RUN_H
#define QUORVEL_SCENE_MENU_SCRIPT_RUN_H

#include <map>
#include <string>

#include "scene/animation.h"
#include "scene/menu_limits.h"
#include "scene/scene.h"

class Camera;
class Light;
class NullNode;
class Button;
class Switch;
class Option;
class Text;
class Graphic;
class Mesh;
class ScriptArgs;
struct lua_State;

// What a message of the run is about: each kind shows its first
// MENU_SCRIPT_MESSAGES_PER_KIND messages, and the rest are counted.
enum class ScriptMessage {
  NODE_LIMIT,
  NAME_CUT,
  CAMERA_ID,
  FATHER,
  FONT_INDEX,
  CHAR_COUNT,
  TRACK_COUNT,
  KEY_COUNT,
  ANIMATION_LIMIT,
  CHOICE_INDEX,
  BINDING_LIMIT,
  FILE_NAME,
  TEXTURE_LIMIT,
  TEXTURE_FILE,
  MODEL_FILE,
  FONT_SIZE,
  FONT_LIMIT,
  COUNT
};

struct MenuScriptRun {
  Scene *scene = nullptr;
  Renderer *renderer = nullptr;
  const char *scriptPath = "";
  MenuScriptLimits limits;

  Node *currentNode = nullptr;
  Camera *camera = nullptr;
  Light *light = nullptr;
  NullNode *null = nullptr;
  Button *button = nullptr;
  Switch *switchNode = nullptr;
  Option *option = nullptr;
  Text *text = nullptr;
  Graphic *graphic = nullptr;

  Animation animation;  // under construction
  AnimTrack track;      // open when its node id is not 0
  int trackIndex = -1;
  int keyCounters[ANIM_CHANNEL_COUNT] = {};

  Event currentEvent;
  int caughtId = 0;

  // The textures made so far by file: -1 for a file that could not be
  // made into one.
  std::map<std::string, int> textures;
  int fontsAdded = 0;

  // Use of the limits so far.
  size_t memoryUsed = 0;
  long long instructionsRun = 0;
  long long keysAsked = 0;    // by setCurve
  int animationsAdded = 0;    // handed to the scene by endAnim, with
  long long tracksAdded = 0;  // their tracks
  long long keysAdded = 0;    // and keys

  // Messages shown and left unshown, by kind.
  int messagesShown[static_cast<int>(ScriptMessage::COUNT)] = {};
  long long messagesDropped = 0;

  // The mesh part of the current button, switch, option, text or graphic,
  // or null.
  Mesh *currentMesh() const;
  // Makes node the current node and the one reference of its class.
  void becomeCurrent(Node *node);
  // Counts work done in C against the instruction limit (see
  // MENU_SCRIPT_CALL_COST); the script stops when its function returns.
  void charge(long long instructions) { instructionsRun += instructions; }
  // The same for a search that may pass every one of items.
  void chargeSearch(size_t items) { charge(MENU_SCRIPT_SEARCH_COST * static_cast<long long>(items)); }
  // One line on stderr, "Menu script \"<script>\": " and the formatted
  // text, while its kind has shown fewer than MENU_SCRIPT_MESSAGES_PER_KIND;
  // otherwise only counted.
  void report(ScriptMessage kind, const char *format, ...) __attribute__((format(printf, 3, 4)));
  // The line that counts the messages not shown, when there are any.
  void reportDropped();
};

// The run of a script function's state, kept in the interpreter's extra
// space.
MenuScriptRun &runOf(lua_State *L);

// The 26 script functions, in their order of registration.
struct ScriptFunction {
  const char *name;
  void (*call)(MenuScriptRun &run, ScriptArgs &args);
};
extern const ScriptFunction MENU_SCRIPT_FUNCTIONS[];
extern const int MENU_SCRIPT_FUNCTION_COUNT;

// The functions by group (menu_script_nodes.cpp, menu_script_anim.cpp,
// menu_script_events.cpp, menu_script_resources.cpp).
void scriptCreateButton(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateSwitch(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateText(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateNull(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateLight(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateCamera(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateOption(MenuScriptRun &run, ScriptArgs &args);
void scriptCreateGraphic(MenuScriptRun &run, ScriptArgs &args);
void scriptLoadMesh(MenuScriptRun &run, ScriptArgs &args);
void scriptSetTexture(MenuScriptRun &run, ScriptArgs &args);
void scriptSetFather(MenuScriptRun &run, ScriptArgs &args);
void scriptSetAnimation(MenuScriptRun &run, ScriptArgs &args);
void scriptAnimate(MenuScriptRun &run, ScriptArgs &args);
void scriptAddKeyFrame(MenuScriptRun &run, ScriptArgs &args);
void scriptEndAnim(MenuScriptRun &run, ScriptArgs &args);
void scriptCatchEvent(MenuScriptRun &run, ScriptArgs &args);
void scriptLoadAction(MenuScriptRun &run, ScriptArgs &args);
void scriptSetTransformation(MenuScriptRun &run, ScriptArgs &args);
void scriptSetPosition(MenuScriptRun &run, ScriptArgs &args);
void scriptSetRotation(MenuScriptRun &run, ScriptArgs &args);
void scriptSetScale(MenuScriptRun &run, ScriptArgs &args);
void scriptSetColor(MenuScriptRun &run, ScriptArgs &args);
void scriptLoadFont(MenuScriptRun &run, ScriptArgs &args);
void scriptSetFont(MenuScriptRun &run, ScriptArgs &args);
void scriptSetCurve(MenuScriptRun &run, ScriptArgs &args);
void scriptSetNbChar(MenuScriptRun &run, ScriptArgs &args);

#endif
