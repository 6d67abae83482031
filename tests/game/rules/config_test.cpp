#include "game/rules/config_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <string>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file/file_limits.h"

#include "game/rules/exception.h"
#include "game/rules/game_app.h"
#include "saved_file_checks.h"

namespace {

ConfigValues parsed(const std::string &text) {
  ConfigValues v;
  parseConfig(text.data(), text.size(), v);
  return v;
}

void expectSame(const ConfigValues &a, const ConfigValues &b) { EXPECT_EQ(formatConfig(a), formatConfig(b)); }

TEST(Exceptions, MessagesByCode) {
  EXPECT_EQ(Exception("boom").getMessage(), "Exception: boom");
  EXPECT_EQ(Exception().getMessage(), "");
  const char *texts[] = {"->is missing", "->invalid", "->corrupted", "->cannot be open"};
  for (int code = 0; code < 4; ++code)
    EXPECT_EQ(FileException("config.ini", code).getMessage(),
              std::string("Exception: config.ini") + texts[code]);
  EXPECT_EQ(FileException("a.txt", 9).getMessage(), "Exception: a.txt");
  // Copies keep the message.
  FileException original("config.ini", FILE_CANNOT_OPEN);
  FileException copy = original;
  Exception base = copy;
  EXPECT_EQ(base.getMessage(), "Exception: config.ini->cannot be open");
}

TEST(ParseConfig, OneKeyLeavesTheOthersAtTheirDefaults) {
  ConfigValues expected;
  expected.playerCount = 4;
  expectSame(parsed("*NBPLAYER 4"), expected);
  std::string out = formatConfig(parsed("*NBPLAYER 4"));
  EXPECT_EQ(out,
            "*SCREEN_X 800\n*SCREEN_Y 600\n*MUSIC 1\n*SOUND 1\n*NBPLAYER 4\n*COEFF 0\n"
            "*NBCOLUMN 2\n*IDCOL1 0\n*IDCOL2 0\n*IDCOL3 0\n*IDCOL4 0\n*IDCOL5 0\n"
            "*CTRL_1 0\n*CTRL_2 1\n*CTRL_3 1\n*CTRL_4 1\n*CTRL_5 1\n*CTRL_6 1\n");
}

TEST(ParseConfig, ValuesReadAsAtoiDoes) {
  EXPECT_EQ(parsed("*MUSIC abc").musicOn, 0);
  EXPECT_EQ(parsed("*MUSIC 1x").musicOn, 1);
  EXPECT_EQ(parsed("*NBCOLUMN -3").columnCount, -3);
  EXPECT_EQ(parsed("*NBCOLUMN +4").columnCount, 4);
  EXPECT_EQ(parsed("*SCREEN_X 99999999999999999999999").screenX, 2147483647);
  EXPECT_EQ(parsed("*SCREEN_X -99999999999999999999999").screenX, -2147483647 - 1);
}

TEST(ParseConfig, UnknownTokensAreSkipped) {
  ConfigValues defaults;
  expectSame(parsed("*SCREEN_X1024"), defaults);  // one token
  expectSame(parsed("*nbplayer 3 *music 0"), defaults);
  // Stray words and values between keys, any order, tabs and CR LF.
  ConfigValues v = parsed("hello 5\r\n*IDCOL3\t2 junk *CTRL_1 1\r\n7 *COEFF 1 *IDCOL3 4");
  EXPECT_EQ(v.columnKinds[2], 4);  // the last one wins
  EXPECT_EQ(v.controls[0], 1);
  EXPECT_EQ(v.coefficientsOn, 1);
}

TEST(ParseConfig, KeyAtTheEndKeepsItsValue) {
  ConfigValues v = parsed("*NBPLAYER 5 *NBCOLUMN");
  EXPECT_EQ(v.playerCount, 5);
  EXPECT_EQ(v.columnCount, 2);
  EXPECT_EQ(parsed("*NBCOLUMN   \n\t").columnCount, 2);
}

TEST(ParseConfig, LongTokensAreSkippedWhole) {
  std::string longWord(200, 'x');
  // A long token is neither a key nor a value; reading goes on after it.
  ConfigValues v = parsed(longWord + " *NBPLAYER 3");
  EXPECT_EQ(v.playerCount, 3);
  v = parsed("*NBPLAYER" + longWord + " 4");
  EXPECT_EQ(v.playerCount, 2);
  v = parsed("*NBPLAYER 4" + longWord + " *NBCOLUMN 1");
  EXPECT_EQ(v.playerCount, 2);
  EXPECT_EQ(v.columnCount, 1);
  // 31 characters still fit.
  EXPECT_EQ(parsed("*NBPLAYER " + std::string(30, '0') + "5").playerCount, 5);
  EXPECT_EQ(parsed("*NBPLAYER " + std::string(31, '0') + "5").playerCount, 2);
}

// A byte-order mark at the start, as several editors save a text file,
// is not part of the first key; anywhere else it is a byte of a token.
TEST(ParseConfig, ALeadingByteOrderMarkIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string text;
    int screenX, playerCount, given;
  };
  for (const Case &c : {Case{mark + "*SCREEN_X 1024\n*NBPLAYER 3\n", 1024, 3, 2},
                        Case{mark + "\n*SCREEN_X 1280 *NBPLAYER 4", 1280, 4, 2}, Case{mark, 800, 2, 0},
                        Case{mark + mark + "*SCREEN_X 1024", 800, 2, 0},
                        Case{"*SCREEN_X " + mark + "1024 *NBPLAYER 5", 0, 5, 2},
                        Case{"\xEF\xBB*SCREEN_X 1024", 800, 2, 0}}) {
    SCOPED_TRACE(c.text);
    ConfigValues v;
    EXPECT_EQ(parseConfig(c.text.data(), c.text.size(), v), c.given);
    EXPECT_EQ(v.screenX, c.screenX);
    EXPECT_EQ(v.playerCount, c.playerCount);
  }
}

