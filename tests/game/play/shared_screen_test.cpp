// The real program on a screen it shares with other programs: a second
// copy started while one runs full screen (which holds the pointer), and a
// game whose window another program destroys.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "game_folder.h"
#include "game_process.h"
#include "game_screen.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// None of them the default: a save shows in every key.
const char *const SETTINGS = "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*NBPLAYER 3\n";

// A working folder with the whole data set and the settings above.
struct SettingsFolder : GameFolder {
  bool ready = false;
  SettingsFolder() {
    ready = copyDataSet();
    write("data/config.ini", SETTINGS);
  }
  std::string config() const { return read("data/config.ini"); }
};

// The exit status within ms, or -1 with the game killed: what it wrote
// can then be read (the read waits for the game's end).
int endWithin(GameProcess &game, int ms) {
  int status = game.waitForEnd(ms);
  if (status == -1) {
    kill(game.id(), SIGKILL);
    game.waitForEnd(10000);
  }
  return status;
}

struct SharedScreen : GameOnScreen {};

// While the first copy holds the screen the second opens no window: after
// a few seconds it ends with status 1 and says why, and the first plays on.
TEST_F(SharedScreen, ASecondCopyEndsSayingTheScreenIsHeld) {
  SettingsFolder first, second;
  ASSERT_TRUE(first.ready && second.ready);
  GameProcess holder(first.dir, "");
  ASSERT_TRUE(atMainMenu("shared_screen_first_copy")) << x.describe();
  GameProcess other(second.dir, "");
  EXPECT_EQ(endWithin(other, 60000), 1) << "-1: still waiting after a minute";
  const std::string said = other.terminalText();
  EXPECT_EQ(said.rfind("The screen is held by another program", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_TRUE(holder.running());
  Shot shot = x.grab(GAME_WIDTH, GAME_HEIGHT);
  EXPECT_TRUE(mainMenuShown(shot)) << "the first copy's menu is drawn still";
}

// SIGTERM and SIGINT end the second copy while it waits, as they end the
// game anywhere else: at once, status 0, its settings saved.
TEST_F(SharedScreen, QuitSignalsEndASecondCopyWhileItWaits) {
  SettingsFolder first;
  ASSERT_TRUE(first.ready);
  GameProcess holder(first.dir, "");
  ASSERT_TRUE(atMainMenu("shared_screen_holder"));
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    SettingsFolder second;
    ASSERT_TRUE(second.ready);
    std::ofstream(second.dir + "/data/config.ini") << "*NBPLAYER 4\n";
    GameProcess other(second.dir, "");
    // The streams go to their files just before SDL starts and the window
    // is asked for.
    auto until = Clock::now() + std::chrono::seconds(30);
    struct stat made;
    while (Clock::now() < until && other.running() && stat((second.dir + "/stderr.txt").c_str(), &made) != 0)
      pauseMs(10);
    ASSERT_TRUE(other.running());
    pauseMs(500);
    kill(other.id(), sig);
    auto sent = Clock::now();
    EXPECT_EQ(endWithin(other, 30000), 0) << "-1: still running 30 s after the signal";
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 3.0) << "not at once";
    EXPECT_EQ(other.terminalText(), "");
    EXPECT_NE(second.config().find("*NBPLAYER 4\n*COEFF"), std::string::npos) << second.config();
  }
  EXPECT_TRUE(holder.running());
}

// The game's top-level windows on the server: the full-screen one (its
// picture in a child) and the one with the caption, which the window
// manager would know.
Window topWindow(Display *d, bool caption) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char *name = nullptr;
    bool named = XFetchName(d, children[i], &name) && name && std::string(name) == "3D Quorvel Tavelorn";
    XFree(name);
    XWindowAttributes a;
    bool fullScreen = XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable;
    if (caption ? named : fullScreen)
      found = children[i];
  }
  XFree(children);
  return found;
}

// A window destroyed by another program (as a window tool's close does)
// ends the game as a close does: status 0, every setting saved.
TEST_F(SharedScreen, AWindowAnotherProgramDestroysEndsTheGame) {
  for (bool caption : {false, true}) {
    SCOPED_TRACE(caption ? "the window with the caption" : "the full-screen window");
    SettingsFolder folder;
    ASSERT_TRUE(folder.ready);
    GameProcess game(folder.dir, "");
    ASSERT_TRUE(atMainMenu("shared_screen_before_destroy"));
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    Window w = topWindow(d, caption);
    ASSERT_NE(w, 0u) << x.describe();
    XDestroyWindow(d, w);
    XSync(d, False);
    XCloseDisplay(d);
    const int status = endWithin(game, 30000);
    EXPECT_EQ(status, 0) << "-1: still running 30 s after its window went; it said: " << game.terminalText()
                         << readFile(folder.dir + "/stderr.txt");
    const std::string config = folder.config();
    EXPECT_NE(config.find("*NBPLAYER 3\n"), std::string::npos) << config;
    EXPECT_NE(config.find("*CTRL_6 1\n"), std::string::npos) << "saved whole: " << config;
  }
}

}  // namespace
