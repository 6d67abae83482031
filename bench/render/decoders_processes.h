// The decoder bench over several processes. One process's ratios depend on
// where that process's buffers, stack and heap happen to lie (the decoders'
// tables against the output they write, lines of the cache shared or not)
// and on what the machine does meanwhile; a figure is the median over
// several processes, each started afresh, given with its spread.
#ifndef QUORVEL_BENCH_RENDER_DECODERS_PROCESSES_H
#define QUORVEL_BENCH_RENDER_DECODERS_PROCESSES_H

#include <string>
#include <vector>

// One case's median CPU times in one process, ours first, then the two
// peers (negative: not run).
struct CaseTimes {
  std::string kind;  // "inflate" or "png"
  std::string name;
  bool part = false;  // left out of the whole set
  double ns[3] = {-1, -1, -1};
};

// Writes a process's times to path, one case a line.
bool writeCaseTimes(const std::string &path, const std::vector<CaseTimes> &times);

// Runs the program (argv[0]) `processes` times, one after the other, with
// args and "--times_file=<scratch file>", each process's own table left
// out, and prints for every case and for each kind's whole set the median
// of the processes' ratios (peer time / our time) with their lowest and
// highest, and the load average before and after. peers[kind] are the two
// peers' names. Returns the exit status for main.
int runProcesses(int processes, const char *program, const std::vector<std::string> &args,
                 const char *const (&inflatePeers)[3], const char *const (&pngPeers)[3]);

#endif
