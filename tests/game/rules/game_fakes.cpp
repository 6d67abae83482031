/*
 * Builds a whole game over the fakes and drives it through the calls that clicks and button
 * messages reach. The constructor binds the fakes before a test can call start, and throwDice
 * works only while a prepared throw is in the hand.
 */
#include "game_fakes.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

GameFixture::GameFixture() {
  char pattern[] = "/tmp/quorvel_game_XXXXXX";
  int fd = mkstemp(pattern);
  if (fd >= 0) {
    // sizeof counts the closing NUL, so 13 less 1 gives the 12 characters that are written.
    const char text[] = "*NBPLAYER 2\n";
    if (write(fd, text, sizeof text - 1) < 0)
      ADD_FAILURE() << "cannot write " << pattern;
    close(fd);
  }
  path = pattern;
  game = new GameApp(path.c_str());
  game->bindServices(&widgets, &dice, nullptr);
}

GameFixture::~GameFixture() {
  delete game;
  std::remove(path.c_str());
}

void GameFixture::start(int players, std::vector<int> kinds, int coefficients) {
  game->playerCount = players;
  game->columnCount = static_cast<int>(kinds.size());
  for (size_t c = 0; c < kinds.size(); ++c)
    game->columnKinds[c] = kinds[c];
  game->coefficientsOn = coefficients;
  for (int k = 1; k <= 6; ++k) {
    std::string n = std::to_string(k);
    game->controls[k - 1] = 0;
    std::string name = "P" + n;
    widgets["TXT_PLAYER" + n].text = std::u16string(name.begin(), name.end());
    widgets["GRAPH_PHOTO" + n].texture = 100 + k;
    // The results screen holds six rows, all shown until a game hides some.
    widgets["TXT_RESPLAYER" + n].visible = true;
    widgets["TXT_SCOREPLAYER" + n].visible = true;
  }
  game->appState = GAME;
  game->currentPlayer = -1;
  game->startNewGame();
}

void GameFixture::throwDice(std::vector<int> faces) {
  ASSERT_TRUE(dice.inHand) << "dice not in the hand";
  // Queued before the clicks because readDiceFaces takes the front entry when the game reads the
  // table. A failed assertion above returns first, so it leaves no stray faces for a later throw.
  dice.throws.push_back(faces);
  click();
  click();
}

void GameFixture::press(const std::string &name) {
  widgets.messages.push_back(name);
  game->handleGuiActions(16.0f);
}
