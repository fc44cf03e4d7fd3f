// The battle scene's tutorial script, its windows, speech balloons and idle
// chatter, played on a real battle scene.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/common/random_source.h"
#include "game/persistence/dictionary.h"
#include "tests/hud/hud_fixture.h"
#include "tests/legibility/text_boxes.h"

namespace {

// Tutorial windows and story windows share this tag, so the helpers below find both kinds.
constexpr int kTagWindow = 6;
constexpr int kTagBalloon = 74;
constexpr int kTagSummonHint = 60;

// Every draw is the same, so each line's number is known: 9 picks "...3" of
// seven lines, "...2" of four, two or eight.
class SameDraw : public RandomSource {
public:
    uint32_t Next() override { return 9; }
};

// Drives a real battle scene and reads its windows and balloons back from the node tree. Guide
// progress lives in the shared guides() record, so a test sets it before the battle starts to
// choose where the script begins.
class TutorialTest : public HudTest {
protected:
    // A first game: no guide read yet.
    void SetUp() override {
        // The base set-up goes first so that the flags cleared here are not overwritten by it.
        HudTest::SetUp();
        guides()->bFirstStart = guides()->bFirstStart2 = guides()->bFirstStage3 = false;
        guides()->nRunGameGuide = guides()->nRunGameGuide2 = 0;
    }