TEST(ParseConfig, EmbeddedNulIsPartOfAToken) {
  std::string text("*NBPLAYER\0 3 *NBCOLUMN 4", 24);
  ConfigValues v = parsed(text);
  EXPECT_EQ(v.playerCount, 2);
  EXPECT_EQ(v.columnCount, 4);
}

TEST(SanitizeConfig, OutOfRangeValuesTakeTheirDefaults) {
  ConfigValues v = parsed(
      "*SCREEN_X 640 *SCREEN_Y 480 *MUSIC 2 *SOUND -1 *NBPLAYER 7 *COEFF 5 *NBCOLUMN 0 "
      "*IDCOL1 5 *IDCOL2 -1 *IDCOL3 4 *CTRL_1 2 *CTRL_2 0 *CTRL_6 9");
  sanitizeConfig(v);
  ConfigValues expected;
  expected.columnKinds[2] = 4;
  expected.controls[1] = 0;
  expectSame(v, expected);
}

TEST(SanitizeConfig, ScreenSizes) {
  const int cases[][4] = {
      // width, height read -> width, height kept
      {800, 600, 800, 600},
      {1024, 768, 1024, 768},
      {1280, 1024, 1280, 1024},
      {1024, 600, 1024, 600},
      {1280, 77, 1280, 1024},
      {1000, 768, 800, 600},
      {0, 0, 800, 600},
      // heights a display gives in place of the paired one are kept
      {1280, 800, 1280, 800},
      {1280, 720, 1280, 720},
      {800, 480, 800, 480},
      {1024, 479, 1024, 768},
      {1024, 4097, 1024, 768},
  };
  for (const auto &c : cases) {
    ConfigValues v;
    v.screenX = c[0];
    v.screenY = c[1];
    sanitizeConfig(v);
    EXPECT_EQ(v.screenX, c[2]) << c[0] << "x" << c[1];
    EXPECT_EQ(v.screenY, c[3]) << c[0] << "x" << c[1];
  }
}

TEST(FormatConfig, RoundTripsEveryValidSetting) {
  for (int i = 0; i < 200; ++i) {
    ConfigValues v;
    const int widths[3] = {800, 1024, 1280}, heights[3] = {600, 768, 1024};
    v.screenX = widths[i % 3];
    v.screenY = heights[(i / 3) % 3];
    v.musicOn = i % 2;
    v.soundOn = (i / 2) % 2;
    v.playerCount = 1 + i % 6;
    v.coefficientsOn = (i / 5) % 2;
    v.columnCount = 1 + (i / 7) % 5;
    for (int c = 0; c < 5; ++c)
      v.columnKinds[c] = (i + c * 3) % 5;
    for (int p = 0; p < 6; ++p)
      v.controls[p] = ((i >> p) & 1);
    std::string text = formatConfig(v);
    ConfigValues back;
    back.screenX = 1;  // everything is overwritten
    parseConfig(text.data(), text.size(), back);
    ConfigValues clean = back;
    sanitizeConfig(clean);
    expectSame(back, v);
    expectSame(clean, v);
  }
}

