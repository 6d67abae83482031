// The resident memory of the program a player runs, at every moment: the
// game is started as a player starts it (its own clock, the logo and the
// title picture played to their end, Mesa's driver on its default threads)
// in a scratch folder with a generated data set, under the X server of
// DISPLAY, and driven through XTest: the intro, the main menu, the rules
// screen, the new-game menu, a whole game of one human player on one free
// column (every throw read, dice thrown again in some turns, a cell scored
// each turn), the results, the main menu again and the quit. A second
// thread reads VmRSS and VmHWM from /proc every few milliseconds; the peak
// of each phase is printed, with the limit a player's machine is allowed
// (150 MB).
//
// Each phase ends on the screen it must reach, checked on the picture and
// saved as build/<dir>/screenshots/memory_<phase>.png; a phase that never
// reaches its screen ends the run with status 1.
//
// Usage: memory_bench [turns]   (default 13, a whole game; fewer stop
//                                before the results)
//        memory_bench modes [n]  (default 30) the screen size changed n
//                                times through the options instead, between
//                                1024 x 768 and 800 x 600: VmRSS once the
//                                main menu shows after each change; status
//                                1 when the last is more than 10 MB above
//                                the first
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game_screen.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

const int W = GAME_WIDTH, H = GAME_HEIGHT;
const int CELLS = 13;
const double LIMIT_MB = 150.0;
// What resident memory may gain between the first screen-size change and
// the last.
const double MODE_CHANGE_GROWTH_MB = 10.0;
using Clock = std::chrono::steady_clock;

// Reads "<key>: N kB" of /proc/<pid>/status in MB; -1 when the process is gone.
void readStatus(pid_t pid, double *rss, double *hwm) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  *rss = *hwm = -1;
  std::string key;
  long kb;
  while (in >> key) {
    if (key == "VmRSS:" && in >> kb)
      *rss = kb / 1024.0;
    else if (key == "VmHWM:" && in >> kb)
      *hwm = kb / 1024.0;
  }
}