    // Windows can stack, so the loop runs to the end and keeps the last match, which is the newest
    // one. Null means no window is open.
    eng::Node* Window() const {
        eng::Node* top = nullptr;
        for (const auto& child : game_->getChildren()) {
            if (child->getTag() == kTagWindow) top = child.get();
        }
        return top;
    }
    static eng::Label* FirstLabel(eng::Node* root) {
        return dynamic_cast<eng::Label*>(Find(root, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n); }));
    }
    static std::string TextOf(eng::Node* root) {
        eng::Label* label = FirstLabel(root);
        return label != nullptr ? label->getString() : "";
    }
    static eng::MenuItemImage* NextButton(eng::Node* window) {
        return dynamic_cast<eng::MenuItemImage*>(
            Find(window, [](eng::Node* n) { return dynamic_cast<eng::MenuItemImage*>(n) != nullptr; }));
    }
    // Taps the real button of the top window instead of calling CloseTuto, so the input path is
    // tested too. A window must be open.
    void CloseWindow() { Tap(NextButton(Window())); }
    size_t WindowCount() const {
        return std::count_if(game_->getChildren().begin(), game_->getChildren().end(),
                             [](const eng::RefPtr<eng::Node>& n) { return n->getTag() == kTagWindow; });
    }

    // Plays on, reading and closing every window that opens; the texts come
    // back in order (the test host answers a key with the key itself). Taps
    // the summoner whenever its "touch" guide shows.
    std::vector<std::string> PlayReadingWindows(double seconds) {
        // Time is counted in frames of a sixtieth of a second: 20 seconds are 1200 frames. The
        // window is looked for before each step, so one already open at the call is read as well.
        // At most one window is closed per frame, and stacked ones come back newest first.
        std::vector<std::string> shown;
        for (int frame = static_cast<int>(seconds * 60); frame > 0; --frame) {
            if (eng::Node* window = Window()) {
                shown.push_back(TextOf(window));
                CloseWindow();
            }
            // The summoner can be missing, and the hint is a child of its sprite. Without this tap
            // the script would stop at the "touch" guide and the later texts would not come.
            eng::Sprite* summoner = game_->GetSummon();
            if (summoner != nullptr && summoner->getChildByTag(kTagSummonHint) != nullptr) Tap(summoner);
            Step();
        }
        return shown;
    }

    // A battle past its stage banner on a game that has seen the opening guides.
    Game* StartPastTheOpening() {
        // Both flags must be set before the battle starts, or the opening windows would come up
        // and stop it during the three seconds.
        guides()->bFirstStart = guides()->bFirstStart2 = true;
        StartBattle();
        StepSeconds(3.0);
        return game_;
    }

    // A circle no wave can break, so a stage runs as long as the test needs.
    static void HoldTheCircle() {
        StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e12;
    }

    // Leaves out windows that are not part of the script, such as stories. Order and repeats are
    // kept, so a guide shown twice still fails the comparison.
    static std::vector<std::string> OnlyScript(const std::vector<std::string>& shown) {
        static const std::vector<std::string> kScript = {"tuto_first",   "tuto_touch",    "tuto_summon",
                                                         "tuto_summon2", "tuto_summon3",  "tuto_summon_m",
                                                         "tuto_summon4", "tuto_last"};
        std::vector<std::string> out;
        for (const auto& text : shown) {
            if (std::find(kScript.begin(), kScript.end(), text) != kScript.end()) out.push_back(text);
        }
        return out;
    }

    // True when the figure holds a balloon not seen by an earlier call.
    static bool NewBalloon(eng::Node* figure) {
        // The mark is the node's own name. A new line brings a new node without the mark, so the
        // same balloon counts once however often it is looked at.
        eng::Node* balloon = figure->getChildByTag(kTagBalloon);
        if (balloon == nullptr || balloon->getName() == "seen") return false;
        balloon->setName("seen");
        return true;
    }

    // Accepts a null figure. The text is written only when there is a balloon; otherwise the
    // caller's string stays as it was.
    static bool Balloon(eng::Node* figure, std::string* text = nullptr) {
        eng::Node* balloon = figure != nullptr ? figure->getChildByTag(kTagBalloon) : nullptr;
        if (balloon != nullptr && text != nullptr) *text = TextOf(balloon);
        return balloon != nullptr;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The script

TEST_F(TutorialTest, AFirstGameRunsTheGuidesInOrderAndStoresThem) {
    stage()->nStage = stage()->nBestStage = 2;  // the summoner's guides start at stage 2
    HoldTheCircle();
    StartBattle();
    const std::vector<std::string> shown = OnlyScript(PlayReadingWindows(20.0));
    EXPECT_EQ(shown, (std::vector<std::string>{"tuto_first", "tuto_touch", "tuto_summon", "tuto_summon2",
                                               "tuto_summon3"}));
    // The counter stores how far the summoner's guides have come, and the next launch goes on from
    // this number.
    EXPECT_EQ(guides()->nSummonGuide, 4);
    EXPECT_EQ(game_->GetSummon()->getChildByTag(kTagSummonHint), nullptr) << "the tap took the hint away";

    Application::SaveDataAll();
    // Reads the saved text itself, so progress that was only kept in memory would fail here.
    auto stored = DictionaryFromJson(StoredText("H_D"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(KestuCommon::GetBoolFromDictionary("bFirstStart", stored.get()));
    EXPECT_TRUE(KestuCommon::GetBoolFromDictionary("bFirstStart2", stored.get()));
    EXPECT_EQ(KestuCommon::GetIntFromDictionary("nSummonGuide", stored.get()), 4);

    // The next launch reads the progress back and shows none of it again;
    // later stages have guides of their own.
    director()->reset();
    Application::InitSetting();
    // Everything below depends on the progress having been loaded, so the test stops here if it
    // was not.
    ASSERT_EQ(guides()->nSummonGuide, 4);
    stage()->nStage = stage()->nBestStage = 7;
    HoldTheCircle();
    StartBattle();
    // From 4, the two remaining summoner guides bring the counter to 6. "tuto_last" has its own
    // flag, bFirstStage3.
    EXPECT_EQ(OnlyScript(PlayReadingWindows(20.0)),
              (std::vector<std::string>{"tuto_last", "tuto_summon_m", "tuto_summon4"}));
    EXPECT_EQ(guides()->nSummonGuide, 6);
    EXPECT_TRUE(guides()->bFirstStage3);
}

TEST_F(TutorialTest, AGuideDueUnderAnOpenWindowOpensOnTheFirstTickAfterIt) {
    guides()->bFirstStart = true;
    StartBattle();
    StepSeconds(3.0);  // past the stage banner
    // Puts the clock just before the tick at which "tuto_touch" is due, then covers the battle
    // with an unrelated window.
    Hud().SetTickCount(9);
    game_->ShowTuto("a reward", TALK_TYPE_GOD, false);
    StepSeconds(3.0);
    EXPECT_EQ(texts_.Asked("tuto_touch"), 0u);
    // The flag must still be unset: a guide marked as read while it could not be shown would be
    // lost for good.
    EXPECT_FALSE(guides()->bFirstStart2);

    CloseWindow();
    // Half a second is enough for one tick after the window has gone.
    StepSeconds(0.5);
    EXPECT_EQ(TextOf(Window()), "tuto_touch");
    EXPECT_TRUE(guides()->bFirstStart2);
}

TEST_F(TutorialTest, TappingTheSummonerBeforeItsGuideAdvancesNothing) {
    stage()->nStage = stage()->nBestStage = 2;
    StartPastTheOpening();
    // The tap comes while the counter is 0, before the hint has been shown, so it must not count
    // as an answer to it.
    Tap(game_->GetSummon());
    StepSeconds(4.0);
    EXPECT_EQ(guides()->nSummonGuide, 0);
    EXPECT_EQ(texts_.Asked("tuto_summon2"), 0u);
}

TEST_F(TutorialTest, TheSecondSummonerGuideWaitsForTheTickWhileAWindowIsUp) {
    stage()->nStage = stage()->nBestStage = 2;
    // At 2 the next guide due is "tuto_summon2".
    guides()->nSummonGuide = 2;
    StartPastTheOpening();
    game_->ShowTuto("a reward", TALK_TYPE_GOD, false);
    // Asking for the guide under an open window does nothing and keeps the counter, so the guide
    // can still come later.
    game_->GuideSummon(0);
    EXPECT_EQ(guides()->nSummonGuide, 2);
    CloseWindow();

    // Not in the run game, the summon game or the message game.
    Hud().SetMsgGame(1);
    game_->GuideSummon(0);
    EXPECT_EQ(guides()->nSummonGuide, 2);
    // Nothing is switched on for the new battle, so it is an ordinary one again.
    RestartBattle([] {});
    StepSeconds(3.0);
    // The guide is tried again by the clock: one tick after 29 it opens without another call to
    // GuideSummon.
    Hud().SetTickCount(29);
    StepSeconds(0.5);
    EXPECT_EQ(TextOf(Window()), "tuto_summon2");
    EXPECT_EQ(guides()->nSummonGuide, 3);
}

TEST_F(TutorialTest, TheSkillGuidesShowWhenTheSkillsWereReadyBeforeTheyCouldBeShown) {
    struct Case {
        const char* name;
        bool readyAtLaunch;  // else they come ready behind the settings popup
    };
    for (const Case c : {Case{"ready when the battle starts after a relaunch", true},
                         Case{"ready behind the settings", false}}) {
        SCOPED_TRACE(c.name);
        director()->reset();
        Application::InitSetting();
        guides()->bFirstSkillMan = guides()->bFirstSkillWoman = false;
        StatManager* stats = StatManager::getInstance();
        // With 0 the past time equals the full cooldown, so the skill is ready at launch. With 1
        // it is one short and becomes ready during the battle.
        const int lead = c.readyAtLaunch ? 0 : 1;
        stats->GetStatData()->nManPastCoolTime = stats->GetManSkillCoolTime() - lead;
        stats->GetStatData()->nWomanPastCoolTime = stats->GetWomanSkillCoolTime() - lead;
        // Saving, resetting and loading again acts out a relaunch, so the cooldowns and the unread
        // guides reach the battle through storage.
        Application::SaveDataAll();
        director()->reset();
        Application::InitSetting();
        // The counts start from zero for this case; otherwise "tuto_man" from the case before
        // would fail the check behind the settings.
        texts_.clear();

        guides()->bFirstStart = guides()->bFirstStart2 = true;
        StartBattle();
        if (!c.readyAtLaunch) {
            // The settings do not stop the battle, but a guide waits for them.
            helper()->SettingPopup(game_);
            // Long enough for the last missing unit of cooldown to pass while the popup is up.
            StepSeconds(3.0);
            EXPECT_EQ(texts_.Asked("tuto_man"), 0u);
            Tap(FindPicture(game_->getChildByTag(GameHelper::kTagSetting), "Pu_Green_Bt.png"));
            ASSERT_EQ(game_->getChildByTag(GameHelper::kTagSetting), nullptr);
        }
        // Both guides must come up within four seconds, in either order.
        const std::vector<std::string> shown = PlayReadingWindows(4.0);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "tuto_man"), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "tuto_woman"), shown.end());
        EXPECT_TRUE(guides()->bFirstSkillMan && guides()->bFirstSkillWoman);

        // The lists are open now.
        TapMainButton(2);
        // Tapping the second button really selects the monster tab, and no "waiting" text is asked
        // for on the way.
        EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_MONSTER);
        EXPECT_EQ(texts_.Asked("waiting"), 0u);
    }
}