// A scratch folder removed after each test.
struct ConfigFiles : ::testing::Test {
  std::string dir;
  std::string path;

  void SetUp() override {
    char pattern[] = "/tmp/quorvel_config_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/config.ini";
  }
  void TearDown() override {
    if (!dir.empty()) {
      EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
  }
  static std::string contents(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeText(const std::string &text) { std::ofstream(path, std::ios::binary) << text; }
  std::string readText() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ConfigFiles, WriteThenReadGivesTheSameValues) {
  ConfigValues v;
  v.screenX = 1280;
  v.screenY = 1024;
  v.playerCount = 6;
  v.columnKinds[4] = 3;
  v.controls[0] = 1;
  writeConfigFile(path.c_str(), v);
  ConfigValues back;
  readConfigFile(path.c_str(), back);
  expectSame(back, v);
}

TEST_F(ConfigFiles, MissingOrUnwritableFilesRaiseFileException) {
  ConfigValues v;
  std::string missing = dir + "/none.ini";
  try {
    readConfigFile(missing.c_str(), v);
    ADD_FAILURE() << "no exception";
  } catch (const FileException &e) {
    EXPECT_EQ(e.getMessage(), "Exception: config.ini->cannot be open: " + missing +
                                  " cannot be opened: No such file or directory");
  }
  std::string unwritable = dir + "/no/such/folder.ini";
  EXPECT_THROW(writeConfigFile(unwritable.c_str(), v), FileException);
}

TEST_F(ConfigFiles, GameReadsSanitizesAndRewritesAllKeys) {
  writeText("*NBPLAYER 4 *NBCOLUMN 9 *IDCOL2 3 *CTRL_3 0");
  {
    GameApp game(path.c_str());
    EXPECT_TRUE(game.startupError.empty());
    EXPECT_EQ(game.playerCount, 4);
    EXPECT_EQ(game.columnCount, 2);  // 9 is not a column count
    EXPECT_EQ(game.columnKinds[1], BOTTOM_UP);
    EXPECT_EQ(game.controls[0], 0);
    EXPECT_EQ(game.controls[1], 1);
    EXPECT_EQ(game.controls[2], 0);
    EXPECT_EQ(game.screenX, 800);
    EXPECT_EQ(game.computerDelay, 2000.0f);
    game.musicOn = 0;
  }
  ConfigValues expected;
  expected.playerCount = 4;
  expected.columnKinds[1] = 3;
  expected.controls[2] = 0;
  expected.musicOn = 0;
  EXPECT_EQ(readText(), formatConfig(expected));
}

TEST_F(ConfigFiles, MissingFileStopsTheGameWithItsMessage) {
  testing::internal::CaptureStderr();
  int status;
  {
    GameApp game(path.c_str());
    EXPECT_EQ(game.startupError,
              "Exception: config.ini->cannot be open: " + path + " cannot be opened: No such file or directory");
    status = runGameApp(game);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_EQ(err, "Exception: config.ini->cannot be open: " + path + " cannot be opened: No such file or directory\n");
  // The settings were never read: no file is made up at exit.
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(ConfigFiles, UnwritableFileAtExitIsReportedAndShutdownFinishes) {
  writeText("*NBPLAYER 3");
  struct CountingPlatform : GamePlatform {
    int shutdowns = 0;
    void shutDown(GameApp &) override { ++shutdowns; }
  } platform;
  testing::internal::CaptureStderr();
  {
    GameApp game(path.c_str());
    game.bindServices(nullptr, nullptr, &platform);
    game.configPath = dir + "/gone/config.ini";
  }
  std::string err = testing::internal::GetCapturedStderr();
  const std::string gone = dir + "/gone/config.ini";
  EXPECT_EQ(err, "Exception: config.ini->cannot be saved: cannot make " + gone +
                     ".new: No such file or directory (the folder " + dir + "/gone does not exist: nothing is saved)\n");
  EXPECT_EQ(platform.shutdowns, 1);
  EXPECT_EQ(readText(), "*NBPLAYER 3");
}

}  // namespace

namespace {

TEST_F(ConfigFiles, AnEmptyFileLeavesTheGameDefaults) {
  writeText("");
  GameApp game(path.c_str());
  EXPECT_EQ(game.startupError, "");
  EXPECT_EQ(game.quit, 0);
  EXPECT_EQ(game.appState, STARTUP);
  EXPECT_EQ(game.turnPhase, ROLLING);
  EXPECT_EQ(game.screenX, 800);
  EXPECT_EQ(game.screenY, 600);
  EXPECT_EQ(game.musicOn, 1);
  EXPECT_EQ(game.soundOn, 1);
  EXPECT_EQ(game.playerCount, 2);
  EXPECT_EQ(game.columnCount, 2);
  EXPECT_EQ(game.coefficientsOn, 0);
  EXPECT_EQ(game.currentPlayer, 0);
  EXPECT_EQ(game.fiveDiceMode, 0);
  EXPECT_EQ(game.menuToRestore[0], '\0');
  EXPECT_FLOAT_EQ(game.computerDelay, 2000.0f);
  for (int c = 0; c < MAX_COLUMNS; ++c)
    EXPECT_EQ(game.columnKinds[c], FIRST_THROW);
  for (int p = 0; p < MAX_PLAYERS; ++p)
    EXPECT_EQ(game.controls[p], p == 0 ? 0 : 1);
  EXPECT_TRUE(game.legalMoves.empty());
}

}  // namespace

namespace {

// What is not a regular file, or is past the size limit, is refused at
// once with its path and the reason; nothing is read from it, and nothing
// is saved at the end. The save is pointed at a scratch file: were the
// guard against saving after a start-up error lost, the game would write
// there, never over the device it was given.
TEST_F(ConfigFiles, SpecialAndOversizedFilesAreRefusedWithTheirReason) {
  const std::string fifo = dir + "/fifo.ini", big = dir + "/big.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(big, std::ios::binary) << std::string(CONFIG_FILE_MAX_BYTES + 1, ' ');
  struct Case {
    std::string path, reason;
  };
  for (const Case &c : {Case{"/dev/zero", "is not a regular file"},
                        Case{"/dev/full", "is not a regular file"}, Case{fifo, "is not a regular file"},
                        Case{dir, "is not a regular file"}, Case{big, "is larger than 65536 bytes"}}) {
    SCOPED_TRACE(c.path);
    {
      GameApp game(c.path.c_str());
      game.configPath = path;
      EXPECT_EQ(game.startupError, "Exception: config.ini->cannot be open: " + c.path + " " + c.reason);
    }
    EXPECT_FALSE(std::ifstream(path).good()) << "saved after a start-up error";
  }
  unlink(fifo.c_str());
  unlink(big.c_str());
}

// Started where there is no data folder, the game says where it looked.
TEST_F(ConfigFiles, AMissingDataFolderIsLookedForInTheWorkingFolder) {
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  GameApp game;
  ASSERT_EQ(chdir(here), 0);
  // Whatever the end does, it does in the scratch folder.
  game.configPath = path;
  EXPECT_EQ(game.startupError,
            "Exception: config.ini->cannot be open: ./data/config.ini cannot be opened: No such file or "
            "directory (the "
            "data folder ./data is looked for in the working folder " +
                dir + ", which has none)");
}

// A file that holds fewer than all the settings starts the game on the
// defaults, with one line saying so; the whole file says nothing.
TEST_F(ConfigFiles, ACutEmptyOrGarbageFileIsNamedWithTheDefaultsUsed) {
  const std::string whole = formatConfig(ConfigValues());
  struct Case {
    std::string text, notice;
  };
  for (const Case &c :
       {Case{"", "no setting read, the defaults are used"},
        Case{std::string("\x89PNG\r\n\x1a\n\0\xff garbage", 18), "no setting read, the defaults are used"},
        Case{whole.substr(0, whole.size() / 2), "8 of 18 settings read, the defaults are used for the rest"},
        Case{"*NBPLAYER 3\n*MUSIC 0\n", ""}, Case{whole, ""}}) {
    writeText(c.text);
    GameApp game(path.c_str());
    EXPECT_EQ(game.startupError, "");
    EXPECT_EQ(game.configNotice, c.notice.empty() ? "" : "Settings " + path + ": " + c.notice) << c.text;
  }
}

// A save that cannot be finished leaves the old file whole and says why:
// past a file-size limit (SIGXFSZ ignored, as the program does, so that
// write fails with EFBIG instead of killing the process) and into a
// folder that cannot take a new file. Run in a child, which the limit and
// the signal disposition do not outlive.
TEST_F(ConfigFiles, AFailedSaveKeepsTheOldFileWhole) {
  const std::string old = "*NBPLAYER 3\n*MUSIC 0\n";
  writeText(old);
  ConfigValues v;
  v.playerCount = 5;
  std::string message = saveInChild(
      [] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {0, 0};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
      },
      [&] { writeConfigFile(path.c_str(), v); });
  EXPECT_EQ(message, "Exception: config.ini->cannot be saved: cannot write " + path + ".new (" + path +
                         " is kept): File too large");
  EXPECT_EQ(readText(), old);
  EXPECT_FALSE(std::ifstream(path + ".new").good());
  // A folder that refuses new files: the old file stays, the reason is told.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
    EXPECT_THROW(writeConfigFile(path.c_str(), v), FileException);
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    EXPECT_EQ(readText(), old);
  }
  // And a save that can be made replaces the file whole.
  writeConfigFile(path.c_str(), v);
  EXPECT_EQ(readText(), formatConfig(v));
  EXPECT_FALSE(std::ifstream(path + ".new").good());
}

}  // namespace

namespace {

// A settings file kept elsewhere through a link (or a chain of them) stays
// a link: the file it names takes the settings, written beside it, and no
// temporary file is left in either folder. A link to what is not a regular
// file (a pipe) is not written through.
TEST_F(ConfigFiles, ALinkStaysALinkAndTheFileItNamesTakesTheSettings) {
  ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
  const std::string target = dir + "/kept/settings.ini", fifo = dir + "/kept/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char *name;
    std::vector<std::string> links;  // path's link first, each link's text
    std::string end;                 // the file written
  };
  for (const Case &c : {Case{"relative", {"kept/settings.ini"}, target},
                        Case{"absolute", {target}, target},
                        Case{"chain", {"second", "kept/settings.ini"}, target},
                        Case{"to a missing file", {"kept/new.ini"}, dir + "/kept/new.ini"}}) {
    SCOPED_TRACE(c.name);
    std::ofstream(target, std::ios::binary) << "*NBPLAYER 3\n";
    std::string at = path;
    for (const std::string &text : c.links) {
      ASSERT_EQ(symlink(text.c_str(), at.c_str()), 0);
      at = dir + "/" + text;
    }
    ConfigValues v;
    v.playerCount = 5;
    writeConfigFile(path.c_str(), v);
    char text[4096];
    ssize_t n = readlink(path.c_str(), text, sizeof text);
    ASSERT_GT(n, 0) << "the link was replaced";
    EXPECT_EQ(std::string(text, size_t(n)), c.links[0]);
    EXPECT_EQ(contents(c.end), formatConfig(v));
    EXPECT_EQ(contents(path), formatConfig(v));
    EXPECT_TRUE(namesStartingWith(dir, "config.ini.new").empty());
    EXPECT_TRUE(namesStartingWith(dir + "/kept", "settings.ini.new").empty());
    EXPECT_TRUE(namesStartingWith(dir + "/kept", "new.ini.new").empty());
    unlink(path.c_str());
    unlink((dir + "/second").c_str());
    unlink((dir + "/kept/new.ini").c_str());
  }
  // Through a link to a pipe: refused, the pipe left as it was.
  ASSERT_EQ(symlink(fifo.c_str(), path.c_str()), 0);
  try {
    writeConfigFile(path.c_str(), ConfigValues());
    ADD_FAILURE() << "no exception";
  } catch (const FileException &e) {
    EXPECT_EQ(e.getMessage(),
              "Exception: config.ini->cannot be saved: " + fifo + " is not a regular file (" + fifo + " is kept)");
  }
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(namesStartingWith(dir + "/kept", "fifo.").empty());
}

// A leftover of the temporary name, whatever it is, does not stop the
// save: a regular one (a save cut short) is replaced quietly, never
// written through (it may be a second name of another file); anything else
// is removed and named, and a folder holding files is left, the save
// taking another name beside it. Nothing the leftover pointed to changes.
TEST_F(ConfigFiles, ALeftoverTemporaryFileOfAnyKindDoesNotStopTheSave) {
  const std::string temporary = path + ".new", victim = dir + "/victim";
  struct Case {
    const char *kind;
    std::function<void()> make;
    std::string notice;  // "" for none
    bool stays;          // the leftover is still there after the save
  };
  const std::string start = "Settings " + path + ": " + temporary + " was ";
  const std::vector<Case> cases = {
      {"regular", [&] { std::ofstream(temporary) << "*NBPLAYER"; }, "", false},
      {"hard link", [&] { ASSERT_EQ(link(victim.c_str(), temporary.c_str()), 0); }, "", false},
      {"link", [&] { ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0); },
       start + "a link left from before: removed\n", false},
      {"pipe", [&] { ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0); },
       start + "a pipe left from before: removed\n", false},
      {"empty folder", [&] { ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0); },
       start + "a folder left from before: removed\n", false},
      {"folder of files",
       [&] {
         ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
         std::ofstream(temporary + "/inside") << "x";
       },
       start + "a folder left from before: kept, and another temporary name used\n", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
    writeText("*NBPLAYER 3\n");
    std::ofstream(victim) << "victim\n";
    c.make();
    ConfigValues v;
    v.columnCount = 4;
    testing::internal::CaptureStderr();
    try {
      writeConfigFile(path.c_str(), v);
    } catch (const FileException &e) {
      ADD_FAILURE() << e.getMessage();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.notice);
    EXPECT_EQ(readText(), formatConfig(v));
    EXPECT_EQ(contents(victim), "victim\n");
    struct stat info;
    EXPECT_EQ(lstat(temporary.c_str(), &info) == 0, c.stays);
    EXPECT_EQ(namesStartingWith(dir, "config.ini.new").size(), c.stays ? 1u : 0u);
    // And the next save as well.
    writeConfigFile(path.c_str(), ConfigValues());
    EXPECT_EQ(readText(), formatConfig(ConfigValues()));
  }
}

