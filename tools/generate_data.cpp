// generate_data <directory>: writes the game's whole data set (texts, script,
// images, models, music and sound) into the directory. The output depends on
// nothing but this program and its content files: two runs give the same
// bytes.
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "gen/audio.h"
#include "gen/images.h"
#include "gen/menu_texts.h"
#include "gen/models.h"
#include "gen/text_files.h"

#ifndef QUORVEL_CONTENT_DIR
#error "QUORVEL_CONTENT_DIR names the folder of the hand-written content files"
#endif

namespace {

bool makeDirectory(const std::string &path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
    return true;
  std::perror(path.c_str());
  return false;
}

// The folder and every missing folder above it, as mkdir -p does.
bool makeDirectories(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    if (path[slash - 1] != '/' && !makeDirectory(path.substr(0, slash)))
      return false;
  return makeDirectory(path);
}

// The rules screen reads ./Data/rules.txt while everything else is under
// ./data: on a case-sensitive file system a link Data -> data beside the
// data folder makes both names reach the same files.
bool linkCapitalisedName(const std::string &dir) {
  std::string trimmed = dir;
  while (trimmed.size() > 1 && trimmed.back() == '/')
    trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  std::string parent = slash == std::string::npos ? "." : trimmed.substr(0, slash);
  std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (base != "data")
    return true;
  std::string link = parent + "/Data";
  struct stat st;
  if (lstat(link.c_str(), &st) == 0)
    return true;  // a link or the folder itself (case-insensitive systems)
  if (symlink("data", link.c_str()) != 0) {
    std::perror(link.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data directory>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string content = QUORVEL_CONTENT_DIR;
  std::string font;
  bool ok = makeDirectories(dir) && makeDirectory(dir + "/logo") && linkCapitalisedName(dir);
  // The game rewrites its configuration at exit: a second set-up keeps the
  // player's settings.
  struct stat config;
  if (ok && stat((dir + "/config.ini").c_str(), &config) != 0)
    ok = writeConfig(dir + "/config.ini");
  ok = ok && readBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font) &&
       writeBytes(dir + "/font.ttf", font);
  ok = ok && writeMenuTexts(dir + "/menu.txt", menuTexts());
  std::string script;
  ok = ok && readBytes(content + "/menu.lua", script) && writeBytes(dir + "/menu.lub", script);
  ok = ok && writeRules(dir + "/rules.txt", content + "/rules.txt");
  ok = ok && writeImages(dir);
  ok = ok && writeModels(dir);
  ok = ok && writeAudio(dir);
  if (!ok) {
    std::fprintf(stderr, "generate_data: the data set in %s is incomplete\n", dir.c_str());
    return 1;
  }
  return 0;
}
