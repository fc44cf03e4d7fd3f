/*
 * Checks the games-service popup and its sign-in, mostly against a host that records calls and
 * gives scripted answers. A button closes the panel and calls the host; a sign-in also stays
 * pending until polling hears that the host is done, and one begun from the popup then brings it
 * back. The tests set the helper's popup flags and parent by hand, since the panels here are bare
 * nodes and not built by the popup code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/persistence/game_helper_data.h"
#include "game/ui/game_helper.h"
#include "host/desktop_host.h"
#include "tests/online/online_fixture.h"

namespace {

using Args = std::vector<std::string>;

class GamesServiceTest : public OnlineTest {
protected:
    // Stands in for the games-service panel the popup code builds.
    static eng::RefPtr<eng::Node> Panel() {
        auto panel = eng::Node::create();
        panel->setName(GameHelper::kPopupName);
        return panel;
    }
    // A layer showing a games-service panel (tag 3), as the popup leaves it.
    eng::RefPtr<eng::Node> LayerWithPanel() {
        auto layer = eng::Node::create();
        // The tests look the panel up by this tag to see whether it was closed. The open flag is
        // raised by hand to match.
        layer->addChild(Panel(), 0, GameHelper::kTagGoogleOrCloud);
        helper()->bPopupOpen = true;
        return layer;
    }
};

TEST_F(GamesServiceTest, ASignInIsPolledUntilTheHostIsDone) {
    host_.answer("isSignInGooglePlus", "0");
    // One answer for each of the first two polls. The third poll must not reach the host, so the
    // count of calls ends at 2.
    host_.answerQueue("isLoginCallDone", {std::string("0"), std::string("1")});
    auto layer = LayerWithPanel();

    helper()->GoogleLogIn(layer.get(), false);
    EXPECT_EQ(layer->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_TRUE(helper()->bPopupShown);
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 1u);
    EXPECT_TRUE(helper()->bSignInPending);
    EXPECT_TRUE(helper()->bGoogleScreen);

    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_TRUE(helper()->bSignInPending);
    EXPECT_TRUE(helper()->bGoogleScreen);

    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_FALSE(helper()->bSignInPending);
    EXPECT_FALSE(helper()->bGoogleScreen);

    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_EQ(host_.count("isLoginCallDone"), 2u) << "idle: the host is not asked";
}

TEST_F(GamesServiceTest, ThePopupsSignInButtonBringsThePopupBackWhenDone) {
    Game* game = StartBattle();
    ASSERT_NE(game, nullptr);
    // Signed out when the button is pressed, so the toggle signs in; the next line lets the very
    // first poll find the sign-in done.
    host_.answerQueue("isSignInGooglePlus", {std::string("0")});
    host_.answer("isLoginCallDone", "1");
    game->addChild(Panel(), 9000, GameHelper::kTagGoogleOrCloud);
    // The press passes no sender, so the helper has only this pointer to find the layer that holds
    // the panel.
    helper()->pPopupParent = game;
    helper()->bPopupOpen = true;

    helper()->GoGoogleLogInOut(nullptr);
    EXPECT_EQ(game->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr);
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 1u);

    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_FALSE(helper()->bSignInPending);
    // A panel under the same tag again: the first one was gone after the press, so this is a new
    // one.
    EXPECT_NE(game->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr) << "reopened";
    EXPECT_TRUE(helper()->bPopupOpen);
}

TEST_F(GamesServiceTest, WhenSignedInLogInDoesNothingAndTheToggleSignsOut) {
    host_.answer("isSignInGooglePlus", "1");
    // No layer is needed here: already signed in, the call ends without asking the host for
    // anything.
    helper()->GoogleLogIn(nullptr, false);
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 0u);
    EXPECT_FALSE(helper()->bSignInPending);

    auto layer = LayerWithPanel();
    // Signing out finishes at once, unlike signing in: nothing is left pending to poll for, and
    // the panel is closed as well.
    helper()->GoogleLogInOutControll(layer.get(), true);
    EXPECT_EQ(host_.count("GooglePlusLogOut"), 1u);
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 0u);
    EXPECT_FALSE(helper()->bSignInPending);
    EXPECT_FALSE(helper()->bGoogleScreen);
    EXPECT_EQ(layer->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr);
}

TEST_F(GamesServiceTest, TheDesktopSignInEndsAfterItsDelay) {
    host::DesktopHost desktop(std::string(ZD_SOURCE_DIR) + "/assets", dir_);
    host::install(&desktop);
    helper()->GoogleLogIn(nullptr, false);
    ASSERT_TRUE(helper()->bSignInPending);

    // Half the delay leaves the sign-in pending; the full delay added below makes one and a half,
    // well past its end.
    desktop.update(host::DesktopHost::kSignInSeconds / 2);
    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_TRUE(helper()->bSignInPending);

    desktop.update(host::DesktopHost::kSignInSeconds);
    helper()->CheckGoogleLoginDoingStatus();
    EXPECT_FALSE(helper()->bSignInPending);
    EXPECT_TRUE(helper()->isSignInGooglePlus());
    // The recording host goes back in before desktop goes out of scope, as install was given a
    // plain pointer to it.
    host::install(&host_);
}

TEST_F(GamesServiceTest, LeaderboardAndAchievementsCloseTheirPanel) {
    Game* game = StartBattle();
    ASSERT_NE(game, nullptr);
    struct Case {
        // A pointer to the member function lets both buttons go through the same steps and checks.
        void (GameHelper::*press)(eng::Ref*);
        const char* hostMethod;
    };
    for (const Case& c : {Case{&GameHelper::GoRank, "ShowLeaderboard"}, Case{&GameHelper::GoAchieve, "ShowAchievements"}}) {
        SCOPED_TRACE(c.hostMethod);
        game->addChild(Panel(), 9000, GameHelper::kTagGoogleOrCloud);
        helper()->pPopupParent = game;
        helper()->bPopupShown = true;
        helper()->bPopupOpen = true;
        (helper()->*c.press)(nullptr);
        // Each round counts a different host method, so the calls need no clearing in between.
        EXPECT_EQ(host_.count(c.hostMethod), 1u);
        EXPECT_EQ(game->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
    }
}

TEST_F(GamesServiceTest, AStalePopupParentIsNotTouched) {
    // A layer of a scene that has been left: the pointer outlives it.
    helper()->pPopupParent = reinterpret_cast<eng::Node*>(0x10);
    helper()->bPopupShown = true;
    helper()->bPopupOpen = true;
    helper()->GoAchieve(nullptr);
    EXPECT_EQ(host_.count("ShowAchievements"), 1u);
    EXPECT_FALSE(helper()->bPopupOpen);
}

TEST_F(GamesServiceTest, TheConsentGoesToTheHost) {
    // Both answers are sent, a refusal as "0", so the host hears about a consent that was
    // withdrawn too.
    for (bool agreed : {true, false}) {
        helper()->GetGameHelperData()->bData_Ok = agreed;
        helper()->SetDataOk();
        EXPECT_EQ(host_.lastCall("Data_OK")->args, (Args{agreed ? "1" : "0"}));
    }
}

}  // namespace
