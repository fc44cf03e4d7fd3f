// The pause popup and the windows of tag 6 over a running battle, played as
// the player meets them: taps on the bar, the back key, trips to the
// background, windows stacked on windows. What counts is whether the road
// stands still or moves, and which window is on top.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/app/application.h"
#include "game/economy/stat_manager.h"
#include "tests/hud/hud_fixture.h"

namespace {

constexpr int kPause = GameHelper::kTagPause;
constexpr int kWindow = GameHelper::kTagSelect;

// The tests stop and restart the battle and judge it by RoadStandsStill, which compares what is on
// the road before and after some frames, not by a pause flag. The popup and window finders return
// null when nothing is shown, so they serve for both presence and absence.
class PauseAndWindowsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The lists are open, their guides unread; no guide opens by itself.
        UnlockButtons();
        guides()->bCheckBtn = true;
        guides()->bReviewOK = false;
        // A circle no wave breaks, so the stage runs as long as the test.
        StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e12;
        StartBattle();
        // Past the stage banner, with zombies on the road.
        for (int frame = 0; frame < 20 * 60 && game_->GetZombieList().empty(); ++frame) Step();
        // The wait ends after at most 1200 frames. If no zombie has come by then, the test stops
        // here and not in a later check on an empty road.
        ASSERT_FALSE(game_->GetZombieList().empty());
    }

    // Everything on the road a player watches move.
    std::vector<eng::Vec2> Road() const {
        std::vector<eng::Vec2> at;
        for (const auto& zombie : game_->GetZombieList()) {
            // A zombie without a sprite has no position to compare, which is one reason
            // RoadStandsStill counts the zombies as well.
            if (zombie->pSprite) at.push_back(zombie->pSprite->getPosition());
        }
        for (const auto& layer : Hud().Background()) at.push_back(layer->getPosition());
        at.push_back(game_->GetMan()->getPosition());
        at.push_back(game_->GetWoman()->getPosition());
        return at;
    }
    // This steps the game itself, so a call uses up battle time whenever the battle is running.
    // Positions are compared exactly, as a stopped battle may not move anything at all, and a
    // zombie that came or went counts as movement.
    bool RoadStandsStill(double seconds) {
        const std::vector<eng::Vec2> before = Road();
        const int zombies = static_cast<int>(game_->GetZombieList().size());
        StepSeconds(seconds);
        return Road() == before && static_cast<int>(game_->GetZombieList().size()) == zombies;
    }

    // A plain tag lookup could return a monster in battle, because monsters carry their slot
    // numbers as tags and one of them equals the pause tag.
    eng::Node* PausePopup() const { return GameHelper::FindPopup(game_, kPause); }
    // The popup's two buttons share one picture, so this one is known by the caption among its
    // direct children.
    eng::Node* ResumeButton() const {
        return Find(PausePopup(), [](eng::Node* n) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(n);
            if (item == nullptr) return false;
            for (const auto& child : item->getChildren()) {
                auto* label = dynamic_cast<eng::Label*>(child.get());
                if (label != nullptr && label->getString() == "resume") return true;
            }
            return false;
        });
    }
    // The window drawn on top, and the words it holds.
    eng::Node* TopWindow() const {
        // All the windows share one tag, so the loop runs on to the last match. Stopping at the
        // first would give the window at the bottom of the stack.
        eng::Node* top = nullptr;
        for (const auto& child : game_->getChildren()) {
            if (child->getTag() == kWindow) top = child.get();
        }
        return top;
    }
    bool TopWindowSays(const std::string& text) const {
        // With no window open, Find gets a null root and returns null, so the answer is false.
        return Find(TopWindow(), [&text](eng::Node* n) {
                   auto* label = dynamic_cast<eng::Label*>(n);
                   return label != nullptr && label->getString() == text;
               }) != nullptr;
    }
    eng::Node* NextButton() const {
        return Find(TopWindow(), [](eng::Node* n) {
            auto* item = dynamic_cast<eng::MenuItemImage*>(n);
            return item != nullptr && item->getNormalImage()->getPictureName() == "Word_Nextbt.png";
        });
    }
    static void Back() { director()->getEventDispatcher()->dispatchKeyReleased(eng::KeyCode::BACK); }
};

// ---------------------------------------------------------------------------
// The pause popup

