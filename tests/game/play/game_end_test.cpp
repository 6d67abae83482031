// The real program's ends: quit signals repeated while it ends and saves,
// the signals of a crash, and a start with a standard stream closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "game_folder.h"
#include "game_process.h"
#include "game_screen.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// What descriptor fd of a process is open on ("socket:[...]" for a
// connection), "" when closed.
std::string openOn(pid_t pid, int fd) {
  char target[PATH_MAX];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), target,
                       sizeof target - 1);
  return n > 0 ? std::string(target, size_t(n)) : "";
}

std::string realPath(const std::string &path) {
  char *real = realpath(path.c_str(), nullptr);
  std::string result = real != nullptr ? real : path;
  std::free(real);
  return result;
}

const char *signalName(int sig) { return sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : strsignal(sig); }

struct GameEnds : GameOnScreen {};

// A quit signal at the menu, then the quit signals one after another
// about every millisecond until the game has ended: whatever lands while
// it ends and saves (a desktop sending TERM then HUP, Ctrl-C pressed
// twice) ends nothing early. The settings are saved whole, the status is
// a quit's.
TEST_F(GameEnds, QuitSignalsRepeatedWhileTheGameEndsAndSavesEndNothing) {
  for (int first : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalName(first));
    PlayFolder folder;
    ASSERT_TRUE(folder.ready);
    GameProcess game(folder.dir, "");
    ASSERT_TRUE(atMainMenu("game_end_repeated_signals")) << x.describe();
    kill(game.id(), first);
    const int again[] = {SIGHUP, SIGTERM, SIGINT};
    const auto until = Clock::now() + std::chrono::seconds(60);
    for (int i = 0; game.running() && Clock::now() < until; ++i) {
      kill(game.id(), again[i % 3]);
      usleep(1000);
    }
    EXPECT_EQ(game.waitForEnd(0), 0) << "-1: still running a minute after the first signal";
    expectSavedWhole(folder);
  }
}

// The signals of a crash (SIGSEGV, SIGBUS, SIGFPE) and SIGQUIT have no
// handler in the game at its menu, and SIGSEGV and SIGQUIT sent there end
// the process by that signal, as the system ends it, at once: no handler
// runs in their place, where it could wait for ever on a lock the
// interrupted frame holds. Several times each, as that wait is a race.
// No core is written, and the sanitizer's runtime leaves these signals to
// the system.
TEST_F(GameEnds, CrashSignalsEndTheProcessAsTheSystemDoes) {
  auto noCore = [] {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const char *asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           (std::string(asan != nullptr ? asan : "") + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0").c_str(), 1);
  };
  for (int sig : {SIGSEGV, SIGQUIT})
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE(std::string(signalName(sig)) + ", round " + std::to_string(round));
      PlayFolder folder;
      ASSERT_TRUE(folder.ready);
      GameProcess game(folder.dir, "", noCore);
      ASSERT_TRUE(atMainMenu("game_end_crash_signal")) << x.describe();
      for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGQUIT})
        EXPECT_FALSE(catches(game.id(), crash)) << signalName(crash) << " has a handler";
      kill(game.id(), sig);
      EXPECT_EQ(game.waitForEnd(10000), 128 + sig) << "-1: still running 10 s after the signal";
    }
}

// Started with standard input, output or error closed (as some launchers
// do), and a decoration missing so that a message is written once the
// window is open: the standard descriptors stay the game's own streams
// (never the X connection), the message lands in stderr.txt, and a quit
// signal ends the game at once with its settings saved.
TEST_F(GameEnds, AStreamClosedAtTheStartStaysOutOfTheXConnection) {
  for (int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    PlayFolder folder;
    ASSERT_TRUE(folder.ready);
    ASSERT_EQ(std::remove((folder.dir + "/data/background.3ds").c_str()), 0);
    const std::string dir = realPath(folder.dir);
    GameProcess game(folder.dir, "", [closed] { close(closed); });
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (game.running() && Clock::now() < until &&
           folder.read("stderr.txt").find("./data/background.3ds") == std::string::npos)
      pauseMs(20);
    ASSERT_TRUE(game.running()) << folder.read("stderr.txt");
    ASSERT_NE(folder.read("stderr.txt").find("./data/background.3ds"), std::string::npos) << "never named";
    if (closed == 0) {
      EXPECT_EQ(openOn(game.id(), 0), "/dev/null");
    } else {
      EXPECT_EQ(openOn(game.id(), 0).rfind("socket:", 0), std::string::npos) << openOn(game.id(), 0);
    }
    EXPECT_EQ(openOn(game.id(), 1), dir + "/stdout.txt");
    EXPECT_EQ(openOn(game.id(), 2), dir + "/stderr.txt");
    kill(game.id(), SIGTERM);
    EXPECT_EQ(game.waitForEnd(30000), 0) << "-1: still running 30 s after SIGTERM";
    expectSavedWhole(folder);
    EXPECT_NE(folder.read("stderr.txt").find("./data/background.3ds"), std::string::npos);
  }
}

}  // namespace
