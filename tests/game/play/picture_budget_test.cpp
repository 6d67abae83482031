// The real program with a picture of its data set past a picture's pixel
// budget (2048 x 2048): a valid PNG file of a megabyte may hold 16384 x
// 16384 pixels, a gigabyte decoded. Such a picture is refused with one line
// naming it and the budget, whether it is a texture of the table's scene
// or a portrait; one at the budget is taken; a missing one is "not found".
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game_process.h"
#include "game_screen.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

void putBig(std::string &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(char((v >> shift) & 0xFF));
}

void putChunk(std::string &out, const char *type, const std::string &body) {
  putBig(out, uint32_t(body.size()));
  std::string typed = std::string(type, 4) + body;
  out += typed;
  putBig(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// A valid RGBA PNG of width x height pixels of one green, its rows
// deflated as they are made (16384 x 16384 is a gigabyte of rows and a
// megabyte of file).
std::string greenPng(uint32_t width, uint32_t height) {
  std::string header;
  putBig(header, width);
  putBig(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  std::vector<uint8_t> row(1 + size_t(width) * 4);
  row[0] = 0;
  for (size_t x = 0; x < width; ++x) {
    row[1 + 4 * x] = 40, row[2 + 4 * x] = 120, row[3 + 4 * x] = 50, row[4 + 4 * x] = 255;
  }
  z_stream z{};
  deflateInit(&z, 1);
  std::string idat;
  std::vector<uint8_t> out(1 << 16);
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(reinterpret_cast<char *>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", idat);
  putChunk(png, "IEND", "");
  return png;
}

struct PictureCase {
  const char *file;       // in data/
  uint32_t width, height;  // 0: the file deleted
  const char *said;        // the line the game writes about it; "" for the budget's
};

const char *const PAST = " has more than the 4194304 pixels (2048 x 2048) a picture may have\n";

TEST(PictureBudget, APicturePastTheBudgetIsRefusedNamingIt) {
  if (std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "no X display";
  XSession x;
  ASSERT_TRUE(x.usable(GAME_WIDTH, GAME_HEIGHT));
  ASSERT_FALSE(dataDir().empty());
  const std::string past = PAST;
  const PictureCase cases[] = {
      {"felt.png", 2049, 2048, ""},
      {"felt.png", 16384, 16384, ""},
      {"perso01.png", 16384, 16384, ""},
      {"felt.png", 2048, 2048, ""},
      {"felt.png", 0, 0, "Texture not found : ./data/felt.png\n"},
  };
  for (const PictureCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::string expected =
        *c.said ? std::string(c.said)
        : size_t(c.width) * c.height > 2048u * 2048u
            ? "PNG file ./data/" + std::string(c.file) + ": image size " + std::to_string(c.width) + "x" +
                  std::to_string(c.height) + past
            : "";
    char pattern[] = "/tmp/quorvel_picture_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(std::system(("cp -r '" + dataDir() + "' '" + dir + "/data'").c_str()), 0);
    std::ofstream(dir + "/data/config.ini") << "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n";
    const std::string path = dir + "/data/" + c.file;
    std::remove(path.c_str());
    if (c.width > 0)
      std::ofstream(path, std::ios::binary) << greenPng(c.width, c.height);
    {
      GameProcess game(dir, "");
      Shot shot;
      // The pictures are read before the first menu is drawn.
      EXPECT_TRUE(grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 120000,
                            untilMainMenu(x, GAME_WIDTH, GAME_HEIGHT), shot));
      kill(game.id(), SIGTERM);
      const int status = game.waitForEnd(30000);
      EXPECT_EQ(status, 0);
      if (status == -1)
        kill(game.id(), SIGKILL);
      else
        EXPECT_EQ(game.terminalText(), "");
    }
    const std::string said = readFile(dir + "/stderr.txt");
    if (expected.empty()) {
      EXPECT_EQ(said.find(c.file), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(expected), std::string::npos) << said;
      EXPECT_EQ(said.find(c.file), said.rfind(c.file)) << "named once: " << said;
    }
    if (c.width > 0) {
      EXPECT_EQ(said.find("Texture not found"), std::string::npos) << said;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
  }
}

}  // namespace
