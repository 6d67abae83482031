// The interpreter side of the menu script: a Lua state with a bounded
// allocator and an instruction-count hook, the 26 functions registered as
// globals and no standard library, the script loaded as source text only
// and run in protected mode.
//
// Errors in Lua leave by a long jump. No frame that holds a C++ object
// with a destructor is ever jumped over: everything that can raise runs
// inside lua_pcall below the C++ caller, the script functions read their
// arguments with calls that cannot raise, and a C++ exception in a script
// function is caught in its own frame and turned into a script error only
// after every C++ object of that frame is gone.
#include "scene/menu_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "file/file_bytes.h"
#include "scene/menu_script_run.h"
#include "scene/menu_texts.h"
#include "scene/script_args.h"

const ScriptFunction MENU_SCRIPT_FUNCTIONS[] = {
    {"createButton", scriptCreateButton}, {"createSwitch", scriptCreateSwitch},
    {"createText", scriptCreateText},     {"createNull", scriptCreateNull},
    {"createLight", scriptCreateLight},   {"createCamera", scriptCreateCamera},
    {"createOption", scriptCreateOption}, {"createGraphic", scriptCreateGraphic},
    {"loadMesh", scriptLoadMesh},         {"setTexture", scriptSetTexture},
    {"setFather", scriptSetFather},       {"setAnimation", scriptSetAnimation},
    {"animate", scriptAnimate},           {"addKeyFrame", scriptAddKeyFrame},
    {"endAnim", scriptEndAnim},           {"catchEvent", scriptCatchEvent},
    {"loadAction", scriptLoadAction},     {"setTransformation", scriptSetTransformation},
    {"setPosition", scriptSetPosition},   {"setRotation", scriptSetRotation},
    {"setScale", scriptSetScale},         {"setColor", scriptSetColor},
    {"loadFont", scriptLoadFont},         {"setFont", scriptSetFont},
    {"setCurve", scriptSetCurve},         {"setNbChar", scriptSetNbChar},
};
const int MENU_SCRIPT_FUNCTION_COUNT =
    static_cast<int>(sizeof MENU_SCRIPT_FUNCTIONS / sizeof MENU_SCRIPT_FUNCTIONS[0]);

MenuScriptRun &runOf(lua_State *L) { return **static_cast<MenuScriptRun **>(lua_getextraspace(L)); }

