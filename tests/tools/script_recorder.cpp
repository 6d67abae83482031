/*
 * Runs a menu script against recording callbacks and returns what the script asked for, along with
 * a list of calls that made no sense. The entry point aims a file-wide pointer at a local state,
 * registers the callbacks as Lua globals and executes the script. Creating a node makes it
 * current, and setters such as those for position, font or mesh then write to that node. Catching
 * an event leaves it in the shared state, where later action calls combine with it into bindings.
 * Callbacks hand nothing back to Lua, and a rejected call is noted while the script carries on.
 */
#include "script_recorder.h"

#include <cstring>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// The map holds indices, which stay right while the vector grows. The returned pointer does not:
// adding a node may move the storage. With a repeated name the newest node is found.
const RecordedNode *ScriptRecord::find(const std::string &name) const {
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : &nodes[it->second];
}

namespace {

// The run in progress (the functions are plain C callbacks).
struct Run {
  ScriptRecord record;
  int current = -1;  // index of the current node
  // The event is a bare word or "WORD:name"; caught is the name alone, and the two can refer to
  // different objects after an unknown event word.
  std::string event, caught;
  // Never reset during a run, so a failed catchEvent leaves the earlier event in force for the
  // next loadAction.
  bool eventSet = false;
};
// Set only while runMenuScript executes; the callbacks use it without a check, so two runs must
// not overlap.
Run *run = nullptr;

// lua_tostring gives null for a missing argument or a table, which becomes "" here. The text is
// copied because Lua owns the original.
std::string str(lua_State *L, int i) {
  const char *s = lua_tostring(L, i);
  return s ? s : "";
}
// A missing or non-numeric argument reads as 0.
float num(lua_State *L, int i) { return static_cast<float>(lua_tonumber(L, i)); }

void problem(const std::string &what) { run->record.problems.push_back(what); }

int create(lua_State *L, const char *kind) {
  RecordedNode n;
  n.name = str(L, 1);
  n.kind = kind;
  if (run->record.byName.count(n.name))
    problem("two nodes named " + n.name);
  // Taken before the push, the size is the new node's index: with two nodes present, the third
  // gets 2. A duplicate name now leads to the newer node, though both stay in the list.
  run->record.byName[n.name] = run->record.nodes.size();
  run->record.nodes.push_back(n);
  run->current = static_cast<int>(run->record.nodes.size()) - 1;
  return 0;
}

// Use the result only within the calling function, since the next create may reallocate the nodes.
RecordedNode *current(const char *function) {
  if (run->current < 0) {
    problem(std::string(function) + " without a current node");
    return nullptr;
  }
  return &run->record.nodes[run->current];
}

int createButton(lua_State *L) { return create(L, "Button"); }
int createSwitch(lua_State *L) { return create(L, "Switch"); }
int createText(lua_State *L) { return create(L, "Text"); }
int createNull(lua_State *L) { return create(L, "Null"); }
int createOption(lua_State *L) { return create(L, "Option"); }
int createGraphic(lua_State *L) { return create(L, "Graphic"); }
int createLight(lua_State *L) { return create(L, "Light"); }
int createCamera(lua_State *L) {
  create(L, "Camera");
  if (num(L, 4) == 0)
    problem("the camera is not orthographic");
  return 0;
}

int loadMesh(lua_State *L) {
  if (RecordedNode *n = current("loadMesh"))
    n->mesh = str(L, 1);
  return 0;
}

int setTexture(lua_State *L) {
  RecordedNode *n = current("setTexture");
  if (!n)
    return 0;
  std::string file = str(L, 1);
  // A Graphic takes its pictures without a state word, so the second argument is not looked at.
  if (n->kind == "Graphic") {
    n->textures.push_back(file);
    return 0;
  }
  static const std::map<std::string, std::set<std::string>> words = {
      {"Button", {"ID_BUTTON_NORMAL", "ID_BUTTON_OVER", "ID_BUTTON_PRESS"}},
      {"Option", {"ID_OPTION_NORMAL", "ID_OPTION_OVER", "ID_OPTION_PRESS"}},
      {"Switch", {"ID_SWITCH_NORMAL", "ID_SWITCH_OVER", "ID_SWITCH_PRESS", "ID_SWITCH_PRESSED"}},
      {"Text", {"ID_TEXT_NORMAL", "ID_TEXT_OVER", "ID_TEXT_PRESS", "ID_TEXT_FOCUS"}}};
  std::string word = str(L, 2);
  auto it = words.find(n->kind);
  // The word must belong to the node's own kind: ID_BUTTON_OVER on an Option is a problem, and so
  // is any word on a kind outside the table, such as Light. A refused texture is not recorded.
  if (it == words.end() || !it->second.count(word))
    problem("setTexture " + word + " on " + n->name);
  else
    n->textures.push_back(file + "@" + word);
  return 0;
}

int setFather(lua_State *L) {
  RecordedNode *n = current("setFather");
  std::string father = str(L, 1);
  if (!n)
    return 0;
  // The father must already exist when this is called; otherwise the node keeps the father it had.
  if (!run->record.byName.count(father))
    problem("setFather to unknown " + father + " for " + n->name);
  else
    n->father = father;
  return 0;
}

int setAnimation(lua_State *L) {
  // Later calls look animations up in this list, so the script has to declare one before catching
  // its events or starting it.
  run->record.animations.push_back(str(L, 1));
  return 0;
}

const std::set<std::string> channels = {
    "TRANSLATION_X", "TRANSLATION_Y", "TRANSLATION_Z", "ROTATION_X", "ROTATION_Y", "ROTATION_Z", "SCALE_X",
    "SCALE_Y",       "SCALE_Z",       "COLOR_R",       "COLOR_G",    "COLOR_B",    "COLOR_A"};

int animate(lua_State *L) {
  if (!run->record.byName.count(str(L, 1)))
    problem("animate unknown node " + str(L, 1));
  return 0;
}

int addKeyFrame(lua_State *L) {
  static const std::set<std::string> interps = {"CONSTANT", "LINEAR", "SMOOTH"};
  if (!channels.count(str(L, 2)) || !interps.count(str(L, 4)))
    problem("addKeyFrame " + str(L, 2) + " " + str(L, 4));
  return 0;
}

int endAnim(lua_State *) { return 0; }

int catchEvent(lua_State *L) {
  static const std::set<std::string> animationEvents = {"EVENT_ANIM_BEGIN", "EVENT_ANIM_END"};
  static const std::set<std::string> nodeEvents = {"EVENT_STATE_NORMAL", "EVENT_STATE_OVER",
                                                   "EVENT_STATE_PRESS",  "EVENT_STATE_PRESSED",
                                                   "EVENT_STATE_FOCUS",  "EVENT_CHANGOPT"};
  std::string word = str(L, 1), name = str(L, 2);
  // These two events concern no object, so the caught name from an earlier call remains and
  // ACTION_STORE would still use it.
  if (word == "EVENT_BEGIN" || word == "EVENT_RESTART") {
    run->event = word;
    run->eventSet = true;
    return 0;
  }
  if (animationEvents.count(word)) {
    bool found = false;
    for (const std::string &a : run->record.animations)
      found = found || a == name;
    if (found) {
      run->event = word + ":" + name;
      run->caught = name;
      run->eventSet = true;
    } else {
      problem("catchEvent " + word + " of unknown animation " + name);
    }
    return 0;
  }
  // The name is looked up before the word, so an unknown word still
  // names the caught node.
  if (!run->record.byName.count(name)) {
    problem("catchEvent " + word + " of unknown node " + name);
    return 0;
  }
  run->caught = name;
  // With an unknown word the event stays as it was and no problem is noted: following actions are
  // recorded under the previous event, while ACTION_STORE stores the new name.
  if (nodeEvents.count(word)) {
    run->event = word + ":" + name;
    run->eventSet = true;
  }
  return 0;
}

int loadAction(lua_State *L) {
  static const std::set<std::string> nodeActions = {
      "ACTION_VISIBLE",    "ACTION_INVISIBLE", "ACTION_ACTIVE",  "ACTION_INACTIVE", "ACTION_MOVEABLE",
      "ACTION_UNMOVEABLE", "ACTION_FOCUS",     "ACTION_UNFOCUS", "ACTION_CHGSTATE"};
  std::string word = str(L, 1), target = str(L, 2);
  if (!run->eventSet) {
    problem("loadAction " + word + " before any event");
    return 0;
  }
  RecordedBinding b;
  // Splits at the first colon: "EVENT_ANIM_END:intro" gives the word EVENT_ANIM_END and the object
  // "intro". Without a colon, substr up to npos takes the whole text and the object is empty.
  size_t colon = run->event.find(':');
  b.event = run->event.substr(0, colon);
  b.object = colon == std::string::npos ? "" : run->event.substr(colon + 1);
  b.action = word;
  b.target = target;
  if (word == "ACTION_STORE") {
    b.stored = run->caught;
  } else if (word == "ACTION_ANIM") {
    bool found = false;
    for (const std::string &a : run->record.animations)
      found = found || a == target;
    if (!found) {
      problem("ACTION_ANIM of unknown animation " + target);
      return 0;
    }
  } else if (nodeActions.count(word)) {
    if (!run->record.byName.count(target)) {
      problem(word + " of unknown node " + target);
      return 0;
    }
  } else {
    problem("unknown action " + word);
    return 0;
  }
  // Refused actions have returned by now, so each binding names a known action, and its animation
  // or node target exists.
  run->record.bindings.push_back(b);
  return 0;
}

int setTransformation(lua_State *L) {
  if (!channels.count(str(L, 1)))
    problem("setTransformation " + str(L, 1));
  return 0;
}

int setPosition(lua_State *L) {
  if (RecordedNode *n = current("setPosition"))
    for (int i = 0; i < 3; i++)
      n->position[i] = num(L, i + 1);
  return 0;
}

int setRotation(lua_State *L) {
  if (RecordedNode *n = current("setRotation"))
    for (int i = 0; i < 3; i++)
      n->rotation[i] = num(L, i + 1);
  return 0;
}

int setScale(lua_State *) { return 0; }
int setColor(lua_State *) { return 0; }

int loadFont(lua_State *L) {
  RecordedFont f;
  f.file = str(L, 1);
  f.size = static_cast<int>(num(L, 2));
  f.style = str(L, 15);
  run->record.fonts.push_back(f);
  return 0;
}

int setFont(lua_State *L) {
  if (RecordedNode *n = current("setFont"))
    n->font = static_cast<int>(num(L, 1));
  return 0;
}

int setCurve(lua_State *L) {
  if (!channels.count(str(L, 1)))
    problem("setCurve " + str(L, 1));
  return 0;
}

int setNbChar(lua_State *L) {
  RecordedNode *n = current("setNbChar");
  // On other kinds the call is passed over without a problem; a call with no current node has
  // already been reported.
  if (n && n->kind == "Text")
    n->nbChar = static_cast<int>(num(L, 1));
  return 0;
}

}  // namespace

