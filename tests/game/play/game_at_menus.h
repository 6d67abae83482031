// The assembled game in the test's own process, on a configuration file,
// at its main menu without the intro, for the tests that draw its screens.
#ifndef QUORVEL_TESTS_GAME_GAME_AT_MENUS_H
#define QUORVEL_TESTS_GAME_GAME_AT_MENUS_H

#include <gtest/gtest.h>

#include <string>

#include "game/play/game_runtime.h"

// look(game, runtime) plays with the game at its main menu; the game is
// shut down after, and what it printed is kept out of the test's output.
template <class Look> void playAtTheMenus(const std::string &config, Look look) {
  testing::internal::CaptureStderr();
  {
    GameApp game(config.c_str());
    GameRuntime runtime(game);
    runtime.playsIntro = false;
    game.init();
    EXPECT_TRUE(runtime.fatalError.empty()) << runtime.fatalError;
    if (runtime.fatalError.empty())
      look(game, runtime);
    game.shutdown();
  }
  testing::internal::GetCapturedStderr();
}

#endif
