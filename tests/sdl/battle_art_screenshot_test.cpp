// For people to look at: a minute of a first battle played through its guide
// windows, with the drawn art. The woman, the summoner and the circle stand where
// a player can see them, over the counters' icons. Written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/battle/game.h"
#include "tests/sdl/offscreen_session.h"

namespace {

// Depth-first: the first node for which `match` holds.
eng::Node* FindNode(eng::Node* node, const std::function<bool(eng::Node*)>& match) {
    if (node == nullptr) return nullptr;
    if (match(node)) return node;
    for (const auto& child : node->getChildren()) {
        if (eng::Node* found = FindNode(child.get(), match)) return found;
    }
    return nullptr;
}

Game* RunningGame() {
    return dynamic_cast<Game*>(FindNode(eng::Director::getInstance()->getRunningScene(),
                                        [](eng::Node* n) { return dynamic_cast<Game*>(n) != nullptr; }));
}

// The design-space centre of a node.
eng::Vec2 CentreOf(eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
}

class BattleArtScreenshot : public OffscreenSessionTest {
protected:
    void Tap(const eng::Vec2& at) {
        session_->touchBegan(at.x, at.y);
        session_->touchEnded(at.x, at.y);
    }
    // Taps the first shown button drawn with `picture`; false when there is none.
    bool TapButton(const std::string& picture) {
        eng::Node* button = FindNode(eng::Director::getInstance()->getRunningScene(), [&](eng::Node* n) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(n);
            return item != nullptr && item->isVisible() && item->getNormalImage() != nullptr &&
                   item->getNormalImage()->getPictureName() == picture;
        });
        if (button == nullptr) return false;
        Tap(CentreOf(button));
        return true;
    }
    bool CloseGuide() { return TapButton("Word_Nextbt.png"); }
    // Guide windows can follow one another; a few at most.
    void CloseGuides() {
        for (int i = 0; i < 8 && CloseGuide(); ++i) Run(0.5);
    }
};

TEST_F(BattleArtScreenshot, AMinuteOfTheFirstBattle) {
    eng::Director::getInstance()->replaceScene(Game::createScene());
    for (int half = 0; half < 120; ++half) {
        Run(0.5);
        CloseGuide();
    }
    Game* game = RunningGame();
    ASSERT_NE(game, nullptr);
    for (eng::Sprite* unit : {game->GetWoman(), game->GetSummon(), game->GetCircle()}) {
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->isVisible());
        const eng::Vec2 at = CentreOf(unit);
        EXPECT_TRUE(at.x > 0 && at.x < 394 && at.y > 357 && at.y < 700) << unit->getPictureName() << " is off the field";
    }
    Shoot("battle_one_minute");

    // Each deck list, from the main buttons 78.5 apart along the bottom.
    for (int list = 1; list <= 5; ++list) {
        CloseGuides();
        Tap(eng::Vec2(39.0f + 78.5f * static_cast<float>(list - 1), 24.0f));
        Run(1.0);
        CloseGuides();
        Shoot("battle_list" + std::to_string(list));
    }
    ASSERT_TRUE(TapButton("Pause.png"));
    Run(0.5);
    Shoot("battle_pause");
}

}  // namespace