ScriptRecord runMenuScript(const std::string &path) {
  Run r;
  run = &r;
  lua_State *L = luaL_newstate();
  const struct {
    const char *name;
    lua_CFunction f;
  } functions[] = {{"createButton", createButton}, {"createSwitch", createSwitch},
                   {"createText", createText},     {"createNull", createNull},
                   {"createLight", createLight},   {"createCamera", createCamera},
                   {"createOption", createOption}, {"createGraphic", createGraphic},
                   {"loadMesh", loadMesh},         {"setTexture", setTexture},
                   {"setFather", setFather},       {"setAnimation", setAnimation},
                   {"animate", animate},           {"addKeyFrame", addKeyFrame},
                   {"endAnim", endAnim},           {"catchEvent", catchEvent},
                   {"loadAction", loadAction},     {"setTransformation", setTransformation},
                   {"setPosition", setPosition},   {"setRotation", setRotation},
                   {"setScale", setScale},         {"setColor", setColor},
                   {"loadFont", loadFont},         {"setFont", setFont},
                   {"setCurve", setCurve},         {"setNbChar", setNbChar}};
  for (const auto &f : functions)
    lua_register(L, f.name, f.f);
  // A missing file, a syntax error and a runtime error all arrive here, and whatever was recorded
  // before the error is kept. The message is copied before lua_close frees it; an error value that
  // is not text gets the fallback.
  if (luaL_dofile(L, path.c_str()) != LUA_OK)
    r.record.error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown Lua error";
  lua_close(L);
  // The state is a local about to disappear, so the pointer must not outlive it.
  run = nullptr;
  return r.record;
}
