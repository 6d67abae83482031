// Limits of one run of the menu script and of the menu text file, in one
// place. The script is data outside the program: these bounds keep a
// mistaken or hostile script from hanging the game or exhausting its
// memory at start-up. Each is far above what a menu needs.
#ifndef QUORVEL_SCENE_MENU_LIMITS_H
#define QUORVEL_SCENE_MENU_LIMITS_H

#include <cstddef>

#include "file/file_limits.h"

struct MenuScriptLimits {
  // Bytes the interpreter may hold at once (its own state included).
  size_t memoryBytes = size_t(64) << 20;
  // Virtual-machine instructions the script may run, the work of the
  // functions it calls counted in with them (see MENU_SCRIPT_CALL_COST).
  long long instructions = 50000000;
  // Nodes in the scene after a create function.
  int nodes = 16384;
  // Animations the script may add, and the tracks and animation keys that
  // setAnimation and setCurve may ask for over the whole run.
  int animations = 4096;
  long long tracks = 65536;
  long long keys = 1 << 20;
  // Keys of one channel (setCurve).
  int keysPerChannel = 4096;
  // Event-to-action bindings.
  int bindings = 16384;
  // Fonts (loadFont) and the font sizes they may ask for.
  int fonts = 64;
  int fontSizeMax = 256;
  // Distinct texture files (setTexture).
  int textures = 1024;
};

// How often the instruction hook runs, in instructions.
const int MENU_SCRIPT_HOOK_STEP = 1000;

// The work a script function does in C is counted against the instruction
// limit, in instructions, so that a loop of calls ends about as soon as a
// loop of plain instructions would: every call costs MENU_SCRIPT_CALL_COST;
// each node, animation or model a search may pass costs
// MENU_SCRIPT_SEARCH_COST, each track made, copied or freed
// MENU_SCRIPT_TRACK_COST, each key one, and each node that adding a node
// moves along an eighth; a file read costs MENU_SCRIPT_FILE_COST and one
// more per pixel, vertex or face it made. The game's menu script spends
// about a tenth of the limit.
const int MENU_SCRIPT_CALL_COST = 100;
const int MENU_SCRIPT_SEARCH_COST = 2;
const int MENU_SCRIPT_TRACK_COST = 16;
const int MENU_SCRIPT_FILE_COST = 10000;

// Characters of an interpreter error message shown.
const int MENU_SCRIPT_ERROR_MAX = 300;

// Messages of one kind shown per script run; the rest are only counted,
// in one line at the end of the run.
const int MENU_SCRIPT_MESSAGES_PER_KIND = 5;

// File names the script passes: a texture path holds 255 characters, a
// model path 127 (the model cache key), a font path 255.
const int MENU_TEXTURE_PATH_MAX = 255;
const int MENU_MODEL_PATH_MAX = 127;
const int MENU_FONT_PATH_MAX = 255;

// The menu text file (its size is in file/file_limits.h with the other
// files'): the node name and text of one line, the entries applied in all
// and the choices one option may collect.
const int MENU_TEXT_NAME_MAX = 127;
const int MENU_TEXT_TEXT_MAX = 127;
const int MENU_TEXT_MAX_ENTRIES = 16384;
const int MENU_OPTION_MAX_CHOICES = 256;
// Problems reported per file before the rest are only counted.
const int MENU_TEXT_MAX_MESSAGES = 20;

#endif
