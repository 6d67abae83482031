// The real program against every file of its data set damaged in turn:
// deleted, cut in half, emptied, filled with random bytes, or replaced by
// a folder, a FIFO or a link to /dev/zero. Each case runs in a working
// folder of its own whose data/ links to the undamaged files, and is
// driven through an X server of its worker's own (input goes to the window
// under the pointer) from the intro through New game -> Start to a throw,
// then Escape -> Quit -> Yes. A case passes when the dice and the table
// are drawn and the game ends with status 0, its settings unchanged, or
// when it ends with status 1 and one line on its terminal naming the file.
// Nothing may hang, crash, report a sanitizer error or write over a
// megabyte of messages.
//
// Besides: a save cut off at its write (a file-size limit, a kill as the
// write begins) keeps the settings file of before whole, and a start with
// no display or no GL visual ends at once with one line on the terminal.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game_process.h"
#include "menu_layout.h"
#include "private_server.h"
#include "render/shots/screenshot.h"
#include "table_view.h"
#include "tools/data_set.h"
#include "x_session.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const int W = 800, H = 600;
// One case from its start to its end, on a machine loaded by the other
// cases' games under the sanitizers.
const int CASE_MS = 60000;
// Without a window the game must give up at once.
const int NO_WINDOW_MS = 10000;
const size_t MESSAGES_MAX = 1 << 20;
// Games run side by side, each on a server of its own; QUORVEL_CASE_WORKERS
// changes it.
const int DEFAULT_WORKERS = 6;

// The settings every case starts with, none of them the default, so that
// settings lost or rewritten show.
const char *const SETTINGS =
    "*SCREEN_X 800\n*SCREEN_Y 600\n*MUSIC 1\n*SOUND 1\n*NBPLAYER 1\n*COEFF 0\n*NBCOLUMN 1\n"
    "*IDCOL1 4\n*IDCOL2 0\n*IDCOL3 0\n*IDCOL4 0\n*IDCOL5 0\n"
    "*CTRL_1 0\n*CTRL_2 1\n*CTRL_3 1\n*CTRL_4 1\n*CTRL_5 1\n*CTRL_6 1\n";
const char *const CONFIG = "config.ini";

// The settings as key -> value, in whatever order and spacing.
std::map<std::string, std::string> settingsOf(const std::string &text) {
  std::map<std::string, std::string> values;
  std::istringstream words(text);
  std::string key, value;
  while (words >> key >> value)
    values[key] = value;
  return values;
}

// ---- The damage -----------------------------------------------------------

enum Damage { NONE, DELETED, CUT, EMPTY, RANDOM, FOLDER, FIFO, ENDLESS, DAMAGE_KINDS };
const char *const DAMAGE_NAMES[DAMAGE_KINDS] = {"undamaged", "deleted", "cut",  "empty",
                                                "random",    "folder",  "fifo", "devzero"};

struct Case {
  std::string file;  // relative to data/
  Damage damage;
  std::string name() const { return file + " " + DAMAGE_NAMES[damage]; }
};

// A scratch folder: run/ is the game's working folder, its data/ links to
// the undamaged files and holds a copy of the settings; the terminal's
// streams go to files beside run/.
struct CaseFolder {
  std::string root;