// The peaks of the phase being played, sampled on a thread of their own.
class Sampler {
public:
  explicit Sampler(pid_t pid) : pid(pid), thread([this] { run(); }) {}
  ~Sampler() {
    stopped = true;
    thread.join();
  }
  // Ends the current phase under its name and prints its figures.
  void endPhase(const char *name) {
    std::lock_guard<std::mutex> lock(mutex);
    double seconds = std::chrono::duration<double>(Clock::now() - phaseStart).count();
    std::printf("%-28s %6.1f s  peak VmRSS %6.1f MB  VmHWM %6.1f MB  at end %6.1f MB  %s\n", name, seconds,
                peakRss, hwm, lastRss, peakRss < LIMIT_MB ? "under 150" : "OVER 150");
    std::fflush(stdout);
    overall = std::max(overall, peakRss);
    peakRss = lastRss;
    phaseStart = Clock::now();
  }
  double overallPeak() const { return overall; }

private:
  void run() {
    while (!stopped) {
      double rss, high;
      readStatus(pid, &rss, &high);
      if (rss >= 0) {
        std::lock_guard<std::mutex> lock(mutex);
        lastRss = rss;
        hwm = high;
        peakRss = std::max(peakRss, rss);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_t pid;
  std::mutex mutex;
  double peakRss = 0, lastRss = 0, hwm = 0, overall = 0;
  Clock::time_point phaseStart = Clock::now();
  std::atomic<bool> stopped{false};
  std::thread thread;
};

pid_t startGame(const std::string &dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(97);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // As a player runs it: none of the test run's settings.
    unsetenv("LP_NUM_THREADS");
    unsetenv("LD_PRELOAD");
    execl(QUORVEL_GAME_BINARY, QUORVEL_GAME_BINARY, static_cast<char *>(nullptr));
    _exit(98);
  }
  return pid;
}

// The results screen: its OK plate, with no grid and no other menu.
bool resultsShown(const Shot &s) { return plateAt(s, RESULTS_OK, 50) && !gridShown(s) && !mainMenuShown(s); }

// The game and the X server it is driven on; every step waits, bounded,
// for what it must see.
struct Player {
  XSession x;
  Shot shot;
  int throwsRead = 0;

  // Grabs the screen until ready holds or ms pass.
  template <class Ready> bool waitFor(int ms, Ready ready) { return grabUntil(x, W, H, ms, ready, shot); }

  // The phase's screen saved under its name; false, with the name on
  // stderr, when it is not the one expected.
  bool reached(bool seen, const char *name) {
    writeScreenshot(buildScreenshotPath(std::string("memory_") + name), shot.rgba, W, H);
    if (!seen)
      std::fprintf(stderr, "memory_bench: %s never showed (screenshots/memory_%s.png)\n", name, name);
    return seen;
  }

  // Clicks the table until a throw has been seen and then read: the click
  // that passes a turn, the one that releases the dice, the clicks while
  // they roll (which do nothing), and the one that reads them.
  bool throwAndRead() {
    bool sawThrow = false;
    Clock::time_point until = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < until) {
      shot = x.grab(W, H);
      if (humanThrowing(shot))
        sawThrow = true;
      else if (sawThrow && gridShown(shot)) {
        ++throwsRead;
        return true;
      }
      x.click(TABLE);
      pauseMs(200);
    }
    return false;
  }

  // Throw again, and the second throw read.
  bool throwAgain() {
    x.click(THROW_AGAIN);
    return waitFor(20000, humanThrowing) && throwAndRead();
  }

  // One click on the offered cell, which then is offered no more.
  bool score(ScreenPoint cell) {
    if (!waitFor(10000, [&](const Shot &s) { return cellOffered(s, cell); }))
      return false;
    x.click(cell);
    return waitFor(10000, [&](const Shot &s) { return !cellOffered(s, cell); });
  }
};

// Waits until the main menu has held still for 3 s at width x height (the
// logo's glow can pass for the plates' wood for a moment).
bool mainMenuSteady(Player &p, int width, int height, int ms) {
  auto since = Clock::now();
  bool seen = false;
  return grabUntil(p.x, width, height, ms,
                   [&](const Shot &s) {
                     bool now = mainMenuOn(s, width, height);
                     if (now != seen)
                       seen = now, since = Clock::now();
                     return seen && Clock::now() - since >= std::chrono::seconds(3);
                   },
                   p.shot);
}

// One change of screen size through the options, from width x height: the
// resolution switch turned round to the other size (800 x 600, 1024 x 768
// and 1280 x 1024 in turn), Back, and the main menu at the new size.
bool changeScreenSize(Player &p, int &width, int &height) {
  auto at = [&](double x, double y) { return menuPoint(width, height, x, y); };
  p.x.grab(width, height);
  p.x.click(at(0, -25));  // Options
  p.x.move(at(0, 160));
  if (!grabUntil(p.x, width, height, 20000, [&](const Shot &s) { return s.woodAt(at(-150, 100)); }, p.shot))
    return false;
  const bool fromLarge = width == 1024;
  for (int k = 0; k < (fromLarge ? 2 : 1); ++k) {
    pauseMs(700);  // the switch's plate ends its turn before the next click
    p.x.click(at(0, 100));
    p.x.move(at(0, 160));
  }
  pauseMs(700);
  p.x.click(at(0, -140));  // Back
  width = fromLarge ? 800 : 1024;
  height = fromLarge ? 600 : 768;
  return mainMenuSteady(p, width, height, 30000);
}

// The screen size changed n times: VmRSS after each change.
bool runModeChanges(Player &p, pid_t pid, int changes) {
  int width = W, height = H;
  if (!p.reached(mainMenuSteady(p, W, H, 240000), "modes_main_menu"))
    return false;
  double rss, hwm, first = 0, last = 0;
  readStatus(pid, &rss, &hwm);
  std::printf("at the main menu: VmRSS %6.1f MB\n", rss);
  for (int n = 1; n <= changes; ++n) {
    if (!changeScreenSize(p, width, height)) {
      p.reached(false, "modes_change");
      return false;
    }
    readStatus(pid, &rss, &hwm);
    std::printf("after change %2d (%4d x %4d): VmRSS %6.1f MB  VmHWM %6.1f MB\n", n, width, height, rss, hwm);
    std::fflush(stdout);
    (n == 1 ? first : last) = rss;
  }
  writeScreenshot(buildScreenshotPath("memory_modes_last"), p.shot.rgba, width, height);
  if (changes < 2)
    return true;
  const double growth = last - first;
  std::printf("after %d changes: %.1f MB more than after the first (limit %.0f MB): %s\n", changes, growth,
              MODE_CHANGE_GROWTH_MB, growth <= MODE_CHANGE_GROWTH_MB ? "within" : "OVER");
  return growth <= MODE_CHANGE_GROWTH_MB;
}

// Quit, Yes from the main menu at width x height; true when the game ended
// with status 0.
bool quitFromMainMenu(Player &p, pid_t pid, int width, int height) {
  p.x.grab(width, height);
  p.x.click(menuPoint(width, height, 0, -125));
  pauseMs(1000);
  p.x.click(menuPoint(width, height, -120, -40));
  int status = -1;
  for (int k = 0; k < 200 && waitpid(pid, &status, WNOHANG) == 0; ++k)
    pauseMs(100);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  const bool modes = argc > 1 && std::string(argv[1]) == "modes";
  const int turns = std::clamp(argc > 1 && !modes ? std::atoi(argv[1]) : CELLS, 1, CELLS);
  Player p;
  if (!p.x.usable(W, H)) {
    std::fprintf(stderr, "memory_bench: needs DISPLAY with XTest and a 1024 x 768 screen\n");
    return 1;
  }
  if (dataDir().empty()) {
    std::fprintf(stderr, "memory_bench: the data set could not be generated\n");
    return 1;
  }
  // One human player on one free column: any cell may be scored after any
  // throw, so every turn scores the next cell down the grid.
  std::ofstream(dataDir() + "/config.ini") << "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*SOUND 1\n*NBPLAYER "
                                              "1\n*NBCOLUMN 1\n*IDCOL1 4\n*CTRL_1 0\n";
  pid_t pid = startGame(dataDir() + "/..");
  bool ok = true;
  if (modes) {
    const int changes = std::max(1, argc > 2 ? std::atoi(argv[2]) : 30);
    ok = runModeChanges(p, pid, changes);
    // The size the last change left: 800 x 600 after an odd count.
    const bool small = changes % 2 == 1;
    if (ok && quitFromMainMenu(p, pid, small ? 800 : 1024, small ? 600 : 768))
      pid = 0;
  } else {
    Sampler sampler(pid);
    // Logo and title picture, untouched. Frames of the logo's glow can
    // pass for the plates' wood for a moment; the menu holds still.
    auto since = Clock::now();
    bool seen = false;
    ok = p.reached(p.waitFor(240000,
                             [&](const Shot &s) {
                               bool now = mainMenuShown(s);
                               if (now != seen)
                                 seen = now, since = Clock::now();
                               return seen && Clock::now() - since >= std::chrono::seconds(3);
                             }),
                   "main_menu");
    sampler.endPhase("intro (logo, title)");

    if (ok) {
      p.x.click(RULES);
      ok = p.reached(p.waitFor(20000, [](const Shot &s) { return !mainMenuShown(s) && !gridShown(s); }),
                     "rules");
      pauseMs(2000);  // the rules screen as a reader holds it
    }
    if (ok) {
      p.x.key(XK_Escape);
      ok = p.reached(p.waitFor(20000, mainMenuShown), "main_menu_after_rules");
    }
    if (ok) {
      p.x.click(PLAY);
      ok = p.reached(p.waitFor(20000, newGameMenuShown), "new_game");
      pauseMs(1000);
    }
    sampler.endPhase("menus (rules, new game)");

    if (ok) {
      p.x.click(TO_GAME);
      ok = p.waitFor(30000, humanThrowing);
    }
    int scored = 0;
    for (int turn = 0; ok && turn < turns; ++turn) {
      ok = p.throwAndRead();
      // Some turns keep the dice they have and throw the others again.
      if (ok && turn % 3 == 1 && throwAgainShown(p.shot))
        ok = p.throwAgain();
      if (ok && turn == turns / 2)
        p.reached(true, "choosing");
      ok = ok && p.score(gridCell(0, turn));
      scored += ok ? 1 : 0;
    }
    p.reached(ok, "game");
    std::printf("%d of %d turns played and scored, %d throws read\n", scored, turns, p.throwsRead);
    sampler.endPhase("game (throws and scores)");

    if (ok && turns == CELLS) {
      // The next click after the last cell passes the turn to the results.
      ok = p.reached(p.waitFor(30000,
                               [&](const Shot &s) {
                                 if (resultsShown(s))
                                   return true;
                                 p.x.click(TABLE);
                                 return false;
                               }),
                     "results");
      pauseMs(2000);
      sampler.endPhase("results");
      if (ok) {
        p.x.click(RESULTS_OK);
        ok = p.reached(p.waitFor(20000, mainMenuShown), "main_menu_after_results");
      }
    } else if (ok) {
      // A game cut short: pause, Quit, Yes back to the main menu.
      p.x.key(XK_Escape);
      ok = p.waitFor(20000, [](const Shot &s) { return plateAt(s, PAUSE_QUIT, 70); });
      p.x.click(PAUSE_QUIT);
      ok = ok && p.waitFor(20000, quitQuestionShown);
      p.x.click(YES);
      ok = p.reached(ok && p.waitFor(20000, mainMenuShown), "main_menu_after_game");
    }
    if (ok) {
      p.x.click(QUIT);
      ok = p.reached(p.waitFor(20000, quitQuestionShown), "quit_question");
    }
    if (ok) {
      p.x.click(YES);
      int status = -1;
      for (int k = 0; k < 200 && waitpid(pid, &status, WNOHANG) == 0; ++k)
        pauseMs(100);
      ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!ok)
        std::fprintf(stderr, "memory_bench: the game did not end with status 0 after Quit, Yes\n");
      pid = ok ? 0 : pid;
    }
    sampler.endPhase("main menu again, quit");
    std::printf("whole run: peak %.1f MB (limit %.0f MB)\n", sampler.overallPeak(), LIMIT_MB);
  }
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return ok ? 0 : 1;
}
