// The game's program started for real in a scratch folder: what it says
// and how it ends with missing or damaged data, and the streams it sends
// to stdout.txt and stderr.txt.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/desktop/signals.h"
#include "game/desktop/standard_streams.h"
#include "game_folder.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "menu_layout.h"
#include "x_session.h"

namespace {

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

struct Outcome {
  int status = -1;
  std::string terminal;  // what reached the error stream it was started with
};

// Runs the game in dir; drive, when given, is called once it is started
// and again while the game runs, until it returns false. When the game
// still runs runMs later (or, with quitOnceDriven, once drive returned
// false), it is asked to quit as a window close would (or by endSignal).
// A display mode, when given, is the one mode the display offers. *started,
// when given, is the game's process while it runs.
Outcome runGame(const std::string &dir, int runMs, const std::function<bool()> &drive = {},
                const char *displayMode = nullptr, bool quitOnceDriven = false, pid_t *started = nullptr,
                int endSignal = SIGTERM) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (chdir(dir.c_str()) != 0)
      _exit(97);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (displayMode != nullptr) {
      setenv("LD_PRELOAD", QUORVEL_DISPLAY_MODES, 1);
      setenv("QUORVEL_DISPLAY_MODE", displayMode, 1);
      // The preloaded library comes before the sanitizer's runtime; the
      // sanitizer's options are otherwise the test's own, its leak check
      // at the game's exit among them.
      const char *asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    }
    execl(QUORVEL_GAME_BINARY, QUORVEL_GAME_BINARY, static_cast<char *>(nullptr));
    _exit(98);
  }
  close(pipeFds[1]);
  if (started != nullptr)
    *started = pid;
  Outcome out;
  int status = 0;
  bool ended = false;
  bool driving = static_cast<bool>(drive);
  for (auto start = std::chrono::steady_clock::now();
       !ended && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(runMs);) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended && driving)
      driving = drive();
    if (!ended && !driving && quitOnceDriven && drive)
      break;
    if (!ended && !driving)
      usleep(20000);
  }
  if (!ended) {
    kill(pid, endSignal);
    for (int waited = 0; waited < 20000 && !ended; waited += 20) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended)
        usleep(20000);
    }
  }
  if (!ended) {
    // It did not end when asked to: no process is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.terminal.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

// The game in dir with the intro skipped as a player would, until it ends
// by itself (the callers' data sets have no font) or after a minute.
Outcome runSkippingIntro(const std::string &dir) {
  XSession x;
  return runGame(dir, 60000, [&] {
    skipIntro(x);
    return true;
  });
}

// A case's scratch folder: three players in its settings, and victim.txt,
// which the case's links may name and which must keep its text.
void prepareCase(GameFolder &s, const std::function<void(GameFolder &)> &make) {
  s.write("data/config.ini", "*NBPLAYER 3\n");
  s.write("victim.txt", "keep\n");
  make(s);
}

const char *const FONT = SYSTEM_FONT;

void writeSmallDataSet(GameFolder &s, const std::string &config) { s.writeSmallDataSet(config); }

bool isLink(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The kind of what is at path (S_IFLNK, S_IFIFO...), 0 for nothing.
unsigned kindAt(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & S_IFMT) : 0u;
}

// The game driven through the X server on a generated data set.
struct StartupOnScreen : ::testing::Test {
  XSession x;
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.usable(1024, 768));
    ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
  }
  // The whole data set in the scratch folder.
  static void copyDataSet(const GameFolder &s) { ASSERT_TRUE(s.copyDataSet()); }
  // Gives the logo a key and the title picture a click until shown says
  // the menu is there, then saves that screen as name in the screenshot
  // folder; false when it never comes.
  bool waitForMenu(const std::function<bool(const Shot &)> &shown, const char *name, Shot *screen) {
    for (int tries = 0; tries < 700; ++tries) {
      *screen = x.grab(1024, 768);
      if (shown(*screen)) {
        writeScreenshot(std::string(SCREENSHOT_DIR) + "/" + name, screen->rgba, 1024, 768);
        return true;
      }
      skipIntro(x);
      pauseMs(100);
    }
    return false;
  }
};

TEST(Startup, WithoutItsConfigurationTheGameSaysSoAndStops) {
  GameFolder s;
  Outcome out = runGame(s.dir, 5000);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.terminal,
            "Exception: config.ini->cannot be open: ./data/config.ini cannot be opened: No such file or directory\n");
  EXPECT_FALSE(exists(s.dir + "/data/config.ini"));
  EXPECT_FALSE(exists(s.dir + "/stdout.txt"));
  EXPECT_FALSE(exists(s.dir + "/stderr.txt"));
}