// A rename that fails (the file a folder) is reported with the system's
// reason, and the temporary file is not left behind.
TEST_F(ConfigFiles, AFailedRenameIsReportedAndLeavesNoTemporary) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  try {
    writeConfigFile(path.c_str(), ConfigValues());
    ADD_FAILURE() << "reported as saved";
  } catch (const FileException &e) {
    EXPECT_EQ(e.getMessage(), "Exception: config.ini->cannot be saved: cannot rename " + path + ".new to " + path +
                                  " (" + path + " is kept): Is a directory");
  }
  EXPECT_TRUE(namesStartingWith(dir, "config.ini.new").empty());
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Killed at any moment of a save, the settings file holds the old text or
// the new one whole, never a part; the next save goes through whatever was
// left. The saves run in a child that is killed at random moments, with the
// file directly and through a link.
TEST_F(ConfigFiles, AKillDuringTheSaveLeavesTheOldFileOrTheNewWhole) {
  ConfigValues a, b;
  a.playerCount = 3;
  b.playerCount = 6;
  b.columnKinds[4] = 4;
  const std::string textA = formatConfig(a), textB = formatConfig(b);
  ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
  const std::string linked = dir + "/kept/settings.ini", viaLink = dir + "/link.ini";
  ASSERT_EQ(symlink("kept/settings.ini", viaLink.c_str()), 0);
  std::mt19937 rng(44);
  for (const std::string &name : {path, viaLink}) {
    const std::string &file = name == path ? path : linked;
    std::ofstream(file, std::ios::binary) << textA;
    for (int round = 0; round < 40; ++round) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (long i = 0;; ++i)
          try {
            writeConfigFile(name.c_str(), i % 2 ? a : b);
          } catch (const FileException &) {
            _exit(1);
          }
      }
      usleep(useconds_t(rng() % 3000));
      kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "a save failed";
      std::string text = contents(file);
      ASSERT_TRUE(text == textA || text == textB) << "round " << round << ": " << text;
    }
    writeConfigFile(name.c_str(), a);
    EXPECT_EQ(contents(file), textA);
    EXPECT_TRUE(namesStartingWith(dir, "config.ini.new").empty());
    EXPECT_TRUE(namesStartingWith(dir + "/kept", "settings.ini.new").empty());
  }
  char text[256];
  ssize_t n = readlink(viaLink.c_str(), text, sizeof text);
  EXPECT_EQ(std::string(text, size_t(n > 0 ? n : 0)), "kept/settings.ini");
}

}  // namespace
