// The game's settings file: whitespace-separated tokens, each key (a word
// starting with '*') followed by its decimal value. Read in any order with
// unknown tokens skipped; written one key per line in a fixed order.
#ifndef QUORVEL_GAME_CONFIG_FILE_H
#define QUORVEL_GAME_CONFIG_FILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "game/rules/score_grid.h"

// The file the game reads at start-up and writes at exit, relative to the
// working directory.
extern const char *const CONFIG_PATH;
// The name that FileException reports for it.
extern const char *const CONFIG_NAME;

// The game's settings, held once: the configuration file reads and writes
// this record, the game is built on it (GameApp derives from it, so the
// rules name the settings directly), and these are the only defaults.
struct ConfigValues {
  int screenX = 800;
  int screenY = 600;
  int musicOn = 1;
  int soundOn = 1;
  int playerCount = 2;
  int coefficientsOn = 0;
  int columnCount = 2;
  int columnKinds[MAX_COLUMNS] = {0, 0, 0, 0, 0};
  int controls[MAX_PLAYERS] = {0, 1, 1, 1, 1, 1};  // of each player: 0 human, 1 computer
};

// The keys of the file, each written on a line of its own.
constexpr int CONFIG_KEY_COUNT = 18;

// The longest token kept; longer ones are read to their end and skipped.
constexpr int CONFIG_TOKEN_MAX = 31;

// Reads the settings held in text into values. A known key takes the
// integer at the start of the next token (as atoi reads it, saturated to
// the int range); a key with no value token keeps its value. A UTF-8
// byte-order mark at the start is skipped. Returns how
// many of the CONFIG_KEY_COUNT keys were given a value.
int parseConfig(const char *text, size_t length, ConfigValues &values);

// The heights kept with a known width: leaving the options keeps the
// height the display really gave, which need not be the one the menus
// pair with the width.
constexpr int SCREEN_HEIGHT_MIN = 480;
constexpr int SCREEN_HEIGHT_MAX = 4096;

// Replaces each value outside its range by its default: players 1..6,
// columns 1..5, kinds 0..4, switches and controls 0..1, a screen width of
// 800, 1024 or 1280 with a height of SCREEN_HEIGHT_MIN..SCREEN_HEIGHT_MAX,
// else the width's own height (an unknown width gives 800 x 600). Each
// value replaced adds to notices, when given, one line naming its key, the
// value and what is used in its place.
void sanitizeConfig(ConfigValues &values, std::vector<std::string> *notices = nullptr);

// The 18 lines "key value" in the file's order.
std::string formatConfig(const ConfigValues &values);

// Reads the file at path into values (as parseConfig, returning its
// count). A file that cannot be opened, is not a regular file or is larger
// than CONFIG_FILE_MAX_BYTES raises FileException (CONFIG_NAME,
// FILE_CANNOT_OPEN) with the path and the reason. *cut, when given, tells
// whether the file ends inside a line (every line written ends whole).
// A name that is a link to nothing is reported as such, with the name the
// chain of links ends at.
int readConfigFile(const char *path, ConfigValues &values, bool *cut = nullptr);
// Replaces the file at path whole, or leaves it as it was and raises
// FileException (CONFIG_NAME, FILE_CANNOT_SAVE) with the path, the
// system's reason and what is left (the old file, or that nothing was
// saved). A file that holds the text already is not written at all. A path
// that is a link stays one: the file it names is replaced. A temporary
// file "<that file>.new" is written beside it (a leftover of that name that
// is no regular file is removed, with a line on stderr) and never left
// behind. The new file has the permissions of the one it replaces, and its
// owner and group where the system allows; a file made anew follows the
// umask.
void writeConfigFile(const char *path, const ConfigValues &values);

#endif