TEST(Startup, WithoutItsFontTheGameSaysSoAndStops) {
  GameFolder s;
  s.write("data/config.ini", "*NBPLAYER 3\n");
  Outcome out = runSkippingIntro(s.dir);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.terminal.rfind("Couldn't open font ./data/font.ttf: ", 0), 0u) << out.terminal;
  EXPECT_EQ(out.terminal.find('\n'), out.terminal.size() - 1) << "one line";
  std::string err = readFile(s.dir + "/stderr.txt");
  for (const char *line : {"PNG file ./data/cursor.png: cannot be opened: No such file or directory\n",
                           "PNG file ./data/perso10.png: cannot be opened: No such file or directory\n", out.terminal.c_str()})
    EXPECT_NE(err.find(line), std::string::npos) << line << " in\n" << err;
  EXPECT_FALSE(exists(s.dir + "/stdout.txt"));
  // The settings it read are written back, every key.
  std::string config = readFile(s.dir + "/data/config.ini");
  EXPECT_NE(config.find("*NBPLAYER 3\n"), std::string::npos);
  EXPECT_NE(config.find("*CTRL_6 1\n"), std::string::npos);
}

// Missing sounds and a damaged image: each named once, and the game runs
// until it is closed.
TEST(Startup, MissingOrDamagedFilesAreNamedAndTheGameGoesOn) {
  GameFolder s;
  s.write("data/config.ini", "*MUSIC 0\n*SCREEN_X 1024 *SCREEN_Y 768\n");
  s.write("data/font.ttf", readFile(FONT));
  s.write("data/menu.lub", "createNull('MENU_MAIN')\n");
  s.write("data/cursor.png", "\x89PNG\r\n\x1a\n this is no image");
  // The table and the die the game needs; the sky is decoration.
  s.write("data/decor.3ds", readFile(dataDir() + "/decor.3ds"));
  s.write("data/dice.3ds", readFile(dataDir() + "/dice.3ds"));
  s.write("data/background.3ds", std::string("\x4d\x4d\xff\xff\xff\x7f", 6) + "no scene");
  // Once the last file is named, SDL, whose handler turns the request to
  // quit into a window close, has started and every file has been loaded.
  XSession x;
  Outcome out = runGame(
      s.dir, 60000,
      [&] {
        skipIntro(x);
        return readFile(s.dir + "/stderr.txt").find("./data/background.3ds") == std::string::npos;
      },
      nullptr, true);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.terminal, "");
  std::string err = readFile(s.dir + "/stderr.txt");
  EXPECT_NE(err.find("PNG file ./data/cursor.png: "), std::string::npos) << err;
  EXPECT_EQ(err.find("PNG file ./data/cursor.png: cannot be opened"), std::string::npos) << err;
  EXPECT_NE(err.find("./data/dice.wav"), std::string::npos) << err;
  EXPECT_NE(err.find("./data/rules.txt"), std::string::npos) << err;
  EXPECT_NE(err.find("Can't open 3DS file ./data/background.3ds: chunk size outside its parent"),
            std::string::npos)
      << err;
  EXPECT_FALSE(exists(s.dir + "/stdout.txt"));
  std::string config = readFile(s.dir + "/data/config.ini");
  EXPECT_NE(config.find("*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n"), std::string::npos) << config;
}

// The texts of the menus cut short in the middle of an entry: the lost
// entry is named in one line, the menus are built with the entries before
// it, and the game runs until it is closed.
TEST_F(StartupOnScreen, ADamagedMenuTextIsNamedAndTheMenusStillShow) {
  GameFolder s;
  ASSERT_NO_FATAL_FAILURE(copyDataSet(s));
  s.write("data/config.ini", "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n");
  // Cut after the opening quote of the entry that begins past the middle:
  // every entry before it is whole.
  std::string texts = readFile(dataDir() + "/menu.txt");
  size_t lineStart = texts.find(std::string("\n\0", 2), texts.size() / 2) + 2;
  size_t quote = texts.find(std::string("\"\0", 2), lineStart);
  ASSERT_NE(quote, std::string::npos);
  s.write("data/menu.txt", texts.substr(0, quote + 2));
  int line = 1;
  for (size_t i = 0; i + 1 < lineStart; i += 2)
    if (texts[i] == '\n' && texts[i + 1] == '\0')
      ++line;

  // The main menu's plates show.
  bool menuShown = false;
  Outcome out = runGame(s.dir, 1000, [&] {
    Shot shot;
    menuShown = waitForMenu([](const Shot &screen) { return mainMenuOn(screen, 1024, 768); },
                            "menu_damaged_texts.png", &shot);
    return false;
  });
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.terminal, "");
  EXPECT_EQ(readFile(s.dir + "/stderr.txt"), "Menu texts \"./data/menu.txt\" line " + std::to_string(line) +
                                                 ": cut short by the end of the file: skipped\n");
  EXPECT_FALSE(exists(s.dir + "/stdout.txt"));
}

