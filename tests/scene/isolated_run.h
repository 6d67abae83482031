// Runs pieces of work in child processes, a few children at a time, each
// child a batch of pieces one after another, and measures each piece as a
// player's machine would feel it: whether it ended by itself, the
// processor time it took, how far its resident memory grew, and what it
// wrote on stderr. A crash or a sanitizer report ends only its child (the
// rest of its batch runs in another); a leak is found at the end of a
// batch and charged to each of its pieces.
#ifndef QUORVEL_TESTS_SCENE_ISOLATED_RUN_H
#define QUORVEL_TESTS_SCENE_ISOLATED_RUN_H

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct IsolatedRun {
  bool ran = false;            // the piece ended by itself
  std::string problem;         // otherwise, or after it, what went wrong
  double cpuSeconds = 0;       // of the piece itself
  long growthKb = 0;           // peak resident size less the size at its start
  long long messageBytes = 0;  // written on stderr
  std::string messages;        // its first MAX_KEPT bytes
  static const size_t MAX_KEPT = 1 << 16;
};

// A value of /proc/self/status, in kB, or -1.
inline long procStatusKb(const char *field) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f)
    return -1;
  char line[256];
  long value = -1;
  size_t n = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, n) == 0 && line[n] == ':')
      value = atol(line + n + 1);
  fclose(f);
  return value;
}

inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What a child tells its parent about one piece: that it starts, then
// what it measured.
struct IsolatedReport {
  size_t index = 0;
  bool done = false;
  long growthKb = -1;
  double cpuSeconds = 0;
};

// The child's side of one piece: its stderr, a limit on its time (cpuLimit
// seconds of processor time, SIGXCPU, or three times as many on the clock,
// SIGALRM, for a piece that waits), its peak resident size reset
// (clear_refs 5) so that the growth is its own.
inline void runPiece(size_t index, const std::function<void(size_t)> &work, int errFd, int reportFd,
                     int cpuLimit) {
  IsolatedReport report;
  report.index = index;
  ssize_t sent = write(reportFd, &report, sizeof report);
  fflush(stderr);
  dup2(errFd, 2);
  double start = cpuSeconds();
  rlimit cpu{static_cast<rlim_t>(start) + static_cast<rlim_t>(cpuLimit), RLIM_INFINITY};
  setrlimit(RLIMIT_CPU, &cpu);
  alarm(static_cast<unsigned>(cpuLimit) * 3);
  int clear = open("/proc/self/clear_refs", O_WRONLY);
  if (clear >= 0) {
    sent = write(clear, "5", 1);
    close(clear);
  }
  long rss = procStatusKb("VmRSS");
  work(index);
  report.cpuSeconds = cpuSeconds() - start;
  report.growthKb = procStatusKb("VmHWM") - rss;
  report.done = true;
  fflush(stderr);
  sent = write(reportFd, &report, sizeof report);
  (void)sent;
}

// Runs work(i) for i in 0 .. count - 1: at most `parallel` children at a
// time, each running up to `batch` pieces.
inline std::vector<IsolatedRun> runIsolated(size_t count, const std::function<void(size_t)> &work,
                                            int parallel = 3, int batch = 1, int cpuLimit = 60) {
  std::vector<IsolatedRun> results(count);
  std::vector<int> errFds(count, -1);
  for (size_t i = 0; i < count; i++) {
    char path[] = "/tmp/quorvel_isolated_XXXXXX";
    errFds[i] = mkstemp(path);
    unlink(path);  // the open file stays readable
  }
  std::deque<size_t> pending;
  for (size_t i = 0; i < count; i++)
    pending.push_back(i);
  struct Child {
    std::vector<size_t> pieces;
    int reportFd;
  };
  std::map<pid_t, Child> running;
  while (!pending.empty() || !running.empty()) {
    while (!pending.empty() && running.size() < static_cast<size_t>(parallel)) {
      Child child;
      while (!pending.empty() && child.pieces.size() < static_cast<size_t>(batch)) {
        child.pieces.push_back(pending.front());
        pending.pop_front();
      }
      int report[2];
      if (pipe(report) != 0)
        return results;
      fflush(stdout);
      fflush(stderr);
      pid_t pid = fork();
      if (pid == 0) {
        close(report[0]);
        for (size_t i : child.pieces)
          runPiece(i, work, errFds[i], report[1], cpuLimit);
        int code = 0;
#if defined(__SANITIZE_ADDRESS__)
        code = __lsan_do_recoverable_leak_check() ? 3 : 0;
#endif
        _exit(code);
      }
      close(report[1]);
      child.reportFd = report[0];
      running[pid] = child;
    }
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    auto found = running.find(pid);
    if (found == running.end())
      continue;
    Child child = found->second;
    running.erase(found);
    // The reports say which pieces ended: the first that did not was
    // running when the child died; those after it run in another child.
    IsolatedReport report;
    while (read(child.reportFd, &report, sizeof report) == sizeof report)
      if (report.done) {
        IsolatedRun &r = results[report.index];
        r.ran = true;
        r.cpuSeconds = report.cpuSeconds;
        r.growthKb = report.growthKb;
      }
    close(child.reportFd);
    std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
      how = "a leak";
    size_t finished = 0;
    while (finished < child.pieces.size() && results[child.pieces[finished]].ran)
      finished++;
    for (size_t k = 0; k < child.pieces.size(); k++) {
      IsolatedRun &r = results[child.pieces[k]];
      if (k < finished && finished == child.pieces.size() && status != 0)
        r.problem = how + " at the end of the batch this piece ran in";
      else if (k == finished)
        r.problem = how + " while it ran";
      else if (k > finished)
        pending.push_back(child.pieces[k]);
    }
  }
  for (size_t i = 0; i < count; i++) {
    IsolatedRun &r = results[i];
    r.messageBytes = lseek(errFds[i], 0, SEEK_END);
    lseek(errFds[i], 0, SEEK_SET);
    r.messages.resize(IsolatedRun::MAX_KEPT);
    ssize_t got = read(errFds[i], &r.messages[0], IsolatedRun::MAX_KEPT);
    r.messages.resize(got > 0 ? size_t(got) : 0);
    close(errFds[i]);
    if (!r.ran && r.problem.empty())
      r.problem = "did not run";
  }
  return results;
}

#endif
