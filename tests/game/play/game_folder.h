// What the tests of the real program share besides starting it: a working
// folder for a game inside the test program's scratch folder, and whether
// a running game has a handler of its own on a signal.
#ifndef QUORVEL_TESTS_GAME_GAME_FOLDER_H
#define QUORVEL_TESTS_GAME_GAME_FOLDER_H

#include <cstddef>
#include <string>
#include <sys/types.h>

// A font the system has, which the game can draw its texts with.
extern const char *const SYSTEM_FONT;

// A folder with an empty data/ in it, removed with everything in it when
// the object goes. Made under testing::TempDir(), never elsewhere: what
// the game writes stays among the test program's scratch files.
class GameFolder {
public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder &) = delete;
  GameFolder &operator=(const GameFolder &) = delete;

  // "" when the folder could not be made.
  const std::string dir;

  // name is relative to dir.
  void write(const std::string &name, const std::string &bytes) const;
  std::string read(const std::string &name) const;
  // The whole generated data set into data/; false when it failed.
  bool copyDataSet() const;
  // The least the game runs on until it is closed: the settings, the
  // font, a menu script making the main menu alone, the table and the die.
  void writeSmallDataSet(const std::string &config) const;
};

// Settings none of which is the default, so that a save shows in every
// key; and how many lines a config.ini saved whole holds (a key a line).
extern const char *const PLAY_SETTINGS;
const size_t SAVED_LINES = 18;

// A folder with the whole data set and PLAY_SETTINGS.
struct PlayFolder : GameFolder {
  PlayFolder();
  const bool ready;  // false when the data set could not be copied
  std::string config() const { return read("data/config.ini"); }
};

// Checks (gtest) that folder's config.ini holds PLAY_SETTINGS, saved whole.
void expectSavedWhole(const GameFolder &folder);

// Whether the process has a handler of its own on sig (its SigCgt bit).
bool catches(pid_t pid, int sig);

#endif