// The main menu's button plate replaced by the same file cut inside its
// keyframer section (which once sent lib3ds into endless recursion), a
// button plate missing, the table or the die missing: a menu whose buttons
// have no model could be neither used nor left, and no game can be played
// without table or die, so the game ends at start-up with status 1 and one
// line on the terminal naming the file. The damaged plate is named with
// what is wrong with it.
TEST_F(StartupOnScreen, WithoutAWidgetModelTheTableOrTheDieTheGameStops) {
  std::string plate = readFile(dataDir() + "/menu/plate_main.3ds");
  // The scene chunk holds a version chunk of 10 bytes, the mesh data and
  // then the keyframer section.
  auto byteAt = [&](size_t i) { return size_t(uint8_t(plate[i])); };
  size_t keyframes = 16 + (byteAt(18) | byteAt(19) << 8 | byteAt(20) << 16);
  ASSERT_EQ(plate.substr(keyframes, 2), std::string("\x00\xb0", 2));
  struct Case {
    const char *file;
    bool cut;  // else removed
    std::string line;
  };
  const std::string menus = "Couldn't build the menus from ./data/menu.lub: the widget model ";
  for (const Case &c :
       {Case{"menu/plate_main.3ds", true, menus + "./data/menu/plate_main.3ds cannot be read: "},
        Case{"menu/plate_medium.3ds", false,
             menus + "./data/menu/plate_medium.3ds cannot be read: cannot be opened: No such file or directory"},
        Case{"decor.3ds", false, "Couldn't load ./data/decor.3ds: the game cannot be played without it"},
        Case{"dice.3ds", false, "Couldn't load ./data/dice.3ds: the game cannot be played without it"}}) {
    SCOPED_TRACE(c.file);
    GameFolder s;
    ASSERT_NO_FATAL_FAILURE(copyDataSet(s));
    s.write("data/config.ini", "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n");
    std::string path = s.dir + "/data/" + c.file;
    if (c.cut)
      s.write(std::string("data/") + c.file, plate.substr(0, (keyframes + plate.size()) / 2));
    else
      std::remove(path.c_str());
    Outcome out = runGame(s.dir, 60000, [&] {
      x.key(XK_space);
      x.click({512, 384});
      return true;
    });
    EXPECT_EQ(out.status, 1);
    if (c.cut) {
      // Named with what is wrong with it, here and in stderr.txt.
      const std::string named = "Can't open 3DS file ./data/menu/plate_main.3ds: ";
      std::string err = readFile(s.dir + "/stderr.txt");
      size_t at = err.find(named);
      ASSERT_NE(at, std::string::npos) << err;
      std::string reason = err.substr(at + named.size(), err.find('\n', at) - at - named.size());
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(out.terminal, c.line + reason + "\n");
    } else {
      EXPECT_EQ(out.terminal, c.line + "\n");
    }
  }
}

// Without a display, the game ends at once with status 1 and one line on
// the terminal, rather than running on without a window.
TEST(Startup, WithoutADisplayTheGameSaysSoAndStops) {
  GameFolder s;
  s.write("data/config.ini", "*MUSIC 0\n");
  const char *display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  auto start = std::chrono::steady_clock::now();
  Outcome out = runGame(s.dir, 20000);
  if (!saved.empty())
    setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.terminal.rfind("Couldn't start SDL: ", 0), 0u) << out.terminal;
  EXPECT_EQ(out.terminal.find('\n'), out.terminal.size() - 1) << out.terminal;
}

// The menus cannot be built: the menu script is missing, cut short in the
// middle of a call, or makes no main menu. The game says why on the
// terminal it was started from, in one line naming the file, and ends
// with status 1 once its intro is skipped.
TEST_F(StartupOnScreen, WithoutItsMenusTheGameSaysWhyAndStops) {
  const std::string script = readFile(dataDir() + "/menu.lub");
  const size_t call = script.find("createButton(", script.size() / 2);
  ASSERT_NE(call, std::string::npos);
  struct Case {
    const char *what;
    bool present;
    std::string bytes;
    std::string reason;  // the start of what follows the file's name
  };
  const std::string prefix = "Couldn't build the menus from ./data/menu.lub: ";
  for (const Case &c : {Case{"missing", false, "", "it cannot be opened"},
                        Case{"cut short", true, script.substr(0, call + 13), "./data/menu.lub:"},
                        Case{"empty", true, "", "it makes no MENU_MAIN"}}) {
    SCOPED_TRACE(c.what);
    GameFolder s;
    s.write("data/config.ini", "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n");
    s.write("data/font.ttf", readFile(FONT));
    if (c.present)
      s.write("data/menu.lub", c.bytes);
    // A key skips the logo, a click in the window the title picture.
    Outcome out = runGame(s.dir, 120000, [&] {
      x.key(XK_space);
      x.click({512, 384});
      return true;
    });
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.terminal.rfind(prefix + c.reason, 0), 0u) << out.terminal;
    EXPECT_EQ(out.terminal.find('\n'), out.terminal.size() - 1) << "one line: " << out.terminal;
    EXPECT_NE(readFile(s.dir + "/stderr.txt").find(out.terminal), std::string::npos);
    EXPECT_FALSE(exists(s.dir + "/stdout.txt"));
  }
}

