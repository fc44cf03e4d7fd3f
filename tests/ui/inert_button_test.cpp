// A row button that cannot be used rests on the pressed picture; it is drawn
// darker, with every text on it, so the player never takes it for a button
// being pressed. One that can be used is drawn as its picture is.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/sprite.h"
#include "game/economy/skill_manager.h"
#include "game/economy/stat_manager.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/treasure_data.h"
#include "tests/ui/deck_fixture.h"

namespace {

const char* const kPressed = "buy_btn_t.png";

// How a row button is drawn: the picture it rests on and the colours its
// picture and its texts are drawn with.
struct ButtonLook {
    std::string picture;
    eng::Color3B shown;
    std::vector<std::pair<eng::Color3B, eng::Color3B>> texts;  // drawn with, own colour
    std::string what;                                           // the texts, for messages
};

bool Dimmed(const eng::Color3B& c) { return c.r <= 160 && c.g <= 160 && c.b <= 160; }

class InertButtonTest : public DeckFixture {
protected:
    // Every row button of the shown list, with its caption and price. (The
    // countdown over a waiting button is not its own: it stays bright, it is
    // what the player reads there.)
    std::vector<ButtonLook> Buttons() const {
        std::vector<eng::Node*> resting;
        Collect(deck_, [](eng::Node* n) {
            if (auto* item = dynamic_cast<eng::MenuItemImage*>(n)) return item->getNormalImage() != nullptr;
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            return sprite && sprite->getPictureName() == kPressed &&
                   dynamic_cast<eng::MenuItemImage*>(sprite->getParent()) == nullptr;
        }, &resting);

        std::vector<ButtonLook> out;
        for (eng::Node* node : resting) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(node);
            const eng::Sprite* face = item ? item->getNormalImage() : static_cast<eng::Sprite*>(node);
            if (face->getPictureName().rfind("buy_btn", 0) != 0) continue;
            ButtonLook look{face->getPictureName(), face->getDisplayedColor(), {}, ""};
            std::vector<eng::Node*> labels;
            Collect(node, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n) != nullptr; }, &labels);
            for (eng::Node* n : labels) {
                look.texts.emplace_back(n->getDisplayedColor(), n->getColor());
                look.what += " \"" + static_cast<eng::Label*>(n)->getString() + "\"";
            }
            out.push_back(look);
        }
        return out;
    }
};

TEST_F(InertButtonTest, EveryListDrawsItsInertButtonsDarkerAndTheOthersAsTheyAre) {
    struct List {
        const char* name;
        std::function<void()> show, hide;
    };
    const List lists[] = {
        {"heroes", [this] { StatManager::getInstance()->ShowStatList(deck_); },
         [] { StatManager::getInstance()->HideStatList(); }},
        {"monsters", [this] { SkillManager::getInstance()->ShowSkillList(deck_); },
         [] { SkillManager::getInstance()->HideSkillList(); }},
        {"treasure", [this] { TreasureManager::getInstance()->ShowTreasureList(deck_); },
         [] { TreasureManager::getInstance()->HideTreasureList(); }},
        {"quests", [this] { QuestManager::getInstance()->ShowQuestList(deck_); },
         [] { QuestManager::getInstance()->HideQuestList(); }},
        {"shop", [this] { ShopManager::getInstance()->ShowShopList(deck_); },
         [] { ShopManager::getInstance()->HideShopList(); }},
    };
    SkillData* skills = SkillManager::getInstance()->GetSkillData();
    TreasureData* treasures = TreasureManager::getInstance()->GetTreasureData();
    for (const bool rich : {false, true}) {
        // Poor: nothing payable and the changes still cooling. Rich: all payable and ready.
        wallet_->nGold = rich ? 1e12 : 0;
        wallet_->nGem = rich ? 100000 : 0;
        wallet_->nDevil = rich ? 100000 : 0;
        wallet_->bManOpen = wallet_->bWomanOpen = skills->bMonsterOpen = rich;
        for (const auto& item : treasures->arTreasureList) item->bEnable = true;
        int inert = 0;
        for (const List& list : lists) {
            SCOPED_TRACE(std::string(list.name) + (rich ? ", rich" : ", poor"));
            list.show();
            for (const ButtonLook& b : Buttons()) {
                SCOPED_TRACE(b.picture + b.what);
                const bool isInert = b.picture == kPressed;
                inert += isInert;
                EXPECT_EQ(Dimmed(b.shown), isInert);
                for (const auto& [drawn, own] : b.texts) {
                    if (isInert) {
                        EXPECT_TRUE(Dimmed(drawn)) << "a text on an inert button";
                    } else {
                        EXPECT_EQ(drawn, own) << "a text on a usable button";
                    }
                }
            }
            list.hide();
        }
        if (!rich) {
            EXPECT_GT(inert, 0) << "the poor player's lists show inert buttons";
        }
    }
}

// The pressed picture of a usable button stays as bright as it is drawn, so a
// press and an inert button look apart.
TEST_F(InertButtonTest, ALevelUpTurnsFromDarkToNormalOnceGoldSufficesAndItsPressStaysBright) {
    StatManager* stats = StatManager::getInstance();
    wallet_->nGold = 0;
    stats->ShowStatList(deck_);
    eng::Node* row = Row(100 + STAT_TYPE_MAN_HP);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ButtonIn(row), nullptr);
    std::vector<eng::Node*> faces;
    Collect(row, [](eng::Node* n) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        return sprite && sprite->getPictureName() == kPressed;
    }, &faces);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(Dimmed(faces.front()->getDisplayedColor()));

    wallet_->nGold = 1e6;
    stats->CheckBtnEnable();  // the once-a-second check
    row = Row(100 + STAT_TYPE_MAN_HP);
    auto* button = dynamic_cast<eng::MenuItemImage*>(ButtonIn(row));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalImage()->getPictureName(), "buy_btn.png");
    EXPECT_EQ(button->getNormalImage()->getDisplayedColor(), eng::Color3B::WHITE);
    button->selected();
    EXPECT_EQ(button->getSelectedImage()->getPictureName(), kPressed);
    EXPECT_EQ(button->getSelectedImage()->getDisplayedColor(), eng::Color3B::WHITE);
    button->unselected();

    wallet_->nGold = 0;
    stats->CheckBtnEnable();
    EXPECT_EQ(ButtonIn(Row(100 + STAT_TYPE_MAN_HP)), nullptr) << "spent again: inert again";
}

}  // namespace