// ---------------------------------------------------------------------------
// Windows

// The "touch" guides never lie on one another. The man walks across the woman
// and the summoner while all three guides are up: where two would meet, the
// one that came last shows (the summoner's, then the woman's) and the other
// waits hidden; once he is clear again his shows.
TEST_F(TutorialTest, TouchGuidesNeverStackWhereTheirFiguresMeet) {
    stage()->nStage = stage()->nBestStage = 2;  // the summoner's guide comes at stage 2
    StartPastTheOpening();
    // The order sets the rank: the man's guide first, then the woman's, and last the summoner's,
    // which comes on the tick after 19.
    game_->TouchManFirstGuide();
    game_->TouchWomanFirstGuide();
    Hud().SetTickCount(19);
    // A second of frames lets that tick come. Windows are closed on the way, as an open one would
    // stop the clock.
    for (int frame = 0; frame < 60; ++frame) {
        if (Window() != nullptr) CloseWindow();
        Step();
    }
    eng::Sprite* man = game_->GetMan();
    eng::Sprite* woman = game_->GetWoman();
    eng::Sprite* summoner = game_->GetSummon();
    eng::Node* guides[] = {summoner->getChildByTag(kTagSummonHint), man->getChildByTag(62), woman->getChildByTag(63)};
    for (eng::Node* guide : guides) ASSERT_NE(guide, nullptr);
    eng::Node* summonerGuide = guides[0];
    eng::Node* manGuide = guides[1];
    eng::Node* womanGuide = guides[2];

    // Side to side through each of them, at their own height.
    std::vector<eng::Vec2> path;
    for (const eng::Sprite* other : {woman, summoner}) {
        const eng::Vec2 at = other->getPosition();
        // Steps of 3 from -90 to 90 give 61 places for each figure, 122 in all, so the guides meet
        // gradually and part again.
        for (float dx = -90; dx <= 90; dx += 3) path.emplace_back(at.x + dx, at.y);
    }
    int manHidden = 0;
    for (const eng::Vec2& at : path) {
        SCOPED_TRACE(testing::Message() << "the man at " << at.x << ", " << at.y);
        man->setPosition(at);
        // The man is moved by hand, and a frame must pass before the scene decides anew which
        // guides show.
        Step();
        EXPECT_TRUE(summonerGuide->isVisible()) << "the newest guide always shows";
        for (size_t i = 0; i < std::size(guides); ++i) {
            for (size_t j = i + 1; j < std::size(guides); ++j) {
                // A hidden guide keeps its box, so only pairs that both show are compared.
                if (!guides[i]->isVisible() || !guides[j]->isVisible()) continue;
                EXPECT_EQ(Overlap(WorldBox(guides[i]), WorldBox(guides[j])), 0)
                    << guides[i]->getTag() << " on " << guides[j]->getTag();
            }
        }
        // Here his box counts even while hidden. The woman's guide must be showing: if the
        // summoner's has hidden hers, his has nothing to give way to.
        if (Overlap(WorldBox(manGuide), WorldBox(womanGuide)) > 0 && womanGuide->isVisible()) {
            EXPECT_FALSE(manGuide->isVisible()) << "the woman's came after his";
        }
        manHidden += manGuide->isVisible() ? 0 : 1;
    }
    // Without a single hidden frame the checks above would pass without having tested a meeting.
    EXPECT_GT(manHidden, 0) << "the walk crowded the guides";
    man->setPosition(eng::Vec2(330, 450));
    Step();
    EXPECT_TRUE(manGuide->isVisible()) << "clear of the others, his guide shows again";
}

