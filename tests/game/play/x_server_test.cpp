// The real program when its connection to the X server breaks under it at
// the menus: the server ends (as at a logout) or crashes, or another
// client kills the game's connection (as a window tool's kill does). The
// game ends at once with status 1 and one line where it was started, its
// settings saved whole and its stream files handled as at any other end.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>

#include "game_folder.h"
#include "game_process.h"
#include "game_screen.h"
#include "private_server.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// Empty files are deleted at the end; a file left must hold something.
bool leftEmpty(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && info.st_size == 0;
}

struct Case {
  const char *what;
  // Breaks the connection of the game on display (the X session on it is
  // closed by then).
  std::function<void(PrivateServer &server)> cut;
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.what; }

// Each game on a server of its own: the server may be ended.
struct LostServer : ::testing::TestWithParam<Case> {
  void SetUp() override { ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated"; }
};

TEST_P(LostServer, TheGameEndsSavingItsSettings) {
  PlayFolder folder;
  ASSERT_TRUE(folder.ready);
  PrivateServer server("1024x768x24");
  ASSERT_FALSE(server.display().empty()) << "no X server";
  const std::string display = server.display();
  GameProcess game(folder.dir, "", [display] { setenv("DISPLAY", display.c_str(), 1); });
  {
    // Closed before the server goes: a connection of the test's own to a
    // server that ended would end the test program.
    XSession x(server.display().c_str());
    ASSERT_TRUE(x.usable(GAME_WIDTH, GAME_HEIGHT));
    Shot shot;
    const bool shown = grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 120000,
                                 untilMainMenu(x, GAME_WIDTH, GAME_HEIGHT), shot);
    writeScreenshot(std::string(SCREENSHOT_DIR) + "/lost_server_menu.png", shot.rgba, GAME_WIDTH, GAME_HEIGHT);
    ASSERT_TRUE(shown) << x.describe();
  }
  GetParam().cut(server);
  const auto cut = Clock::now();
  const int status = endWithin(game, 30000);
  const double seconds = std::chrono::duration<double>(Clock::now() - cut).count();
  const std::string said = game.terminalText();
  EXPECT_EQ(status, 1) << "-1: still running 30 s after; it said: " << said;
  EXPECT_LT(seconds, 5.0) << "not at once";
  EXPECT_EQ(said, "The connection to the X server " + server.display() + " was lost: the game ends\n") << folder.read("stderr.txt");
  expectSavedWhole(folder);
  EXPECT_FALSE(leftEmpty(folder.dir + "/stdout.txt"));
  EXPECT_FALSE(leftEmpty(folder.dir + "/stderr.txt"));
  EXPECT_NE(folder.read("stderr.txt").find(said), std::string::npos) << "the line in stderr.txt too";
}

// The game's client killed by another one, through the resource of its
// full-screen window: the server stays.
void killTheGamesClient(PrivateServer &server) {
  Display *d = XOpenDisplay(server.display().c_str());
  ASSERT_NE(d, nullptr);
  const unsigned long window = gameTopWindow(d, false);
  EXPECT_NE(window, 0u) << "no full-screen window";
  if (window != 0)
    XKillClient(d, window);
  XSync(d, False);
  XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(
    Connection, LostServer,
    ::testing::Values(Case{"ServerEnds", [](PrivateServer &s) { s.stop(SIGTERM); }},
                      Case{"ServerCrashes", [](PrivateServer &s) { s.stop(SIGKILL); }},
                      Case{"ClientKilled", killTheGamesClient}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

}  // namespace
