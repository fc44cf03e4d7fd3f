/*
 * Tests the title scene from its opening to the battle that replaces it, along with its sign-in
 * button, popups and back key. Some tests launch the whole app and play through the intro; the
 * others put records, flags and host answers in place and then open a title directly with
 * OpenTitle. That order matters, because the scene is created from the state it finds. Time passes
 * only when a test steps frames, so delays are checked by looking just before and just after the
 * expected moment. Results are read from the running scene, the shared game records, the recorded
 * sounds and the calls the test host received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/economy/skill_manager.h"
#include "game/persistence/game_logic_data.h"
#include "game/persistence/monster_item.h"
#include "game/ui/top_layer.h"
#include "tests/scenes/scene_fixture.h"

namespace {

class TitleTest : public SceneTest {
protected:
    // Tests that open a title without Launch write to the records straight away, so the settings
    // are initialised here, after the base fixture is up.
    void SetUp() override {
        SceneTest::SetUp();
        Application::InitSetting();
    }
    // A title scene on the records as they stand; "bIntro" set skips the story.
    Main* OpenTitle(bool introSeen = true) {
        // The flag goes in before the scene is created, and the replaced scene runs only after a
        // step. The result is null when something other than a title is running by then.
        Data()->bIntro = introSeen;
        director()->replaceScene(Main::createScene());
        Step();
        return Running<Main>();
    }
    // Counts over the whole recording, so the expected numbers in a test add up from one tap to
    // the next.
    static size_t Plays(const std::string& file) {
        const auto& effects = eng::Audio::instance().recording()->effects;
        return static_cast<size_t>(
            std::count_if(effects.begin(), effects.end(), [&](const auto& e) { return e.file == file; }));
    }
    static GameLogicData* Logic() { return GameLogicManager::getInstance()->GetGameLogicData(); }
};

TEST_F(TitleTest, AFirstLaunchPlaysTheStoryThenTheTitleAndStartOpensTheBattle) {
    Launch();
    Main* title = PlayToTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(helper()->bTitleActive);
    EXPECT_EQ(helper()->pMain, title);

    // The story first; its start button comes 8 s in.
    EXPECT_EQ(title->GetStartButton(), nullptr);
    EXPECT_EQ(title->GetTopLayer(), nullptr);
    EXPECT_NE(LabelWith(title, "intro1"), nullptr);
    // 7.9 s and then 0.2 s more bracket the 8 s mark: no button at 7.9, a button at 8.1.
    StepSeconds(7.9);
    EXPECT_EQ(title->GetStoryStartButton(), nullptr);
    StepSeconds(0.2);
    ASSERT_NE(title->GetStoryStartButton(), nullptr);
    EXPECT_EQ(title->GetStoryStartButton()->getParent()->getTag(), Main::kTagStoryStartMenu);
    EXPECT_EQ(LabelWith(title->GetStoryStartButton(), "Game Start")->getParent(), title->GetStoryStartButton());

    Tap(title->GetStoryStartButton());
    EXPECT_TRUE(Data()->bIntro);
    EXPECT_EQ(Plays("btn.wav"), 1u);
    EXPECT_EQ(title->getChildByTag(Main::kTagStory), nullptr) << "the story goes with its button";
    ASSERT_NE(title->GetTopLayer(), nullptr);
    EXPECT_TRUE(title->GetTopLayer()->GetTitleMenu()->isVisible());
    ASSERT_NE(title->GetStartButton(), nullptr);
    // Button counts from 0, so asking for number 1 and getting null shows that there is no second
    // one.
    EXPECT_EQ(Button(title, "block_ad_Bt.png", 1), nullptr) << "one start button";
    EXPECT_NE(title->GetLoginButton(), nullptr);

    // The party walks into the portal; start again does nothing.
    Tap(title->GetStartButton());
    // The second tap must add no sound: one for the story button and one for the first start tap
    // make the 2 expected below.
    Tap(title->GetStartButton());
    EXPECT_TRUE(title->IsStarted());
    EXPECT_EQ(Plays("btn.wav"), 2u);
    // The battle has to open between 3.4 and 3.6 s after the tap, so the title must still be
    // running at the first look.
    StepSeconds(3.4);
    ASSERT_NE(Running<Main>(), nullptr);
    StepSeconds(0.2);
    ASSERT_NE(Running<Game>(), nullptr);
    EXPECT_TRUE(helper()->bBattleActive);
    EXPECT_EQ(Data()->nGameCount, 1);
}

TEST_F(TitleTest, PlayToBattleGetsFromALaunchToTheBattle) {
    Launch();
    Game* game = PlayToBattle();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Game::Current(), game);
    // A later launch has seen the story: the title screen comes at once.
    SaveAll();
    // Launch builds a new app on the store, so the seen story and the first game's count get here
    // only through the SaveAll before it. That is why the count ends at 2.
    Launch();
    Main* title = PlayToTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->GetStartButton(), nullptr);
    // The title is already running, so PlayToBattle skips the intro and goes straight to the start
    // button.
    EXPECT_NE(PlayToBattle(), nullptr);
    EXPECT_EQ(Data()->nGameCount, 2);
}

TEST_F(TitleTest, TheStartResetsTheStageCountersAndHeals) {
    Main* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    Logic()->nStageZombieNum = 37;
    // Neither this 4 nor the 99 below could pass the checks at the end, so a start that left them
    // alone would fail.
    Logic()->nPointZombie = 4;
    Logic()->nStagePointType = 99;
    Tap(title->GetStartButton());
    StepSeconds(3.6);
    ASSERT_NE(Running<Game>(), nullptr);
    EXPECT_EQ(Logic()->nPointZombie, 0);
    EXPECT_GE(Logic()->nStagePointType, 1);
    EXPECT_LE(Logic()->nStagePointType, 30);
}

TEST_F(TitleTest, OnlyOpenedMonstersJoinTheStart) {
    std::map<std::string, bool> opened;  // picture stem -> open
    // Slots 1 and 2 are opened and 3 to 5 closed before the title is created. The picture stems
    // link each monster to its sprite later on.
    for (int slot = 1; slot <= 5; ++slot) {
        MonsterItem* monster = SkillManager::getInstance()->GetMonsterItem(slot);
        ASSERT_NE(monster, nullptr);
        monster->bEnable = slot <= 2;
        opened[monster->strMonsterImg] = monster->bEnable;
    }
    Main* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    std::map<eng::Sprite*, std::string> sprites;
    for (const auto& child : title->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
        if (sprite == nullptr) continue;
        for (const auto& [stem, open] : opened) {
            // rfind from position 0 is a prefix test: the sprite's picture name has to begin with
            // the monster's stem.
            if (sprite->getPictureName().rfind(stem, 0) == 0) sprites[sprite] = stem;
        }
    }
    // All five sprites exist, open or not, and all start out invisible; only the start tells them
    // apart.
    ASSERT_EQ(sprites.size(), 5u);
    for (const auto& [sprite, stem] : sprites) EXPECT_EQ(sprite->getOpacity(), 0) << stem;

    Tap(title->GetStartButton());
    std::map<std::string, int> brightest;
    // 200 frames are about 3.3 s, just short of the change to the battle. The opacity is read
    // before each step, and the loop ends once the title is gone, because the sprites go with it.
    for (int frame = 0; frame < 200; ++frame) {
        for (const auto& [sprite, stem] : sprites) brightest[stem] = std::max<int>(brightest[stem], sprite->getOpacity());
        Step();
        if (Running<Main>() != title) break;
    }
    // The peak is compared and not the last value, so a sprite that fades out again still counts
    // as shown.
    for (const auto& [stem, open] : opened) EXPECT_EQ(brightest[stem], open ? 255 : 0) << stem;
}

TEST_F(TitleTest, TheSignInButtonShowsOnlyWhileSignedOut) {
    // The answer is set before the title opens, and a second title is opened for the other answer,
    // so each one is created in its own sign-in state.
    host_.answer("isSignInGooglePlus", "1");
    Main* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLoginButton(), nullptr);

    host_.answer("isSignInGooglePlus", "0");
    title = OpenTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->GetLoginButton(), nullptr);
    const float startHeight = title->GetStartButton()->getContentSize().height;
    // The button's lower edge sits 73 points above the start button's height: a start button 100
    // high would put it at 173.
    EXPECT_FLOAT_EQ(title->GetLoginButton()->getBoundingBox().getMinY(), startHeight + 73);
    Tap(title->GetLoginButton());
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 1u);
    EXPECT_FALSE(title->IsStarted());
}

TEST_F(TitleTest, AnOpenPopupHoldsTheStartButton) {
    Main* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    helper()->bPopupOpen = true;
    // Calls the handler directly instead of tapping, so the popup flag is the only thing that
    // changes between the two calls.
    title->PlayGame(nullptr);
    EXPECT_FALSE(title->IsStarted());
    helper()->bPopupOpen = false;
    title->PlayGame(nullptr);
    EXPECT_TRUE(title->IsStarted());
}

// Special games restart the battle through the title: nothing is shown and
// the battle opens in the mode that was set.
TEST_F(TitleTest, TheDirectToGameFlagPassesStraightIntoAFreshBattle) {
    struct Case {
        const char* name;
        std::function<void()> setMode;
        std::function<bool()> inMode;
        bool introSeen;
    };
    GameLogicManager* logic = GameLogicManager::getInstance();
    const Case cases[] = {
        {"run game", [&] { logic->SetRunGame(true); }, [&] { return logic->IsRunGame(); }, true},
        {"summon game", [&] { logic->SetSummonGame(true); }, [&] { return logic->IsSummonGame(); }, true},
        {"raid", [&] { logic->SetRaidGame(true); }, [&] { return logic->IsRaidGame(); }, true},
        // The pass-through does not wait behind the story.
        {"story not seen", [&] { logic->SetRunGame(true); }, [&] { return logic->IsRunGame(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::InitSetting();
        Data()->bIntro = c.introSeen;
        director()->replaceScene(Game::createScene());
        Step();
        ASSERT_NE(Running<Game>(), nullptr);
        // Set once the first battle is running, so whatever that opening did to the count drops
        // out and 42 means exactly one more game.
        Data()->nGameCount = 41;

        c.setMode();
        // The flag must be up before the title is created. The first step then makes an empty
        // title the running scene, and the second one brings the battle.
        helper()->bDirectGame = true;
        director()->replaceScene(Main::createScene());
        Step();
        Main* title = Running<Main>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getChildrenCount(), 0u) << "nothing of the title is drawn";
        Step();
        // The old battle went with the title scene, so a battle running now is a fresh one.
        ASSERT_NE(Running<Game>(), nullptr);
        EXPECT_TRUE(c.inMode());
        // The flag is used up by the pass, so the next title opens normally.
        EXPECT_FALSE(helper()->bDirectGame);
        EXPECT_EQ(Data()->nGameCount, 42);
        // Without this, a mode left over from one case could satisfy the check of the next.
        logic->ClearGameModes();
    }
}

TEST_F(TitleTest, EveryEntryIntoTheBattleCountsOneGame) {
    struct Case {
        bool direct;
        int before;
        int after;
    };
    // Both ways in must count alike, also at the top: 9999998 still goes up by one, but 9999999
    // goes to 10 and not to 10000000.
    const Case cases[] = {
        {false, 0, 1},       {true, 0, 1},     {false, 9999998, 9999999},
        {true, 9999998, 9999999}, {false, 9999999, 10}, {true, 9999999, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.direct ? "direct " : "start ") << c.before);
        Application::InitSetting();
        Data()->nGameCount = c.before;
        helper()->bDirectGame = c.direct;
        Main* title = OpenTitle();
        ASSERT_NE(title, nullptr);
        if (!c.direct) Tap(title->GetStartButton());
        // Four seconds cover the start's walk of about 3.5 s; the direct way needs only a step or
        // so.
        ASSERT_TRUE(StepUntil([] { return Running<Game>() != nullptr; }, 4.0));
        EXPECT_EQ(Data()->nGameCount, c.after);
    }
}

TEST_F(TitleTest, TheBackKeyClosesTheTopPopupOrOpensTheExitPopup) {
    Main* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    struct Case {
        const char* name;
        int tag;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"settings", GameHelper::kTagSetting, [&] { helper()->SettingPopup(title); }},
        {"toast", GameHelper::kTagToast, [&] { helper()->ToastPopup(title, "x", 5); }},
        {"cloud", GameHelper::kTagGoogleOrCloud, [&] { helper()->CloudPopup(title); }},
    };
    // One key press must close the popup and do nothing else, so the exit popup may not appear in
    // the same go. All cases share one title, and each has to leave it without popups for the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_NE(title->getChildByTag(c.tag), nullptr);
        Back();
        EXPECT_EQ(title->getChildByTag(c.tag), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
        EXPECT_EQ(GameHelper::FindPopup(title, GameHelper::kTagPause), nullptr) << "one step per key";
    }

    // With nothing left to close, the key opens the exit popup and pauses the director; the next
    // press closes it and resumes. The keys go directly to the dispatcher, so they arrive without
    // a frame being stepped.
    Back();
    ASSERT_NE(GameHelper::FindPopup(title, GameHelper::kTagPause), nullptr);
    EXPECT_NE(LabelWith(title, "Finish"), nullptr) << "the exit popup";
    EXPECT_TRUE(director()->isPaused());
    Back();
    EXPECT_EQ(GameHelper::FindPopup(title, GameHelper::kTagPause), nullptr);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(TitleTest, TheTitleRecordsTheBestStageAndCancelsTheReminder) {
    Logic()->nBestStage = 57;
    // Drops the calls recorded so far, so the counts below belong to this one title.
    host_.clear();
    ASSERT_NE(OpenTitle(), nullptr);
    // An assertion and not an expectation, because the next line reads the arguments of that call.
    ASSERT_EQ(host_.count("RecordScore"), 1u);
    EXPECT_EQ(host_.lastCall("RecordScore")->args[0], "57");
    EXPECT_EQ(host_.lastCall("cancelLocalNotification")->args, (std::vector<std::string>{"1"}));
    EXPECT_EQ(host_.count("HideMiddleAd"), 1u);
}

}  // namespace
