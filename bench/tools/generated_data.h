// The data set for the benchmarks: generated once per run into a scratch
// folder (removed when the program ends) by the project's generator.
#ifndef QUORVEL_BENCH_GENERATED_DATA_H
#define QUORVEL_BENCH_GENERATED_DATA_H

#include <string>
#include <vector>

// Runs the generator into dir; true when it succeeded.
bool generateDataSet(const std::string &dir);
// A scratch folder of this run.
const std::string &benchScratchDir();
// The data set of this run, generated on first use; empty when the
// generator failed.
const std::string &generatedDataDir();
// Every regular file under dir (sorted), adding their sizes to *bytes.
void listDataFiles(const std::string &dir, std::vector<std::string> &out, long *bytes);
// The data set's files whose names end in tail, sorted.
std::vector<std::string> dataFilesEnding(const char *tail);

#endif
