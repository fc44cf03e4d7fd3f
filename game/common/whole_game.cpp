#include "game/common/whole_game.h"

WholeGame& WholeGame::None() {
    static WholeGame none;
    return none;
}

LiveRef<WholeGame>& WholeGame::Live() {
    static LiveRef<WholeGame> live;
    return live;
}
