#include "file/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file/file_limits.h"

namespace {

struct Scratch : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char pattern[] = "/tmp/quorvel_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  // A file of size bytes, made sparse so that the large limits cost no
  // disk space.
  std::string sized(const std::string &name, size_t size) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary);
    EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
    return path;
  }
};

// Everything that is not a regular file is refused at once, without
// waiting (a pipe with no writer) and without reading (an endless device),
// by the reader and by the check alike.
TEST_F(Scratch, WhatIsNotARegularFileIsRefusedAtOnce) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string empty = sized("empty", 0);
  struct Case {
    std::string path;
    FileReadStatus status;
  };
  for (const Case &c :
       {Case{"/dev/zero", FILE_NOT_REGULAR}, Case{"/dev/full", FILE_NOT_REGULAR},
        Case{"/dev/null", FILE_NOT_REGULAR}, Case{fifo, FILE_NOT_REGULAR}, Case{dir, FILE_NOT_REGULAR},
        Case{dir + "/missing", FILE_OPEN_FAILED}, Case{empty, FILE_READ_OK}}) {
    SCOPED_TRACE(c.path);
    auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes(3, 7);
    EXPECT_EQ(readRegularFile(c.path.c_str(), 1024, &bytes), c.status);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(checkRegularFile(c.path.c_str(), 1024), c.status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  std::vector<uint8_t> none;
  EXPECT_EQ(readRegularFile(nullptr, 1024, &none), FILE_OPEN_FAILED);
}

// Each kind's limit: a file of exactly that size passes, one byte more is
// refused. The sizes are checked without reading; the small limits are
// read through as well.
TEST_F(Scratch, EveryKindTakesItsLimitAndNotAByteMore) {
  struct Kind {
    const char *name;
    size_t limit;
  };
  for (const Kind &k : {Kind{"config", CONFIG_FILE_MAX_BYTES}, Kind{"rules", RULES_FILE_MAX_BYTES},
                        Kind{"script", MENU_SCRIPT_MAX_BYTES}, Kind{"texts", MENU_TEXT_MAX_BYTES},
                        Kind{"font", FONT_FILE_MAX_BYTES}, Kind{"music", MUSIC_FILE_MAX_BYTES},
                        Kind{"sound", SOUND_FILE_MAX_BYTES}, Kind{"3ds", SCENE_3DS_MAX_BYTES},
                        Kind{"png", PNG_FILE_MAX_BYTES}, Kind{"image", IMAGE_FILE_MAX_BYTES}}) {
    SCOPED_TRACE(k.name);
    const std::string at = sized(std::string(k.name) + "_at", k.limit);
    const std::string past = sized(std::string(k.name) + "_past", k.limit + 1);
    EXPECT_EQ(checkRegularFile(at.c_str(), k.limit), FILE_READ_OK);
    EXPECT_EQ(checkRegularFile(past.c_str(), k.limit), FILE_TOO_LARGE);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(readRegularFile(past.c_str(), k.limit, &bytes), FILE_TOO_LARGE);
    EXPECT_TRUE(bytes.empty());
    if (k.limit <= (size_t(16) << 20)) {
      EXPECT_EQ(readRegularFile(at.c_str(), k.limit, &bytes), FILE_READ_OK);
      EXPECT_EQ(bytes.size(), k.limit);
    }
    unlink(at.c_str());
    unlink(past.c_str());
  }
}

TEST(FileReadProblem, EveryStatusInWordsWithTheSystemsReason) {
  struct Case {
    FileReadStatus status;
    int error;
    const char *words;
  };
  for (const Case &c : {Case{FILE_OPEN_FAILED, ENOENT, "cannot be opened: No such file or directory"},
                        Case{FILE_OPEN_FAILED, EMFILE, "cannot be opened: Too many open files"},
                        Case{FILE_OPEN_FAILED, 0, "cannot be opened"},
                        Case{FILE_NOT_REGULAR, EISDIR, "is not a regular file"},
                        Case{FILE_TOO_LARGE, 0, "is larger than 10 bytes"},
                        Case{FILE_READ_ERROR, EIO, "read error: Input/output error"}})
    EXPECT_EQ(fileReadProblem(c.status, 10, c.error), c.words);
}

// What the reader says of a file it could not open is the system's reason,
// still in errno when it returns: a missing file, and a process out of
// descriptors (in a child, which the lower limit does not outlive).
TEST_F(Scratch, AFileThatCannotBeOpenedLeavesTheSystemsReason) {
  const std::string missing = dir + "/missing", here = sized("here", 5);
  std::vector<uint8_t> bytes;
  errno = 0;
  EXPECT_EQ(readRegularFile(missing.c_str(), 10, &bytes), FILE_OPEN_FAILED);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(checkRegularFile(missing.c_str(), 10), FILE_OPEN_FAILED);
  EXPECT_EQ(errno, ENOENT);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The lowest free descriptor becomes the limit: the next open fails.
    int free = dup(0);
    close(free);
    struct rlimit limit = {rlim_t(free), rlim_t(free)};
    setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<uint8_t> none;
    bool read = readRegularFile(here.c_str(), 10, &none) == FILE_OPEN_FAILED && errno == EMFILE;
    bool checked = checkRegularFile(here.c_str(), 10) == FILE_OPEN_FAILED && errno == EMFILE;
    _exit(read && checked ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "EMFILE not kept";
}

// A file whose size the system under-reports (files under /proc say 0) is
// read to its end all the same: one byte past the limit is refused as too
// large, never returned cut at the limit.
TEST(BoundedReader, AFileLargerThanItSaysIsRefusedPastTheLimit) {
  const char *const path = "/proc/self/cmdline";  // the same bytes for the whole run
  struct stat info;
  ASSERT_EQ(stat(path, &info), 0);
  ASSERT_EQ(info.st_size, 0) << "the size is under-reported";
  std::vector<uint8_t> whole;
  ASSERT_EQ(readRegularFile(path, 65536, &whole), FILE_READ_OK);
  const size_t size = whole.size();
  ASSERT_GT(size, 2u);
  struct Case {
    size_t limit;
    FileReadStatus status;
  };
  for (const Case &c : {Case{size, FILE_READ_OK}, Case{size + 1, FILE_READ_OK}, Case{size - 1, FILE_TOO_LARGE},
                        Case{1, FILE_TOO_LARGE}}) {
    SCOPED_TRACE(c.limit);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(readRegularFile(path, c.limit, &bytes), c.status);
    EXPECT_EQ(bytes, c.status == FILE_READ_OK ? whole : std::vector<uint8_t>());
  }
}

}  // namespace