TEST_F(TutorialTest, AnOpenWindowStopsTheBattleAndTakesEveryTap) {
    // With the buttons unlocked and the list guides read, the tap on the second button below has
    // nothing but the window to stop it.
    UnlockButtons();
    SeeEveryListGuide();
    StartPastTheOpening();
    // A list that stopped the battle (the scene's own pause) stays stopped.
    game_->GamePause();
    game_->ShowTuto("hello", TALK_TYPE_MAN, true);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(helper()->bPopupOpen);
    EXPECT_EQ(NextButton(Window())->getTag(), 1);

    const int tick = game_->GetTickCount();
    const eng::Vec2 man = game_->GetMan()->getPosition();
    StepSeconds(2.0);
    EXPECT_EQ(game_->GetTickCount(), tick) << "the clocks stand still";

    // Emptied so that a sound from one of the swallowed taps would be noticed.
    audio()->effects.clear();
    const eng::Vec2 field(200, 450);
    // The touch is sent straight to the dispatcher, at a place on the field where it would
    // otherwise order the man to walk.
    director()->getEventDispatcher()->dispatchTouchBegan(0, field);
    director()->getEventDispatcher()->dispatchTouchEnded(0, field);
    TapMainButton(2);
    Step();
    EXPECT_TRUE(game_->IsPaused()) << "a tap beside the window does not resume the battle";
    EXPECT_EQ(game_->GetMan()->getPosition(), man);
    EXPECT_EQ(game_->getChildByName("tap_mark"), nullptr);
    EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_STAT);
    EXPECT_TRUE(audio()->effects.empty());

    CloseWindow();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_TRUE(Played("btn1.wav"));
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(game_->IsPaused()) << "closing the window leaves the list's pause alone";
}