// Configured for 1280 x 1024 on a display of 1024 x 768 only, the game
// opens 1024 x 768, and its options show the mode in use. The switch goes
// round 800 x 600, 1024 x 768, 1280 x 1024, whose labels grow by a digit
// each: the label shown first is the middle one of the three in width.
// The mode in use is what the configuration keeps.
TEST_F(StartupOnScreen, TheOptionsShowTheModeTheDisplayGave) {
  GameFolder s;
  ASSERT_NO_FATAL_FAILURE(copyDataSet(s));
  s.write("data/config.ini", "*SCREEN_X 1280\n*SCREEN_Y 1024\n*MUSIC 0\n");
  // Points of the menus' layout (origin in the middle, y upwards) in the
  // game's picture.
  const int W = 1024, H = 768;
  auto at = [&](int mx, int my) { return ScreenPoint{W / 2 + mx, H / 2 - my}; };
  const ScreenPoint resolution = at(0, 100), away = at(0, 160);
  auto window = [&] { return x.grab(W, H); };
  // The width of the gold text on the resolution switch's plate.
  auto labelWidth = [&](const Shot &shot) {
    int left = resolution.x + 150, right = resolution.x - 150;
    for (int y = resolution.y - 10; y < resolution.y + 10; ++y)
      for (int px = resolution.x - 150; px < resolution.x + 150; ++px) {
        const uint8_t *p = shot.at(px, y);
        if (p[0] > 150 && p[1] > 110)
          left = std::min(left, px), right = std::max(right, px);
      }
    return right - left;
  };
  // Frames of a loaded machine under the sanitizers take long: each step
  // waits for what it must see, up to a minute (two for the intro).
  auto waitFor = [&](const std::function<bool(const Shot &)> &seen, int seconds = 60) {
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); pauseMs(100))
      if (seen(window()))
        return true;
    return false;
  };
  // A label whose width has stayed the same over half a second of grabs:
  // the plate's animations have ended.
  auto steadyLabel = [&](const std::function<bool(int)> &wanted) {
    int last = -1;
    auto since = std::chrono::steady_clock::now();
    return waitFor([&](const Shot &shot) {
      int width = labelWidth(shot);
      auto now = std::chrono::steady_clock::now();
      if (width != last)
        last = width, since = now;
      return wanted(width) && now - since >= std::chrono::milliseconds(500);
    });
  };
  auto optionsOn = [&](const Shot &shot) { return optionsMenuOn(shot, W, H); };
  const int MIN_LABEL = 40;  // "Screen 800 x 600", the shortest label, is far wider
  int widths[3] = {0, 0, 0};
  bool inOptions = false;
  Outcome out = runGame(
      s.dir, 300000,
      [&] {
        // The logo gives way to a key, the title picture to a click; the
        // main menu then shows.
        waitFor(untilMainMenu(x, W, H), 120);
        x.click(at(0, -25));  // Options
        x.move(away);
        inOptions = waitFor(optionsOn);
        for (int k = 0; inOptions && k < 3; ++k) {
          // The plate's animations end, and a new choice shows a label of
          // another width. A few gold pixels are a glint of the plate
          // turning, not a label (under load a frame can outlast the
          // half second of steadiness).
          steadyLabel([&](int width) { return width > MIN_LABEL && (k == 0 || width != widths[k - 1]); });
          Shot shot = window();
          writeScreenshot(std::string(SCREENSHOT_DIR) + "/options_" + std::to_string(k) + ".png", shot.rgba,
                          W, H);
          widths[k] = labelWidth(shot);
          x.click(resolution);
          x.move(away);
        }
        x.key(XK_Escape);
        x.click(at(-120, -40));  // Yes
        return false;
      },
      "1024x768");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.terminal, "");
  ASSERT_TRUE(inOptions) << "the options did not show";
  EXPECT_LT(widths[2], widths[0]) << "800 x 600 before it";
  EXPECT_LT(widths[0], widths[1]) << "1280 x 1024 after it";
  std::string config = readFile(s.dir + "/data/config.ini");
  EXPECT_NE(config.find("*SCREEN_X 1024\n*SCREEN_Y 768\n"), std::string::npos) << config;
}

// What StandardStreams made on out and err says on the error stream, in a
// child whose error stream is a pipe, with an alarm: a wait on a pipe in
// a file's place ends the child rather than the test. *ended is false
// when the child blocked or failed.
std::string streamsSay(const std::string &out, const std::string &err, bool *ended) {
  *ended = false;
  int ends[2];
  if (pipe(ends) != 0)
    return "";
  pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], 2);
    close(ends[0]);
    close(ends[1]);
    alarm(5);
    {
      StandardStreams streams(out.c_str(), err.c_str());
      std::printf("to the terminal\n");
    }
    _exit(0);
  }
  close(ends[1]);
  std::string said;
  char block[512];
  for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;)
    said.append(block, size_t(n));
  close(ends[0]);
  int status = 0;
  *ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return said;
}