  CaseFolder() {
    char pattern[] = "/tmp/quorvel_damage_XXXXXX";
    root = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~CaseFolder() {
    if (root.rfind("/tmp/quorvel_damage_", 0) == 0)
      std::system(("rm -rf '" + root + "'").c_str());
  }
  std::string run() const { return root + "/run"; }
  std::string data(const std::string &file) const { return root + "/run/data/" + file; }

  // Links every file of source but the damaged one, which is put in
  // place damaged.
  bool fill(const std::string &source, const std::vector<std::string> &files, const Case *damaged) {
    if (root.empty() || mkdir(run().c_str(), 0755) != 0 || mkdir(data("").c_str(), 0755) != 0)
      return false;
    for (const std::string &f : files) {
      for (size_t slash = f.find('/'); slash != std::string::npos; slash = f.find('/', slash + 1))
        mkdir(data(f.substr(0, slash)).c_str(), 0755);
      std::string bytes = f == CONFIG ? SETTINGS : "";
      if (damaged != nullptr && damaged->file == f) {
        if (!damage(f, f == CONFIG ? bytes : readFile(source + "/" + f), damaged->damage))
          return false;
      } else if (f == CONFIG) {
        std::ofstream(data(f), std::ios::binary) << bytes;
      } else if (symlink((source + "/" + f).c_str(), data(f).c_str()) != 0) {
        return false;
      }
    }
    return true;
  }

  bool damage(const std::string &f, const std::string &bytes, Damage d) {
    const std::string path = data(f);
    switch (d) {
    case DELETED: return true;
    case CUT: std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2); return true;
    case EMPTY: std::ofstream(path, std::ios::binary); return true;
    case RANDOM: {
      // The same bytes on every run of the test, another stream per file.
      std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(f)));
      std::string noise(bytes.size(), '\0');
      for (char &c : noise)
        c = static_cast<char>(random() & 0xFF);
      std::ofstream(path, std::ios::binary) << noise;
      return true;
    }
    case FOLDER: return mkdir(path.c_str(), 0755) == 0;
    case FIFO: return mkfifo(path.c_str(), 0644) == 0;
    case ENDLESS: return symlink("/dev/zero", path.c_str()) == 0;
    default: return false;
    }
  }
};

// ---- The game's process ---------------------------------------------------

struct Launch {
  std::string dir;      // the working folder; its terminal files go beside it
  std::string display;  // "" for none
  long fileSizeLimit = -1;
};

// The game as a child whose terminal is two files: a full pipe would
// stop a game writing much, and the test reads them once it has ended.
class Game {
public:
  explicit Game(const Launch &launch)
      : outPath(launch.dir + "/../terminal.out"), errPath(launch.dir + "/../terminal.err") {
    // Everything the child needs is made before the fork: a child of a
    // process with threads may only make calls that take no lock.
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
      std::string v = *e;
      bool replaced = false;
      for (const char *name : {"DISPLAY=", "LD_PRELOAD=", "ASAN_OPTIONS=", "UBSAN_OPTIONS=",
                               "LP_NUM_THREADS=", "SDL_AUDIODRIVER=", "QUORVEL_"})
        replaced = replaced || v.rfind(name, 0) == 0;
      if (!replaced)
        env.push_back(v);
    }
    if (!launch.display.empty())
      env.push_back("DISPLAY=" + launch.display);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back(std::string("LD_PRELOAD=") + QUORVEL_FAST_CLOCK);
    env.push_back("QUORVEL_CLOCK_FACTOR=" +
                  std::string(std::getenv("QUORVEL_CASE_CLOCK") ? std::getenv("QUORVEL_CASE_CLOCK") : "20"));
    // The preloaded clock comes before the sanitizer's runtime. A
    // sanitizer's report (a leak at the exit among them) ends the game
    // with a status of its own.
    env.push_back("ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:exitcode=86");
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87");
    // Mesa draws on the game's thread: one core per game.
    env.push_back("LP_NUM_THREADS=0");
    std::vector<char *> envp;
    for (std::string &v : env)
      envp.push_back(&v[0]);
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(QUORVEL_GAME_BINARY), nullptr};
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct rlimit limit = {rlim_t(launch.fileSizeLimit), rlim_t(launch.fileSizeLimit)};
    const char *dir = launch.dir.c_str();
    if (in >= 0 && out >= 0 && err >= 0)
      pid = fork();
    if (pid == 0) {
      // A test stopped outright leaves no game behind.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(dir) != 0)
        _exit(97);
      if (launch.fileSizeLimit >= 0)
        setrlimit(RLIMIT_FSIZE, &limit);
      execve(argv[0], argv, envp.data());
      _exit(98);
    }
    for (int fd : {in, out, err})
      if (fd >= 0)
        close(fd);
    started = Clock::now();
  }
  ~Game() { stop(); }
  Game(const Game &) = delete;
  Game &operator=(const Game &) = delete;

  bool started_() const { return pid > 0; }
  pid_t id() const { return pid; }
  bool running() {
    if (pid <= 0 || ended)
      return false;
    ended = waitpid(pid, &status, WNOHANG) == pid;
    return !ended;
  }
  // The exit status, 128 + the signal, or -1 while it runs after ms.
  int waitForEnd(int ms) {
    for (auto until = Clock::now() + std::chrono::milliseconds(ms); running() && Clock::now() < until;)
      pauseMs(20);
    return running() ? -1 : statusCode();
  }
  int statusCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
  void stop() {
    if (running()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = true;
    }
  }
  void killNow() {
    if (pid > 0 && !ended)
      kill(pid, SIGKILL);
  }
  double seconds() const { return std::chrono::duration<double>(Clock::now() - started).count(); }
  std::string terminalOut() const { return readFile(outPath); }
  std::string terminalErr() const { return readFile(errPath); }

