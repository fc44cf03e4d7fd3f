/*
 * Plays the launch in game time and checks what stands on the screen at each moment: the logo, on
 * some days a data guide, then the title card or a consent panel by region, and at last the title
 * scene. A test stores the player's record and sets the region, launches, and steps to just before
 * or just after an expected change. Answers are given by tapping the panel's buttons, and their
 * effects are read from the live record, the recorded host calls and the sounds. Tests that launch
 * several times set the stored flags again for each round, as an answer or a save would otherwise
 * carry over.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/scenes/scene_fixture.h"

namespace {

using Args = std::vector<std::string>;
constexpr int kPanel = Intro::kTagConsentPanel;

class IntroTest : public SceneTest {
protected:
    // Looks only at the intro's direct children, so a card nested deeper would not be found.
    static bool HasTitleCard(const Intro* intro) {
        for (const auto& child : intro->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child.get());
            if (sprite != nullptr && sprite->getPictureName() == "main_intro_bg.png") return true;
        }
        return false;
    }
    // Looks the scene up again on each call, so it gives null once the title scene has taken over
    // as well as when no panel is open.
    static eng::Node* Panel() {
        Intro* intro = Running<Intro>();
        return intro != nullptr ? intro->getChildByTag(kPanel) : nullptr;
    }
    // Tells the panels apart by their agree button. A panel with neither button gives "?", which
    // matches no expected kind and so fails the comparison.
    static std::string PanelKind() {
        eng::Node* panel = Panel();
        if (panel == nullptr) return "none";
        if (Button(panel, "Agree_Kr_Btn.png") != nullptr) return "KR";
        if (Button(panel, "Agree_Btn.png") != nullptr) return "EU";
        return "?";
    }
};

TEST_F(IntroTest, AFirstLaunchInEnglishShowsLogoAndTitleCardThenTheTitleAndSignsIn) {
    Launch();
    Intro* intro = Running<Intro>();
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(helper()->bBattleActive);
    ASSERT_NE(eng::Audio::instance().recording(), nullptr);
    EXPECT_EQ(eng::Audio::instance().recording()->currentMusic, "main.mp3");
    EXPECT_TRUE(eng::Audio::instance().recording()->musicLoop);
    EXPECT_EQ(host_.lastCall("cancelLocalNotification")->args, (Args{"1"}));

    // The logo holds 2 s on a first launch; the credit line fades with it.
    eng::Sprite* logo = SpriteOf(intro->GetLogoBackdrop(), "Logo.png");
    ASSERT_NE(logo, nullptr);
    eng::Label* credit = LabelWith(intro->GetLogoBackdrop(),
                                   "Sound By : " + KestuCommon::getInstance()->GetLinks().soundCreditLink);
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->getOpacity(), 255);
    // The logo is still full at 2.4 s and gone at 3.05 s, just after the title card is due at 3.0
    // s.
    StepSeconds(2.4);
    EXPECT_EQ(logo->getOpacity(), 255);
    StepSeconds(0.65);
    EXPECT_EQ(logo->getOpacity(), 0);
    EXPECT_EQ(credit->getOpacity(), 0);

    EXPECT_TRUE(HasTitleCard(intro));
    EXPECT_EQ(PanelKind(), "none");
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 0u);

    // The title card lasts 3.5 s, then the title scene takes over and the
    // first-time player is asked to sign in.
    StepSeconds(3.3);
    // The time is now 6.35 s and the card that came at 3.0 s is due to end at 6.5 s, so the intro
    // still runs. The next 0.3 s lead past that point.
    EXPECT_NE(Running<Intro>(), nullptr);
    StepSeconds(0.3);
    ASSERT_NE(Running<Main>(), nullptr);
    EXPECT_TRUE(helper()->bTitleActive);
    EXPECT_EQ(host_.count("GooglePlusLogIn"), 1u);
    EXPECT_TRUE(helper()->bGoogleScreen);
    EXPECT_EQ(eng::Audio::instance().recording()->currentMusic, "main.mp3");
    // Outside the consent regions no consent is reported to the host.
    EXPECT_EQ(host_.count("Data_OK"), 0u);
}

// When the title card (or a consent panel) comes, by region, games played and
// the data-guide day. Times are from the launch.
TEST_F(IntroTest, WhatFollowsTheLogoAndWhen) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
        int games;
        int day;
        bool krAccepted;
        bool euAnswered;
        const char* panel;  // "none", "EU" or "KR"
        double at;          // when the title card or the panel comes
    };
    // A Korean language or a Korean country brings the Korean panel, even in Germany, and a panel
    // already answered does not come again. The guide moves the moment back: for a German player
    // who has answered, the card comes at 2.0 s without the guide, at 6.0 s with it and 10 games,
    // and at 5.0 s with 11.
    const Case cases[] = {
        {"first launch", "en", "US", 0, 1, false, false, "none", 3.0},
        {"one game", "en", "US", 1, 1, false, false, "none", 3.0},
        {"two games", "en", "US", 2, 1, false, false, "none", 2.0},
        {"guide day", "en", "US", 5, 3, false, false, "none", 6.0},
        {"EU first launch", "fr", "FR", 0, 1, false, false, "EU", 3.0},
        {"UK", "en", "GB", 4, 1, false, false, "EU", 3.0},
        {"EU answered", "de", "DE", 4, 1, false, true, "none", 2.0},
        {"EU answered, guide, 10 games", "de", "DE", 10, 3, false, true, "none", 6.0},
        {"EU answered, guide, 11 games", "de", "DE", 11, 3, false, true, "none", 5.0},
        {"Korean", "ko", "KR", 0, 1, false, false, "KR", 3.0},
        {"Korean language in Germany", "ko-KR", "DE", 0, 1, false, false, "KR", 3.0},
        {"Korea by country only", "en", "KR", 0, 1, false, false, "KR", 3.0},
        {"Korean accepted, EU never asked", "ko", "DE", 5, 1, true, false, "none", 3.0},
        {"Korean on the guide day", "ko", "KR", 5, 3, false, false, "KR", 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRegion(c.language, c.country);
        // Has to come before Launch, which works from the stored record. All four fields are
        // written each time, so nothing is left over from the case before.
        StoreHelperRecord([&c](GameHelperData& d) {
            d.nGameCount = c.games;
            d.nDayCount = c.day;
            d.bKR_P = c.krAccepted;
            d.bGDPR_P = c.euAnswered;
        });
        Launch();
        Intro* intro = Running<Intro>();
        ASSERT_NE(intro, nullptr);
        const bool panel = std::string(c.panel) != "none";
        // Looks 0.05 s before and after the moment: for 3.0 s nothing may be there at 2.95 s, and
        // the card or the panel has to be there at 3.05 s.
        StepSeconds(c.at - 0.05);
        EXPECT_FALSE(HasTitleCard(intro));
        EXPECT_EQ(PanelKind(), "none");
        StepSeconds(0.1);
        EXPECT_EQ(PanelKind(), c.panel);
        EXPECT_EQ(HasTitleCard(intro), !panel);
        // The popup flag goes with the panel; the title card alone leaves it unset.
        EXPECT_EQ(helper()->bPopupOpen, panel);
        if (!panel) {
            // No sign-in prompt once the player has played.
            StepSeconds(3.6);
            EXPECT_NE(Running<Main>(), nullptr);
            EXPECT_EQ(host_.count("GooglePlusLogIn"), c.games == 0 ? 1u : 0u);
        }
        // The host's counts add up over launches, so they start again from zero for the next case.
        host_.clear();
    }
}

TEST_F(IntroTest, TheDataGuideFollowsTheLogoOnTheThirdDay) {
    StoreHelperRecord([](GameHelperData& d) {
        d.nGameCount = 5;
        d.nDayCount = 3;
    });
    Launch();
    Intro* intro = Running<Intro>();
    ASSERT_NE(intro, nullptr);
    // The launch checks wait for the guide.
    EXPECT_EQ(host_.count("cancelLocalNotification"), 0u);
    // Just past the 2 s logo, so the guide is up and the checks it held back have run.
    StepSeconds(2.05);
    EXPECT_EQ(host_.lastCall("cancelLocalNotification")->args, (Args{"1"}));
    eng::Sprite* backdrop = intro->GetLogoBackdrop();
    eng::Label* heading = LabelWith(backdrop, "NOTIFY");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getTextColor(), eng::Color4B(150, 0, 0, 255));
    eng::Label* notice = LabelWith(backdrop, "data_guide");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getBoundingBox().getMinX(), 22.0f) << "the 350-wide box is centred";
    EXPECT_EQ(notice->getBoundingBox().getMinY(), 50.0f);
    eng::Sprite* summoner = SpriteOf(backdrop, "Summon_Walk01.png");
    ASSERT_NE(summoner, nullptr);
    EXPECT_EQ(summoner->getLocalZOrder(), 880);
    StepSeconds(1.0);
    EXPECT_NE(summoner->getPictureName(), "Summon_Walk01.png") << "the summoner walks in place";
}

// A consent panel's answer, the host's consent, the flags, and the next launch.
TEST_F(IntroTest, EachConsentAnswerIsKeptAndTheNextLaunchAsksNoMore) {
    // The last three fields are the flags expected after the tap, not the ones the launch starts
    // with.
    struct Case {
        const char* name;
        const char* language;
        const char* country;
        const char* button;
        const char* consentSent;  // "" for none
        bool dataOk, gdprAnswered, krAccepted;
    };
    // Disagreeing counts as an answer too: bGDPR_P is set while bData_Ok stays false, so the
    // player is not asked again. The Korean panel sets only bKR_P and sends nothing to the host.
    const Case cases[] = {
        {"EU agrees", "de", "DE", "Agree_Btn.png", "1", true, true, false},
        {"EU disagrees", "de", "DE", "Disagree_Btn.png", "0", false, true, false},
        {"Korean accepts", "ko", "KR", "Agree_Kr_Btn.png", "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before saved its answer, and without clearing the flags the next panel might
        // not come.
        StoreHelperRecord([](GameHelperData& d) { d.bGDPR_P = d.bKR_P = d.bData_Ok = false; });
        SetRegion(c.language, c.country);
        Launch();
        // The panel comes at 3.0 s and waits for an answer, so 3.1 s is enough to find it.
        StepSeconds(3.1);
        eng::Node* panel = Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(helper()->bPopupOpen);

        // Forgets earlier sounds, so the one effect counted below is the button's.
        eng::Audio::instance().recording()->effects.clear();
        Tap(Button(panel, c.button));
        EXPECT_EQ(Panel(), nullptr);
        EXPECT_FALSE(helper()->bPopupOpen);
        ASSERT_EQ(eng::Audio::instance().recording()->effects.size(), 1u);
        EXPECT_EQ(eng::Audio::instance().recording()->effects[0].file, "btn.wav");
        if (*c.consentSent != '\0') {
            ASSERT_EQ(host_.count("Data_OK"), 1u);
            EXPECT_EQ(host_.lastCall("Data_OK")->args, (Args{c.consentSent}));
        } else {
            EXPECT_EQ(host_.count("Data_OK"), 0u);
        }
        EXPECT_EQ(Data()->bData_Ok, c.dataOk);
        EXPECT_EQ(Data()->bGDPR_P, c.gdprAnswered);
        EXPECT_EQ(Data()->bKR_P, c.krAccepted);
        // The answer starts the title card at once; the title follows 3.5 s later.
        EXPECT_TRUE(HasTitleCard(Running<Intro>()));
        StepSeconds(3.6);
        EXPECT_NE(Running<Main>(), nullptr);

        // The flags reach the store with the next save of every record.
        SaveAll();
        Launch();
        StepSeconds(3.1);
        // At 3.1 s an unanswered launch would show its panel, so finding none, with the card up
        // instead, proves that the answer was kept.
        EXPECT_EQ(PanelKind(), "none");
        EXPECT_TRUE(HasTitleCard(Running<Intro>()));
        host_.clear();
    }
}

TEST_F(IntroTest, LinkButtonsOpenTheirPagesAndKeepThePanel) {
    const GameLinks& links = KestuCommon::getInstance()->GetLinks();
    struct Case {
        const char* country;
        const char* language;
        const char* picture;
        // Counts among the buttons with the same picture, from 0, since the picture alone does not
        // tell the links apart.
        int nth;
        std::string link;
    };
    const Case cases[] = {
        {"DE", "de", "Company_Bt.png", 0, links.applovinLink},
        {"DE", "de", "Company_Bt.png", 1, links.mobvistaLink},
        {"DE", "de", "Company_Bt.png", 2, links.unityAdsLink},
        {"DE", "de", "Company_Bt.png", 3, links.admobLink},
        {"KR", "ko", "KrService_Bt.png", 0, links.serviceTermsLink},
        {"KR", "ko", "KrService_Bt.png", 1, links.privacyNoticeLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        SetRegion(c.language, c.country);
        Launch();
        StepSeconds(3.1);
        ASSERT_NE(Panel(), nullptr);
        // Drops the calls made during the launch, so the one OpenURL counted below comes from the
        // tap.
        host_.clear();
        Tap(Button(Panel(), c.picture, c.nth));
        ASSERT_EQ(host_.count("OpenURL"), 1u);
        EXPECT_EQ(host_.lastCall("OpenURL")->args, (Args{c.link}));
        // Opening a link is no answer: the panel stays and the popup flag stays set with it.
        EXPECT_NE(Panel(), nullptr);
        EXPECT_TRUE(helper()->bPopupOpen);
    }
}

TEST_F(IntroTest, TheEuPanelCentresEachPairOfButtons) {
    SetRegion("fr", "FR");
    Launch();
    StepSeconds(3.1);
    eng::Node* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), Intro::kZConsentPanel);
    EXPECT_NE(LabelWith(panel, "Notify"), nullptr);
    // 300 wide, two 110-wide buttons 20 apart.
    struct Row {
        const char* left;
        const char* right;
        int nth;
        float y;
    };
    // The company buttons share one picture, so the second pair starts at the third of them,
    // number 2.
    for (const Row& r : {Row{"Company_Bt.png", "Company_Bt.png", 0, 120}, Row{"Company_Bt.png", "Company_Bt.png", 2, 77},
                         Row{"Agree_Btn.png", "Disagree_Btn.png", 0, 21}}) {
        eng::MenuItemImage* left = Button(panel, r.left, r.nth);
        eng::MenuItemImage* right = Button(panel, r.right, r.left == r.right ? r.nth + 1 : 0);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // The positions are left edges: (300 - 110 - 20 - 110) / 2 = 30 for the left button, and
        // 30 + 110 + 20 = 160 for the right one.
        EXPECT_EQ(left->getPosition(), eng::Vec2(30, r.y));
        EXPECT_EQ(right->getPosition(), eng::Vec2(160, r.y));
    }
}

TEST_F(IntroTest, OnceAConsentPanelIsAnsweredTheTitleCardIsOnTopUntilTheTitle) {
    struct Case {
        const char* language;
        const char* country;
        const char* button;
    };
    for (const Case& c : {Case{"de", "DE", "Agree_Btn.png"}, Case{"de", "DE", "Disagree_Btn.png"},
                          Case{"ko", "KR", "Agree_Kr_Btn.png"}}) {
        SCOPED_TRACE(c.button);
        StoreHelperRecord([](GameHelperData& d) { d.bGDPR_P = d.bKR_P = false; });
        SetRegion(c.language, c.country);
        Launch();
        StepSeconds(3.1);
        ASSERT_NE(Panel(), nullptr);
        Tap(Button(Panel(), c.button));
        Intro* intro = Running<Intro>();
        // Six looks half a second apart, from 0 to 2.5 s after the tap. The loop ends at 3.0 s,
        // before the card's 3.5 s are over, so the intro pointer stays good throughout.
        for (int check = 0; check < 6; ++check) {
            SCOPED_TRACE(check);
            // The last child is drawn over the others, so it has to be the card itself.
            auto* top = dynamic_cast<eng::Sprite*>(intro->getChildren().back().get());
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(top->getPictureName(), "main_intro_bg.png") << "nothing covers the title card";
            EXPECT_EQ(SpriteOf(intro, "Bg_Intro_Sky.png"), nullptr) << "the consent backdrop went with its panel";
            StepSeconds(0.5);
        }
        EXPECT_NE(PlayToTitle(), nullptr);
    }
}

TEST_F(IntroTest, TheKoreanTermsCaptionsKeepToTheirTwoLinesInsideTheirBoxes) {
    SetRegion("ko", "KR");
    Launch();
    StepSeconds(3.1);
    ASSERT_EQ(PanelKind(), "KR");
    for (int nth : {0, 1}) {
        SCOPED_TRACE(nth);
        eng::MenuItemImage* button = Button(Panel(), "KrService_Bt.png", nth);
        ASSERT_NE(button, nullptr);
        // The caption is a label inside the button, so it is found by its type and not by its
        // text.
        auto* caption =
            dynamic_cast<eng::Label*>(Find(button, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n); }));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getDimensions(), eng::Size(230, 55));
        // A caption too long for the width would wrap into a third line. The count is checked
        // first, as the loop below would otherwise accept lines that are merely missing.
        ASSERT_EQ(caption->getLines().size(), 2u) << caption->getString();
        // A line's origin is its lower left corner, so its top is the origin plus the line height,
        // and that may not pass the box's 55.
        for (const eng::Label::Line& line : caption->getLines()) {
            EXPECT_LE(line.width, 230.0f) << line.text;
            EXPECT_GE(line.origin.x, 0.0f) << line.text;
            EXPECT_GE(line.origin.y, 0.0f) << line.text;
            EXPECT_LE(line.origin.y + caption->getLineHeight(), 55.0f) << line.text;
        }
    }
}

TEST_F(IntroTest, ATemporaryIdIsMadeOnlyForAPlayerWithoutOne) {
    struct Case {
        const char* stored;
        bool replaced;
    };
    // A stored "1" counts as having no id, while the two longer ids are kept as they are, though
    // they begin differently.
    for (const Case& c : {Case{"1", true}, Case{"", true}, Case{"br2ne_4417000000003", false},
                          Case{"C_brane_451699999995", false}}) {
        SCOPED_TRACE(c.stored);
        StoreHelperRecord([&c](GameHelperData& d) { d.strTempUserId = c.stored; });
        // Without this the message logged for an earlier case would still be found, and the cases
        // that keep their id would fail.
        logs_.clear();
        Launch();
        const std::string id = Data()->strTempUserId;
        if (c.replaced) {
            // Two parts of the new id vary, so a pattern is matched: a number from 40 to 50 before
            // the fixed digits and one from 1 to 10 after them. The log has to name the very id
            // that went into the record.
            EXPECT_TRUE(std::regex_match(id, std::regex("br2ne_(4[0-9]|50)1700000000([1-9]|10)"))) << id;
            EXPECT_TRUE(Logged("temporary player id is " + id + " "));
        } else {
            EXPECT_EQ(id, c.stored);
            EXPECT_FALSE(Logged("temporary player id"));
        }
        // Not saved by the intro itself.
        EXPECT_EQ(KestuCommon::GetStringFromDictionary("strTempUserId", StoredDic("H_D").get()), c.stored);
    }
}

}  // namespace
