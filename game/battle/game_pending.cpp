// Members of the battle scene that are not built yet. Each moves to the file
// of its concern (game_zombies.cpp, game_combat.cpp, game_stages.cpp,
// game_heroes.cpp, game_summons.cpp, game_input.cpp, game_hud.cpp,
// game_tutorials.cpp, game_backgrounds.cpp, game_tick.cpp) when it is built.
#include "game/battle/game.h"