private:
  std::string outPath, errPath;
  pid_t pid = -1;
  int status = 0;
  bool ended = false;
  Clock::time_point started;
};

// ---- What the screen shows ------------------------------------------------

ScreenPoint layout(int x, int y) { return menuPoint(W, H, x, y); }
int scaled(int length) { return length * W / 1024; }

const ScreenPoint PLAY = layout(0, 125), QUIT = layout(0, -125);
const ScreenPoint TO_GAME = layout(330, -310), ABOVE_START = layout(330, -260);
const ScreenPoint RESUME = layout(0, 10), PAUSE_QUIT = layout(0, -70);
const ScreenPoint YES = layout(-120, -40), NO = layout(120, -40);
// The table's rim below the felt: no die, no tray, no panel.
const ScreenPoint TABLE = {W / 2, H - 68 * H / 768};

// The gold of a label around p: a plate whose model or picture is
// missing still shows its label, a plate without its label still its
// wood.
bool labelAt(const Shot &shot, ScreenPoint p) {
  int n = 0;
  for (int y = p.y - scaled(10); y < p.y + scaled(10); ++y)
    for (int x = p.x - scaled(30); x < p.x + scaled(30); ++x) {
      const uint8_t *c = shot.at(x, y);
      n += c[0] > 150 && c[0] > c[2] + 60 && c[1] > c[2] + 20;
    }
  return n > 12;
}

// A button's plate left of its label, or its label.
bool buttonAt(const Shot &shot, ScreenPoint p, int halfWidth) {
  return shot.woodAt({p.x - halfWidth, p.y}) || labelAt(shot, p);
}

// The menus stand before the sky; the table's floor reaches the corners
// of the screen, and its rim may pass behind a menu's buttons. The main
// menu is told by its panel too: a frame of the logo's glow can show wood
// and gold where the plates stand, and once a frame of the intro was taken
// for the menu, the intro's later frames passed for the next screens (its
// bright glow for a plain felt with dice on it) until a click meant for
// Yes ended the intro of a game that then stopped for want of its font.
bool floorInCorner(const Shot &s) { return s.woodAt({8, H - 8}); }
bool mainMenu(const Shot &s) {
  return buttonAt(s, PLAY, scaled(110)) && buttonAt(s, QUIT, scaled(110)) && mainPanelOn(s, W, H) &&
         !floorInCorner(s);
}
// Start on the menu's dark panel: the table's wood would be all round it.
bool newGameMenu(const Shot &s) {
  return buttonAt(s, TO_GAME, scaled(60)) && !s.woodAt(ABOVE_START) && !floorInCorner(s);
}
bool pauseMenu(const Shot &s) {
  return buttonAt(s, RESUME, scaled(70)) && buttonAt(s, PAUSE_QUIT, scaled(70));
}
bool quitQuestion(const Shot &s) { return buttonAt(s, YES, scaled(50)) && buttonAt(s, NO, -scaled(50)); }

// The orbit camera of a throw shows a strip of sky along the top; the
// view from above the wood of the floor there.
bool skyOnTop(const Shot &s) {
  double m[3];
  s.mean(W * 24 / 100, 4, W * 45 / 100, 30, m);
  return m[2] > m[0] + 10;
}

