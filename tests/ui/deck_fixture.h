#pragma once
// Every record loaded from a fresh store, and a deck-sized host at the bottom
// of a running scene for the lists of the battle scene's deck. Shared by the
// stat, treasure, quest and shop tests.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/app/application.h"
#include "game/common/kestu_common.h"
#include "game/common/random_source.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/stat_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/stat_data.h"
#include "game/ui/game_helper.h"
#include "game/ui/scroll_layer.h"
#include "tests/ui/ui_fixture.h"

#ifdef ZD_HAVE_SDL
#include "engine/platform/sdl/sdl_renderer.h"
#endif

class DeckFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Application::InitSetting();
        wallet_ = StatManager::getInstance()->GetStatData();
        logic_ = GameLogicManager::getInstance()->GetGameLogicData();
        auto host = eng::Node::create();
        host->setContentSize(eng::Size(394.0f, 357.0f));
        deck_ = host.get();
        scene_->addChild(host);
    }

    void TearDown() override {
        StatManager::getInstance()->HideStatList();
        TreasureManager::getInstance()->HideTreasureList();
        QuestManager::getInstance()->HideQuestList();
        ShopManager::getInstance()->HideShopList();
        GameLogicManager::getInstance()->ClearGameModes();
#ifdef ZD_HAVE_SDL
        if (sdl_) eng::Director::getInstance()->setRenderer(nullptr);
#endif
        UiFixture::TearDown();
    }

    // GetRandom(low, high) answers low + draw for each scripted draw, then low.
    static void ScriptDraws(std::initializer_list<uint32_t> draws) {
        KestuCommon::getInstance()->SetRandomSource(std::make_unique<ScriptedRandomSource>(draws));
    }

    // What a button handler receives: a node with the button's tag.
    static eng::RefPtr<eng::Node> Sender(int tag) {
        auto node = eng::Node::create();
        node->setTag(tag);
        return node;
    }

    eng::Node* Content() const { return FindByTag(deck_, 51); }
    eng::Node* Row(int tag) const { return Content() ? Content()->getChildByTag(tag) : nullptr; }

    // Block tags of the shown list from the top down.
    std::vector<int> BlockOrder() const {
        std::vector<eng::Node*> blocks;
        for (const auto& child : Content()->getChildren()) blocks.push_back(child.get());
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](eng::Node* a, eng::Node* b) { return a->getPositionY() > b->getPositionY(); });
        std::vector<int> tags;
        for (eng::Node* block : blocks) tags.push_back(block->getTag());
        return tags;
    }

    // The first active button under root, or null.
    static eng::MenuItem* ButtonIn(eng::Node* root) {
        if (!root) return nullptr;
        std::vector<eng::Node*> items;
        Collect(root, [](eng::Node* n) { return dynamic_cast<eng::MenuItem*>(n) != nullptr; }, &items);
        return items.empty() ? nullptr : static_cast<eng::MenuItem*>(items.front());
    }

    static std::vector<std::string> TextsIn(eng::Node* root) {
        std::vector<std::string> texts;
        if (!root) return texts;
        std::vector<eng::Node*> labels;
        Collect(root, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n) != nullptr; }, &labels);
        for (eng::Node* label : labels) texts.push_back(static_cast<eng::Label*>(label)->getString());
        return texts;
    }

    static bool HasText(eng::Node* root, const std::string& text) {
        const std::vector<std::string> texts = TextsIn(root);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static bool HasPicture(eng::Node* root, const std::string& picture) {
        if (!root) return false;
        std::vector<eng::Node*> found;
        Collect(root, [&picture](eng::Node* n) {
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            return sprite && sprite->getPictureName() == picture;
        }, &found);
        return !found.empty();
    }

    // Taps the first active button of a block, scrolled into view first when
    // it is out of it; false when it has none.
    bool TapButtonOf(eng::Node* block) {
        eng::MenuItem* button = ButtonIn(block);
        if (!button) return false;
        if (!GameHelper::getInstance()->rcScrollArea.containsPoint(CentreOf(button))) {
            auto* scroll = dynamic_cast<ScrollLayer*>(FindByTag(deck_, 52));
            if (scroll) scroll->GetScrollView()->setContentOffset(eng::Vec2(0.0f, -block->getPositionY()));
        }
        const eng::Vec2 at = CentreOf(button);
        if (!GameHelper::getInstance()->rcScrollArea.containsPoint(at)) return false;
        Touches()->tap(at);
        return true;
    }

#ifdef ZD_HAVE_SDL
    // For people to look at: the deck as the player sees it, written to
    // <build>/screenshots/<name>.
    void Screenshot(const std::string& name) {
        eng::Director* director = eng::Director::getInstance();
        if (!sdl_) {
            director->setDesignResolutionSize(394, 700, eng::ResolutionPolicy::EXACT_FIT);
            auto renderer = eng::sdl::SdlRenderer::createOffscreen(394, 700);
            ASSERT_TRUE(renderer);
            sdl_ = renderer.get();
            director->setRenderer(std::move(renderer));
            auto deck = KestuCommon::GetSprite("Deck.png");
            deck->setAnchorPoint(eng::Vec2(0.0f, 0.0f));
            deck_->addChild(deck, -1);
        }
        const std::string dir = std::string(ZD_BINARY_DIR) + "/screenshots";
        std::filesystem::create_directories(dir);
        Frames(1);
        EXPECT_TRUE(sdl_->capture(dir + "/" + name)) << name;
    }

    eng::sdl::SdlRenderer* sdl_ = nullptr;
#endif

    StatData* wallet_ = nullptr;
    GameLogicData* logic_ = nullptr;
    eng::Node* deck_ = nullptr;
};
