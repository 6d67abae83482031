// The dice-table frame's numbers (table_scene.h) read from a game on its
// table: the cameras, the poses of the sky and the dice, the lights, and
// the widgets and texts over the table.
#pragma once

#include "game/play/game_runtime.h"
#include "table_scene.h"

// False, with the reason in *problem, when the game is not on its table
// seen through the orbiting camera (the only view the reference draws).
bool readTableScene(GameApp &game, GameRuntime &runtime, TableScene *scene, std::string *problem);