// The score grid beside the table seen from above: the light paper of its
// label strip. (The orbit camera of a throw shows the sky instead, and a
// game without its sky only this.)
bool gridShown(const Shot &s) {
  double m[3];
  s.mean(scaled(25), scaled(225), scaled(125), scaled(245), m);
  return (m[0] + m[1] + m[2]) / 3 > 100;
}

// The table, from above or from the orbit camera: the green felt in the
// middle of the screen, or the wood of its rim and the floor at its foot
// (the menus show the sky there). Either is drawn with a picture of its
// own, so one missing picture leaves the other; the felt without its
// picture is one plain bright colour.
bool tableShown(const Shot &s) {
  double felt[3];
  s.mean(W * 45 / 100, H * 50 / 100, W * 55 / 100, H * 60 / 100, felt);
  bool feltShown = (felt[1] > 60 && felt[1] > felt[0] + 30 && felt[1] > felt[2]) ||
                   plainBrightSurfaceIn(s, W * 45 / 100, H * 50 / 100, W * 55 / 100, H * 60 / 100);
  return (feltShown || s.woodAt(TABLE)) && !mainMenu(s) && !newGameMenu(s);
}

// A click after a move from beside the point: the pointer may already
// rest there, and a game that saw no motion (its window made after the
// pointer last moved) would take the click where it last saw the pointer.
void clickAfresh(XSession &x, ScreenPoint p) {
  x.move({p.x + 9, p.y + 5});
  pauseMs(60);
  x.click(p);
}

std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// What a game that never showed a screen it was asked for was doing, written
// beside its screenshot as damage_<case>.txt: whether it still draws (two
// pictures a second apart), the X server's pointer, focus and windows, the
// state and wait of each of its threads, their stacks as gdb reads them,
// and its messages.
void describeStuckGame(XSession &x, Game &game, const Shot &last, const std::string &caseFolder,
                       const std::string &shotName) {
  if (!game.running())
    return;
  pauseMs(1000);
  Shot later = x.grab(W, H);
  std::string text =
      std::string("the picture ") + (later.rgba == last.rgba ? "stands still" : "changes") + "\n";
  text += x.describe();
  const std::string proc = "/proc/" + std::to_string(game.id());
  std::string tasks = readFile(proc + "/status");
  text += tasks.substr(0, tasks.find("\nUmask")) + "\n";
  std::string command = "ls " + proc + "/task 2>/dev/null";
  if (FILE *list = popen(command.c_str(), "r")) {
    char tid[32];
    while (std::fscanf(list, "%31s", tid) == 1) {
      std::string task = proc + "/task/" + tid;
      std::string stat = readFile(task + "/stat");
      text += std::string("thread ") + tid + ": " + stat.substr(stat.find(')') + 2, 1) + " wchan " +
              readFile(task + "/wchan") + " syscall " + firstLine(readFile(task + "/syscall")) + "\n";
    }
    pclose(list);
  }
  command = "gdb -p " + std::to_string(game.id()) + " -batch -ex 'thread apply all bt' 2>&1";
  if (FILE *gdb = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, gdb)) > 0 && text.size() < MESSAGES_MAX)
      text.append(buffer, n);
    pclose(gdb);
  }
  text += "stderr.txt:\n" + readFile(caseFolder + "/stderr.txt").substr(0, 4000);
  std::ofstream(std::string(SCREENSHOT_DIR) + "/damage_" + shotName + ".txt") << text;
}

// ---- One case -------------------------------------------------------------

struct Outcome {
  bool pass = true;
  std::string why;
  void fail(const std::string &reason) {
    if (pass)
      why = reason;
    pass = false;
  }
};

// Drives a game from its intro to a throw and out through its menus.
class Driver {
public:
  Driver(XSession &x, Game &game, const std::string &shotName)
      : x(x), game(game), shotName(shotName), deadline(Clock::now() + std::chrono::milliseconds(CASE_MS)) {}

  enum Wait { SEEN, ENDED, TIMED_OUT };
  std::string stage;
  Shot shot;