// What stands in a stream file's place and is not a regular file of its
// own is named on the error stream and left as it is; the stream stays
// where it was. A link put in place of the file while the streams were
// redirected is not deleted at the end, nor the file it names.
TEST(StandardStreams, NothingButARegularFileOfItsOwnTakesAStream) {
  GameFolder s;
  const std::string out = s.dir + "/stdout.txt", err = s.dir + "/stderr.txt", victim = s.dir + "/victim";
  struct Case {
    const char *name;
    std::function<int()> make;  // 0 when made
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"link", [&] { return symlink(victim.c_str(), out.c_str()); }, "is a link"},
      {"link to nothing", [&] { return symlink((s.dir + "/gone").c_str(), out.c_str()); }, "is a link"},
      {"second name", [&] { return link(victim.c_str(), out.c_str()); }, "is a link to another file"},
      {"pipe", [&] { return mkfifo(out.c_str(), 0600); }, "is not a regular file"},
      {"folder", [&] { return mkdir(out.c_str(), 0700); }, "is not a regular file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    s.write("victim", "keep\n");
    ASSERT_EQ(c.make(), 0);
    bool ended = false;
    EXPECT_EQ(streamsSay(out, err, &ended), out + " " + c.problem + ": the game's output stays on the terminal\n");
    EXPECT_TRUE(ended) << "blocked or failed";
    EXPECT_EQ(readFile(victim), "keep\n");
    EXPECT_FALSE(exists(s.dir + "/gone"));
    EXPECT_FALSE(exists(err)) << "stayed empty";
    std::system(("rm -rf '" + out + "'").c_str());
  }
  // Replaced by a link while redirected: the link and its file stay.
  {
    s.write("victim", "");
    StandardStreams streams(out.c_str(), err.c_str());
    ASSERT_EQ(std::remove(out.c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), out.c_str()), 0);
  }
  EXPECT_TRUE(isLink(out));
  EXPECT_TRUE(exists(victim));
}

// A stream file that cannot be opened is named for what is true of it: a
// file that is there cannot be written (here a program running from it,
// which even the superuser cannot write), one that is not cannot be made.
TEST(StandardStreams, AFileThatCannotBeOpenedIsNamedForWhatItIs) {
  GameFolder s;
  const std::string busy = s.dir + "/stdout.txt", nowhere = s.dir + "/gone/stdout.txt";
  ASSERT_EQ(std::system(("cp /bin/sleep '" + busy + "'").c_str()), 0);
  pid_t running = fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    execl(busy.c_str(), "sleep", "60", static_cast<char *>(nullptr));
    _exit(98);
  }
  char exe[4096] = "";
  for (int waited = 0; waited < 5000 && std::string(exe) != busy; waited += 10) {
    usleep(10000);
    ssize_t n = readlink(("/proc/" + std::to_string(running) + "/exe").c_str(), exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
  }
  bool ended = false;
  EXPECT_EQ(streamsSay(busy, s.dir + "/stderr.txt", &ended),
            busy + " cannot be written: Text file busy: the game's output stays on the terminal\n");
  EXPECT_TRUE(ended);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_EQ(streamsSay(nowhere, s.dir + "/stderr.txt", &ended),
            nowhere + " cannot be made: No such file or directory: the game's output stays on the terminal\n");
  EXPECT_TRUE(ended);
}

