/*
 * Runs the generator through the shell into a fresh folder under /tmp and reads back what it
 * wrote. dataDir() keeps one run's result for the whole process, while each call of generateInto()
 * makes another folder. The shared scratch object records these folders, and its destructor
 * deletes them at exit.
 */
#include "data_set.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Scratch folders made by this process, removed when it ends.
struct Scratch {
  std::vector<std::string> dirs;
  ~Scratch() {
    for (const std::string &d : dirs)
      if (d.rfind("/tmp/quorvel_data_", 0) == 0)
        std::system(("rm -rf " + d).c_str());
  }
} scratch;

}  // namespace

std::string generateInto(const std::string &name) {
  char base[] = "/tmp/quorvel_data_XXXXXX";
  if (!mkdtemp(base))
    return "";
  // Recorded before the generator runs, so the folder of a failed run is removed too.
  scratch.dirs.push_back(base);
  std::string dir = std::string(base) + "/" + name;
  std::string command = std::string(QUORVEL_GENERATOR) + " " + dir + " > " + base + "/log.txt 2>&1";
  if (std::system(command.c_str()) != 0)
    return "";
  return dir;
}

const std::string &dataDir() {
  static const std::string dir = generateInto("data");
  return dir;
}

namespace {

void walk(const std::string &root, const std::string &rel, std::vector<std::string> &out) {
  DIR *d = opendir((root + "/" + rel).c_str());
  if (!d)
    return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    std::string path = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    // lstat does not follow symbolic links, so a link is neither entered nor listed and cannot
    // make the walk loop.
    if (lstat((root + "/" + path).c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      walk(root, path, out);
    else if (S_ISREG(st.st_mode))
      out.push_back(path);
  }
  closedir(d);
}

}  // namespace

std::vector<std::string> listFiles(const std::string &dir) {
  std::vector<std::string> out;
  walk(dir, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened gives "", just as an empty one does.
  s << in.rdbuf();
  return s.str();
}