  // Grabs the screen every 100 ms until seen holds, the game ends or ms
  // (or the case's time) have passed; act runs between the grabs, at most
  // every everyMs.
  Wait waitFor(const char *what, int ms, const std::function<bool(const Shot &)> &seen,
               const std::function<void()> &act = {}, int everyMs = 0) {
    stage = what;
    auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(ms));
    auto lastAct = Clock::now() - std::chrono::milliseconds(everyMs);
    for (;;) {
      if (!game.running())
        return ENDED;
      shot = x.grab(W, H);
      if (seen(shot)) {
        if (std::getenv("QUORVEL_CASE_TRACE") != nullptr)
          std::printf("%s: %s at %.1f s\n", shotName.c_str(), what, game.seconds());
        return SEEN;
      }
      if (Clock::now() >= until) {
        saveShot();
        return TIMED_OUT;
      }
      if (act && Clock::now() - lastAct >= std::chrono::milliseconds(everyMs)) {
        act();
        lastAct = Clock::now();
      }
      pauseMs(100);
    }
  }
  void saveShot() {
    writeScreenshot(std::string(SCREENSHOT_DIR) + "/damage_" + shotName + ".png", shot.rgba, W, H);
  }

private:
  XSession &x;
  Game &game;
  std::string shotName;
  Clock::time_point deadline;
};

