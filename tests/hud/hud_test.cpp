/*
 * These tests run a battle scene through the HudTest fixture and check what the player sees around
 * it: the bar of five list buttons, the counters, the top board, the share button and the tip
 * line. A test sets game state through wallet(), guides(), stage(), logic() or the managers,
 * builds the scene with StartBattle or RestartBattle, then taps or steps frames and reads the
 * result through Hud() or by node tag. State that the scene takes in while it is built has to be
 * set before that call. Where state changes later, the matching Make or Update method of the game
 * is called before the check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "game/economy/quest_manager.h"
#include "game/economy/shop_manager.h"
#include "game/economy/skill_manager.h"
#include "game/economy/treasure_manager.h"
#include "game/online/ad_manager.h"
#include "game/persistence/ad_data.h"
#include "game/persistence/quest_data.h"
#include "game/persistence/shop_data.h"
#include "game/persistence/skill_data.h"
#include "game/persistence/treasure_data.h"
#include "tests/assets/asset_files.h"
#include "tests/hud/hud_fixture.h"
#include "tests/legibility/text_boxes.h"

namespace {

// Maps a button's value, 1 to 5, to the manager that owns its list and asks whether that list is
// up. A value outside the range answers false, so the loops over the buttons can compare the
// result directly.
bool ListShown(int value) {
    switch (value) {
        case 1: return StatManager::getInstance()->IsStatListShown();
        case 2: return SkillManager::getInstance()->IsSkillListShown();
        case 3: return TreasureManager::getInstance()->IsTreasureListShown();
        case 4: return QuestManager::getInstance()->IsQuestListShown();
        case 5: return ShopManager::getInstance()->IsShopListShown();
    }
    return false;
}

// Nothing in any list is waiting for the player.
void ClearEveryBadge() {
    StatData* stat = StatManager::getInstance()->GetStatData();
    stat->bManOpen = stat->bWomanOpen = false;
    SkillManager::getInstance()->GetSkillData()->bMonsterOpen = false;
    TreasureData* treasures = TreasureManager::getInstance()->GetTreasureData();
    treasures->bTreasure1Open = treasures->bTreasure2Open = false;
    // Every quest is reset, not just the one a case touches, since a reward count left on a single
    // quest would be enough to mark button 4.
    for (const auto& quest : QuestManager::getInstance()->GetQuestData()->arQuestList) quest->nRCnt = 0;
    ShopManager::getInstance()->GetShopData()->bAdVideoOpen = false;
    // The day count goes back to 1 because cases raise it to 7 and 9, and from day 7 an untaken
    // gift marks button 5.
    GameHelper::getInstance()->GetGameHelperData()->nDayCount = 1;
}

}  // namespace

TEST_F(HudTest, TheBarHoldsFiveButtonsWithTheSelectedOneLit) {
    StartBattle();
    eng::Node* bar = game_->getChildByTag(50);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getLocalZOrder(), 9002);
    EXPECT_EQ(bar->getBoundingBox().origin, eng::Vec2(0, 0));
    for (int value = 1; value <= 5; ++value) {
        SCOPED_TRACE(value);
        auto* button = dynamic_cast<eng::MenuItemImage*>(MainButton(value));
        ASSERT_NE(button, nullptr);
        const eng::Vec2 corner = button->convertToWorldSpace(eng::Vec2::ZERO);
        // The buttons stand 78.5 apart from the left edge: button 3 starts at 157 and button 5 at
        // 314, which leaves 80 up to the screen's right edge at 394.
        EXPECT_FLOAT_EQ(corner.x, 78.5f * (value - 1));
        EXPECT_FLOAT_EQ(corner.y, 1.0f);
        EXPECT_EQ(button->getNormalImage()->getPictureName(), value == 1 ? "MainSelect.png" : "MainNormal.png");
        auto* caption =
            dynamic_cast<eng::Label*>(Find(button, [](eng::Node* n) { return dynamic_cast<eng::Label*>(n); }));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getString(), "btn" + std::to_string(value));
        EXPECT_EQ(caption->getOutlineWidth(), 2);
        // Inside the screen, not over its neighbour.
        EXPECT_LE(button->convertToWorldSpace(eng::Vec2(button->getContentSize().width, 0)).x, 394.0f);
    }
}

// Each case starts with nothing waiting, sets one reason for a badge and has the bar made again in
// the same scene. The reasons come from different managers, and two of them can lead to the same
// button, as the sword and magic changes do for button 1.
TEST_F(HudTest, ABadgeMarksEachListThatHasWork) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int badged;  // 0: none
    };
    const Case cases[] = {
        {"nothing waits", [] {}, 0},
        {"sword change", [] { wallet()->bManOpen = true; }, 1},
        {"magic change", [] { wallet()->bWomanOpen = true; }, 1},
        {"monster looks", [] { SkillManager::getInstance()->GetSkillData()->bMonsterOpen = true; }, 2},
        {"second dungeon", [] { TreasureManager::getInstance()->GetTreasureData()->bTreasure2Open = true; }, 3},
        {"quest reward", [] { QuestManager::getInstance()->GetQuestData()->arQuestList.at(3)->nRCnt = 1; }, 4},
        {"video reward", [] { ShopManager::getInstance()->GetShopData()->bAdVideoOpen = true; }, 5},
        {"day-7 gift", [] { guides()->nDayCount = 7; }, 5},
        {"day-7 gift taken",
         [] {
             // Day 9 is past the day of the gift, so without b7E this would be a badge on button
             // 5; the taken flag is what takes it away.
             guides()->nDayCount = 9;
             guides()->b7E = true;
         },
         0},
        {"day 6", [] { guides()->nDayCount = 6; }, 0},
    };
    StartBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearEveryBadge();
        c.setUp();
        // The bar is built again after the state is set, so the badges checked below belong to
        // this case and not to the one before.
        game_->MakeMainBtn();
        // Comparing both ways on all five buttons also catches a badge on the wrong one. With
        // badged at 0 no value matches, so every button has to be bare.
        for (int value = 1; value <= 5; ++value)
            EXPECT_EQ(FindPicture(MainButton(value), "Noti_icon.png") != nullptr, value == c.badged) << value;
    }
}

TEST_F(HudTest, TheRunGameShowsNoBadges) {
    logic()->SetRunGame(true);
    // In a normal battle this flag puts a badge on button 1, as the table above shows, so a bare
    // bar here is due to the run game alone.
    wallet()->bManOpen = true;
    StartBattle();
    for (int value = 1; value <= 5; ++value) EXPECT_EQ(FindPicture(MainButton(value), "Noti_icon.png"), nullptr);
}

TEST_F(HudTest, EachButtonOpensItsListInTheDeckAndLightsUp) {
    UnlockButtons();
    SeeEveryListGuide();
    // With the list guides seen and the shop's gem_event window marked as seen too, no window
    // comes up between two taps, and no list has a reason to stop the battle.
    guides()->bShopF = true;
    StartBattle();
    // Button 1 comes last because its list is the one selected at the start; in this order each
    // tap is a real change of list.
    for (int value : {2, 3, 4, 5, 1}) {
        SCOPED_TRACE(value);
        // Cleared before each tap, so that the sound found afterwards was played by this tap.
        audio()->effects.clear();
        TapMainButton(value);
        EXPECT_EQ(Hud().SelectedTab(), value);
        EXPECT_TRUE(Played("btn.wav"));
        // Checks all five lists, so opening one must also have closed the one before it.
        for (int other = 1; other <= 5; ++other) EXPECT_EQ(ListShown(other), other == value) << other;
        EXPECT_NE(FindTag(Hud().Deck(), 52), nullptr) << "the list's scroll list sits in the deck";
        auto* lit = dynamic_cast<eng::MenuItemImage*>(MainButton(value));
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->getNormalImage()->getPictureName(), "MainSelect.png");
        EXPECT_FALSE(game_->IsPaused());
    }
}

// Follows one player through the guides. Lists 3, 4 and 5 hold the battle as long as a list guide
// was unread when the button was touched; lists 1 and 2 let it run. The touch on 5 that shows the
// last guide, tuto_sh, still pauses, and from the next touch on nothing does. The shop has one
// more window, gem_event, which comes on the second visit and does not pause.
TEST_F(HudTest, ListsThreeToFivePauseUntilEveryGuideWasSeen) {
    UnlockButtons();
    StartBattle();
    struct Touch {
        int button;
        bool paused;        // after the touch
        const char* guide;  // shown by this touch, or null
    };
    const Touch touches[] = {
        {4, true, "tuto_mi"},
        {1, false, "tuto_up"},
        {2, false, "tuto_su"},
        {3, true, "tuto_tr"},
        {1, false, nullptr},
        {5, true, "tuto_sh"},
        {2, false, nullptr},
        // Every guide seen: the lists no longer stop the battle.
        {3, false, nullptr},
        {4, false, nullptr},
        {5, false, "gem_event"},
        {5, false, nullptr},
    };
    for (const Touch& t : touches) {
        SCOPED_TRACE(t.button);
        const std::string guide = t.guide ? t.guide : "";
        const size_t before = texts_.Asked(guide);
        TapMainButton(t.button);
        // The window is closed before the pause is read, so what remains is the hold of the list
        // and not anything the window does while it is up.
        if (GameHelper::getInstance()->bPopupOpen) game_->CloseTuto(nullptr);
        EXPECT_EQ(game_->IsPaused(), t.paused);
        if (t.guide != nullptr) {
            EXPECT_EQ(texts_.Asked(guide), before + 1) << guide;
        }
    }
    // Counted over the whole sequence: coming back to a list whose guide was read must not ask for
    // its text again.
    for (const char* guide : {"tuto_up", "tuto_su", "tuto_tr", "tuto_mi", "tuto_sh", "gem_event"})
        EXPECT_EQ(texts_.Asked(guide), 1u) << guide;
    EXPECT_TRUE(guides()->bFirstup && guides()->bFirstsu && guides()->bFirsttr && guides()->bFirstmi &&
                guides()->bFirstsh && guides()->bShopF);
}

TEST_F(HudTest, WithoutTheManSkillGuideTheListGuidesWait) {
    // Only the woman's skill guide is marked as seen. That is enough for the button to open its
    // list, but not for the list's own guide to come up.
    guides()->bFirstSkillWoman = true;
    StartBattle();
    TapMainButton(4);
    EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_QUEST);
    // The flag has to stay false along with the missing window: a guide marked as seen without
    // being shown would be lost to the player.
    EXPECT_FALSE(guides()->bFirstmi);
    EXPECT_EQ(texts_.Asked("tuto_mi"), 0u);
}

TEST_F(HudTest, AMagicOnScreenDefersThePauseToTheTick) {
    UnlockButtons();
    SeeEveryListGuide();
    // One guide still unread, so the lists still stop the battle.
    guides()->bFirstsh = false;
    StartBattle();
    Hud().SetMagic(true);
    TapMainButton(3);
    EXPECT_FALSE(game_->IsPaused());
    EXPECT_TRUE(Hud().PendingPause());
    TapMainButton(1);
    EXPECT_FALSE(Hud().PendingPause()) << "the stat list takes the request back";

    TapMainButton(3);
    // The request has to be open again before the magic ends, since the tap on the stat list above
    // dropped the first one.
    ASSERT_TRUE(Hud().PendingPause());
    Hud().SetMagic(false);
    // Long enough for a tick to come round, and the waiting pause is carried out on a tick, not at
    // the moment the magic ends.
    StepSeconds(0.6);
    EXPECT_TRUE(game_->IsPaused()) << "the next tick without a magic pauses";
}

// The pause a list asked for during a magic lands on a wave tick: that tick sends nothing,
// and the field stands still until the player touches it.
TEST_F(HudTest, APauseThatLandsOnAWaveTickSendsNothing) {
    UnlockButtons();
    // A very high value keeps the defence standing for the whole test, so the scene with its
    // zombies and counts stays the same one.
    StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e9;
    StartBattle();
    StepSeconds(3);
    Hud().SetMagic(true);
    TapMainButton(3);
    while (game_->getChildByTag(GameHelper::kTagSelect) != nullptr) game_->CloseTuto(nullptr);  // its guide, read
    ASSERT_TRUE(Hud().PendingPause());
    Hud().SetTickCount(7);  // the next tick, 8, sends a wave in stage 1
    Hud().SetMagic(false);
    // Taken before the tick that pauses, so a wave sent by that very tick would show up as a
    // difference below.
    const int sent = stage()->nStageZombieNum;
    const size_t zombies = game_->GetZombieList().size();
    // Stops at the first paused frame. The limit of 40 frames, about two thirds of a second,
    // leaves room for one tick and keeps the loop from running on if the pause never comes.
    for (int frame = 0; frame < 40 && !game_->IsPaused(); ++frame) Step();
    ASSERT_TRUE(game_->IsPaused());
    EXPECT_EQ(game_->GetTickCount(), 7) << "the tick that paused did nothing more";
    std::vector<eng::Vec2> places;
    for (const auto& zombie : game_->GetZombieList()) places.push_back(zombie->pSprite->getPosition());
    // Several ticks' worth of time: a battle that was only late in stopping would send a wave or
    // move a zombie within it.
    StepSeconds(3);
    EXPECT_EQ(stage()->nStageZombieNum, sent);
    // Has to hold before the loop below, which uses the old count to index the list as it is now.
    ASSERT_EQ(game_->GetZombieList().size(), zombies);
    for (size_t i = 0; i < zombies; ++i) EXPECT_EQ(game_->GetZombieList().at(i)->pSprite->getPosition(), places[i]) << i;
}

TEST_F(HudTest, WithEveryGuideSeenAListOpenedDuringAMagicLeavesTheBattleRunning) {
    UnlockButtons();
    SeeEveryListGuide();
    guides()->bShopF = true;
    StartBattle();
    // Takes the places of all zombies at this moment, so two calls can be compared to tell whether
    // the field moved.
    const auto road = [this] {
        std::vector<eng::Vec2> at;
        for (const auto& zombie : game_->GetZombieList()) at.push_back(zombie->pSprite->getPosition());
        return at;
    };
    // Waits for the first zombie, at most 20 seconds at 60 frames each. With an empty road the
    // comparison of places below could not show that the battle goes on.
    for (int frame = 0; frame < 20 * 60 && road().empty(); ++frame) Step();
    ASSERT_FALSE(road().empty());
    for (int button : {3, 4, 5}) {
        SCOPED_TRACE(button);
        Hud().SetMagic(true);
        TapMainButton(button);
        EXPECT_EQ(Hud().SelectedTab(), button);
        EXPECT_FALSE(Hud().PendingPause());
        Hud().SetMagic(false);
        const auto before = road();
        // Longer than the time a deferred pause needs to land, so a request left over from the
        // magic would have stopped the battle by now.
        StepSeconds(1.1);
        EXPECT_FALSE(game_->IsPaused()) << "the magic's end does not stop the battle";
        EXPECT_NE(road(), before) << "the zombies walk on";
    }
}

// No skill guide is marked as seen here, which is the state of a new player. A locked button
// answers with a sound and a toast, but leaves the selected tab, the shown list and the battle as
// they were.
TEST_F(HudTest, TheOpeningTutorialLocksEveryButton) {
    StartBattle();
    for (int value = 1; value <= 5; ++value) {
        SCOPED_TRACE(value);
        audio()->effects.clear();
        // The toast of the previous tap is removed first, so the one found below must come from
        // this tap.
        game_->removeChildByTag(7);
        TapMainButton(value);
        EXPECT_TRUE(Played("lock.mp3"));
        EXPECT_FALSE(Played("btn.wav"));
        EXPECT_NE(game_->getChildByTag(7), nullptr) << "the toast";
        EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_STAT);
        EXPECT_FALSE(game_->IsPaused());
    }
    EXPECT_EQ(texts_.Asked("waiting"), 5u);
    EXPECT_TRUE(StatManager::getInstance()->IsStatListShown());
}

TEST_F(HudTest, EverySpecialGameAnswersBusy) {
    struct Case {
        const char* name;
        std::function<void()> enter;  // before the scene is built
        std::function<void(HudTestAccess)> inScene;
        // The tab the mode starts on, which the refused taps must leave selected: the summon game
        // opens on the monster list and the raid on the treasure list, while the others stay on
        // the stat list.
        MAIN_BOTTUN_BTN_TYPE tab;
    };
    const Case cases[] = {
        {"run", [] { logic()->SetRunGame(true); }, [](HudTestAccess) {}, MAIN_BOTTUN_BTN_TYPE_STAT},
        {"summon", [] { logic()->SetSummonGame(true); }, [](HudTestAccess) {}, MAIN_BOTTUN_BTN_TYPE_MONSTER},
        {"raid", [] { logic()->SetRaidGame(true); }, [](HudTestAccess) {}, MAIN_BOTTUN_BTN_TYPE_TREASURE},
        {"message", [] {}, [](HudTestAccess hud) { hud.SetMsgGame(2); }, MAIN_BOTTUN_BTN_TYPE_STAT},
    };
    UnlockButtons();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run, summon and raid modes are set before the scene exists, since it is built
        // differently for them. The message game is set on the finished scene by inScene instead.
        RestartBattle(c.enter);
        c.inScene(Hud());
        const size_t before = texts_.Asked("run_busy");
        for (int value = 1; value <= 5; ++value) {
            audio()->effects.clear();
            TapMainButton(value);
            // A window left open would silence the next button, as the popup test below shows, and
            // the lock sound would then be missing for the wrong reason.
            if (GameHelper::getInstance()->bPopupOpen) game_->CloseTuto(nullptr);
            EXPECT_TRUE(Played("lock.mp3")) << value;
            EXPECT_EQ(Hud().SelectedTab(), c.tab);
        }
        EXPECT_EQ(texts_.Asked("run_busy"), before + 5);
    }
}

TEST_F(HudTest, AnOpenPopupSilencesTheButtons) {
    UnlockButtons();
    StartBattle();
    // Only the flag is set and no window is made, so it is the flag itself that stops the buttons.
    // The tap gives no sound at all, not even the one of a locked button.
    GameHelper::getInstance()->bPopupOpen = true;
    TapMainButton(2);
    EXPECT_EQ(Hud().SelectedTab(), MAIN_BOTTUN_BTN_TYPE_STAT);
    EXPECT_TRUE(audio()->effects.empty());
}

TEST_F(HudTest, HideMainAllClosesEveryList) {
    UnlockButtons();
    SeeEveryListGuide();
    StartBattle();
    TapMainButton(4);
    ASSERT_TRUE(ListShown(4));
    game_->HideMainAll();
    for (int value = 1; value <= 5; ++value) EXPECT_FALSE(ListShown(value)) << value;
}

// ---------------------------------------------------------------------------
// Counters

TEST_F(HudTest, CountersSitInARowAboveTheLists) {
    StartBattle();
    // The three arrays run side by side: index i gives a counter's label, the picture of the bar
    // it sits on and the bar's left edge inside the deck.
    eng::Label* labels[] = {Hud().KillLabel(), Hud().GoldLabel(), Hud().DevilLabel(), Hud().GemLabel()};
    const char* bars[] = {"ZombieBar.png", "GoldBar.png", "DevilBar.png", "GemBar.png"};
    const float xs[] = {10.5f, 108.5f, 204.5f, 300.5f};
    ASSERT_NE(Hud().Deck(), nullptr);
    EXPECT_EQ(Hud().Deck()->getTag(), 49);
    EXPECT_EQ(Hud().Deck()->getLocalZOrder(), 4000);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(bars[i]);
        ASSERT_NE(labels[i], nullptr);
        auto* bar = dynamic_cast<eng::Sprite*>(labels[i]->getParent());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPictureName(), bars[i]);
        EXPECT_EQ(bar->getParent(), Hud().Deck());
        EXPECT_EQ(bar->getBoundingBox().origin, eng::Vec2(xs[i], 328.0f));
        EXPECT_EQ(labels[i]->getDimensions(), eng::Size(56, 20));
        // The label's box is measured inside its bar, so the middle of the box at half the bar's
        // height means the text is centred from top to bottom.
        EXPECT_FLOAT_EQ(labels[i]->getBoundingBox().getMidY(), bar->getContentSize().height / 2);
        EXPECT_EQ(labels[i]->getString(), "0");
    }
}

TEST_F(HudTest, CountersFollowTheWallet) {
    StartBattle();
    struct Case {
        double gold;
        int gem, devil;
        double kills;
        const char *goldText, *gemText, *devilText, *killText;
    };
    // The values lie on both sides of the point where a counter starts to shorten. Gold and gems
    // are written out up to 999, with 1000 as 1.00A, while kills stay in full up to 9999999 and
    // turn to 10.00B one later. A stands for thousands and B for millions, rounded to two places:
    // 123456 gives 123.46A.
    const Case cases[] = {
        {999, 999, 5, 9999999, "999", "999", "5", "9999999"},
        {1500, 1000, 123456, 10000000, "1.50A", "1.00A", "123.46A", "10.00B"},
    };
    for (const Case& c : cases) {
        wallet()->nGold = c.gold;
        wallet()->nGem = c.gem;
        wallet()->nDevil = c.devil;
        wallet()->nDestroyZ = c.kills;
        game_->UpdateGold();
        game_->UpdateGem();
        game_->UpdateDevil();
        game_->UpdateZombieCnt();
        EXPECT_EQ(Hud().GoldLabel()->getString(), c.goldText);
        EXPECT_EQ(Hud().GemLabel()->getString(), c.gemText);
        EXPECT_EQ(Hud().DevilLabel()->getString(), c.devilText);
        EXPECT_EQ(Hud().KillLabel()->getString(), c.killText);
    }
}

// The longest amount the notation writes stays on one line of its counter, a
// smaller size; the counter's own size comes back with a shorter one.
TEST_F(HudTest, TheLongestAmountStaysOnOneLineOfItsCounter) {
    StartBattle();
    eng::Label* gold = Hud().GoldLabel();
    // Read while the counter shows a short amount, as the size that has to come back at the end.
    const float normal = gold->getFontSize();
    wallet()->nGold = 1e308;
    game_->UpdateGold();
    EXPECT_EQ(gold->getString(), "999.99eee");
    EXPECT_EQ(gold->getLines().size(), 1u);
    EXPECT_LT(gold->getFontSize(), normal);
    wallet()->nGold = 1500;
    game_->UpdateGold();
    EXPECT_EQ(gold->getString(), "1.50A");
    EXPECT_FLOAT_EQ(gold->getFontSize(), normal);
}

// A kill pays into the wallet at once, but the counter follows when the coin has flown to it. The
// expected text is made from the wallet with the game's own number notation, so the test does not
// depend on how much a kill pays.
TEST_F(HudTest, TheGoldCounterCatchesUpWhenTheCoinLands) {
    StartBattle();
    ASSERT_EQ(Hud().GoldLabel()->getString(), "0");
    game_->IncreaseGold(game_->GetMan());
    ASSERT_GT(wallet()->nGold, 0.0) << "a death pays at once";
    StepSeconds(2.0);
    EXPECT_EQ(Hud().GoldLabel()->getString(), KestuCommon::TransNumberPostfix(wallet()->nGold));
}

// ---------------------------------------------------------------------------
// Top board

TEST_F(HudTest, TheTopBoardShowsTheStageOrTheModesRecord) {
    // Each mode keeps its record in a field of its own: nBestRun for the run, nBestRun2 for the
    // summon game and nBestRun3 for the raid. The raid shows its level in both places, so a record
    // of 4 gives Level 4 as the score too, where the others start from zero.
    struct Case {
        const char* name;
        std::function<void()> enter;
        const char* stageText;
        const char* scoreText;  // null: no score label
        bool path;
    };
    const Case cases[] = {
        {"normal", [] { stage()->nStage = 7; }, "STAGE\n7", nullptr, true},
        {"run",
         [] {
             stage()->nBestRun = 120;
             logic()->SetRunGame(true);
         },
         "best_score\n120m", "0m", false},
        {"summon",
         [] {
             stage()->nBestRun2 = 33;
             logic()->SetSummonGame(true);
         },
         "best_score\n33", "0", false},
        {"raid",
         [] {
             stage()->nBestRun3 = 4;
             logic()->SetRaidGame(true);
         },
         "best_score\nLevel 4", "Level 4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartBattle(c.enter);
        eng::Sprite* top = Hud().TopBoard();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getPictureName(), "Top_Bg.png");
        // The screen is 700 high, so this places the board flush with its upper edge whatever the
        // height of its picture.
        EXPECT_EQ(top->getBoundingBox().origin, eng::Vec2(0, 700 - top->getContentSize().height));
        EXPECT_EQ(top->getLocalZOrder(), 2000);
        ASSERT_NE(Hud().StageLabel(), nullptr);
        EXPECT_EQ(Hud().StageLabel()->getString(), c.stageText);
        EXPECT_EQ(Hud().StageLabel()->getOutlineColor(),
                  c.path ? eng::Color4B(112, 70, 18, 255) : eng::Color4B(0, 0, 0, 255));
        if (c.scoreText != nullptr) {
            ASSERT_NE(Hud().ScoreLabel(), nullptr);
            EXPECT_EQ(Hud().ScoreLabel()->getString(), c.scoreText);
        }
        // The path and the rank label belong to the normal battle; in the other modes neither is
        // created.
        EXPECT_EQ(Hud().Path() != nullptr, c.path);
        EXPECT_EQ(Hud().RankLabel() != nullptr, c.path);
    }
}

TEST_F(HudTest, TheRankLabelShowsOnlyARealRank) {
    for (const char* rank : {"", "0", "12"}) {
        SCOPED_TRACE(rank);
        director()->reset();
        // The answer is set after the old scene is gone and before the new one is built, so that
        // the new label is filled from it.
        texts_.answer("GetMyRank", rank);
        StartBattle();
        eng::Label* label = Hud().RankLabel();
        ASSERT_NE(label, nullptr);
        const bool ranked = std::string(rank) == "12";
        // The label exists whatever the answer is. Without a real rank, so for an empty answer or
        // 0, it is made invisible instead of being left out.
        EXPECT_EQ(label->getOpacity(), ranked ? 255 : 0);
        if (ranked) {
            EXPECT_EQ(label->getString(), "Rank 12");
        }
        // Over the path, inside the board.
        EXPECT_GE(label->getBoundingBox().getMinY(), Hud().Path()->getBoundingBox().getMaxY());
        EXPECT_LE(label->getBoundingBox().getMaxY(), Hud().TopBoard()->getContentSize().height);
    }
}

// ---------------------------------------------------------------------------
// Share event

TEST_F(HudTest, TheShareButtonShowsOnEarlyStagesAndEveryFifth) {
    struct Case {
        int stage;
        bool taken;
        bool shown;
    };
    // The button is there on stages 4, 9 and 10, then only on multiples of five, as 15 and 20
    // against 11 and 16 show. Stage 4 comes a second time with the event taken, which hides the
    // button where it was shown before.
    const Case cases[] = {{3, false, false},  {4, false, true},   {9, false, true},
                          {10, false, true},  {11, false, false}, {15, false, true},
                          {16, false, false}, {20, false, true},  {4, true, false}};
    StartBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        stage()->nStage = c.stage;
        guides()->bEventS = c.taken;
        // Called again and again in one scene, so it must also remove the button of the case
        // before: stage 11 follows stage 10 and has to end up without one.
        game_->MakeEventBtn();
        eng::Node* menu = game_->getChildByTag(32);
        ASSERT_EQ(menu != nullptr, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(menu->getLocalZOrder(), 2000);
        eng::Node* button = menu->getChildren().front().get();
        const eng::Rect box = button->getBoundingBox();
        // The right edge keeps 10 from the screen's edge at 394. The box already includes the
        // button's scale of 0.7, so the place holds for the button as it is seen.
        EXPECT_FLOAT_EQ(box.getMaxX(), 384.0f);
        EXPECT_FLOAT_EQ(box.getMinY(), 356.0f);
        EXPECT_FLOAT_EQ(box.size.width, 0.7f * button->getContentSize().width);
    }
}

// Follows the whole path: the button opens a question, its violet button opens the share link, and
// the gems arrive two seconds later, 10 + 30 = 40. The flag bEventS then keeps both the reward and
// the button from coming back.
TEST_F(HudTest, SharingPaysThirtyGemsOnce) {
    stage()->nStage = 5;
    wallet()->nGem = 10;
    StartBattle();
    eng::Node* menu = game_->getChildByTag(32);
    ASSERT_NE(menu, nullptr);
    Tap(menu->getChildren().front().get());
    eng::Node* popup = game_->getChildByTag(6);
    ASSERT_NE(popup, nullptr) << "the question";
    EXPECT_EQ(texts_.Asked("event_q"), 1u);
    eng::Sprite* share = FindPicture(popup, "Violet_Btn.png");
    ASSERT_NE(share, nullptr);
    // The sprite found is only the picture; the tap goes to its parent, the button that carries
    // it.
    Tap(share->getParent());
    EXPECT_EQ(game_->getChildByTag(6), nullptr) << "the question closes";
    ASSERT_EQ(texts_.count("OpenURL"), 1u);
    EXPECT_EQ(texts_.lastCall("OpenURL")->args[0], KestuCommon::getInstance()->GetLinks().shareLink);
    EXPECT_EQ(wallet()->nGem, 10) << "paid 2 s later";

    StepSeconds(2.1);
    EXPECT_EQ(wallet()->nGem, 40);
    EXPECT_TRUE(guides()->bEventS);
    EXPECT_EQ(game_->getChildByTag(32), nullptr);
    EXPECT_EQ(Hud().GemLabel()->getString(), "40");
    EXPECT_NE(game_->getChildByTag(7), nullptr) << "the toast";

    // A second reward call changes nothing, since the event counts as taken after the first.
    game_->ShareReward(0);
    EXPECT_EQ(wallet()->nGem, 40);
    // Stage 10 would normally show the button, so its absence here comes from the taken event and
    // not from the stage.
    stage()->nStage = 10;
    game_->MakeEventBtn();
    EXPECT_EQ(game_->getChildByTag(32), nullptr);
}

TEST_F(HudTest, TheShareLinkFollowsThePlayersLanguage) {
    const GameLinks& links = KestuCommon::getInstance()->GetLinks();
    struct Case {
        const char* host;
        const char* platform;
        const std::string* link;
    };
    // The host's language is tried first, and the platform's decides where the host says en. A
    // region after the code is ignored, as in ko-KR and zh_CN, but the code itself has to match in
    // full: dea is not taken for German. A language with no link of its own, such as es, gets the
    // common one.
    const Case cases[] = {
        {"ko-KR", "en", &links.shareLinkKorean},
        {"ja", "en", &links.shareLinkJapanese},
        {"de", "en", &links.shareLinkGerman},
        {"fr", "en", &links.shareLinkFrench},
        {"pt", "en", &links.shareLinkPortuguese},
        {"ch", "en", &links.shareLinkChinese},
        {"en", "zh_CN", &links.shareLinkChinese},
        {"en", "ru", &links.shareLinkRussian},
        {"en", "ja-JP", &links.shareLinkJapanese},
        {"en", "en", &links.shareLink},
        {"es", "es", &links.shareLink},
        {"dea", "en", &links.shareLink},
    };
    StartBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.platform);
        texts_.answer("GetPreferredLanguage", c.host);
        eng::Application::setCurrentLanguageCode(c.platform);
        game_->GoShareFB(nullptr);
        ASSERT_TRUE(texts_.lastCall("OpenURL"));
        EXPECT_EQ(texts_.lastCall("OpenURL")->args[0], *c.link);
    }
    // The language code is set on the application and not on the scene, so it is put back to keep
    // it from reaching later tests.
    eng::Application::setCurrentLanguageCode("en");
}

// ---------------------------------------------------------------------------
// Tip ticker

TEST_F(HudTest, TheTipScrollsAcrossThenTheNextOneFollows) {
    StartBattle();
    eng::Label* tip = Hud().TipLabel();
    ASSERT_NE(tip, nullptr);
    eng::Node* bar = tip->getParent();
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(bar)->getPictureName(), "Tip_Bg.png");
    EXPECT_EQ(bar->getBoundingBox().origin, eng::Vec2(0, 304));
    EXPECT_EQ(bar->getLocalZOrder(), 9000);
    EXPECT_EQ(tip->getString(), "tip1");
    EXPECT_EQ(tip->getTextColor(), eng::Color4B(250, 250, 250, 255));

    const float width = tip->getContentSize().width;
    // The tip covers the line and its own width, 394 + width, and a longer one gets more time. A
    // width of 100 takes 6 seconds for 494 points, so after half of that it stands at 147.
    const double seconds = width / 100.0 + 5.0;
    EXPECT_FLOAT_EQ(tip->getPositionX(), 394.0f);
    StepSeconds(seconds / 2);
    EXPECT_NEAR(tip->getPositionX(), 394.0f - (394.0f + width) / 2, 3.0f);
    // The small extra time lets the next tip start. It has moved a little by then, which is why
    // its place is checked with some slack.
    StepSeconds(seconds / 2 + 0.05);
    EXPECT_EQ(tip->getString(), "tip2");
    EXPECT_NEAR(tip->getPositionX(), 394.0f, 10.0f) << "back at the right edge";
}

// The tip line through a whole round of its tips and back to the first, frame
// by frame, in each language's texts: one tip on the line at a time, inside it
// from top to bottom and moving only left; where a tip comes round to the next,
// the last one has left at the left edge before the next comes in at the
// right, so two never run into each other.
TEST_F(HudTest, TipsFollowOneAnotherAcrossTheLineWithoutMeeting) {
    for (const char* language : {"en", "ko"}) {
        SCOPED_TRACE(language);
        const auto strings = assets_test::ReadStringObject(std::string("strings/") + language + ".json");
        ASSERT_TRUE(strings);
        for (const auto& [key, text] : *strings) {
            // Only the tips and the font entries come from the real string files, so that the
            // widths are those of the real texts.
            if (key.compare(0, 3, "tip") == 0 || key.compare(0, 4, "font") == 0) texts_.texts[key] = text;
        }
        director()->reset();
        // With ads allowed the round has twelve tips, so twelve changes lead from tip1 back to
        // tip1.
        AdManager::getInstance()->GetAdData()->Ad_Show_Ok = true;
        StatManager::getInstance()->GetStatItem(STAT_TYPE_WOMAN_DEF_HP)->nVal = 1e12;  // one scene all along
        StartBattle();
        eng::Label* tip = Hud().TipLabel();
        ASSERT_NE(tip, nullptr);
        const eng::Rect line = WorldBox(tip->getParent());
        std::string shown = tip->getString();
        ASSERT_EQ(shown, texts_.texts["tip1"]);
        eng::Rect last = TextBox(tip);
        EXPECT_GE(last.getMinX(), line.getMaxX()) << "comes in from the right";
        // Twelve tips of at most 60 letters take well under four minutes.
        int seams = 0;
        for (int frame = 0; seams < 12 && frame < 4 * 60 * 60; ++frame) {
            // A window stops the line with the battle: the player reads it at once.
            while (game_->getChildByTag(GameHelper::kTagSelect) != nullptr) game_->CloseTuto(nullptr);
            Step();
            // The same label is used for every tip. A label made anew would leave the test
            // measuring a node that is no longer on the line.
            ASSERT_EQ(Hud().TipLabel(), tip);
            const eng::Rect now = TextBox(tip);
            EXPECT_TRUE(now.getMinY() >= line.getMinY() && now.getMaxY() <= line.getMaxY()) << tip->getString();
            if (tip->getString() == shown) {
                EXPECT_LE(now.getMinX(), last.getMinX()) << shown;
            } else {
                // A frame's step of slack either side.
                EXPECT_LE(last.getMaxX(), line.getMinX() + 2.0f) << shown << " had not left";
                EXPECT_GE(now.getMinX(), line.getMaxX() - 2.0f) << tip->getString() << " came in on the line";
                shown = tip->getString();
                ++seams;
            }
            // Looks for a second label on the line as well, which following the one label alone
            // would not reveal.
            for (const auto& child : tip->getParent()->getChildren()) {
                auto* other = dynamic_cast<eng::Label*>(child.get());
                if (other == nullptr || other == tip) continue;
                EXPECT_EQ(Overlap(TextBox(other), now), 0) << other->getString();
            }
            last = now;
        }
        // Tells the two ways out of the loop apart: fewer changes mean that the frame limit ended
        // it.
        EXPECT_EQ(seams, 12);
        EXPECT_EQ(shown, texts_.texts["tip1"]) << "round to the first";
    }
}

TEST_F(HudTest, TipsCycleOneToElevenOrTwelveWithAds) {
    for (bool ads : {false, true}) {
        SCOPED_TRACE(ads);
        director()->reset();
        AdManager::getInstance()->GetAdData()->Ad_Show_Ok = ads;
        StartBattle();
        eng::Label* tip = Hud().TipLabel();
        std::string seen;
        for (int i = 0; i < 13; ++i) {
            // Stops the scroll already running, so that only the direct calls to NextTip move the
            // round on.
            tip->stopAllActions();
            game_->NextTip(tip);
            seen += tip->getString() + " ";
        }
        // The scene starts on tip1, so the first call gives tip2. Thirteen calls pass the end of
        // the round in both cases: after tip12 with ads and after tip11 without, each time going
        // back to tip1.
        EXPECT_EQ(seen, ads ? "tip2 tip3 tip4 tip5 tip6 tip7 tip8 tip9 tip10 tip11 tip12 tip1 tip2 "
                            : "tip2 tip3 tip4 tip5 tip6 tip7 tip8 tip9 tip10 tip11 tip1 tip2 tip3 ");
    }
}