namespace {

// The script's text, in memory.
struct Chunk {
  const char *source = nullptr;
  size_t size = 0;
  std::string chunkName;  // "@name", so that messages start "name:line:"
};

// Refuses a block that would take the state past its memory limit; Lua
// then collects garbage and, failing that, raises a memory error. Blocks
// that shrink never fail, as Lua requires.
void *boundedAlloc(void *ud, void *block, size_t oldSize, size_t newSize) {
  MenuScriptRun &run = *static_cast<MenuScriptRun *>(ud);
  size_t old = block ? oldSize : 0;  // without a block, oldSize is a type tag
  if (newSize == 0) {
    free(block);
    run.memoryUsed -= old;
    return nullptr;
  }
  if (newSize > old && newSize - old > run.limits.memoryBytes - run.memoryUsed)
    return nullptr;
  void *moved = realloc(block, newSize);
  if (!moved)
    return newSize <= old ? block : nullptr;
  run.memoryUsed = run.memoryUsed - old + newSize;
  return moved;
}

// Raises the error that stops a script past its instruction limit; the
// work its functions did in C counts too.
int stopPastLimit(lua_State *L) {
  MenuScriptRun &run = runOf(L);
  if (run.instructionsRun <= run.limits.instructions)
    return 0;
  return luaL_error(L, "menu script \"%s\" ran more than %I instructions: stopped", run.scriptPath,
                    static_cast<lua_Integer>(run.limits.instructions));
}

void countHook(lua_State *L, lua_Debug *) {
  runOf(L).instructionsRun += MENU_SCRIPT_HOOK_STEP;
  stopPastLimit(L);
}

// Only reached for an error outside protected mode, which the code below
// never makes; Lua aborts after it.
int panic(lua_State *L) {
  const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
  fprintf(stderr, "Menu script: unprotected interpreter error: %s\n", message);
  return 0;
}

// The one C function behind every script function; its upvalue names the
// function to call.
int callScriptFunction(lua_State *L) {
  const ScriptFunction *function =
      static_cast<const ScriptFunction *>(lua_touserdata(L, lua_upvalueindex(1)));
  bool failed = false;
  try {
    ScriptArgs args(L);
    MenuScriptRun &run = runOf(L);
    run.charge(MENU_SCRIPT_CALL_COST);
    function->call(run, args);
  } catch (...) {
    failed = true;
  }
  if (!failed)
    return stopPastLimit(L);
  // Nothing of C++ lives in this frame any more.
  return luaL_error(L, "menu script \"%s\": %s ran out of memory", runOf(L).scriptPath, function->name);
}

// Runs in protected mode: registers the functions, loads the chunk as text
// and calls it.
int runChunk(lua_State *L) {
  const Chunk *chunk = static_cast<const Chunk *>(lua_touserdata(L, 1));
  for (int i = 0; i < MENU_SCRIPT_FUNCTION_COUNT; i++) {
    lua_pushlightuserdata(L, const_cast<ScriptFunction *>(&MENU_SCRIPT_FUNCTIONS[i]));
    lua_pushcclosure(L, callScriptFunction, 1);
    lua_setglobal(L, MENU_SCRIPT_FUNCTIONS[i].name);
  }
  int status = luaL_loadbufferx(L, chunk->source, chunk->size, chunk->chunkName.c_str(), "t");
  if (status != LUA_OK)
    return lua_error(L);
  lua_call(L, 0, 0);
  return 0;
}

enum class Outcome { NO_INTERPRETER, FAILED, RAN_TO_END };

// "error: " and the interpreter's message on one line, the script's name
// put first when the message does not say it ("not enough memory"). A
// message can quote a name or a token of the script, of any length and
// with any bytes, so it is cut to MENU_SCRIPT_ERROR_MAX characters and
// control characters are shown as '?'.
void printInterpreterError(const char *name, const char *message) {
  char line[MENU_SCRIPT_ERROR_MAX + 4];
  size_t n = 0;
  for (; message[n] && n < static_cast<size_t>(MENU_SCRIPT_ERROR_MAX); n++) {
    unsigned char c = static_cast<unsigned char>(message[n]);
    line[n] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (message[n])
    line[n++] = '.', line[n++] = '.', line[n++] = '.';
  line[n] = 0;
  if (strstr(line, name))
    fprintf(stderr, "error: %s\n", line);
  else
    fprintf(stderr, "error: %s: %s\n", name, line);
}

// A run that does not reach the end puts what stopped it in failure, when
// given.
Outcome runScript(Scene &scene, const Chunk &chunk, const char *name, const MenuScriptLimits &limits,
                  std::string *failure) {
  MenuScriptRun run;
  run.scene = &scene;
  run.renderer = scene.getRenderer();
  run.scriptPath = name;
  run.limits = limits;
  lua_State *L = lua_newstate(boundedAlloc, &run);
  if (!L) {
    fputs("Error Initialisation LUA \n", stderr);
    if (failure)
      *failure = "no Lua interpreter could be made";
    return Outcome::NO_INTERPRETER;
  }
  *static_cast<MenuScriptRun **>(lua_getextraspace(L)) = &run;
  lua_atpanic(L, panic);
  lua_sethook(L, countHook, LUA_MASKCOUNT, MENU_SCRIPT_HOOK_STEP);
  lua_pushcfunction(L, runChunk);
  lua_pushlightuserdata(L, const_cast<Chunk *>(&chunk));
  int status = lua_pcall(L, 1, 0, 0);
  if (status != LUA_OK) {
    const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(the error is not a text)";
    printInterpreterError(name, message);
    if (failure)
      *failure = status == LUA_ERRMEM
                     ? "it needed more than " + std::to_string(limits.memoryBytes) + " bytes of memory"
                     : std::string(message);
    if (status == LUA_ERRMEM)
      fprintf(stderr, "Menu script \"%s\" needed more than %zu bytes of memory: stopped\n", name,
              limits.memoryBytes);
    else
      fprintf(stderr, "Menu script \"%s\" stopped before its end\n", name);
  }
  lua_close(L);
  run.reportDropped();
  return status == LUA_OK ? Outcome::RAN_TO_END : Outcome::FAILED;
}

}  // namespace

bool loadMenuScript(Scene &scene, const char *scriptPath, const char *textPath,
                    const MenuScriptLimits &limits, std::string *failure) {
  const char *path = scriptPath ? scriptPath : "";
  // Read whole through the bounded reader: a folder, a device or a pipe
  // could block the interpreter's own reader or never end.
  std::vector<uint8_t> bytes;
  FileReadStatus status = readRegularFile(path, MENU_SCRIPT_MAX_BYTES, &bytes);
  Outcome outcome = Outcome::FAILED;
  if (status != FILE_READ_OK) {
    std::string problem = fileReadProblem(status, MENU_SCRIPT_MAX_BYTES, errno);
    fprintf(stderr, "Menu script \"%s\" %s: not run\n", path, problem.c_str());
    if (failure)
      *failure = "it " + problem;
  } else {
    Chunk chunk;
    chunk.source = reinterpret_cast<const char *>(bytes.data());
    chunk.size = bytes.size();
    chunk.chunkName = std::string("@") + path;
    outcome = runScript(scene, chunk, path, limits, failure);
  }
  if (outcome == Outcome::NO_INTERPRETER)
    return false;
  // After a script that stopped early most texts find no node: its reason
  // is the one worth reading, the texts' problems are only counted.
  loadMenuTexts(scene, textPath, outcome == Outcome::RAN_TO_END ? MENU_TEXT_MAX_MESSAGES : 0);
  scene.sortNodes();
  return outcome == Outcome::RAN_TO_END;
}

bool runMenuScriptText(Scene &scene, const char *source, size_t size, const char *name,
                       const MenuScriptLimits &limits) {
  Chunk chunk;
  chunk.source = source ? source : "";
  chunk.size = source ? size : 0;
  chunk.chunkName = std::string("@") + (name ? name : "");
  Outcome outcome = runScript(scene, chunk, name ? name : "", limits, nullptr);
  scene.sortNodes();
  return outcome == Outcome::RAN_TO_END;
}
