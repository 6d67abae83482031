// A whole game on the real program under an X server: the game is started
// in a scratch folder holding a generated data set, driven with the X
// server's synthetic mouse and keys (XTest) through the menus to a game of
// one human and one computer player on two columns, played until the
// results show, and quit. The totals are worked out again from the final
// grids, the configuration written at exit must hold what the menus chose,
// and the standard stream files must be gone. The screen is read back from
// the X server at each stage and saved as PNG in the screenshots folder.
//
// Where a widget is comes from the menu script's layout as the game
// arranges it; the game runs at 1024 x 768, so the two coincide. What the
// game is doing is read off the screen (game_screen.h): whether the score
// grid shows, and whether a grid cell is offered (its button is drawn over
// the paper in amber).
//
// SDL's clock runs twenty times faster in the game (a preloaded library),
// so the computer's two-second steps take a tenth of a second; every frame
// is still drawn and every step still taken (the dice, which take at most
// eight physics steps a frame, then fall as fast as the frames allow).
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game_process.h"
#include "game_screen.h"
#include "render/shots/screenshot.h"
#include "table_view.h"
#include "tools/data_set.h"
#include "x_session.h"

namespace {

const int W = GAME_WIDTH, H = GAME_HEIGHT;
const int TURNS_PER_PLAYER = 26;  // two columns of thirteen cells

using Clock = std::chrono::steady_clock;

bool exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

using Point = ScreenPoint;

// The mean colour of a box on the left of a main-menu plate, clear of its
// label: the picture and the grown plate of a highlighted button change
// it. Two plates drawn alike differ by little.
double plateDifference(const Shot &shot, Point a, Point b) {
  double ma[3], mb[3];
  shot.mean(a.x - 138, a.y - 6, a.x - 122, a.y + 6, ma);
  shot.mean(b.x - 138, b.y - 6, b.x - 122, b.y + 6, mb);
  return std::fabs(ma[0] - mb[0]) + std::fabs(ma[1] - mb[1]) + std::fabs(ma[2] - mb[2]);
}

// Pixels of the box of half size 70 x 14 around p that differ by more
// than 40 in a channel between two pictures: a button's label changing
// moves hundreds, a frame of a still menu none.
int changedAround(const Shot &a, const Shot &b, Point p) {
  int n = 0;
  for (int y = p.y - 14; y < p.y + 14; ++y)
    for (int x = p.x - 70; x < p.x + 70; ++x) {
      const uint8_t *pa = a.at(x, y), *pb = b.at(x, y);
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(pa[c]) - int(pb[c])) > 40) {
          ++n;
          break;
        }
    }
  return n;
}

// ---- The results file ---------------------------------------------------

struct PlayerResult {
  int control = -1, total = -1;
  std::vector<int> kinds;
  std::vector<std::vector<int>> columns;  // 18 slots each
};

std::vector<PlayerResult> readResults(const std::string &path) {
  std::vector<PlayerResult> players;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    int index;
    words >> word >> index;
    if (word == "player") {
      players.emplace_back();
      words >> players.back().control >> players.back().total;
    } else if (word == "column" && !players.empty()) {
      int kind;
      words >> kind;
      players.back().kinds.push_back(kind);
      std::vector<int> slots(18, -2);
      for (int &s : slots)
        words >> s;
      players.back().columns.push_back(slots);
    }
  }
  return players;
}

// The upper bonus by the rules: 30, 60 or 90 from 60, 70 or 80 points.
int bonusFor(int upper) { return upper >= 80 ? 90 : upper >= 70 ? 60 : upper >= 60 ? 30 : 0; }