// What the game's streams say that no case may show.
void checkMessages(const CaseFolder &folder, Game &game, Outcome &out) {
  std::string err = readFile(folder.run() + "/stderr.txt"), terminal = game.terminalErr();
  for (const std::string *text : {&err, &terminal})
    for (const char *report : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"})
      if (text->find(report) != std::string::npos)
        out.fail(std::string("a sanitizer report: ") + text->substr(text->find(report), 200));
  if (err.size() + terminal.size() + readFile(folder.run() + "/stdout.txt").size() > MESSAGES_MAX)
    out.fail("over a megabyte of messages");
}

// The settings the game left against those it was given: the keys whose
// values differ.
void checkSettings(const std::string &after, Outcome &out) {
  std::map<std::string, std::string> was = settingsOf(SETTINGS), now = settingsOf(after);
  std::string changed;
  for (const auto &kv : was)
    if (now[kv.first] != kv.second)
      changed += " " + kv.first + " " + kv.second + " -> " + (now[kv.first].empty() ? "none" : now[kv.first]);
  if (!changed.empty())
    out.fail("the settings changed:" + changed);
}

// The game ended before it was asked to: status 1 and one line on its
// terminal naming the file.
void judgeEnd(Game &game, const std::string &file, const std::string &stage, Outcome &out) {
  int status = game.statusCode();
  std::string err = game.terminalErr();
  if (status != 1) {
    out.fail("ended with status " + std::to_string(status) + " at " + stage + ": " + firstLine(err));
    return;
  }
  if (err.empty() || err.find('\n') != err.size() - 1)
    out.fail("not one line on the terminal: \"" + err.substr(0, 300) + "\"");
  else if (err.find(file) == std::string::npos)
    out.fail("the line does not name " + file + ": " + firstLine(err));
  if (!game.terminalOut().empty())
    out.fail("wrote to the terminal's output: " + firstLine(game.terminalOut()).substr(0, 100));
}

// From the intro through New game -> Start to a throw, then Escape ->
// Quit -> Yes.
Outcome playCase(XSession &x, const std::string &display, const std::string &source,
                 const std::vector<std::string> &files, const Case &c) {
  Outcome out;
  CaseFolder folder;
  if (!folder.fill(source, files, c.damage == NONE ? nullptr : &c)) {
    out.fail("the case's folder could not be made");
    return out;
  }
  std::string shotName = c.name();
  for (char &ch : shotName)
    if (ch == '/' || ch == ' ')
      ch = '_';
  Game game(Launch{folder.run(), display, -1});
  if (!game.started_()) {
    out.fail("the game did not start");
    return out;
  }
  Driver d(x, game, shotName);
  auto ended = [&](Driver::Wait w) {
    if (w == Driver::ENDED)
      judgeEnd(game, c.file, d.stage, out);
    else if (w == Driver::TIMED_OUT) {
      describeStuckGame(x, game, d.shot, folder.run(), shotName);
      out.fail("no " + d.stage + " after " + std::to_string(int(game.seconds())) +
               " s; stderr.txt: " + firstLine(readFile(folder.run() + "/stderr.txt")).substr(0, 200));
    }
    return w != Driver::SEEN;
  };
  // A key shortens the logo, a click skips the title picture.
  bool done = ended(d.waitFor("main menu", CASE_MS, mainMenu, [&] { skipIntro(x); }));
  // A click the loaded machine lost is given again.
  done = done || ended(d.waitFor(
                     "new-game menu", 15000, newGameMenu, [&] { clickAfresh(x, PLAY); }, 3000));
  done = done || ended(d.waitFor(
                     "table", 15000, tableShown,
                     // The main menu again: the new-game menu was seen
                     // on its way in, and the click on Play lost.
                     [&] { clickAfresh(x, mainMenu(d.shot) ? PLAY : TO_GAME); }, 3000));
  // Clicks on the table throw the dice; the view from above shows them
  // once they are read.
  bool sawThrow = false;
  done = done || ended(d.waitFor(
                     "dice on the table", 20000,
                     [&](const Shot &s) {
                       if (skyOnTop(s))
                         sawThrow = true;
                       return (sawThrow || gridShown(s)) && !skyOnTop(s) && !diceFromAbove(s, W, H).empty();
                     },
                     // A click on the table given while the new-game menu
                     // was still leaving lands on its Back plate: the
                     // menus are walked again from what the screen shows.
                     [&] {
                       if (mainMenu(d.shot))
                         clickAfresh(x, PLAY);
                       else if (newGameMenu(d.shot))
                         clickAfresh(x, TO_GAME);
                       else
                         clickAfresh(x, TABLE);
                     },
                     1500));
  if (!done && !tableShown(d.shot)) {
    d.saveShot();
    out.fail("the dice lie on no table");
  }
  done = done || ended(d.waitFor(
                     "pause menu", 10000, pauseMenu, [&] { x.key(XK_Escape); }, 4000));
  done = done || ended(d.waitFor(
                     "quit question", 10000, quitQuestion, [&] { clickAfresh(x, PAUSE_QUIT); }, 3000));
  if (!done) {
    d.stage = "end";
    // The question may be seen while it is still coming in, before Yes
    // takes a click: Yes is clicked again while it is still shown.
    int status = -1;
    for (int tries = 0; tries < 4 && status == -1; ++tries) {
      clickAfresh(x, YES);
      status = game.waitForEnd(2500);
    }
    if (status == -1)
      out.fail("Yes did not end the game");
    else if (status != 0)
      out.fail("ended with status " + std::to_string(status) + " on Yes: " + firstLine(game.terminalErr()));
  }
  game.stop();
  checkMessages(folder, game, out);
  if (c.file != CONFIG)
    checkSettings(readFile(folder.data(CONFIG)), out);
  return out;
}

// ---- Workers --------------------------------------------------------------

int workerCount() {
  const char *text = std::getenv("QUORVEL_CASE_WORKERS");
  int n = text != nullptr ? std::atoi(text) : DEFAULT_WORKERS;
  return n >= 1 && n <= 32 ? n : DEFAULT_WORKERS;
}

// Runs job(x, i) for every i below count on workers threads, each with an
// X server and a connection to it of its own.
void onWorkers(size_t count, const std::function<void(XSession &, const std::string &, size_t)> &job) {
  std::atomic<size_t> next(0);
  std::vector<std::thread> threads;
  for (int w = 0; w < workerCount(); ++w)
    threads.emplace_back([&] {
      PrivateServer server("800x600x24");
      XSession x(server.display().c_str());
      for (size_t i; (i = next++) < count;)
        job(x, server.display(), i);
    });
  for (std::thread &t : threads)
    t.join();
}

class DamagedData : public ::testing::Test {
protected:
  void SetUp() override {
    XInitThreads();
    ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
    files = listFiles(dataDir());
    mkdir(SCREENSHOT_DIR, 0755);
  }
  std::vector<std::string> files;
};

// The files each read by a reader or taken for a role of their own: every
// damage of each. Each further file shares its reader and role with one of
// them (a menu picture, a portrait, a widget model, a logo picture).
const char *const DISTINCT_FILES[] = {"config.ini",
                                      "rules.txt",
                                      "menu.txt",
                                      "menu.lub",
                                      "font.ttf",
                                      "music.mod",
                                      "dice.wav",
                                      "dice.3ds",
                                      "decor.3ds",
                                      "dice.png",
                                      "menu/plate_main.3ds",
                                      "menu/plate_medium.3ds",
                                      "logo/env.png"};

// The cases to run. Under the sanitizers a case costs some fifteen seconds
// of a core, and every damage of every file (near 800 cases) hours of
// them: by default every damage of the distinct files; every damage of
// every file with QUORVEL_CASE_ALL=1; every damage of the files named in
// QUORVEL_CASE_FILES (paths under data/, spaces between).
std::vector<Case> casesToRun(const std::vector<std::string> &files) {
  const char *all = std::getenv("QUORVEL_CASE_ALL"), *only = std::getenv("QUORVEL_CASE_FILES");
  const std::string named = std::string(" ") + (only != nullptr ? only : "") + " ";
  // First the whole data set: the driving itself must reach the table.
  std::vector<Case> cases = {Case{"", NONE}};
  for (const std::string &f : files) {
    bool distinct =
        std::find(std::begin(DISTINCT_FILES), std::end(DISTINCT_FILES), f) != std::end(DISTINCT_FILES);
    if (only != nullptr && named.find(" " + f + " ") == std::string::npos)
      continue;
    for (int d = DELETED; d < DAMAGE_KINDS; ++d)
      if (only != nullptr || all != nullptr || distinct)
        cases.push_back(Case{f, Damage(d)});
  }
  return cases;
}

TEST_F(DamagedData, EveryFileDamagedEndsPlayableOrNamed) {
  std::vector<Case> cases = casesToRun(files);
  ASSERT_FALSE(cases.empty());
  std::vector<Outcome> outcomes(cases.size());
  onWorkers(cases.size(), [&](XSession &x, const std::string &display, size_t i) {
    if (!x.usable(W, H))
      outcomes[i].fail("no X server");
    else
      outcomes[i] = playCase(x, display, dataDir(), files, cases[i]);
  });
  size_t passed = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (outcomes[i].pass)
      ++passed;
    else
      ADD_FAILURE() << cases[i].name() << ": " << outcomes[i].why;
  }
  std::printf("%zu of %zu cases passed\n", passed, cases.size());
}

