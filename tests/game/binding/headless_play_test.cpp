// A whole game played headless through the frame loop: a human whose
// clicks and grid presses are simulated throws real dice on the physics
// world, against a computer player on its timer.
#include <deque>

#include <gtest/gtest.h>

#include "computer_games.h"
#include "game/rules/dice_throw.h"
#include "game/binding/physics_dice_world.h"
#include "game_fakes.h"

namespace {

// A clock of 16 ms frames whose events come from a queue.
class FramePlatform : public GamePlatform, public EventSource {
public:
  unsigned now = 0;
  std::deque<InputEvent> events;
  unsigned ticks() override { return now; }
  void pumpEvents(GameApp &game) override { game.pumpEvents(*this); }
  bool poll(InputEvent &e) override {
    if (events.empty())
      return false;
    e = events.front();
    events.pop_front();
    return true;
  }
};

class CountingSound : public SoundPlayer {
public:
  int played = 0;
  void playSound(int, int) override { ++played; }
};

struct HeadlessPlay : ::testing::Test, GameFixture {
  PhysicsWorld world;
  PhysicsDiceWorld physics{world};
  CountingSound sound;
  DiceThrow table{*game, physics, sound};
  FramePlatform platform;
  int keptAndKeptFace = 0;  // throws where a kept die kept its face
  int keptFace = 0;

  HeadlessPlay() { game->bindServices(&widgets, &table, &platform); }
  // The game outlives these members: it is unbound before they go.
  ~HeadlessPlay() override { game->bindServices(&widgets, nullptr, nullptr); }

  void click() { platform.events.push_back(InputEvent::mouseDown(BUTTON_LEFT, 400, 300)); }
  void press(const std::string &name) { widgets.messages.push_back(name); }
  std::string button(const LegalMove &m) const {
    return "BUT_COL" + std::to_string(m.column + 1) + "_" + categoryId(m.category);
  }

  // What the simulated human does this frame.
  void humanActs(int frame) {
    GameApp &g = *game;
    switch (g.turnPhase) {
    case ROLLING:
      // Holds the dice a while, then clicks; clicks again once they lie
      // still (clicks while they roll are ignored).
      if (frame % 25 == 0)
        click();
      return;
    case CHOOSING:
      if (g.turnDone == 1 || g.fiveDiceMode == 0) {
        click();
      } else if (g.throwsLeft == 2 && g.furtherThrowAllowed() && g.kept[0] == 0) {
        // Keep die 0, clicked in the view from straight above it.
        PickRay ray;
        ray.eye = table.dice[0].body.position + Vector3(0, 0.3f, 0);
        ray.point = table.dice[0].body.position;
        table.setPickRay(ray);
        click();
        keptFace = g.diceFaces[0];
      } else if (g.throwsLeft == 2 && g.kept[0] == 1 && g.furtherThrowAllowed()) {
        press("BUT_NXTSHOOT");
      } else if (!g.legalMoves.empty()) {
        press(button(g.legalMoves[0]));
      }
      return;
    default: click(); return;
    }
  }
};

TEST_F(HeadlessPlay, HumanAgainstComputerToTheResults) {
  start(2, {FREE, ANNOUNCED}, 1);
  game->controls[1] = 1;
  game->computerDelay = 200.0f;
  std::srand(77);
  game->startNewGame();
  ASSERT_EQ(game->controls[1], 1);
  game->appState = GAME;
  int frame = 0, humanThrows = 0;
  for (; frame < 200000 && game->gameOver == 0; ++frame) {
    int throwsBefore = game->throwsLeft;
    if (game->currentPlayerIsHuman())
      humanActs(frame);
    platform.now += 16;
    game->updateFrame();
    if (game->currentPlayerIsHuman() && game->throwsLeft == throwsBefore - 1)
      ++humanThrows;
    if (game->currentPlayerIsHuman() && game->turnPhase == CHOOSING && game->throwsLeft == 1 &&
        game->kept[0] == 1 && keptFace != 0) {
      keptAndKeptFace += game->diceFaces[0] == keptFace;
      keptFace = 0;
    }
  }
  ASSERT_EQ(game->gameOver, 1) << "after " << frame << " frames";
  EXPECT_EQ(checkFinishedGrid(*game), "");
  EXPECT_GT(humanThrows, 26) << "26 cells and the coefficient rolls";
  EXPECT_GT(keptAndKeptFace, 0) << "a kept die is not thrown again";
  EXPECT_GT(sound.played, 0) << "the dice bounced";
}

}  // namespace
