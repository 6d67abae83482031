/*
 * Measures by starting the given program again and again, one child at a time, and pooling what
 * the children report. A child's case times come back through a scratch file, one tab-separated
 * line a case, so the writer and the reader here must keep the same field order. Children that
 * finish add their ratios to the rows, and these are reduced to a median and a range only when the
 * tables are printed at the end.
 */
#include "decoders_processes.h"
#include "load_average.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

extern char **environ;

bool writeCaseTimes(const std::string &path, const std::vector<CaseTimes> &times) {
  std::ofstream out(path);
  // The name goes last because it may hold spaces: the reader takes the first five fields by
  // whitespace and the rest of the line as the name.
  for (const CaseTimes &t : times)
    out << t.kind << '\t' << (t.part ? 1 : 0) << '\t' << t.ns[0] << '\t' << t.ns[1] << '\t' << t.ns[2] << '\t'
        << t.name << '\n';
  return bool(out);
}

namespace {

std::vector<CaseTimes> readCaseTimes(const std::string &path) {
  std::vector<CaseTimes> times;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    CaseTimes t;
    int part = 0;
    if (!(fields >> t.kind >> part >> t.ns[0] >> t.ns[1] >> t.ns[2]))
      continue;
    // Drops the tab before the name, which getline would otherwise keep as its first character.
    fields.get();
    std::getline(fields, t.name);
    t.part = part != 0;
    times.push_back(t);
  }
  return times;
}

// Runs one process with its standard output thrown away; true when it
// ended with status 0.
bool runOne(const char *program, const std::vector<std::string> &args) {
  std::vector<char *> argv = {const_cast<char *>(program)};
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  // posix_spawn returns the error number itself instead of setting errno. argv only borrows the
  // strings of args, which stay alive through the call.
  int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s: error %d\n", program, spawned);
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Median, lowest and highest of values (not empty).
struct Spread {
  double median, low, high;
};
Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  // With an even count the two middle values are averaged: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

// The ratios of one row over the processes: ours in ms, then peer / ours
// for each peer.
struct RowRatios {
  std::vector<double> ours, ratio[2];
};

void printRow(const std::string &name, const RowRatios &r) {
  if (r.ours.empty())
    return;
  std::printf("%-44s %9.3f", name.c_str(), spreadOf(r.ours).median);
  for (int p = 0; p < 2; p++) {
    if (r.ratio[p].empty()) {
      std::printf(" %22s", "-");
      continue;
    }
    Spread s = spreadOf(r.ratio[p]);
    std::printf("   %5.2fx [%4.2f-%4.2f]", s.median, s.low, s.high);
  }
  std::printf("\n");
}

// Index 0 of ns is ours, so ratio[p] belongs to ns[p + 1]. With ns = {2e6, 5e6, -1} the row gains
// 2 ms, 2.5 for the first peer and nothing for the second, which was not run.
void addRatios(RowRatios &row, const double *ns) {
  if (ns[0] <= 0)
    return;
  row.ours.push_back(ns[0] * 1e-6);
  for (int p = 0; p < 2; p++)
    if (ns[p + 1] > 0)
      row.ratio[p].push_back(ns[p + 1] / ns[0]);
}

}  // namespace

int runProcesses(int processes, const char *program, const std::vector<std::string> &args,
                 const char *const (&inflatePeers)[3], const char *const (&pngPeers)[3]) {
  char scratch[] = "/tmp/quorvel_decoders_XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("decoders_bench: scratch folder");
    return 1;
  }
  // Rows in the order of the first process; each process's times.
  std::vector<std::pair<std::string, std::string>> order;
  std::map<std::pair<std::string, std::string>, RowRatios> rows;
  std::map<std::string, RowRatios> whole;
  // One reading is taken before any child starts, so spreadOf gets a non-empty list even when
  // processes is 0.
  std::vector<double> loads = {loadAverage()};
  int done = 0;
  for (int p = 0; p < processes; p++) {
    std::string file = std::string(scratch) + "/times_" + std::to_string(p);
    std::vector<std::string> childArgs = args;
    childArgs.push_back("--times_file=" + file);
    bool ok = runOne(program, childArgs);
    loads.push_back(loadAverage());
    std::fprintf(stderr, "process %d of %d %s, load %.1f\n", p + 1, processes, ok ? "done" : "FAILED",
                 loads.back());
    std::vector<CaseTimes> times = readCaseTimes(file);
    // The file has to go, since rmdir below removes only an empty folder.
    std::remove(file.c_str());
    if (!ok || times.empty())
      continue;
    done++;
    std::map<std::string, double> sum[3];
    std::map<std::string, bool> complete;
    for (const CaseTimes &t : times) {
      auto key = std::make_pair(t.kind, t.name);
      // The map sorts by key, so order remembers the first appearance. The test must come before
      // rows[key], which creates the entry.
      if (!rows.count(key))
        order.push_back(key);
      addRatios(rows[key], t.ns);
      if (t.part)
        continue;
      if (!complete.count(t.kind))
        complete[t.kind] = true;
      for (int k = 0; k < 3; k++) {
        // One missing time drops the kind's whole set for this process, for both peers, since the
        // sums would no longer cover the same cases.
        complete[t.kind] = complete[t.kind] && t.ns[k] > 0;
        sum[k][t.kind] += t.ns[k];
      }
    }
    for (auto &c : complete)
      if (c.second) {
        double ns[3] = {sum[0][c.first], sum[1][c.first], sum[2][c.first]};
        addRatios(whole[c.first], ns);
      }
  }
  rmdir(scratch);
  Spread l = spreadOf(loads);
  std::printf("\nSpeed against each peer: peer CPU time / our CPU time, median over %d processes "
              "[lowest-highest]; load average %.1f to %.1f (median %.1f)\n",
              done, l.low, l.high, l.median);
  for (const char *kind : {"inflate", "png"}) {
    const char *const(&peers)[3] = std::string(kind) == "inflate" ? inflatePeers : pngPeers;
    std::printf("\n%-44s %9s %22s %22s\n", std::string(kind) == "png" ? "PNG to RGBA" : kind, "ours ms",
                peers[1], peers[2]);
    for (const auto &key : order)
      if (key.first == kind)
        printRow(key.second, rows[key]);
    if (whole.count(kind))
      printRow("whole set, every input once", whole[kind]);
  }
  return done == processes ? 0 : 1;
}