// Kills the game the moment its data folder sees the settings file opened
// or a new file made in it: the save has begun.
class KillAtSave {
public:
  KillAtSave(const std::string &dir, const std::vector<std::string> &files)
      : known(files.begin(), files.end()) {
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0)
      inotify_add_watch(fd, dir.c_str(), IN_OPEN | IN_CREATE | IN_MODIFY | IN_MOVED_TO);
  }
  ~KillAtSave() {
    if (fd >= 0)
      close(fd);
  }
  KillAtSave(const KillAtSave &) = delete;
  KillAtSave &operator=(const KillAtSave &) = delete;

  // Watches until the game ends or ms have passed; what set it off, or "".
  std::string watch(Game &game, int ms) {
    alignas(inotify_event) char buffer[4096];
    for (auto until = Clock::now() + std::chrono::milliseconds(ms); game.running() && Clock::now() < until;) {
      ssize_t n = fd >= 0 ? read(fd, buffer, sizeof buffer) : -1;
      for (ssize_t at = 0; at < n;) {
        const inotify_event *e = reinterpret_cast<const inotify_event *>(buffer + at);
        std::string name = e->len > 0 ? e->name : "";
        if (name == CONFIG || (!name.empty() && known.count(name) == 0)) {
          game.killNow();
          return name;
        }
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
      if (n <= 0)
        usleep(200);
    }
    return "";
  }

private:
  int fd = -1;
  std::set<std::string> known;
};