TEST_F(TutorialTest, WindowsThatStackAreReadOneByOne) {
    StartPastTheOpening();
    game_->ShowTuto("first", TALK_TYPE_SUMMON, true);
    game_->ShowTuto("second", TALK_TYPE_TREASURE, false);
    ASSERT_EQ(WindowCount(), 2u);
    EXPECT_EQ(TextOf(Window()), "second") << "the newest is on top";

    CloseWindow();
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_EQ(TextOf(Window()), "first");
    // The flag and the pause belong to the whole stack: closing the top window must not start the
    // battle under the one still open.
    EXPECT_TRUE(helper()->bPopupOpen);
    EXPECT_TRUE(director()->isPaused());

    // A story does not open over a window.
    game_->ShowMessage(2);
    EXPECT_EQ(WindowCount(), 1u);

    CloseWindow();
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(TutorialTest, TheBackKeyClosesStackedWindowsOneByOne) {
    StartPastTheOpening();
    game_->ShowTuto("first", TALK_TYPE_SUMMON, true);
    game_->ShowTuto("second", TALK_TYPE_TREASURE, false);
    // One release of the key closes one window, with the same effect on the flag and the pause as
    // tapping its button.
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK);
    EXPECT_EQ(WindowCount(), 1u);
    EXPECT_TRUE(helper()->bPopupOpen);
    EXPECT_TRUE(director()->isPaused());
    director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK);
    EXPECT_EQ(WindowCount(), 0u);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(TutorialTest, ClosingAWindowUnderThePausePopupKeepsTheGameStopped) {
    StartPastTheOpening();
    game_->ShowTuto("a reward", TALK_TYPE_GOD, false);
    // The popup opens over the window, so two things now want the game stopped.
    helper()->PausePopup(game_, false);
    // Called directly because the popup covers the window's button. The pause has to last until
    // PauseRight closes the popup too.
    game_->CloseTuto(nullptr);
    EXPECT_TRUE(director()->isPaused());
    helper()->PauseRight(nullptr);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(TutorialTest, EachSpeakerHasItsPortrait) {
    struct Case {
        int talker;
        const char* portrait;
    };
    // 9 belongs to none of the named speakers and falls back to the portrait of speaker 5.
    const Case cases[] = {{1, "Boy_Front.png"},      {2, "Girl_Front.png"}, {3, "Summon_Front.png"},
                          {4, "Treasure_Front.png"}, {5, "God_Front.png"},  {9, "God_Front.png"}};
    StartPastTheOpening();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talker);
        game_->ShowTuto("words", static_cast<TALK_TYPE>(c.talker), false);
        EXPECT_NE(FindPicture(Window(), c.portrait), nullptr);
        // Closed in each round so that Window() finds this speaker's window next time and not an
        // older one.
        game_->CloseTuto(nullptr);
    }
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(TutorialTest, TheStoryWindowShowsItsMessageAndPauses) {
    StartPastTheOpening();
    game_->ShowMessage(3);
    eng::Node* window = Window();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> texts;
    // The search function returns false for every node, so Find walks the whole window and the
    // labels are collected in tree order.
    Find(window, [&texts](eng::Node* n) {
        if (auto* label = dynamic_cast<eng::Label*>(n)) texts.push_back(label->getString());
        return false;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"ment3_title", "ment3_desc"}));
    eng::Sprite* panel = FindPicture(window, "MessageBg.png");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(FindPicture(panel, "God_Front.png"), nullptr);
    // The button sits in the panel's lower right corner, 5 units in from both edges.
    const eng::Rect next = NextButton(window)->getBoundingBox();
    EXPECT_FLOAT_EQ(next.getMaxX(), panel->getContentSize().width - 5);
    EXPECT_FLOAT_EQ(next.getMinY(), 5);
    EXPECT_TRUE(helper()->bPopupOpen);
    EXPECT_TRUE(director()->isPaused());

    CloseWindow();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_FALSE(director()->isPaused());
}