// Every cell of a finished column filled with a score its category can
// give; the totals, the bonus and the coefficients as the rules make them.
void expectColumnAddsUp(const std::vector<int> &s, const std::string &what) {
  ASSERT_EQ(s.size(), 18u) << what;
  int upper = 0, lower = 0;
  for (int c = 0; c < 13; ++c) {
    EXPECT_GE(s[size_t(c)], 0) << what << " cell " << c;
    if (c < 6) {
      int face = c + 1;
      EXPECT_LE(s[size_t(c)], 5 * face) << what << " cell " << c;
      EXPECT_EQ(s[size_t(c)] % face, 0) << what << " cell " << c;
      upper += s[size_t(c)];
    } else {
      lower += s[size_t(c)];
    }
  }
  EXPECT_EQ(s[15], upper) << what << " upper total";
  EXPECT_EQ(s[13], bonusFor(upper)) << what << " bonus";
  EXPECT_EQ(s[16], lower) << what << " lower total";
  EXPECT_EQ(s[14], 1) << what << " coefficient (no coefficient rolls)";
  EXPECT_EQ(s[17], 1) << what << " coefficient (no coefficient rolls)";
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- The test ---------------------------------------------------------------

class PlayThrough : public ::testing::Test {
protected:
  XSession x;
  std::string shotDir = SCREENSHOT_DIR;
  Clock::time_point deadline;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "no X display";
    ASSERT_TRUE(x.usable(W, H)) << "the X server needs XTest and a 1024 x 768 screen";
    mkdir(shotDir.c_str(), 0755);
  }

  void save(const Shot &shot, const std::string &name) {
    EXPECT_TRUE(writeScreenshot(shotDir + "/" + name + ".png", shot.rgba, W, H)) << name;
  }

  bool late() const { return Clock::now() > deadline; }
  static Clock::time_point after(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

  void keepDiceAndThrowAgain(int turn, const Shot &choosing);
  void pauseAndResume(Shot &shot, Point cell);

  // Grabs the screen until the box around p has held still for half a
  // second (its animations over) and ready holds for it, up to ms; the
  // last screen is in shot.
  template <class Ready> bool waitForStill(const char *what, int ms, Point p, Ready ready, Shot &shot) {
    Shot previous = x.grab(W, H);
    Clock::time_point since = Clock::now();
    return waitFor(
        what, ms,
        [&](const Shot &s) {
          if (changedAround(previous, s, p) > 4)
            since = Clock::now();
          previous = s;
          return Clock::now() - since >= std::chrono::milliseconds(500) && ready(s);
        },
        shot);
  }

  // Grabs the screen every 100 ms until ready holds, up to ms; on time out
  // the last screen is saved under the name of what was awaited.
  template <class Ready> bool waitFor(const char *what, int ms, Ready ready, Shot &shot) {
    if (grabUntil(x, W, H, ms, ready, shot))
      return true;
    save(shot, std::string("timed_out_") + what);
    ADD_FAILURE() << "timed out waiting for " << what;
    return false;
  }
};

// Up to two dice lying apart, clicked where they are drawn, each moves to
// the tray; Throw again then throws the others, and the kept dice stay in
// the tray through the throw.
void PlayThrough::keepDiceAndThrowAgain(int turn, const Shot &choosing) {
  const int side = sideFromAbove(H);
  std::vector<DieOnScreen> dice = diceFromAbove(choosing, W, H);
  std::string name = "turn_" + std::to_string(turn);
  int kept = 0;
  for (size_t k = 0; k < dice.size() && kept < 2; ++k, ++kept) {
    x.click(dice[k].centre);
    Shot shot;
    ASSERT_TRUE(waitFor(
        "a clicked die in the tray", 20000, [&](const Shot &s) { return diceInTray(s, W, H) == kept + 1; },
        shot))
        << name << ": die at (" << dice[k].centre.x << ", " << dice[k].centre.y << ")";
    std::vector<DieOnScreen> left = diceFromAbove(shot, W, H);
    EXPECT_LT(dieNear(left, dice[k].centre, side), 0) << name << ": the clicked die is still on the table";
    if (kept == 0)
      save(shot, "kept_one_die");
  }
  x.click(THROW_AGAIN);
  Shot shot;
  ASSERT_TRUE(waitFor(
      "the throw again", 20000, [&](const Shot &s) { return humanThrowing(s); }, shot))
      << name;
  EXPECT_EQ(diceInTray(shot, W, H), kept) << name << ": the kept dice left the tray";
}

// Escape pauses; Quit asks "Quit the game?"; No brings the pause menu back
// and Resume the game, as it was: the cell still offered, the dice the
// same.
void PlayThrough::pauseAndResume(Shot &shot, Point cell) {
  int trayBefore = diceInTray(shot, W, H);
  size_t diceBefore = diceFromAbove(shot, W, H).size();
  auto pauseMenu = [&](const Shot &s) {
    return plateAt(s, RESUME, 70) && plateAt(s, PAUSE_QUIT, 70) && !plateAt(s, YES, 50);
  };
  x.key(XK_Escape);
  ASSERT_TRUE(waitFor("the pause menu", 20000, pauseMenu, shot));
  save(shot, "pause");
  x.click(PAUSE_QUIT);
  ASSERT_TRUE(waitFor("the quit question from the pause", 20000, quitQuestionShown, shot));
  x.click(NO);
  ASSERT_TRUE(waitFor("the pause menu after No", 20000, pauseMenu, shot));
  save(shot, "pause_after_no");
  x.click(RESUME);
  ASSERT_TRUE(waitFor(
      "the game resumed", 20000, [&](const Shot &s) { return gridShown(s) && cellOffered(s, cell); }, shot));
  pauseMs(300);
  shot = x.grab(W, H);
  save(shot, "resumed");
  EXPECT_EQ(diceInTray(shot, W, H), trayBefore);
  EXPECT_EQ(diceFromAbove(shot, W, H).size(), diceBefore);
}

TEST_F(PlayThrough, OneHumanAgainstTheComputerOnTwoColumns) {
  ASSERT_FALSE(dataDir().empty()) << "the data set could not be generated";
  std::string dir = dataDir() + "/..";
  std::string results = dir + "/results.txt";
  // Settings the menus must change: one player, one column of the first
  // kind, the second player human.
  std::ofstream(dataDir() + "/config.ini")
      << "*SCREEN_X 1024\n*SCREEN_Y 768\n*MUSIC 0\n*SOUND 1\n*NBPLAYER 1\n*NBCOLUMN 1\n"
         "*IDCOL1 0\n*IDCOL2 0\n*CTRL_1 0\n*CTRL_2 0\n";
  // Each stage has its own limit, well above what it takes on a loaded
  // machine under the sanitizers; the whole run stays under the test's own
  // time limit.
  deadline = after(540);
  GameProcess game(dir, results);
  ASSERT_TRUE(game.started());
  Shot shot;

  // A key shortens the logo, a click skips the title picture; then the
  // main menu shows. The logo's frames are many and slow under the
  // sanitizers.
  ASSERT_TRUE(waitFor(
      "the main menu", 180000,
      untilMainMenu(x, GAME_WIDTH, GAME_HEIGHT), shot));
  pauseMs(300);
  save(x.grab(W, H), "menu_main");

  // New game: two players, two columns, the second player the computer,
  // column 1 top-down (two steps from first throw), column 2 free (four).
  x.click(PLAY);
  ASSERT_TRUE(waitFor("the new-game menu", 20000, newGameMenuShown, shot));
  std::vector<Point> choices = {PLAYER_COUNT, COLUMN_COUNT, SECOND_CONTROL};
  for (int i = 0; i < 2; ++i)
    choices.push_back(columnKindButton(1));
  for (int i = 0; i < 4; ++i)
    choices.push_back(columnKindButton(2));
  // Each choice redraws its button with the new choice; the next click
  // waits for the game to have shown it (clicks in quick succession under
  // the sanitizers were seen to end on the main menu's Credits). The
  // button is first seen still under the pointer, so that its growing
  // there is not taken for the choice.
  for (Point p : choices) {
    x.move(p);
    Shot before;
    ASSERT_TRUE(waitForStill(
        "a choice's button under the pointer", 20000, p, [](const Shot &) { return true; }, before));
    x.click(p);
    ASSERT_TRUE(waitForStill(
        "a choice shown", 20000, p, [&](const Shot &s) { return changedAround(before, s, p) > 20; }, shot))
        << "choice at (" << p.x << ", " << p.y << ")";
  }
  x.click({W / 2, 480});  // off every button, so none is drawn grown
  ASSERT_TRUE(waitForStill(
      "the last choice's button back to its size", 20000, choices.back(), [](const Shot &) { return true; },
      shot));
  save(shot, "menu_new_game");
  ASSERT_TRUE(newGameMenuShown(shot)) << "the new-game menu closed during the choices";
  // Start, and the game's first view before any click on the table: the
  // table's point lies on the menu's Back plate, and a click the game reads
  // while the menu is still up takes the player back to the main menu.
  x.click(TO_GAME);
  ASSERT_TRUE(waitFor("the first throw's view", 60000, humanThrowing, shot));

  // The human's turns: a click on the table releases the dice and, once
  // they lie still, reads them; the view then looks down on the table and
  // the grid offers its cells. The human fills column 1 top-down and
  // column 2 in the same order, one cell a turn; the next click passes the
  // turn, and the clicks that follow while the computer plays do nothing.
  // In some turns the human keeps dice, clicked where they are drawn, and
  // throws the others again; in one the game is paused, Quit answered No,
  // and the game taken up where it was.
  bool throwSaved = false, choosingSaved = false;
  int keepingTurns = 0;
  // Clicks the table until the throw has been read; false on time out.
  auto readThrow = [&](int turn) {
    bool sawThrow = false;
    bool released = false;
    Clock::time_point turnEnd = after(40);
    while (!late() && Clock::now() < turnEnd) {
      shot = x.grab(W, H);
      if (humanThrowing(shot))
        sawThrow = true;
      else if (sawThrow && gridShown(shot))
        return true;
      x.click(TABLE);
      if (sawThrow && !released) {
        released = true;
        pauseMs(150);
        Shot rolling = x.grab(W, H);
        if (!throwSaved)
          save(rolling, "throw");
        throwSaved = true;
        // While the dice roll a click on it would do nothing.
        if (humanThrowing(rolling)) {
          EXPECT_FALSE(throwAgainShown(rolling))
              << "turn " << turn << ": Throw again shown while the dice roll";
        }
      }
      pauseMs(120);
    }
    save(x.grab(W, H), "failed_turn_" + std::to_string(turn));
    return false;
  };
  Clock::time_point firstTurn = Clock::now();
  for (int turn = 0; turn < TURNS_PER_PLAYER && !late(); ++turn) {
    ASSERT_TRUE(readThrow(turn)) << "turn " << turn << ": the dice were never read";
    int column = turn % 2, category = turn / 2;
    Point cell = gridCell(column, category);
    pauseMs(100);
    shot = x.grab(W, H);
    if (!choosingSaved) {
      save(shot, "choosing");
      choosingSaved = true;
      // The five dice lie on the felt in the view from above.
      EXPECT_GT(shot.whitePixels(330, 100, 900, 680), 300) << "no dice seen on the table";
    }
    // Both columns can use another throw after the first.
    EXPECT_TRUE(throwAgainShown(shot)) << "turn " << turn << ": no Throw again after the first throw";
    if (turn % 4 == 1 && keepingTurns < 4) {
      keepDiceAndThrowAgain(turn, shot);
      ++keepingTurns;
      ASSERT_TRUE(readThrow(turn)) << "turn " << turn << ": the second throw was never read";
      pauseMs(100);
      shot = x.grab(W, H);
    }
    if (turn == 2)
      pauseAndResume(shot, cell);
    if (!cellOffered(shot, cell))
      save(shot, "failed_turn_" + std::to_string(turn));
    ASSERT_TRUE(cellOffered(shot, cell))
        << "turn " << turn << ": cell " << column + 1 << "/" << category << " is not offered";
    // One click: a second one after the cell took it would pass the turn.
    x.click(cell);
    Shot after;
    ASSERT_TRUE(waitFor(
        "the cell taken", 20000, [&](const Shot &s) { return !cellOffered(s, cell); }, after))
        << "turn " << turn << ": the click on the cell was not taken";
    if (HasFatalFailure())
      return;
  }
  EXPECT_GE(keepingTurns, 4) << "dice were kept in too few turns";
  ASSERT_FALSE(late()) << "the game took too long";
  double turnSeconds = std::chrono::duration<double>(Clock::now() - firstTurn).count() / TURNS_PER_PLAYER;
  RecordProperty("seconds_per_round", std::to_string(turnSeconds));
  std::printf("a round (the human's turn and the computer's) took %.1f s on average\n", turnSeconds);

  // After the computer's last turn the results show.
  Clock::time_point resultsDue = after(40);
  while (!exists(results) && Clock::now() < resultsDue) {
    x.click(TABLE);
    pauseMs(300);
  }
  ASSERT_TRUE(exists(results)) << "the results never showed";
  pauseMs(500);
  save(x.grab(W, H), "results");

  // Quit: back to the main menu, Quit, Yes. The main menu comes back with
  // Play, pressed before the game, drawn as Rules is: not highlighted.
  x.click(RESULTS_OK);
  ASSERT_TRUE(waitFor(
      "the main menu after the results", 20000,
      [&](const Shot &s) {
        return s.woodAt({QUIT.x - 110, QUIT.y});
      },
      shot));
  // The plates grow back to their size over a few frames.
  waitFor(
      "Play drawn as Rules", 20000, [&](const Shot &s) { return plateDifference(s, PLAY, RULES) < 12; },
      shot);
  save(shot, "menu_after_results");
  EXPECT_LT(plateDifference(shot, PLAY, RULES), 12) << "Play is still highlighted after the results";
  x.click(QUIT);
  ASSERT_TRUE(waitFor("the quit question", 20000, quitQuestionShown, shot));
  x.click(YES);
  int status = game.waitForEnd(20000);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(game.terminalText(), "");

  // The totals, worked out again from the grids.
  std::vector<PlayerResult> players = readResults(results);
  ASSERT_EQ(players.size(), 2u) << readFile(results);
  EXPECT_EQ(players[0].control, 0);
  EXPECT_EQ(players[1].control, 1);
  for (size_t p = 0; p < players.size(); ++p) {
    ASSERT_EQ(players[p].columns.size(), 2u);
    EXPECT_EQ(players[p].kinds, (std::vector<int>{2, 4}));
    int total = 0;
    for (size_t c = 0; c < 2; ++c) {
      const std::vector<int> &s = players[p].columns[c];
      expectColumnAddsUp(s, "player " + std::to_string(p + 1) + " column " + std::to_string(c + 1));
      total += (s[15] + s[13] + s[16]) * s[14];
    }
    EXPECT_EQ(players[p].total, total) << "player " << p + 1;
  }

  // The settings chosen in the menus were written back at exit.
  std::string config = readFile(dataDir() + "/config.ini");
  for (const char *line :
       {"*SCREEN_X 1024\n", "*SCREEN_Y 768\n", "*MUSIC 0\n", "*SOUND 1\n", "*NBPLAYER 2\n", "*COEFF 0\n",
        "*NBCOLUMN 2\n", "*IDCOL1 2\n", "*IDCOL2 4\n", "*CTRL_1 0\n", "*CTRL_2 1\n"})
    EXPECT_NE(config.find(line), std::string::npos) << line << " not in\n" << config;
  // Nothing was printed: the stream files are gone.
  EXPECT_FALSE(exists(dir + "/stdout.txt")) << readFile(dir + "/stdout.txt");
  EXPECT_FALSE(exists(dir + "/stderr.txt")) << readFile(dir + "/stderr.txt");
}

}  // namespace
