// The real program and its settings file at the end of a run: a private
// file stays private and its owner's, a data folder the game cannot write
// ends a run cleanly when no setting changed, and the messages of a file
// that is gone or a link to nothing say what is true.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <linux/capability.h>

#include "game/rules/config_file.h"
#include "game_folder.h"
#include "game_process.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

// Settings the game runs on as written: a run without input changes none.
ConfigValues runSettings() {
  ConfigValues v;
  v.screenX = 1024;
  v.screenY = 768;
  v.musicOn = 0;
  v.playerCount = 3;
  return v;
}

// The same settings as a player may have typed them: a save writes all 18.
const char *const TYPED_SETTINGS = "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*NBPLAYER 3\n";

struct stat statOf(const std::string &file) {
  struct stat info = {};
  lstat(file.c_str(), &info);
  return info;
}

// Once the game handles SIGTERM (its end as a window close), asks it to
// end so, with meanwhile run just before; the exit status within 30 s,
// or -1 with the game killed. What it said can then be read.
int endOnceRunning(GameProcess &game, const std::function<void()> &meanwhile = {}) {
  for (int waited = 0; waited < 120000 && game.running() && !catches(game.id(), SIGTERM); waited += 50)
    pauseMs(50);
  if (meanwhile)
    meanwhile();
  kill(game.id(), SIGTERM);
  int status = game.waitForEnd(30000);
  if (status == -1) {
    kill(game.id(), SIGKILL);
    game.waitForEnd(10000);
  }
  return status;
}

// In the game's process: root's power over folders it may not write is
// taken from what it starts (the suite runs as root, which a folder's
// permissions do not stop), so the game meets a folder it cannot write as
// a user does. Its power over files of other owners goes with it.
void withoutRightsOverFolders() {
  umask(022);
  if (geteuid() != 0)
    return;
  if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
      prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
    _exit(96);
}

const int RIGHTS_NOT_DROPPED = 96;

struct SettingsFile : ::testing::Test {
  GameFolder s;
  const std::string config = s.dir + "/data/config.ini";
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
    ASSERT_FALSE(s.dir.empty());
  }
};

// A config.ini the player keeps private (0600) and that is another user's
// stays so after a run that saves it whole.
TEST_F(SettingsFile, APrivateFileStaysPrivateAndItsOwners) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root gives a file to another user";
  s.writeSmallDataSet(TYPED_SETTINGS);
  ASSERT_EQ(chmod(config.c_str(), 0600), 0);
  ASSERT_EQ(chown(config.c_str(), 4321, 4322), 0);
  GameProcess game(s.dir, "", [] { umask(022); });
  ASSERT_TRUE(game.started());
  EXPECT_EQ(endOnceRunning(game), 0);
  EXPECT_EQ(game.terminalText(), "");
  EXPECT_EQ(s.read("data/config.ini"), formatConfig(runSettings())) << "not saved whole";
  struct stat info = statOf(config);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

// data/ read-only, config.ini writable: with the settings as on disk the
// run ends cleanly and writes nothing; with settings to write, the game
// says in one line that the folder cannot take the new file and ends
// with status 1, the file as it was.
TEST_F(SettingsFile, AReadOnlyDataFolder) {
  struct Case {
    const char *name;
    std::string settings, terminal;
    int status;
  };
  for (const Case &c :
       {Case{"unchanged", formatConfig(runSettings()), "", 0},
        Case{"changed", TYPED_SETTINGS,
             "Exception: config.ini->cannot be saved: cannot make ./data/config.ini.new: Permission denied "
             "(./data/config.ini is kept)\n",
             1}}) {
    SCOPED_TRACE(c.name);
    GameFolder folder;
    folder.writeSmallDataSet(c.settings);
    const std::string file = folder.dir + "/data/config.ini";
    const struct stat before = statOf(file);
    ASSERT_EQ(chmod((folder.dir + "/data").c_str(), 0555), 0);
    GameProcess game(folder.dir, "", withoutRightsOverFolders);
    ASSERT_TRUE(game.started());
    int status = endOnceRunning(game);
    ASSERT_NE(status, RIGHTS_NOT_DROPPED) << "the game could not be started without root's rights";
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(game.terminalText(), c.terminal);
    EXPECT_EQ(folder.read("data/config.ini"), c.settings);
    EXPECT_EQ(statOf(file).st_ino, before.st_ino);
    EXPECT_EQ(statOf(file).st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(statOf(file).st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(statOf(file + ".new").st_ino, 0u) << "a temporary file left";
  }
}

// config.ini a link into a folder that is removed while the game runs:
// the save cannot be made, and the message does not say the file is kept.
TEST_F(SettingsFile, AFolderRemovedUnderTheSettingsIsNamedAsGone) {
  s.writeSmallDataSet(TYPED_SETTINGS);
  ASSERT_EQ(mkdir((s.dir + "/A").c_str(), 0755), 0);
  ASSERT_EQ(rename(config.c_str(), (s.dir + "/A/config.ini").c_str()), 0);
  ASSERT_EQ(symlink("../A/config.ini", config.c_str()), 0);
  GameProcess game(s.dir, "");
  ASSERT_TRUE(game.started());
  EXPECT_EQ(endOnceRunning(game, [&] { EXPECT_EQ(std::system(("rm -rf '" + s.dir + "/A'").c_str()), 0); }), 1);
  EXPECT_EQ(game.terminalText(),
            "Exception: config.ini->cannot be saved: cannot make ./data/../A/config.ini.new: No such file or "
            "directory (the folder ./data/../A does not exist: nothing is saved)\n");
}

// A config.ini that is a link to nothing stops the game at once with a
// line saying so.
TEST_F(SettingsFile, ALinkToNothingIsNamedAsALink) {
  ASSERT_EQ(symlink("../A/config.ini", config.c_str()), 0);
  GameProcess game(s.dir, "");
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.waitForEnd(60000), 1);
  EXPECT_EQ(game.terminalText(), "Exception: config.ini->cannot be open: ./data/config.ini is a link to "
                                 "./data/../A/config.ini, which does not exist\n");
}

}  // namespace