// To the main menu, then Quit -> Yes: the game saves its settings as it
// ends. A save that is cut off must leave the file of before as it was.
TEST_F(DamagedData, ASaveCutOffAtItsWriteKeepsTheSettingsOfBefore) {
  struct Cut {
    const char *what;
    long fileSizeLimit;  // -1 for none
    bool killAtSave;
  };
  const Cut cuts[] = {{"no file may grow", 0, false},
                      {"a file may hold half the settings", long(std::strlen(SETTINGS) / 2), false},
                      {"killed as the save begins", -1, true}};
  std::vector<Outcome> outcomes(3);
  std::vector<std::string> names;
  for (const std::string &f : files)
    names.push_back(f);
  onWorkers(3, [&](XSession &x, const std::string &display, size_t i) {
    const Cut &cut = cuts[i];
    Outcome &out = outcomes[i];
    CaseFolder folder;
    if (!folder.fill(dataDir(), files, nullptr))
      return out.fail("the folder could not be made");
    // The same settings on one line: a save that holds what the file holds
    // writes nothing, and this one has 18 lines to write.
    std::string before = SETTINGS;
    std::replace(before.begin(), before.end(), '\n', ' ');
    before.back() = '\n';
    std::ofstream(folder.data(CONFIG), std::ios::binary) << before;
    Game game(Launch{folder.run(), display, cut.fileSizeLimit});
    Driver d(x, game, std::string("save_") + std::to_string(i));
    if (d.waitFor("main menu", CASE_MS, mainMenu,
                  [&] { skipIntro(x); }) != Driver::SEEN ||
        d.waitFor(
            "quit question", 15000, quitQuestion, [&] { clickAfresh(x, QUIT); }, 3000) != Driver::SEEN)
      return out.fail("no " + d.stage + "; the game's status " + std::to_string(game.waitForEnd(0)));
    KillAtSave killer(folder.data(""), names);
    // Yes is clicked again while the game goes on: the question may be
    // seen while it is still coming in, before Yes takes a click.
    std::string trigger;
    int status = -1;
    for (int tries = 0; tries < 4 && status == -1 && trigger.empty(); ++tries) {
      clickAfresh(x, YES);
      if (cut.killAtSave)
        trigger = killer.watch(game, 2500);
      status = game.waitForEnd(cut.killAtSave ? 0 : 2500);
    }
    if (cut.killAtSave && trigger.empty())
      out.fail("no save was seen begin");
    if (game.waitForEnd(10000) == -1)
      out.fail("Yes did not end the game");
    game.stop();
    checkMessages(folder, game, out);
    std::string after = readFile(folder.data(CONFIG));
    if (after != before)
      out.fail("the settings file is now \"" + after.substr(0, 200) + "\" (set off by " + trigger + ")");
  });
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(outcomes[i].pass) << cuts[i].what << ": " << outcomes[i].why;
}

// Without a display, or on one that offers no visual for GL, the game
// cannot open its window: it ends at once with status 1 and one line on
// the terminal it was started from.
TEST_F(DamagedData, WithoutAWindowTheGameSaysSoAndStops) {
  PrivateServer eightBits("800x600x8");
  ASSERT_FALSE(eightBits.display().empty()) << "Xvfb did not start with an 8-bit screen";
  struct Display_ {
    const char *what;
    std::string display;
  };
  for (const Display_ &d : {Display_{"no display", ""}, Display_{"an 8-bit display", eightBits.display()}}) {
    SCOPED_TRACE(d.what);
    CaseFolder folder;
    ASSERT_TRUE(folder.fill(dataDir(), files, nullptr));
    Game game(Launch{folder.run(), d.display, -1});
    ASSERT_TRUE(game.started_());
    int status = game.waitForEnd(NO_WINDOW_MS);
    EXPECT_EQ(status, 1) << "after " << game.seconds() << " s";
    game.stop();
    std::string err = game.terminalErr();
    EXPECT_TRUE(!err.empty() && err.find('\n') == err.size() - 1) << "one line: \"" << err << "\"";
    EXPECT_EQ(game.terminalOut(), "");
    Outcome out;
    checkMessages(folder, game, out);
    EXPECT_TRUE(out.pass) << out.why;
    checkSettings(readFile(folder.data(CONFIG)), out);
    EXPECT_TRUE(out.pass) << out.why;
  }
}

}  // namespace
