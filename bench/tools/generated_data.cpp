/*
 * Runs the generator as a shell command and lists what it wrote. The scratch folder and the data
 * set are function statics, made on first use and shared by all callers; asking for the data set
 * makes the scratch folder first, and its destructor removes everything at exit.
 */
#include "generated_data.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char base[] = "/tmp/quorvel_bench_XXXXXX";
    if (mkdtemp(base))
      path = base;
  }
  ~ScratchDir() {
    if (!path.empty())
      std::system(("rm -rf " + path).c_str());
  }
};

}  // namespace

bool generateDataSet(const std::string &dir) {
  std::string command = std::string(QUORVEL_GENERATOR) + " " + dir + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

const std::string &benchScratchDir() {
  static ScratchDir dir;
  return dir.path;
}

const std::string &generatedDataDir() {
  // The result is kept even when it is a failure, so the generator is not tried again.
  static std::string dir = [] {
    std::string d = benchScratchDir() + "/data";
    return generateDataSet(d) ? d : std::string();
  }();
  return dir;
}

void listDataFiles(const std::string &dir, std::vector<std::string> &out, long *bytes) {
  DIR *d = opendir(dir.c_str());
  if (!d)
    return;
  // Entries already in out keep their place; only those added by this call are sorted.
  size_t first = out.size();
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name, path = dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a link is neither listed nor entered.
    if (name == "." || name == ".." || lstat(path.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode)) {
      listDataFiles(path, out, bytes);
    } else if (S_ISREG(st.st_mode)) {
      out.push_back(path);
      *bytes += st.st_size;
    }
  }
  closedir(d);
  std::sort(out.begin() + long(first), out.end());
}

std::vector<std::string> dataFilesEnding(const char *tail) {
  std::vector<std::string> all, out;
  long bytes = 0;
  listDataFiles(generatedDataDir(), all, &bytes);
  std::string t = tail;
  for (const std::string &f : all)
    if (f.size() >= t.size() && f.compare(f.size() - t.size(), t.size(), t) == 0)
      out.push_back(f);
  return out;
}
