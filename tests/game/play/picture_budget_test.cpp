// The real program with a picture of its data set past a picture's pixel
// budget (2048 x 2048): a valid PNG file of a megabyte may hold 16384 x
// 16384 pixels, a gigabyte decoded, and a picture of another kind (TIFF,
// JPEG, BMP, GIF, PCX, TGA) as much in a few hundred kilobytes. A PNG file
// past the budget is refused with one line naming it and the budget,
// whether it is a texture of the table's scene, a portrait or a logo
// picture; one at the budget is taken; a missing one is "not found". A
// picture of another kind, under a .png name or named by a scene, is
// refused as what it is. Either way the game grows no larger than with its
// own data set, and a game is still played.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game_folder.h"
#include "game_process.h"
#include "game_screen.h"
#include "render/image/hostile_pictures.h"
#include "render/shots/screenshot.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

// The peak resident memory of the process so far (VmHWM), in bytes; 0
// when it cannot be read.
size_t peakResident(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return size_t(std::strtoull(line.c_str() + 6, nullptr, 10)) << 10;
  return 0;
}

// A game in a copy of the data set, some of its files replaced, started,
// driven until a throw has been read and ended with SIGTERM.
struct Played {
  bool menu = false, thrown = false;
  std::string stage;   // what the driving waited for last
  int status = -1;
  size_t peak = 0;     // the game's resident memory at most, before its end
  std::string said;    // its stderr.txt
};

class PictureGame : public ::testing::Test {
protected:
  XSession x;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.usable(GAME_WIDTH, GAME_HEIGHT));
    ASSERT_FALSE(dataDir().empty());
  }

  // files: name in data/ -> its bytes ("" deletes it); throwDice: play
  // until a throw is read, else stop at the main menu.
  Played play(const std::vector<std::pair<std::string, std::string>> &files, bool throwDice) {
    Played out;
    GameFolder folder;
    if (!folder.copyDataSet())
      return out;
    const std::string &dir = folder.dir;
    folder.write("data/config.ini", "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n");
    for (const auto &f : files) {
      const std::string path = dir + "/data/" + f.first;
      std::remove(path.c_str());
      if (!f.second.empty())
        std::ofstream(path, std::ios::binary) << f.second;
    }
    {
      GameProcess game(dir, "");
      Shot shot;
      // The pictures are read before the first menu is drawn.
      out.menu = grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 120000, untilMainMenu(x, GAME_WIDTH, GAME_HEIGHT), shot);
      if (out.menu && throwDice) {
        out.thrown = throwOnce(shot, &out.stage);
        if (!out.thrown)
          writeScreenshot(buildScreenshotPath("picture_no_" + out.stage), shot.rgba,
                          GAME_WIDTH, GAME_HEIGHT);
      }
      out.peak = peakResident(game.id());
      kill(game.id(), SIGTERM);
      out.status = game.waitForEnd(30000);
      if (out.status == -1)
        kill(game.id(), SIGKILL);
      else
        EXPECT_EQ(game.terminalText(), "");
    }
    out.said = folder.read("stderr.txt");
    return out;
  }

  // From the main menu: a new game of the settings' players, and clicks on
  // the table until the grid offers the throw's cells (it is hidden while
  // the dice are thrown). The table's own
  // pictures may be missing: only the menus' plates and the grid's paper
  // are looked at. A click the loaded machine lost is given again.
  bool throwOnce(Shot &shot, std::string *stage) {
    auto clickUntil = [&](ScreenPoint p, int ms, auto ready) {
      for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
           std::chrono::steady_clock::now() < until;) {
        x.click(p);
        if (grabUntil(x, GAME_WIDTH, GAME_HEIGHT, 3000, ready, shot))
          return true;
      }
      return false;
    };
    *stage = "new_game_menu";
    if (!clickUntil(PLAY, 30000, newGameMenuShown))
      return false;
    // Start's place is on the table once it is up (the table's wood there
    // looks like the menu's plate): a click there throws the dice.
    *stage = "grid";
    return clickUntil(TO_GAME, 60000, gridShown);
  }

  // The game's peak with its own data set, once for all tests.
  size_t baselinePeak() {
    static size_t peak = 0;
    if (peak == 0) {
      Played own = play({}, true);
      EXPECT_TRUE(own.thrown) << "the game with its own data set was not played: no " << own.stage;
      peak = own.peak;
      std::printf("the game's peak with its own data set: %zu MB\n", peak >> 20);
    }
    return peak;
  }
};

// What a bad picture may add to the game's peak: its file's bytes and
// little more. A picture decoded would add 100 MB to a gigabyte.
const size_t PEAK_MARGIN = size_t(64) << 20;

struct PictureCase {
  const char *file;       // in data/
  uint32_t width, height;  // 0: the file deleted
  const char *said;        // the line the game writes about it; "" for the budget's
};

