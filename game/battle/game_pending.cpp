// Members of the battle scene that are not built yet. Each moves to the file
// of its concern (game_zombies.cpp, game_combat.cpp, game_stages.cpp,
// game_heroes.cpp, game_summons.cpp, game_input.cpp, game_hud.cpp,
// game_tutorials.cpp, game_backgrounds.cpp, game_tick.cpp) when it is built.
#include "game/battle/game.h"

// ---- tutorials and speech ----
void Game::ShowTuto(const std::string& text, TALK_TYPE talker, bool flag) {
    // Not built yet: the tutorial window.
}
void Game::CloseTuto(eng::Ref* sender) {
    // Not built yet: closing the tutorial window.
}
void Game::ShowMessage(int n) {
    // Not built yet: the story window.
}
void Game::ShowMent(const std::string& text, TALK_TYPE talker) {
    // Not built yet: a speech balloon.
}
void Game::ShowMonsterMent() {
    // Not built yet: the monsters' chatter.
}
void Game::GuideSummon(float dt) {
    // Not built yet: the second summoner guide.
}
