/*
 * Runs the application object through launch, loading, saving and the move to the background and
 * back, with a test host, a recording audio backend and a store that the tests read directly.
 * ApplicationTest covers launching and the settings records, while BackgroundTest adds a Launch
 * helper that starts each case from a new Application. The managers and the director are reached
 * through singletons, so the order of calls within a test matters: records have to be loaded by
 * InitSetting or a launch before a test changes them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_utils.h"
#include "engine/services/audio.h"
#include "game/battle/game.h"
#include "game/common/kestu_common.h"
#include "game/common/whole_game.h"
#include "game/economy/cool_time_manager.h"
#include "game/economy/game_logic_manager.h"
#include "game/economy/stat_manager.h"
#include "game/online/server_helper.h"
#include "tests/app/game_fixture.h"
#include "tests/engine_services/log_capture.h"

namespace {

using Args = std::vector<std::string>;

class ApplicationTest : public GameFixture {
protected:
    // The first child of the running scene, e.g. the Intro or Game layer.
    static std::string RunningLayer() {
        // An absent scene or one without children gives an empty string, so a failed launch shows
        // up as a readable mismatch instead of a crash.
        eng::Scene* scene = director()->getRunningScene();
        if (scene == nullptr || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }
};

// The constructor only registers the instance; loading the records is left to the launch or to
// InitSetting.
TEST_F(ApplicationTest, ConstructionLeavesSettingsUnloaded) {
    Application app;
    EXPECT_FALSE(app.IsSettingsLoaded());
    EXPECT_EQ(Application::getInstance(), &app);
}

TEST_F(ApplicationTest, SurfaceAttributes) {
    Application app;
    // Starts from values that differ from the expected ones, so the check cannot pass on settings
    // left from before.
    eng::Application::setSurfaceAttributes(eng::SurfaceAttributes{1, 1, 1, 1, 0, 0});
    app.initSurfaceAttributes();
    const eng::SurfaceAttributes a = eng::Application::getSurfaceAttributes();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

// Follows one launch from an empty director to the title scene. The id stored beforehand has to
// reach the host's SetUserId, which can only happen if the records are read first.
TEST_F(ApplicationTest, LaunchSetsUpTheDisplayLoadsEverythingAndOpensTheIntro) {
    // A stored temporary id shows that the records are loaded before the id goes to the host.
    StoreText("H_D", R"({"strTempUserId":"C_brane_4517000000005","bIdFix":false})");

    Application app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_TRUE(director()->hasView());
    EXPECT_EQ(director()->getViewTitle(), "My Game");
    EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths(), (std::vector<std::string>{"hd"}));
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(KestuCommon::getInstance()->GetScreenShotFileName(), "cp_screenshot_1.jpg");
    EXPECT_EQ(director()->getDesignResolutionSize(), eng::Size(394, 700));
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 2.0f);
    EXPECT_TRUE(app.IsSettingsLoaded());
    EXPECT_EQ(host_.lastCall("SetUserId")->args, (Args{"C_brane_4517000000005"}));
    EXPECT_EQ(RunningLayer(), "Intro");

    // The intro hands over to the title scene after its logo and title card;
    // the battle waits for the title's start button.
    StepSeconds(6.6);
    EXPECT_EQ(RunningLayer(), "Main");
    EXPECT_TRUE(helper()->bTitleActive);
    EXPECT_FALSE(helper()->bBattleActive);
}

// Checks the limit between the two policies at a height to width ratio of 1.5. 600 / 400 is
// exactly 1.5 and keeps SHOW_ALL, while 601 / 400 is 1.5025 and already stretches with EXACT_FIT.
TEST_F(ApplicationTest, FitPolicyFollowsTheScreenRatio) {
    struct Case {
        eng::Size screen;
        eng::ResolutionPolicy policy;
    };
    const Case cases[] = {
        {{400, 600}, eng::ResolutionPolicy::SHOW_ALL},    // exactly 3:2
        {{600, 600}, eng::ResolutionPolicy::SHOW_ALL},
        {{400, 601}, eng::ResolutionPolicy::EXACT_FIT},
        {{1080, 2340}, eng::ResolutionPolicy::EXACT_FIT},
    };
    for (const Case& c : cases) {
        // The reset drops what the case before set up; the new frame size must then be in place
        // before the launch, which chooses the policy from it.
        director()->reset();
        director()->setFrameSize(c.screen.width, c.screen.height);
        Application app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(director()->getResolutionPolicy(), c.policy) << c.screen.width << "x" << c.screen.height;
    }
}

TEST_F(ApplicationTest, InitSettingGivesEveryManagerAFreshRecord) {
    Application app;
    Application::InitSetting();
    // This pointer belongs to the record that the next InitSetting replaces, so the checks below
    // fetch it again.
    StatData* first = StatManager::getInstance()->GetStatData();
    first->nGem = 77;
    Application::InitSetting();
    // A replaced record: the change in memory was never saved.
    EXPECT_NE(StatManager::getInstance()->GetStatData(), nullptr);
    EXPECT_EQ(StatManager::getInstance()->GetStatData()->nGem, 0);
    EXPECT_TRUE(app.IsSettingsLoaded());
}

TEST_F(ApplicationTest, SaveDataAllWritesElevenRecordsInOneCommit) {
    Application::InitSetting();
    StatManager::getInstance()->GetStatData()->nGem = 42;
    // Read after InitSetting, so that only the syncs caused by SaveDataAll are counted.
    const uint64_t syncs = store().syncCount();
    Application::SaveDataAll();
    // One more sync for the whole set means the records are committed together. Committing each
    // record by itself would raise the count further.
    EXPECT_EQ(store().syncCount(), syncs + 1);
    for (const std::string* key : SAVE_KEYS_IN_LOAD_ORDER) EXPECT_FALSE(StoredText(*key).empty()) << *key;
    EXPECT_NE(StoredText("T_D").find("\"nGem\":42"), std::string::npos);
}

// Compares a cloud save before and after the WholeGame reference is set. While it is cleared,
// calls through Live() are still possible but pack and load nothing; InitSetting sets it, and the
// same helper call then saves the records and hands the host a bundle.
TEST_F(ApplicationTest, TheFoldersBelowReachTheWholeGameOnceInitSettingSetIt) {
    // Before: a cloud save saves nothing and packs an empty bundle, so the host gets nothing.
    LiveRef<WholeGame>& live = WholeGame::Live();
    // Makes the reference empty whatever ran earlier, so the first half does not depend on the
    // order of tests.
    live.Clear(live.get());
    EXPECT_EQ(WholeGame::Live()->DataForClude(), "");
    EXPECT_FALSE(WholeGame::Live()->LoadDataByCloud("{}"));
    helper()->SaveDataForCloud();
    EXPECT_EQ(host_.count("SaveDataForCloud"), 0u);
    EXPECT_TRUE(StoredText("T_D").empty());

    Application::InitSetting();
    ASSERT_TRUE(live);
    helper()->SaveDataForCloud();
    ASSERT_EQ(host_.count("SaveDataForCloud"), 1u);
    // Packs the bundle again and compares it with what the host got; nothing changes the records
    // in between.
    EXPECT_EQ(host_.lastCall("SaveDataForCloud")->args, (Args{Application::DataForClude()}));
    EXPECT_FALSE(StoredText("T_D").empty());
}

class BackgroundTest : public ApplicationTest {
protected:
    // Starts a new game for each case, so a test can call it in a loop. Host calls made during the
    // launch are forgotten at the end, and counts afterwards cover only what the test itself does.
    void Launch() {
        // Destroys the old Application first. Plain assignment would construct the new one while
        // the old one still exists.
        app_.reset();
        director()->reset();
        app_ = std::make_unique<Application>();
        app_->applicationDidFinishLaunching();
        host_.clear();
    }
    std::unique_ptr<Application> app_;
};

TEST_F(BackgroundTest, SavesStopsAndPausesEverything) {
    Launch();
    StatManager::getInstance()->GetStatData()->nGem = 9;
    // Moves the clock on from 1700000000, so the expected nLastPrevTime of 1700000500 can only
    // have been written by entering the background.
    eng::Clock::set(kNow + 500);
    app_->applicationDidEnterBackground();

    EXPECT_NE(StoredText("T_D").find("\"nGem\":9"), std::string::npos);
    EXPECT_NE(StoredText("C_D").find("\"nLastPrevTime\":1700000500"), std::string::npos);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(director()->isPaused());
    const auto* audio = eng::Audio::instance().recording();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->effectsPaused);
    EXPECT_TRUE(audio->musicPaused);
}

// Entering the background plans one reminder: the running timer's with its remaining 28800 seconds
// (8 hours), or the idle one after 87000 seconds (24 hours and 10 minutes). With notifications off
// there is none.
TEST_F(BackgroundTest, ScheduleTheReminderOfTheRunningTimerOrTheIdleOne) {
    struct Case {
        const char* name;
        bool dungeonRunning;
        bool pushOff;
        std::vector<std::string> expected;  // the notification, empty for none
    };
    // In this order: a started timer is saved and stays running in the later cases.
    const Case cases[] = {
        {"every timer done", false, false, {"push_ment2", "87000", "90"}},
        {"timer running", true, false, {"push_ment", "28800", "1"}},
        {"notifications off", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch();
        if (c.dungeonRunning) CoolTimeManager::getInstance()->StartCoolTime("TREA_COOL2");
        // A true bPush turns notifications off, the reverse of what the name suggests.
        helper()->GetGameHelperData()->bPush = c.pushOff;
        app_->applicationDidEnterBackground();

        if (c.expected.empty()) {
            EXPECT_EQ(host_.count("showLocalNotification"), 0u);
            continue;
        }
        ASSERT_EQ(host_.count("showLocalNotification"), 1u);
        EXPECT_EQ(host_.lastCall("showLocalNotification")->args, c.expected);
        // The pending reminder with that tag is replaced, not doubled.
        EXPECT_EQ(host_.lastCall("cancelLocalNotification")->args, (Args{c.expected[2]}));
        app_->applicationWillEnterForeground();
    }
}

// Animating and paused are separate states: the display loop restarts in each case, but the
// director stays paused when a popup is open during a battle. The popup flag is cleared on the way
// back unless the games service's screen was showing.
TEST_F(BackgroundTest, ForegroundResumesUnlessThePausePopupHoldsTheBattle) {
    struct Case {
        bool pausePopup;
        bool battleActive;
        bool googleScreen;
        bool expectPaused;
        bool expectPausePopupAfter;
    };
    const Case cases[] = {
        {false, true, false, false, false},
        {true, true, false, true, false},   // stays paused behind the popup
        {true, false, false, false, false},  // the title scene's popup does not hold the game
        {true, true, true, true, true},     // back from the games service's own screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pausePopup << c.battleActive << c.googleScreen);
        Launch();
        app_->applicationDidEnterBackground();
        // Set between the two calls because the return to the foreground is what reads these
        // flags.
        helper()->bPausePopup = c.pausePopup;
        helper()->bBattleActive = c.battleActive;
        helper()->bGoogleScreen = c.googleScreen;
        app_->applicationWillEnterForeground();
        EXPECT_TRUE(director()->isAnimating());
        EXPECT_EQ(director()->isPaused(), c.expectPaused);
        EXPECT_EQ(helper()->bPausePopup, c.expectPausePopupAfter);
    }
}

// The server-time check needs the cool-time record: before the settings are
// loaded a return to the foreground must not ask for it.
TEST_F(BackgroundTest, TheServerTimeIsAskedOnlyOnceSettingsAreLoaded) {
    {
        // The inner block ends this Application and its log capture before Launch creates the next
        // one.
        Application app;
        zdtest::LogCapture log;
        app.applicationWillEnterForeground();
        EXPECT_FALSE(log.contains(ServerHelper::kCheckTime));
    }
    Launch();
    app_->applicationDidEnterBackground();
    // Starts capturing only now, so a line logged during the launch cannot satisfy the check.
    zdtest::LogCapture log;
    app_->applicationWillEnterForeground();
    EXPECT_TRUE(log.contains(ServerHelper::kCheckTime)) << "asked once the settings are loaded";
}

TEST_F(BackgroundTest, SoundComesBackOnlyWhenSwitchedOn) {
    for (bool soundOn : {true, false}) {
        Launch();
        app_->applicationDidEnterBackground();
        // Changed while in the background, so both rounds begin with paused audio and differ only
        // in the setting read on return.
        helper()->GetGameHelperData()->bSound = soundOn;
        app_->applicationWillEnterForeground();
        const auto* audio = eng::Audio::instance().recording();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->musicPaused, !soundOn);
        EXPECT_EQ(audio->effectsPaused, !soundOn);
    }
}

}  // namespace
