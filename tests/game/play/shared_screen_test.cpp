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

struct SharedScreen : GameOnScreen {};

// While the first copy holds the screen the second opens no window: after
// a few seconds it ends with status 1 and says why, and the first plays on.
TEST_F(SharedScreen, ASecondCopyEndsSayingTheScreenIsHeld) {
  PlayFolder first, second;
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
  PlayFolder first;
  ASSERT_TRUE(first.ready);
  GameProcess holder(first.dir, "");
  ASSERT_TRUE(atMainMenu("shared_screen_holder"));
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    PlayFolder second;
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

// The window the game draws in: the child of its full-screen window.
Window drawnWindow(Display *d, Window fullScreen) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(d, fullScreen, &root, &parent, &children, &count) && count > 0)
    found = children[0];
  XFree(children);
  return found;
}

// A left click sent to the game's window as another program sends events:
// it reaches the game whoever holds the pointer, at the point the pointer
// last moved to. The press rests a moment before the release, as a
// player's does.
void sendClick(Display *d, Window w) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event = {};
    event.xbutton.type = type;
    event.xbutton.display = d;
    event.xbutton.window = w;
    event.xbutton.root = DefaultRootWindow(d);
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(d, w, False, 0, &event);
    XSync(d, False);
    pauseMs(350);
  }
}

// A new size asked for from the options while another program holds the
// pointer: after the wait the game keeps the mode it has and says why in
// one line; it plays on in that mode, and its settings keep it. (The game
// holds the pointer itself while its window is viewable: the window is
// taken off the screen for the holder to take it, and the click that
// leaves the options is sent to the game's window.)
TEST_F(SharedScreen, AModeTheHeldScreenRefusesFromTheOptionsKeepsTheMode) {
  PlayFolder folder;
  ASSERT_TRUE(folder.ready);
  GameProcess game(folder.dir, "");
  ASSERT_TRUE(atMainMenu("held_mode_menu")) << x.describe();
  Shot shot;
  x.click(layout(0, -25));  // Options
  ASSERT_TRUE(grabUntil(
      x, GAME_WIDTH, GAME_HEIGHT, 60000, [](const Shot &s) { return optionsMenuOn(s, GAME_WIDTH, GAME_HEIGHT); },
      shot))
      << x.describe();
  x.click(layout(0, 100));  // the resolution: 1280 x 1024 once the options are left
  x.move(layout(0, -140));  // Back

  Display *d = XOpenDisplay(nullptr), *holder = XOpenDisplay(nullptr);
  ASSERT_TRUE(d && holder);
  const Window fullScreen = gameTopWindow(d, false), drawn = drawnWindow(d, fullScreen);
  ASSERT_NE(drawn, 0u) << x.describe();
  XUnmapWindow(d, fullScreen);
  XSync(d, False);
  bool held = false;
  for (auto until = Clock::now() + std::chrono::seconds(10); !held && Clock::now() < until; pauseMs(20))
    held = XGrabPointer(holder, DefaultRootWindow(holder), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) == GrabSuccess;
  ASSERT_TRUE(held) << x.describe();
  sendClick(d, drawn);
  const std::string line = "The screen is held by another program: the mode stays 1024 x 768\n";
  bool said = false;
  for (auto until = Clock::now() + std::chrono::seconds(60); !said && Clock::now() < until; pauseMs(100))
    said = folder.read("stderr.txt").find(line) != std::string::npos;
  XUngrabPointer(holder, CurrentTime);
  XCloseDisplay(holder);
  XMapRaised(d, fullScreen);
  XSync(d, False);
  EXPECT_TRUE(said) << folder.read("stderr.txt");
  ASSERT_TRUE(game.running()) << game.terminalText();

  // The main menu, in the window of before at its size.
  const bool menu = grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 60000, mainMenuShown, shot);
  writeScreenshot(std::string(SCREENSHOT_DIR) + "/held_mode_kept.png", shot.rgba, GAME_WIDTH, GAME_HEIGHT);
  EXPECT_TRUE(menu) << x.describe();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, drawn, &a)) << "the window of before is gone";
  EXPECT_EQ(a.width, GAME_WIDTH);
  EXPECT_EQ(a.height, GAME_HEIGHT);
  XCloseDisplay(d);

  kill(game.id(), SIGTERM);
  EXPECT_EQ(endWithin(game, 30000), 0);
  EXPECT_EQ(game.terminalText(), "");
  const std::string err = folder.read("stderr.txt");
  EXPECT_EQ(err.find(line), err.rfind(line)) << "said once: " << err;
  EXPECT_NE(folder.config().find("*SCREEN_X 1024\n*SCREEN_Y 768\n"), std::string::npos) << folder.config();
}

// A window destroyed by another program (as a window tool's close does)
// ends the game as a close does: status 0, every setting saved.
TEST_F(SharedScreen, AWindowAnotherProgramDestroysEndsTheGame) {
  for (bool caption : {false, true}) {
    SCOPED_TRACE(caption ? "the window with the caption" : "the full-screen window");
    PlayFolder folder;
    ASSERT_TRUE(folder.ready);
    GameProcess game(folder.dir, "");
    ASSERT_TRUE(atMainMenu("shared_screen_before_destroy"));
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    Window w = gameTopWindow(d, caption);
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
