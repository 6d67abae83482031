// The scene tests' own files (tests/scene/data/), named by absolute path so
// that the tests run from any folder. The fixture scripts there name the
// files they load relative to the source folder, as the game's script names
// its own relative to the game's folder: sceneScript gives such a script
// with those names made absolute.
#ifndef QUORVEL_TESTS_SCENE_SCENE_DATA_H
#define QUORVEL_TESTS_SCENE_SCENE_DATA_H

#include <fstream>
#include <sstream>
#include <string>

#include "model_fixture.h"

const char *const SCENE_DATA_FOLDER = "tests/scene/data/";

inline std::string sceneData(const std::string &file) {
  return std::string(QUORVEL_SOURCE_DIR) + "/" + SCENE_DATA_FOLDER + file;
}

// The text of a script of the folder, every name of the folder made absolute.
inline std::string sceneScriptText(const std::string &file) {
  std::ifstream in(sceneData(file), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str(), folder = SCENE_DATA_FOLDER;
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
    text.replace(at, folder.size(), sceneData(""));
    at += sceneData("").size() - 1;
  }
  return text;
}

// The same written to a scratch file of this process; its path.
inline std::string sceneScript(const std::string &file) {
  std::string path = scratchPath(("absolute_" + file).c_str());
  std::ofstream(path, std::ios::binary) << sceneScriptText(file);
  return path;
}

#endif
