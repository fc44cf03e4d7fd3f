// A battle an opened list holds says so on its field, in a line under which the
// field is dimmed, for as long as it waits for the player's tap and nothing
// is over the field; the line goes the moment the battle runs again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/menu.h"
#include "game/online/ad_manager.h"
#include "tests/hud/hud_fixture.h"

namespace {

class HeldFieldTest : public HudTest {
protected:
    // The line as shown on the scene, or null.
    eng::Label* Line() const {
        eng::Node* field = game_->getChildByTag(Game::kTagHeldField);
        if (field == nullptr || !field->isVisibleInTree()) return nullptr;
        return dynamic_cast<eng::Label*>(
            Find(field, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n) != nullptr; }));
    }
    bool Shown() const { return Line() != nullptr; }

    void TapField() {
        eng::EventDispatcher* input = director()->getEventDispatcher();
        input->dispatchTouchBegan(0, eng::Vec2(250, 450));
        input->dispatchTouchEnded(0, eng::Vec2(250, 450));
    }

    // A list opened for the first time and its guide read: the list holds the battle.
    void HoldWithList(int list) {
        TapMainButton(list);
        ASSERT_NE(game_->getChildByTag(GameHelper::kTagSelect), nullptr) << "the list's guide";
        game_->CloseTuto(nullptr);
        Step();
        ASSERT_TRUE(game_->IsPaused());
    }
};

TEST_F(HeldFieldTest, EachListThatHoldsTheBattleShowsTheLineOnceItsGuideIsReadUntilATap) {
    UnlockButtons();
    StartBattle();
    StepSeconds(2);
    for (int list : {3, 4, 5}) {
        SCOPED_TRACE(list);
        TapMainButton(list);
        ASSERT_TRUE(game_->IsPaused());
        EXPECT_FALSE(Shown()) << "the guide's window is over the field";
        game_->CloseTuto(nullptr);
        EXPECT_FALSE(Shown()) << "no frame has run since";
        Step();
        ASSERT_TRUE(Shown());
        EXPECT_EQ(Line()->getString(), "Tap the road to fight on");
        StepSeconds(3);
        EXPECT_TRUE(Shown()) << "it stays while the battle waits";

        TapField();
        EXPECT_FALSE(game_->IsPaused());
        EXPECT_FALSE(Shown()) << "gone the moment the battle runs";
        StepSeconds(1);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(HeldFieldTest, TheHeroesAndMonstersListsLetTheHeldBattleGoAndTheLineWithIt) {
    UnlockButtons();
    StartBattle();
    const struct {
        int holding, going;
    } cases[] = {{3, 1}, {4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.going);
        HoldWithList(c.holding);
        ASSERT_TRUE(Shown());
        TapMainButton(c.going);
        if (GameHelper::getInstance()->bPopupOpen) game_->CloseTuto(nullptr);  // its own guide, the first time
        Step();
        EXPECT_FALSE(game_->IsPaused());
        EXPECT_FALSE(Shown());
    }
}

// A popup or window over the held field hides the line for as long as it is up,
// also those that stop every frame; the line is back once it goes, the battle
// still held.
TEST_F(HeldFieldTest, NoLineUnderAPopupOrWindowOverTheHeldField) {
    UnlockButtons();
    StartBattle();
    HoldWithList(3);
    GameHelper* helper = GameHelper::getInstance();
    auto button = [] { return eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"); };
    struct Cover {
        const char* name;
        std::function<void()> open, close;
    };
    const Cover covers[] = {
        {"pause popup", [&] { helper->PausePopup(game_, false); }, [&] { helper->PauseRight(nullptr); }},
        {"exit popup (back key)", [&] { game_->onKeyReleased(eng::KeyCode::BACK, nullptr); },
         [&] { helper->PauseRight(nullptr); }},
        {"settings popup", [&] { helper->SettingPopup(game_); }, [&] { helper->SettingClose(nullptr); }},
        {"question that stops the game", [&] { helper->SelectPopup(game_, "?", true, button(), nullptr); },
         [&] { helper->ClosePopup(nullptr); }},
        {"question over a running game", [&] { helper->SelectPopup(game_, "?", false, button(), nullptr); },
         [&] { helper->ClosePopup(nullptr); }},
        {"games-service popup", [&] { helper->GoogleGamePopup(game_); }, [&] { helper->GoogleGameClose(nullptr); }},
        {"another list's guide", [&] { TapMainButton(4); }, [&] { game_->CloseTuto(nullptr); }},
        {"a story window", [&] { game_->ShowMessage(1); }, [&] { game_->CloseTuto(nullptr); }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Shown());
        c.open();
        Step();
        EXPECT_FALSE(Shown());
        c.close();
        Step();
        EXPECT_TRUE(game_->IsPaused()) << "closing it does not let the battle go";
        EXPECT_TRUE(Shown());
    }
}

// Only a list's hold asks for a tap: a rewarded video pauses the battle too, and
// its end lets it go by itself.
TEST_F(HeldFieldTest, NoLineInPlayOrForTheVideosPause) {
    UnlockButtons();
    SeeEveryListGuide();
    StartBattle();
    // Normal play with every list opened: nothing holds the battle.
    for (int list : {1, 2, 3, 4, 5, 1}) {
        TapMainButton(list);
        if (GameHelper::getInstance()->bPopupOpen) game_->CloseTuto(nullptr);
        StepSeconds(2);
        EXPECT_FALSE(Shown()) << list;
    }
    AdManager* ads = AdManager::getInstance();
    ads->ShowVideoAd(1);
    StepSeconds(1);
    ASSERT_TRUE(game_->IsPaused());
    EXPECT_FALSE(Shown());
    texts_.answer("FinishRewardVideo", "1");
    ads->CheckVideoReward();
    EXPECT_FALSE(game_->IsPaused());
    Step();
    EXPECT_FALSE(Shown());
}

// A list opened during a magic holds the battle at the first tick after it: the
// line comes with that hold, and stays under a video started from the held list
// only to go with the battle when the video ends.
TEST_F(HeldFieldTest, AHoldDeferredByAMagicShowsTheLineAtTheTickThatLandsIt) {
    UnlockButtons();
    SeeEveryListGuide();
    guides()->bFirstsh = false;  // one guide unread: the lists still hold the battle
    StartBattle();
    Hud().SetMagic(true);
    TapMainButton(3);
    ASSERT_TRUE(Hud().PendingPause());
    StepSeconds(1);
    EXPECT_FALSE(Shown()) << "the battle runs until the magic ends";
    Hud().SetMagic(false);
    StepSeconds(0.6);
    ASSERT_TRUE(game_->IsPaused());
    EXPECT_TRUE(Shown());

    AdManager* ads = AdManager::getInstance();
    ads->ShowVideoAd(1);
    Step();
    EXPECT_FALSE(Shown()) << "the video is over the field";
    texts_.answer("FinishRewardVideo", "1");
    ads->CheckVideoReward();
    Step();
    EXPECT_FALSE(game_->IsPaused());
    EXPECT_FALSE(Shown());
}

}  // namespace
