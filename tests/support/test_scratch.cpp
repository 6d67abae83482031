// Every test program writes its scratch files into a folder of its own,
// made before main under the temporary folder and removed with everything
// in it when the program ends: testing::TempDir() names it (GoogleTest
// reads TEST_TMPDIR), so files of fixed names neither meet those of a test
// program running beside it nor stay behind.
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
  if (remove(path) != 0)
    perror(path);
  return 0;
}

struct TestScratch {
  std::string dir;
  pid_t owner = getpid();

  TestScratch() {
    // A folder given from outside (a run that keeps its files) is used as it is.
    const char *given = getenv("TEST_TMPDIR");
    if (given != nullptr && given[0] != '\0')
      return;
    const char *base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/quorvel_test_XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
      perror(pattern.c_str());
      return;
    }
    dir = pattern;
    setenv("TEST_TMPDIR", dir.c_str(), 1);
  }

  ~TestScratch() {
    // A child forked by a test that ends through exit() leaves the folder
    // to the test program.
    if (!dir.empty() && getpid() == owner)
      nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
} scratch;

}  // namespace