const char *const PAST = " has more than the 4194304 pixels (2048 x 2048) a picture may have\n";

TEST_F(PictureGame, APngPastTheBudgetIsRefusedNamingIt) {
  const size_t own = baselinePeak();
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
    const Played game = play({{c.file, c.width > 0 ? pngPicture(c.width, c.height, 6, 8, false) : ""}}, false);
    EXPECT_TRUE(game.menu);
    EXPECT_EQ(game.status, 0);
    if (expected.empty()) {
      EXPECT_EQ(game.said.find(c.file), std::string::npos) << game.said;
    } else {
      EXPECT_NE(game.said.find(expected), std::string::npos) << game.said;
      EXPECT_EQ(game.said.find(c.file), game.said.rfind(c.file)) << "named once: " << game.said;
    }
    if (c.width > 0) {
      EXPECT_EQ(game.said.find("Texture not found"), std::string::npos) << game.said;
    }
    // A picture at the budget is 16 MB of pixels and its texture as much.
    EXPECT_LT(game.peak, own + PEAK_MARGIN) << "peak " << (game.peak >> 20) << " MB, " << (own >> 20)
                                            << " MB with the game's own data set";
  }
}

// The game's pictures (the table's felt, the dice, the sky, the logo's
// five) and a texture the table's scene names as a .tga file, each a huge
// picture of another kind, or a PNG file past the budget that SDL_image
// would decode: every one refused with its line, all in one game, which
// stays as small as with its own pictures and is played.
TEST_F(PictureGame, EveryKindOfPictureIsRefusedAsWhatItIsAndTheGameStaysSmall) {
  const size_t own = baselinePeak();
  // The scene of the table names its wood "wood.tga".
  std::string decor = readFile(dataDir() + "/decor.3ds");
  const std::string wood("wood.png\0", 9);
  const size_t at = decor.find(wood);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(decor.find(wood, at + 1), std::string::npos);
  decor.replace(at, wood.size(), std::string("wood.tga\0", 9));

  const HostilePicture *tiffIntel = &HOSTILE_PICTURES[0], *tiffMotorola = &HOSTILE_PICTURES[1],
                       *jpeg = &HOSTILE_PICTURES[2], *jpegPastSdl = &HOSTILE_PICTURES[3],
                       *bmp = &HOSTILE_PICTURES[4], *gif = &HOSTILE_PICTURES[5], *pcx = &HOSTILE_PICTURES[6],
                       *tga = &HOSTILE_PICTURES[7];
  struct Planted {
    const char *file;        // in data/
    const HostilePicture *picture;
    const char *path;        // as the game names it
  } planted[] = {
      {"felt.png", tiffIntel, "./data/felt.png"},        {"wood.tga", tga, "./data/wood.tga"},
      {"dice.png", jpeg, "./data/dice.png"},             {"sky.png", bmp, "./data/sky.png"},
      {"logo/env.png", tiffMotorola, "data/logo/env.png"}, {"logo/env1.png", gif, "data/logo/env1.png"},
      {"logo/env2.png", pcx, "data/logo/env2.png"},      {"logo/thunder.png", jpegPastSdl, "data/logo/thunder.png"},
  };
  std::vector<std::pair<std::string, std::string>> files = {{"decor.3ds", decor}};
  std::vector<std::pair<std::string, std::string>> lines;  // file, line
  for (const Planted &p : planted) {
    files.push_back({p.file, p.picture->write(p.picture->side, p.picture->side)});
    lines.push_back({p.file, "Texture " + std::string(p.path) + " is " + p.picture->kind +
                                 ": only PNG pictures are read\n"});
  }
  // 16 bits a sample and interlaced: a kind SDL_image decodes.
  files.push_back({"logo/light.png", pngPicture(8192, 8192, 2, 16, true)});
  lines.push_back({"logo/light.png", "PNG file data/logo/light.png: image size 8192x8192" + std::string(PAST)});

  const Played game = play(files, true);
  std::printf("the game's peak with every picture refused: %zu MB\n", game.peak >> 20);
  EXPECT_TRUE(game.menu);
  EXPECT_TRUE(game.thrown) << "no throw was read: no " << game.stage;
  EXPECT_EQ(game.status, 0);
  for (const auto &l : lines) {
    EXPECT_NE(game.said.find(l.second), std::string::npos) << l.second << "in:\n" << game.said;
    EXPECT_EQ(game.said.find(l.first), game.said.rfind(l.first)) << "named once: " << game.said;
  }
  EXPECT_EQ(game.said.find("Texture not found"), std::string::npos) << game.said;
  EXPECT_EQ(game.said.find("Out of memory"), std::string::npos) << game.said;
  EXPECT_LT(game.peak, own + PEAK_MARGIN) << "peak " << (game.peak >> 20) << " MB, " << (own >> 20)
                                          << " MB with the game's own data set";
}

}  // namespace