TEST_F(PauseAndWindowsTest, UnderThePausePopupNothingButItsResumeRunsTheBattle) {
    struct Case {
        const char* name;
        bool windowArrives;  // a window (a reward, say) opens under the popup
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a list with an unread guide", false, [this] { TapMainButton(4); }},
        {"the shop", false, [this] { TapMainButton(5); }},
        {"the stat list", false, [this] { TapMainButton(1); }},
        {"the back key closes the guide under it", true, [] { Back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No popup or window is open at this point of a round, so the back key opens the pause
        // popup.
        Back();
        ASSERT_NE(PausePopup(), nullptr);
        if (c.windowArrives) game_->ShowTuto("a reward", TALK_TYPE_GOD, false);
        audio()->effects.clear();

        c.act();
        // One frame lets anything the tap has set going appear before the checks.
        Step();
        EXPECT_NE(PausePopup(), nullptr) << "\"Pause\" is still shown";
        EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_STAT) << "no list opens under the popup";
        EXPECT_EQ(TopWindow(), nullptr);
        // Closing the guide under the popup must not restart the battle either, so the road is
        // watched for two seconds and not just checked once.
        EXPECT_TRUE(RoadStandsStill(2.0));

        Tap(ResumeButton());
        EXPECT_EQ(PausePopup(), nullptr);
        // This also shows that no second stop was left behind by the tap or by the closed guide.
        EXPECT_FALSE(RoadStandsStill(1.0)) << "its own \"Resume\" runs the battle again";
    }
}

TEST_F(PauseAndWindowsTest, TripsToTheBackgroundKeepTheBattleStoppedBehindWhatStoppedIt) {
    Application app;
    struct Case {
        const char* name;
        std::function<void()> stop;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"the pause popup", [] { Back(); }, [this] { Tap(ResumeButton()); }},
        {"a guide", [this] { game_->ShowTuto("a reward", TALK_TYPE_GOD, false); },
         [this] { Tap(NextButton()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stop();
        // Three trips catch a return that restarts the battle, and also a stop that is lost or
        // added a little more on each round.
        for (int trip = 1; trip <= 3; ++trip) {
            SCOPED_TRACE(trip);
            app.applicationDidEnterBackground();
            app.applicationWillEnterForeground();
            EXPECT_TRUE(RoadStandsStill(1.5));
        }
        EXPECT_TRUE(PausePopup() != nullptr || TopWindow() != nullptr) << "what stopped it is still shown";
        // The flag must agree with what is shown: true in the pause popup's case, false in the
        // guide's.
        EXPECT_EQ(helper()->bPausePopup, PausePopup() != nullptr);

        // One close has to be enough, however many trips came before it.
        c.close();
        EXPECT_EQ(PausePopup(), nullptr);
        EXPECT_EQ(TopWindow(), nullptr);
        EXPECT_FALSE(RoadStandsStill(1.0));
    }
}

// ---------------------------------------------------------------------------
// Stacked windows

TEST_F(PauseAndWindowsTest, StackedWindowsCloseTopFirstAndOnlyTheOnesThatStoppedTheBattleHoldIt) {
    struct Case {
        const char* name;
        std::function<void()> lower;
        const char* lowerText;
        bool lowerStops;
        bool byBackKey;  // else the guide's "Next"
    };
    // The nudge lets the battle run, while the guide and the question below stop it. The table
    // pairs both kinds with a guide on top.
    const auto nudge = [this] { helper()->ReviewNudgePopup(game_); };
    const auto guide = [this] { game_->ShowTuto("first", TALK_TYPE_SUMMON, false); };
    const auto question = [this] {
        helper()->SelectPopup(game_, "Spend 10 gems?", true,
                              eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
    };
    const Case cases[] = {
        {"a guide over the review nudge, Next", nudge, "review", false, false},
        {"a guide over the review nudge, back", nudge, "review", false, true},
        {"a guide over a guide, back", guide, "first", true, true},
        {"a guide over a question that stops the battle, Next", question, "Spend 10 gems?", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing the nudge sets this flag, and a set flag keeps it from showing. Without the
        // reset the second nudge case would open nothing.
        guides()->bReviewOK = false;
        c.lower();
        ASSERT_TRUE(TopWindowSays(c.lowerText));
        // A guide opens on top of an open window, where another settings or select popup would be
        // refused.
        game_->ShowTuto("second", TALK_TYPE_TREASURE, false);
        ASSERT_TRUE(TopWindowSays("second"));
        EXPECT_TRUE(RoadStandsStill(1.0));

        if (c.byBackKey) {
            Back();
        } else {
            Tap(NextButton());
        }
        EXPECT_TRUE(TopWindowSays(c.lowerText)) << "the window under it is on top now";
        // The flag stays set until the last window is gone; clearing it with the upper one would
        // let a further popup open over the lower.
        EXPECT_TRUE(helper()->bPopupOpen);
        // Closing the upper guide gives back its own stop and no other: the road moves again over
        // the nudge but stays still over the question or the first guide.
        EXPECT_EQ(RoadStandsStill(1.0), c.lowerStops);

        // The lower window is closed by the back key in all cases, and after that nothing may hold
        // the battle.
        Back();
        EXPECT_EQ(TopWindow(), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
        EXPECT_FALSE(RoadStandsStill(1.0));
    }
}

}  // namespace
