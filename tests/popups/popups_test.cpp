/*
 * Opens, works and closes the helper's popups over a running battle and over a title layer. A
 * popup is opened by a helper call or the back key, found under its parent by tag, and then
 * pressed through the dispatcher or closed by its handler. The checks take the node tree, the
 * helper's flags and the director's pause together, because a popup that goes but leaves a flag or
 * a pause behind would block what comes next. Settings, select and games-service popups share one
 * open flag, so a test closes one before it opens another; a toast stays outside that flag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/app/main_scene.h"
#include "game/economy/skill_manager.h"
#include "game/persistence/monster_item.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "tests/popups/popup_fixture.h"

namespace {

constexpr int kPause = GameHelper::kTagPause;
constexpr int kSetting = GameHelper::kTagSetting;
constexpr int kSelect = GameHelper::kTagSelect;
constexpr int kToast = GameHelper::kTagToast;

// The tests set this before they open a popup, whose height and ad calls are then expected to
// follow it.
void SetAds(bool on) { AdManager::getInstance()->GetAdData()->Ad_Show_Ok = on; }

// ---------------------------------------------------------------------------
// Pause / exit popup

TEST_F(PopupTest, TheBackKeyPausesTheBattleAndPressedAgainResumesIt) {
    Back();
    eng::Node* popup = game_->getChildByTag(kPause);
    ASSERT_NE(popup, nullptr);
    // One above the 9000 of the settings and select popups, so the pause popup is drawn over them.
    EXPECT_EQ(popup->getLocalZOrder(), 9001);
    EXPECT_NE(LabelWith(popup, "Pause"), nullptr);
    EXPECT_TRUE(helper()->bPausePopup);
    EXPECT_TRUE(helper()->bPopupShown);
    EXPECT_TRUE(director()->isPaused());

    // A paused director must not add any time, so the two readings are compared for exact
    // equality.
    const double time = director()->getTotalTime();
    Step(30);
    EXPECT_EQ(director()->getTotalTime(), time) << "the battle stands still behind the popup";

    // A second request (the top bar's pause button) shows no second popup.
    helper()->PausePopup(game_, false);
    EXPECT_EQ(CountTag(game_, kPause), 1);

    // While the pause popup is open the same key closes it and runs the battle again, rather than
    // asking for another popup.
    Back();
    EXPECT_EQ(game_->getChildByTag(kPause), nullptr);
    EXPECT_FALSE(helper()->bPausePopup);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(PopupTest, ThePausePopupsLeftButtonGoesToTheTitleOrClosesTheApp) {
    struct Case {
        bool finish;
        const char* caption;
        bool closesApp;
    };
    for (const Case c : {Case{false, "gomain", false}, Case{true, "gamefinsh", true}}) {
        SCOPED_TRACE(c.caption);
        // The first case ends on the title scene, so each case gets a fresh battle to open its
        // popup in.
        director()->reset();
        StartBattle();
        host_.clear();
        helper()->PausePopup(game_, c.finish);
        eng::Node* popup = game_->getChildByTag(kPause);
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(LabelWith(popup, c.finish ? "Finish" : "Pause"), nullptr);
        // Both buttons carry the same picture and are told apart by their order in the tree: 0 is
        // the left one, 1 the right.
        eng::MenuItemImage* left = Button(popup, "Pu_Green_Bt.png", 0);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(CaptionOf(left), c.caption);
        EXPECT_EQ(CaptionOf(Button(popup, "Pu_Green_Bt.png", 1)), "resume");
        // The pair is centred 37 apart.
        const float leftEdge = left->getBoundingBox().getMaxX();
        // The gap is measured from the right edge of the left button to the left edge of the right
        // one, so it does not depend on how wide they are.
        EXPECT_FLOAT_EQ(Button(popup, "Pu_Green_Bt.png", 1)->getBoundingBox().getMinX() - leftEdge, 37.0f);

        // The director is paused here, yet the tap has to arrive: the pause stops time, not input.
        Tap(left);
        EXPECT_FALSE(helper()->bPausePopup);
        EXPECT_FALSE(director()->isPaused());
        EXPECT_EQ(game_->getChildByTag(kPause), nullptr);
        EXPECT_EQ(host_.count("GoFinishClose"), c.closesApp ? 1u : 0u);
        // Going to the title only queues the scene at this point, and closing the app queues none.
        EXPECT_EQ(director()->hasPendingScene(), !c.closesApp);
        if (!c.closesApp) {
            // The queued title takes over on the next frame, so its flag and pointer are checked
            // after one step.
            Step();
            EXPECT_TRUE(helper()->bTitleActive);
            EXPECT_NE(helper()->pMain, nullptr);
        }
    }
}

TEST_F(PopupTest, ThePausePopupsRightButtonResumesAndItsLinksOpen) {
    helper()->PausePopup(game_, false);
    eng::Node* popup = game_->getChildByTag(kPause);
    // The two links leave the popup open, so the same pointer serves for both taps and for the
    // resume button after them.
    Tap(Button(popup, "Review_Bt.png"));
    Tap(Button(popup, "Moregame_Bt.png"));
    const auto& links = KestuCommon::getInstance()->GetLinks();
    ASSERT_EQ(host_.count("OpenURL"), 2u);
    EXPECT_EQ(host_.calls("OpenURL")[0].args[0], links.reviewLink);
    EXPECT_EQ(host_.calls("OpenURL")[1].args[0], links.makerStoreLink);
    // Opening the review page from here sets the same flag as the review nudge, so the nudge will
    // not ask again.
    EXPECT_TRUE(Data()->bReviewOK);

    Tap(Button(popup, "Pu_Green_Bt.png", 1));
    EXPECT_EQ(game_->getChildByTag(kPause), nullptr);
    EXPECT_FALSE(director()->isPaused());
    // No scene may be waiting, which is what tells this button from the left one.
    EXPECT_FALSE(director()->hasPendingScene());
}

TEST_F(PopupTest, APausedBattleIsNotTouchedThroughThePopup) {
    helper()->PausePopup(game_, false);
    TapAt({250, 450});
    // A touch that got through to the battle would give the man a destination and set this flag,
    // even with time standing still.
    EXPECT_FALSE(Access().DestFlag()) << "the man must not walk behind the pause popup";
    EXPECT_TRUE(director()->isPaused());
}

TEST_F(PopupTest, TheMiddleAdShowsUnderThePauseAndSettingsPopupsOnlyWithAdsOn) {
    struct Case {
        bool ads;
        float panelY;
        size_t adCalls;
    };
    // With ads on, the panel is raised by 30 and each popup makes one ad call of each kind; with
    // ads off, it sits at 0 and makes none.
    for (const Case c : {Case{true, 30, 1}, Case{false, 0, 0}}) {
        SCOPED_TRACE(c.ads);
        SetAds(c.ads);
        host_.clear();

        helper()->PausePopup(game_, false);
        eng::Node* pause = game_->getChildByTag(kPause);
        EXPECT_FLOAT_EQ(pause->getPositionY(), c.panelY);
        EXPECT_EQ(Find(pause, [](eng::Node* n) {
                      auto* s = dynamic_cast<eng::Sprite*>(n);
                      return s != nullptr && s->getPictureName() == "Setting_Pause_Bg_Button.png";
                  }) != nullptr,
                  c.ads);
        // The pause popup is closed before the settings open, so that each of them shows and hides
        // the ad for itself.
        helper()->PauseRight(nullptr);

        helper()->SettingPopup(game_);
        EXPECT_FLOAT_EQ(game_->getChildByTag(kSetting)->getPositionY(), c.panelY);
        helper()->SettingClose(nullptr);

        // Two popups were opened in this round, so the counts are 2 with ads and 0 without. Equal
        // numbers mean that no ad is left on the screen after its popup.
        EXPECT_EQ(host_.count("ShowMiddleAd"), 2 * c.adCalls);
        EXPECT_EQ(host_.count("HideMiddleAd"), 2 * c.adCalls);
    }
}

TEST_F(PopupTest, ThePausePopupAsksForPermissionsOnceAGameWasStarted) {
    for (int games : {0, 1}) {
        Data()->nGameCount = games;
        // Clearing in each round keeps the count to this one popup: none before the first game,
        // one after it.
        host_.clear();
        helper()->PausePopup(game_, false);
        EXPECT_EQ(host_.count("AndroidPermission"), games > 0 ? 1u : 0u);
        helper()->PauseRight(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Settings popup

TEST_F(PopupTest, TheSoundSwitchMutesSavesAndMarksItself) {
    helper()->SettingPopup(game_);
    eng::Node* popup = game_->getChildByTag(kSetting);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 9000);
    EXPECT_TRUE(helper()->bPopupOpen);
    EXPECT_FALSE(director()->isPaused()) << "settings do not pause";
    eng::MenuItemImage* sound = Button(popup, "Sound_Bt.png");
    ASSERT_NE(sound, nullptr);
    // The child with tag 9 is the mark for a switch that is off, so it is missing while the sound
    // is on.
    EXPECT_EQ(sound->getChildByTag(9), nullptr);

    // The click counts below start from here.
    Audio()->effects.clear();
    Tap(sound);
    EXPECT_FALSE(Data()->bSound);
    EXPECT_NE(sound->getChildByTag(9), nullptr);
    EXPECT_FLOAT_EQ(Audio()->effectsVolume, 0.0f);
    EXPECT_TRUE(Audio()->effectsPaused);
    EXPECT_TRUE(Audio()->musicPaused);
    EXPECT_EQ(Clicks(), 0u) << "turning sound off makes no click";
    // The stored record is read as well as the one in memory, so the tap itself must have saved
    // the change without waiting for the popup to close.
    EXPECT_FALSE(StoredHelperBool("bSound"));

    Tap(sound);
    EXPECT_TRUE(Data()->bSound);
    EXPECT_EQ(sound->getChildByTag(9), nullptr);
    EXPECT_FLOAT_EQ(Audio()->effectsVolume, 1.0f);
    EXPECT_FALSE(Audio()->effectsPaused);
    // This is the first click since the clear. It is played because the sound is already on again
    // when the tap makes it.
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_TRUE(StoredHelperBool("bSound"));
}

TEST_F(PopupTest, ThePushSwitchTurnsRemindersOffAndBack) {
    helper()->SettingPopup(game_);
    eng::MenuItemImage* push = Button(game_->getChildByTag(kSetting), "Push_Bt.png");
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->getChildByTag(9), nullptr);

    Tap(push);
    // The flag runs the other way round from bSound: here true is the state that shows the mark.
    EXPECT_TRUE(Data()->bPush) << "set means off";
    EXPECT_NE(push->getChildByTag(9), nullptr);
    std::vector<std::string> cancelled;
    for (const auto& call : host_.calls("cancelLocalNotification")) cancelled.push_back(call.args[0]);
    // Exactly these two reminders are cancelled, in this order; a third call or a swapped pair
    // would fail.
    EXPECT_EQ(cancelled, (std::vector<std::string>{"90", "1"}));
    EXPECT_TRUE(StoredHelperBool("bPush"));
    // Off means no reminder is scheduled any more.
    KestuCommon::getInstance()->SetLocalPush(60, "x", 1);
    // The switch is honoured inside SetLocalPush, so callers need not ask for it first.
    EXPECT_EQ(host_.count("showLocalNotification"), 0u);

    Tap(push);
    EXPECT_FALSE(Data()->bPush);
    EXPECT_EQ(push->getChildByTag(9), nullptr);
    EXPECT_FALSE(StoredHelperBool("bPush"));
}

TEST_F(PopupTest, SettingsShowTheSwitchesAsStoredAndTheUserId) {
    // False for the sound and true for push both mean off, so both switches must open with their
    // mark.
    Data()->bSound = false;
    Data()->bPush = true;
    Data()->strTempUserId = "C_brane_4517000000003";
    helper()->SettingPopup(game_);
    eng::Node* popup = game_->getChildByTag(kSetting);
    EXPECT_NE(Button(popup, "Sound_Bt.png")->getChildByTag(9), nullptr);
    EXPECT_NE(Button(popup, "Push_Bt.png")->getChildByTag(9), nullptr);
    EXPECT_NE(LabelWith(popup, "Setting"), nullptr);
    // The label has to hold the whole line, with the id between its brackets.
    EXPECT_NE(LabelWith(popup, "ID < C_brane_4517000000003 >"), nullptr);
    EXPECT_EQ(host_.count("GetGoogleIdFromJava"), 1u) << "an unfixed id is refreshed first";
    EXPECT_EQ(CaptionOf(Button(popup, "Pu_Green_Bt.png")), "OK");
}

TEST_F(PopupTest, SettingsOkClosesThePopupInTheBattleScene) {
    helper()->SettingPopup(game_);
    Tap(Button(game_->getChildByTag(kSetting), "Pu_Green_Bt.png"));
    EXPECT_EQ(game_->getChildByTag(kSetting), nullptr);
    EXPECT_FALSE(helper()->bPopupOpen);

    // The back key closes it as well, and then opens the pause popup.
    helper()->SettingPopup(game_);
    Back();
    EXPECT_EQ(game_->getChildByTag(kSetting), nullptr);
    // It takes two presses: the first is used up by the settings popup, the second finds nothing
    // open and pauses.
    Back();
    EXPECT_NE(game_->getChildByTag(kPause), nullptr);
}

// ---------------------------------------------------------------------------
// Modal rules

TEST_F(PopupTest, ASecondModalPopupIsRefusedWhileOneIsOpen) {
    helper()->SettingPopup(game_);
    helper()->SettingPopup(game_);
    // This one asks for a pause, so a refusal has to come before the director is paused, as the
    // check below shows.
    helper()->SelectPopup(game_, "x", true, eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
    helper()->ReviewNudgePopup(game_);
    // The second request is dropped, and the first popup stays as it was.
    EXPECT_EQ(CountTag(game_, kSetting), 1);
    EXPECT_EQ(game_->getChildByTag(kSelect), nullptr);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_FALSE(Data()->bReviewOK) << "a nudge that could not show is not spent";
}

TEST_F(PopupTest, ANullNodeShowsNothing) {
    // The null check has to come before any flag is set or the director is paused. A flag set
    // without a popup would refuse later ones, with nothing on the screen to close.
    helper()->PausePopup(nullptr, false);
    helper()->SettingPopup(nullptr);
    helper()->SelectPopup(nullptr, "x", true, eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
    helper()->ToastPopup(nullptr, "x", 1);
    EXPECT_FALSE(helper()->bPausePopup);
    EXPECT_FALSE(helper()->bPopupOpen);
    EXPECT_FALSE(helper()->bPopupShown);
    EXPECT_FALSE(director()->isPaused());
}

// ---------------------------------------------------------------------------
// Select popup and review nudge

TEST_F(PopupTest, ASelectPopupPausesOnlyWhenAskedAndItsCancelCloses) {
    for (bool pause : {true, false}) {
        SCOPED_TRACE(pause);
        // The caller makes the first button and hands it over; a null second button makes the
        // popup supply its own cancel.
        auto mine = eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png");
        helper()->SelectPopup(game_, "Spend 10 gems?", pause, mine, nullptr);
        eng::Node* dimmer = game_->getChildByTag(kSelect);
        ASSERT_NE(dimmer, nullptr);
        EXPECT_EQ(dimmer->getLocalZOrder(), 9000);
        // The dimmer and the box inside it carry the same tag, so the lookup is made twice, first
        // in the scene and then in the dimmer.
        eng::Node* box = dimmer->getChildByTag(kSelect);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(LabelWith(box, "Spend 10 gems?"), nullptr);
        EXPECT_NE(LabelWith(box, "notify"), nullptr);
        EXPECT_TRUE(helper()->bPopupOpen);
        EXPECT_EQ(director()->isPaused(), pause);

        // This counter goes up while the battle runs, so after 30 frames it is unchanged exactly
        // when the popup has paused.
        const int ticks = game_->GetMisileTickCount();
        Step(30);
        EXPECT_EQ(game_->GetMisileTickCount() == ticks, pause) << "the battle runs on only without pause";

        eng::MenuItemImage* cancel = Button(box, "Pink_Btn.png");
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(CaptionOf(cancel), "Cancel");
        Tap(cancel);
        // Removing the dimmer takes the box and its buttons along.
        EXPECT_EQ(game_->getChildByTag(kSelect), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
        // This holds for both rounds: the pause is lifted where there was one, and none appears
        // where there was not.
        EXPECT_FALSE(director()->isPaused());
    }
}

TEST_F(PopupTest, SelectButtonsAreCentredAsAPairOnWholePoints) {
    struct Case {
        bool second;
        float y;
        float leftX, rightX;  // centres in the 300-wide box: 100-wide buttons
    };
    // With a second button 3 apart: (300 - 203) / 2 = 48.5 -> 48; with cancel 4 apart: 48.
    for (const Case c : {Case{true, 22, 98, 201}, Case{false, 18.5f, 98, 202}}) {
        SCOPED_TRACE(c.second);
        auto first = eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png");
        // The second button uses the same picture as the built-in cancel, so one lookup finds the
        // right-hand button in both cases.
        auto second = c.second ? eng::MenuItemImage::create("Pink_Btn.png", "Pink_Btn_t.png") : nullptr;
        helper()->SelectPopup(game_, "?", false, first, second);
        eng::Node* box = game_->getChildByTag(kSelect)->getChildByTag(kSelect);
        eng::MenuItemImage* right = Button(box, "Pink_Btn.png");
        ASSERT_NE(right, nullptr);
        // Both left edges are at 48, so the left centre is 48 + 50 = 98. The right centre is 48 +
        // 100 + 3 + 50 = 201 with a second button and 48 + 100 + 4 + 50 = 202 with cancel. The
        // popup places the very node it was given, so its position can be read from first.
        EXPECT_FLOAT_EQ(first->getPositionX(), c.leftX);
        EXPECT_FLOAT_EQ(right->getPositionX(), c.rightX);
        EXPECT_FLOAT_EQ(first->getPositionY(), c.y);
        EXPECT_FLOAT_EQ(right->getPositionY(), c.y);
        // Without this the next round's popup would be refused.
        helper()->ClosePopup(nullptr);
    }
}

TEST_F(PopupTest, TheReviewNudgeAsksOnceEvenWhenDeclined) {
    helper()->ReviewNudgePopup(game_);
    eng::Node* box = game_->getChildByTag(kSelect)->getChildByTag(kSelect);
    EXPECT_NE(LabelWith(box, "review"), nullptr);
    // The flag is set when the nudge is shown, not when it is answered, so declining it below
    // counts as well.
    EXPECT_TRUE(Data()->bReviewOK);
    EXPECT_FALSE(director()->isPaused());
    Tap(Button(box, "Pink_Btn.png"));
    EXPECT_EQ(host_.count("OpenURL"), 0u);

    // Nothing is open now, so it is the flag that refuses this second call and not the modal rule.
    helper()->ReviewNudgePopup(game_);
    EXPECT_EQ(game_->getChildByTag(kSelect), nullptr);
}

TEST_F(PopupTest, TheReviewNudgesOkOpensTheStorePageAndCloses) {
    helper()->ReviewNudgePopup(game_);
    eng::Node* box = game_->getChildByTag(kSelect)->getChildByTag(kSelect);
    eng::MenuItemImage* ok = Button(box, "Violet_Btn.png");
    EXPECT_EQ(CaptionOf(ok), "Ok");
    Tap(ok);
    ASSERT_EQ(host_.count("OpenURL"), 1u);
    // It is the same link that the pause popup's review button opens.
    EXPECT_EQ(host_.lastCall("OpenURL")->args[0], KestuCommon::getInstance()->GetLinks().reviewLink);
    EXPECT_EQ(game_->getChildByTag(kSelect), nullptr);
    EXPECT_FALSE(helper()->bPopupOpen);
}

// ---------------------------------------------------------------------------
// Toast

TEST_F(PopupTest, AToastFadesInStaysFadesOutAndGoes) {
    helper()->ToastPopup(game_, "Level up!", 1.0f);
    eng::Node* toast = game_->getChildByTag(kToast);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLocalZOrder(), 9001);
    EXPECT_EQ(toast->getPosition(), eng::Vec2(197, 600));
    eng::Label* text = LabelWith(toast, "Level up!");
    ASSERT_NE(text, nullptr);
    // It starts fully transparent, and no frame has run yet.
    EXPECT_EQ(toast->getOpacity(), 0);
    EXPECT_FALSE(helper()->bPopupOpen) << "a toast is not modal";

    // The samples fall 0.3, 1.3 and 1.6 seconds after the start: fully shown, still fully shown,
    // and removed. That is the one second asked for, with a fade of up to 0.3 seconds on either
    // side.
    StepSeconds(0.3);
    EXPECT_EQ(toast->getOpacity(), 255);
    // The text has to fade together with the toast, so its own opacity is checked too.
    EXPECT_EQ(text->getOpacity(), 255);
    StepSeconds(1.0);
    EXPECT_EQ(toast->getOpacity(), 255);
    StepSeconds(0.3);
    // The toast is looked up by its tag from here on, since the old pointer is no longer valid
    // once the node is removed.
    EXPECT_EQ(game_->getChildByTag(kToast), nullptr);
}

TEST_F(PopupTest, ANewToastReplacesTheOldOne) {
    helper()->ToastPopup(game_, "one", 1.0f);
    StepSeconds(0.5);
    helper()->ToastPopup(game_, "two", 1.0f);
    // A toast takes the place of the one before it, where a modal popup would be refused.
    EXPECT_EQ(CountTag(game_, kToast), 1);
    EXPECT_NE(LabelWith(game_->getChildByTag(kToast), "two"), nullptr);
    // The second toast is now one second old and still in its stay, so only a leftover of the
    // first could have removed it.
    StepSeconds(1.0);
    EXPECT_NE(game_->getChildByTag(kToast), nullptr) << "the old toast's end must not take the new one";
}

// ---------------------------------------------------------------------------
// Games-service panels

TEST_F(PopupTest, TheGamesServicePanelsNameTheSignInStateAndClose) {
    struct Case {
        const char* name;
        bool cloud;
        bool signedIn;
        const char* caption;
    };
    const Case cases[] = {
        {"service, signed out", false, false, "Log In"},
        {"service, signed in", false, true, "Log Out"},
        {"cloud, signed out", true, false, "Sign In"},
        {"cloud, signed in", true, true, "Log Out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign-in state is asked from the host as the text "1" or "0". It is set before the
        // panel opens, since the caption is checked without any further step.
        host_.answer("isSignInGooglePlus", c.signedIn ? "1" : "0");
        if (c.cloud) {
            helper()->CloudPopup(game_);
        } else {
            helper()->GoogleGamePopup(game_);
        }
        // Both panels use the same tag, so the picture of a button further down shows which of
        // them has opened.
        eng::Node* panel = game_->getChildByTag(GameHelper::kTagGoogleOrCloud);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getLocalZOrder(), 9000);
        EXPECT_TRUE(helper()->bPopupOpen);
        EXPECT_EQ(CaptionOf(Button(panel, "android_login.png")), c.caption);
        EXPECT_NE(Button(panel, c.cloud ? "Android_cloud_up_btn.png" : "Android_Achieve_btn.png"), nullptr);

        // Nothing else opens over it; its X closes it.
        helper()->SettingPopup(game_);
        EXPECT_EQ(game_->getChildByTag(kSetting), nullptr);
        // The refused popup and the opening of the panel are left out of the click count, which is
        // for the X alone.
        Audio()->effects.clear();
        Tap(Button(panel, "Popup_X.png"));
        EXPECT_EQ(game_->getChildByTag(GameHelper::kTagGoogleOrCloud), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
        EXPECT_EQ(Clicks(), 1u);
    }
}

// ---------------------------------------------------------------------------
// Title scene

class TitlePopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // A title layer outside the running scene: it shows popups but runs nothing.
        main_ = Main::create();
        ASSERT_NE(main_, nullptr);
        // Creating the title layer sets this flag, though the layer never becomes the running
        // scene.
        ASSERT_TRUE(helper()->bTitleActive);
    }
    void TearDown() override {
        // A test that fails half way can leave the director paused, so it is resumed here for the
        // tests after it.
        director()->resume();
        // The layer is released before the base class takes down the battle and the host.
        main_.reset();
        PopupTest::TearDown();
    }
    eng::RefPtr<Main> main_;
};

TEST_F(TitlePopupTest, TheExitPopupClosesTheApp) {
    helper()->PausePopup(main_.get(), true);
    eng::Node* popup = main_->getChildByTag(kPause);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(director()->isPaused());
    // The handler is called directly: the title layer is outside the running scene, so a tap would
    // not reach its button.
    helper()->PauseLeft(Button(popup, "Pu_Green_Bt.png", 0));
    EXPECT_EQ(host_.count("GoFinishClose"), 1u);
    EXPECT_EQ(main_->getChildByTag(kPause), nullptr);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(TitlePopupTest, EveryCloseHandlerClearsItsPopupFromTheTitle) {
    struct Case {
        int tag;
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {kSetting, [&] { helper()->SettingPopup(main_.get()); }, [&] { helper()->SettingClose(nullptr); }},
        {kSelect,
         [&] {
             // It asks for a pause, so the close handler has to lift that as well as remove the
             // popup.
             helper()->SelectPopup(main_.get(), "?", true,
                                   eng::MenuItemImage::create("Violet_Btn.png", "Violet_Btn_t.png"), nullptr);
         },
         [&] { helper()->ClosePopup(nullptr); }},
        {kPause, [&] { helper()->PausePopup(main_.get(), true); }, [&] { helper()->PauseRight(nullptr); }},
        // A faded toast left on the title would hold its back key for good.
        {kToast, [&] { helper()->ToastPopup(main_.get(), "x", 1); }, [&] { helper()->ToastClose(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        c.open();
        ASSERT_NE(main_->getChildByTag(c.tag), nullptr);
        // The handlers get no sender here and have to find the popup themselves, on the title and
        // not in the battle behind it.
        c.close();
        EXPECT_EQ(main_->getChildByTag(c.tag), nullptr);
        // A flag left set would refuse the popup of the next case, so each close has to clear it.
        EXPECT_FALSE(helper()->bPopupOpen);
        EXPECT_FALSE(director()->isPaused());
    }
}

// Monsters in battle carry their slots as tags, the same numbers as the
// games-service, settings and pause popups: neither may be taken for the other.
TEST_F(PopupTest, MonstersInBattleAreNeverTakenForPopups) {
    // Slots 3, 4 and 5 are the ones whose tags clash with popup tags, so all three monsters are
    // put on the field.
    for (int slot = 3; slot <= 5; ++slot) {
        MonsterItem* monster = SkillManager::getInstance()->GetMonsterItem(slot);
        ASSERT_NE(monster, nullptr);
        monster->bBattle = true;
        game_->MakeMonsterBattle(monster);
    }
    ASSERT_NE(game_->getChildByTag(kPause), nullptr) << "monster 5 is on the field";

    Back();
    // A lookup by tag alone would stop at monster 5, so FindPopup has to tell the popup from the
    // monster.
    eng::Node* popup = GameHelper::FindPopup(game_, kPause);
    ASSERT_NE(popup, nullptr) << "the back key opens the pause popup";
    EXPECT_TRUE(helper()->bPausePopup);

    Back();
    // The tag still belongs to monster 5 after the popup has closed, so a plain lookup would not
    // return null here.
    EXPECT_EQ(GameHelper::FindPopup(game_, kPause), nullptr);
    EXPECT_FALSE(helper()->bPausePopup);
    for (int slot = 3; slot <= 5; ++slot) {
        // Closing must remove the popup and not the first child with its tag, which would take a
        // monster out of the battle.
        EXPECT_NE(game_->getChildByTag(slot), nullptr) << "monster " << slot << " stays in battle";
    }
}

}  // namespace
