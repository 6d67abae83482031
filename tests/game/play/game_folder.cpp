/*
 * Makes a throwaway folder under the test scratch directory, fills its data/ with the whole
 * generated data set or a handful of files, and reads back what a game left there. The path is
 * fixed at construction, and every read, write and copy builds on it.
 */
#include "game_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "tools/data_set.h"

namespace {

std::string makeFolder() {
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  std::string pattern = testing::TempDir() + "game_XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr || mkdir((pattern + "/data").c_str(), 0755) != 0)
    return "";
  return pattern;
}

}  // namespace

GameFolder::GameFolder() : dir(makeFolder()) {}

GameFolder::~GameFolder() {
  // A test may leave files the test program cannot remove as they are
  // (a folder without write permission): permissions are given back first.
  if (!dir.empty())
    std::system(("chmod -R u+rwx '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
}

void GameFolder::write(const std::string &name, const std::string &bytes) const {
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

std::string GameFolder::read(const std::string &name) const { return readFile(dir + "/" + name); }

bool GameFolder::copyDataSet() const {
  // The "/." copies the contents into the existing data/, not a nested folder; an empty dataDir()
  // would make the source the root directory.
  return !dir.empty() && !dataDir().empty() &&
         std::system(("cp -r '" + dataDir() + "/.' '" + dir + "/data'").c_str()) == 0;
}

const char *const SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void GameFolder::writeSmallDataSet(const std::string &config) const {
  write("data/config.ini", config);
  write("data/font.ttf", readFile(SYSTEM_FONT));
  write("data/menu.lub", "createNull('MENU_MAIN')\n");
  write("data/decor.3ds", readFile(dataDir() + "/decor.3ds"));
  write("data/dice.3ds", readFile(dataDir() + "/dice.3ds"));
}

const char *const PLAY_SETTINGS = "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*NBPLAYER 3\n";

// ready is initialised before the body runs, so these settings replace any config.ini the copy
// brought.
PlayFolder::PlayFolder() : ready(copyDataSet()) { write("data/config.ini", PLAY_SETTINGS); }

void expectSavedWhole(const GameFolder &folder) {
  const std::string config = folder.read("data/config.ini");
  EXPECT_EQ(size_t(std::count(config.begin(), config.end(), '\n')), SAVED_LINES) << "saved whole: " << config;
  // Searched as two pieces, since other keys may stand between them.
  for (const char *kept : {"*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n", "*NBPLAYER 3\n"})
    EXPECT_NE(config.find(kept), std::string::npos) << kept << " in " << config;
}

// Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is 0x4000. An unreadable status file
// gives false.
bool catches(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}