// ---------------------------------------------------------------------------
// Speech

TEST_F(TutorialTest, ABalloonFadesInStaysAndGoes) {
    StartPastTheOpening();
    game_->ShowMent("Hi!", TALK_TYPE_WOMAN);
    eng::Node* balloon = game_->GetWoman()->getChildByTag(kTagBalloon);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(TextOf(balloon), "Hi!");
    EXPECT_EQ(balloon->getOpacity(), 0);
    // The balloon fades in by 0.4 seconds, starts to fade at 1.4 and is gone after 1.7. The looks
    // are at 0.5 (solid), 1.55 (fading) and 1.8 (gone).
    StepSeconds(0.5);
    EXPECT_EQ(balloon->getOpacity(), 255);
    EXPECT_EQ(FirstLabel(balloon)->getDisplayedOpacity(), 255) << "the text fades with its balloon";
    StepSeconds(1.05);
    EXPECT_LT(balloon->getOpacity(), 255);
    StepSeconds(0.25);
    EXPECT_EQ(game_->GetWoman()->getChildByTag(kTagBalloon), nullptr);
}

TEST_F(TutorialTest, ANewBalloonReplacesTheOldAtOnce) {
    StartPastTheOpening();
    game_->ShowMent("one", TALK_TYPE_MAN);
    StepSeconds(1.0);
    game_->ShowMent("two", TALK_TYPE_MAN);
    int balloons = 0;
    // Counts children by tag, since getChildByTag would hide a second balloon left behind the
    // first.
    for (const auto& child : game_->GetMan()->getChildren()) balloons += child->getTag() == kTagBalloon;
    EXPECT_EQ(balloons, 1);
    std::string text;
    ASSERT_TRUE(Balloon(game_->GetMan(), &text));
    EXPECT_EQ(text, "two");
    // 2.5 seconds after the first line but only 1.5 after the second: a removal left over from the
    // first balloon would already have taken this one away.
    StepSeconds(1.5);
    EXPECT_TRUE(Balloon(game_->GetMan())) << "the second one lives its whole time";
}

TEST_F(TutorialTest, BalloonsSitOverTheirSpeaker) {
    struct Case {
        int talker;
        eng::Sprite* (Game::*figure)() const;
        eng::Vec2 offset;  // from the top centre
    };
    // Speakers 4 and 5 have no figure of their own on the road, so their words appear over the
    // summoner.
    const Case cases[] = {{1, &Game::GetMan, {0, 0}},
                          {2, &Game::GetWoman, {7, 28}},
                          {3, &Game::GetSummon, {-9, 38}},
                          {4, &Game::GetSummon, {-9, 38}},
                          {5, &Game::GetSummon, {-9, 38}}};
    StartPastTheOpening();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.talker);
        eng::Sprite* figure = (game_->*c.figure)();
        figure->setPositionX(180);  // clear of the screen's edges
        game_->ShowMent("words", static_cast<TALK_TYPE>(c.talker));
        eng::Node* balloon = figure->getChildByTag(kTagBalloon);
        ASSERT_NE(balloon, nullptr);
        // The balloon is a child of the figure, so its box is in the figure's own space: the
        // middle is half the width plus offset.x, the bottom is the height plus offset.y.
        const eng::Rect box = balloon->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMidX(), figure->getContentSize().width / 2 + c.offset.x);
        EXPECT_FLOAT_EQ(box.getMinY(), figure->getContentSize().height + c.offset.y);
    }

    // At an edge the balloon moves in just far enough to be read whole.
    const float width = director()->getVisibleSize().width;
    // One place is past the left edge and one near the right. At -20 the balloon's left side must
    // land on 0, at width - 10 its right side on the full width.
    for (float x : {-20.0f, width - 10}) {
        SCOPED_TRACE(x);
        game_->GetSummon()->setPositionX(x);
        game_->ShowMent("words", TALK_TYPE_SUMMON);
        const eng::Node* balloon = game_->GetSummon()->getChildByTag(kTagBalloon);
        const eng::Rect box = balloon->getBoundingBox();
        // The screen's edges are in world space, so the box has to be converted before it can be
        // compared.
        const float left = game_->GetSummon()->convertToWorldSpace(eng::Vec2(box.getMinX(), 0)).x;
        const float right = game_->GetSummon()->convertToWorldSpace(eng::Vec2(box.getMaxX(), 0)).x;
        EXPECT_FLOAT_EQ(x < 0 ? left : right, x < 0 ? 0 : width);
    }

    // The summon game has no man on the road: his line is simply not said.
    RestartBattle([] { logic()->SetSummonGame(true); });
    ASSERT_EQ(game_->GetMan(), nullptr);
    // The call itself is the test: with no man in the scene it has to return without touching a
    // figure.
    game_->ShowMent("words", TALK_TYPE_MAN);
}

