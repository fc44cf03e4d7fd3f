// Touch input on the battle field.
#include "game/battle/game.h"

namespace {
// Touches at or below this line belong to the deck.
constexpr float kFieldBottom = 357.0f;
}  // namespace

bool Game::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (touch != nullptr && touch->getLocation().y >= kFieldBottom && m_bPause) GameResume();
    return true;
}

void Game::onTouchMoved(eng::Touch* touch, eng::Event* event) {
}