// A stream closed before (stdout or stderr, by whoever started the
// program) takes its file all the same, though the file is then opened on
// the stream's own descriptor: what is written to the stream lands in the
// file, and the stream is closed again at the end.
TEST(StandardStreams, AClosedStreamTakesItsFile) {
  GameFolder s;
  const std::string out = s.dir + "/stdout.txt", err = s.dir + "/stderr.txt";
  for (int closed : {1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const std::string path = closed == 1 ? out : err;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(closed);
      bool onFile = false;
      {
        StandardStreams streams(out.c_str(), err.c_str());
        std::fprintf(closed == 1 ? stdout : stderr, "to the file\n");
        std::fflush(nullptr);
        struct stat stream, file;
        onFile = fstat(closed, &stream) == 0 && stat(path.c_str(), &file) == 0 && stream.st_ino == file.st_ino;
      }
      _exit(!onFile ? 2 : fcntl(closed, F_GETFD) != -1 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the stream is not the file; 3: left open at the end";
    EXPECT_EQ(readFile(path), "to the file\n");
    std::remove(out.c_str());
    std::remove(err.c_str());
  }
}

TEST(StandardStreams, FilesThatStayedEmptyAreDeleted) {
  GameFolder s;
  std::string out = s.dir + "/stdout.txt", err = s.dir + "/stderr.txt";
  {
    StandardStreams streams(out.c_str(), err.c_str());
    std::printf("to the file\n");
  }
  EXPECT_EQ(readFile(out), "to the file\n");
  EXPECT_FALSE(exists(err));
  {
    StandardStreams streams(out.c_str(), err.c_str());
    std::fprintf(stderr, "problem\n");
  }
  EXPECT_FALSE(exists(out));
  EXPECT_EQ(readFile(err), "problem\n");
}

// In place of stdout.txt or stderr.txt, a link (to a file, or to none),
// a second name of another file, a pipe or a folder: nothing is written
// through it or emptied, the game does not wait on the pipe, each is named
// in one line on the terminal, its stream stays there, and the game goes
// on (here to the end it comes to without its font).
TEST(Startup, TheStreamFilesAreNeverWrittenThroughALinkNorWaitedOn) {
  struct Case {
    const char *name;
    std::function<void(GameFolder &)> make;
    std::vector<std::string> lines;
  };
  const std::string out = " the game's output stays on the terminal\n",
                    err = " the game's error output stays on the terminal\n";
  auto linkTo = [](GameFolder &s, const char *target, const char *name) {
    ASSERT_EQ(symlink(target, (s.dir + "/" + name).c_str()), 0);
  };
  auto pipeAt = [](GameFolder &s, const char *name) { ASSERT_EQ(mkfifo((s.dir + "/" + name).c_str(), 0600), 0); };
  const std::vector<Case> cases = {
      {"a link and a pipe",
       [&](GameFolder &s) {
         linkTo(s, "victim.txt", "stdout.txt");
         pipeAt(s, "stderr.txt");
       },
       {"stdout.txt is a link:" + out, "stderr.txt is not a regular file:" + err}},
      {"a pipe and a link",
       [&](GameFolder &s) {
         pipeAt(s, "stdout.txt");
         linkTo(s, "victim.txt", "stderr.txt");
       },
       {"stdout.txt is not a regular file:" + out, "stderr.txt is a link:" + err}},
      {"a second name and a folder",
       [&](GameFolder &s) {
         ASSERT_EQ(link((s.dir + "/victim.txt").c_str(), (s.dir + "/stdout.txt").c_str()), 0);
         ASSERT_EQ(mkdir((s.dir + "/stderr.txt").c_str(), 0700), 0);
       },
       {"stdout.txt is a link to another file:" + out, "stderr.txt is not a regular file:" + err}},
      {"a link to nothing", [&](GameFolder &s) { linkTo(s, "gone.txt", "stderr.txt"); },
       {"stderr.txt is a link:" + err}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder s;
    prepareCase(s, c.make);
    const unsigned outKind = kindAt(s.dir + "/stdout.txt"), errKind = kindAt(s.dir + "/stderr.txt");
    Outcome out = runSkippingIntro(s.dir);
    EXPECT_EQ(out.status, 1) << out.terminal;
    // What stood there is left as it was.
    EXPECT_EQ(kindAt(s.dir + "/stdout.txt"), outKind);
    EXPECT_EQ(kindAt(s.dir + "/stderr.txt"), errKind);
    EXPECT_NE(out.terminal.find("Couldn't open font ./data/font.ttf: "), std::string::npos) << out.terminal;
    for (const std::string &line : c.lines) {
      size_t at = out.terminal.find(line);
      EXPECT_NE(at, std::string::npos) << line << " in\n" << out.terminal;
      EXPECT_EQ(out.terminal.find(line, at + 1), std::string::npos) << "twice: " << line;
    }
    EXPECT_EQ(readFile(s.dir + "/victim.txt"), "keep\n");
    EXPECT_FALSE(exists(s.dir + "/gone.txt"));
  }
}

// The settings kept elsewhere through a link: the link stays and the file
// it names takes the settings. A leftover config.ini.new of any kind is
// removed (named on the terminal when it was no regular file) and the save
// goes through; what a leftover link named is untouched.
TEST(Startup, ASettingsLinkStaysAndNoLeftoverStopsTheSave) {
  struct Case {
    const char *name;
    std::function<void(GameFolder &)> make;
    std::string line;  // on the terminal, besides the font's
    std::string saved;  // the file that takes the settings
  };
  const std::string removed = "Settings ./data/config.ini: ./data/config.ini.new was ";
  const std::vector<Case> cases = {
      {"a link",
       [](GameFolder &s) {
         mkdir((s.dir + "/kept").c_str(), 0755);
         s.write("kept/settings.ini", "*NBPLAYER 3\n");
         std::remove((s.dir + "/data/config.ini").c_str());
         ASSERT_EQ(symlink("../kept/settings.ini", (s.dir + "/data/config.ini").c_str()), 0);
       },
       "", "kept/settings.ini"},
      {"a pipe left", [](GameFolder &s) { ASSERT_EQ(mkfifo((s.dir + "/data/config.ini.new").c_str(), 0600), 0); },
       removed + "a pipe left from before: removed\n", "data/config.ini"},
      {"a link left",
       [](GameFolder &s) { ASSERT_EQ(symlink("../victim.txt", (s.dir + "/data/config.ini.new").c_str()), 0); },
       removed + "a link left from before: removed\n", "data/config.ini"},
      {"a folder left", [](GameFolder &s) { ASSERT_EQ(mkdir((s.dir + "/data/config.ini.new").c_str(), 0700), 0); },
       removed + "a folder left from before: removed\n", "data/config.ini"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder s;
    prepareCase(s, c.make);
    Outcome out = runSkippingIntro(s.dir);
    EXPECT_EQ(out.status, 1);
    if (!c.line.empty()) {
      EXPECT_NE(out.terminal.find(c.line), std::string::npos) << out.terminal;
    }
    EXPECT_EQ(out.terminal.find("Settings"), c.line.empty() ? std::string::npos : out.terminal.find(c.line))
        << out.terminal;
    std::string config = readFile(s.dir + "/" + c.saved);
    EXPECT_NE(config.find("*NBPLAYER 3\n"), std::string::npos) << config;
    EXPECT_NE(config.find("*CTRL_6 1\n"), std::string::npos) << config;
    EXPECT_EQ(c.saved == "data/config.ini", !isLink(s.dir + "/data/config.ini"));
    EXPECT_FALSE(exists(s.dir + "/data/config.ini.new"));
    EXPECT_FALSE(exists(s.dir + "/kept/settings.ini.new"));
    EXPECT_EQ(readFile(s.dir + "/victim.txt"), "keep\n");
  }
}

// A save that fails at the end (the settings file made a folder while the
// game ran, so the rename fails) is named on the terminal with the
// system's reason, leaves no config.ini.new, and ends the program with
// status 1.
TEST(Startup, AFailedSaveIsNamedAndEndsTheProgramWithStatus1) {
  GameFolder s;
  writeSmallDataSet(s, "*NBPLAYER 3\n*MUSIC 0\n*SCREEN_X 1024 *SCREEN_Y 768\n");
  XSession x;
  pid_t pid = -1;
  bool swapped = false;
  Outcome out = runGame(
      s.dir, 60000,
      [&] {
        skipIntro(x);
        // The streams go to their files once the settings are read.
        if (!exists(s.dir + "/stderr.txt"))
          return true;
        std::remove((s.dir + "/data/config.ini").c_str());
        swapped = mkdir((s.dir + "/data/config.ini").c_str(), 0700) == 0;
        return false;
      },
      nullptr, true, &pid);
  ASSERT_TRUE(swapped) << out.terminal;
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.terminal,
            "Exception: config.ini->cannot be saved: cannot rename ./data/config.ini.new to ./data/config.ini "
            "(./data/config.ini is kept): Is a directory\n");
  EXPECT_FALSE(exists(s.dir + "/data/config.ini.new"));
}

// The terminal the game was started from closing (SIGHUP) ends it as
// SIGTERM does: the settings are saved, the status is 0.
TEST(Startup, AHangUpEndsTheGameAndSavesTheSettings) {
  GameFolder s;
  writeSmallDataSet(s, "*NBPLAYER 3\n*MUSIC 0\n*SCREEN_X 1024 *SCREEN_Y 768\n");
  XSession x;
  pid_t pid = -1;
  Outcome out = runGame(
      s.dir, 60000,
      [&] {
        skipIntro(x);
        return !catches(pid, SIGHUP);
      },
      nullptr, true, &pid, SIGHUP);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.terminal, "");
  std::string config = readFile(s.dir + "/data/config.ini");
  EXPECT_NE(config.find("*NBPLAYER 3\n"), std::string::npos) << config;
  EXPECT_NE(config.find("*CTRL_6 1\n"), std::string::npos) << "not saved: " << config;
}

// The quit signals take the game's handler unless they are ignored
// (nohup): SDL, started after, leaves it in place and takes no event in
// it, nor does its end put back the default. The handler only notes the
// quit; released, each is at its default and the note forgotten. A write
// to a pipe with no reader fails rather than end the program.
TEST(QuitSignals, TheHandlerIsTheGamesOwnThroughSdlAndOnlyNotesTheQuit) {
  const int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};
  // All it changes, put back at the end.
  const int changed[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  struct sigaction before[5];
  for (int i = 0; i < 5; ++i)
    sigaction(changed[i], nullptr, &before[i]);
  auto handlerOf = [](int sig) {
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
  };
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_IGN);
  catchSignals();
  const auto ours = handlerOf(SIGTERM);
  EXPECT_NE(ours, SIG_DFL);
  EXPECT_EQ(handlerOf(SIGINT), ours);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN) << "an ignored hang-up stays ignored";
  signal(SIGHUP, SIG_DFL);
  catchSignals();
  EXPECT_EQ(handlerOf(SIGHUP), ours);
  // A write to a closed pipe fails rather than end the program.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
  for (int sig : quitSignals)
    EXPECT_EQ(handlerOf(sig), ours) << "SDL took " << sig;
  EXPECT_FALSE(quitSignalled());
  raise(SIGHUP);
  EXPECT_TRUE(quitSignalled());
  SDL_Event event;
  EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK), 0) << "an event queued in the handler";
  SDL_Quit();
  unsetenv("SDL_VIDEODRIVER");
  for (int sig : quitSignals)
    ASSERT_EQ(handlerOf(sig), ours) << "SDL's end put back " << sig;
  raise(SIGTERM);
  raise(SIGINT);
  EXPECT_TRUE(quitSignalled());

  releaseSignals();
  for (int sig : quitSignals)
    EXPECT_EQ(handlerOf(sig), SIG_DFL) << sig;
  EXPECT_FALSE(quitSignalled());
  for (int i = 0; i < 5; ++i)
    sigaction(changed[i], &before[i], nullptr);
}