// The summoner and the woman stand side by side and their balloons would cover
// each other: the newer speech takes the other's balloon away; a balloon clear of
// the new one stays.
TEST_F(TutorialTest, ANewSpeechTakesAwayTheBalloonItWouldCover) {
    StartPastTheOpening();
    game_->ShowMent("first", TALK_TYPE_WOMAN);
    game_->ShowMent("second", TALK_TYPE_MAN);
    // Well inside a balloon's 1.7 seconds, so the woman's can only be missing because the new
    // speech took it away.
    StepSeconds(0.2);
    game_->ShowMent("third", TALK_TYPE_SUMMON);
    EXPECT_EQ(game_->GetWoman()->getChildByTag(kTagBalloon), nullptr);
    EXPECT_NE(game_->GetSummon()->getChildByTag(kTagBalloon), nullptr);
    EXPECT_NE(game_->GetMan()->getChildByTag(kTagBalloon), nullptr) << "his balloon is clear of the summoner's";

    // Moved apart, both stay.
    game_->GetWoman()->setPositionX(game_->GetSummon()->getPositionX() + 200);
    game_->ShowMent("fourth", TALK_TYPE_WOMAN);
    EXPECT_NE(game_->GetSummon()->getChildByTag(kTagBalloon), nullptr);
    EXPECT_NE(game_->GetWoman()->getChildByTag(kTagBalloon), nullptr);
}

TEST_F(TutorialTest, MonstersChatterOneSecondApart) {
    KestuCommon::getInstance()->SetRandomSource(std::make_unique<SameDraw>());
    // The fixed draw picks the second line, and only that key gets this text, so "Mine!" also
    // proves which line was chosen.
    texts_.texts["undead_talk2"] = "Mine!";
    StartPastTheOpening();
    GameTestAccess access(game_);
    access.AddBattleMonster(4, {150, 440});
    access.AddBattleMonster(5, {200, 460});
    std::vector<eng::Sprite*> monsters;
    // The wave may have brought monsters of its own, so the whole list is taken, in the order that
    // sets each one's delay.
    for (const auto& monster : game_->GetBattleMonsterList()) monsters.push_back(monster.get());
    ASSERT_GE(monsters.size(), 2u);

    game_->ShowMonsterMent();
    // Every balloon is there at once, even for monsters whose turn comes later; the wait only
    // holds back its fading in.
    for (eng::Sprite* monster : monsters) {
        std::string text;
        ASSERT_TRUE(Balloon(monster, &text));
        EXPECT_EQ(text, "Mine!");
        EXPECT_EQ(monster->getChildByTag(kTagBalloon)->getLocalZOrder(), 1000);
    }
    // The i-th balloon waits i seconds, shows from i + 0.4 to i + 1.4 and is
    // gone after i + 1.7.
    double now = 0;
    for (double at : {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5}) {
        // Steps only the difference, so the times in the list are counted from the call. For
        // monster 1 the balloon is clear at 0.5, solid at 1.5 and gone by 3.5; 2.5 falls within
        // its fade out and is not checked.
        StepSeconds(at - now);
        now = at;
        for (size_t i = 0; i < monsters.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "monster " << i << " at " << at);
            eng::Node* balloon = monsters[i]->getChildByTag(kTagBalloon);
            if (at < i) {
                ASSERT_NE(balloon, nullptr);
                EXPECT_EQ(balloon->getOpacity(), 0);
            } else if (at > i + 0.4 && at < i + 1.4) {
                ASSERT_NE(balloon, nullptr);
                EXPECT_EQ(balloon->getOpacity(), 255);
            } else if (at > i + 1.7) {
                EXPECT_EQ(balloon, nullptr);
            }
        }
    }

    // Once the stage is over the monsters keep quiet.
    access.SetStageOver(true);
    game_->ShowMonsterMent();
    for (eng::Sprite* monster : monsters) EXPECT_FALSE(Balloon(monster));
}

