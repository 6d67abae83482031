// Each numeric setting at both edges of its range and one past each: read
// from the file, a value in range is kept without a word, one past is
// replaced and named on a line of its own. The ranges are written here as
// numbers, not taken from the game's limits, so that a range widened by one
// in the game is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "computer_games.h"
#include "game/rules/game_app.h"

namespace {

// The settings file of these tests, in the test program's scratch folder.
std::string settingsPath() { return testing::TempDir() + "/ranges_config.ini"; }

// The value of key in the settings as the game writes them.
int valueOf(const ConfigValues &values, const std::string &key) {
  const std::string text = formatConfig(values);
  size_t at = text.find(key + " ");
  EXPECT_NE(at, std::string::npos) << key;
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size() + 1));
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (!text.empty() && start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct KeyRange {
  std::string key;
  std::string before;  // other settings the file holds first
  int lowest, highest;
  std::string used;  // what a value out of range is replaced by, as the line says it
  int replacement;   // the key's value then
};

const KeyRange keyRanges[] = {
    {"*SCREEN_X", "", 800, 1280, "800 x 600", 800},
    // A height out of range takes the one its width is offered with.
    {"*SCREEN_Y", "*SCREEN_X 1024\n", 480, 4096, "768", 768},
    {"*MUSIC", "", 0, 1, "the default 1", 1},
    {"*SOUND", "", 0, 1, "the default 1", 1},
    {"*NBPLAYER", "", 1, 6, "the default 2", 2},
    {"*COEFF", "", 0, 1, "the default 0", 0},
    {"*NBCOLUMN", "", 1, 5, "the default 2", 2},
    {"*IDCOL1", "", 0, 4, "the default 0", 0},
    {"*IDCOL2", "", 0, 4, "the default 0", 0},
    {"*IDCOL3", "", 0, 4, "the default 0", 0},
    {"*IDCOL4", "", 0, 4, "the default 0", 0},
    {"*IDCOL5", "", 0, 4, "the default 0", 0},
    {"*CTRL_1", "", 0, 1, "the default 0", 0},
    {"*CTRL_2", "", 0, 1, "the default 1", 1},
    {"*CTRL_3", "", 0, 1, "the default 1", 1},
    {"*CTRL_4", "", 0, 1, "the default 1", 1},
    {"*CTRL_5", "", 0, 1, "the default 1", 1},
    {"*CTRL_6", "", 0, 1, "the default 1", 1},
};

TEST(SettingsRanges, EachKeyKeepsItsEdgesAndNamesTheValueOnePast) {
  const std::string path = settingsPath();
  ASSERT_EQ(sizeof keyRanges / sizeof keyRanges[0], size_t(CONFIG_KEY_COUNT)) << "a key without its range";
  for (const KeyRange &k : keyRanges)
    for (int value : {k.lowest - 1, k.lowest, k.highest, k.highest + 1}) {
      const bool kept = value >= k.lowest && value <= k.highest;
      const std::string given = k.key + " " + std::to_string(value);
      SCOPED_TRACE(given);
      std::ofstream(path, std::ios::binary) << k.before << given << "\n";
      GameApp game(path.c_str());
      ASSERT_EQ(game.startupError, "");
      EXPECT_EQ(valueOf(game.settings(), k.key), kept ? value : k.replacement);
      if (kept) {
        EXPECT_EQ(game.configNotice, "");
        continue;
      }
      const std::vector<std::string> lines = linesOf(game.configNotice);
      ASSERT_EQ(lines.size(), 1u) << game.configNotice;
      const std::string &line = lines[0];
      EXPECT_EQ(line.rfind("Settings " + path + ": " + given + " is out of range (", 0), 0u) << line;
      EXPECT_NE(line.find("): " + k.used + " is used"), std::string::npos) << line;
    }
  std::remove(path.c_str());
}

// Several values out of range: a line for each, in the order of the keys,
// after the line of a file cut short; the values in range stay as read.
TEST(SettingsRanges, EveryValueReplacedHasALineOfItsOwn) {
  const std::string path = settingsPath();
  std::ofstream(path, std::ios::binary)
      << "*CTRL_6 2\n*NBPLAYER 3\n*MUSIC -1\n*NBCOLUMN 6\n*IDCOL3 5\n*IDCOL4";
  {
    GameApp game(path.c_str());
    const std::string settings = "Settings " + path + ": ";
    const std::vector<std::string> lines = linesOf(game.configNotice);
    ASSERT_EQ(lines.size(), 5u) << game.configNotice;
    EXPECT_EQ(lines[0], settings + "5 of 18 settings read, the defaults are used for the rest");
    EXPECT_EQ(lines[1], settings + "*MUSIC -1 is out of range (0 to 1): the default 1 is used");
    EXPECT_EQ(lines[2], settings + "*NBCOLUMN 6 is out of range (1 to 5): the default 2 is used");
    EXPECT_EQ(lines[3], settings + "*IDCOL3 5 is out of range (0 to 4): the default 0 is used");
    EXPECT_EQ(lines[4], settings + "*CTRL_6 2 is out of range (0 to 1): the default 1 is used");
    EXPECT_EQ(game.playerCount, 3);
  }
  // A width not offered takes the whole default size, whatever the height.
  std::ofstream(path, std::ios::binary) << "*SCREEN_X 640\n*SCREEN_Y 480\n";
  {
    GameApp game(path.c_str());
    EXPECT_EQ(game.configNotice,
              "Settings " + path + ": *SCREEN_X 640 is out of range (800, 1024, 1280): 800 x 600 is used");
    EXPECT_EQ(game.screenY, 600);
  }
  std::remove(path.c_str());
}

// Settings asking for more columns or fewer players than a game holds
// still give a whole game: every grid read stays inside the player's five
// columns, and the turns reach the results.
TEST(SettingsRanges, AFileAskingForSixColumnsOrNoPlayerStillPlaysAWholeGame) {
  struct Case {
    const char *text;
    int players, columns;
  };
  for (const Case &c :
       {Case{"*NBCOLUMN 6\n*NBPLAYER 1\n", 1, 2}, Case{"*NBPLAYER 0\n*NBCOLUMN 1\n", 2, 1},
        Case{"*NBPLAYER 7\n*NBCOLUMN 0\n", 2, 2}, Case{"*NBPLAYER -1\n*NBCOLUMN 2147483647\n", 2, 2}}) {
    SCOPED_TRACE(c.text);
    ComputerGame run(c.text);
    ASSERT_EQ(run.game->startupError, "");
    EXPECT_EQ(run.game->playerCount, c.players);
    EXPECT_EQ(run.game->columnCount, c.columns);
    // A turn takes a handful of steps per cell and coefficient.
    const int limit = 12 * 6 * 14 * 5 + 40;
    run.playAsSet(7, run.game->computerDelay, limit);
    ASSERT_EQ(run.game->gameOver, 1) << "the game did not go on to its results";
    EXPECT_EQ(run.game->computerGiveUps, 0);
    // Each total from the cells of at most five columns.
    const int usedColumns = std::min(run.game->columnCount, 5);
    for (int p = 0; p < std::max(run.game->playerCount, 1); ++p) {
      const PlayerRecord &player = run.game->players[p];
      int total = 0;
      for (int col = 0; col < usedColumns; ++col) {
        const int *s = player.columns[col].slots;
        int upper = 0, lower = 0;
        for (int i = 0; i < 6; ++i)
          upper += s[i];
        for (int i = 6; i < 13; ++i)
          lower += s[i];
        total += (upper + lower + s[BON1]) * s[COEF1];
      }
      EXPECT_EQ(player.total, total) << "player " << p;
    }
    // The whole check reads every used column: only where those fit the grid.
    if (run.game->columnCount <= 5 && run.game->playerCount >= 1) {
      EXPECT_EQ(checkFinishedGrid(*run.game), "");
    }
  }
}

}  // namespace
