// The resident memory of the program a player runs, at every moment: the
// game is started as a player starts it (its own clock, the logo and the
// title picture played to their end, Mesa's driver on its default threads)
// in a scratch folder with a generated data set, under the X server of
// DISPLAY, and driven through XTest: the intro, the main menu, the rules
// screen, the new-game menu, a game of a few throws, the pause and the quit.
// A second thread reads VmRSS and VmHWM from /proc every few milliseconds;
// the peak of each phase is printed, with the limit a player's machine is
// allowed (150 MB).
//
// Usage: memory_bench [throws]   (default 4)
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

#include "tools/data_set.h"
#include "x_session.h"

namespace {

const int W = 1024, H = 768;
const double LIMIT_MB = 150.0;
using Clock = std::chrono::steady_clock;

// Where the menu script lays out its widgets (1024 x 768, origin in the
// middle, y upwards).
ScreenPoint layout(int x, int y) { return ScreenPoint{W / 2 + x, H / 2 - y}; }
const ScreenPoint PLAY = layout(0, 125), QUIT = layout(0, -125), RULES = layout(0, 25);
const ScreenPoint TO_GAME = layout(330, -310);
const ScreenPoint PAUSE_QUIT = layout(0, -70), YES = layout(-120, -40);
const ScreenPoint TABLE = {W / 2, H - 68};

bool mainMenuShown(const Shot &s) {
  return s.woodAt({PLAY.x - 110, PLAY.y}) && s.woodAt({QUIT.x - 110, QUIT.y});
}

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
    std::printf("%-22s %6.1f s  peak VmRSS %6.1f MB  VmHWM %6.1f MB  at end %6.1f MB  %s\n", name, seconds,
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

// Grabs the screen until ready holds or ms pass.
template <class Ready> bool waitFor(XSession &x, int ms, Ready ready) {
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  do {
    if (ready(x.grab(W, H)))
      return true;
    pauseMs(100);
  } while (Clock::now() < until);
  return false;
}

// Clicks the table for a while: each click releases, reads or passes a throw.
void playThrows(XSession &x, int throws) {
  for (int k = 0; k < throws * 8; ++k) {
    x.click(TABLE);
    pauseMs(1000);
  }
}

}  // namespace

int main(int argc, char **argv) {
  int throws = argc > 1 ? std::atoi(argv[1]) : 4;
  XSession x;
  if (!x.usable(W, H)) {
    std::fprintf(stderr, "memory_bench: needs DISPLAY with XTest and a 1024 x 768 screen\n");
    return 1;
  }
  if (dataDir().empty()) {
    std::fprintf(stderr, "memory_bench: the data set could not be generated\n");
    return 1;
  }
  std::ofstream(dataDir() + "/config.ini")
      << "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*SOUND 1\n*NBPLAYER 1\n";
  pid_t pid = startGame(dataDir() + "/..");
  bool ok = true;
  {
    Sampler sampler(pid);
    // Logo and title picture, untouched. Frames of the logo's glow can
    // pass for the plates' wood for a moment; the menu holds still.
    auto since = Clock::now();
    bool seen = false;
    ok = waitFor(x, 240000, [&](const Shot &s) {
      bool now = mainMenuShown(s);
      if (now != seen)
        seen = now, since = Clock::now();
      return seen && Clock::now() - since >= std::chrono::seconds(3);
    });
    pauseMs(500);
    sampler.endPhase("intro (logo, title)");
    x.click(RULES);
    pauseMs(3000);
    x.key(XK_Escape);
    ok = ok && waitFor(x, 10000, mainMenuShown);
    x.click(PLAY);
    pauseMs(3000);
    sampler.endPhase("menus (rules, new game)");
    x.click(TO_GAME);
    pauseMs(2000);
    playThrows(x, throws);
    sampler.endPhase("game");
    x.key(XK_Escape);
    pauseMs(1500);
    x.click(PAUSE_QUIT);
    pauseMs(1500);
    x.click(YES);
    pauseMs(1500);
    x.click(QUIT);
    pauseMs(1000);
    x.click(YES);
    for (int k = 0; k < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++k)
      pauseMs(100);
    sampler.endPhase("back to menus, exit");
    std::printf("whole run: peak %.1f MB (limit %.0f MB)\n", sampler.overallPeak(), LIMIT_MB);
  }
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (!ok)
    std::fprintf(stderr, "memory_bench: the main menu never showed\n");
  return ok ? 0 : 1;
}
