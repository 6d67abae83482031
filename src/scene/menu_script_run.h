// The scratch state that the script functions share during one run of the
// menu script: the scene being built, the node each create function made
// last, the animation under construction with its open track, the event
// that bindings attach to, the textures made so far, and the counters that
// hold the run within its limits. It lives for one loadMenuScript call.
#ifndef QUORVEL_SCENE_MENU_SCRIPT_RUN_H
#define QUORVEL_SCENE_MENU_SCRIPT_RUN_H

#include <string>
#include <vector>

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

struct TextureCacheEntry {
  std::string file;
  int id = -1;  // -1: the file could not be made into a texture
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

  std::vector<TextureCacheEntry> textures;
  int fontsAdded = 0;

  // Use of the limits so far.
  size_t memoryUsed = 0;
  long long instructionsRun = 0;
  long long keysAsked = 0;    // by setCurve
  int animationsAdded = 0;    // handed to the scene by endAnim, with
  long long tracksAdded = 0;  // their tracks
  long long keysAdded = 0;    // and keys

  // The mesh part of the current button, switch, option, text or graphic,
  // or null.
  Mesh *currentMesh() const;
  // Makes node the current node and the one reference of its class.
  void becomeCurrent(Node *node);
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
