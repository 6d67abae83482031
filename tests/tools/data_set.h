// The data set the tests look at: generated once per test run into a
// scratch folder by the real generator.
#ifndef QUORVEL_TESTS_TOOLS_DATA_SET_H
#define QUORVEL_TESTS_TOOLS_DATA_SET_H

#include <string>
#include <vector>

// The folder holding the generated files (its name ends in "/data");
// generated on first use. Empty when the generator failed.
const std::string &dataDir();

// Runs the generator into a new scratch folder; its data path, or "" on
// failure.
std::string generateInto(const std::string &name);

// Relative paths of every regular file under dir, sorted.
std::vector<std::string> listFiles(const std::string &dir);

std::string readFile(const std::string &path);

#endif