// The tick's chatter: at which ticks each figure starts a new line, driven
// tick by tick with every draw fixed.
TEST_F(TutorialTest, IdleChatterKeepsItsSchedule) {
    struct Speaker {
        eng::Sprite* (Game::*figure)() const;
        std::vector<int> ticks;
        std::string line;  // the text of the key drawn
    };
    struct Mode {
        const char* name;
        std::function<void()> enter;
        std::vector<Speaker> speakers;
    };
    // Each key gets a short text of its own, so the balloon tells which line was drawn as well as
    // that something was said.
    texts_.texts.insert({{"summon_normal3", "S3"}, {"woman_normal2", "W2"}, {"man_normal2", "M2"},
                         {"man_game2", "MG2"}, {"woman_game2", "WG2"}});
    // Each figure speaks at multiples of its own number: 27, 34 and 41 in the normal game, 30 and
    // 40 in the run game. The numbers differ, so two figures seldom speak on the same tick.
    const Mode modes[] = {
        {"normal",
         [] {},
         {{&Game::GetSummon, {27, 54, 81}, "S3"}, {&Game::GetWoman, {34, 68}, "W2"}, {&Game::GetMan, {41, 82}, "M2"}}},
        {"run", [] { logic()->SetRunGame(true); }, {{&Game::GetMan, {30, 60}, "MG2"}, {&Game::GetWoman, {40, 80}, "WG2"}}},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        // All guides count as read, because an open window would hold up the ticks.
        guides()->bFirstStart = guides()->bFirstStart2 = true;
        guides()->nRunGameGuide = 3;
        // The mode is switched on as part of the restart, so the battle is built for it from the
        // start.
        RestartBattle(mode.enter);
        StepSeconds(3.0);  // past the stage banner
        KestuCommon::getInstance()->SetRandomSource(std::make_unique<SameDraw>());
        // Counting starts from 0 after the banner, so the ticks heard can be compared directly
        // with the lists above.
        Hud().SetTickCount(0);
        std::vector<std::vector<int>> heard(mode.speakers.size());
        for (const Speaker& speaker : mode.speakers) NewBalloon((game_->*speaker.figure)());  // lines said before
        for (int tick = 1; tick <= 84; ++tick) {
            // Ticks are called by hand with no frames between them, so no balloon runs out; a new
            // line shows as a fresh node without the "seen" mark.
            game_->OneSecRoop(0.5f);
            // One call must be exactly one tick, or the numbers noted below would mean nothing.
            ASSERT_EQ(game_->GetTickCount(), tick);
            for (size_t i = 0; i < mode.speakers.size(); ++i) {
                eng::Sprite* figure = (game_->*mode.speakers[i].figure)();
                std::string text;
                if (!NewBalloon(figure)) continue;
                heard[i].push_back(tick);
                ASSERT_TRUE(Balloon(figure, &text));
                EXPECT_EQ(text, mode.speakers[i].line);
            }
        }
        // 84 ticks reach just past the last expected line, at 82. Comparing whole lists also
        // catches a line too many.
        for (size_t i = 0; i < mode.speakers.size(); ++i) EXPECT_EQ(heard[i], mode.speakers[i].ticks) << i;
    }
}

TEST_F(TutorialTest, MonsterChatterEveryTwentyTicksOutsideTheSpecialGames) {
    StartPastTheOpening();
    GameTestAccess access(game_);
    // One monster is enough: its balloon exists from the moment of the call, whatever its place in
    // the list, so the tick noted is the right one.
    eng::Sprite* monster = access.AddBattleMonster(1, {100, 420});
    std::vector<int> heard;
    Hud().SetTickCount(0);
    for (int tick = 1; tick <= 60; ++tick) {
        game_->OneSecRoop(0.5f);
        if (NewBalloon(monster)) heard.push_back(tick);
    }
    // Exactly three lines in 60 ticks, the first at 20 and none at the start.
    EXPECT_EQ(heard, (std::vector<int>{20, 40, 60}));
}