// A screen size the settings accept but the display cannot give (1024 x
// 4096 on the test's display of 1280 x 1024): the game opens the largest
// size of the options the display gives, says so in one line naming
// config.ini, runs, and saves that size.
TEST(Startup, ASizeTheDisplayCannotGiveFallsBackAndIsSaved) {
  GameFolder s;
  writeSmallDataSet(s, "*SCREEN_X 1024\n*SCREEN_Y 4096\n*MUSIC 0\n");
  XSession x;
  ASSERT_TRUE(x.usable(1280, 1024));
  pid_t pid = -1;
  const std::string notice = "Settings ./data/config.ini: the display cannot give 1024 x 4096 (";
  Outcome out = runGame(
      s.dir, 60000,
      [&] {
        skipIntro(x);
        return !catches(pid, SIGTERM) || readFile(s.dir + "/stderr.txt").find(notice) == std::string::npos;
      },
      nullptr, true, &pid);
  EXPECT_EQ(out.status, 0) << out.terminal;
  EXPECT_EQ(out.terminal, "");
  std::string err = readFile(s.dir + "/stderr.txt");
  size_t at = err.find(notice);
  ASSERT_NE(at, std::string::npos) << err;
  std::string line = err.substr(at, err.find('\n', at) - at);
  const std::string used = "): 1280 x 1024 is used and saved";
  EXPECT_EQ(line.substr(line.size() - std::min(line.size(), used.size())), used) << line;
  EXPECT_EQ(err.find(notice, at + 1), std::string::npos) << "said twice:\n" << err;
  std::string config = readFile(s.dir + "/data/config.ini");
  EXPECT_NE(config.find("*SCREEN_X 1280\n*SCREEN_Y 1024\n"), std::string::npos) << config;
}

