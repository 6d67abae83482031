// A stand-in for the game's script binding: runs the menu script in a bare
// Lua 5.4 state (no standard library, as in the game) with the 26 menu
// functions, which only record what the script asks for. It follows the
// binding's rules where the checks depend on them: create functions make
// the new node current, words are compared exactly, names that match
// nothing bind nothing.
#ifndef QUORVEL_TESTS_TOOLS_SCRIPT_RECORDER_H
#define QUORVEL_TESTS_TOOLS_SCRIPT_RECORDER_H

#include <map>
#include <string>
#include <vector>

struct RecordedNode {
  std::string name, kind;  // kind: the create function without "create"
  std::string father;
  float position[3] = {0, 0, 0};
  float rotation[3] = {0, 0, 0};
  std::string mesh;
  std::vector<std::string> textures;  // "file" or "file@STATE_WORD"
  int font = 0;
  int nbChar = 10;
};

struct RecordedBinding {
  std::string event;   // event word
  std::string object;  // node or animation caught (name), "" for none
  std::string action;  // action word
  std::string target;  // name given to loadAction
  std::string stored;  // ACTION_STORE: the caught object's name
};

struct RecordedFont {
  std::string file;
  int size = 0;
  std::string style;
};

struct ScriptRecord {
  std::vector<RecordedNode> nodes;  // in creation order
  std::map<std::string, size_t> byName;
  std::vector<std::string> animations;
  std::vector<RecordedBinding> bindings;
  std::vector<RecordedFont> fonts;
  std::vector<std::string> problems;  // calls the binding would ignore
  std::string error;                  // Lua error, empty when the script ran

  const RecordedNode *find(const std::string &name) const;
};

ScriptRecord runMenuScript(const std::string &path);

#endif
