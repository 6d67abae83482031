// Saving the settings file as its owner keeps it: the permissions and the
// owner of the file it replaces, the umask for a file made anew, nothing
// written when the file holds the settings already, and messages that say
// what is left when a save fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file/file_limits.h"
#include "file/saved_file.h"
#include "game/rules/config_file.h"
#include "game/rules/exception.h"
#include "game/rules/game_app.h"
#include "saved_file_checks.h"

namespace {

// Ids no account of the machine has: files given to them are nobody's
// but the test's.
const uid_t OTHER_USER = 4321;
const gid_t OTHER_GROUP = 4322;

std::string contents(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct stat statOf(const std::string &file) {
  struct stat info = {};
  lstat(file.c_str(), &info);
  return info;
}

mode_t modeOf(const std::string &file) { return statOf(file).st_mode & 07777; }

// Settings that differ from any file a case starts with.
ConfigValues changedSettings() {
  ConfigValues v;
  v.playerCount = 5;
  v.columnKinds[3] = 2;
  return v;
}

// The umask a case runs under, the test program's own given back after.
struct UmaskScope {
  mode_t before;
  explicit UmaskScope(mode_t mask) : before(umask(mask)) {}
  ~UmaskScope() { umask(before); }
};

// The message of the FileException that run raises, "" for none.
std::string failureOf(const std::function<void()> &run) {
  try {
    run();
  } catch (const FileException &e) {
    return e.getMessage();
  }
  return "";
}

const std::string CANNOT_SAVE = "Exception: config.ini->cannot be saved: ";

// A folder of the test program's scratch folder, removed after each test.
struct SettingsSave : ::testing::Test {
  std::string dir, path;

  void SetUp() override {
    std::string pattern = testing::TempDir() + "config_save_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir = pattern;
    path = dir + "/config.ini";
  }
  void TearDown() override {
    if (!dir.empty()) {
      EXPECT_EQ(std::system(("chmod -R u+rwx '" + dir + "'; rm -rf '" + dir + "'").c_str()), 0);
    }
  }
  // A settings file at file holding text with the given permissions.
  static void makeFile(const std::string &file, const std::string &text, mode_t mode) {
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
  }
  // Runs save in a child process working in folder as OTHER_USER (of its
  // own group only, a member of no other), which root's rights do not
  // reach: a folder of root's the user cannot write holds a file the user
  // can. The message the save raised, "" for none, or "child failed".
  static std::string asOtherUser(const std::string &folder, const std::function<void()> &save) {
    return saveInChild(
        [&] {
          return chdir(folder.c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(OTHER_USER) == 0 &&
                 setuid(OTHER_USER) == 0;
        },
        save);
  }
};

// The file a save replaces keeps its permissions whatever the umask; a
// file made anew (none there, or a link to a file not yet made) has what
// the umask gives. The old file is a plain one or the end of a link.
TEST_F(SettingsSave, TheReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const int NONE = -1;
  struct Case {
    int oldMode;  // NONE: no file before
    mode_t mask, expected;
    bool viaLink;
  };
  const Case cases[] = {
      {0600, 022, 0600, false}, {0640, 022, 0640, false}, {0640, 077, 0640, false},
      {0666, 022, 0666, false}, {0604, 027, 0604, false}, {0400, 022, 0400, false},
      {0600, 022, 0600, true},  {0640, 077, 0640, true},  {NONE, 022, 0644, false},
      {NONE, 077, 0600, false}, {NONE, 002, 0664, false}, {NONE, 027, 0640, true},
  };
  ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
  const std::string linked = dir + "/kept/settings.ini";
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "old " << std::oct << c.oldMode << ", umask " << c.mask
                                    << (c.viaLink ? ", through a link" : ""));
    const std::string file = c.viaLink ? linked : path;
    if (c.viaLink) {
      ASSERT_EQ(symlink("kept/settings.ini", path.c_str()), 0);
    }
    if (c.oldMode != NONE)
      makeFile(file, "*NBPLAYER 3\n", mode_t(c.oldMode));
    {
      UmaskScope mask(c.mask);
      writeConfigFile(path.c_str(), changedSettings());
    }
    EXPECT_EQ(contents(file), formatConfig(changedSettings()));
    EXPECT_EQ(modeOf(file), c.expected) << std::oct << modeOf(file);
    unlink(path.c_str());
    unlink(linked.c_str());
  }
}

// The temporary name taken, by a folder of files left from before, the
// save goes to a free name beside it: made as the first name is, so the
// umask applies to a new file and the old file's mode to a replaced one.
TEST_F(SettingsSave, TheFreeNameBesideATakenOneIsMadeAsTheFirst) {
  const int NONE = -1;
  struct Case {
    int oldMode;
    mode_t mask, expected;
  };
  for (const Case &c : {Case{NONE, 077, 0600}, Case{NONE, 002, 0664}, Case{0640, 077, 0640}, Case{0600, 002, 0600}}) {
    SCOPED_TRACE(testing::Message() << "old " << std::oct << c.oldMode << ", umask " << c.mask);
    ASSERT_EQ(mkdir((path + ".new").c_str(), 0700), 0);
    std::ofstream(path + ".new/inside") << "x";
    if (c.oldMode != NONE)
      makeFile(path, "*NBPLAYER 3\n", mode_t(c.oldMode));
    testing::internal::CaptureStderr();
    {
      UmaskScope mask(c.mask);
      writeConfigFile(path.c_str(), changedSettings());
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another temporary name used"), std::string::npos);
    EXPECT_EQ(contents(path), formatConfig(changedSettings()));
    EXPECT_EQ(modeOf(path), c.expected) << std::oct << modeOf(path);
    EXPECT_EQ(namesStartingWith(dir, "config.ini.new").size(), 1u) << "a temporary file left";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
  }
}

// Saved by root (the suite's user), a file of another user and group
// stays theirs; a file made anew is the saver's.
TEST_F(SettingsSave, TheReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root gives a file to another user";
  makeFile(path, "*NBPLAYER 3\n", 0640);
  ASSERT_EQ(chown(path.c_str(), OTHER_USER, OTHER_GROUP), 0);
  writeConfigFile(path.c_str(), changedSettings());
  struct stat info = statOf(path);
  EXPECT_EQ(info.st_uid, OTHER_USER);
  EXPECT_EQ(info.st_gid, OTHER_GROUP);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(contents(path), formatConfig(changedSettings()));
  const std::string made = dir + "/made.ini";
  writeConfigFile(made.c_str(), changedSettings());
  EXPECT_EQ(statOf(made).st_uid, geteuid());
  EXPECT_EQ(statOf(made).st_gid, getegid());
}

// A user may not give a file to a group of which the user is no member:
// the save goes on, the file takes the user's group and keeps its mode.
TEST_F(SettingsSave, AnOwnerTheSaverMayNotGiveIsNoFailure) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make the other user's files";
  const std::string own = dir + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
  ASSERT_EQ(chown(own.c_str(), OTHER_USER, OTHER_USER), 0);
  makeFile(own + "/config.ini", "*NBPLAYER 3\n", 0640);
  ASSERT_EQ(chown((own + "/config.ini").c_str(), OTHER_USER, OTHER_GROUP), 0);
  EXPECT_EQ(asOtherUser(own, [] { writeConfigFile("config.ini", changedSettings()); }), "");
  struct stat info = statOf(own + "/config.ini");
  EXPECT_EQ(contents(own + "/config.ini"), formatConfig(changedSettings()));
  EXPECT_EQ(info.st_uid, OTHER_USER);
  EXPECT_EQ(info.st_gid, gid_t(OTHER_USER));
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A file that holds exactly the text a save would write is not written:
// the same file (inode), its time unchanged, no temporary made. A file
// that differs in any byte, even one that reads as the same settings, is
// replaced by the text.
TEST_F(SettingsSave, SettingsOnDiskAreNotWrittenAgain) {
  const ConfigValues v = changedSettings();
  const std::string text = formatConfig(v);
  // A time long past, which a rewrite could not keep.
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  auto prepare = [&](const std::string &bytes) {
    makeFile(path, bytes, 0644);
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
  };
  prepare(text);
  const ino_t inode = statOf(path).st_ino;
  // A temporary file left by a save cut short goes; a leftover of another
  // kind waits for a save that writes, which names it.
  for (bool regular : {true, false}) {
    SCOPED_TRACE(regular ? "a file left" : "a pipe left");
    if (regular)
      std::ofstream(path + ".new") << "*NBPLAYER";
    else
      ASSERT_EQ(mkfifo((path + ".new").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    writeConfigFile(path.c_str(), v);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(contents(path), text);
    EXPECT_EQ(namesStartingWith(dir, "config.ini.new").size(), regular ? 0u : 1u);
  }
  ASSERT_EQ(unlink((path + ".new").c_str()), 0);

  ConfigValues other = v;
  other.columnKinds[3] = 1;
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string &bytes :
       {text + "\n", text.substr(0, text.size() - 1), mark + text, " " + text, formatConfig(other),
        text + std::string(CONFIG_FILE_MAX_BYTES, ' '), std::string(), text.substr(0, text.size() / 2)}) {
    SCOPED_TRACE(bytes.substr(0, 40));
    prepare(bytes);
    writeConfigFile(path.c_str(), v);
    EXPECT_EQ(contents(path), text);
    EXPECT_NE(statOf(path).st_mtim.tv_sec, past[1].tv_sec);
  }
}

// Settings saved through a game: a run that changed nothing leaves the
// file alone, one that changed a setting writes it.
TEST_F(SettingsSave, AGameThatChangedNothingLeavesTheFileAlone) {
  makeFile(path, formatConfig(changedSettings()), 0644);
  const ino_t inode = statOf(path).st_ino;
  {
    GameApp game(path.c_str());
    ASSERT_EQ(game.startupError, "");
    EXPECT_TRUE(game.saveConfigOnce());
  }
  EXPECT_EQ(statOf(path).st_ino, inode);
  {
    GameApp game(path.c_str());
    game.musicOn = 0;
    EXPECT_TRUE(game.saveConfigOnce());
  }
  EXPECT_NE(statOf(path).st_ino, inode);
  ConfigValues expected = changedSettings();
  expected.musicOn = 0;
  EXPECT_EQ(contents(path), formatConfig(expected));
}

// A folder the saver cannot write (root's, the saver another user) holding
// a file the saver can: unchanged settings end the save cleanly, changed
// ones fail in one line naming the temporary file, the old file kept. A
// file not there yet cannot be made, and the message says so.
TEST_F(SettingsSave, AFolderThatCannotTakeANewFile) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make the other user's files";
  const std::string text = formatConfig(changedSettings());
  makeFile(path, text, 0644);
  ASSERT_EQ(chown(path.c_str(), OTHER_USER, OTHER_USER), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(asOtherUser(dir, [] { writeConfigFile("config.ini", changedSettings()); }), "");
  EXPECT_EQ(contents(path), text);

  EXPECT_EQ(asOtherUser(dir, [] { writeConfigFile("config.ini", ConfigValues()); }),
            CANNOT_SAVE + "cannot make config.ini.new: Permission denied (config.ini is kept)");
  EXPECT_EQ(contents(path), text);

  EXPECT_EQ(asOtherUser(dir, [] { writeConfigFile("none.ini", ConfigValues()); }),
            CANNOT_SAVE + "cannot make none.ini.new: Permission denied (none.ini does not exist: nothing is saved)");
  EXPECT_TRUE(namesStartingWith(dir, "none.ini").empty());
}

// A failed save says "is kept" only of a file that is there: a folder
// removed under a link, or never there, is named as missing.
TEST_F(SettingsSave, AFailedSaveSaysWhatIsLeft) {
  const std::string folder = dir + "/A";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  makeFile(folder + "/config.ini", "*NBPLAYER 3\n", 0644);
  ASSERT_EQ(symlink("A/config.ini", path.c_str()), 0);
  ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
  EXPECT_EQ(failureOf([&] { writeConfigFile(path.c_str(), changedSettings()); }),
            CANNOT_SAVE + "cannot make " + folder + "/config.ini.new: No such file or directory (the folder " +
                folder + " does not exist: nothing is saved)");
  const std::string gone = dir + "/gone/config.ini";
  EXPECT_EQ(failureOf([&] { writeConfigFile(gone.c_str(), changedSettings()); }),
            CANNOT_SAVE + "cannot make " + gone + ".new: No such file or directory (the folder " + dir +
                "/gone does not exist: nothing is saved)");
  // A chain of links that loops: the first link is there, and kept.
  const std::string loop = dir + "/loop.ini";
  ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
  EXPECT_EQ(failureOf([&] { writeConfigFile(loop.c_str(), changedSettings()); }),
            CANNOT_SAVE + loop + " is a chain of more than " + std::to_string(SAVED_FILE_LINKS_MAX) + " links (" +
                loop + " is kept)");
}

// A settings name that is a link to nothing is read as one: the message
// says it is a link and the name its chain ends at, which does not exist.
TEST_F(SettingsSave, ALinkToNothingIsNamedAsALink) {
  const std::string cannotOpen = "Exception: config.ini->cannot be open: ";
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> links;  // name, text
    std::string end;
  };
  for (const Case &c : {Case{"to a missing file", {{"config.ini", "kept.ini"}}, dir + "/kept.ini"},
                        Case{"to a missing folder", {{"config.ini", "../A/config.ini"}}, dir + "/../A/config.ini"},
                        Case{"a chain", {{"config.ini", "second"}, {"second", "/nowhere/x.ini"}}, "/nowhere/x.ini"}}) {
    SCOPED_TRACE(c.name);
    for (const auto &link : c.links)
      ASSERT_EQ(symlink(link.second.c_str(), (dir + "/" + link.first).c_str()), 0);
    ConfigValues v;
    EXPECT_EQ(failureOf([&] { readConfigFile(path.c_str(), v); }),
              cannotOpen + path + " is a link to " + c.end + ", which does not exist");
    GameApp game(path.c_str());
    EXPECT_EQ(game.startupError, cannotOpen + path + " is a link to " + c.end + ", which does not exist");
    for (const auto &link : c.links)
      unlink((dir + "/" + link.first).c_str());
  }
  // A file that is simply missing is no link.
  ConfigValues v;
  EXPECT_EQ(failureOf([&] { readConfigFile(path.c_str(), v); }),
            cannotOpen + path + " cannot be opened: No such file or directory");
}

}  // namespace
