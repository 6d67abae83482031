#include "file/file_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <sys/stat.h>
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
  for (const Case &c : {Case{"/dev/zero", FILE_NOT_REGULAR}, Case{"/dev/full", FILE_NOT_REGULAR},
                        Case{"/dev/null", FILE_NOT_REGULAR}, Case{fifo, FILE_NOT_REGULAR},
                        Case{dir, FILE_NOT_REGULAR}, Case{dir + "/missing", FILE_OPEN_FAILED},
                        Case{empty, FILE_READ_OK}}) {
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
  for (const Kind &k :
       {Kind{"config", CONFIG_FILE_MAX_BYTES}, Kind{"rules", RULES_FILE_MAX_BYTES},
        Kind{"script", MENU_SCRIPT_MAX_BYTES}, Kind{"texts", MENU_TEXT_MAX_BYTES},
        Kind{"font", FONT_FILE_MAX_BYTES}, Kind{"music", MUSIC_FILE_MAX_BYTES},
        Kind{"sound", SOUND_FILE_MAX_BYTES}, Kind{"3ds", SCENE_3DS_MAX_BYTES}, Kind{"png", PNG_FILE_MAX_BYTES},
        Kind{"image", IMAGE_FILE_MAX_BYTES}}) {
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

TEST(FileReadProblem, EveryStatusInWords) {
  EXPECT_EQ(fileReadProblem(FILE_OPEN_FAILED, 10), "cannot be opened");
  EXPECT_EQ(fileReadProblem(FILE_NOT_REGULAR, 10), "is not a regular file");
  EXPECT_EQ(fileReadProblem(FILE_TOO_LARGE, 10), "is larger than 10 bytes");
  EXPECT_EQ(fileReadProblem(FILE_READ_ERROR, 10), "read error");
}

}  // namespace
