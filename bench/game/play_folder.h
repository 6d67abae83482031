// What the benchmarks of the assembled game share: the folder they play in,
// a scratch configuration, so the player's own is not rewritten, and a game
// started on the dice table.
#pragma once

#include "game/play/game_runtime.h"
#include "scene/node.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Enters the folder named by QUORVEL_PLAY_DIR (default: the source tree),
// which must hold ./data, with the sound on the dummy driver; false, with
// the reason on stderr, when it cannot be entered.
inline bool enterPlayFolder() {
  const char *dir = std::getenv("QUORVEL_PLAY_DIR");
  if (chdir(dir != nullptr ? dir : QUORVEL_SOURCE_DIR) != 0) {
    std::perror("QUORVEL_PLAY_DIR");
    return false;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}

// A configuration of one player at width x height without music, in /tmp,
// removed when this goes. The game writes its configuration again when it
// is destroyed, so a scratch configuration is declared before the game it
// serves and outlives it.
class ScratchConfig {
public:
  ScratchConfig(int width, int height)
      : path("/tmp/quorvel_bench_config_" + std::to_string(getpid()) + ".ini") {
    if (FILE *f = std::fopen(path.c_str(), "w")) {
      std::fprintf(f, "*SCREEN_X %d\n*SCREEN_Y %d\n*MUSIC 0\n*NBPLAYER 1\n", width, height);
      std::fclose(f);
    }
  }
  ~ScratchConfig() { std::remove(path.c_str()); }
  ScratchConfig(const ScratchConfig &) = delete;
  ScratchConfig &operator=(const ScratchConfig &) = delete;

  const std::string path;
};

// The game of the configuration file config, past the menus without the intro,
// with the first throw released.
struct GameOnTable {
  GameApp game;
  GameRuntime runtime;
  explicit GameOnTable(const std::string &config) : game(config.c_str()), runtime(game) {
    runtime.playsIntro = false;
    game.init();
    // As a player comes to the table: Play leaves the main menu for the
    // new-game menu, whose Start hides it in turn. (Started from the main
    // menu straight away, the game drew that menu over the table.)
    if (Node *mainMenu = runtime.menuScene().findNodeByName("MENU_MAIN"))
      mainMenu->flags &= static_cast<uint8_t>(~NODE_VISIBLE);
    game.onMenuMessage("BUTTON_TOGAME");
    game.onGameClick();  // release the dice
  }
};