// A size the display has no mode of, which the game replaces by one the
// display has (1280 x 1024 asked of a display of 1024 x 768 only), is said
// in one line naming config.ini, and the mode used is saved; a size the
// display has is opened without a word.
TEST(Startup, ASizeTheDisplayReplacesIsSaid) {
  struct Case {
    const char *config;
    const char *line;  // "" for none
    const char *saved;
  };
  const Case cases[] = {
      {"*SCREEN_X 1280\n*SCREEN_Y 1024\n",
       "Settings ./data/config.ini: the display cannot give 1280 x 1024: 1024 x 768 is used and saved\n",
       "*SCREEN_X 1024\n*SCREEN_Y 768\n"},
      {"*SCREEN_X 1024\n*SCREEN_Y 768\n", "", "*SCREEN_X 1024\n*SCREEN_Y 768\n"},
  };
  XSession x;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.config);
    GameFolder s;
    writeSmallDataSet(s, std::string(c.config) + "*MUSIC 0\n");
    // The missing sound is named once the mode is set and the sound opened.
    Outcome out = runGame(
        s.dir, 60000,
        [&] {
          skipIntro(x);
          return readFile(s.dir + "/stderr.txt").find("./data/dice.wav") == std::string::npos;
        },
        "1024x768", true);
    EXPECT_EQ(out.status, 0) << out.terminal;
    EXPECT_EQ(out.terminal, "");
    const std::string err = readFile(s.dir + "/stderr.txt");
    EXPECT_NE(err.find("./data/dice.wav"), std::string::npos) << err;
    if (*c.line != '\0') {
      const size_t at = err.find(c.line);
      EXPECT_NE(at, std::string::npos) << err;
      EXPECT_EQ(err.find(c.line, at + 1), std::string::npos) << "said twice:\n" << err;
    } else {
      EXPECT_EQ(err.find("the display cannot give"), std::string::npos) << err;
    }
    EXPECT_NE(readFile(s.dir + "/data/config.ini").find(c.saved), std::string::npos);
  }
}

}  // namespace
